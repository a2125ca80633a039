/*
 * Ties a month navigator to day, week and month pages and keeps them supplied with appointments
 * from a shared schedule model. The navigator holds the chosen date range; a change of it emits
 * RangeChosen, which moves the pages and then reloads them. The model's Changed signal leads to
 * the same reload, so code that edits appointments does not touch the pages itself. The selection
 * on the visible page decides which appointment the actions work on and whether some of them are
 * enabled. Nothing is loaded until the first show activates the model.
 */
#include "admin/gui/ufrmCalendar.h"

#include "admin/calendar/ApptRules.h"
#include "admin/calendar/DayPrintout.h"
#include "admin/gui/CalendarViews.h"
#include "admin/gui/udlgAppointment.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/gui/uCustomDialog.h"
#include "platform/report/PrintSpooler.h"
#include "platform/text/Clock.h"
#include "platform/ui/DialogService.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QTextCharFormat>
#include <QToolBar>
#include <QVBoxLayout>
#include <exception>

namespace
{
const QString kSelectToDelete = QStringLiteral("Please select an appointment to delete.");
const QString kSureToDelete = QStringLiteral("Are you sure you want to delete the selected appointment?");
} // namespace

// ---- navigator --------------------------------------------------------------------------------------------------

TCalendarNav::TCalendarNav(QWidget* parent) : QCalendarWidget(parent)
{
    setObjectName(QStringLiteral("calNav"));
    setGridVisible(false);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // A click and an activation (Enter or a double click) take the same path, so the keyboard can
    // pick a range too.
    connect(this, &QCalendarWidget::clicked, this, &TCalendarNav::Clicked);
    connect(this, &QCalendarWidget::activated, this, &TCalendarNav::Clicked);
}

// Paints or clears the days from first to last inclusive. Setting a default format is what removes
// an earlier highlight. An invalid first date means no range has been set yet, and nothing is
// done.
void TCalendarNav::Mark(const QDate& first, const QDate& last, bool on)
{
    if (!first.isValid())
        return;
    QTextCharFormat format;
    if (on)
        format.setBackground(palette().highlight().color().lighter(160));
    for (QDate d = first; d <= last; d = d.addDays(1))
        setDateTextFormat(d, format);
}

void TCalendarNav::SetRange(const QDate& first, const QDate& last)
{
    // The old range is cleared before the new one is painted, because the two may overlap and the
    // reverse order would wipe the shared days. The ends are sorted, so callers may pass them in
    // either order.
    Mark(m_first, m_last, false);
    m_first = std::min(first, last);
    m_last = std::max(first, last);
    Mark(m_first, m_last, true);
    emit RangeChosen();
}

void TCalendarNav::SetSingle(const QDate& date)
{
    // Setting the selected date in code does not emit clicked, so the range has to be set
    // separately.
    setSelectedDate(date);
    SetRange(date, date);
}

void TCalendarNav::Clicked(const QDate& date)
{
    // Shift extends from the first day of the current range, not from the last day clicked. With
    // 10 to 12 chosen, Shift and the 7th give 7 to 10; Shift and the 12th then give 7 to 12,
    // because 7 has become the first day.
    if ((QApplication::keyboardModifiers() & Qt::ShiftModifier) && m_first.isValid())
        SetRange(m_first, date);
    else
        SetRange(date, date);
}

// ---- screen -----------------------------------------------------------------------------------------------------

TfrmCalendar::TfrmCalendar(pim::TScheduleModel& model, QWidget* parent) : TCustomChildForm(parent), m_model(model)
{
    setObjectName(QStringLiteral("frmCalendar"));
    setWindowTitle(QStringLiteral("Calendar"));
    // The order matters: the actions are added to the tool bar created here, and enabling them
    // asks the tab widget for its current page.
    SetClientWidget(BuildCalendarClient());
    BuildActions();
    ConnectCalendar();
}

// The tool bar over the month navigator left of the day, week and month pages.
QWidget* TfrmCalendar::BuildCalendarClient()
{
    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    tbrCalendar = new QToolBar(client);
    tbrCalendar->setObjectName(QStringLiteral("tbrCalendar"));
    tbrCalendar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    calNav = new TCalendarNav(client);
    calNav->setMaximumWidth(260);
    pagCalendar = new QTabWidget(client);
    pagCalendar->setObjectName(QStringLiteral("pagCalendar"));
    pagCalendar->setTabPosition(QTabWidget::South);
    jdyCalendar = new TDayView(pagCalendar);
    jdyCalendar->setObjectName(QStringLiteral("jdyCalendar"));
    jwkCalendar = new TGlanceView(TGlanceView::Span::Week, pagCalendar);
    jwkCalendar->setObjectName(QStringLiteral("jwkCalendar"));
    jmoCalendar = new TGlanceView(TGlanceView::Span::Month, pagCalendar);
    jmoCalendar->setObjectName(QStringLiteral("jmoCalendar"));
    // The day page must stay at index 0, which the first show selects by number.
    pagCalendar->addTab(jdyCalendar, QStringLiteral("D&ay"));
    pagCalendar->addTab(jwkCalendar, QStringLiteral("W&eek"));
    pagCalendar->addTab(jmoCalendar, QStringLiteral("M&onth"));
    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(calNav);
    left->addStretch(1);
    body->addLayout(left);
    body->addWidget(pagCalendar, 1);
    layout->addWidget(tbrCalendar);
    layout->addLayout(body, 1);
    return client;
}

void TfrmCalendar::ConnectCalendar()
{
    connect(calNav, &TCalendarNav::RangeChosen, this, &TfrmCalendar::NavChosen);
    connect(pagCalendar, &QTabWidget::currentChanged, this, &TfrmCalendar::UpdateActions);
    connect(&m_model, &pim::TScheduleModel::Changed, this, &TfrmCalendar::Reload);
    for (TCalendarView* view : {static_cast<TCalendarView*>(jdyCalendar), static_cast<TCalendarView*>(jwkCalendar),
                                static_cast<TCalendarView*>(jmoCalendar)}) {
        connect(view, &TCalendarView::SelectionChanged, this, &TfrmCalendar::UpdateActions);
        // Only the day page may create an appointment when none is selected; on the week and month
        // pages the request then does nothing.
        connect(view, &TCalendarView::OpenRequested, this,
                [this, view] { OpenAppointment(view == jdyCalendar); });
    }
}

TfrmCalendar::~TfrmCalendar() = default;

// The action belongs to the MaintenanceActions object, where UpdateActions later finds it by its
// object name. It is also added to the form itself, so that with this shortcut context the key
// works wherever the focus is inside the form.
QAction* TfrmCalendar::AddAction(const char* name, const char* caption, const char* hint, const QKeySequence& key)
{
    auto* action = new QAction(QString::fromLatin1(caption), MaintenanceActions());
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(QString::fromLatin1(hint));
    action->setStatusTip(QString::fromLatin1(hint));
    action->setShortcut(key);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(action);
    tbrCalendar->addAction(action);
    return action;
}

void TfrmCalendar::BuildActions()
{
    // In this method the underlined letter of each caption is also its Ctrl key. The letters must
    // stay distinct, since Qt triggers neither action when two active ones share a key.
    connect(AddAction("actNew", "&New", "New Appointment", QKeySequence(Qt::CTRL | Qt::Key_N)), &QAction::triggered,
            this, [this] {
                // The appointment is created in the model first, and the dialog then opens on its
                // key.
                const QString key = CreateAppointment();
                ShowAppointment(m_model, key, true, this);
            });
    // Edit has a key of its own: Ctrl+T moves to the next period.
    connect(AddAction("actEdit", "Ed&it", "Edit Appointment", QKeySequence(Qt::CTRL | Qt::Key_I)), &QAction::triggered,
            this, [this] { OpenAppointment(false); });
    connect(AddAction("actDelete", "&Delete", "Delete Appointment", QKeySequence(Qt::CTRL | Qt::Key_D)),
            &QAction::triggered, this, &TfrmCalendar::DeleteAppointment);
    connect(AddAction("actPrint", "&Print", "Print Appointment", QKeySequence(Qt::CTRL | Qt::Key_P)),
            &QAction::triggered, this, &TfrmCalendar::PrintDays);
    connect(AddAction("actPrevious", "Previou&s", "View previous", QKeySequence(Qt::CTRL | Qt::Key_S)),
            &QAction::triggered, this, [this] { Step(-1); });
    connect(AddAction("actNext", "Nex&t", "View Next", QKeySequence(Qt::CTRL | Qt::Key_T)), &QAction::triggered,
            this, [this] { Step(1); });
    connect(AddAction("actExit", "E&xit", "Close window", QKeySequence(Qt::CTRL | Qt::Key_X)), &QAction::triggered,
            this, [this] { close(); });
    connect(AddAction("actContactUs", "E&mail XOQ", "Email XOQ", QKeySequence(Qt::CTRL | Qt::Key_M)),
            &QAction::triggered, this, [this] {
                if (const TCustomKYXApplication* app = KyxCore().Application())
                    ShellOpenURL(app->GetURL(QStringLiteral("ContactURL")));
            });
    connect(AddAction("actHelp", "&Help", "View help", QKeySequence(Qt::CTRL | Qt::Key_H)), &QAction::triggered, this,
            [this] {
                if (const TCustomKYXApplication* app = KyxCore().Application())
                    ShellOpenURL(app->GetURL(QStringLiteral("HelpURL")));
            });
    UpdateActions();
}

void TfrmCalendar::showEvent(QShowEvent* event)
{
    TCustomChildForm::showEvent(event);
    // Only the first show sets things up; showing the form again keeps the dates and page the user
    // left.
    if (m_shown)
        return;
    m_shown = true;
    // The model is activated before the date is set, because the date change runs straight through
    // to Reload, which returns at once while the model is inactive.
    m_model.SetActive(true);
    SetDate(kyx::Today());
    pagCalendar->setCurrentIndex(0);
}

void TfrmCalendar::SetDate(const QDate& date)
{
    calNav->SetSingle(date);
}

void TfrmCalendar::NavChosen()
{
    const QDate first = calNav->RangeFirst();
    // The pages get their dates before Reload, which asks them for the ranges to load. Week and
    // month need only the first day, while the day page shows the whole range: 10 to 12 is 2 days
    // apart, plus 1 gives 3 columns.
    jwkCalendar->SetDate(first);
    jmoCalendar->SetDate(first);
    jdyCalendar->SetDays(first, int(first.daysTo(calNav->RangeLast())) + 1);
    Reload();
}

void TfrmCalendar::Reload()
{
    // The flag stops a second reload from starting inside this one, for example if loading makes
    // the model emit Changed.
    if (m_reloading || !m_model.Active())
        return;
    m_reloading = true;
    const auto load = [this](TCalendarView* view, const QDate& from, const QDate& to) {
        m_model.LoadRange(from, to);
        view->SetAppointments(m_model.Appointments(from, to));
    };
    try {
        load(jdyCalendar, jdyCalendar->FirstDate(), jdyCalendar->LastDate());
        load(jwkCalendar, jwkCalendar->FirstDate(), jwkCalendar->LastDate());
        // The month page is loaded by its grid bounds rather than by its first and last date,
        // unlike the other two.
        load(jmoCalendar, jmoCalendar->GridFirst(), jmoCalendar->GridLast());
    } catch (const std::exception& e) {
        // The views keep what they showed; the clerk is told the appointments could not be read.
        MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
    }
    // Cleared only after the error message has been answered, so Changed signals arriving until
    // then are ignored. It must be reached after a failure too, or no later reload would run.
    m_reloading = false;
    UpdateActions();
}

TCalendarView* TfrmCalendar::CurrentView() const
{
    return qobject_cast<TCalendarView*>(pagCalendar->currentWidget());
}

// Gives the key selected on the visible page only, or an empty string when there is none.
// Switching pages can therefore change the answer, which is why the tab change also calls
// UpdateActions.
QString TfrmCalendar::SelectedAppointment() const
{
    return CurrentView() != nullptr ? CurrentView()->SelectedKey() : QString();
}

void TfrmCalendar::UpdateActions()
{
    const bool selected = !SelectedAppointment().isEmpty();
    for (const char* name : {"actEdit", "actDelete", "actPrint"})
        if (auto* a = MaintenanceActions()->findChild<QAction*>(QString::fromLatin1(name)))
            a->setEnabled(selected);
}

// Stores a new appointment and returns its key, or reports the error and returns an empty key. The
// times come from the selected cells of the day page or, failing that, from the current time.
QString TfrmCalendar::CreateAppointment()
{
    const QDateTime now = kyx::Now();
    QDateTime start;
    QDateTime end;
    int firstRow = 0;
    int lastRow = 0;
    TCalendarView* view = CurrentView();
    if (view == jdyCalendar && jdyCalendar->CellSelection(firstRow, lastRow)) {
        start = QDateTime(jdyCalendar->SelectedFirst(), TDayView::RowTime(firstRow));
        // The end is the start of the row after the last selected one: rows 2 to 4 run from
        // RowTime(2) to RowTime(5). After the last row of the day there is no next row, so DayEnd
        // is used instead.
        end = QDateTime(jdyCalendar->SelectedLast(),
                        lastRow + 1 >= TDayView::RowsPerDay ? pim::DayEnd : TDayView::RowTime(lastRow + 1));
    } else {
        // A day selected on the week or month page is used; otherwise, and on the day page without
        // selected cells, it is today.
        const QDate day = view != jdyCalendar && view->SelectedFirst().isValid() ? view->SelectedFirst() : now.date();
        // Seconds are dropped, so 14:37:52 becomes 14:37:00.
        start = QDateTime(day, QTime(now.time().hour(), now.time().minute()));
        end = pim::NewApptEnd(start);
    }
    try {
        return m_model.CreateAppt(QStringLiteral("New Appointment"), start, end, 15, false, true).KeyId;
    } catch (const std::exception& e) {
        MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
        return {};
    }
}

// The flag passed to ShowAppointment is false for an existing appointment and true for one just
// created.
void TfrmCalendar::OpenAppointment(bool createIfNone)
{
    const QString key = SelectedAppointment();
    if (!key.isEmpty())
        ShowAppointment(m_model, key, false, this);
    else if (createIfNone)
        ShowAppointment(m_model, CreateAppointment(), true, this);
}

void TfrmCalendar::DeleteAppointment()
{
    const QString key = SelectedAppointment();
    // Checked here as well as through the disabled action, so a call without a selection ends in a
    // message and never reaches the model.
    if (key.isEmpty()) {
        MessageDlg(kSelectToDelete, mtInformation, mbOK);
        return;
    }
    if (MessageDlg(kSureToDelete, mtConfirmation, mbYesNo) != mrYes)
        return;
    try {
        m_model.Delete(key);
    } catch (const std::exception& e) {
        MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
    }
}

void TfrmCalendar::PrintDays()
{
    // Prints the days of the day page whichever page is in front, using what the model already
    // holds without loading again.
    const auto report = pim::DayPrintout(jdyCalendar->FirstDate(), jdyCalendar->DayCount(),
                                         m_model.Appointments(jdyCalendar->FirstDate(), jdyCalendar->LastDate()));
    QString error;
    if (!kyx::report::Spooler().Submit(report, {}, &error))
        MessageDlg(error.isEmpty() ? QStringLiteral("The calendar could not be printed.") : error, mtError, mbOK);
}

void TfrmCalendar::Step(int direction)
{
    TCalendarView* view = CurrentView();
    if (view == jdyCalendar) {
        const int days = jdyCalendar->DayCount();
        // Moves by as many days as are shown, so the periods neither overlap nor leave a gap: 10
        // to 12 steps forward to 13 to 15 and back to 7 to 9.
        const QDate first = jdyCalendar->FirstDate().addDays(qint64(days) * direction);
        calNav->setSelectedDate(first);
        calNav->SetRange(first, first.addDays(days - 1));
        return;
    }
    auto* glance = static_cast<TGlanceView*>(view);
    // The week or month page works out its own next period; its new first date then goes through
    // the navigator, so the other pages follow and all are reloaded.
    glance->Step(direction);
    const QDate first = glance->FirstDate();
    SetDate(first);
    pagCalendar->setCurrentWidget(glance);
}
