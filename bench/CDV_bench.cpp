// links: Lib
// The validation engine over a registration-sized record: 250 fields of a real table of the dataset
// layer, one rule-aware control per field, a profile of some 300 rule lines of every family of which
// about 200 stay stored on fields. How long does a record pass take (every move in a list of deals),
// and a field pass after one typed change (every keystroke of a clerk)?
#include "Lib/validation/CDVDbDataSet.h"
#include "Lib/validation/CDVEngine.h"
#include "Lib/validation/CDVErrorLog.h"
#include "Lib/validation/CDVInterface.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "QtBenchmarkMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace
{

constexpr int kFields = 250;

QString F(int i)
{
    return QStringLiteral("F%1").arg(i, 3, 10, QLatin1Char('0'));
}

// A control that only keeps what the engine gives it.
class Control : public QObject, public ICDVInterface
{
public:
    Control(const QString& name, const QString& field, TCDVCompType type, QObject* parent)
        : QObject(parent), m_field(field), m_type(type)
    {
        setObjectName(name);
    }
    void CDVInvalidate(TCDVControlState state, const CDVColor&) override { m_state = state; }
    QString CDVFieldName() const override { return m_field; }
    QString CDVComponentName() const override { return objectName(); }
    TCDVCompType CDVCompontType() const override { return m_type; }
    QObject* GetComponent() override { return this; }
    void SetValidateType(TCDVValidateType) override {}
    void SetCaption(const QString&) override {}
    void SetHint(const QString&) override {}
    void SetJVDBShowButton(bool) override {}
    void SetCDV(TCDV*) override {}

private:
    QString m_field;
    TCDVCompType m_type;
    TCDVControlState m_state = ccsEditable;
};

QString Profile()
{
    QStringList p{"[INIT]", "actOptional=*"};
    QStringList required;
    for (int i = 0; i < 40; ++i)
        required << F(i);
    p << "actRequire=" + required.join(u',');
    for (int i = 0; i < kFields; ++i)
        p << QStringLiteral("actLength=%1,0,20").arg(F(i));
    for (int i = 10; i < 20; ++i)
        p << QStringLiteral("actRange=%1,0,9999").arg(F(i));
    for (int i = 40; i < 100; ++i)
        p << QStringLiteral("actLimitTo=%1,A,B,C,\"\"").arg(F(i));
    for (int i = 100; i < 140; i += 2)
        p << QStringLiteral("actCopyFromTo=%1,%2").arg(F(i), F(i + 1));
    for (int i = 140; i < 180; i += 4)
        p << QStringLiteral("actOnlyOneOf=%1,%2,%3,%4").arg(F(i), F(i + 1), F(i + 2), F(i + 3));
    for (int i = 180; i < 200; i += 4)
        p << QStringLiteral("actAllOrNothing=%1,%2,%3,%4").arg(F(i), F(i + 1), F(i + 2), F(i + 3));
    QStringList counted;
    for (int i = 201; i <= 210; ++i)
        counted << F(i);
    p << "actNoOfOccurance=F200," + counted.join(u',');
    for (int i = 211; i < 231; ++i)
        p << QStringLiteral("actDataChange=%1,NOOP").arg(F(i));
    p << "actMap=MapDealType,F231"
      << "actMap=MapB,F232:4,F233";
    for (int i = 234; i < 240; ++i)
        p << QStringLiteral("actMapByLength=%1,<5,NOOP,>3,NOOP").arg(F(i));
    p << "actZipExplosion=F240,F241,F242"
      << "actCustom=Check,F243,F244"
      << "[END]"
      << "[NOOP]"
      << "[END]";
    p << "[MapDealType=TR1]";
    for (int i = 0; i < 20; ++i)
        p << QStringLiteral("actRequire=%1").arg(F(40 + i));
    p << "actShowContainer=tbsVehicle,tbsOwner"
      << "actHideContainer=tbsSalvage"
      << "[END]";
    p << "[MapB=!]"
      << "actOptional=F245"
      << "[END]";
    return p.join(u'\n') + u'\n';
}

// Everything a bound engine needs, built once.
struct World {
    QTemporaryDir dir;
    kyx::db::Session session{QStringLiteral("cdv-bench")};
    TCDVScheme scheme;
    QObject root;
    TCDV engine;
    std::unique_ptr<kyx::db::Table> table;
    std::unique_ptr<CDVDbDataSet> link;

    World()
    {
        CDVErrorLog::Instance().Reset(dir.path(), QDate::currentDate());
        session.OpenDatabase(kyx::db::Session::dbData, dir.path());
        kyx::db::FieldDefList fields{{"Id", kyx::db::ftInteger, 0, true}};
        for (int i = 0; i < kFields; ++i)
            fields.append({F(i), i >= 10 && i < 20 ? kyx::db::ftInteger : kyx::db::ftString, 20, false});
        kyx::db::CreateTable(session, kyx::db::Session::dbData, "Regt.db", fields,
                             {{QString(), "Id", kyx::db::ixPrimary}});
        for (int id = 1; id <= 2; ++id) {
            QStringList names{"Id"};
            QList<QVariant> values{id};
            for (int i = 0; i < kFields; ++i) {
                names << F(i);
                values << (i >= 10 && i < 20 ? QVariant(i)
                                             : QVariant(i % 3 == 0 ? QStringLiteral("A") : QStringLiteral("TR1")));
            }
            session.ExecSQL(QStringLiteral("insert into Regt.db (%1) values (%2)")
                                .arg(names.join(u','), QStringList(names.size(), QStringLiteral("?")).join(u',')),
                            values, kyx::db::Session::dbData);
        }
        QFile file(dir.filePath("CDV_Profile.txt"));
        file.open(QIODevice::WriteOnly);
        file.write(Profile().toLatin1());
        file.close();
        scheme.SetProfileName(dir.filePath("CDV_Profile.txt"));

        for (const char* sheet : {"tbsVehicle", "tbsOwner", "tbsSalvage"}) {
            auto* page = new QObject(&root);
            page->setObjectName(QString::fromLatin1(sheet));
            page->setProperty("visible", true);
        }
        const QObjectList pages = root.children();
        for (int i = 0; i < kFields; ++i) {
            new Control("edt" + F(i), F(i), cctEdit, pages.at(i % pages.size()));
            if (i % 5 == 0)
                new Control("lbl" + F(i), F(i), cctLabel, pages.at(i % pages.size()));
        }

        table = std::make_unique<kyx::db::Table>(&session, kyx::db::Session::dbData, "Regt.db");
        table->Open();
        link = std::make_unique<CDVDbDataSet>(table.get());
        engine.SetCDVScheme(&scheme);
        engine.SetActive(true);
        link->AddCDV(&engine);
        engine.SetRootContainer(&root);
        for (QObject* page : pages)
            engine.AddContainer(page, 0, 1);
        engine.ApplyProfile("INIT");
        engine.RecordValidations();
        if (!CDVErrorLog::Instance().Lines().isEmpty())
            qWarning("the bench profile logged errors: %s", qPrintable(CDVErrorLog::Instance().Lines().first()));
    }
};

World& world()
{
    static World w;
    return w;
}

void BM_RecordPass(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state)
        w.engine.RecordValidations(false);
    state.counters["errors"] = double(w.engine.Errors().size());
}
BENCHMARK(BM_RecordPass)->Unit(benchmark::kMillisecond);

// A value typed into a control whose field copies itself into another: the typed field's rules, the
// written field's cascade, then a validation pass of every field and the report to the form.
void BM_FieldPassAfterOneChange(benchmark::State& state)
{
    World& w = world();
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        w.engine.ValidateUIField(F(100), flip ? QStringLiteral("B") : QStringLiteral("C"), true);
    }
}
BENCHMARK(BM_FieldPassAfterOneChange)->Unit(benchmark::kMicrosecond);

// A control's whole change: the engine hears the typed value, then the control writes it into the record (a
// plain write, which runs no rules of its own).
void BM_TypedChangeWrittenToTheRecord(benchmark::State& state)
{
    World& w = world();
    kyx::db::Field* field = w.table->FieldByName(F(100));
    if (w.table->State() == kyx::db::dsBrowse)
        w.table->Edit();
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        const QString value = flip ? QStringLiteral("B") : QStringLiteral("C");
        w.engine.ValidateUIField(F(100), value, true);
        field->SetText(value);
    }
}
BENCHMARK(BM_TypedChangeWrittenToTheRecord)->Unit(benchmark::kMicrosecond);

// Moving between two deals: the post of the edited one is not part of it (nothing is edited).
void BM_MoveBetweenRecords(benchmark::State& state)
{
    World& w = world();
    if (w.table->State() != kyx::db::dsBrowse)
        w.table->Post();
    for (auto _ : state) {
        w.table->Next();
        w.table->Prior();
        if (w.table->State() != kyx::db::dsBrowse)
            w.table->Cancel();
    }
}
BENCHMARK(BM_MoveBetweenRecords)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return kyxbench::RunWithQtApplication(argc, argv);
}
