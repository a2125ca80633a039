/*
 * Checks the two ways a window message reaches an object: sent, which calls the receiver at once
 * and returns its result, and posted, which waits in Qt's event queue. A recording form keeps each
 * message it gets and whether it was posted. A hook, while it exists, sees messages first and can
 * stop them.
 */
#include "platform/ui/WindowMessage.h"
#include "support/RecordingForm.h"

#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <gtest/gtest.h>

namespace
{

using RecordingForm = kyxtest::RecordingForm<QObject>;

} // namespace

TEST(WindowMessage, NumbersKeepTheirValues)
{
    struct {
        unsigned value, expected;
    } const cases[] = {{WM_VALIDATE, 1125},        {WM_REGTCOUNT, 48117},      {WM_IMPORTDEALS, 48118},
                       {EM_STARTOVERNIGHT, 48126}, {WM_SESSIONCHANGED, 48127}};
    for (const auto& c : cases)
        EXPECT_EQ(c.value, c.expected);
}

TEST(WindowMessage, SentIsDeliveredAtOnceWithItsResult)
{
    RecordingForm form;
    // The expected 12 is 5 + 7, the two parameters passed.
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
    // Delivers what is queued for this one receiver, so the test needs no running event loop.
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
    // An event of another class must give null, not a wrongly cast pointer.
    QEvent e(QEvent::User);
    EXPECT_EQ(TWindowMessage::From(&e), nullptr);
    EXPECT_EQ(TWindowMessage::From(nullptr), nullptr);
}

TEST(WindowMessage, HookSeesMessagesBeforeTheReceiverAndMaySwallowThem)
{
    RecordingForm form;
    QList<unsigned> seen;
    {
        // Returning true ends delivery: both messages reach `seen`, but the form gets just the
        // first.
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
    // `seen` stays at 2 while the form goes from 1 to 2, so the message swallowed before now
    // arrives.
    EXPECT_EQ(seen.size(), 2);
    EXPECT_EQ(form.got.size(), 2);
}
