#include "ProgramEnd.h"

#include "framework/gui/WidgetDialogPresenter.h"
#include "platform/wait/EndHold.h"
#include "platform/wait/ExchangeWaiter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QWidget>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kSignalCount = sizeof kEndSignals / sizeof kEndSignals[0];
// How soon a step that had to wait looks again.
constexpr int kStepAgainMs = 100;

// The pipe's writing end and the end's breaker, for the handler; -1 and none while no end is taken.
std::atomic<int> g_endPipe{-1};
std::atomic<kyx::db::WaitBreaker*> g_ending{nullptr};
struct sigaction g_before[kSignalCount];

void OnEndSignal(int)
{
    const int saved = errno;
    // The window's thread may be waiting on the database server, where no event reaches it: the breaker does.
    if (kyx::db::WaitBreaker* ending = g_ending.load())
        ending->Break();
    const int fd = g_endPipe.load();
    if (fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

} // namespace

TProgramEnd::TProgramEnd(std::function<QWidget*()> mainWindow, QObject* parent)
    : QObject(parent), m_mainWindow(std::move(mainWindow))
{
    m_again.setSingleShot(true);
    connect(&m_again, &QTimer::timeout, this, [this] { Step(); });
    if (::pipe2(m_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
        return; // no pipe: the signals keep their default, which ends the program at once
    m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { ReadSignals(); });
    g_ending.store(&m_ending);
    g_endPipe.store(m_pipe[1]);
    struct sigaction action = {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kEndSignals[i], &action, &g_before[i]);
}

TProgramEnd::~TProgramEnd()
{
    if (m_pipe[1] < 0)
        return;
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kEndSignals[i], &g_before[i], nullptr);
    g_endPipe.store(-1);
    g_ending.store(nullptr);
    delete m_notifier;
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

void TProgramEnd::ReadSignals()
{
    char bytes[64];
    while (::read(m_pipe[0], bytes, sizeof bytes) > 0) {
    }
    Ask();
}

void TProgramEnd::Ask()
{
    m_ending.Break();
    m_asked = true;
    Step();
}

void TProgramEnd::Step()
{
    if (!m_asked)
        return;
    // Whatever this step opens (a question its close asks) is taken in the next one.
    m_again.start(kStepAgainMs);
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal == m_closing)
        return; // its close is under way further down the stack
    // Work under way is not cut short, and File > Exit cannot be chosen meanwhile either; a box it raised waits for
    // nobody.
    if (kyx::EndHeld() || kyx::ExchangeOpen()) {
        if (qobject_cast<QMessageBox*>(modal) != nullptr)
            CloseModal(modal);
        return;
    }
    if (modal != nullptr) {
        // Its exec returns once this step is over; one that cannot close yet refuses and is asked again.
        CloseModal(modal);
        return;
    }
    // The start is not over (no window yet): a dialog it opens yet is closed in its turn, and it goes no further.
    if (QWidget* main = m_mainWindow ? m_mainWindow() : nullptr; main != nullptr && main != m_closing)
        CloseMainWindow(main);
}

void TProgramEnd::CloseModal(QWidget* modal)
{
    // A close that throws (a read its close check makes fails) leaves the next step free to close it again.
    const auto restore = qScopeGuard([this, before = m_closing] { m_closing = before; });
    m_closing = modal;
    // A box that says how to answer when nobody is there is answered so, as an unattended run answers it.
    if (QAbstractButton* answer = UnattendedAnswerOf(modal))
        answer->click();
    else
        modal->close();
}

void TProgramEnd::CloseMainWindow(QWidget* main)
{
    const bool shown = main->isVisible();
    bool closed = false;
    {
        const auto restore = qScopeGuard([this] { m_closing = nullptr; });
        m_closing = main;
        closed = main->close();
    }
    m_asked = false;
    m_again.stop();
    if (!closed) {
        // A screen refused, as it may for File > Exit: the program goes on, and its waits with their own limits.
        m_ending.Mend();
        return;
    }
    // A window the tray hid ends the event loop as a shown one does.
    if (!shown)
        QCoreApplication::exit(0);
}
