#pragma once
// "Calendar": the signed-on clerk's appointments by day, week or month, with a month navigator that picks the
// day or the range of days shown.
#include "admin/calendar/PimSchedule.h"
#include "framework/gui/uCustomChildForm.h"

#include <QCalendarWidget>
#include <QFrame>

class QAction;
class QTabWidget;
class QToolBar;
class TCalendarView;
class TDayView;
class TGlanceView;

// The month navigator: a click picks a day, a Shift+click stretches the choice to a range of days.
class TCalendarNav : public QCalendarWidget
{
    Q_OBJECT
public:
    explicit TCalendarNav(QWidget* parent = nullptr);
    QDate RangeFirst() const { return m_first; }
    QDate RangeLast() const { return m_last; }
    // Picks one day (as a click would) without stretching.
    void SetSingle(const QDate& date);
    void SetRange(const QDate& first, const QDate& last);

signals:
    void RangeChosen();

private:
    void Clicked(const QDate& date);
    void Mark(const QDate& first, const QDate& last, bool on);

    QDate m_first;
    QDate m_last;
};

class TfrmCalendar : public TCustomChildForm
{
public:
    explicit TfrmCalendar(pim::TScheduleModel& model, QWidget* parent = nullptr);
    ~TfrmCalendar() override;

    void SetDate(const QDate& date);
    // The view on the page shown.
    TCalendarView* CurrentView() const;
    // The selected appointment's key in the view shown (empty when none).
    QString SelectedAppointment() const;
    // A new stored appointment for the current selection; its key (empty when it could not be stored).
    QString CreateAppointment();
    void OpenAppointment(bool createIfNone);
    void DeleteAppointment();
    void PrintDays();
    void Step(int direction);

    TDayView* DayView() const { return jdyCalendar; }
    TGlanceView* WeekView() const { return jwkCalendar; }
    TGlanceView* MonthView() const { return jmoCalendar; }
    TCalendarNav* Navigator() const { return calNav; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QAction* AddAction(const char* name, const char* caption, const char* hint, const QKeySequence& key);
    QWidget* BuildCalendarClient();
    void ConnectCalendar();
    void BuildActions();
    void NavChosen();
    void Reload();
    void UpdateActions();

    pim::TScheduleModel& m_model;
    TCalendarNav* calNav;
    QTabWidget* pagCalendar;
    TDayView* jdyCalendar;
    TGlanceView* jwkCalendar;
    TGlanceView* jmoCalendar;
    QToolBar* tbrCalendar;
    bool m_shown = false;
    bool m_reloading = false;
};
