#pragma once
// The calendar module, standing in until the calendar is built: it follows the signed-on user.
#include "framework/cDataModule.h"
#include "framework/cServices.h"
#include "platform/ui/WindowMessage.h"

class TdmdPIM : public TDataModule, public ICalendar
{
public:
    explicit TdmdPIM(QObject* parent = nullptr);
    ~TdmdPIM() override;

    void onSessionChanged() override;
    QString ReminderUser() const { return m_user; }

private:
    TMessageHook m_hook;
    QString m_user;
};
