// The papers an accepted registration prints, in order, against a report service that records its calls.
#include "Lib/encryption/CDVEncBase.h"
#include "RecordTables.h"
#include "processing/records/ProcessModule.h"
#include "processing/records/udmProcess.h"
#include "processing/records/udmProcessCertificates.h"

#include <gtest/gtest.h>
#include <set>
#include <stdexcept>

using namespace kyx;
using kyx::db::Session;

namespace
{

// One print request as the service received it. The defaulted comparison lets a test compare whole
// lists with one EXPECT_EQ, so a paper out of order, a wrong copy count or a wrong page number
// fails just as a missing paper does.
struct TCall {
    TReportType type;
    int copies, page, pages;
    bool operator==(const TCall&) const = default;
};

// Stands in for the printer: nothing is printed, and each request is kept for the test to compare.
// The answers are steered through failOn, unbuilt and failed, which a test sets before it calls
// DoPrintReports. The lists grow over the life of the object, so a test that wants fresh lists
// makes a new one.
class TRecordingReports : public IReportService
{
public:
    void setReportSource(TReportSource source) override { sources.push_back(source); }
    TReportReturnStatus executeReport(TReportType type, const QStringList& k, const QStringList*, TReportDestination d,
                                      int copies, int pageIdx, int pageMax, QWidget*) override
    {
        EXPECT_EQ(d, rdsPrinter);
        // Overwritten by each request, so a test sees the keys of the last paper only.
        keys = k;
        // Recorded before the throw and before the answer is chosen, so a paper that fails or
        // throws still counts as tried.
        calls.push_back({type, copies, pageIdx, pageMax});
        if (type == failOn)
            throw std::runtime_error("printer gone");
        // Both sets give the same rsFailed; only hasReport tells a paper without a report from one
        // that really failed.
        return unbuilt.count(type) != 0 || failed.count(type) != 0 ? rsFailed : rsSuccessful;
    }
    TDealerInfo dealerInfo() const override { return {}; }
    bool hasReport(TReportType type) const override { return unbuilt.count(type) == 0; }

    std::vector<TCall> calls;
    std::vector<TReportSource> sources;
    QStringList keys;
    // With rtpNone no paper of these tests matches, so nothing is thrown unless a test names a
    // type.
    TReportType failOn = rtpNone;
    std::set<TReportType> unbuilt, failed; // answered rsFailed: without a report in this build / a real failure
};

class CertificatesTest : public ::testing::Test
{
protected:
    // The tables have to exist before openProcess, which opens the registration table at once.
    void SetUp() override
    {
        session.OpenDatabase(Session::dbCompany, dir.path());
        kyxtest::createProcessTables(session);
        process = kyxtest::openProcess(session, encryptor);
    }

    // Fills a new registration row with the columns that choose the papers: deal kind, number of
    // duplicate cards, weight-change mark and amendment mark. The row is never posted. Each call
    // returns the same dataset, so a new deal replaces the one before it.
    db::Dataset& deal(const char* tag, const char* cards, const char* weight, const char* sex = "")
    {
        db::Dataset& t = *process->tblRegT;
        // The row of the previous case is still being edited; cancelling drops it instead of
        // letting it reach the table.
        if (t.State() != db::dsBrowse)
            t.Cancel();
        t.Append();
        t.FieldByName(QStringLiteral("PlateTagCode"))->SetAsString(QString::fromLatin1(tag));
        t.FieldByName(QStringLiteral("EmisTestType"))->SetAsString(QString::fromLatin1(cards));
        t.FieldByName(QStringLiteral("InsType"))->SetAsString(QString::fromLatin1(weight));
        t.FieldByName(QStringLiteral("Own1Sex"))->SetAsString(QString::fromLatin1(sex));
        return t;
    }

    // Members are destroyed in reverse order, so the module goes before the encryptor and the
    // session it was given pointers to, and the folder goes last.
    kyxtest::ScratchDir dir;
    Session session;
    TCDVEncBase encryptor;
    std::unique_ptr<TdmProcess> process;
};

// Certificate and duplicate cards share one page count: two cards make 1 + 2 = 3 pages, with the
// certificate as 1 of 3 and the cards as 2 and 3 of 3. The pull ticket and the MV-1005 form count
// as 1 of 1, even where the form comes between certificate and card. A card column that is blank
// or no number gives no cards. An amendment prints its certificate alone, although its row asks
// for three cards and a weight change and its settings ask for duplicates.
TEST_F(CertificatesTest, PapersFollowTheDealAndTheSettings)
{
    const TCertificateSettings standard{};
    // In the expected lists these settings leave out the pull ticket and add a duplicate
    // certificate in two copies, the last value.
    const TCertificateSettings dupsOnly{false, 1, true, 2};
    const struct {
        const char* name;
        const char* tag;
        const char* cards;
        const char* weight;
        const char* sex;
        TCertificateSettings settings;
        std::vector<TCall> expected;
    } cases[] = {
        {"two cards",
         "NT",
         "2",
         "",
         "",
         standard,
         {{rtpPullTicket, 1, 1, 1}, {rtpCertificate, 1, 1, 3}, {rtpDuplicate, 1, 2, 3}, {rtpDuplicate, 1, 3, 3}}},
        {"in transit, weight change",
         "NR",
         "1",
         "Y",
         "",
         standard,
         {{rtpPullTicket, 1, 1, 1}, {rtpITCertificate, 1, 1, 2}, {rptMV_1005, 1, 1, 1}, {rtpITDuplicate, 1, 2, 2}}},
        {"duplicate certificates", "NT", "x", "", "", dupsOnly, {{rtpCertificate, 1, 1, 1}, {rtpDupCert, 2, 1, 1}}},
        {"in-transit duplicate certificates",
         "NR",
         "",
         "",
         "",
         dupsOnly,
         {{rtpITCertificate, 1, 1, 1}, {rtpITDupCert, 2, 1, 1}}},
        {"amendment", "MA", "3", "Y", "", dupsOnly, {{rtpAmendedCertificate, 1, 1, 1}}},
        // The column holds one character: a lone minus sign is no number of cards.
        {"a minus sign for cards", "NT", "-", "", "", TCertificateSettings{false, 1, false, 1}, {{rtpCertificate, 1, 1, 1}}},
    };
    for (const auto& c : cases) {
        TRecordingReports reports;
        EXPECT_TRUE(DoPrintReports(reports, *process, &deal(c.tag, c.cards, c.weight, c.sex),
                                   QStringLiteral("10000001"), false, c.settings))
            << c.name;
        EXPECT_EQ(reports.calls, c.expected) << c.name;
        // The source is switched to rscComm once for the whole run and set back to rscCurrent at
        // the end, not once for each paper.
        EXPECT_EQ(reports.sources, (std::vector<TReportSource>{rscComm, rscCurrent})) << c.name;
        EXPECT_EQ(reports.keys, QStringList{QStringLiteral("10000001")}) << c.name;
    }
}

// Without a row there is no deal kind to go by, so all three kinds of certificate are requested.
// The comma list is split into keys, and each report gets the whole list in one request rather
// than one request for each WID.
TEST_F(CertificatesTest, WidListPrintsItsThreeCertificates)
{
    TRecordingReports reports;
    EXPECT_TRUE(DoPrintReports(reports, *process, nullptr, QStringLiteral("A1,B2"), true, {}));
    EXPECT_EQ(reports.calls,
              (std::vector<TCall>{
                  {rtpITCertificateWID, 1, 1, 1}, {rtpAmendedCertificateWID, 1, 1, 1}, {rtpCertificateWID, 1, 1, 1}}));
    EXPECT_EQ(reports.keys, (QStringList{QStringLiteral("A1"), QStringLiteral("B2")}));
}

// Every paper is tried on its own. A paper this build has no report for does not make the run fail; a paper
// that failed to print does, and the ones after it are still tried.
TEST_F(CertificatesTest, EachPaperIsTriedOnItsOwnAndOnlyARealFailureFailsTheRun)
{
    // The papers of an NT deal with one card and a weight change. The list is the same for each
    // case below, because a failure neither stops the run nor renumbers the pages.
    const std::vector<TCall> all{
        {rtpPullTicket, 1, 1, 1}, {rtpCertificate, 1, 1, 2}, {rptMV_1005, 1, 1, 1}, {rtpDuplicate, 1, 2, 2}};
    // The last case is the exception to the rule for unbuilt papers: without the deal's own
    // certificate the run counts as failed, even though nothing went wrong at the printer.
    const struct {
        const char* name;
        std::set<TReportType> unbuilt, failed;
        bool printed;
    } cases[] = {
        {"the pull ticket is not built", {rtpPullTicket}, {}, true},
        {"the pull ticket and the MV-1005 form are not built", {rtpPullTicket, rptMV_1005}, {}, true},
        {"the certificate failed", {rtpPullTicket}, {rtpCertificate}, false},
        {"the pull ticket failed", {}, {rtpPullTicket}, false},
        {"the duplicate card failed", {rptMV_1005}, {rtpDuplicate}, false},
        {"the deal's certificate is not built", {rtpCertificate}, {}, false},
    };
    for (const auto& c : cases) {
        TRecordingReports reports;
        reports.unbuilt = c.unbuilt;
        reports.failed = c.failed;
        EXPECT_EQ(DoPrintReports(reports, *process, &deal("NT", "1", "Y"), QStringLiteral("10000001"), false, {}),
                  c.printed)
            << c.name;
        EXPECT_EQ(reports.calls, all) << c.name;
        EXPECT_EQ(reports.sources, (std::vector<TReportSource>{rscComm, rscCurrent})) << c.name;
    }
}

// Unlike the certificate of a single deal, an unbuilt one in a WID list does not fail the run.
TEST_F(CertificatesTest, AnUnbuiltCertificateOfAWidListIsSkipped)
{
    TRecordingReports reports;
    reports.unbuilt = {rtpITCertificateWID, rtpAmendedCertificateWID};
    EXPECT_TRUE(DoPrintReports(reports, *process, nullptr, QStringLiteral("A1,B2"), true, {}));
    // Three requests show that the two unbuilt certificates were still tried.
    EXPECT_EQ(reports.calls.size(), 3u);
    // The two unbuilt types stay set, so the false result below comes from the real failure of the
    // third.
    reports.failed = {rtpCertificateWID};
    EXPECT_FALSE(DoPrintReports(reports, *process, nullptr, QStringLiteral("A1,B2"), true, {}));
}

// An exception, unlike an rsFailed answer, ends the run: the pull ticket and the certificate make
// two calls, and the card is not reached. The source must still return to rscCurrent, or later
// reports would go on reading from rscComm.
TEST_F(CertificatesTest, AReportErrorPassesOnAfterTheSourceIsSetBack)
{
    TRecordingReports reports;
    reports.failOn = rtpCertificate;
    EXPECT_THROW(DoPrintReports(reports, *process, &deal("NT", "1", ""), QStringLiteral("1"), false, {}),
                 std::runtime_error);
    EXPECT_EQ(reports.sources, (std::vector<TReportSource>{rscComm, rscCurrent}));
    EXPECT_EQ(reports.calls.size(), 2u);
}

} // namespace
