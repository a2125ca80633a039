#pragma once
// The program's main window: the frame with its title band, the message bar, the log-on at start and from
// the File menu, the options, the daily processing timer and the tray icon that announces imported deals.
#include "framework/cKyxMessage.h"
#include "framework/gui/DailyPassTimer.h"
#include "framework/gui/uCustomParentForm.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTimer>

namespace kyx::db
{
class ServerWatch;
}

class IDealerIntegration;
class ISessionAdmin;
class QLabel;
class QMenu;
class QSystemTrayIcon;
class TCustomKYXApplication;
class TMessageBarPanel;
class TdmDDV;
class TWebServiceGateway;

class TfrmParent : public TCustomParentForm
{
public:
    // A second start asks for the window: it comes forward as it was (a maximized window stays maximized, a
    // minimized one is restored to the state it had before).
    void BringForward();
    static constexpr int kBalloonMs = 15'000;
    static constexpr QSize kMinimumSize{800, 560};

    // session: the session module, which logs on, shows the options and runs the daily pass (nullptr: none, and
    // no log-on succeeds); dealer: the dealer integration, whose accounting interface enables the "Accounting"
    // button (nullptr: none); ddv: the shared data module, whose image lists the window shows (nullptr: none);
    // webServices: the web-service gateway the Jof sign-on goes through (nullptr: none, and it does nothing).
    // All outlive the window.
    explicit TfrmParent(const QString& title, ISessionAdmin* session = nullptr, IDealerIntegration* dealer = nullptr,
                        const TdmDDV* ddv = nullptr, TWebServiceGateway* webServices = nullptr,
                        QWidget* parent = nullptr);
    ~TfrmParent() override;

    // The log-on (cancel allowed or not); the status bar shows station, user and company afterwards,
    // whatever the answer.
    bool DoLogin(bool allowCancel);
    void RefreshStatusBar();
    // The daily timer runs from the end of the start until the program ends.
    void StartDailyTimer();
    QTimer& DailyTimer() { return m_dailyTimer; }
    TDailyPassTimer& DailyPass() { return m_dailyPass; }

    // The number of deals an import just added: a balloon from the tray for one or more, rest at none.
    void UpdateRegtCount(int count);
    // The balloon's text for a count of imported deals; empty when there is nothing to announce.
    static QString BalloonText(int count);
    bool TrayEnabled() const { return m_tray != nullptr; }
    bool TrayCycling() const { return m_cycleTimer.isActive(); }
    QString LastBalloon() const { return m_lastBalloon; }

    QWidget* MessageBar() const;
    // What the window says while the database server does not answer, and once it answers again (empty: nothing
    // to say); it stays in the status bar until the next change.
    QString ServerNotice() const;
    // Tells the clerk of the changes the watch says (see platform/db/ServerWatch.h), from any thread; the window
    // watches the server of the application object's session from its construction on. The status bar shows what the
    // watch holds when a notice is taken; the log keeps each change once, and each connection the server refused.
    void WatchServer(kyx::db::ServerWatch* watch);
    static const QString kServerGivenUpNotice;
    static const QString kServerAnswersNotice;
    QString TitleBandText() const;
    // The band's caption: the active window's own, with "&" doubled so it shows as written.
    static QString BandCaption(const QString& activeCaption, const QString& applicationTitle);

    // The shared data module's extra-large and small images.
    QList<QIcon> GetLargeImages() const override;
    QList<QIcon> GetSmallImages() const override;

    void AfterConstruction() override;
    void DefaultCall() override;
    bool StartViewShown() const { return m_startViewShown; }

protected:
    bool event(QEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    // The program's application object, which the program start hands the window (nullptr: none).
    TCustomKYXApplication* App() const;
    TDailyPassTimer::THooks DailyPassHooks(ISessionAdmin* session);
    void PollHostMessages();
    void TakeMessagePoll();
    void BuildTitleBand();
    void AddMenuActions();
    void WireTimers();
    void SetUpTray();
    void BuildTrayMenu();
    void SyncTrayChecks();
    void UpdateTitleBand();
    void ImportDeals();
    void JofSignOn();
    void TakeServerNotice(bool answering, const QString& why);
    void ShowServerState();

    ISessionAdmin* m_session;
    IDealerIntegration* m_dealer;
    const TdmDDV* m_ddv;
    TWebServiceGateway* m_webServices;
    QLabel* m_band;
    TMessageBarPanel* m_msgBar;
    QTimer m_dailyTimer;
    // The host's answer whether a message waits: the window's own, so that it is taken only while the window lives.
    QFutureWatcher<bool> m_messagePoll;
    TDailyPassTimer m_dailyPass;
    QSystemTrayIcon* m_tray = nullptr;
    QMenu* m_trayMenu = nullptr;
    QAction* m_trayHide = nullptr;
    QAction* m_trayImmediate = nullptr;
    QAction* m_trayLaunch = nullptr;
    QTimer m_cycleTimer;
    int m_cycleIcon = 0;
    QString m_lastBalloon;
    QLabel* m_serverNotice = nullptr;
    QPointer<kyx::db::ServerWatch> m_serverWatch;
    bool m_serverLoggedAnswering = true; // what the error log said last of the server
    bool m_startViewShown = false;
};
