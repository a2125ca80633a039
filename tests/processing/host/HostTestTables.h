#pragma once
// The registration table of the shipped dictionary in a scratch company folder, and a snapshot of a row to
// compare before and after an exchange.
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "processing/codec/CParse.h"
#include "processing/codec/DatasetFields.h"
#include "processing/records/RecordTables.h"
#include "support/TestSupport.h"

#include <QMap>
#include <memory>

namespace kyxtest
{

// The company database of one workstation in a scratch folder, with table Regt.
struct CompanyDb {
    CompanyDb()
    {
        session.SetBusyTimeout(200);
        session.OpenDatabase(kyx::db::Session::dbCompany, dir.path());
        createCompanyTables(session, {{QStringLiteral("Regt"), QStringLiteral("Regt.db")}});
    }

    std::unique_ptr<kyx::db::Table> openRegt()
    {
        auto table = std::make_unique<kyx::db::Table>(&session, kyx::db::Session::dbCompany, QStringLiteral("Regt.db"));
        table->Open();
        return table;
    }

    ScratchDir dir;
    kyx::db::Session session;
};

// Every field of the current row in its canonical text, with the row count and the dataset state.
inline QMap<QString, QString> snapshot(kyx::db::Dataset& dataset)
{
    QMap<QString, QString> values;
    for (kyx::db::Field* f : dataset.FieldList())
        values.insert(f->FieldName(), kyx::TDatasetFields::canonicalText(*f));
    values.insert(QStringLiteral("#rows"), QString::number(dataset.RecordCount()));
    values.insert(QStringLiteral("#state"), QString::number(int(dataset.State())));
    return values;
}

// Appends and posts a preliminary registration of the demo company's vehicle on record.
inline void addRegistration(kyx::db::Table& regt, const QString& transType = QStringLiteral("PRLM"),
                            const QString& control = QStringLiteral("10000001"))
{
    regt.Append();
    kyx::TDatasetFields row(regt);
    const std::pair<const char*, QString> values[] = {
        {"Id", QStringLiteral("1")},
        {"StateCode", QStringLiteral("PA01")},
        {"CompanyCode", QStringLiteral("DEMO01")},
        {"UserID", QStringLiteral("CLERK1")},
        {"TransType", transType},
        {"Own1FirstName", QStringLiteral("JOHN")},
        {"Own1LastName", QStringLiteral("PUBLIC")},
        {"Own1Type", QStringLiteral("I")},
        {"Control", control},
        {"VehVIN", QStringLiteral("1HGCM82633A004352")},
        {"PlateExpDate", QStringLiteral("2026-05-31")},
        {"PlateType", QStringLiteral("PC")},
        {"Warranty", QStringLiteral("1000")},
        {"Section9", QStringLiteral("~~~~A;O1|||~")},
    };
    for (const auto& [name, value] : values)
        row.setText(QString::fromLatin1(name), value);
    regt.Post();
}

} // namespace kyxtest
