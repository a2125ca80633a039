// The barcode dialog, the verification window and the power-of-attorney window offscreen: OK only with a
// scan, a scan copied in (or refused), the non-participating state, the record the window saves.
#include "framework/cKyxTypes.h"
#include "framework/gui/DateMaskEdit.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/db/Session.h"
#include "platform/ui/DialogService.h"
#include "processing/host/ProcessHostFixture.h"
#include "processing/inquiries/udmProcessDLDVSend.h"
#include "screens/entry/udlgBarcode.h"
#include "screens/entry/ufrmDLDVInq.h"
#include "screens/entry/ufrmDLDVPOA.h"
#include "support/GuiTestSupport.h"
#include "support/TestClock.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>
#include <utility>

using kyx::db::Session;

namespace
{

// The scan writes dates year first: DBA20300131 is 31 January 2030 and DBB19851120 is 20 November
// 1985. The \r after \x1e also ends the escape: with the A of ANSI straight after it, the compiler
// would read that A as one more hex digit.
const QString kOntarioScan = QStringLiteral("@\n\x1e\rANSI 636012080002DL00410266ZO03070010DLDAQD1234-56789\n"
                                            "DCSTREMBLAY\nDACMARIE\nDADNONE\nDBA20300131\nDBB19851120\n"
                                            "DAJON\nDCGCAN\n");

// The dialog is never shown or executed here: setting the memo's text is enough to switch OK on or
// off, and the click sets the result and builds the card.
TEST(TfrmBarcode, OkNeedsAScanAndParsesIt)
{
    TfrmBarcode dialog;
    EXPECT_FALSE(dialog.btnOK->isEnabled());
    // A button that takes no focus leaves the keys, a scanner's Enter among them, with the memo
    // instead of pressing OK half way through a scan.
    EXPECT_EQ(dialog.btnOK->focusPolicy(), Qt::NoFocus);
    // A fragment of a scan, with the ANSI header and the start of a licence number but no line
    // ends, is not enough to enable OK.
    dialog.mmoBarcode->setPlainText(QStringLiteral("ANSI 636012DLDAQ1"));
    EXPECT_FALSE(dialog.btnOK->isEnabled());
    dialog.mmoBarcode->setPlainText(kOntarioScan);
    ASSERT_TRUE(dialog.btnOK->isEnabled());
    dialog.btnOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.Acceptable());
    EXPECT_EQ(dialog.Card().LName, QStringLiteral("TREMBLAY"));
}

// A scanner ends each line with CR (the Enter key), LF (Ctrl+J, whose text a memo drops) or both: every way the
// lines reach the memo apart, each ended once, and the scan is taken.
TEST(TfrmBarcode, LinesEndedByLfCrOrCrLfAreTaken)
{
    const QStringList lines = {QStringLiteral("@"), QStringLiteral("ANSI 636025080002DL00410266ZP03070010DLDAQ12345678"),
                               QStringLiteral("DCSSMITH"), QStringLiteral("DACJOHN"), QStringLiteral("DAJPA")};
    // The key event is built by hand so that it carries both the Ctrl+J key and the line-feed text
    // a scanner's LF arrives with.
    const auto lineFeed = [](QWidget* w) {
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_J, QStringLiteral("\n"), Qt::ControlModifier);
    };
    const auto carriageReturn = [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); };
    // The third row sends both keys after each line, the case in which one line end could be
    // counted twice.
    const struct {
        const char* name;
        bool cr, lf;
    } ends[] = {{"CR", true, false}, {"LF", false, true}, {"CR LF", true, true}};
    for (const auto& end : ends) {
        SCOPED_TRACE(end.name);
        TfrmBarcode dialog;
        guitest::ShowActive(dialog);
        for (const QString& line : lines) {
            QTest::keyClicks(dialog.mmoBarcode, line);
            if (end.cr)
                carriageReturn(dialog.mmoBarcode);
            if (end.lf) {
                QTest::keyClick(dialog.mmoBarcode, Qt::Key_Control); // the scanner presses Ctrl first
                lineFeed(dialog.mmoBarcode);
            }
        }
        // Five lines must give exactly five line feeds. An LF that was dropped would run "@" into
        // "ANSI", and a CR LF taken as two ends would leave an empty line after each one.
        EXPECT_EQ(dialog.mmoBarcode->toPlainText(), lines.join(u'\n') + u'\n');
        ASSERT_TRUE(dialog.btnOK->isEnabled());
        dialog.btnOK->click();
        EXPECT_TRUE(dialog.Acceptable());
        EXPECT_EQ(dialog.Card().ID, QStringLiteral("12345678"));
        EXPECT_EQ(dialog.Card().LName, QStringLiteral("SMITH"));
        EXPECT_EQ(dialog.Card().State, QStringLiteral("PA"));
    }
}

// Adds to the simulated host a scratch lookup database holding the states and zip codes the
// windows read, and a handler that collects dialogs no test has queued an answer for. The tests
// queue their answers before the action that asks, then check that nothing unexpected was
// collected.
class DldvWindowTest : public kyxtest::ProcessHostTest
{
protected:
    void SetUp() override
    {
        ProcessHostTest::SetUp();
        session.OpenDatabase(Session::dbTbls, tbls.path());
        session.ExecSQL(QStringLiteral("CREATE TABLE Lookup (TableName TEXT, Code TEXT, Description TEXT, "
                                       "SortOrder INTEGER)"),
                        {}, Session::dbTbls);
        session.ExecSQL(QStringLiteral("CREATE TABLE ZipCodes (zipcode TEXT, city TEXT, state TEXT)"), {},
                        Session::dbTbls);
        // The windows list a state as code and description, so NY appears as "NY | NAME NY". AA is
        // there as the first entry, PA as the product's own state and ON for the Canadian scan.
        for (const char* code : {"AA", "NY", "ON", "PA"})
            session.ExecSQL(QStringLiteral("INSERT INTO Lookup VALUES ('STATECODE', ?, ?, 1)"),
                            {QString::fromLatin1(code), QStringLiteral("NAME ") + QString::fromLatin1(code)},
                            Session::dbTbls);
        // Three cities share one zip code and one state, so a lookup of 17101 can settle the state
        // but not the city.
        for (const char* city : {"ALPHA", "BETA", "GAMMA"})
            session.ExecSQL(QStringLiteral("INSERT INTO ZipCodes VALUES ('17101', ?, 'PA')"),
                            {QString::fromLatin1(city)}, Session::dbTbls);
        TDialogService::Instance().SetUnansweredHandler([this](const QString& d) { shown << d; });
    }
    kyxtest::ScratchDir tbls;
    // The text of each dialog that came up with no queued answer, in the order they came.
    QStringList shown;
};

// Follows one scan from the barcode dialog into the page: the number, names, dates and state are
// taken over, while a placeholder value leaves its field alone.
TEST_F(DldvWindowTest, ScanFillsThePageWithCanadianDatesTurned)
{
    TDLDVInq window(process.get());
    EXPECT_EQ(window.DLState->currentText().left(2), QStringLiteral("PA")) << "the product's state, by its code";
    // The queued function stands in for the user when the window opens the dialog under that name,
    // so it must be queued before TakeScan. It returns Accepted without clicking OK, which is why
    // it calls BuildCard itself.
    TDialogService::Instance().QueueDialog(
        [](QDialog& d) {
            auto& scan = dynamic_cast<TfrmBarcode&>(d);
            scan.mmoBarcode->setPlainText(kOntarioScan);
            scan.BuildCard();
            return int(QDialog::Accepted);
        },
        QStringLiteral("frmBarcode"));
    // A value put in beforehand tells a skipped field from a cleared one: the scan's DADNONE must
    // leave KEPT standing.
    window.MiddleName->setText(QStringLiteral("KEPT"));
    window.TakeScan();
    EXPECT_EQ(window.DLNum->text(), QStringLiteral("D1234-56789"));
    EXPECT_EQ(window.LastName->text(), QStringLiteral("TREMBLAY"));
    EXPECT_EQ(window.MiddleName->text(), QStringLiteral("KEPT")) << "NONE is not copied";
    // The slashes are taken out so that only the order of the digits is compared: 20300131 from
    // the scan must come back as 01312030.
    EXPECT_EQ(window.Request().expires.remove(u'/'), QStringLiteral("01312030"));
    EXPECT_EQ(window.Request().dob.remove(u'/'), QStringLiteral("11201985"));
    // The window opened on PA, so ON can only have come from the scan's DAJON line.
    EXPECT_EQ(window.DLState->currentText().left(2), QStringLiteral("ON"));
}

// Accepting the dialog is not enough: the window also checks that the scan could be read before it
// copies a name.
TEST_F(DldvWindowTest, HeaderlessScanCopiesNothing)
{
    TDLDVInq window(process.get());
    TDialogService::Instance().QueueDialog(
        [](QDialog& d) {
            auto& scan = dynamic_cast<TfrmBarcode&>(d);
            // The name lines are well formed, but the ANSI header line is absent, so the refusal
            // rests on the header alone.
            scan.mmoBarcode->setPlainText(QStringLiteral("@\nDCSSMITH\nDACJOHN\n"));
            scan.BuildCard();
            return int(QDialog::Accepted);
        },
        QStringLiteral("frmBarcode"));
    // The second argument is a piece of the expected message, so this answer is meant for the
    // unreadable-scan message.
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("could not be read"));
    window.TakeScan();
    EXPECT_TRUE(window.LastName->text().isEmpty());
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'\n').toStdString();
}

// A scanned name or number longer than its field takes is refused whole, with a word: a cut one names another
// person.
TEST_F(DldvWindowTest, ScanWithAValueLongerThanItsFieldIsRefusedAndCopiesNothing)
{
    // BARTHOLOMEW-MAXIMILIAN has 22 characters, two more than the middle name field takes. All the
    // other values fit.
    TDLDVInq window(process.get());
    TDialogService::Instance().QueueDialog(
        [](QDialog& d) {
            auto& scan = dynamic_cast<TfrmBarcode&>(d);
            scan.mmoBarcode->setPlainText(QStringLiteral("@\n\x1e\rANSI 636025080002DL00410266ZP03070010DLDAQ12345678\n"
                                                         "DCSSMITH\nDACJOHN\nDADBARTHOLOMEW-MAXIMILIAN\n"
                                                         "DBA20300131\nDBB19851120\nDAJPA\n"));
            scan.BuildCard();
            return int(QDialog::Accepted);
        },
        QStringLiteral("frmBarcode"));
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Middle Name is longer than 20 characters"));
    window.TakeScan();
    // SMITH and 12345678 would fit their fields, yet neither is copied: the lengths must be
    // checked before the first field is filled, or the page would be left half taken over.
    EXPECT_TRUE(window.LastName->text().isEmpty());
    EXPECT_TRUE(window.DLNum->text().isEmpty());
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'\n').toStdString();
}

// Each name and number field takes what its column of the verification row keeps, and a verification of a
// three-letter suffix, a long middle name and a 13-character licence is stored whole.
TEST_F(DldvWindowTest, EveryFieldFitsItsColumnAndLongValuesAreStoredWhole)
{
    TDLDVInq window(process.get());
    // Pairs each edit with the column of the verification row that stores it. The column names do
    // not tell what they hold here: the licence number goes to MakeReq and the middle name to
    // TitleReq.
    const std::pair<QLineEdit*, const char*> fields[] = {{window.DLNum, "MakeReq"},
                                                         {window.FirstName, "VINReq"},
                                                         {window.MiddleName, "TitleReq"},
                                                         {window.LastName, "NameReq"},
                                                         {window.Suffix, "OwnType1"}};
    // The table is opened before its fields are looked up by name.
    process->tblDLDV->Open();
    for (const auto& [edit, column] : fields) {
        const kyx::db::Field* field = process->tblDLDV->FindField(QString::fromLatin1(column));
        ASSERT_NE(field, nullptr) << column;
        // The column may be wider than the edit but never narrower, or a value the clerk could
        // type would not fit the row.
        EXPECT_GE(field->Size(), edit->maxLength()) << edit->objectName().toStdString() << " " << column;
    }
    EXPECT_GE(window.Suffix->maxLength(), 4) << "VIII";
    EXPECT_GE(window.MiddleName->maxLength(), 20);
    EXPECT_GE(window.DLNum->maxLength(), 16);

    // The request is filled directly, without the window, so this half tests the storing alone: a
    // suffix of 3 characters, a middle name of 15 and a licence number of 13.
    TDldvRequest request;
    request.state = QStringLiteral("PA");
    request.number = QStringLiteral("A123456789012");
    request.expires = QStringLiteral("01312030");
    request.firstName = QStringLiteral("ANNA");
    request.middleName = QStringLiteral("MARIA-ALEXANDRA");
    request.lastName = QStringLiteral("SMITH");
    request.suffix = QStringLiteral("III");
    request.dob = QStringLiteral("11201985");
    QString stored;
    // The row is read inside the callback, by the reference handed to it, so it must already be
    // written at that point. In SQL, joining with || gives NULL when one part is NULL, so a single
    // unset column spoils the whole text.
    SendDLDV(*process, request, QString(), [&](const QString& reference) {
        stored = session
                     .SelectValue(QStringLiteral("select OwnType1 || '|' || TitleReq || '|' || MakeReq from Inquiry "
                                                 "where Reference = ?"),
                                  {reference}, Session::dbCompany)
                     .toString();
        return false;
    });
    // The order is suffix, middle name, number. If the callback never ran, stored would still be
    // empty and this would fail.
    EXPECT_EQ(stored, QStringLiteral("III|MARIA-ALEXANDRA|A123456789012"));
}

TEST_F(DldvWindowTest, NonParticipatingStateIsRefusedOnLeaving)
{
    TDLDVInq window(process.get());
    guitest::ShowActive(window);
    // The entry is looked up by its whole text, built from the code and description that SetUp
    // inserted.
    window.DLState->setCurrentIndex(window.DLState->findText(QStringLiteral("NY | NAME NY")));
    guitest::Focus(window.DLState);
    // The answer must be waiting before the focus moves, because leaving the state box is what
    // brings up the message.
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Non-participating states"));
    guitest::Focus(window.DLNum);
    // An index of -1 means no state is selected: the refused one is cleared, so it cannot be sent
    // by mistake.
    EXPECT_EQ(window.DLState->currentIndex(), -1);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'\n').toStdString();
}

// The expiry is compared with the program's day, which a test or a day set back by support may move away from the
// system's: a date before that day is warned of, the day itself is not.
TEST_F(DldvWindowTest, ExpiryBeforeTheProgramsDayIsWarnedOnLeaving)
{
    // Holds the program's day at 15 June 2031 until the test ends, whatever the system's date is.
    const kyxtest::FixedClock clock(QDateTime(QDate(2031, 6, 15), QTime(9, 0)));
    // The day before, the day itself and the day after: only 14 June is earlier than 15 June, so
    // only that one is warned of.
    const struct {
        QDate expiry;
        bool warned;
    } cases[] = {{QDate(2031, 6, 14), true}, {QDate(2031, 6, 15), false}, {QDate(2031, 6, 16), false}};
    for (const auto& c : cases) {
        TDLDVInq window(process.get());
        guitest::ShowActive(window);
        // Cleared after the window is up, so that only what leaving the date field brings up is
        // judged.
        shown.clear();
        window.edtexp->SetAsDateTime(c.expiry);
        guitest::Focus(window.edtexp);
        // No answer is queued for the warning, so it goes to the handler and can be looked for in
        // the collected text.
        guitest::Focus(window.DLNum);
        EXPECT_EQ(shown.join(u'\n').contains(QStringLiteral("Expiration Date should not be in the Past!!")), c.warned)
            << c.expiry.toString(Qt::ISODate).toStdString() << ": " << shown.join(u'\n').toStdString();
    }
}

TEST_F(DldvWindowTest, MissingValuesSendNothing)
{
    TDLDVInq window(process.get());
    window.LastName->setText(QStringLiteral("DOE"));
    // Only the last name is filled in, and the missing licence number is the value the window
    // complains about.
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("DL Number is missing"));
    window.DoDLDVInquiry(false);
    // The refusal must come before anything is started: the session has no status and the Inquiry
    // table has no row.
    EXPECT_TRUE(window.Session().status.isEmpty());
    EXPECT_EQ(session.SelectValue(QStringLiteral("select count(*) from Inquiry"), {}, Session::dbCompany).toInt(), 0);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'\n').toStdString();
}

// RUN DLDV copies the holder's names and number into the verification window and back: a value the power-of-
// attorney window took but the verification window does not would come back cut.
TEST_F(DldvWindowTest, PoaWindowTakesWhatTheVerificationWindowTakes)
{
    // Declared before the window that is built on it, so that it is destroyed after the window.
    TDldvSession dldv;
    TDLDVPOA poa(process.get(), dldv);
    TDLDVInq inq(process.get());
    const std::pair<QLineEdit*, QLineEdit*> pairs[] = {{poa.FirstName, inq.FirstName},
                                                       {poa.MiddleName, inq.MiddleName},
                                                       {poa.LastName, inq.LastName},
                                                       {poa.Suffix, inq.Suffix},
                                                       {poa.DLNum, inq.DLNum}};
    // The limits must be equal, not merely large enough, since the values travel both ways.
    for (const auto& [own, verification] : pairs)
        EXPECT_EQ(own->maxLength(), verification->maxLength()) << own->objectName().toStdString();
}

TEST_F(DldvWindowTest, PoaWindowKeepsAStoredExceptionAndOffersTheZipCities)
{
    // The window writes its result into this session, which is how the test reads the saved record
    // after Save.
    TDldvSession dldv;
    TDLDVPOA window(process.get(), dldv);
    EXPECT_EQ(window.DL_type, QStringLiteral("DL No"));
    dldv::TPoaRecord stored;
    // The stored record says M and the session below says Y, so the saved text shows which of the
    // two wins.
    stored[dldv::piException] = QStringLiteral("M");
    stored[dldv::piDLType] = QStringLiteral("ID No");
    stored[dldv::piDLState] = QStringLiteral("AA");
    stored[dldv::piExpires] = QStringLiteral("20301231");
    dldv.exception = QStringLiteral("Y");
    dldv.poaFor = QStringLiteral("O1");
    window.Populate(stored);
    // AA has index 0, so a search that took 0 for "not found" would fail here.
    EXPECT_EQ(window.DLState->currentText().left(2), QStringLiteral("AA")) << "the first entry is found";
    EXPECT_TRUE(window.rbIdCard->isChecked());
    guitest::ShowActive(window);
    guitest::Focus(window.edtZip);
    // The zip is typed key by key into the focused field, so the lookup runs as it does for a
    // clerk.
    QTest::keyClicks(window.edtZip, QStringLiteral("17101"));
    EXPECT_EQ(window.edtCityCmb->count(), 3);
    // With three cities to choose from none is preselected, while the state is filled in because
    // all three are in PA.
    EXPECT_TRUE(window.edtCityCmb->currentText().isEmpty());
    EXPECT_EQ(window.edtCmbState->text(), QStringLiteral("PA"));
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("POA Information Saved Successfully !"));
    window.Save();
    // The record starts with the session's O1, then the stored M rather than the session's Y. The
    // city stays empty between 17101 and PA, since none was chosen.
    EXPECT_EQ(dldv.poaRecord, QStringLiteral("O1|M||1|||||ID No||AA|20301231||||17101||PA|"));
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'\n').toStdString();
}

// RUN DLDV in the power-of-attorney window: the verification window it opens shares its session, so the
// record is marked verified by that window's answer, and an earlier answer does not carry over.
TEST_F(DldvWindowTest, PoaRunDldvMarksTheRecordByTheVerificationsAnswer)
{
    // The second row starts with an S left from an earlier run and a window that sets nothing. The
    // expected 0 shows that the old status is cleared before the window opens.
    const struct {
        const char* before;
        const char* answer; // nullptr: the window leaves the state alone
        const char* status;
    } cases[] = {{"", "S", "1"}, {"S", nullptr, "0"}, {"", "F", "0"}};
    for (const auto& c : cases) {
        TDldvSession dldv;
        dldv.status = QString::fromLatin1(c.before);
        TDLDVPOA window(process.get(), dldv);
        const char* answer = c.answer;
        TDialogService::Instance().QueueDialog(
            [answer](QDialog& d) {
                // The status is set through the opened window's own session, and the mark on the
                // record follows it, so both windows must work on the same object.
                if (answer != nullptr)
                    dynamic_cast<TDLDVInq&>(d).Session().status = QString::fromLatin1(answer);
                // Each case closes with Cancel, so the mark depends on the status and not on how
                // the window was closed.
                return int(mrCancel);
            },
            QStringLiteral("DLDVInq"));
        window.RunDLDV();
        EXPECT_EQ(window.DLDV_Status, QString::fromLatin1(c.status)) << c.before << " / " << (answer ? answer : "-");
    }
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'\n').toStdString();
}

} // namespace
