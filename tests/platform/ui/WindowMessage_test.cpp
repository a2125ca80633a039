#include "platform/ui/WindowMessage.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <gtest/gtest.h>
#include <memory>

namespace
{

// A form that records every window message it receives and answers sent ones with WParam + LParam.
class RecordingForm : public QWidget
{
public:
    struct Got {
        unsigned msg;
        qintptr w, l;
        bool posted;
    };
    QList<Got> got;

protected:
    void customEvent(QEvent* e) override
    {
        if (TWindowMessage* m = TWindowMessage::From(e)) {
            got.append({m->Msg(), m->WParam(), m->LParam(), m->IsPosted()});
            m->SetResult(m->WParam() + m->LParam());
        }
    }
};

} // namespace

TEST(WindowMessage, NumbersKeepTheirValues)
{
    struct {
        unsigned value, expected;
    } const cases[] = {{WM_VALIDATE, 1125},        {WM_REGTCOUNT, 48117},      {WM_IMPORTDEALS, 48118},
                       {EM_STARTOVERNIGHT, 48126}, {WM_SESSIONCHANGED, 48127}, {EM_USERCHANGED, 48127}};
    for (const auto& c : cases)
        EXPECT_EQ(c.value, c.expected);
}

TEST(WindowMessage, SentIsDeliveredAtOnceWithItsResult)
{
    RecordingForm form;
    EXPECT_EQ(SendWindowMessage(&form, WM_REGTCOUNT, 5, 7), 12);
    ASSERT_EQ(form.got.size(), 1);
    EXPECT_EQ(form.got[0].msg, WM_REGTCOUNT);
    EXPECT_EQ(form.got[0].w, 5);
    EXPECT_EQ(form.got[0].l, 7);
    EXPECT_FALSE(form.got[0].posted);
}

TEST(WindowMessage, PostedWaitsForTheEventLoop)
{
    RecordingForm form;
    PostWindowMessage(&form, WM_SESSIONCHANGED, 1, 2);
    EXPECT_TRUE(form.got.isEmpty());
    QCoreApplication::sendPostedEvents(&form);
    ASSERT_EQ(form.got.size(), 1);
    EXPECT_EQ(form.got[0].msg, WM_SESSIONCHANGED);
    EXPECT_TRUE(form.got[0].posted);
}

TEST(WindowMessage, NullTargetIsHarmless)
{
    PostWindowMessage(nullptr, WM_IMPORTDEALS);
    EXPECT_EQ(SendWindowMessage(nullptr, WM_IMPORTDEALS), 0);
}

TEST(WindowMessage, OtherEventsAreNotMessages)
{
    QEvent e(QEvent::User);
    EXPECT_EQ(TWindowMessage::From(&e), nullptr);
    EXPECT_EQ(TWindowMessage::From(nullptr), nullptr);
}

TEST(WindowMessage, EveryFormReachesTopLevelAndMdiChildrenButNotMenus)
{
    QMainWindow main;
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    auto* child = new RecordingForm;
    area->addSubWindow(child);
    RecordingForm dialog;
    dialog.setWindowFlags(Qt::Dialog);
    QMenu menu; // a popup, not a form
    const QList<QWidget*> forms = EveryForm();
    EXPECT_TRUE(forms.contains(&main));
    EXPECT_TRUE(forms.contains(child));
    EXPECT_TRUE(forms.contains(&dialog));
    EXPECT_FALSE(forms.contains(&menu));

    SendToEveryForm(WM_IMPORTDEALS);
    ASSERT_EQ(child->got.size(), 1);
    EXPECT_EQ(dialog.got.size(), 1);
    PostToEveryForm(WM_SESSIONCHANGED, 3);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(child->got.size(), 2);
    EXPECT_EQ(child->got[1].msg, WM_SESSIONCHANGED);
    EXPECT_EQ(child->got[1].w, 3);
}

TEST(WindowMessage, SendToEveryFormSkipsAFormClosedByAnother)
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

TEST(WindowMessage, HookSeesMessagesBeforeTheReceiverAndMaySwallowThem)
{
    RecordingForm form;
    QList<unsigned> seen;
    {
        TMessageHook hook([&](QObject* target, TWindowMessage& m) {
            EXPECT_EQ(target, &form);
            seen.append(m.Msg());
            return m.Msg() == WM_IMPORTDEALS; // swallow this one
        });
        PostWindowMessage(&form, WM_SESSIONCHANGED);
        PostWindowMessage(&form, WM_IMPORTDEALS);
        QCoreApplication::sendPostedEvents(&form);
        EXPECT_EQ(seen, (QList<unsigned>{WM_SESSIONCHANGED, WM_IMPORTDEALS}));
        ASSERT_EQ(form.got.size(), 1);
        EXPECT_EQ(form.got[0].msg, WM_SESSIONCHANGED);
    }
    // Gone with the hook object.
    SendWindowMessage(&form, WM_IMPORTDEALS);
    EXPECT_EQ(seen.size(), 2);
    EXPECT_EQ(form.got.size(), 2);
}
