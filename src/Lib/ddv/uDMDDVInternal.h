#pragma once
// The shared data module's record of one master query (not for other units).
#include "Lib/ddv/uDMDDV.h"
#include "platform/db/Query.h"

struct TdmDDV::Master {
    TCDVQuery* query = nullptr;
    QString database;  // "dbData" or "dbCompany"
    QString table;     // as the system names it: "Owner.db"
    kyx::db::UpdateSql update;
    bool insertPosting = false; // the post under way stores a new row
};

// The update statements of a master query over its table: every column of the result set from the parameter
// of the same name, the row chosen by "Id = :OLD_Id"; identifiers quoted.
kyx::db::UpdateSql DDVMasterUpdateSql(const QString& table, const QStringList& columns);
