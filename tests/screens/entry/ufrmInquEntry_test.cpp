// The inquiry screen over scratch company tables and the simulated host: a new inquiry numbered through the
// control-number dialog, the transfer and printable rules, the ready count, and inquiries sent to the host,
// where only the accepted ones leave the edit list and a host that is down is told once.
#include "Lib/gui/uCDVDBCtrls.h"
#include "Lib/validation/CDVEngine.h"
#include "Lib/validation/CDVScheme.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"
#include "processing/host/ProcessHostFixture.h"
#include "screens/entry/udlgControlNumber.h"
#include "screens/entry/ufrmInquEntry.h"
#include "support/CountingReports.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"
#include "framework/cServices.h"
#include "support/QStringPrinter.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>


namespace
{
// A full 17-character VIN, used wherever an inquiry has to name a record or be accepted by the
// simulated host.
const QString kVin = QStringLiteral("1HGCM82633A004352");

// Runs the inquiry screen on scratch company tables through the process module of the base
// fixture, with a simulated host behind it. SetUp prepares rules, table and message collecting but
// not the screen: a test calls make() itself, after any change to the rules or the host. The
// screen's questions are answered by functions that read nextNumber and autoNumbers when called,
// so a test can change the answers while the screen is open.
class InquEntryTest : public kyxtest::ProcessHostTest
{
protected:
    void SetUp() override
    {
        // The base comes first because the lines after it use the session, host and process it
        // sets up.
        ProcessHostTest::SetUp();
        host->CloseCommSession(); // the screen's transmission opens its own session
        kyxtest::createCompanyTables(session, {{QStringLiteral("Defaults"), QStringLiteral("Defaults.db")}});
        // Every field is optional under this profile, so validation does not get in the way. Tests
        // about the rules name another profile before they call make().
        scheme.SetProfileName(profiles.write("CDV_Profile.txt", "[INIT frmInquEntry]\nactOptional=*\n[END]\n"));
        process->ddvInq().SetCDVScheme(&scheme);
        // Opened here because the tests append and read rows directly, some of them before a
        // screen exists.
        process->tblInq->Open();
        TDialogService::Instance().SetUnansweredHandler([this](const QString& d) { shown << d; });
        process->Reports = &reports;
    }
    void TearDown() override
    {
        // The screen works on process and so goes before the base cleans up. In a test that never
        // called make() the pointer is null, which delete accepts.
        delete form;
        // The process module holds only a pointer to the fixture's reports, so it is cleared
        // before the base's cleanup runs.
        process->Reports = nullptr;
        ProcessHostTest::TearDown();
    }

    TfrmInquEntry* make()
    {
        form = new TfrmInquEntry(process.get());
        // If closing the window deleted the screen, the delete in TearDown would be a second one.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        // Takes the place of the number dialog: the number is whatever nextNumber holds, and an
        // empty one answers false, as a clerk who cancels.
        form->AskControlNumber = [this](QString& number) {
            number = nextNumber;
            return !nextNumber.isEmpty();
        };
        form->RequestorCompany = [] {
            return TRequestorCompany{QStringLiteral("DEMO MOTORS"), QStringLiteral("1 MAIN ST"), QStringLiteral("UNIT 2"),
                                     QStringLiteral("17101"), QStringLiteral("HARRISBURG")};
        };
        // Reads the flag at each call, so a test can switch from manual to automatic numbers with
        // the screen already open.
        form->AutoRegistrationNumbers = [this] { return autoNumbers; };
        form->NextRegistrationNumber = [] { return QStringLiteral("50000001"); };
        form->LogError = [this](const QString& text) { logged << text; };
        form->resize(900, 600);
        form->show();
        return form;
    }
    // A new inquiry keyed on the screen with the given number and request.
    void keyNew(const QString& number, const QString& column, const QString& value)
    {
        // Shorthand for an inquiry with a single filled column.
        keyNew(number, {{column, value}});
    }
    void keyNew(const QString& number, const QList<QPair<QString, QString>>& values)
    {
        // Set before MaintNewExecute, which asks for the number while it makes the row.
        nextNumber = number;
        form->MaintNewExecute();
        // The new row may already be posted and the table back in browse state, where fields
        // cannot be set; Edit then reopens that same row.
        if (process->tblInq->State() == kyx::db::dsBrowse)
            process->tblInq->Edit();
        for (const auto& [column, value] : values)
            process->tblInq->FieldByName(column)->SetAsString(value);
        // Saving runs through the screen, so the row is also judged and entered in the edit list.
        form->MaintSaveExecute();
    }
    // The host's port goes dead: a fresh process module on a library that reaches nobody.
    void hostDown()
    {
        // Taken down from the user to the used: the process is linked to the host, and the host
        // was built on the library's raw pointer. Replacing the library first would leave the host
        // pointing at a destroyed object.
        process.reset();
        host.reset();
        // Everything but the port is copied from the simulator, so the missing connection is the
        // only difference.
        kyx::VantrelConfig dead = sim.config();
        dead.port = kyxtest::HostSimProcess::deadPort();
        library = std::make_unique<kyx::Vantrel>(dead);
        host = std::make_unique<TdmHost>(library.get());
        // The host's own errors and messages are swallowed here, so that shown holds only what the
        // screen tells the clerk.
        host->SetErrorLog([](const QString&, const QString&) {});
        host->SetClerkMessage([](const QString&) {});
        // This is a new module that knows nothing of SetUp, so link, company code, folder, rules
        // and open table are given again. A screen keeps the process pointer it was built with, so
        // hostDown() has to come before make().
        process = kyxtest::openProcess(session, encryptor);
        linkHost();
        process->CompanyDMVCode = [] { return QStringLiteral("D1234"); };
        process->CompanyFolder = [this] { return dir.path(); };
        process->ddvInq().SetCDVScheme(&scheme);
        process->tblInq->Open();
    }
    // Reads the table's current row, posted or not, so its answer depends on where the table
    // stands.
    QString inq(const char* column) { return process->tblInq->FieldByName(QString::fromLatin1(column))->AsString(); }
    qlonglong count(const QString& sql, const QString& value)
    {
        // Asks the database itself, unlike inq(), and so shows what was really stored. The value
        // is bound to ?1 in the statement.
        return session.SelectValue(sql, {value}, kyx::db::Session::dbCompany).toLongLong();
    }
    void checkAll()
    {
        // Ticks the boxes in the list widget, so the screen learns of it the way it does from the
        // clerk's click.
        for (int i = 0; i < form->clbControls()->count(); ++i)
            form->clbControls()->item(i)->setCheckState(Qt::Checked);
    }

    kyxtest::ScratchDir profiles;
    TCDVScheme scheme;
    TfrmInquEntry* form = nullptr;
    QString nextNumber;
    bool autoNumbers = false;
    QStringList shown, logged;
    kyxtest::CountingReports reports;
};
} // namespace

TEST_F(InquEntryTest, NewInquiryTakesTheDialogsNumberAndStartsIncomplete)
{
    make();
    keyNew(QStringLiteral("I0000009"), QStringLiteral("VINReq"), kVin);
    EXPECT_EQ(form->GetCurrentControl(), QStringLiteral("I0000009")) << shown.join(u'|').toStdString();
    // Finds the row again by its number, so the checks below read the saved inquiry and not
    // whatever row happened to be current.
    ASSERT_TRUE(process->tblInq->Locate(QStringLiteral("Reference"), QStringLiteral("I0000009")));
    EXPECT_EQ(inq("TranType"), QStringLiteral("TINQ"));
    EXPECT_EQ(inq("TransferOption"), QStringLiteral("N"));
    EXPECT_EQ(inq("VINReq"), kVin);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Inquiry Data Entry"));

    nextNumber.clear(); // the clerk cancels the dialog
    // With nextNumber empty the question is answered false, and the row begun for the new inquiry
    // has to go from the edit list and the table alike.
    form->MaintNewExecute();
    EXPECT_EQ(form->EditList().Count(), 1) << "a cancelled number abandons the new row";
    EXPECT_EQ(count(QStringLiteral("select count(*) from Inquiry where Reference <> ?1"), QStringLiteral("I0000009")), 0);
}

// The screen asks a new inquiry's number in its own dialog, which refuses a number an inquiry of the screen's
// transaction module already holds and gives the new row a free one.
TEST_F(InquEntryTest, ItsNumberDialogRefusesANumberAnInquiryHolds)
{
    make();
    keyNew(QStringLiteral("I0000007"), QStringLiteral("VINReq"), kVin);
    shown.clear();
    // Built without make(), so it keeps the number question it set up for itself in place of the
    // fixture's answer.
    TfrmInquEntry own(process.get());
    ASSERT_TRUE(bool(own.AskControlNumber));
    // The dialog writes the number it accepts into the row being added, so an append has to be
    // open first; Reference is checked for it below.
    process->tblInq->Append();
    bool stayed = false;
    TDialogService::Instance().QueueDialog([&stayed](QDialog& d) {
        auto& dialog = static_cast<TdlgControlNumber&>(d);
        // Shown first because the refusal is read from isVisible after the click.
        dialog.show();
        dialog.edtControlNo->setText(QStringLiteral("I0000007"));
        dialog.btnDone->click();
        // Noted at this moment, since the second click closes the dialog.
        stayed = dialog.isVisible();
        dialog.edtControlNo->setText(QStringLiteral("I0000008"));
        dialog.btnDone->click();
        return dialog.result() == QDialog::Accepted ? int(mrOk) : int(mrCancel);
    });
    QString number;
    EXPECT_TRUE(own.AskControlNumber(number));
    EXPECT_EQ(number, QStringLiteral("I0000008"));
    EXPECT_EQ(inq("Reference"), QStringLiteral("I0000008"));
    // Drops the appended row, so no unfinished record is left in the table the two screens share.
    process->tblInq->Cancel();
    EXPECT_TRUE(stayed) << "a number in use keeps the dialog open";
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("already exists"))) << shown[0].toStdString();
}

TEST_F(InquEntryTest, TransferOptionAndPrintableBoxFillTheRow)
{
    make();
    keyNew(QStringLiteral("I0000007"), QStringLiteral("TitleReq"), QStringLiteral("12345678"));
    auto* transfer = static_cast<TCDVDBComboBox*>(form->Control(QStringLiteral("cbTransfer")));
    // The two codes are added here so that choose() has entries to find.
    transfer->AddCodeDesc(QStringLiteral("N"), QStringLiteral("NO"));
    transfer->AddCodeDesc(QStringLiteral("O"), QStringLiteral("OWNER"));
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
    // signal is sent by hand to run the rule. The result is the Requestor the rule left in the
    // row.
    const auto choose = [&](const char* code) {
        // The clerk picks the entry: the list's activation runs the rule.
        for (int i = 0; i < transfer->count(); ++i)
            if (transfer->CodeAt(i) == QLatin1String(code))
                transfer->setCurrentIndex(i);
        // Confirms that the code was in the list; without this a missing entry would run the rule
        // for the old choice.
        EXPECT_EQ(transfer->ChosenCode(), QLatin1String(code));
        emit transfer->activated(transfer->currentIndex());
        return inq("Requestor");
    };
    EXPECT_EQ(choose("O"), QStringLiteral("I0000007")) << "manual numbering: the inquiry's own number";
    // Going back to N empties the number again, so the automatic number below cannot be a
    // leftover.
    EXPECT_EQ(choose("N"), QString());
    autoNumbers = true;
    EXPECT_EQ(choose("O"), QStringLiteral("50000001"));

    auto* printable = qobject_cast<QCheckBox*>(form->Control(QStringLiteral("chkPrintableTrans")));
    ASSERT_NE(printable, nullptr);
    EXPECT_EQ(printable->text(), QStringLiteral("Print Inquiry (Fee Will Be Incurred)"));
    printable->click();
    EXPECT_EQ(inq("ReasonCode"), QStringLiteral("Y"));
    // Each column holds the company's value as far as the table's column is wide.
    const auto holds = [&](const char* column, const QString& value) {
        // The empty case is excluded because every string starts with the empty one: a column that
        // was never filled would pass.
        const QString stored = inq(column);
        return !stored.isEmpty() && value.startsWith(stored);
    };
    EXPECT_TRUE(holds("Request", QStringLiteral("DEMO MOTORS")));
    EXPECT_EQ(inq("InsName"), QStringLiteral("1 MAIN ST"));
    EXPECT_EQ(inq("InsPolicy"), QStringLiteral("UNIT 2"));
    EXPECT_TRUE(holds("Lien4Status", QStringLiteral("17101")));
    EXPECT_TRUE(holds("InsStatus", QStringLiteral("HARRISBURG")));
    // The second click unticks the box: ReasonCode turns to N while the requestor's data stays.
    printable->click();
    EXPECT_EQ(inq("ReasonCode"), QStringLiteral("N"));
    EXPECT_TRUE(holds("Request", QStringLiteral("DEMO MOTORS"))) << "unchecking leaves the requestor";
}

TEST_F(InquEntryTest, CheckDigitsRefuseTheHashAndTheStatusCountsReadyRows)
{
    // Three inquiries ready to send, opened from the list.
    QStringList lines;
    for (const char* n : {"I0000001", "I0000002", "I0000003"}) {
        kyx::db::Dataset& t = *process->tblInq;
        t.Append();
        // Fills in the new row under its number; the VIN is set afterwards, so that the inquiry
        // names a record.
        process->InitInqRecord(t, QString::fromLatin1(n), QString());
        t.FieldByName(QStringLiteral("VINReq"))->SetAsString(kVin);
        t.Post();
        // The screen takes its list as lines of number=TRUE or number=FALSE; the three TRUE lines
        // make the three ready records counted below.
        lines << QString::fromLatin1(n) + QStringLiteral("=TRUE");
    }
    make();
    form->AddControls(&lines);
    EXPECT_EQ(form->pnlControlStatus->text(), QStringLiteral("3 record(s) are ready"));
    auto* digits = qobject_cast<QLineEdit*>(form->Control(QStringLiteral("edtName")));
    ASSERT_NE(digits, nullptr);
    digits->setFocus();
    // The hash is dropped and the digit behind it still arrives, so "#7" leaves "7".
    QTest::keyClicks(digits, QStringLiteral("#7"));
    EXPECT_EQ(digits->text(), QStringLiteral("7"));
}

TEST_F(InquEntryTest, OnlyInquiriesTheHostAcceptedLeaveTheEditList)
{
    make();
    keyNew(QStringLiteral("I0000001"), QStringLiteral("TitleReq"), QStringLiteral("99000001")); // refused by the host
    keyNew(QStringLiteral("I0000002"), QStringLiteral("VINReq"), kVin);
    // Both are ticked, so both go to the host and only its answers tell them apart.
    checkAll();
    form->MaintTransmitExecute();
    EXPECT_EQ(form->EditList().Count(), 1) << shown.join(u'|').toStdString();
    EXPECT_EQ(form->EditList().IndexOf(QStringLiteral("I0000001")), 0) << "the refused one stays for the clerk";
    // The accepted inquiry is looked up in the archive table and the refused one in the working
    // table, so the split is proved in stored rows and not just in the list.
    EXPECT_EQ(count(QStringLiteral("select count(*) from InquiryArch where Reference = ?1"), QStringLiteral("I0000002")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Inquiry where Reference = ?1"), QStringLiteral("I0000001")), 1);
}

// The clerk took the tick off the only inquiry: Transmit has nothing to send and says so, and the inquiry stays
// as it was.
TEST_F(InquEntryTest, ATransmitWithNothingCheckedSaysWhy)
{
    make();
    keyNew(QStringLiteral("I0000001"), QStringLiteral("VINReq"), kVin);
    ASSERT_EQ(form->clbControls()->count(), 1);
    // Unticked by hand, because an inquiry that is ready can be ticked without the clerk doing it.
    form->clbControls()->item(0)->setCheckState(Qt::Unchecked);
    // Clears what the keying may have told, so that the count below belongs to Transmit alone.
    shown.clear();
    form->MaintTransmitExecute();
    ASSERT_EQ(shown.size(), 1) << "a send that sends nothing is not silent";
    EXPECT_TRUE(shown[0].contains(QStringLiteral("Nothing was sent"))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("checked as ready"))) << shown[0].toStdString();
    EXPECT_EQ(form->EditList().Count(), 1);
    // The row must still be in the working table and must not carry the T in BatchSeq.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Inquiry where Reference = ?1 and BatchSeq <> 'T'"),
                    QStringLiteral("I0000001")),
              1);
}

TEST_F(InquEntryTest, HostDownIsToldOnceAndNothingLeaves)
{
    // Comes before make(), so that the screen is built on the process module whose host cannot be
    // reached.
    hostDown();
    make();
    keyNew(QStringLiteral("I0000001"), QStringLiteral("VINReq"), kVin);
    keyNew(QStringLiteral("I0000002"), QStringLiteral("VINReq"), kVin);
    checkAll();
    shown.clear();
    form->MaintTransmitExecute();
    EXPECT_EQ(form->EditList().Count(), 2) << "nothing the host did not accept leaves";
    // Two inquiries were ticked, yet the clerk gets one message and not one for each.
    EXPECT_EQ(shown.size(), 1) << shown.join(u'|').toStdString();
    // Both rows stay in the working table without the T, and the next check finds nothing of them
    // in the archive.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Inquiry where BatchSeq <> ?1"), QStringLiteral("T")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from InquiryArch where Reference like ?1"), QStringLiteral("I%")), 0);
}

// With the shipped rules an inquiry is ready to send only once it names the record it asks about (a title, VIN,
// plate or owner), and one that transfers its answer only with the registration number the answer goes to.
TEST_F(InquEntryTest, TheShippedRulesKeepAnInquiryWithoutItsRecordIncomplete)
{
    // Replaces the all-optional profile before the first screen of this test is made.
    scheme.SetProfileName(kyxtest::programDir() + QStringLiteral("/CDV_Profile.txt"));
    // A title, a VIN, a plate and an owner's name are each tried alone and each is enough.
    // I0000027 and I0000028 differ only in Requestor, so the missing registration number is the
    // only reason for the first to fail.
    const struct {
        const char* number;
        QList<QPair<QString, QString>> values;
        bool ready;
    } cases[] = {
        {"I0000021", {}, false},
        {"I0000022", {{"Ownership", "HARRISBURG"}}, false}, // an owner's city alone names no record
        {"I0000023", {{"VINReq", kVin}}, true},
        {"I0000024", {{"TitleReq", "12345678"}}, true},
        {"I0000025", {{"LicenseReq", "ABC1234"}}, true},
        {"I0000026", {{"OwnLine1", "CLERKSON"}}, true},
        {"I0000027", {{"VINReq", kVin}, {"TransferOption", "V"}}, false},
        {"I0000028", {{"VINReq", kVin}, {"TransferOption", "V"}, {"Requestor", "50000001"}}, true},
    };
    // The inquiries as the list hands them to the screen, which judges each one it opens.
    for (const auto& c : cases) {
        // The rows are posted straight to the table without the screen, so the verdict read later
        // comes from opening them.
        kyx::db::Dataset& t = *process->tblInq;
        t.Append();
        process->InitInqRecord(t, QLatin1String(c.number), QString());
        for (const auto& [column, value] : c.values)
            t.FieldByName(column)->SetAsString(value);
        t.Post();
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        // The earlier screen is deleted before make() overwrites the pointer, and each case starts
        // with an empty edit list.
        delete form;
        make();
        // Handed over as not ready even where the case expects ready, so the flag in the line
        // cannot bring about the result.
        const QStringList line{QLatin1String(c.number) + QStringLiteral("=FALSE")};
        form->AddControls(&line);
        ASSERT_EQ(form->GetCurrentControl(), QLatin1String(c.number));
        EXPECT_EQ(inq("BatchSeq"), c.ready ? QStringLiteral("M") : QStringLiteral("I"))
            << process->ddvInq().Errors().join(u'|').toStdString();
        // The process module's own answer has to agree with the letter stored in the row.
        EXPECT_EQ(process->IsInqReadyToTransmit(*process->tblInq), c.ready);
    }

    // A new inquiry saved as it came is not ready; the VIN the clerk types makes it ready.
    keyNew(QStringLiteral("I0000029"), {});
    EXPECT_EQ(inq("BatchSeq"), QStringLiteral("I"));
    guitest::ShowActive(*form);
    auto* vin = qobject_cast<QLineEdit*>(form->Control(QStringLiteral("edtVIN")));
    ASSERT_NE(vin, nullptr);
    guitest::Focus(vin);
    QTest::keyClicks(vin, kVin);
    // Leaving the edit passes the typed VIN on to its field before the save.
    guitest::Focus(form->Control(QStringLiteral("edtReqName")));
    form->MaintSaveExecute();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Inquiry where BatchSeq = 'M' and Reference = ?1"),
                    QStringLiteral("I0000029")),
              1)
        << process->ddvInq().Errors().join(u'|').toStdString();
}

// An inquiry kept while it named no record is marked ready in the edit list once the VIN typed later (and saved
// with the cursor still in it) makes it ready, and Transmit then sends it: the clerk does not tick it by hand.
TEST_F(InquEntryTest, AnInquiryMadeReadyByItsVinIsMarkedAndSent)
{
    scheme.SetProfileName(kyxtest::programDir() + QStringLiteral("/CDV_Profile.txt"));
    // One inquiry is made ready along three roads: keyed and saved empty, keyed with a city that
    // names no record, and opened from the list with that city.
    const struct {
        const char* road;
        const char* number;
        QList<QPair<QString, QString>> before; // what the inquiry held when it was kept
        bool fromList;
    } cases[] = {
        {"new, saved empty", "I0000031", {}, false},
        {"new, saved with an owner's city", "I0000032", {{"Ownership", "HARRISBURG"}}, false},
        {"opened from the list", "I0000033", {{"Ownership", "HARRISBURG"}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.road);
        const QString number = QLatin1String(c.number);
        delete form;
        make();
        // From the list, the row is posted directly and handed over as a FALSE line; otherwise the
        // screen itself creates and saves it.
        if (c.fromList) {
            kyx::db::Dataset& t = *process->tblInq;
            t.Append();
            process->InitInqRecord(t, number, QString());
            for (const auto& [column, value] : c.before)
                t.FieldByName(column)->SetAsString(value);
            t.Post();
            const QStringList line{number + QStringLiteral("=FALSE")};
            form->AddControls(&line);
        } else {
            keyNew(number, c.before);
        }
        // The starting point has to be incomplete and unticked, or the tick found later would
        // prove nothing.
        ASSERT_EQ(inq("BatchSeq"), QStringLiteral("I"));
        ASSERT_EQ(form->EditList().CheckedCount(), 0);
        guitest::ShowActive(*form);
        auto* vin = qobject_cast<QLineEdit*>(form->Control(QStringLiteral("edtVIN")));
        ASSERT_NE(vin, nullptr);
        guitest::Focus(vin);
        QTest::keyClicks(vin, kVin);
        // The cursor has not left the VIN edit, so the save itself must fetch the text still
        // standing in it.
        form->MaintSaveExecute();
        ASSERT_EQ(count(QStringLiteral("select count(*) from Inquiry where BatchSeq = 'M' and Reference = ?1"), number),
                  1);
        EXPECT_TRUE(form->MaintTransmit->isEnabled());
        // The tick has to show in the edit list and in the box on the screen, as the two are read
        // separately.
        EXPECT_EQ(form->EditList().Checked(), QStringList{number});
        ASSERT_EQ(form->clbControls()->count(), 1);
        EXPECT_EQ(form->clbControls()->item(0)->checkState(), Qt::Checked);
        // Sent without checkAll(), so only the tick the screen set itself can bring the inquiry
        // into the archive.
        form->MaintTransmitExecute();
        EXPECT_EQ(count(QStringLiteral("select count(*) from InquiryArch where Reference = ?1"), number), 1)
            << "the inquiry is sent and answered";
    }
}

// Tab goes down the requestor block, then down the inquiry block, as the clerk reads the page.
TEST_F(InquEntryTest, TabFollowsTheRequestorThenTheInquiryBlock)
{
    make();
    const QStringList expected{"chkPrintableTrans", "edtReqName", "edtAddr1",     "edtAddr2",     "edtZip",
                               "cbCity",            "cbState",    "cbInqReason",  "edtTitle",     "edtVIN",
                               "edtPlate",          "edtOwnerName", "edtOwnerCity", "cbOwnerType", "edtName",
                               "cbTransfer",        "edtRegiControl"};
    QWidget* first = form->findChild<QWidget*>(expected.first());
    ASSERT_NE(first, nullptr);
    QStringList order;
    QWidget* w = first;
    // The focus chain is a ring through the window's widgets, so the walk starts at the first
    // expected control and ends when it comes round to it.
    do {
        // Takes only enabled Tab stops, each once, whose name leads back to the same widget and is
        // in the expected list. Other widgets in between do not disturb the result, but a control
        // that is missing, disabled or out of order does.
        if (w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->objectName().isEmpty() &&
            form->findChild<QWidget*>(w->objectName()) == w && !order.contains(w->objectName()) &&
            expected.contains(w->objectName()))
            order << w->objectName();
        w = w->nextInFocusChain();
    } while (w != first && w != nullptr);
    EXPECT_EQ(order, expected);
}

// The inquiry page's tab shows the engine's verdict: red while a required field is missing, green once filled.
TEST_F(InquEntryTest, ThePagesTabShowsWhetherTheInquiryIsValid)
{
    // Only VINReq is required and the rest is optional, so the title keyed below leaves exactly
    // one thing missing.
    scheme.SetProfileName(profiles.write("RequireVin.txt", "[INIT frmInquEntry]\nactOptional=*\nactRequire=VINReq\n[END]\n"));
    make();
    keyNew(QStringLiteral("I0000011"), QStringLiteral("TitleReq"), QStringLiteral("12345678"));
    QTabWidget* tabs = form->pgcInquiry();
    // Takes the middle pixel of the 12 by 12 icon. Without an icon the image is null and the
    // colour invalid, which the assertion below reports as a missing state image.
    const auto colour = [tabs] {
        const QImage image = tabs->tabIcon(0).pixmap(12, 12).toImage();
        return image.isNull() ? QColor() : image.pixelColor(6, 6);
    };
    // Validation is run on request, so the icon reflects the row as it stands now.
    process->ddvInq().RecordValidations(true);
    ASSERT_TRUE(colour().isValid()) << "the tab shows no state image";
    // Judged by limits and not by an exact colour, so a different shade of red still passes.
    EXPECT_TRUE(colour().red() > 150 && colour().green() < 100) << "red while the VIN is missing";
    // After the save the table may be in browse state, and the VIN can be set only while the row
    // is being edited.
    if (process->tblInq->State() == kyx::db::dsBrowse)
        process->tblInq->Edit();
    process->tblInq->FieldByName(QStringLiteral("VINReq"))->SetAsString(kVin);
    process->ddvInq().RecordValidations(true);
    EXPECT_FALSE(colour().red() > 150 && colour().green() < 100) << "no longer red once the VIN is there";
}

// Every edit takes what the screen lets the clerk type there, on every row it shows, and the column it is bound to
// keeps that many characters: a requestor "DEMO MOTORS", a five-digit ZIP and a city name are kept whole.
TEST_F(InquEntryTest, EveryEditTakesItsLengthAndItsColumnKeepsIt)
{
    make();
    keyNew(QStringLiteral("I0000011"), QStringLiteral("VINReq"), kVin);
    ASSERT_TRUE(process->tblInq->Locate(QStringLiteral("Reference"), QStringLiteral("I0000011")));
    // A length of 0 means that the screen sets no limit of its own, and the edit then has to allow
    // exactly what its column holds.
    const struct {
        const char* edit;
        int length; // 0: what the column keeps
    } edits[] = {{"edtReqName", 29},   {"edtAddr1", 23}, {"edtAddr2", 23},      {"edtZip", 9},
                 {"edtTitle", 8},      {"edtVIN", 21},   {"edtPlate", 9},       {"edtOwnerName", 0},
                 {"edtOwnerCity", 14}, {"edtName", 2},   {"edtRegiControl", 0}, {"edtWID", 0}};
    for (const auto& e : edits) {
        auto* edit = form->findChild<TCDVDBEdit*>(QLatin1String(e.edit));
        ASSERT_NE(edit, nullptr) << e.edit;
        // The column is looked up through the edit's own DataField, so the limit is compared with
        // the column the edit is really bound to.
        const kyx::db::Field* field = process->tblInq->FindField(edit->DataField());
        ASSERT_NE(field, nullptr) << e.edit;
        // First the limit itself, then the column behind it: edtZip must take 9 characters, and
        // its column must not be narrower than that.
        EXPECT_EQ(edit->maxLength(), e.length > 0 ? e.length : field->Size()) << e.edit;
        EXPECT_GE(field->Size(), edit->maxLength()) << e.edit;
    }
    auto* city = form->findChild<QComboBox*>(QStringLiteral("cbCity"));
    ASSERT_NE(city, nullptr);
    ASSERT_NE(city->lineEdit(), nullptr);
    // The city has a range in place of a fixed length: at least 20 characters, but no more than
    // its column keeps.
    EXPECT_GE(city->lineEdit()->maxLength(), 20);
    EXPECT_LE(city->lineEdit()->maxLength(), process->tblInq->FieldByName(QStringLiteral("InsStatus"))->Size());

    process->tblInq->Edit();
    // The requestor's name has 27 characters, close to the limit of 29, so a column or edit that
    // was too short would cut it.
    const std::pair<const char*, const char*> typed[] = {{"edtReqName", "DEMO MOTORS OF CENTRAL PENN"},
                                                         {"edtZip", "17101"}};
    for (const auto& [name, text] : typed) {
        auto* edit = form->findChild<TCDVDBEdit*>(QLatin1String(name));
        edit->setFocus();
        // Selects the old text, so that the typing replaces it and is not added to it.
        edit->selectAll();
        QTest::keyClicks(edit, QLatin1String(text));
        // Moving to another control makes the edit hand its text to the field before the next one
        // is typed.
        form->findChild<QWidget*>(QStringLiteral("edtTitle"))->setFocus();
    }
    city->setFocus();
    city->lineEdit()->selectAll();
    QTest::keyClicks(city->lineEdit(), QStringLiteral("MECHANICSBURG"));
    form->findChild<QWidget*>(QStringLiteral("edtTitle"))->setFocus();
    form->MaintSaveExecute();
    // The statement compares the whole value, so a name that lost even one character would count
    // 0.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Inquiry where Reference = 'I0000011' and Request = ?1"),
                    QStringLiteral("DEMO MOTORS OF CENTRAL PENN")),
              1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Inquiry where Reference = 'I0000011' and Lien4Status = ?1"),
                    QStringLiteral("17101")),
              1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Inquiry where Reference = 'I0000011' and InsStatus = ?1"),
                    QStringLiteral("MECHANICSBURG")),
              1);
}
