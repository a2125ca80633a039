// Closing every other window: MDI children and other windows close, the main window, the one named, the
// taboo windows and a running modal window stay; a window that refuses to close stays and makes the result false.
#include "admin/gui/uKillAll.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

namespace
{

class Stubborn : public QWidget
{
public:
    bool refuse = true;
    int asked = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++asked;
        refuse ? event->ignore() : event->accept();
    }
};

// Closed: deleted, or (its deletion still pending) no longer showing.
bool gone(const QPointer<QMdiSubWindow>& w)
{
    return w.isNull() || !w->isVisible();
}

class KillAllTest : public ::testing::Test
{
protected:
    KillAllTest()
    {
        main.setCentralWidget(area);
        main.show();
    }
    QMdiSubWindow* child(QWidget* w = nullptr)
    {
        QMdiSubWindow* sub = area->addSubWindow(w != nullptr ? w : new QWidget);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        return sub;
    }

    QMainWindow main;
    QMdiArea* area = new QMdiArea;
    TTabooForms taboo;
};

TEST_F(KillAllTest, EveryOtherWindowClosesButTheSparedOnes)
{
    QPointer<QMdiSubWindow> plain = child();
    auto* exceptContent = new QWidget;
    QPointer<QMdiSubWindow> excepted = child(exceptContent);
    QPointer<QMdiSubWindow> tabooed = child();
    taboo.Add(tabooed);
    QWidget loose; // a window of its own
    loose.show();
    QWidget tabooWindow;
    tabooWindow.show();
    taboo.Add(&tabooWindow);
    QDialog running; // stands for the modal window of the work that asked
    running.setModal(true);
    running.show();

    EXPECT_TRUE(KillAllForms(&main, exceptContent, taboo));
    EXPECT_TRUE(gone(plain));
    EXPECT_FALSE(gone(excepted));
    EXPECT_FALSE(gone(tabooed));
    EXPECT_FALSE(loose.isVisible());
    EXPECT_TRUE(tabooWindow.isVisible());
    EXPECT_TRUE(running.isVisible());
    EXPECT_TRUE(main.isVisible());
}

TEST_F(KillAllTest, AWindowThatRefusesStaysOpenAndTheResultIsFalse)
{
    auto* stubborn = new Stubborn;
    QPointer<QMdiSubWindow> kept = child(stubborn);
    QPointer<QMdiSubWindow> other = child();
    EXPECT_FALSE(KillAllForms(&main, nullptr, taboo));
    EXPECT_EQ(stubborn->asked, 1);
    ASSERT_FALSE(kept.isNull());
    EXPECT_TRUE(kept->isVisible());
    EXPECT_TRUE(gone(other)); // the others were still closed

    stubborn->refuse = false;
    EXPECT_TRUE(KillAllForms(&main, nullptr, taboo));
    EXPECT_TRUE(gone(kept));
}

// The round closes the windows and nothing else: work queued before it waits for the event loop, so that no
// click or message is handled while the windows are half closed.
TEST_F(KillAllTest, QueuedWorkWaitsUntilTheRoundIsOver)
{
    QPointer<QMdiSubWindow> first = child();
    QPointer<QMdiSubWindow> second = child();
    bool ran = false;
    QMetaObject::invokeMethod(&main, [&ran] { ran = true; }, Qt::QueuedConnection);
    EXPECT_TRUE(KillAllForms(&main, nullptr, taboo));
    EXPECT_TRUE(gone(first));
    EXPECT_TRUE(gone(second));
    EXPECT_FALSE(ran);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(ran);
}

TEST_F(KillAllTest, ATabooWindowThatIsGoneIsForgotten)
{
    auto* sub = child();
    taboo.Add(sub);
    EXPECT_TRUE(taboo.Contains(sub));
    delete sub;
    auto* next = child();
    EXPECT_FALSE(taboo.Contains(next));
    taboo.Remove(next);
    EXPECT_TRUE(KillAllForms(&main, nullptr, taboo));
}

} // namespace
