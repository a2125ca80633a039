/*
 * Edits a copy of one appointment and posts it to the model on OK. ShowAppointment is the way in:
 * it finds the appointment, fills the dialog, runs it modally and takes a new appointment out
 * again when it was not stored. While the clerk edits, changes of the dates and the start time run
 * the calendar rules, which adjust the end. accept then checks start and end together, and a
 * refusal or a failed post leaves the dialog open with the entries intact.
 */
#include "admin/gui/udlgAppointment.h"

#include "admin/calendar/ApptRules.h"
#include "admin/calendar/PimReminders.h"
#include "platform/ui/DialogService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <exception>

TdlgAppointment::TdlgAppointment(pim::TScheduleModel& model, QWidget* parent)
    : TCustomDialogForm(parent), m_model(model)
{
    setObjectName(QStringLiteral("dlgAppointment"));
    setWindowTitle(QStringLiteral("Appointment"));
    BuildSubjectEdit();
    BuildTimeEdits();
    BuildReminderControls();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(LayAppointmentForm());
    layout->addWidget(BuildAppointmentButtons());

    // Connected once the controls exist. The end time has no handler, so one typed by the clerk is
    // first checked on OK.
    connect(edtStartDate, &QDateEdit::dateChanged, this, &TdlgAppointment::DateChanged);
    connect(edtEndDate, &QDateEdit::dateChanged, this, &TdlgAppointment::DateChanged);
    connect(edtStartTime, &QTimeEdit::timeChanged, this, &TdlgAppointment::StartTimeChanged);
}

void TdlgAppointment::BuildSubjectEdit()
{
    edtSubject = new QLineEdit(this);
    edtSubject->setObjectName(QStringLiteral("edtSubject"));
    edtSubject->setMaxLength(120);
    connect(edtSubject, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int cursor = edtSubject->cursorPosition();
        // setText puts the cursor at the end, so its position is restored, or typing in mid-text
        // would jump. textEdited reports only the user's edits, so this call does not start the
        // handler again.
        edtSubject->setText(text.toUpper());
        edtSubject->setCursorPosition(cursor);
    });
}

void TdlgAppointment::BuildTimeEdits()
{
    const auto dateEdit = [this](const char* name) {
        auto* e = new QDateEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
        e->setCalendarPopup(true);
        return e;
    };
    const auto timeEdit = [this](const char* name) {
        auto* e = new QTimeEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setDisplayFormat(QStringLiteral("hh:mm AP"));
        return e;
    };
    edtStartDate = dateEdit("edtStartDate");
    edtStartTime = timeEdit("edtStartTime");
    edtEndDate = dateEdit("edtEndDate");
    edtEndTime = timeEdit("edtEndTime");
}

void TdlgAppointment::BuildReminderControls()
{
    chkAlarmEnabled = new QCheckBox(QStringLiteral("&Reminder:"), this);
    chkAlarmEnabled->setObjectName(QStringLiteral("chkAlarmEnabled"));
    cbxAlarmAdvance = new QComboBox(this);
    cbxAlarmAdvance->setObjectName(QStringLiteral("cbxAlarmAdvance"));
    cbxAlarmAdvance->addItems(pim::ReminderCaptions());
}

// The form layout is made without a parent; the constructor adds it to the dialog's layout, which
// takes it over.
QFormLayout* TdlgAppointment::LayAppointmentForm()
{
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Subject:"), edtSubject);
    const auto pair = [](QWidget* a, QWidget* b) {
        auto* row = new QHBoxLayout;
        row->addWidget(a);
        row->addWidget(b);
        return row;
    };
    auto* startLabel = new QLabel(QStringLiteral("&Start Time:"), this);
    startLabel->setBuddy(edtStartDate);
    auto* endLabel = new QLabel(QStringLiteral("&End Time:"), this);
    endLabel->setBuddy(edtEndDate);
    form->addRow(startLabel, pair(edtStartDate, edtStartTime));
    form->addRow(endLabel, pair(edtEndDate, edtEndTime));
    form->addRow(chkAlarmEnabled, cbxAlarmAdvance);
    return form;
}

QDialogButtonBox* TdlgAppointment::BuildAppointmentButtons()
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TdlgAppointment::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TdlgAppointment::reject);
    return buttons;
}

void TdlgAppointment::SetAppointment(const pim::TAppt& appt)
{
    // The whole appointment is kept, so fields without a control go back to the model unchanged.
    m_appt = appt;
    // Without the blockers, each setter would run the date and time rules on half-filled controls
    // and could alter the stored end. The end time needs none, as nothing listens to it.
    const QSignalBlocker b1(edtStartDate), b2(edtEndDate), b3(edtStartTime);
    edtSubject->setText(appt.Description.toUpper());
    edtStartDate->setDate(appt.Start.date());
    edtStartTime->setTime(appt.Start.time());
    edtEndDate->setDate(appt.End.date());
    edtEndTime->setTime(appt.End.time());
    chkAlarmEnabled->setChecked(appt.AlarmEnabled);
    cbxAlarmAdvance->setCurrentIndex(pim::MinutesToReminder(appt.AlarmAdvance));
}

QDateTime TdlgAppointment::Start() const
{
    return QDateTime(edtStartDate->date(), edtStartTime->time());
}

QDateTime TdlgAppointment::End() const
{
    return QDateTime(edtEndDate->date(), edtEndTime->time());
}

// Serves both date boxes: whichever one changed, it is the end date that is adjusted, never the
// start.
void TdlgAppointment::DateChanged()
{
    // The end date is connected to this same method, so setting it unblocked would call it again.
    const QSignalBlocker block(edtEndDate);
    edtEndDate->setDate(pim::EndDateFor(edtStartDate->date(), edtEndDate->date()));
}

void TdlgAppointment::StartTimeChanged()
{
    // No blocker is needed here, since a change of the end time calls no handler.
    edtEndTime->setTime(pim::EndTimeFor(Start(), End()));
}

void TdlgAppointment::accept()
{
    // The controls' rules ran as the clerk typed; the whole is checked once more before it is stored.
    const QString refused = pim::CheckAppt(Start(), End());
    // An empty text means the times are accepted; otherwise it is the message to show, and the
    // dialog stays open because the base accept is not reached.
    if (!refused.isEmpty()) {
        MessageDlg(refused, mtError, mbOK);
        edtEndDate->setFocus();
        return;
    }
    m_appt.Start = Start();
    m_appt.End = End();
    m_appt.AlarmEnabled = chkAlarmEnabled->isChecked();
    // The index is used as it is, because this box lists all the captions; the snooze box of the
    // reminders window lacks the first and has to add 1.
    m_appt.AlarmAdvance = pim::ReminderToMinutes(cbxAlarmAdvance->currentIndex());
    m_appt.Description = edtSubject->text();
    try {
        m_model.Post(m_appt);
    } catch (const std::exception& e) {
        // Not stored (the table is locked or out of reach): the clerk may try again or cancel.
        MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
        return;
    }
    // Reached only when Post did not throw, so the flag stands for a finished post and not just
    // for a click on OK.
    m_posted = true;
    TCustomDialogForm::accept();
}

bool ShowAppointment(pim::TScheduleModel& model, const QString& keyId, bool isNew, QWidget* parent)
{
    // Points to the model's own appointment, so it is used only to fill the dialog and not after
    // the dialog has run, when the model may have changed.
    const pim::TAppt* held = model.Find(keyId);
    if (held == nullptr)
        return false;
    TdlgAppointment* dialog = MakeKyxForm<TdlgAppointment>(model, parent);
    dialog->SetAppointment(*held);
    // Posted() has to be read before the dialog is deleted. Cancel on a new appointment makes this
    // false, so the appointment is deleted from the model and the caller gets false.
    const bool stored = ExecModal(*dialog) == QDialog::Accepted && dialog->Posted();
    delete dialog;
    // A new appointment the clerk did not keep is gone again.
    if (!stored && isNew)
        model.Delete(keyId);
    return stored;
}
