#pragma once
// An engine over an in-memory dataset and a tree of plain objects, with its profile written by the
// test, message boxes caught and the validation error log in a scratch folder.
#include "Lib/validation/CDVEngine.h"
#include "Lib/validation/CDVQueryRunner.h"
#include "Lib/validation/CDVFakes.h"
#include "platform/ui/TypedWindowMessage.h"
#include "platform/ui/WindowMessage.h"
#include "support/ShownBoxes.h"

#include <QEvent>
#include <QObject>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace cdvtest
{

// A root container that records the validation messages it receives.
class RootObject : public QObject
{
public:
    using QObject::QObject;
    bool event(QEvent* e) override
    {
        if (TWindowMessage* m = TWindowMessage::From(e); m && m->Msg() == WM_VALIDATE) {
            engines << TTypedWindowMessage<TCDV>::ValueOf(*m);
            lParams << m->LParam();
            return true;
        }
        return QObject::event(e);
    }
    QList<TCDV*> engines;
    QList<qintptr> lParams;
};

// Catches the texts of message boxes for the test's life.
class MessageCatcher
{
public:
    QStringList texts() const { return m_boxes.Texts(); }
    void clear() { m_boxes.Clear(); }

private:
    kyxtest::ShownBoxes m_boxes;
};

// Answers queries from a table of SQL text -> first value; records what was bound.
class FakeRunner : public ICDVQueryRunner
{
public:
    int ParameterCount(const QString&, const QString& sql, QString*) override { return CDVCountSqlParameters(sql); }
    bool Run(const QString& db, const QString& sql, const QStringList& params, QList<QVariantList>* rows,
             QString* error) override
    {
        calls << db + u'|' + sql + u'|' + params.join(u',');
        rows->clear();
        if (tables.contains(sql)) {
            *rows = tables.value(sql);
            return true;
        }
        if (!answers.contains(sql)) {
            *error = QStringLiteral("no such table: ") + sql;
            return false;
        }
        const QVariant v = answers.value(sql);
        if (v.isValid())
            rows->append(QVariantList{v});
        return true;
    }
    QHash<QString, QVariant> answers;           // an invalid QVariant: no row
    QHash<QString, QList<QVariantList>> tables; // whole answers
    QStringList calls;
};

// An engine bound to an in-memory dataset and a root object.
struct Harness {
    Harness() { engine.SetActive(true); }
    explicit Harness(const QStringList& fields) : Harness() { AddFields(fields); }

    // Adds string fields (or typed ones) to the dataset; call before Bind.
    FakeField* Add(const QString& name, CDVFieldType type = CDVFieldType::String) { return data.Add(name, type); }
    void AddFields(const QStringList& names)
    {
        for (const QString& n : names)
            Add(n);
    }
    // Binds the engine to the dataset and the root, with the profile text as its scheme's store.
    void Bind(const QString& profile = QString())
    {
        // A new file name each time: the scheme loads only a name it does not hold yet.
        const QString path = dir.write(QStringLiteral("CDV_Profile%1.txt").arg(++m_profiles), profile.toUtf8());
        scheme.SetProfileName(path);
        engine.SetCDVScheme(&scheme);
        engine.SetQueryRunner(&runner);
        engine.SetTable(&data);
        engine.SetRootContainer(&root);
    }
    FakeControl* Control(const QString& name, const QString& field, TCDVCompType type = cctEdit,
                         QObject* parent = nullptr)
    {
        return new FakeControl(name, field, type, parent ? parent : &root);
    }

    // Runs profile lines.
    void Exec(const QString& line)
    {
        const CDVCommand c = CDVParseCommand(line);
        engine.ExecuteActionName(c.Name, c.Params);
    }
    void Exec(const QStringList& lines)
    {
        for (const QString& line : lines)
            Exec(line);
    }
    QString V(const QString& field) const { return CDVVarToStr(data.FindField(field)->Value()); }
    void Set(const QString& field, const QVariant& value) { data.FindField(field)->SetValue(value); }
    // Values "F=text" (empty text: null).
    void SetAll(const QStringList& assignments)
    {
        for (const QString& a : assignments) {
            const QString value = a.section(u'=', 1);
            Set(a.section(u'=', 0, 0), value.isEmpty() ? QVariant() : QVariant(value));
        }
    }
    TCDVField* F(const QString& field) const { return engine.FieldByName(field); }
    TCDVFieldState State(const QString& field) const { return F(field)->FieldState(); }

    // Checks one expectation:
    //   "F=text"            the dataset value of F
    //   "F required" (optional, disabled, hidden)   the state of F
    //   "F fails" / "F passes"                      whether a stored rule of F failed
    //   "F readonly" / "F editable"
    //   "F has <rule>" / "F lacks <rule>"           a stored rule of that name
    //   "F maps <map>" / "F unmaps <map>"           a stored map of that name
    ::testing::AssertionResult Check(const QString& expectation) const
    {
        const qsizetype eq = expectation.indexOf(u'=');
        const qsizetype sp = expectation.indexOf(u' ');
        if (eq >= 0 && (sp < 0 || eq < sp)) {
            const QString field = expectation.left(eq);
            const QString want = expectation.mid(eq + 1);
            if (V(field) == want)
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure()
                   << qPrintable(field) << " is '" << qPrintable(V(field)) << "', want '" << qPrintable(want) << "'";
        }
        const QString field = expectation.left(sp);
        const QString what = expectation.mid(sp + 1);
        const TCDVField* f = F(field);
        if (!f)
            return ::testing::AssertionFailure() << "no field " << qPrintable(field);
        static const QStringList states{"required", "optional", "disabled", "hidden"};
        bool ok = false;
        QString actual;
        if (states.contains(what)) {
            actual = states.at(int(f->FieldState()));
            ok = actual == what;
        } else if (what == QLatin1String("fails") || what == QLatin1String("passes")) {
            actual = f->AnyActionFailed() ? QStringLiteral("fails") : QStringLiteral("passes");
            ok = actual == what;
        } else if (what == QLatin1String("readonly") || what == QLatin1String("editable")) {
            actual = f->ReadOnly() ? QStringLiteral("readonly") : QStringLiteral("editable");
            ok = actual == what;
        } else if (what.startsWith(QLatin1String("has ")) || what.startsWith(QLatin1String("lacks "))) {
            const bool has = f->FindAction(what.section(u' ', 1)) != nullptr;
            actual = f->ActionState().join(u',');
            ok = has == what.startsWith(QLatin1String("has "));
        } else if (what.startsWith(QLatin1String("maps ")) || what.startsWith(QLatin1String("unmaps "))) {
            bool has = false;
            for (const CDVFieldMap& m : f->Maps())
                has = has || m.Name.compare(what.section(u' ', 1), Qt::CaseInsensitive) == 0;
            ok = has == what.startsWith(QLatin1String("maps "));
            actual = has ? QStringLiteral("mapped") : QStringLiteral("not mapped");
        } else {
            return ::testing::AssertionFailure() << "bad expectation " << qPrintable(expectation);
        }
        if (ok)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << qPrintable(expectation) << ": got " << qPrintable(actual);
    }

    ScratchErrorLog log;
    MessageCatcher boxes;
    kyxtest::ScratchDir dir;
    FakeDataSet data;
    FakeRunner runner;
    TCDVScheme scheme;
    RootObject root;
    TCDV engine;
    int m_profiles = 0;
};

// A case of an action table: starting values, the profile lines run, what must hold after.
struct ActionCase {
    const char* Name;
    QStringList Values;
    QStringList Lines;
    QStringList Expect;
};

// Runs each case on a fresh engine over the fields; `setup` prepares each engine before its lines.
inline void RunCases(const QStringList& fields, const std::vector<ActionCase>& cases, const QString& profile = {},
                     const std::function<void(Harness&)>& setup = {})
{
    for (const ActionCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Harness h(fields);
        h.Bind(profile);
        if (setup)
            setup(h);
        h.SetAll(c.Values);
        h.Exec(c.Lines);
        for (const QString& e : c.Expect)
            EXPECT_TRUE(h.Check(e));
    }
}

class EngineTest : public ::testing::Test, public Harness
{
};

} // namespace cdvtest
