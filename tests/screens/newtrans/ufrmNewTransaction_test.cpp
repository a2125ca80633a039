// The new-transaction dialog offscreen, on the shipped rules: the deal types of a workstation, each choice
// with its templates, the enabling of Done and Preload, Done, Cancel and Preload with their effects on the
// registration row, the company counter and the temporary inquiries.
#include "screens/entry/ufrmRegtEntry.h"
#include "screens/newtrans/ufrmNewTransaction.h"

#include "Lib/gui/uCDVDBCtrls.h"
#include "screens/newtrans_rules/NewTransactionFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

using kyx::db::Session;

namespace
{

// Drives the dialog with clicks and key strokes, then checks the registration row, the stored
// counter and the row counts. SetUp builds the rules, the templates and an environment whose
// callbacks read and write this fixture's own members, so a test can plant what the dialog
// remembers and see what it stored. A test changes those members or the environment first and then
// calls open(), which appends the row and shows the dialog on it. Questions are answered from a
// queue, so each answer has to be queued before the click that raises the question.
class NewTransactionDialogTest : public kyxtest::NewTransactionFixture
{
protected:
    void SetUp() override
    {
        // The base goes first because the rules and the Defaults table below are built on its
        // session.
        NewTransactionFixture::SetUp();
        rules = std::make_unique<kyxtest::ShippedRules>(session);
        kyxtest::createCompanyTables(session, {{QStringLiteral("Defaults"), QStringLiteral("Defaults.db")}});
        int id = 0;
        // The tag decides which deal type offers a template: L goes with TO, S with RO, and an
        // empty tag or T with the others.
        for (const auto& [name, tag] : std::vector<std::pair<const char*, const char*>>{
                 {"FLEET", ""}, {"LEASED", "L"}, {"RENEWAL", "S"}, {"TRANSFER", "T"}})
            session.ExecSQL(QStringLiteral("insert into Defaults (Id, DefaultName, PlateTagCode) values (?, ?, ?)"),
                            {++id, QString::fromLatin1(name), QString::fromLatin1(tag)}, Session::dbCompany);
        svc.SetMode(TDialogService::Mode::Scripted);
        // A question nobody queued an answer for fails the test and names itself.
        svc.SetUnansweredHandler([](const QString& what) { ADD_FAILURE() << "unanswered: " << what.toStdString(); });
        env.ListInputs.ProcType = ptOneStep;
        // The lambdas read the members when called, so a test can still set lastType after SetUp.
        env.LastRegtType = [this] { return lastType; };
        env.SetLastRegtType = [this](int v) { lastType = v; };
        env.LastTemplate = [this] { return lastTemplate; };
        env.SetLastTemplate = [this](const QString& v) { lastTemplate = v; };
        env.SetRegistrationPreload = [this](bool v) { registrationPreload = v; };
        env.Company = company.get();
    }
    void TearDown() override
    {
        // The dialog was built on the base's process and has to go before the base tears down.
        dialog.reset();
        // The service is reached through Instance() and not owned by the fixture, so this test's
        // handler is taken out again.
        svc.SetUnansweredHandler({});
        // An answer left in the queue means that an expected question was never asked.
        EXPECT_EQ(svc.PendingAnswers(), 0);
        NewTransactionFixture::TearDown();
    }

    // The caller's part: a new row, then the dialog shown on it.
    TfrmNewTransaction& open()
    {
        // The dialog edits the current row, so the new row must exist before the dialog is built.
        process->tblRegT->Append();
        dialog = std::make_unique<TfrmNewTransaction>(*process, env, &rules->scheme, &rules->lists);
        dialog->show();
        // The reference holds until dialog is reset or open() is called again.
        return *dialog;
    }
    // Reads the row tblRegT stands on, including values not yet posted.
    QString field(const char* name) { return process->tblRegT->FieldByName(QLatin1String(name))->AsString(); }
    QStringList templates()
    {
        QStringList names;
        for (int i = 0; i < dialog->cmbTemplate->count(); ++i)
            names << dialog->cmbTemplate->itemText(i);
        return names;
    }
    void chooseDealType(int index)
    {
        auto buttons = dialog->dbgDealType->findChildren<QAbstractButton*>();
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_LT(index, buttons.size());
        buttons.at(index)->click();
    }
    void type(QWidget* edit, const QString& text)
    {
        // Sends real key events, so key filters and length limits take part. The text is added to
        // what the field already holds, so call clear() first to replace it.
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }
    void clear(TCDVDBEdit* edit)
    {
        edit->setFocus();
        // With everything selected, one Backspace empties the field whatever its length.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
    }

    TDialogService& svc = TDialogService::Instance();
    std::unique_ptr<kyxtest::ShippedRules> rules;
    TfrmNewTransaction::TEnvironment env;
    int lastType = 0;
    // Differs from the empty string, so storing "no template" can be told from storing nothing.
    QString lastTemplate = QStringLiteral("<none>");
    bool registrationPreload = false;
    std::unique_ptr<TfrmNewTransaction> dialog;
};

TEST_F(NewTransactionDialogTest, ShowsTheWorkstationsDealTypesAndProposesTheNextNumber)
{
    // The remembered type is a position in the list, not a code: 2 selects the third deal type,
    // and the row gets the code at that position.
    lastType = 2;
    TfrmNewTransaction& d = open();
    EXPECT_EQ(d.DealTypeList(), "DEALTYPE1");
    EXPECT_EQ(d.dbgDealType->Values(), rules->lists.LookupListByName("DEALTYPE1")->CodeList());
    EXPECT_EQ(d.dbgDealType->Items().first(), "1 Step Title and Registration");
    EXPECT_EQ(d.dbgDealType->ItemIndex(), 2);
    EXPECT_EQ(field("VehColor"), d.dbgDealType->Values().at(2));
    // The proposal is the stored counter itself; the counter moves on only when a deal is kept.
    EXPECT_EQ(d.edtControlNumber->text(), "100");
    EXPECT_EQ(d.Proposal(), "100");
    EXPECT_TRUE(d.cmbTemplate->isEnabled()) << "the clerk picks the template here";
    EXPECT_TRUE(d.btnDone->isEnabled());
    EXPECT_FALSE(d.btnPreload->isEnabled());
}

TEST_F(NewTransactionDialogTest, AStoredDealTypeBeyondTheListSelectsTheFirst)
{
    lastType = 40;
    TfrmNewTransaction& d = open();
    // Position 40 is past the end of the list, so the first entry is taken and the row gets its
    // code, TR1.
    EXPECT_EQ(d.dbgDealType->ItemIndex(), 0);
    EXPECT_EQ(field("VehColor"), "TR1");
}

TEST_F(NewTransactionDialogTest, EveryDealTypeChoiceSetsTheRowAndItsTemplates)
{
    // With ptBoth the dialog offers DEALTYPEA instead of the one-step list.
    env.ListInputs.ProcType = ptBoth;
    TfrmNewTransaction& d = open();
    const QStringList codes = d.dbgDealType->Values();
    ASSERT_EQ(codes, rules->lists.LookupListByName("DEALTYPEA")->CodeList());
    for (int i = 0; i < codes.size(); ++i) {
        // The tag and the template name are planted before each choice, so finding them empty
        // afterwards shows that this choice cleared them.
        process->tblRegT->FieldByName(QStringLiteral("PlateTagCode"))->SetAsString(QStringLiteral("T"));
        process->CurrentDefaultName = QStringLiteral("FLEET");
        chooseDealType(i);
        const QString code = codes.at(i);
        EXPECT_EQ(field("VehColor"), code);
        EXPECT_EQ(field("PlateTagCode"), "") << code.toStdString();
        EXPECT_EQ(process->CurrentDefaultName, "") << code.toStdString();
        // TO offers only the L template, RO only the S one, and every other code the templates
        // tagged with nothing or T.
        const QStringList expected = code == u"TO"   ? QStringList{"LEASED"}
                                     : code == u"RO" ? QStringList{"RENEWAL"}
                                                     : QStringList{"FLEET", "TRANSFER"};
        EXPECT_EQ(templates(), expected) << code.toStdString();
        // Only a registration-only deal names its renewal transaction here.
        EXPECT_EQ(d.cbRenTransType->isEnabled(), code == u"RO") << code.toStdString();
        EXPECT_TRUE(d.btnDone->isEnabled()) << code.toStdString();
    }
}

// The template list is the clerk's: after a deal type is chosen it shows none until one is picked; the deal
// starts from the template picked (its values fill the row's empty columns) and the next dialog offers it again.
TEST_F(NewTransactionDialogTest, TheDealStartsFromTheTemplateTheClerkPicks)
{
    const struct {
        const char* picked; // nullptr: none picked after the deal type
        const char* plateTagCode;
        const char* remembered;
    } cases[] = {{"TRANSFER", "T", "TRANSFER"}, {"FLEET", "", "FLEET"}, {nullptr, "", ""}};
    for (const auto& k : cases) {
        TfrmNewTransaction& d = open();
        // This click comes before any pick because choosing a deal type clears the template.
        chooseDealType(0);
        EXPECT_EQ(d.cmbTemplate->currentIndex(), -1) << "a new deal type starts without a template";
        EXPECT_EQ(process->CurrentDefaultName, "");
        if (k.picked != nullptr) {
            ASSERT_TRUE(d.cmbTemplate->isEnabled());
            d.cmbTemplate->setFocus();
            const int target = d.cmbTemplate->findText(QLatin1String(k.picked));
            ASSERT_GE(target, 0) << k.picked;
            // The first Down moves from no entry (-1) to entry 0 and the loop goes on from there:
            // FLEET takes one key, TRANSFER two.
            QTest::keyClick(d.cmbTemplate, Qt::Key_Down);
            while (d.cmbTemplate->currentIndex() < target)
                QTest::keyClick(d.cmbTemplate, Qt::Key_Down);
            EXPECT_EQ(process->CurrentDefaultName, QLatin1String(k.picked));
        }
        d.btnDone->click();
        ASSERT_EQ(d.result(), QDialog::Accepted) << (k.picked ? k.picked : "none");
        // FLEET has an empty tag, so its row looks like the one without a template; the remembered
        // name is what tells the two apart.
        EXPECT_EQ(field("PlateTagCode"), QLatin1String(k.plateTagCode)) << (k.picked ? k.picked : "none");
        // Keeping a deal without a template stores an empty name, so an earlier pick is not
        // offered again.
        EXPECT_EQ(lastTemplate, QLatin1String(k.remembered));
        // An accepted dialog leaves the new row unposted; it is cancelled here so that the next
        // open() starts with a fresh one.
        process->tblRegT->Cancel();
        dialog.reset();
        if (k.picked == nullptr)
            continue;
        // The next new deal offers the template picked last.
        lastType = 0;
        // The remembered type was put back to the first one, the type the template was picked
        // under, so the template is in the list again.
        TfrmNewTransaction& again = open();
        EXPECT_EQ(again.cmbTemplate->currentText(), QLatin1String(k.picked));
        EXPECT_EQ(process->CurrentDefaultName, QLatin1String(k.picked));
        again.btnCancel->click();
        process->tblRegT->Cancel();
        dialog.reset();
    }
}

TEST_F(NewTransactionDialogTest, PreloadDataSwitchesDoneForPreload)
{
    TfrmNewTransaction& d = open();
    // An incomplete VIN is already enough to switch the buttons; its length is questioned only
    // when Preload is pressed.
    type(d.edtVIN, QStringLiteral("1HGCM"));
    EXPECT_FALSE(d.btnDone->isEnabled());
    EXPECT_TRUE(d.btnPreload->isEnabled());
    clear(d.edtVIN);
    EXPECT_TRUE(d.btnDone->isEnabled());
    EXPECT_FALSE(d.btnPreload->isEnabled());
    type(d.edtPlate, QStringLiteral("ABC"));
    EXPECT_TRUE(d.btnPreload->isEnabled());
    // The plate is emptied first, so the title number alone has to enable Preload.
    clear(d.edtPlate);
    type(d.edtTitle, QStringLiteral("1234"));
    EXPECT_TRUE(d.btnPreload->isEnabled());
    EXPECT_FALSE(d.btnDone->isEnabled());
}

TEST_F(NewTransactionDialogTest, ATakenOrEmptyControlNumberOffersNeitherButton)
{
    // C7 is stored before the dialog opens, so the rules can see it while the number is typed.
    addDeal(QStringLiteral("C7"));
    TfrmNewTransaction& d = open();
    clear(d.edtControlNumber);
    EXPECT_FALSE(d.btnDone->isEnabled());
    type(d.edtControlNumber, QStringLiteral("C7"));
    EXPECT_FALSE(d.btnDone->isEnabled());
    EXPECT_FALSE(d.btnPreload->isEnabled());
    // The key is added to what is there: the field now reads C71, which no deal has, and Done
    // comes back.
    type(d.edtControlNumber, QStringLiteral("1"));
    EXPECT_TRUE(d.btnDone->isEnabled());
}

TEST_F(NewTransactionDialogTest, DoneKeepsTheNewDealAndMovesTheCounterPastIt)
{
    // Position 1 is TO in the one-step list.
    lastType = 1; // Title Only
    TfrmNewTransaction& d = open();
    d.btnDone->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(process->tblRegT->State(), kyx::db::dsInsert); // the caller posts it
    EXPECT_EQ(field("Control"), "100");
    EXPECT_EQ(field("VehColor"), "TO");
    // No template is picked here, yet the row gets the tag L from LEASED, the one template offered
    // for TO.
    EXPECT_EQ(field("PlateTagCode"), "L");
    EXPECT_EQ(field("TransactionStatus"), "J");
    // The deal took 100, so the next proposal is 101.
    EXPECT_EQ(storedCounter(), "101");
    EXPECT_EQ(lastType, 1);
    EXPECT_EQ(lastTemplate, "LEASED");
    // Plays the caller's part: Done leaves the row in insert state, and only this post makes
    // number 100 exist in the table.
    process->PostNewReg();
    EXPECT_TRUE(process->ControlExists(QStringLiteral("100")));
}

TEST_F(NewTransactionDialogTest, ALowerTypedNumberLeavesTheCounter)
{
    TfrmNewTransaction& d = open();
    clear(d.edtControlNumber);
    type(d.edtControlNumber, QStringLiteral("050"));
    d.btnDone->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // The number is kept as text with its leading zero; it lies below the counter of 100, so the
    // counter stays.
    EXPECT_EQ(field("Control"), "050");
    EXPECT_EQ(storedCounter(), "100");
}

TEST_F(NewTransactionDialogTest, AProposalTakenElsewhereIsReplacedBeforeTheDealIsKept)
{
    TfrmNewTransaction& d = open();
    // Moves the stored counter after the dialog has proposed 100, so the proposal on screen is out
    // of date when Done is pressed.
    setCounter(QStringLiteral("101")); // another workstation took 100 meanwhile
    svc.QueueAnswer(mrOk, QStringLiteral("taken at another workstation"));
    d.btnDone->click();
    // The first Done only swaps the proposal for 101 and keeps the dialog open, so the clerk sees
    // the new number before the deal is kept.
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.edtControlNumber->text(), "101");
    EXPECT_EQ(storedCounter(), "101");
    // The second Done keeps the deal under 101 and moves the counter from 101 to 102.
    d.btnDone->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(field("Control"), "101");
    EXPECT_EQ(storedCounter(), "102");
}

TEST_F(NewTransactionDialogTest, DoneOnANumberTakenMeanwhileOpensThatDeal)
{
    TfrmNewTransaction& d = open();
    clear(d.edtControlNumber);
    type(d.edtControlNumber, QStringLiteral("C9"));
    ASSERT_TRUE(d.btnDone->isEnabled());
    // Another workstation posts C9 before Done is pressed: the rules ran before it existed.
    session.ExecSQL(QStringLiteral("insert into Regt (Id, Control, VehColor) values (900, 'C9', 'RO')"), {},
                    Session::dbCompany);
    // The button is still enabled from the earlier check, so Done itself has to look the number up
    // again.
    d.btnDone->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // Browse state and a single stored row show that the new row was dropped and the existing C9
    // opened in its place.
    EXPECT_EQ(process->tblRegT->State(), kyx::db::dsBrowse);
    EXPECT_EQ(count(QStringLiteral("Regt.db")), 1);
    EXPECT_EQ(field("Control"), "C9");
    EXPECT_EQ(field("VehColor"), "RO");
    // The proposed 100 was not used, so it stays free for the next deal.
    EXPECT_EQ(storedCounter(), "100");
}

TEST_F(NewTransactionDialogTest, CancelKeepsNothing)
{
    TfrmNewTransaction& d = open();
    d.btnCancel->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    // The proposal was only shown, so the same number is offered again next time.
    EXPECT_EQ(storedCounter(), "100");
    EXPECT_EQ(count(QStringLiteral("Regt.db")), 0);
}

TEST_F(NewTransactionDialogTest, PreloadSendsTemporaryInquiriesAndPostsTheDeal)
{
    lastType = 2; // Registration Only
    TfrmNewTransaction& d = open();
    QStringList sent, checked;
    // Set after open() but before the click, because Preload gets its hooks by calling this
    // function.
    d.InquiryHooks = [&] {
        newtrans::TInquiryHooks h;
        // Reference has to be filled in, since PreloadInq below finds the inquiry by it.
        h.InitInqRecord = [](kyx::db::Dataset& row, const QString& reference, const QString& requestor) {
            row.FieldByName(QStringLiteral("Reference"))->SetAsString(reference);
            row.FieldByName(QStringLiteral("Requestor"))->SetAsString(requestor);
        };
        h.PostInquiry = [&] { process->tblInq->Post(); };
        h.PreloadInq = [&](const QString& reference) {
            // Finding the row proves that the inquiry was posted before it was sent.
            EXPECT_TRUE(process->tblInq->Locate(QStringLiteral("Reference"), reference));
            sent << process->tblInq->FieldByName(QStringLiteral("Request"))->AsString() + u'/' +
                        process->tblInq->FieldByName(QStringLiteral("Requestor"))->AsString();
        };
        return h;
    };
    d.CheckDEFYPlateOnExit = [&](const QString& tag, const QString& plate) { checked << tag + u'|' + plate; };
    type(d.edtPlate, QStringLiteral("ABC123"));
    type(d.edtTitle, QStringLiteral("T1234"));
    d.btnPreload->click();
    EXPECT_EQ(d.result(), TfrmNewTransaction::mrPreload);
    // One inquiry goes out for each filled field, the plate before the title, and each carries the
    // control number 100 as requestor.
    EXPECT_EQ(sent, QStringList({"ABC123/100", "T1234/100"}));
    // The inquiries were posted for sending only and are gone afterwards, while the deal stays.
    EXPECT_EQ(count(QStringLiteral("Inquiry.db")), 0);
    // Unlike Done, Preload posts the deal itself; the caller has nothing left to post.
    EXPECT_EQ(count(QStringLiteral("Regt.db")), 1);
    EXPECT_TRUE(process->ControlExists(QStringLiteral("100")));
    // The bar is the separator, so this is one call with an empty tag and an empty plate: the
    // typed ABC123 went into the inquiry, not into this check.
    EXPECT_EQ(checked, QStringList({"|"}));
    EXPECT_TRUE(registrationPreload);
    EXPECT_EQ(storedCounter(), "101");
    EXPECT_TRUE(process->ddvRegT().Active()); // resumed
}

TEST_F(NewTransactionDialogTest, AFailedPreloadStillKeepsTheDealAndLeavesNoInquiry)
{
    TfrmNewTransaction& d = open();
    d.InquiryHooks = [&] {
        newtrans::TInquiryHooks h;
        // Throws while the first inquiry is being filled, before anything has been posted or sent.
        h.InitInqRecord = [](kyx::db::Dataset&, const QString&, const QString&) {
            throw std::runtime_error("Inquiries are not available yet");
        };
        h.PostInquiry = [] {};
        h.PreloadInq = [](const QString&) {};
        return h;
    };
    type(d.edtPlate, QStringLiteral("ABC123"));
    // The exception ends as a message to the clerk and does not leave the click.
    svc.QueueAnswer(mrOk, QStringLiteral("could not be preloaded"));
    d.btnPreload->click();
    EXPECT_EQ(d.result(), TfrmNewTransaction::mrPreload);
    EXPECT_EQ(count(QStringLiteral("Inquiry.db")), 0);
    EXPECT_EQ(count(QStringLiteral("Regt.db")), 1);
    // The result is mrPreload as after a success; this flag, left false, is what tells the two
    // apart.
    EXPECT_FALSE(registrationPreload);
    // The rules on the row have to be active again after a failure too.
    EXPECT_TRUE(process->ddvRegT().Active());
}

TEST_F(NewTransactionDialogTest, PreloadOnANumberTakenMeanwhileSendsNothing)
{
    TfrmNewTransaction& d = open();
    int sends = 0;
    d.InquiryHooks = [&] {
        newtrans::TInquiryHooks h;
        h.InitInqRecord = [](kyx::db::Dataset&, const QString&, const QString&) {};
        h.PostInquiry = [] {};
        h.PreloadInq = [&](const QString&) { ++sends; };
        return h;
    };
    type(d.edtPlate, QStringLiteral("ABC123"));
    ASSERT_TRUE(d.btnPreload->isEnabled());
    // Stores a deal under the proposed number 100 after Preload was enabled, so the click has to
    // discover it.
    session.ExecSQL(QStringLiteral("insert into Regt (Id, Control, VehColor) values (900, '100', 'RO')"), {},
                    Session::dbCompany);
    d.btnPreload->click();
    // The result is still mrPreload, so on its own it does not prove that anything was sent.
    EXPECT_EQ(d.result(), TfrmNewTransaction::mrPreload);
    EXPECT_EQ(sends, 0); // the deal that has the number is not overwritten by a preload
    EXPECT_EQ(field("VehColor"), "RO");
    // One row means the new deal was not posted beside the existing one.
    EXPECT_EQ(count(QStringLiteral("Regt.db")), 1);
    EXPECT_EQ(storedCounter(), "100");
}

TEST_F(NewTransactionDialogTest, AShortVinIsConfirmedBeforeAPreload)
{
    TfrmNewTransaction& d = open();
    int sends = 0;
    d.InquiryHooks = [&] {
        newtrans::TInquiryHooks h;
        h.InitInqRecord = [](kyx::db::Dataset& row, const QString& reference, const QString&) {
            row.FieldByName(QStringLiteral("Reference"))->SetAsString(reference);
        };
        h.PostInquiry = [&] { process->tblInq->Post(); };
        h.PreloadInq = [&](const QString&) { ++sends; };
        return h;
    };
    // The number has 15 characters, so Preload has to ask before it goes on.
    type(d.edtVIN, QStringLiteral("1HGCM82633A0043"));
    svc.QueueAnswer(mrCancel, QStringLiteral("not 17 characters"));
    d.btnPreload->click();
    // A result of 0 is neither accepted nor rejected: the dialog is still open and Preload can be
    // pressed again.
    EXPECT_EQ(d.result(), 0);
    EXPECT_EQ(sends, 0);
    EXPECT_EQ(count(QStringLiteral("Regt.db")), 0);
    EXPECT_TRUE(d.btnPreload->isEnabled());
    // The same question comes up again on the second press, and this time OK lets the short number
    // through.
    svc.QueueAnswer(mrOk, QStringLiteral("not 17 characters"));
    d.btnPreload->click();
    EXPECT_EQ(d.result(), TfrmNewTransaction::mrPreload);
    EXPECT_EQ(sends, 1);
}

TEST_F(NewTransactionDialogTest, CheckDigitsSwallowTheHashKey)
{
    TfrmNewTransaction& d = open();
    type(d.edtName, QStringLiteral("1#2"));
    // Only the hash is dropped; the 2 typed after it still arrives.
    EXPECT_EQ(d.edtName->text(), "12");
}

// Each number stops at its own length, shorter than the registration column it is written to.
TEST_F(NewTransactionDialogTest, EachNumberStopsAtItsLength)
{
    TfrmNewTransaction& d = open();
    // Each typed text is longer than its field allows: 10 characters stop at 8, 12 at 8, 3 at 2
    // and 20 at 17.
    const struct {
        TCDVDBEdit* edit;
        const char* typed;
        const char* kept;
    } cases[] = {{d.edtControlNumber, "ABCDEFGHIJ", "ABCDEFGH"},
                 {d.edtTitle, "123456789012", "12345678"},
                 {d.edtName, "123", "12"},
                 {d.edtVIN, "1HGCM82633A004352XYZ", "1HGCM82633A004352"}};
    for (const auto& c : cases) {
        // The control number opens holding the proposal 100, which would use up three of its eight
        // places.
        clear(c.edit);
        type(c.edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(c.edit->text().toStdString(), c.kept) << c.edit->objectName().toStdString();
    }
}

TEST_F(NewTransactionDialogTest, TheOnlineAgentListShrinksTheGroup)
{
    env.ListInputs.OLAProfile = true;
    // The leading blank and the small letters show that the code is trimmed and compared without
    // regard to case.
    env.ListInputs.HostCode3 = QStringLiteral(" ola");
    TfrmNewTransaction& d = open();
    EXPECT_EQ(d.DealTypeList(), "DEALTYPEOLA");
    // QWIDGETSIZE_MAX is Qt's value for no height limit, so anything below it means that the group
    // was capped.
    EXPECT_LT(d.dbgDealType->maximumHeight(), QWIDGETSIZE_MAX);
    EXPECT_EQ(d.dbgDealType->Values(), QStringList({"RO", "DT"}));
}

TEST_F(NewTransactionDialogTest, RunsModallyThroughTheDialogService)
{
    // ExecuteNewTransaction works on the caller's row, so the append is done here as open() does
    // it elsewhere.
    process->tblRegT->Append();
    QString list;
    // The callback stands in for the modal loop: it gets the dialog by the object name given
    // below, and its return value is the dialog's result.
    svc.QueueDialog(
        [&](QDialog& shown) {
            list = static_cast<TfrmNewTransaction&>(shown).DealTypeList();
            return int(QDialog::Rejected);
        },
        QStringLiteral("frmNewTransaction"));
    EXPECT_EQ(ExecuteNewTransaction(*process, nullptr), QDialog::Rejected);
    EXPECT_EQ(list, "DEALTYPE2"); // a workstation's default: two steps
}

// The dialog's keys are each one key, and Done is the default button.
TEST_F(NewTransactionDialogTest, KeysAreUniqueAndDoneIsTheDefault)
{
    TfrmNewTransaction& d = open();
    QStringList keys;
    for (QAbstractButton* b : d.findChildren<QAbstractButton*>()) {
        // Buttons without a marked letter return an empty key sequence and are skipped, or they
        // would count as duplicates of each other.
        if (!QKeySequence::mnemonic(b->text()).isEmpty())
            keys << QKeySequence::mnemonic(b->text()).toString();
    }
    // A set drops duplicates, so equal sizes mean that no key is used twice.
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size()) << keys.join(u',').toStdString();
    EXPECT_TRUE(d.btnDone->isDefault());
    process->tblRegT->Cancel();
}

// Esc leaves the dialog only: the entry screen that asked for the new deal stays open, with nothing kept;
// Cancel on a screen opened for the new deal alone closes it, as before.
TEST_F(NewTransactionDialogTest, EscLeavesTheDialogOnly)
{
    const struct {
        const char* name;
        bool escape;
        bool screenOpen;
    } cases[] = {{"Esc", true, true}, {"Cancel", false, false}};
    for (const auto& c : cases) {
        TfrmRegtEntry entry(process.get(), TFieldCopyLists());
        // The screen lives on the stack, so Qt must not delete it when Cancel closes it.
        entry.setAttribute(Qt::WA_DeleteOnClose, false);
        // Only an accepted dialog counts as a new deal; the screen learns of Esc and Cancel alike
        // as false.
        entry.NewTransactionDialog = [this](TfrmRegtEntry& form) {
            return ExecuteNewTransaction(*process, &form) == QDialog::Accepted;
        };
        bool escaped = false;
        // Queued before AddControls, which opens the dialog and takes this answer.
        svc.QueueDialog(
            [&](QDialog& shown) {
                auto& newTransaction = static_cast<TfrmNewTransaction&>(shown);
                newTransaction.show();
                if (c.escape)
                    QTest::keyClick(newTransaction.edtControlNumber, Qt::Key_Escape);
                else
                    newTransaction.btnCancel->click();
                // Read while the dialog is still there; Escaped() is what separates Esc from the
                // Cancel button.
                escaped = newTransaction.Escaped();
                return newTransaction.result();
            },
            QStringLiteral("frmNewTransaction"));
        entry.show();
        entry.AddControls(nullptr);
        EXPECT_EQ(escaped, c.escape) << c.name;
        // Esc leaves the entry screen visible, Cancel closes it; in both cases no row may remain.
        EXPECT_EQ(entry.isVisible(), c.screenOpen) << c.name;
        EXPECT_EQ(entry.EditList().Count(), 0) << c.name;
        EXPECT_EQ(process->tblRegT->RecordCount(), 0) << c.name;
    }
}

} // namespace
