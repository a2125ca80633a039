#pragma once
// What exclusive administrative work (backup, restore, table repair) needs of the running program. The session
// module makes the program's at start (app/) and hands it to the commands and the daily pass; a step the
// environment lacks fails the work with a message: the work never pretends that windows were closed or datasets
// reopened.
#include "framework/LogFile.h"
#include "platform/ui/MsgDlgTypes.h"

#include <QString>
#include <functional>

namespace kyx::db
{
class ClaimSession;
}

struct TAdminEnvironment {
    // Closes every window but the main window and the taboo forms; false when one refused.
    std::function<bool()> KillAll;
    // Records every open dataset and closes it, then closes the databases; ReopenData undoes it.
    std::function<bool()> CloseData;
    std::function<bool()> ReopenData;
    // Records every open dataset and closes it, leaving the databases open (a table rebuild works through
    // them); ReopenTables undoes it.
    std::function<bool()> CloseTables;
    std::function<bool()> ReopenTables;
    // Checks the reference and company tables against the dictionary (after a restore).
    std::function<bool()> CheckDictionary;
    // Reads the current company's row again (its control numbers).
    std::function<bool()> ReloadCompany;
    // Writes a line to a log (type, message kind, text, time-stamped?).
    std::function<void(TLogType, TMsgDlgType, const QString&, bool)> Log;
    // The program's claim session, where its sign-on to the data is held and a restore on the database server
    // takes the data alone (framework/DataClaims.h); nullptr when no database is open.
    std::function<kyx::db::ClaimSession*()> Claims;
};

// The outcome of an administrative command: the clerk is told Message (and each warning).
struct TAdminResult {
    bool Ok = false;
    QString Message;
    QStringList Warnings;
};
