/*
 * Shows the reminder list as rows of a tree and turns the buttons into calls on that list. The
 * list holds the state and the tree is a copy of it: after a change Rebuild fills the tree anew,
 * finds the focused row again by its key, sets the buttons and may hide the window. The model
 * supplies the texts and reports deleted appointments. Model and list are held by reference and
 * must outlive the window.
 */
#include "admin/gui/udlgAlarm.h"

#include "admin/calendar/PimReminders.h"
#include "admin/gui/udlgAppointment.h"
#include "framework/gui/WindowPlacement.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TdlgAlarm::TdlgAlarm(pim::TScheduleModel& model, pim::TReminderList& reminders, QWidget* parent)
    : QDialog(parent), m_model(model), m_reminders(reminders)
{
    setObjectName(QStringLiteral("dlgAlarm"));
    setWindowTitle(QStringLiteral("Reminders"));
    setModal(false);
    BuildReminderList();
    BuildReminderButtons();
    LayReminders();
    ConnectReminderButtons();
    connect(&m_model, &pim::TScheduleModel::Deleted, this, &TdlgAlarm::DeleteAppt);
    UpdateActions();
}

void TdlgAlarm::BuildReminderList()
{
    lvwAppt = new QTreeWidget(this);
    lvwAppt->setObjectName(QStringLiteral("lvwAppt"));
    lvwAppt->setHeaderLabels({QStringLiteral("Description"), QStringLiteral("Due at")});
    lvwAppt->setRootIsDecorated(false);
    lvwAppt->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    cbxSnooze = new QComboBox(this);
    cbxSnooze->setObjectName(QStringLiteral("cbxSnooze"));
    // The first reminder caption is left out, so row 0 here is caption 1; the Snooze button adds
    // the 1 back.
    cbxSnooze->addItems(pim::ReminderCaptions().mid(1));
    // Filling the box selects its first row; -1 takes that back, and Snooze stays disabled until a
    // focused appointment sets a choice.
    cbxSnooze->setCurrentIndex(-1);
}

void TdlgAlarm::BuildReminderButtons()
{
    const auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        // Without this, Enter could press whichever button the dialog picked as its default.
        b->setAutoDefault(false);
        return b;
    };
    btnOpen = button("btnOpenItem", "&Open Item");
    btnDismiss = button("btnDismiss", "&Dismiss");
    btnDismissAll = button("btnDismissAll", "Dismiss &All");
    btnSnooze = button("btnSnooze", "&Snooze");
}

void TdlgAlarm::LayReminders()
{
    auto* top = new QHBoxLayout;
    top->addWidget(btnDismissAll);
    top->addStretch(1);
    top->addWidget(btnOpen);
    top->addWidget(btnDismiss);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cbxSnooze, 1);
    bottom->addWidget(btnSnooze);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lvwAppt, 1);
    layout->addLayout(top);
    layout->addWidget(new QLabel(QStringLiteral("Click Snooze to be reminded again in:"), this));
    layout->addLayout(bottom);
    resize(420, 260);
}

void TdlgAlarm::ConnectReminderButtons()
{
    connect(lvwAppt, &QTreeWidget::currentItemChanged, this, &TdlgAlarm::ItemFocused);
    connect(lvwAppt, &QTreeWidget::itemDoubleClicked, this, &TdlgAlarm::OpenItem);
    connect(btnOpen, &QPushButton::clicked, this, &TdlgAlarm::OpenItem);
    connect(btnDismiss, &QPushButton::clicked, this, [this] {
        m_reminders.Dismiss(FocusedKey());
        Rebuild();
    });
    connect(btnDismissAll, &QPushButton::clicked, this, [this] {
        m_reminders.DismissAll();
        Rebuild();
    });
    connect(btnSnooze, &QPushButton::clicked, this, [this] {
        // The first row chosen, index 0, is passed on as reminder index 1.
        m_reminders.Snooze(FocusedKey(), pim::ReminderToMinutes(cbxSnooze->currentIndex() + 1));
        Rebuild();
    });
}

void TdlgAlarm::AddAppt(const QString& keyId)
{
    m_reminders.AddAppt(keyId);
    Rebuild();
    // Comes last, so the window appears with its rows already filled.
    ShowInFront(*this);
}

void TdlgAlarm::DeleteAppt(const QString& keyId)
{
    m_reminders.DeleteAppt(keyId);
    Rebuild();
}

void TdlgAlarm::CheckForAppts()
{
    if (m_reminders.IsEmpty())
        hide();
}

void TdlgAlarm::Rebuild()
{
    // Read before clear(), which destroys the rows that carry the keys.
    const QString focused = FocusedKey();
    lvwAppt->clear();
    for (const QString& key : m_reminders.Items()) {
        // An appointment the model does not find is still listed, with its key as description and
        // no time.
        const pim::TAppt* a = m_model.Find(key);
        auto* item = new QTreeWidgetItem(lvwAppt, {a != nullptr ? a->Description : key,
                                                   a != nullptr ? a->Start.time().toString(QStringLiteral("h:mm AP"))
                                                                : QString()});
        item->setData(0, Qt::UserRole, key);
        if (key == focused)
            lvwAppt->setCurrentItem(item);
    }
    // The focused row may be gone: with A, B and C listed and B dismissed, A becomes current.
    if (lvwAppt->currentItem() == nullptr && lvwAppt->topLevelItemCount() > 0)
        lvwAppt->setCurrentItem(lvwAppt->topLevelItem(0));
    // Needed although a focus change also leads here: an emptied list sets no current row.
    UpdateActions();
    CheckForAppts();
}

QString TdlgAlarm::FocusedKey() const
{
    const QTreeWidgetItem* item = lvwAppt->currentItem();
    return item != nullptr ? item->data(0, Qt::UserRole).toString() : QString();
}

void TdlgAlarm::ItemFocused()
{
    // Each newly focused row replaces the snooze choice with one derived from its own reminder
    // time; an appointment not found leaves the choice as it was.
    if (const pim::TAppt* a = m_model.Find(FocusedKey()))
        cbxSnooze->setCurrentIndex(pim::TReminderList::SnoozeIndexFor(a->AlarmAdvance));
    UpdateActions();
}

void TdlgAlarm::UpdateActions()
{
    const bool focused = !FocusedKey().isEmpty();
    btnOpen->setEnabled(focused);
    btnDismiss->setEnabled(focused);
    btnSnooze->setEnabled(focused && cbxSnooze->currentIndex() >= 0);
    btnDismissAll->setEnabled(lvwAppt->topLevelItemCount() > 0);
}

void TdlgAlarm::OpenItem()
{
    // The key is copied, as the rows may be rebuilt while the appointment dialog is open.
    const QString key = FocusedKey();
    if (!key.isEmpty())
        ShowAppointment(m_model, key, false, this);
    // The description or start may have been edited, so the rows are read again from the model.
    Rebuild();
}
