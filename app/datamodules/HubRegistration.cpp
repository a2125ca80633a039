#include "datamodules/HubRegistration.h"

#include "MainWindow.h"
#include "admin/gui/uAdminCommands.h"
#include "screens/udmdHub.h"

THubFrame MainWindowHubFrame()
{
    THubFrame frame;
    frame.exists = [] { return frmParent != nullptr; };
    frame.mdiArea = []() -> QMdiArea* { return frmParent != nullptr ? frmParent->MdiArea() : nullptr; };
    frame.bindMakeCall = [](std::function<void(const QString&)> handler, const void* identity) {
        if (frmParent != nullptr)
            frmParent->SetOnMakeCall(std::move(handler), identity);
    };
    frame.defaultCall = [] {
        if (frmParent != nullptr)
            frmParent->DefaultCall();
    };
    return frame;
}

namespace
{

// Backup, restore and rebuild reopen the start view when they did their work.
std::function<void()> ThenStartView(bool (*command)(QWidget*))
{
    return [command] {
        if (command(frmParent) && frmParent != nullptr)
            frmParent->DefaultCall();
    };
}

} // namespace

std::unique_ptr<TDataModule> CreateActionHub()
{
    auto hub = std::make_unique<TdmdHub>(MainWindowHubFrame());
    hub->SetCommand(QStringLiteral("actShowBackup"), ThenStartView(&BackupCommand));
    hub->SetCommand(QStringLiteral("actShowRestore"), ThenStartView(&RestoreCommand));
    hub->SetCommand(QStringLiteral("actRebuildAll"), ThenStartView(&RebuildAllCommand));
    hub->SetCommand(QStringLiteral("actCommPassUpdate"), [] { UpdatePasswordCommand(frmParent); });
    return hub;
}
