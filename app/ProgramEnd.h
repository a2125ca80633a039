#pragma once
// The end of the program asked from outside: SIGTERM (a system shutdown, a service manager), SIGINT (Ctrl+C in the
// terminal it was started from) and SIGHUP (that terminal closed). It is carried out as File > Exit is: the main
// window is closed, each screen with its own close check, and a refused close leaves the program running, as it
// does for Exit. What is under way finishes first: a posting to the dealer's books until its outcome is recorded,
// an exchange with the host or a peer until its answer is in, and a dialog that cannot close yet (the daily
// pass's window while its pass runs) until it can; the dialogs over the window are closed first, each as its own
// close (Escape) closes it.
//
// The signal handler only writes a byte to a pipe, which is all a handler may safely do; the window's thread reads
// it through a socket notifier and does the rest from its event loop.
#include <QObject>
#include <QTimer>
#include <functional>

class QSocketNotifier;
class QWidget;

class TProgramEnd : public QObject
{
public:
    // mainWindow: the window to close, looked up at each step; nullptr while the start is not over (the end then
    // waits for the start to look at Asked()). The three signals are taken from here on and given back, as they
    // were, when this object goes.
    explicit TProgramEnd(std::function<QWidget*()> mainWindow, QObject* parent = nullptr);
    ~TProgramEnd() override;
    TProgramEnd(const TProgramEnd&) = delete;
    TProgramEnd& operator=(const TProgramEnd&) = delete;

    // An end was asked and is still to be carried out.
    bool Asked() const { return m_asked; }
    // Asks for the end, as the signals do.
    void Ask();

private:
    void ReadSignals();
    void Step();

    std::function<QWidget*()> m_mainWindow;
    int m_pipe[2] = {-1, -1};
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_again;
    bool m_asked = false;
};
