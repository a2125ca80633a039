#pragma once
// "Reminders": the due appointments of the signed-on clerk, with Open Item, Dismiss, Dismiss All and Snooze.
// Not modal; it hides itself when its list is empty.
#include "admin/calendar/PimAlarm.h"

#include <QDialog>

class QComboBox;
class QPushButton;
class QTreeWidget;

class TdlgAlarm : public QDialog
{
public:
    TdlgAlarm(pim::TScheduleModel& model, pim::TReminderList& reminders, QWidget* parent = nullptr);

    // Lists the appointment (once) and shows the window.
    void AddAppt(const QString& keyId);
    void DeleteAppt(const QString& keyId);
    // Hides the window when nothing is listed.
    void CheckForAppts();
    // Shows the list as it stands now.
    void Rebuild();

private:
    void BuildReminderList();
    void BuildReminderButtons();
    void LayReminders();
    void ConnectReminderButtons();
    QString FocusedKey() const;
    void ItemFocused();
    void UpdateActions();
    void OpenItem();

    pim::TScheduleModel& m_model;
    pim::TReminderList& m_reminders;
    QTreeWidget* lvwAppt;
    QComboBox* cbxSnooze;
    QPushButton* btnOpen;
    QPushButton* btnDismiss;
    QPushButton* btnDismissAll;
    QPushButton* btnSnooze;
};
