#pragma once
// The inventory command of the navigation pane and the menu. Plate and sticker inventory is kept by the host; the
// companion inventory program starts only where one that this system can run is installed in the program's
// "PLOJ" folder. Without one the clerk is told so in one sentence, and no host token is handed out for nothing.
#include "admin/session/uLogon.h"

#include <QString>
#include <functional>
#include <optional>

// The companion program in the program folder ("PLOJ/PLOJ.EXE", names in any case) when it is there and may be
// run; empty otherwise.
QString InstalledInventoryProgram(const QString& programFolder);
// What the clerk reads when no companion program is installed.
QString InventoryKeptByHostText();

enum class TInventoryOutcome { NoCompany, KeptByHost, NoToken, Started, StartFailed };

struct TInventoryCommand {
    std::function<bool()> HasCompany;
    QString ProgramFolder;
    // The start of the companion program for the current company and user (asks the host for its token);
    // nullopt without a token.
    std::function<std::optional<TPlojLaunch>()> Launch;
    std::function<bool(const TPlojLaunch&)> Start;

    TInventoryOutcome Run() const;
};
