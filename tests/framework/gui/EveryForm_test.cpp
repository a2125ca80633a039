// Every open form: which windows count as forms, and messages to all of them.
#include "framework/gui/EveryForm.h"
#include "platform/ui/WindowMessage.h"
#include "support/RecordingForm.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <gtest/gtest.h>

namespace
{

using RecordingForm = kyxtest::RecordingForm<QWidget>;

} // namespace

TEST(EveryForm, EveryFormReachesTopLevelAndMdiChildrenButNotMenus)
{
    QMainWindow main;
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    auto* child = new RecordingForm;
    area->addSubWindow(child);
    RecordingForm dialog;
    // The dialog has no parent and is never shown, yet it must be found: being visible is not a
    // condition.
    dialog.setWindowFlags(Qt::Dialog);
    QMenu menu; // a popup, not a form
    const QList<QWidget*> forms = EveryForm();
    EXPECT_TRUE(forms.contains(&main));
    EXPECT_TRUE(forms.contains(child));
    EXPECT_TRUE(forms.contains(&dialog));
    EXPECT_FALSE(forms.contains(&menu));

    // Sending delivers before it returns, so the counts are checked without running any events.
    SendToEveryForm(WM_IMPORTDEALS);
    ASSERT_EQ(child->got.size(), 1);
    EXPECT_EQ(dialog.got.size(), 1);
    PostToEveryForm(WM_SESSIONCHANGED, 3);
    // A posted message waits in the event queue; without this call the child would still hold only
    // the first one.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(child->got.size(), 2);
    EXPECT_EQ(child->got[1].msg, WM_SESSIONCHANGED);
    EXPECT_EQ(child->got[1].w, 3);
}

// Deletes one form from inside another's handler while the sending is under way. The test holds if
// the sender gets to the end without touching the deleted form.
TEST(EveryForm, SendToEveryFormSkipsAFormClosedByAnother)
{
    // MDI children are reached in the order they were added: the first one deletes the second.
    class Closer : public QWidget
    {
    public:
        QWidget* victim = nullptr;

    protected:
        void customEvent(QEvent* e) override
        {
            if (TWindowMessage::From(e) && victim != nullptr) {
                delete victim;
                // Cleared so that a further message cannot delete the form twice, and so that the
                // test can see that the handler ran.
                victim = nullptr;
            }
        }
    };
    QMainWindow main;
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    auto* closer = new Closer;
    area->addSubWindow(closer);
    auto* victim = new RecordingForm;
    area->addSubWindow(victim);
    closer->victim = victim;
    SendToEveryForm(WM_IMPORTDEALS);
    EXPECT_EQ(closer->victim, nullptr);
}
