#include "ProgramEnd.h"

#include "platform/wait/EndHold.h"
#include "platform/wait/ExchangeWaiter.h"

#include <QApplication>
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

// The pipe's writing end, for the handler; -1 while no end is taken.
std::atomic<int> g_endPipe{-1};
struct sigaction g_before[kSignalCount];

void OnEndSignal(int)
{
    const int saved = errno;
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
    m_asked = true;
    Step();
}

void TProgramEnd::Step()
{
    if (!m_asked)
        return;
    // Work under way is not cut short, and File > Exit cannot be chosen meanwhile either.
    if (kyx::EndHeld() || kyx::ExchangeOpen()) {
        m_again.start(kStepAgainMs);
        return;
    }
    if (QWidget* dialog = QApplication::activeModalWidget()) {
        // Its exec returns once this step is over; one that cannot close yet refuses and is asked again.
        dialog->close();
        m_again.start(kStepAgainMs);
        return;
    }
    QWidget* main = m_mainWindow ? m_mainWindow() : nullptr;
    if (main == nullptr) {
        // The start is not over: a dialog it opens yet is closed in its turn, and it goes no further.
        m_again.start(kStepAgainMs);
        return;
    }
    m_asked = false;
    const bool shown = main->isVisible();
    // A window the tray hid ends the event loop as a shown one does.
    if (main->close() && !shown)
        QCoreApplication::exit(0);
}
