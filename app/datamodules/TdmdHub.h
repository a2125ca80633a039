#pragma once
// The action hub, standing in until the screens are built: it binds itself to the main window when the
// session changes (which opens the start view) and holds no actions yet, so every call does nothing.
#include "framework/cDataModule.h"
#include "framework/cServices.h"
#include "platform/ui/WindowMessage.h"

class TdmdHub : public TDataModule, public IActionHub
{
public:
    explicit TdmdHub(QObject* parent = nullptr);
    ~TdmdHub() override;

    void makeCall(const QString& actionName) override;
    void callback(QObject*) override {}
    void onSessionChanged() override;
    void fixDataModules() override {}

private:
    TMessageHook m_hook;
};
