#pragma once
// The transaction data module of ProcessHostTest talking to a scripted host instead of the simulated one, and the
// record texts such a host answers, written field by field from the record layouts.
#include "ProcessHostFixture.h"
#include "ScriptedHost.h"

#include <QMap>
#include <tuple>

namespace kyxtest
{

// One field of a record text: section, field number within the section, text.
using WireField = std::tuple<int, int, QString>;

// A record text by the wire rules: "$" after each field, one "^" per section step, trailing separators of a
// section and of the record dropped, "%" at the end.
inline QByteArray recordText(const QList<WireField>& fields)
{
    QMap<int, QMap<int, QString>> sections;
    for (const auto& [section, field, text] : fields)
        sections[section][field] = text;
    QString out;
    const int last = sections.isEmpty() ? 0 : sections.lastKey();
    for (int s = 1; s <= last; ++s) {
        if (s > 1)
            out += u'^';
        const QMap<int, QString> section = sections.value(s);
        QString part;
        const int lastField = section.isEmpty() ? 0 : section.lastKey();
        for (int f = 1; f <= lastField; ++f)
            part += section.value(f) + u'$';
        while (part.endsWith(u'$'))
            part.chop(1);
        out += part;
    }
    while (out.endsWith(u'^'))
        out.chop(1);
    return (out + u'%').toLatin1();
}

// The text of one field of a record text (sections 1 to 8, which hold no "$" inside a value).
inline QString wireField(const QByteArray& record, int section, int field)
{
    QString text = QString::fromLatin1(record);
    if (text.endsWith(u'%'))
        text.chop(1);
    return text.split(u'^').value(section - 1).split(u'$').value(field - 1);
}

// Every stored column of the current row in its canonical text, but the host's message lines.
inline QMap<QString, QString> columnsButMessages(kyx::db::Dataset& row)
{
    QMap<QString, QString> values;
    for (kyx::db::Field* f : row.FieldList()) {
        if (!f->Calculated() && !f->FieldName().startsWith(QStringLiteral("Msg"), Qt::CaseInsensitive))
            values.insert(f->FieldName(), kyx::TDatasetFields::canonicalText(*f));
    }
    return values;
}

class ScriptedProcessTest : public ProcessHostTest
{
protected:
    // From now on the module's exchanges go to scripted.
    void useHost(ScriptedHost& scripted)
    {
        host->CloseCommSession();
        kyx::VantrelConfig config;
        config.port = scripted.port();
        config.replyTimeoutMs = 3000;
        auto scriptedLibrary = std::make_unique<kyx::Vantrel>(config);
        auto scriptedHost = std::make_unique<TdmHost>(scriptedLibrary.get());
        scriptedHost->SetErrorLog([](const QString&, const QString&) {});
        scriptedHost->SetClerkMessage([](const QString&) {});
        host = std::move(scriptedHost);
        library = std::move(scriptedLibrary);
        ASSERT_EQ(host->InitCommSession(QStringLiteral("DEMO01"), kyx::smOriginateAttended), kyx::vtSuccess);
    }
};

} // namespace kyxtest
