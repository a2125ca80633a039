// A deal's owner verified from the registration screen with a licence scanned into "DL Scan" (the scanner
// types like a keyboard), then a power of attorney entered for owner 1; the deal saved and its flags and
// power-of-attorney record read back as stored; and the "&Inquiries" screen opened from the menu.
#include "JourneyDeal.h"
#include "screens/rules/DldvPoaData.h"

#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTableView>
#include <iostream>

namespace
{

using namespace journey;

// A Pennsylvania licence as the scanner types it, line by line (AAMVA DL/ID layout).
const QStringList kScanLines = {
    QStringLiteral("@"),
    QStringLiteral("ANSI 636025080002DL00410266ZP03070010DLDAQ12345678"),
    QStringLiteral("DCSCLERKSON"),
    QStringLiteral("DACJANE"),
    QStringLiteral("DADQ"),
    QStringLiteral("DBA08312030"),
    QStringLiteral("DBB05141980"),
    QStringLiteral("DAJPA"),
};

// A card that prints its number on a line of its own after the header.
const QStringList kOwnLineScanLines = {
    QStringLiteral("@"),
    QStringLiteral("ANSI 636025080002DL"),
    QStringLiteral("DAQS12345678"),
    QStringLiteral("DCSCLERKSON"),
    QStringLiteral("DACJANE"),
    QStringLiteral("DBA08312030"),
    QStringLiteral("DBB05141980"),
    QStringLiteral("DAJPA"),
};

// How a scanner ends its lines: with the Enter key (CR), with Ctrl+J (LF), or with both.
enum class LineEnd { Cr, Lf, CrLf };

// The assertion inside returns from this helper only; the test that called it is marked as failed
// but runs on.
void ScanLines(QWidget* dialog, const QStringList& lines, LineEnd end = LineEnd::Cr)
{
    auto* memo = dialog->findChild<QPlainTextEdit*>(QStringLiteral("mmoBarcode"));
    ASSERT_NE(memo, nullptr);
    Focus(memo);
    for (const QString& line : lines) {
        QTest::keyClicks(memo, line);
        // The two conditions are independent: Cr sends only Enter, Lf sends only Ctrl+J, and CrLf
        // sends both, Enter first. The last line gets its ending too.
        if (end != LineEnd::Lf)
            QTest::keyClick(memo, Qt::Key_Return);
        // The event is built by hand so that it carries a line feed as its text while the key is J
        // with Control held.
        if (end != LineEnd::Cr)
            QTest::sendKeyEvent(QTest::Click, memo, Qt::Key_J, QStringLiteral("\n"), Qt::ControlModifier);
    }
    // OK is pressed only once all the lines are in the box.
    Click(dialog->findChild<QAbstractButton*>(QStringLiteral("btnOK")));
}

// A handler takes just the window, and a default argument is not part of a function's pointer
// type, so ScanLines cannot be passed directly. This wrapper can be given as &Scan.
void Scan(QWidget* dialog)
{
    ScanLines(dialog, kScanLines);
}

// One deal goes through the whole path: verify by scan, see the answer, enter the power of
// attorney, save, reopen, and open the Inquiries screen. Each stage leaves its result in a
// variable declared outside Run, and the checks follow when the program has ended.
TEST(Dldv, ScannedVerificationAndPowerOfAttorneyAreStoredWithTheDeal)
{
    Workstation ws;
    QVariantMap stored;
    QStringList verifyWindow;
    // These start as false so that a stage that is not reached fails its check at the end.
    bool inquiriesScreen = false;
    bool reopenedBox = false;
    bool answerShown = false, answerInFront = false;
    QString poaInfo;
    ws.Run([&](TfrmParent& main) {
        // The names typed into this deal are not kept for later deals; every other box is a notice.
        ws.Modals().Expect({}, QStringLiteral("information for future use?"), Press(QStringLiteral("No")), -1);
        ws.Modals().Expect({}, QStringLiteral("POA Information Saved Successfully"), Press(QStringLiteral("OK")), -1);
        ws.Modals().Expect(QStringLiteral("dlgInvPrompt"), {}, Press(QStringLiteral("OK")), -1);
        ws.Modals().Expect(QStringLiteral("dlgOvernight"), {}, Press(QStringLiteral("OK")), -1);
        ws.Modals().Expect({}, QStringLiteral("ready to print the Applicant Summary"), Press(QStringLiteral("OK")), -1);
        DealDesk desk(ws, main);
        QWidget* entry = desk.EnterDeal(QLatin1String(kControl));
        ASSERT_NE(entry, nullptr);
        DealDesk::Page(entry, QStringLiteral("Owner"));
        // The barcode window opens from inside the verification window, when that window's handler
        // clicks btnDLScan. Its handler must therefore be registered before the verification
        // starts.
        ws.Modals().Expect(QStringLiteral("frmBarcode"), {}, &Scan);
        ws.Modals().Expect(QStringLiteral("dlgDLDVConfirm"), {}, Press(QStringLiteral("Confirm")));
        ws.Modals().Expect(QStringLiteral("DLDVInq"), {}, [&verifyWindow](QWidget* w) {
            Click(w->findChild<QAbstractButton*>(QStringLiteral("btnDLScan")));
            // The order of the names is the order of the expected list below. The fields are read
            // straight after the scan and before BtnInq sends the inquiry, so they show what the
            // scan alone filled in.
            for (const char* name : {"DLNum", "LastName", "FirstName", "edtexp", "edtDOB"})
                if (auto* e = w->findChild<QLineEdit*>(QLatin1String(name)))
                    verifyWindow << e->text();
            Click(w->findChild<QAbstractButton*>(QStringLiteral("BtnInq")));
        });
        Click(entry->findChild<QAbstractButton*>(QStringLiteral("btnOwn1DLDV")));
        // The host's answer is on the clerk's screen, not only on paper.
        WaitForRest([] {
            // Being open is not enough here: the wait goes on until the preview is the active
            // window, which the later check for the answer being in front depends on.
            auto* shown = Find<QWidget>(QStringLiteral("frmPreview"));
            return shown != nullptr && shown->isActiveWindow();
        });
        QWidget* preview = WaitFind(QStringLiteral("frmPreview"), 5000);
        answerShown = preview != nullptr && preview->isVisible();
        answerInFront = preview != nullptr && preview->isActiveWindow();
        // Closed only after both observations are taken, so that the preview does not stand over
        // the entry screen for the next steps.
        if (preview != nullptr)
            preview->close();

        ws.Modals().Expect(QStringLiteral("DLDVPOA"), {}, [](QWidget* w) {
            Type(w->findChild<QWidget*>(QStringLiteral("FirstName")), QStringLiteral("PAT"));
            Type(w->findChild<QWidget*>(QStringLiteral("LastName")), QStringLiteral("HOLDER"));
            Type(w->findChild<QWidget*>(QStringLiteral("DLNum")), QStringLiteral("87654321"));
            // The semicolon is typed on purpose. The stored address is expected to be 1 AB STREET,
            // with that one character missing and the rest unchanged.
            Type(w->findChild<QWidget*>(QStringLiteral("edtAddress1")), QStringLiteral("1 A;B STREET"));
            // No city is typed in this handler, yet the stored record is expected to hold
            // HARRISBURG along with this zip.
            Type(w->findChild<QWidget*>(QStringLiteral("edtZip")), QStringLiteral("17101"));
            // Saving raises the notice that was given a handler at the start; btnCancel then
            // closes the window with the record already saved.
            Click(w->findChild<QAbstractButton*>(QStringLiteral("btnSave")));
            Click(w->findChild<QAbstractButton*>(QStringLiteral("btnCancel")));
        });
        auto* poa = entry->findChild<QCheckBox*>(QStringLiteral("chkPOA1"));
        ASSERT_NE(poa, nullptr);
        // Ticking the box brings up the DLDVPOA window, so the handler above has to be in place
        // first.
        Click(poa);
        // Waits for flag 7, owner 1's power of attorney. Flag 1 of the same string belongs to the
        // verification and would not show that this part was saved.
        DealDesk::Command(entry, QStringLiteral("MaintSave"), Qt::Key_S, [&] {
            return dldv::Flag(desk.Row(QLatin1String(kControl)).value(QStringLiteral("Lease2DOB")).toString(), 7) == u'1';
        });
        // The row is copied before the deal is closed and reopened, so the later checks see what
        // this save wrote.
        stored = desk.Row(QLatin1String(kControl));

        // Closed and reopened from the list: the box and the information show the stored power of attorney.
        entry->findChild<QAction*>(QStringLiteral("MaintExit"))->trigger();
        // The old entry screen has to be gone first, because the reopened one is looked up by the
        // same name and the search could otherwise find the closing window.
        WaitFor([] { return Find<QWidget>(QStringLiteral("frmRegtEntry")) == nullptr; }, 5000);
        QWidget* list = desk.OpenList();
        ASSERT_NE(list, nullptr);
        auto* grid = list->findChild<QTableView*>(QStringLiteral("gridPickList"));
        ASSERT_NE(grid, nullptr);
        // The list is filled after it opens, so the test waits for its single deal. Without a row
        // the index used next would be invalid and the click would miss.
        ASSERT_TRUE(WaitFor([grid] { return grid->model()->rowCount() == 1; }, 5000));
        // visualRect gives viewport coordinates, which is why the mouse events below go to the
        // viewport and not to the grid itself.
        const QRect cell = grid->visualRect(grid->model()->index(0, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QWidget* reopened = WaitFind(QStringLiteral("frmRegtEntry"), 10000);
        ASSERT_NE(reopened, nullptr) << "the deal did not reopen";
        DealDesk::Page(reopened, QStringLiteral("Owner"));
        reopenedBox = reopened->findChild<QCheckBox*>(QStringLiteral("chkPOA1"))->isChecked();
        // The text of every plain text box in the window is joined, so the check for HOLDER does
        // not depend on which box shows it.
        ws.Modals().Expect(QStringLiteral("frmPOAInfo"), {}, [&poaInfo](QWidget* w) {
            for (QPlainTextEdit* text : w->findChildren<QPlainTextEdit*>())
                poaInfo += text->toPlainText() + QLatin1Char('\n');
            // Press returns a handler, which is called here with the window at hand.
            Press(QStringLiteral("OK"))(w);
        });
        Click(reopened->findChild<QAbstractButton*>(QStringLiteral("btnOwnPOAInfo")));
        WaitForRest([&] { return !poaInfo.isEmpty(); });

        // The menu command brings up the verification window again before the Inquiries screen. It
        // is cancelled, so this step sends no second inquiry.
        ws.Modals().Expect(QStringLiteral("DLDVInq"), {}, Press(QStringLiteral("Cancel")));
        QAction* inquiries = MenuItem(main, QStringLiteral("DLDV and NMVTIS Inquiries"));
        ASSERT_NE(inquiries, nullptr);
        inquiries->trigger();
        inquiriesScreen = WaitFind(QStringLiteral("frmDLDV_NMVTIS"), 10000) != nullptr;
    });
    std::cout << "Shown:\n  " << ws.Modals().Shown().join(QStringLiteral("\n  ")).toStdString() << std::endl;
    EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(u'\n').toStdString();
    // The number follows DAQ at the end of the header line, so DLDAQ12345678 gives 12345678. The
    // dates are scanned as eight digits and shown with slashes: 08312030 becomes 08/31/2030.
    EXPECT_EQ(verifyWindow, (QStringList{QStringLiteral("12345678"), QStringLiteral("CLERKSON"),
                                         QStringLiteral("JANE"), QStringLiteral("08/31/2030"),
                                         QStringLiteral("05/14/1980")}));
    const QString flags = stored.value(QStringLiteral("Lease2DOB")).toString();
    EXPECT_EQ(dldv::Flag(flags, 1), u'1') << "owner 1 verified: " << flags.toStdString();
    EXPECT_EQ(dldv::Flag(flags, 7), u'1') << "owner 1 signs through a power of attorney: " << flags.toStdString();
    // Section9 holds the power-of-attorney text. PoaRecord picks the record numbered 1, and
    // ParsePoaRecord splits it into fields that the pi constants index.
    const dldv::TPoaRecord record =
        dldv::ParsePoaRecord(dldv::PoaRecord(stored.value(QStringLiteral("Section9")).toString(), 1));
    EXPECT_EQ(record[dldv::piFor], QStringLiteral("O1"));
    EXPECT_EQ(record[dldv::piLast], QStringLiteral("HOLDER"));
    EXPECT_EQ(record[dldv::piDLType], QStringLiteral("DL No"));
    EXPECT_EQ(record[dldv::piAddress1], QStringLiteral("1 AB STREET")) << "the separator was refused as typed";
    EXPECT_EQ(record[dldv::piCity], QStringLiteral("HARRISBURG"));
    // The handler for this notice would answer it more than once, so the count is checked
    // separately: one save must give one notice.
    EXPECT_TRUE(ws.Modals().CountShown(QStringLiteral("POA Information Saved Successfully !")) == 1);
    EXPECT_TRUE(answerShown) << "the verification's answer is shown";
    EXPECT_TRUE(answerInFront) << "the verification's answer is in front of the deal";
    EXPECT_TRUE(reopenedBox) << "the reopened deal shows its power of attorney";
    EXPECT_TRUE(poaInfo.contains(QStringLiteral("HOLDER"))) << poaInfo.toStdString();
    EXPECT_TRUE(inquiriesScreen) << "the Inquiries screen opens from the menu";
}

// A licence whose number stands on its own line is read like any other: the verification window takes the
// number and the clerk is not told that the barcode could not be read. Nothing is sent.
TEST(Dldv, ScanWithTheNumberOnItsOwnLine)
{
    // The line DAQS12345678 is the code DAQ followed by the number S12345678. The S belongs to the
    // number and has to reach the window.
    Workstation ws;
    QStringList verifyWindow;
    ws.Run([&](TfrmParent& main) {
        ws.Modals().Expect({}, QStringLiteral("information for future use?"), Press(QStringLiteral("No")), -1);
        DealDesk desk(ws, main);
        QWidget* entry = desk.EnterDeal(QLatin1String(kControl));
        ASSERT_NE(entry, nullptr);
        DealDesk::Page(entry, QStringLiteral("Owner"));
        ws.Modals().Expect(QStringLiteral("frmBarcode"), {}, [](QWidget* w) { ScanLines(w, kOwnLineScanLines); });
        ws.Modals().Expect(QStringLiteral("DLDVInq"), {}, [&verifyWindow](QWidget* w) {
            Click(w->findChild<QAbstractButton*>(QStringLiteral("btnDLScan")));
            for (const char* name : {"DLNum", "LastName", "FirstName", "edtexp", "edtDOB"})
                if (auto* e = w->findChild<QLineEdit*>(QLatin1String(name)))
                    verifyWindow << e->text();
            // Cancel leaves the window without an inquiry, which is why no handler for the
            // confirmation box is registered in this test.
            Press(QStringLiteral("Cancel"))(w);
        });
        Click(entry->findChild<QAbstractButton*>(QStringLiteral("btnOwn1DLDV")));
        WaitForRest([&] { return !verifyWindow.isEmpty(); });
    });
    std::cout << "Shown:\n  " << ws.Modals().Shown().join(QStringLiteral("\n  ")).toStdString() << std::endl;
    EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(u'\n').toStdString();
    // Checked apart from the field values, since the fields could be right and the clerk still be
    // shown the complaint.
    EXPECT_EQ(ws.Modals().CountShown(QStringLiteral("could not be read")), 0);
    EXPECT_EQ(verifyWindow, (QStringList{QStringLiteral("S12345678"), QStringLiteral("CLERKSON"),
                                         QStringLiteral("JANE"), QStringLiteral("08/31/2030"),
                                         QStringLiteral("05/14/1980")}));
}

// A scanner set to end its lines with LF only, or with CR LF, is read like one that ends them with CR: the
// verification window takes the same number, names and dates each time.
TEST(Dldv, ScansEndedByLineFeedOrBothAreRead)
{
    // Both scans are made in one verification window, one after the other, and each adds its own
    // list of five fields to verifyWindow.
    Workstation ws;
    QList<QStringList> verifyWindow;
    int states = 0; // the licence states the verification window offers
    ws.Run([&](TfrmParent& main) {
        ws.Modals().Expect({}, QStringLiteral("information for future use?"), Press(QStringLiteral("No")), -1);
        DealDesk desk(ws, main);
        QWidget* entry = desk.EnterDeal(QLatin1String(kControl));
        ASSERT_NE(entry, nullptr);
        DealDesk::Page(entry, QStringLiteral("Owner"));
        // There is one handler for each of the two scans. Both type the same card and differ only
        // in how the lines end, so both must give the same result.
        ws.Modals().Expect(QStringLiteral("frmBarcode"), {}, [](QWidget* w) { ScanLines(w, kScanLines, LineEnd::Lf); });
        ws.Modals().Expect(QStringLiteral("frmBarcode"), {}, [](QWidget* w) { ScanLines(w, kScanLines, LineEnd::CrLf); });
        ws.Modals().Expect(QStringLiteral("DLDVInq"), {}, [&verifyWindow, &states](QWidget* w) {
            if (auto* list = w->findChild<QComboBox*>(QStringLiteral("DLState")))
                states = list->count();
            for (int scan = 0; scan < 2; ++scan) {
                // The fields are emptied before each scan. Otherwise the values left by the first
                // would let a second scan that read nothing pass.
                for (const char* name : {"DLNum", "LastName", "FirstName", "edtexp", "edtDOB"})
                    if (auto* e = w->findChild<QLineEdit*>(QLatin1String(name)))
                        e->clear();
                Click(w->findChild<QAbstractButton*>(QStringLiteral("btnDLScan")));
                QStringList fields;
                for (const char* name : {"DLNum", "LastName", "FirstName", "edtexp", "edtDOB"})
                    if (auto* e = w->findChild<QLineEdit*>(QLatin1String(name)))
                        fields << e->text();
                verifyWindow << fields;
            }
            Press(QStringLiteral("Cancel"))(w);
        });
        Click(entry->findChild<QAbstractButton*>(QStringLiteral("btnOwn1DLDV")));
        WaitForRest([&] { return !verifyWindow.isEmpty(); });
    });
    std::cout << "Shown:\n  " << ws.Modals().Shown().join(QStringLiteral("\n  ")).toStdString() << std::endl;
    EXPECT_TRUE(ws.Modals().Unexpected().isEmpty()) << ws.Modals().Unexpected().join(u'\n').toStdString();
    EXPECT_EQ(ws.Modals().CountShown(QStringLiteral("could not be read")), 0);
    // The values stand in the order in which the loop reads the fields: number, last name, first
    // name, expiry date and birth date.
    const QStringList read{QStringLiteral("12345678"), QStringLiteral("CLERKSON"), QStringLiteral("JANE"),
                           QStringLiteral("08/31/2030"), QStringLiteral("05/14/1980")};
    // Comparing the whole list also checks that there were exactly two scans.
    EXPECT_EQ(verifyWindow, (QList<QStringList>{read, read}));
    // The count stays 0 when the DLState box is not found, so a missing list fails here as well as
    // a short one; 51 entries are the least that pass.
    EXPECT_GT(states, 50) << "the licence state list is the states' list";
}

} // namespace
