// The data work of the new-transaction dialog: reserving an accepted control number against the company
// counter, and the temporary inquiries of a preload, which never outlive the preload.
#include "screens/newtrans/rules/NewTransactionSteps.h"

#include "NewTransactionFixture.h"

#include <stdexcept>

using namespace newtrans;

namespace
{

class NewTransactionStepsTest : public kyxtest::NewTransactionFixture
{
protected:
    // The lookup runs when it is called, so it sees deals posted after it was made. It captures
    // the fixture and must not outlive it.
    std::function<bool(const QString&)> exists()
    {
        return [this](const QString& control) { return process->ControlExists(control); };
    }
};

// A retake returns the counter's current number, 101, as the new offer and leaves the counter
// there, since nobody has accepted it yet. With automatic numbering off the counter stays at 100
// even though 100 was accepted. A taken number must not move it either: 777 is beyond 100 and
// would otherwise push it to 778.
TEST_F(NewTransactionStepsTest, ReservationMovesTheCounterOnlyForward)
{
    const struct {
        const char* stored;
        bool automatic;
        const char* accepted;
        const char* proposal;
        TReserveResult result;
        const char* control;
        const char* storedAfter;
    } cases[] = {
        {"100", true, "100", "100", TReserveResult::Reserved, "100", "101"},
        {"100", true, "050", "100", TReserveResult::Reserved, "050", "100"},
        {"100", true, "150", "100", TReserveResult::Reserved, "150", "151"},
        {"101", true, "100", "100", TReserveResult::Retake, "101", "101"},
        {"100", false, "100", "", TReserveResult::Reserved, "100", "100"},
        {"100", true, "777", "100", TReserveResult::Taken, "777", "100"}, // 777 is a deal already
    };
    addDeal(QStringLiteral("777"));
    for (const auto& c : cases) {
        // Every row starts from its own counter, because an earlier one may have moved it; the
        // first leaves 101 behind.
        setCounter(QLatin1String(c.stored), c.automatic);
        const TReservation r = ReserveControlNumber(session, company.get(), QLatin1String(c.accepted),
                                                    QLatin1String(c.proposal), exists());
        EXPECT_EQ(r.Result, c.result) << c.stored << " " << c.accepted;
        EXPECT_EQ(r.Control, QLatin1String(c.control)) << c.stored << " " << c.accepted;
        EXPECT_EQ(storedCounter(), QLatin1String(c.storedAfter)) << c.stored << " " << c.accepted;
    }
}

// The counter still equals the proposal, so comparing the two finds no conflict. The clash shows
// up only through the exists() lookup.
TEST_F(NewTransactionStepsTest, ANumberTakenAtAnotherWorkstationIsFoundAtReservation)
{
    // The dialog proposed 100 at activation; meanwhile another workstation posted a deal with it.
    addDeal(QStringLiteral("100"));
    const TReservation r = ReserveControlNumber(session, company.get(), QStringLiteral("100"), QStringLiteral("100"),
                                                exists());
    EXPECT_EQ(r.Result, TReserveResult::Taken);
    EXPECT_EQ(storedCounter(), QStringLiteral("100"));
}

// Hooks that do what transaction processing does, throwing at one step.
struct Steps {
    // Borrowed from the data module and set by the test before the hooks run.
    kyx::db::Dataset* inquiries = nullptr;
    // Name of the step that throws; empty lets all of them succeed.
    QString failAt;
    // Each hook records itself before it can throw, so the failing step is in the list too.
    QStringList calls;
    QStringList columnsAtSend; // the posted row as PreloadInq found it
    // The hooks capture this object, which therefore has to live until the send returns.
    TInquiryHooks hooks()
    {
        TInquiryHooks h;
        h.InitInqRecord = [this](kyx::db::Dataset& row, const QString& reference, const QString& requestor) {
            calls << QStringLiteral("init");
            if (failAt == u"init")
                throw std::runtime_error("init failed");
            row.FieldByName(QStringLiteral("Reference"))->SetAsString(reference);
            row.FieldByName(QStringLiteral("Requestor"))->SetAsString(requestor);
            // A starting value that differs from the plate request's O, so that a request written
            // before this step would be overwritten and noticed.
            row.FieldByName(QStringLiteral("TransferOption"))->SetAsString(QStringLiteral("N"));
        };
        h.PostInquiry = [this] {
            calls << QStringLiteral("post");
            // Posts before throwing, so this failure leaves a stored row to delete, whereas a
            // failing init leaves an unposted one to abandon.
            inquiries->Post();
            if (failAt == u"post")
                throw std::runtime_error("post failed");
        };
        h.PreloadInq = [this](const QString& reference) {
            calls << QStringLiteral("send ") + reference;
            EXPECT_TRUE(inquiries->Locate(QStringLiteral("Reference"), reference));
            // The order here is the order of the expected list in
            // InquirySentCarriesTheRequestAndTheDeal.
            for (const char* name : {"PlateReq", "LicenseReq", "Request", "TransferOption", "Requestor"})
                columnsAtSend << inquiries->FieldByName(QString::fromLatin1(name))->AsString();
            if (failAt == u"send")
                throw std::runtime_error("host failed");
        };
        return h;
    }
};

// Covers a row not yet posted, one just posted and one already sent, as well as success. In each
// case the table must end empty and the dataset back in browse state, ready for the next inquiry.
TEST_F(NewTransactionStepsTest, TemporaryInquiryIsGoneWhateverStepFails)
{
    const TInquiryRequest byPlate = PreloadInquiries(QStringLiteral("ABC123"), {}, {}, {}).first();
    const struct {
        const char* failAt;
        QStringList calls;
    } cases[] = {
        {"", {"init", "post", "send 12345678"}},
        {"init", {"init"}},
        {"post", {"init", "post"}},
        {"send", {"init", "post", "send 12345678"}},
    };
    for (const auto& c : cases) {
        Steps steps;
        steps.inquiries = process->tblInq.get();
        steps.failAt = QLatin1String(c.failAt);
        bool threw = false;
        try {
            SendPreloadInquiry(*process->tblInq, byPlate, QStringLiteral("12345678"), QStringLiteral("C100"),
                               steps.hooks());
        } catch (const std::runtime_error&) {
            threw = true;
        }
        // Cleaning up must not swallow the error: the caller still has to see the exception.
        EXPECT_EQ(threw, !steps.failAt.isEmpty()) << c.failAt;
        EXPECT_EQ(steps.calls, c.calls) << c.failAt;
        EXPECT_EQ(count(QStringLiteral("Inquiry.db")), 0) << c.failAt;
        EXPECT_EQ(process->tblInq->State(), kyx::db::dsBrowse) << c.failAt;
    }
}

TEST_F(NewTransactionStepsTest, InquirySentCarriesTheRequestAndTheDeal)
{
    Steps steps;
    steps.inquiries = process->tblInq.get();
    // 12345678 is the reference the row is located by, and C100 the deal's control, which ends up
    // in Requestor.
    SendPreloadInquiry(*process->tblInq, PreloadInquiries(QStringLiteral("ABC123"), {}, {}, {}).first(),
                       QStringLiteral("12345678"), QStringLiteral("C100"), steps.hooks());
    // The transfer option is the request's, not the one a new inquiry starts with.
    EXPECT_EQ(steps.columnsAtSend, QStringList({"P", "ABC123", "ABC123", "O", "C100"}));
}

} // namespace
