#include "MainWindow.h"

#include "JofSignOn.h"
#include "ProgramBlock.h"
#include "StartupTrace.h"
#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/cServices.h"
#include "framework/gui/MessageBarPanel.h"
#include "framework/gui/cAbout.h"
#include "framework/gui/uHoverHelp.h"
#include "framework/gui/uclBrenvo.h"
#include "Lib/ddv/uDMDDV.h"
#include "platform/db/Engine.h"
#include "platform/db/ServerWatch.h"
#include "platform/db/Session.h"
#include "platform/text/Clock.h"
#include "platform/wait/ExchangeWaiter.h"
#include "platform/ui/WindowMessage.h"
#include "platform/vantrel/Vantrel.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

namespace
{

constexpr int kBandHeight = 36;
constexpr int kTrayIcons = 4;

// The tray's pictures: the resting one first, then the ones it cycles through while deals wait.
QIcon TrayIcon(int index)
{
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colours[kTrayIcons] = {QColor(0x1f, 0x3a, 0x5f), QColor(0x2e, 0x7d, 0x32), QColor(0xf9, 0xa8, 0x25),
                                        QColor(0xc6, 0x28, 0x28)};
    painter.setBrush(colours[index % kTrayIcons]);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(2, 2, 28, 28, 6, 6);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(13);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("KYX"));
    return QIcon(picture);
}

} // namespace

TfrmParent::TfrmParent(const QString& title, ISessionAdmin* session, IDealerIntegration* dealer, const TdmDDV* ddv,
                       TWebServiceGateway* webServices, QWidget* parent)
    : TCustomParentForm(parent), m_session(session), m_dealer(dealer), m_ddv(ddv), m_webServices(webServices),
      m_band(new QLabel), m_msgBar(new TMessageBarPanel), m_dailyPass(DailyPassHooks(session))
{
    setObjectName(QStringLiteral("frmParent"));
    setWindowTitle(title);
    // Small enough for a 1280 x 720 display with the desktop's own bars; screens that need more room scroll
    // inside the work area.
    setMinimumSize(kMinimumSize);
    resize(1024, 700);
    BuildTitleBand();
    AddMenuActions();
    WireTimers();
    QObject::connect(qApp, &QApplication::focusChanged, this, [this] { UpdateTitleBand(); });
    QObject::connect(MdiArea(), &QMdiArea::subWindowActivated, this, [this] { UpdateTitleBand(); });
}

TCustomKYXApplication* TfrmParent::App() const
{
    return KyxCore().Application();
}

TDailyPassTimer::THooks TfrmParent::DailyPassHooks(ISessionAdmin* session)
{
    return TDailyPassTimer::THooks{[] { return kyx::ExchangeOpen(); },
                                   [this] { PollHostMessages(); },
                                   [] { return kyx::Now(); }, // the program's clock, as the start reads it
                                   [this] { return App() != nullptr ? App()->GetDPT() : QDateTime(); },
                                   [session] { return session; },
                                   [this] { DefaultCall(); },
                                   [this](const QString& text) {
                                       if (App() != nullptr)
                                           App()->LogError(text, QStringLiteral("Daily processing timer"));
                                   },
                                   [this] { return kyx::db::ServerGivenUp(DatabaseSessionOf(App())); }};
}

// The band over the work area that names the active window, and the message bar under it.
void TfrmParent::BuildTitleBand()
{
    auto* band = new TGradientPanel(QColor(0x3a, 0x6e, 0xa5), QColor(0x0b, 0x24, 0x4a));
    band->setObjectName(QStringLiteral("gdtMain"));
    band->setFixedHeight(kBandHeight);
    auto* bandLayout = new QHBoxLayout(band);
    bandLayout->setContentsMargins(kNavWidth + 5, 0, 0, 0);
    m_band->setObjectName(QStringLiteral("lblActive"));
    m_band->setStyleSheet(
        QStringLiteral("color: white; font-family: Tahoma; font-size: 16px; font-weight: bold; background: transparent;"));
    m_band->setMinimumWidth(500);
    bandLayout->addWidget(m_band);
    bandLayout->addStretch(1);
    TopArea()->addWidget(band);
    TopArea()->addWidget(m_msgBar);
    m_msgBar->SetOnClick([this] { MakeCall(m_msgBar->Label()); });
}

// The program's own entries in the menus the parent form made: the log-on, the options and the JOF sign-on.
void TfrmParent::AddMenuActions()
{
    QAction* logon = new QAction(QStringLiteral("&Change User/Company"), this);
    logon->setObjectName(QStringLiteral("actLogon"));
    logon->setStatusTip(QStringLiteral("Change user ID and/or Company login"));
    QObject::connect(logon, &QAction::triggered, this, [this] {
        if (DoLogin(true))
            DefaultCall();
    });
    QAction* first = FileMenu()->actions().value(0);
    FileMenu()->insertAction(first, logon);
    FileMenu()->insertSeparator(first);
    QAction* options = ToolsMenu()->addAction(QStringLiteral("&Options"));
    options->setObjectName(QStringLiteral("actOptions"));
    QObject::connect(options, &QAction::triggered, this, [this] {
        if (m_session != nullptr)
            m_session->showOptions();
        if (App() != nullptr)
            SetStatusPanel(0, App()->GetStationName());
        SyncTrayChecks();
    });
    QAction* jof = menuBar()->addAction(QStringLiteral("&JOF "));
    jof->setObjectName(QStringLiteral("mnJOF"));
    QObject::connect(jof, &QAction::triggered, this, [this] { JofSignOn(); });
    if (QAction* about = FindAction(QStringLiteral("actAbout")))
        QObject::connect(about, &QAction::triggered, this, [this] { TAboutDialog(this).Execute(); });
    if (QAction* brenvo = FindAction(QStringLiteral("actBrenvo")))
        QObject::connect(brenvo, &QAction::triggered, this, [this] { ExecuteBrenvo(KyxCore().Application()); });
}

// The daily pass's timer, and the tray icon's cycle while deals wait.
void TfrmParent::WireTimers()
{
    m_dailyTimer.setInterval(TDailyPassTimer::kIdleIntervalMs);
    QObject::connect(&m_dailyTimer, &QTimer::timeout, this, [this] {
        if (m_dailyPass.Tick() == TDailyPassTimer::TStep::Failed) {
            // The pass reported its failure; the program ends so that the next start repeats it.
            m_dailyTimer.stop();
            QCoreApplication::exit(TProgramBlock::kExitDailyRunFailed);
            return;
        }
        m_dailyTimer.setInterval(m_dailyPass.Interval());
    });
    QObject::connect(&m_messagePoll, &QFutureWatcher<bool>::finished, this, [this] { TakeMessagePoll(); });
    m_cycleTimer.setInterval(1000);
    QObject::connect(&m_cycleTimer, &QTimer::timeout, this, [this] {
        if (m_tray != nullptr)
            m_tray->setIcon(TrayIcon(m_cycleIcon = (m_cycleIcon + 1) % kTrayIcons));
    });
}

// The message bar learns from the host whether a message waits, without the window waiting for the answer: a
// host slow to answer holds no click or key of the clerk's. A question still out is not asked again.
void TfrmParent::PollHostMessages()
{
    if (!m_messagePoll.isFinished())
        return;
    // The answer comes through the window's own watcher, which goes with the window: the host's thread never
    // reaches the window itself, and an answer that comes after the window is gone is dropped.
    m_messagePoll.setFuture(kyx::vantrel().AskMessagePending());
}

void TfrmParent::TakeMessagePoll()
{
    const QFuture<bool> answer = m_messagePoll.future();
    if (answer.resultCount() > 0 && App() != nullptr)
        App()->KyxMessage().SetMessagePending(answer.result());
}

TfrmParent::~TfrmParent()
{
    if (App() != nullptr && App()->KyxMessage().MessageBar() == m_msgBar)
        App()->KyxMessage().SetMsgBar(nullptr);
}

void TfrmParent::AfterConstruction()
{
    AddCall(QStringLiteral("actShowMessage"), m_msgBar->Label());
    DoConfigure();
    TCustomParentForm::AfterConstruction();
    if (m_dealer != nullptr)
        EnableNavButton(QStringLiteral("Accounting"), m_dealer->accountingEnabled());
    EnableMaintenanceMenu();
    // The balloon shows the picture of the control it explains.
    HoverHelp().SetImageList(GetLargeImages());
    if (App() != nullptr)
        App()->KyxMessage().SetMsgBar(m_msgBar);
    SetUpTray();
    UpdateTitleBand();
    kyx::db::Session* session = DatabaseSessionOf(App());
    WatchServer(session != nullptr ? session->GetEngine().Watch() : nullptr);
}

const QString TfrmParent::kServerGivenUpNotice =
    QStringLiteral("The database server does not answer. Work that needs it waits; the workstation goes on by itself "
                   "once the server answers again.");
const QString TfrmParent::kServerAnswersNotice = QStringLiteral("The database server answers again.");

// The clerk is told once, in the status bar, when the database server is given up and when it answers again.
void TfrmParent::WatchServer(kyx::db::ServerWatch* watch)
{
    if (watch == nullptr || m_serverNotice != nullptr)
        return;
    m_serverWatch = watch;
    m_serverNotice = new QLabel(this);
    m_serverNotice->setObjectName(QStringLiteral("lblServerNotice"));
    statusBar()->addPermanentWidget(m_serverNotice);
    // Said on the thread that found the change (a worker's, the probe's): queued to the window's.
    QObject::connect(watch, &kyx::db::ServerWatch::Changed, this,
                     [this](bool answering, const QString& why) { TakeServerNotice(answering, why); });
    // A connection the server refuses while the program runs is logged as the one that stops the start is.
    QObject::connect(watch, &kyx::db::ServerWatch::ConnectionRefused, this, [this](const QString& why) {
        if (App() != nullptr)
            App()->LogError(why, QStringLiteral("Database server"));
    });
    if (watch->GivenUp())
        TakeServerNotice(false, watch->Why());
}

// The log keeps the changes as they were said (each once, in order: a notice already logged, as the give-up seen
// when the window began to watch, is not logged again); the status bar shows what holds now, so that a notice
// that comes late can never leave the window red while the server answers.
void TfrmParent::TakeServerNotice(bool answering, const QString& why)
{
    if (answering != m_serverLoggedAnswering && App() != nullptr)
        App()->LogError(answering ? kServerAnswersNotice : kServerGivenUpNotice + QLatin1Char(' ') + why,
                        QStringLiteral("Database server"));
    m_serverLoggedAnswering = answering;
    ShowServerState();
}

void TfrmParent::ShowServerState()
{
    const bool answering = m_serverWatch == nullptr || !m_serverWatch->GivenUp();
    m_serverNotice->setText(answering ? kServerAnswersNotice : kServerGivenUpNotice);
    m_serverNotice->setStyleSheet(answering ? QString() : QStringLiteral("QLabel { color: #b00020; font-weight: bold; }"));
}

QString TfrmParent::ServerNotice() const
{
    return m_serverNotice != nullptr ? m_serverNotice->text() : QString();
}

void TfrmParent::DefaultCall()
{
    TCustomParentForm::DefaultCall();
    if (HasDispatcher()) {
        m_startViewShown = true;
        TraceStep(QStringLiteral("first view"));
    }
}

namespace
{
QList<QIcon> Icons(const TDDVImageList& list)
{
    QList<QIcon> icons;
    for (const QString& picture : list.Pictures)
        icons << QIcon(picture);
    return icons;
}
} // namespace

QList<QIcon> TfrmParent::GetLargeImages() const
{
    return m_ddv != nullptr ? Icons(m_ddv->ilExtLarge) : QList<QIcon>{};
}

QList<QIcon> TfrmParent::GetSmallImages() const
{
    return m_ddv != nullptr ? Icons(m_ddv->ilSmall) : QList<QIcon>{};
}

QWidget* TfrmParent::MessageBar() const
{
    return m_msgBar;
}

bool TfrmParent::DoLogin(bool allowCancel)
{
    const bool ok = m_session != nullptr && m_session->login(allowCancel);
    RefreshStatusBar();
    return ok;
}

void TfrmParent::RefreshStatusBar()
{
    TCustomKYXApplication* app = App();
    if (app == nullptr)
        return;
    SetStatusPanel(0, app->GetStationName());
    SetStatusPanel(2, app->GetUserId());
    SetStatusPanel(3, app->HasCompany() ? app->GetCompany()->Name() + QStringLiteral(" (") +
                                              app->GetCompany()->DMVCode() + QLatin1Char(')')
                                        : QString());
}

void TfrmParent::StartDailyTimer()
{
    m_dailyTimer.setInterval(m_dailyPass.Interval());
    m_dailyTimer.start();
}

QString TfrmParent::BandCaption(const QString& activeCaption, const QString& applicationTitle)
{
    QString caption = activeCaption.isEmpty() ? applicationTitle : activeCaption;
    return caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString TfrmParent::TitleBandText() const
{
    return m_band->text();
}

void TfrmParent::UpdateTitleBand()
{
    QString active;
    if (QMdiSubWindow* sub = MdiArea()->activeSubWindow())
        active = sub->windowTitle();
    else if (QWidget* window = QApplication::activeWindow(); window != nullptr && window != this &&
                                                              window->isWindow() && !window->inherits("QMenu"))
        active = window->windowTitle();
    // The label shows text as written; the doubled "&" is what a label that reads accelerators needs.
    m_band->setTextFormat(Qt::PlainText);
    m_band->setText(BandCaption(active, windowTitle()).replace(QStringLiteral("&&"), QStringLiteral("&")));
    m_band->setProperty("caption", BandCaption(active, windowTitle()));
}

// ---- tray ----------------------------------------------------------------------------------------------------

void TfrmParent::SetUpTray()
{
    TCustomKYXApplication* app = App();
    if (app == nullptr || !app->UseSystemTray())
        return;
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        app->LogError(QStringLiteral("No system tray is available: the program runs without its tray icon."),
                      QStringLiteral("Main window"));
        return;
    }
    m_tray = new QSystemTrayIcon(TrayIcon(0), this);
    m_tray->setObjectName(QStringLiteral("ctiMain"));
    BuildTrayMenu();
    QObject::connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            showNormal(), raise(), activateWindow();
    });
    m_tray->setContextMenu(m_trayMenu);
    m_tray->setToolTip(app->GetProductLongName());
    SyncTrayChecks();
    m_tray->show();
}

// The tray's menu: the three settings it toggles, then opening the window, importing and leaving.
void TfrmParent::BuildTrayMenu()
{
    m_trayMenu = new QMenu(this);
    m_trayMenu->setObjectName(QStringLiteral("pmTrayIcon"));
    m_trayHide = m_trayMenu->addAction(QStringLiteral("Hide Task Bar when Minimized"));
    m_trayImmediate = m_trayMenu->addAction(QStringLiteral("Process Immediately"));
    m_trayLaunch = m_trayMenu->addAction(QStringLiteral("Launch with Windows"));
    for (QAction* toggle : {m_trayHide, m_trayImmediate, m_trayLaunch})
        toggle->setCheckable(true);
    m_trayMenu->addSeparator();
    QAction* open = m_trayMenu->addAction(QStringLiteral("Open Application"));
    QFont bold = open->font();
    bold.setBold(true);
    open->setFont(bold);
    QAction* import = m_trayMenu->addAction(QStringLiteral("Import Deals"));
    m_trayMenu->addSeparator();
    QAction* exit = m_trayMenu->addAction(QStringLiteral("Exit"));
    QObject::connect(m_trayHide, &QAction::toggled, this, [this](bool on) { App()->SetMinimizeToTray(on); });
    QObject::connect(m_trayImmediate, &QAction::toggled, this, [this](bool on) { App()->SetImportImmediate(on); });
    QObject::connect(m_trayLaunch, &QAction::toggled, this, [this](bool on) { App()->SetLoadWithWindows(on); });
    QObject::connect(open, &QAction::triggered, this, [this] { showNormal(), raise(), activateWindow(); });
    QObject::connect(import, &QAction::triggered, this, [this] { ImportDeals(); });
    QObject::connect(exit, &QAction::triggered, this, [this] { close(); });
}

void TfrmParent::SyncTrayChecks()
{
    if (m_tray == nullptr || App() == nullptr)
        return;
    const QSignalBlocker b1(m_trayHide), b2(m_trayImmediate), b3(m_trayLaunch);
    m_trayHide->setChecked(App()->GetMinimizeToTray());
    m_trayImmediate->setChecked(App()->GetImportImmediate());
    m_trayLaunch->setChecked(App()->GetLoadWithWindows());
}

void TfrmParent::BringForward()
{
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    if (!isVisible())
        show();
    raise();
    activateWindow();
}

void TfrmParent::JofSignOn()
{
    if (m_webServices != nullptr)
        TJofSignOn(App(), *m_webServices).Run();
}

void TfrmParent::ImportDeals()
{
    showNormal();
    for (QMdiSubWindow* sub : MdiArea()->subWindowList())
        SendWindowMessage(sub->widget(), WM_IMPORTDEALS);
}

QString TfrmParent::BalloonText(int count)
{
    // One imported deal is news as much as five: only none puts the icon back to rest.
    return count < 1 ? QString() : QString::number(count) + QStringLiteral(" records are added to list.");
}

void TfrmParent::UpdateRegtCount(int count)
{
    if (m_tray == nullptr)
        return;
    if (BalloonText(count).isEmpty()) {
        m_cycleTimer.stop();
        m_cycleIcon = 0;
        m_tray->setIcon(TrayIcon(0));
        return;
    }
    m_lastBalloon = BalloonText(count);
    m_tray->showMessage(App() != nullptr ? App()->GetProductLongName() : windowTitle(), m_lastBalloon,
                        QSystemTrayIcon::Information, kBalloonMs);
    m_cycleTimer.start();
}

bool TfrmParent::event(QEvent* e)
{
    if (TWindowMessage* message = TWindowMessage::From(e); message != nullptr && message->Msg() == WM_REGTCOUNT) {
        UpdateRegtCount(static_cast<int>(message->WParam()));
        return true;
    }
    return TCustomParentForm::event(e);
}

void TfrmParent::changeEvent(QEvent* e)
{
    TCustomParentForm::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && isMinimized() && m_tray != nullptr && App() != nullptr &&
        App()->GetMinimizeToTray())
        QMetaObject::invokeMethod(this, [this] { hide(); }, Qt::QueuedConnection);
}
