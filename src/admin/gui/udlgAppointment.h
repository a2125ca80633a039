#pragma once
// "Appointment": subject, start and end, reminder; OK posts the appointment, Cancel of a new one removes it.
#include "admin/calendar/PimSchedule.h"
#include "framework/gui/uCustomDialog.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDialogButtonBox;
class QFormLayout;
class QLineEdit;
class QTimeEdit;

class TdlgAppointment : public TCustomDialogForm
{
public:
    TdlgAppointment(pim::TScheduleModel& model, QWidget* parent = nullptr);

    // Fills the controls from the appointment.
    void SetAppointment(const pim::TAppt& appt);
    const pim::TAppt& Appointment() const { return m_appt; }

    // OK: the rules once more, then the appointment is stored.
    void accept() override;
    bool Posted() const { return m_posted; }

private:
    void BuildSubjectEdit();
    void BuildTimeEdits();
    void BuildReminderControls();
    QFormLayout* LayAppointmentForm();
    QDialogButtonBox* BuildAppointmentButtons();
    void DateChanged();
    void StartTimeChanged();
    QDateTime Start() const;
    QDateTime End() const;

    pim::TScheduleModel& m_model;
    pim::TAppt m_appt;
    bool m_posted = false;
    QLineEdit* edtSubject;
    QDateEdit* edtStartDate;
    QTimeEdit* edtStartTime;
    QDateEdit* edtEndDate;
    QTimeEdit* edtEndTime;
    QCheckBox* chkAlarmEnabled;
    QComboBox* cbxAlarmAdvance;
};

// Opens the dialog for the appointment held in the model; true when it was stored.
bool ShowAppointment(pim::TScheduleModel& model, const QString& keyId, bool isNew, QWidget* parent = nullptr);
