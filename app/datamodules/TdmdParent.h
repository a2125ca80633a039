#pragma once
// The session and station module, standing in until the workstation administration is built: the log-on
// accepts the company and user on file without a host (with --demo it first sets up the demo company), and
// the daily pass only notes in the daily log that there is nothing to process yet.
#include "framework/cDataModule.h"
#include "framework/cServices.h"

class TdmdParent : public TDataModule, public ISessionAdmin
{
public:
    explicit TdmdParent(bool demo, QObject* parent = nullptr);
    ~TdmdParent() override;

    bool login(bool allowCancel) override;
    void resetCompanyDbPath() override {}
    bool overnight() override;
    bool isDoingOvernight() const override { return m_doingOvernight; }
    bool killAll(QWidget* except = nullptr) override;
    bool showOptions() override { return false; }
    std::optional<QString> terminalId() override { return std::nullopt; }
    void displayTextFile(TLogType logType, bool allowClear) override;

private:
    bool m_demo;
    bool m_doingOvernight = false;
};
