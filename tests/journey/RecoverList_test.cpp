// The clerk's Transaction List (the recover list): the recovery list runs only when no other window holds the registration table, so
// choosing it with the registration list open closes that list first, through the session the main window
// was given; the list of controls to recover then opens and Exit leaves it.
#include "JourneyDeal.h"
#include "JourneyDriver.h"

#include <QPointer>

namespace
{

using namespace journey;

TEST(RecoverList, ChosenWithTheRegistrationListOpenClosesItFirst)
{
    Workstation ws;
    bool listOpened = false;
    bool listShownWithRecovery = true;
    const int code = ws.Run([&](TfrmParent& main) {
        OpenFromNavigation(main, QStringLiteral("Registration List"));
        QPointer<QWidget> list = WaitFind(QStringLiteral("frmRegtList"), 10000);
        listOpened = !list.isNull();
        ws.Modals().Expect(QStringLiteral("dlgRecoverList"), {}, [&](QWidget* w) {
            listShownWithRecovery = !list.isNull() && list->isVisible();
            Shot(w, QStringLiteral("recover-list"));
            Press(QStringLiteral("Exit"))(w);
        });
        QAction* recover = MenuItem(main, QStringLiteral("Transaction List"));
        ASSERT_NE(recover, nullptr) << "no menu item Transaction List";
        recover->trigger();
        WaitForRest([&] { return ws.Modals().CountShown(QStringLiteral("dlgRecoverList")) > 0; });
    });
    EXPECT_EQ(code, TProgramBlock::kExitOk);
    EXPECT_TRUE(listOpened) << "the registration list did not open";
    EXPECT_EQ(ws.Modals().CountShown(QStringLiteral("dlgRecoverList")), 1);
    EXPECT_FALSE(listShownWithRecovery) << "the registration list was still open beside the recovery list";
    EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(u'\n').toStdString();
}

} // namespace
