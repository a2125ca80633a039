// The accounting list's rules: its questions follow the company's own interface, a posted day is named with its
// status before it is posted again, the voucher dates of a selection, and rows removed by key only.
#include "AcctFixture.h"
#include "integration/AIAccountingList.h"
#include "integration/AIAcctgTrans.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

using accttest::AcctFixture;

namespace
{
const char* const kValidate = "Are you sure you want to VALIDATE \ra posting entry for 01/10/2026 ?";
const char* const kCreate = "Are you sure you want to CREATE \ra posting entry for 01/10/2026 ?";
const char* const kPost = "Are you sure you want to POST\rReference JE0042 to the DMS ?";
const char* const kPosted = "The accounting of 01/10/2026 was posted already (Posted to DMS).\r";

void AddStatus(AcctFixture& f, const QString& seq, const QString& date, const QString& reference, const QString& status)
{
    f.exec(QStringLiteral("insert into AIPostStatus (VoucherSeqDate, VoucherDate, Reference, Status) values (?, ?, ?, ?)"),
           {seq, date, reference, status});
}
} // namespace

// New and Transmit ask by the interface's own posting option; an R&R company never reads (nor makes) the ADP
// table, whatever an ADP table left in its folder says.
TEST(AIAccountingList, QuestionsFollowTheCompanysOwnInterface)
{
    struct Case {
        int acctInterface;
        const char* adpOption; // nullptr: no ADP table in the folder
        const char* reference;
        const char* status;
        const char* newQuestion;
        const char* transmitQuestion;
    };
    const Case cases[] = {
        {aiADP, "V", "JE0042", "", kValidate, kValidate},
        {aiADP, "S", "JE0042", "", kCreate, kPost},
        {aiADP, "P", "", "", kCreate, kCreate},
        {aiADP, nullptr, "JE0042", "", kCreate, kPost},
        {aiRR, "V", "JE0042", "", kCreate, kPost},
        {aiRR, nullptr, "", "", kCreate, kCreate},
        {aiRR, nullptr, "JE0042", "Processing Error Encountered", kCreate, kPost},
    };
    for (const Case& k : cases) {
        AcctFixture f;
        f.acctInterface = aiADP;
        TdmdAI data(f.env());
        if (k.adpOption != nullptr) {
            data.Open(TdmdAI::AdpAcctgIntrfc);
            data.Update(TdmdAI::AdpAcctgIntrfc, data.Rows(TdmdAI::AdpAcctgIntrfc).first().RowId,
                        {{QStringLiteral("PostingOption"), QString::fromLatin1(k.adpOption)}});
        }
        f.acctInterface = k.acctInterface;
        TAIAccountingList list(data);
        const QString option = list.PostingOption();
        const QString trace = QStringLiteral("interface %1, ADP option %2")
                                  .arg(k.acctInterface)
                                  .arg(QLatin1String(k.adpOption ? k.adpOption : "none"));
        EXPECT_EQ(data.TableExists(TdmdAI::AdpAcctgIntrfc), k.adpOption != nullptr) << trace.toStdString();
        TAIPostStatusRow row;
        row.VoucherDate = QStringLiteral("01/10/2026");
        row.Reference = QString::fromLatin1(k.reference);
        row.Status = QString::fromLatin1(k.status);
        EXPECT_EQ(TAIAccountingList::NewQuestion(row.VoucherDate, option, row.Status), QString::fromLatin1(k.newQuestion))
            << trace.toStdString();
        EXPECT_EQ(TAIAccountingList::TransmitQuestion(row, option), QString::fromLatin1(k.transmitQuestion))
            << trace.toStdString();
        EXPECT_EQ(list.FirstColumnTitle(), k.acctInterface == aiRR ? QStringLiteral("Store No") : QStringLiteral("Company"));
    }
}

// A day the DMS holds already is named with its status before either question; a failed attempt is not.
TEST(AIAccountingList, RepostingAPostedDayNamesItsStatus)
{
    struct Case {
        const char* status;
        const char* option;
        const char* reference;
        QString expected;
    };
    const QString posted = QString::fromLatin1(kPosted);
    const Case cases[] = {
        {"Posted to DMS", "S", "JE0042", posted + QLatin1String(kPost)},
        {"Posted to DMS", "S", "", posted + QLatin1String(kCreate)},
        {"Posted to DMS", "V", "JE0042", posted + QLatin1String(kValidate)},
        {"Posted to G/L", "P", "JE0042",
         QStringLiteral("The accounting of 01/10/2026 was posted already (Posted to G/L).\r") + QLatin1String(kPost)},
        {"Rejected with Error(s)", "S", "JE0042", QLatin1String(kPost)},
        {"XOQ Connection Failure", "S", "", QLatin1String(kCreate)},
    };
    for (const Case& k : cases) {
        TAIPostStatusRow row;
        row.VoucherDate = QStringLiteral("01/10/2026");
        row.Reference = QString::fromLatin1(k.reference);
        row.Status = QString::fromLatin1(k.status);
        EXPECT_EQ(TAIAccountingList::TransmitQuestion(row, QString::fromLatin1(k.option)), k.expected) << k.status;
    }
    EXPECT_EQ(TAIAccountingList::NewQuestion(QStringLiteral("01/10/2026"), QStringLiteral("S"), QStringLiteral("Posted to DMS")),
              posted + QLatin1String(kCreate));
}

// A day whose posting was cut short is named so before either question: with the entry the DMS opened, which the
// run asks the DMS about (Enter posts), or without one, when the clerk must look on the DMS first (Enter does not
// post, and a Yes is the run's leave to post the day anew).
TEST(AIAccountingList, APostingCutShortIsNamedBeforeItsQuestion)
{
    const QString named = QStringLiteral("The posting of 01/10/2026 was cut short after the DMS opened Journal Entry "
                                         "JE0042: the DMS may hold that entry.\rThe DMS is asked what that entry "
                                         "holds before anything is sent.\r");
    const QString unnamed = QStringLiteral("The posting of 01/10/2026 was cut short before the DMS named its journal "
                                           "entry: the DMS may hold an entry of that day.\rLook on the DMS first.\r");
    struct Case {
        const char* reference;
        QString transmit, newQuestion;
        TMsgDlgBtn enter;
        bool leaveToRepost;
    };
    const Case cases[] = {
        {"JE0042", named + QLatin1String(kPost), named + QLatin1String(kCreate), mbYes, false},
        {"", unnamed + QLatin1String(kCreate), unnamed + QLatin1String(kCreate), mbNo, true},
    };
    for (const Case& k : cases) {
        TAIPostStatusRow row;
        row.VoucherDate = QStringLiteral("01/10/2026");
        row.Reference = QLatin1String(k.reference);
        row.Status = PostingInterruptedStatus();
        EXPECT_EQ(TAIAccountingList::TransmitQuestion(row, QStringLiteral("S")), k.transmit) << k.reference;
        EXPECT_EQ(TAIAccountingList::NewQuestion(row.VoucherDate, QStringLiteral("S"), row.Status, row.Reference),
                  k.newQuestion)
            << k.reference;
        EXPECT_EQ(TAIAccountingList::QuestionDefault(row.Status, row.Reference), k.enter) << k.reference;
        EXPECT_EQ(TAIAccountingList::RepostConfirmed(row.Status, row.Reference), k.leaveToRepost) << k.reference;
    }
    EXPECT_TRUE(TAIAccountingList::RepostConfirmed(QStringLiteral("Posted to DMS"), QStringLiteral("JE0042")));
    EXPECT_FALSE(TAIAccountingList::RepostConfirmed(QStringLiteral("Rejected with Error(s)"), QString()));
}

// Every day whose entry on the DMS is not settled is named with what is known of it before either question, and
// its removal is warned of. Enter takes on only a posting cut short after the DMS named its entry (the run asks the
// DMS about it first); a Yes is the run's leave to post the day anew only where the row names no entry.
TEST(AIAccountingList, ADayWhoseEntryIsNotSettledSaysWhatIsKnownOfIt)
{
    struct Case {
        const char* status;
        const char* reference;
        const char* known;
        TMsgDlgBtn enter;
        bool leaveToRepost;
    };
    const Case cases[] = {
        {"Removal failed", "JE1001",
         "Journal Entry JE1001 of the posting of 01/10/2026 could not be removed from the DMS", mbNo, false},
        {"Removal failed", "", "An entry the DMS opened for the posting of 01/10/2026 could not be removed", mbNo,
         true},
        {"Detail unanswered", "JE1001", "The DMS did not answer the detail of 01/10/2026 sent to Journal Entry JE1001",
         mbNo, false},
        {"Detail not sent", "JE1001", "The detail of 01/10/2026 could not be sent to Journal Entry JE1001", mbNo,
         false},
        {"Posting interrupted", "JE1001", "cut short after the DMS opened Journal Entry JE1001", mbYes, false},
    };
    for (const Case& k : cases) {
        TAIPostStatusRow row;
        row.VoucherDate = QStringLiteral("01/10/2026");
        row.Reference = QLatin1String(k.reference);
        row.Status = QLatin1String(k.status);
        const QString then =
            row.Reference.isEmpty()
                ? QStringLiteral("\rLook on the DMS first.\r") + QLatin1String(kCreate)
                : QStringLiteral("\rThe DMS is asked what that entry holds before anything is sent.\r") +
                      QStringLiteral("Are you sure you want to POST\rReference JE1001 to the DMS ?");
        const QString transmit = TAIAccountingList::TransmitQuestion(row, QStringLiteral("S"));
        const std::string trace =
            QStringLiteral("%1 %2: ").arg(row.Status, row.Reference).toStdString() + transmit.toStdString();
        EXPECT_TRUE(transmit.contains(QLatin1String(k.known))) << trace;
        EXPECT_TRUE(transmit.endsWith(then)) << trace;
        EXPECT_EQ(TAIAccountingList::QuestionDefault(row.Status, row.Reference), k.enter) << trace;
        EXPECT_EQ(TAIAccountingList::RepostConfirmed(row.Status, row.Reference), k.leaveToRepost) << trace;
        EXPECT_EQ(TAIAccountingList::DeleteDefault({row}), mbNo) << trace;
        EXPECT_TRUE(TAIAccountingList::PostedDeleteWarning({row}).contains(QLatin1String(k.known))) << trace;
    }
}

TEST(AIAccountingList, VoucherDatesOfTheSelectionElseTheCurrentRow)
{
    struct Case {
        QString current;
        QStringList selected;
        QStringList expected;
    };
    const Case cases[] = {
        {QStringLiteral("01/10/2026"), {}, {QStringLiteral("01/10/2026")}},
        {QStringLiteral("01/10/2026"),
         {QStringLiteral("01/12/2026"), QStringLiteral("01/09/2026"), QStringLiteral("01/11/2026")},
         {QStringLiteral("01/12/2026"), QStringLiteral("01/09/2026"), QStringLiteral("01/11/2026")}},
        {QString(), {}, {}},
        // A date is a bound value, however it reads.
        {QStringLiteral("01/10/2026\" or \"1\"=\"1"), {}, {QStringLiteral("01/10/2026\" or \"1\"=\"1")}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(TAIAccountingList::VoucherDates(k.current, k.selected), k.expected) << k.current.toStdString();
    EXPECT_EQ(TAIAccountingList::DeleteQuestion(QStringLiteral("JE0042"), 1),
              QStringLiteral("Are you sure you want to DELETE\rReference JE0042 from this work station ?"));
    EXPECT_EQ(TAIAccountingList::DeleteQuestion(QStringLiteral("JE0042"), 3),
              QStringLiteral("Are you sure you want to DELETE the 3\rSelected transactions from this work station ?"));
}

// Deleting a day's row drops this workstation's only note that the DMS holds the day: a completed posting is
// named before the question, a failed attempt is not.
TEST(AIAccountingList, DeletingAPostedDayWarnsThatARepostIsNoLongerCaught)
{
    const auto row = [](const char* date, const char* status) {
        TAIPostStatusRow r;
        r.VoucherDate = QLatin1String(date);
        r.Status = QLatin1String(status);
        return r;
    };
    const QString single =
        QStringLiteral("The accounting of 01/10/2026 is in the DMS already (%1): without its row this "
                       "work station no longer warns before the day is posted again.\r");
    const QString several =
        QStringLiteral("%1 of the selected days %2 in the DMS already: without their rows this work "
                       "station no longer warns before they are posted again.\r");
    struct Case {
        QList<TAIPostStatusRow> rows;
        QString expected;
    };
    const Case cases[] = {
        {{row("01/10/2026", "Posted to DMS")}, single.arg(QStringLiteral("Posted to DMS"))},
        {{row("01/10/2026", "Posted to DMS with Error(s)")}, single.arg(QStringLiteral("Posted to DMS with Error(s)"))},
        {{row("01/10/2026", "Processing Error Encountered")}, QString()},
        {{row("01/10/2026", "Validation Successful")}, QString()},
        {{row("01/10/2026", "")}, QString()},
        {{row("01/10/2026", "Failure"), row("01/11/2026", "Posted to DMS")}, several.arg(1).arg(QStringLiteral("is"))},
        {{row("01/10/2026", "Posted to DMS"), row("01/11/2026", "Failure"), row("01/12/2026", "Posted to G/L")},
         several.arg(2).arg(QStringLiteral("are"))},
        {{row("01/10/2026", "Failure"), row("01/11/2026", "")}, QString()},
        {{row("01/10/2026", "Posting interrupted")},
         QStringLiteral("The posting of 01/10/2026 was cut short before the DMS named its journal entry: the DMS may "
                        "hold an entry of that day. Without its row this work station posts the day again without "
                        "asking the DMS about it.\r")},
        {{row("01/10/2026", "Posting interrupted"), row("01/11/2026", "Posted to DMS")},
         several.arg(1).arg(QStringLiteral("is")) +
             QStringLiteral("The posting of 01/10/2026 was cut short before the DMS named its journal entry: the DMS "
                            "may hold an entry of that day. Without its row this work station posts the day again "
                            "without asking the DMS about it.\r")},
    };
    for (const Case& k : cases)
        EXPECT_EQ(TAIAccountingList::PostedDeleteWarning(k.rows), k.expected) << k.rows.size() << " rows";
}

// The list makes its own table when missing, shows the rows by voucher day, finds a day's status and removes
// exactly the rows asked for.
TEST(AIAccountingList, RowsByVoucherDayAndRemovedByKey)
{
    AcctFixture f;
    f.acctInterface = aiRR;
    TdmdAI data(f.env());
    TAIAccountingList list(data);
    EXPECT_TRUE(list.Rows().isEmpty());
    ASSERT_TRUE(data.TableExists(TdmdAI::AIPostStatus));
    EXPECT_FALSE(data.TableExists(TdmdAI::AdpAcctgIntrfc));
    AddStatus(f, QStringLiteral("20260112"), QStringLiteral("01/12/2026"), QStringLiteral("R3"), QStringLiteral("Failure"));
    AddStatus(f, QStringLiteral("20251231"), QStringLiteral("12/31/2025"), QStringLiteral("R1"), QStringLiteral("Posted to DMS"));
    AddStatus(f, QStringLiteral("20260110"), QStringLiteral("01/10/2026"), QStringLiteral("R2"), QStringLiteral("Posted to DMS"));
    QStringList references;
    for (const TAIPostStatusRow& row : list.Rows())
        references << row.Reference;
    EXPECT_EQ(references, (QStringList{QStringLiteral("R1"), QStringLiteral("R2"), QStringLiteral("R3")}));
    EXPECT_EQ(list.StatusOf(QStringLiteral("01/10/2026")), QStringLiteral("Posted to DMS"));
    EXPECT_EQ(list.StatusOf(QStringLiteral("01/10/2026' or '1'='1")), QString());
    EXPECT_EQ(list.DeleteRows({QStringLiteral("20251231"), QStringLiteral("20260112")}), 2);
    ASSERT_EQ(list.Rows().size(), 1);
    EXPECT_EQ(list.Rows().first().Reference, QStringLiteral("R2"));
}

// The questions on a stored day say what its row says: a day whose entry the DMS confirmed it removed (as rows
// record it now, and as they recorded it before with the removal in their message only) is asked as any day not
// posted, and a day whose header the DMS never answered is named so, not as a posting cut short.
TEST(AIAccountingList, TheQuestionsOfAStoredDaySayWhatItsRowSays)
{
    const QString removed = QStringLiteral("Journal Entry JE0042: the DMS did not answer the detail in time (timed "
                                           "out); it may hold the detail all the same; the entry was removed from the "
                                           "DMS");
    const QString header = QStringLiteral("The DMS did not answer the journal entry header of the posting of "
                                          "01/10/2026: the DMS may hold an entry of that day.\rLook on the DMS "
                                          "first.\r");
    struct Case {
        const char* status;
        const char* reference;
        QString message;
        QString newQuestion, transmit;
        TMsgDlgBtn enter;
    };
    const Case cases[] = {
        {"Removed from the DMS", "JE0042", removed, QLatin1String(kCreate), QLatin1String(kPost), mbYes},
        {"Detail unanswered", "JE0042", removed, QLatin1String(kCreate), QLatin1String(kPost), mbYes},
        {"Detail not sent", "JE0042",
         QStringLiteral("Journal Entry JE0042: the detail could not be sent to the DMS (refused); the entry was "
                        "removed from the DMS"),
         QLatin1String(kCreate), QLatin1String(kPost), mbYes},
        {"Header unanswered", "",
         QStringLiteral("The posting of 01/10/2026 stopped: the DMS did not answer the journal entry header in time"),
         header + QLatin1String(kCreate), header + QLatin1String(kCreate), mbNo},
        {"Posting interrupted", "",
         QStringLiteral("The posting of 01/10/2026 stopped: the DMS's answer to the journal entry header could not be "
                        "read. The DMS may hold an entry of that day: look on the DMS before posting the day again."),
         header + QLatin1String(kCreate), header + QLatin1String(kCreate), mbNo},
    };
    for (const Case& k : cases) {
        AcctFixture f;
        f.acctInterface = aiADP;
        TdmdAI data(f.env());
        TAIAccountingList list(data);
        list.Rows();
        f.exec(QStringLiteral("insert into AIPostStatus (VoucherSeqDate, VoucherDate, Reference, Status, ErrorMessage) "
                              "values ('20260110', '01/10/2026', ?, ?, ?)"),
               {QLatin1String(k.reference), QLatin1String(k.status), k.message});
        const QString status = list.StatusOf(QStringLiteral("01/10/2026"));
        const QString reference = list.ReferenceOf(QStringLiteral("01/10/2026"));
        EXPECT_EQ(TAIAccountingList::NewQuestion(QStringLiteral("01/10/2026"), QStringLiteral("S"), status, reference),
                  k.newQuestion)
            << k.status;
        const QList<TAIPostStatusRow> rows = list.Rows();
        ASSERT_EQ(rows.size(), 1) << k.status;
        EXPECT_EQ(TAIAccountingList::TransmitQuestion(rows.first(), QStringLiteral("S")), k.transmit) << k.status;
        EXPECT_EQ(TAIAccountingList::QuestionDefault(rows.first().Status, rows.first().Reference), k.enter)
            << k.status;
    }
}
