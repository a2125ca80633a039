#pragma once
// The end of the program asked from outside: SIGTERM (a system shutdown, a service manager), SIGINT (Ctrl+C in the
// terminal it was started from) and SIGHUP (that terminal closed). It is carried out as File > Exit is: the main
// window is closed, each screen with its own close check, and a refused close leaves the program running, as it
// does for Exit. What is under way finishes first: a posting to the dealer's books until its outcome is recorded,
// an exchange with the host or a peer until its answer is in, and a dialog that cannot close yet (the daily
// pass's window while its pass runs) until it can; the dialogs over the window are closed first, each as its own
// close (Escape) closes it. Nothing waits for a person: a box that such work raises meanwhile is closed as its Esc
// closes it, or answered as an unattended run answers it where the box says so, so that the work goes on to record
// its outcome, and a question that a close asks is closed the same
// way in the next step. Nor for a database server that stands still: from the moment the end is asked every wait
// on the server lasts a short while at most (see Ending), also a wait of the window's own thread, which no event of
// this object could reach.
//
// The signal handler only writes a byte to a pipe, which is all a handler may safely do; the window's thread reads
// it through a socket notifier and does the rest from its event loop.
#include "platform/db/WaitBreaker.h"

#include <QObject>
#include <QPointer>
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
    // Broken from the moment the end is asked (in the signal handler itself) and mended when a screen refuses it:
    // what the workstation's waits on the database server follow (ServerWatch::FollowEnd).
    const kyx::db::WaitBreaker& Ending() const { return m_ending; }

private:
    void ReadSignals();
    void Step();
    // Closes a modal window as its Esc does, or answers a box as it asks to be answered when nobody is there; a close
    // that asks a question returns only once it is answered, which the next step does meanwhile.
    void CloseModal(QWidget* modal);
    void CloseMainWindow(QWidget* main);

    std::function<QWidget*()> m_mainWindow;
    int m_pipe[2] = {-1, -1};
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_again;
    bool m_asked = false;
    kyx::db::WaitBreaker m_ending;
    QPointer<QWidget> m_closing; // the window a step is closing, whose close has not returned yet
};
