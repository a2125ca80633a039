#pragma once
// The registration table of the shipped dictionary in a scratch company folder, and a snapshot of a row to
// compare before and after an exchange.
#include "processing/records/RecordTables.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "processing/CParse.h"
#include "processing/DatasetFields.h"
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

} // namespace kyxtest
