// One registration row's round trip with the simulated host: what the row, its status and the recovery list
// hold after an accepted, refused, locked or lost exchange, and the wire form of the split values.
#include "ProcessHostFixture.h"
#include "framework/cServices.h"

#include <gtest/gtest.h>

using namespace kyx;
using kyx::db::Session;

namespace
{

using TransmitTest = kyxtest::ProcessHostTest;

// Records what the report module was asked to print, and where from.
class TRecordingReports : public IReportService
{
public:
    // The order of these entries matters: the print test expects rscComm first and rscCurrent
    // last.
    void setReportSource(TReportSource source) override { sources << source; }
    // Logs each request but keeps just the latest key list. A printer request returns
    // printerAnswer, while other destinations return rsSuccessful, so a case can make the printer
    // fail and still have the window report succeed.
    TReportReturnStatus executeReport(TReportType type, const QStringList& reportKeys, const QStringList*,
                                      TReportDestination destination, int, int, int, QWidget*) override
    {
        printed << std::make_pair(type, destination);
        keys = reportKeys;
        return destination == rdsPrinter ? printerAnswer : rsSuccessful;
    }
    TDealerInfo dealerInfo() const override { return {}; }
    QList<TReportSource> sources;
    QList<std::pair<TReportType, TReportDestination>> printed;
    QStringList keys;
    TReportReturnStatus printerAnswer = rsSuccessful;
};
using kyxtest::kInsurer;

TEST(TransmitClasses, ResultCodesFallIntoTheirClasses)
{
    // "0P" falls in the same class as "0", and "4" and "2" keep classes of their own. The
    // remaining codes, the empty one included, land in class 1, so a missing code is not taken for
    // a "0".
    const std::pair<const char*, quint8> cases[] = {{"0", 0}, {"0P", 0}, {"4", 4}, {"2", 2}, {"1", 1},
                                                    {"1F", 1}, {"3", 1},  {"R", 1}, {"", 1}};
    for (const auto& [code, cls] : cases)
        EXPECT_EQ(TransStatus(QString::fromLatin1(code)), cls) << code;
}

TEST(TransmitValues, HexTextGivesItsLowByte)
{
    // The dialog service is one shared instance, so boxes or queued answers left by another test
    // would spoil the checks on Shown and PendingAnswers below.
    TDialogService::Instance().Reset();
    // "1F" is 1 * 16 + 15 = 31. "100" is 256, whose low byte is 0. Empty text also gives 0, and
    // without a dialog, which sets it apart from the bad digit below.
    const std::pair<const char*, int> cases[] = {{"1F", 31}, {"41", 65}, {"ff", 255}, {"100", 0}, {"", 0}};
    for (const auto& [hex, value] : cases)
        EXPECT_EQ(HexToChar(QString::fromLatin1(hex)), value) << hex;
    EXPECT_TRUE(TDialogService::Instance().Shown().isEmpty());
    // The answer has to be queued before the call. A pending count of 0 afterwards proves that a
    // dialog came up and used it, which the return value 0 alone could not show.
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Internal Error: HexToChar"));
    EXPECT_EQ(HexToChar(QStringLiteral("1G")), 0);
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0) << "the clerk is told";
    TDialogService::Instance().Reset();
}

TEST_F(TransmitTest, CentsBecomeDollarsOnlyWhereThereIsNoPoint)
{
    addDeal(QStringLiteral("1HGCM82633A004352"));
    // DoDecimal divides by 100 in each of these cases: 1250 becomes 12.5, 7 becomes 0.07, and
    // 12.50, which already has a point, becomes 0.125. The decimal column is what IsDecimal says
    // about the text as stored.
    const struct {
        const char* stored;
        bool decimal;
        double after;
    } cases[] = {{"1250", false, 12.5}, {"12.50", true, 0.125}, {"7", false, 0.07}};
    for (const auto& c : cases) {
        // The field is changed in edit state and the edit is cancelled at the end of the pass, so
        // each case starts from the row as addDeal left it.
        row().Edit();
        row().FieldByName(QStringLiteral("Fee3"))->SetAsString(QString::fromLatin1(c.stored));
        // IsDecimal has to be asked first, because DoDecimal rewrites the field: the stored "7"
        // has no point, but the 0.07 that replaces it needs one.
        EXPECT_EQ(IsDecimal(row(), QStringLiteral("Fee3")), c.decimal) << c.stored;
        // The return value is false for all three inputs, so the outcome has to be read from the
        // field.
        EXPECT_FALSE(DoDecimal(row(), QStringLiteral("Fee3")));
        EXPECT_DOUBLE_EQ(row().FieldByName(QStringLiteral("Fee3"))->AsString().toDouble(), c.after) << c.stored;
        row().Cancel();
    }
    EXPECT_FALSE(IsDecimal(row(), QStringLiteral("Plate"))) << "empty";
}

TEST_F(TransmitTest, WireFormSplitsLongValuesAndTheAnswerJoinsThem)
{
    // The agent text is 29 letters, a blank and 5 letters, 35 characters in all. It is too long
    // for one wire field and has its blank just where the split falls.
    QStringList wire{QStringLiteral("InsAgent=") + QStringLiteral("A").repeated(29) + QStringLiteral(" ABCDE"),
                     QStringLiteral("TradeYear=2019"), QStringLiteral("OwnLocState=SA"),
                     QStringLiteral("Lien1LastName=SHORT"), QStringLiteral("Msg1=OLD")};
    // Rewrites the list in place. The reader w below is built once and still shows the new values
    // after PrepAfterReceive, so it reads through to this list and does not hold a copy.
    process->PrepBeforeSend(rtTitle, wire, false);
    TNameValueFields w(wire);
    // The first part goes to InsCo with '*' in the place of the blank, 30 characters together, and
    // the rest stays in InsAgent. The join further down has to turn the '*' back into a blank to
    // give the original text.
    EXPECT_EQ(w.text(QStringLiteral("InsCo")), QStringLiteral("A").repeated(29) + u'*');
    EXPECT_EQ(w.text(QStringLiteral("InsAgent")), QStringLiteral("ABCDE"));
    EXPECT_EQ(w.text(QStringLiteral("TradeYear")), QStringLiteral("19"));
    // The two letters of OwnLocState travel as the third and fourth characters of this
    // ten-character field, with zeros around them.
    EXPECT_EQ(w.text(QStringLiteral("Lease1Character")), QStringLiteral("00SA000000"));
    EXPECT_EQ(w.text(QStringLiteral("Lien1MiddleName")), QStringLiteral("SHORT"));
    // The input list has no Dealer entry, so PrepBeforeSend supplies this one itself.
    EXPECT_EQ(w.text(QStringLiteral("Dealer")), QStringLiteral("D1234"));
    // Message lines of an earlier answer must not go out with the new request.
    EXPECT_FALSE(w.hasField(QStringLiteral("Msg1")));
    // The sent list is fed straight back as if it were the answer, so the checks below show that
    // the receive step undoes the send step.
    process->PrepAfterReceive(wire, rtTitle, false);
    EXPECT_EQ(w.text(QStringLiteral("InsAgent")), QStringLiteral("A").repeated(29) + QStringLiteral(" ABCDE"));
    // Just the length is checked: the year is back to four digits, but the test does not pin which
    // century was put before "19".
    EXPECT_EQ(w.text(QStringLiteral("TradeYear")).size(), 4);
    EXPECT_EQ(w.text(QStringLiteral("OwnLocState")), QStringLiteral("SA"));
    // A duplicate title keeps only the first 8 characters of the previous title number from the answer.
    for (const auto& [dealType, title] : {std::pair{"DT", "12345678"}, std::pair{"TR1", "1234567890AB"}}) {
        // The deal type is read from VehColor here: DT cuts the twelve-character title to
        // 12345678, while TR1 leaves it whole.
        QStringList answer{QStringLiteral("VehColor=") + QLatin1String(dealType),
                           QStringLiteral("OutOfStateTitle=1234567890AB")};
        process->PrepAfterReceive(answer, rtTitle, false);
        EXPECT_EQ(TNameValueFields(answer).text(QStringLiteral("OutOfStateTitle")), QLatin1String(title)) << dealType;
    }
}

TEST_F(TransmitTest, AcceptedPreliminaryWritesTheAnswerAndKeepsWholeValues)
{
    addDeal(QStringLiteral("1HGCM82633A004352"));
    QStringList messages;
    EXPECT_EQ(process->execTransmit(row(), rtTitle, messages), TTransmitResult::Accepted);
    EXPECT_EQ(field("TransStat"), QStringLiteral("0"));
    EXPECT_EQ(field("TransactionStatus"), QStringLiteral("N"));
    // These long values must end up in the row as they were before the send, with no '*' and no
    // two-digit year left over from the wire form.
    EXPECT_EQ(field("InsAgent"), kInsurer);
    EXPECT_EQ(field("Lien1LastName"), QStringLiteral("FIRST NATIONAL BANK"));
    EXPECT_EQ(field("TradeYear"), QStringLiteral("2019"));
    EXPECT_EQ(field("Own1LastName"), QStringLiteral("PUBLIC"));
    // Compared as a number, so the way the amount is written as text is left open.
    EXPECT_DOUBLE_EQ(field("Fee1").toDouble(), 39.0);
    EXPECT_TRUE(field("Plate").startsWith(QStringLiteral("KYX10"))) << "a plate was reserved";
    // An answered exchange leaves nothing to recover, unlike the lost ones in the next test.
    EXPECT_TRUE(recoverList().isEmpty());
}

TEST_F(TransmitTest, RefusedOrLostExchangesKeepTheStoredValues)
{
    // A refusal is an answer, so its outcome is known and nothing is queued. When the line drops
    // after the send, or the answer belongs to another control, the outcome is Unknown and the
    // control goes to the recovery list. A null fault means that the VIN alone brings about the
    // refusal.
    const struct {
        const char* name;
        const char* vin;
        const char* fault;
        TTransmitResult result;
        bool queued;
        bool messages;
    } cases[] = {
        {"refused with messages", "BADVIN", nullptr, TTransmitResult::Refused, false, true},
        {"DEFY", "3VWFE21C04M000001", nullptr, TTransmitResult::Refused, false, true},
        {"dropped after the send", "1HGCM82633A004352", "drop", TTransmitResult::Unknown, true, true},
        {"answer for another control", "1HGCM82633A004352", "othercontrol", TTransmitResult::Unknown, true, true},
    };
    for (const auto& c : cases) {
        // Every case looks for the same control, 10000001. Without removing the list, the entry
        // queued by the "drop" case would let the "othercontrol" case pass by itself.
        QFile::remove(dir.path() + QStringLiteral("/Recover.txt"));
        if (!row().IsEmpty())
            row().Delete();
        addDeal(QString::fromLatin1(c.vin));
        if (c.fault != nullptr)
            sim.fault(QString::fromLatin1(c.fault));
        QStringList messages;
        EXPECT_EQ(process->execTransmit(row(), rtTitle, messages), c.result) << c.name;
        EXPECT_EQ(field("TransactionStatus"), QStringLiteral("N")) << c.name;
        EXPECT_EQ(field("InsAgent"), kInsurer) << c.name;
        EXPECT_EQ(field("Lien1LastName"), QStringLiteral("FIRST NATIONAL BANK")) << c.name;
        EXPECT_EQ(field("TradeYear"), QStringLiteral("2019")) << c.name;
        EXPECT_EQ(recoverList().contains("10000001"), c.queued) << c.name;
        EXPECT_EQ(!messages.isEmpty(), c.messages) << c.name;
        // ASSERT ends the test here, since a case run without a session would fail for the wrong
        // reason.
        if (c.fault != nullptr) { // a reconnect for the next case
            ASSERT_EQ(host->InitCommSession(QStringLiteral("DEMO01"), smOriginateAttended), vtSuccess);
        }
    }
    EXPECT_TRUE(process->ISDEFYErrorExists(row()) == false); // the last row was never answered
}

TEST_F(TransmitTest, DefyRefusalIsRecognised)
{
    addDeal(QStringLiteral("3VWFE21C04M000001"));
    QStringList messages;
    EXPECT_EQ(process->execTransmit(row(), rtTitle, messages), TTransmitResult::Refused);
    EXPECT_TRUE(process->ISDEFYErrorExists(row()));
    // ISDEFYErrorExists is given nothing but the row, so it has to recognise the refusal without a
    // status code.
    EXPECT_EQ(field("TransStat"), QString()) << "a refused answer leaves only its message lines in the row";
}

TEST_F(TransmitTest, DroppedWidLocksTheDealAndTellsTheClerkOnce)
{
    addDeal(QStringLiteral("5YJSA1E26HF000002"));
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("dropped WID"));
    QStringList messages;
    EXPECT_EQ(process->execTransmit(row(), rtTitle, messages), TTransmitResult::Refused);
    EXPECT_EQ(field("OwnChg1"), QStringLiteral("L"));
    EXPECT_EQ(locks, 1);
    // One queued answer and one recorded box: a second notice for the same refusal would fail this
    // check.
    EXPECT_EQ(TDialogService::Instance().Shown().size(), 1);
    EXPECT_TRUE(process->IsFirstStep(row()));
}

TEST_F(TransmitTest, RefusedVerificationIsOfferedForPrintingAndLeavesNoCopy)
{
    // The answer is the clerk's button on the error box. Accepting gives two report requests,
    // printer and then window, even when the printer fails; cancelling gives none. The archive
    // copy stays only in the failed-printer case.
    const struct {
        const char* name;
        int answer;
        TReportReturnStatus printer;
        int reports;
        bool archived;
    } cases[] = {
        {"printed", mrOk, rsSuccessful, 2, false},
        {"printer failed: the copy stays", mrOk, rsFailed, 2, true},
        {"cancelled", mrCancel, rsSuccessful, 0, false},
    };
    db::Dataset& inq = *process->tblInq;
    db::Dataset& archive = *process->tblInqArc;
    inq.Open();
    int n = 0;
    for (const auto& c : cases) {
        // A fresh reference for each case, R0000001 to R0000003, because the second case leaves
        // its copy in the archive and the third must not find that one.
        const QString reference = QStringLiteral("R000000%1").arg(++n);
        inq.Append();
        // The request columns do not hold what their names suggest: the number put into MakeReq is
        // the one that the refusal message repeats below.
        const std::pair<const char*, QString> values[] = {
            {"Reference", reference},           {"TranType", QStringLiteral("DLDV")},
            {"StateCode", QStringLiteral("PA02")}, {"CompCode", QStringLiteral("DEMO01")},
            {"MakeReq", QStringLiteral("99123456")}, {"NameReq", QStringLiteral("DOE")},
            {"VINReq", QStringLiteral("JANE")},     {"DealerReq", QStringLiteral("19800101")},
            {"LicenseReq", QStringLiteral("20300101")}, {"PlateReq", QStringLiteral("PA")},
        };
        for (const auto& [name, value] : values)
            inq.FieldByName(QString::fromLatin1(name))->SetAsString(value);
        inq.Post();
        TRecordingReports reports;
        reports.printerAnswer = c.printer;
        process->Reports = &reports;
        // Answers are queued in the order in which the boxes appear: the refusal first, then the
        // printer failure where one is expected.
        TDialogService::Instance().QueueAnswer(c.answer, QStringLiteral("NO DRIVER RECORD FOUND"));
        if (c.printer == rsFailed)
            TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("did not print"));
        QStringList messages;
        EXPECT_EQ(process->execTransmit(inq, rtInquiry, messages), TTransmitResult::Refused) << c.name;
        // The recorder is local to this pass while process lives on, so the pointer is cleared
        // before the recorder goes out of scope.
        process->Reports = nullptr;
        EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0) << c.name;
        const TDialogRecord box = TDialogService::Instance().Shown().value(0);
        EXPECT_EQ(box.caption, QStringLiteral("Error")) << c.name;
        EXPECT_TRUE(box.text.contains(QStringLiteral("\rCHECK THE NUMBER"))) << "help text last: " << c.name;
        EXPECT_EQ(messages.size(), 2) << c.name << messages.join(u'|').toStdString();
        // The host's message number and kind ("0104E") are no words of the clerk's.
        EXPECT_EQ(messages.value(0).toStdString(),
                  QStringLiteral("Control %1: NO DRIVER RECORD FOUND FOR 99123456 (code 1F)").arg(reference).toStdString())
            << c.name;
        // ASSERT, because the entries are indexed next and a short list would be read past its
        // end.
        ASSERT_EQ(reports.printed.size(), c.reports) << c.name;
        if (c.reports > 0) {
            EXPECT_EQ(reports.printed[0], std::make_pair(rtpDLDV, rdsPrinter)) << c.name;
            EXPECT_EQ(reports.printed[1], std::make_pair(rtpDLDV, rdsWindow)) << c.name;
            EXPECT_EQ(reports.keys, QStringList{reference}) << c.name;
            EXPECT_EQ(reports.sources, (QList<TReportSource>{rscComm, rscCurrent})) << c.name;
        }
        archive.Open();
        EXPECT_EQ(archive.Locate(QStringLiteral("Reference"), reference), c.archived) << c.name;
        archive.Close();
        EXPECT_TRUE(inq.Locate(QStringLiteral("Reference"), reference)) << "the inquiry row is its caller's";
        // Clears the shown boxes too, so that value(0) in the next pass is that case's own first
        // box.
        TDialogService::Instance().Reset();
    }
}

TEST_F(TransmitTest, RefusedVerificationWithoutAPrintOfferIsShownAsAnError)
{
    // With this callback cleared, the refusal must still reach the clerk in a single box with the
    // same help text, but without a report.
    process->OfferRefusedPrint = nullptr;
    db::Dataset& inq = *process->tblInq;
    inq.Open();
    inq.Append();
    const std::pair<const char*, QString> values[] = {
        {"Reference", QStringLiteral("R0000009")}, {"TranType", QStringLiteral("DLDV")},
        {"StateCode", QStringLiteral("PA02")},     {"CompCode", QStringLiteral("DEMO01")},
        {"MakeReq", QStringLiteral("99123456")},   {"NameReq", QStringLiteral("DOE")},
        {"VINReq", QStringLiteral("JANE")},        {"DealerReq", QStringLiteral("19800101")},
        {"LicenseReq", QStringLiteral("20300101")}, {"PlateReq", QStringLiteral("PA")},
    };
    for (const auto& [name, value] : values)
        inq.FieldByName(QString::fromLatin1(name))->SetAsString(value);
    inq.Post();
    // The recorder is installed although no print is expected, so that an unwanted request would
    // show up in its list.
    TRecordingReports reports;
    process->Reports = &reports;
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("NO DRIVER RECORD FOUND"));
    QStringList messages;
    EXPECT_EQ(process->execTransmit(inq, rtInquiry, messages), TTransmitResult::Refused);
    process->Reports = nullptr;
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
    ASSERT_EQ(TDialogService::Instance().Shown().size(), 1);
    EXPECT_TRUE(TDialogService::Instance().Shown().value(0).text.contains(QStringLiteral("\rCHECK THE NUMBER")));
    EXPECT_TRUE(reports.printed.isEmpty()) << "nothing offers printing";
    TDialogService::Instance().Reset();
}

} // namespace
