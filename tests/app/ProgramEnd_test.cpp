// The end of the program asked by a signal: the main window closes as File > Exit closes it, once a posting under
// way is recorded and the dialogs over the window are closed; a dialog that cannot close yet holds the end until it
// can, and a window that refuses its close keeps the program running.
#include "ProgramEnd.h"
#include "platform/wait/EndHold.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QMainWindow>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

namespace
{

// Waits for the condition while the event loop turns, up to a generous deadline.
bool Within(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 10000);
}

// Nothing to wait for: the event loop turns for half a second, long enough for an end that is not held back to
// have happened, to show that it does not.
void Turn()
{
    QTest::qWait(500);
}

class Window : public QMainWindow
{
public:
    bool refuse = false;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (refuse)
            event->ignore();
        else
            QMainWindow::closeEvent(event);
    }
};

// A dialog that cannot be closed while its work runs (as the daily pass's window).
class BusyDialog : public QDialog
{
public:
    bool busy = true;
    void reject() override
    {
        if (!busy)
            QDialog::reject();
    }
};

} // namespace

TEST(ProgramEnd, EachEndSignalClosesTheMainWindow)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        Window main;
        main.show();
        TProgramEnd end([&main] { return &main; });
        ASSERT_EQ(std::raise(signal), 0);
        EXPECT_TRUE(Within([&] { return !main.isVisible(); })) << signal;
        EXPECT_FALSE(end.Asked());
    }
}

// The end waits for the posting under way and closes the window once it is recorded; the dialogs go first.
TEST(ProgramEnd, APostingUnderWayFinishesFirst)
{
    Window main;
    main.show();
    QDialog over(&main);
    over.setModal(true);
    over.show();
    TProgramEnd end([&main] { return &main; });
    auto posting = std::make_unique<kyx::TEndHold>();
    std::raise(SIGTERM);
    Turn();
    EXPECT_TRUE(main.isVisible()) << "the end did not wait for the posting";
    EXPECT_TRUE(over.isVisible());
    posting.reset();
    EXPECT_TRUE(Within([&] { return !main.isVisible(); }));
    EXPECT_FALSE(over.isVisible());
}

TEST(ProgramEnd, ADialogThatCannotCloseYetHoldsTheEnd)
{
    Window main;
    main.show();
    BusyDialog pass;
    pass.setModal(true);
    pass.show();
    TProgramEnd end([&main] { return &main; });
    end.Ask();
    Turn();
    EXPECT_TRUE(pass.isVisible());
    EXPECT_TRUE(main.isVisible());
    pass.busy = false;
    EXPECT_TRUE(Within([&] { return !main.isVisible(); }));
    EXPECT_FALSE(pass.isVisible());
}

// As with File > Exit, a window that refuses to close keeps the program running; an end asked while the start is not
// over (no window to close yet) stays asked for the start to see.
TEST(ProgramEnd, ARefusedCloseKeepsTheProgramAndTheStartSeesTheEndAsked)
{
    Window main;
    main.refuse = true;
    main.show();
    {
        TProgramEnd end([&main] { return &main; });
        end.Ask();
        Turn();
        EXPECT_TRUE(main.isVisible());
        EXPECT_FALSE(end.Asked());
    }
    TProgramEnd starting([] { return nullptr; });
    starting.Ask();
    Turn();
    EXPECT_TRUE(starting.Asked());
}
