// Every caller of the host exchange keeps the stored row as it was before the send when the host refuses the record
// or the exchange is lost: column by column, with only the host's message lines changed (the refusal's lines, or
// none when no answer came). The refusals are literal answers that carry other values than those sent.
#include "ScriptedProcess.h"
#include "processing/records/udmProcessRegt.h"
#include "processing/recovery/udmProcessBackout.h"
#include "processing/recovery/udmProcessRecovery.h"
#include "support/CountingReports.h"

#include <gtest/gtest.h>

using namespace kyx;

namespace
{

// Must equal the Control that addDeal() stores: the callers find the deal by it, the answer
// repeats it, and the test locates the row by it afterwards.
const QString kControlRowKeptOnRefusal = QStringLiteral("10000001");
const QString kReference = QStringLiteral("R0000001");
const QString kRefusal = QStringLiteral("CONTROL 10000001 IS REFUSED");
// Stored in Msg1 before the send, so that an empty Msg1 after a lost exchange proves the old line
// was cleared and not merely never there.
const QString kPrevious = QStringLiteral("AN EARLIER REFUSAL");

// A refused registration answer ("1") whose other fields differ from the deal's.
QByteArray refusedRegistration()
{
    // Each entry is section, field and text. The amounts travel in cents, so 99999 in field 14 of
    // section 1 would turn the deal's EFTAmount of 641.7 into 999.99, and 100000 in field 24 of
    // section 7 would turn Fee1 from 39 into 1000. If a caller stored any such column, the
    // comparison of the row would show it.
    return kyxtest::recordText({{1, 1, QStringLiteral("PA01")},
                                {1, 2, QStringLiteral("DEMO01")},
                                {1, 6, QStringLiteral("REGT")},
                                {1, 7, QStringLiteral("1")},
                                {1, 8, QStringLiteral("20991231")},
                                {1, 14, QStringLiteral("99999")},
                                {2, 4, QStringLiteral("SOMEONE ELSE")},
                                {4, 13, QStringLiteral("20991231")},
                                {5, 3, kControlRowKeptOnRefusal},
                                {5, 20, QStringLiteral("12345")},
                                {7, 5, QStringLiteral("ZZZ999")},
                                {7, 24, QStringLiteral("100000")},
                                {8, 1, kRefusal},
                                {9, 1, QStringLiteral("PA/DEMO01/20991231/000000/10000001/REGT/~~~~")}});
}

// The reference is the stored row's own, so the answer fits the inquiry. TitleDate would change
// from 2020-01-02 to 2099-12-31, and DMVDate, which prepare() leaves unset, would be filled; both
// a replaced and a newly filled column are thus noticed.
QByteArray refusedInquiry()
{
    return kyxtest::recordText({{1, 1, QStringLiteral("PA02")},
                                {1, 6, QStringLiteral("TINQ")},
                                {1, 7, QStringLiteral("1")},
                                {1, 8, QStringLiteral("20991231")},
                                {3, 1, kReference},
                                {4, 1, QStringLiteral("JUNKTITLE")},
                                {4, 2, QStringLiteral("20991231")},
                                {8, 1, kRefusal}});
}

// The routes into the exchange. Preliminary and Completing both run processRegt and differ only in
// the row that prepare() stores; the two inquiry callers work on inquiry tables, the others on the
// registration table.
enum class Caller { Preliminary, Completing, Backout, Recovery, Amendment, InquiryRecovery, Inquiry };

struct RefusalCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and hold only
    // characters gtest accepts there.
    const char* name;
    Caller caller;
    // True when the host drops the exchange without an answer, false when it answers with a
    // refusal.
    bool lost;
};

// One parameter is one caller with one kind of failure. prepare() stores the row that caller
// expects, run() sends it and checks that the caller itself reports failure, and the test body
// then compares the row.
class RowKeptTest : public kyxtest::ScriptedProcessTest, public ::testing::WithParamInterface<RefusalCase>
{
protected:
    void SetUp() override
    {
        // Has to come first: it creates process, which is used below, and the handler set next
        // must replace the one from the base set-up.
        ScriptedProcessTest::SetUp();
        // Dialogs are not judged here, so one without a prepared answer is let pass.
        TDialogService::Instance().SetUnansweredHandler([](const QString&) {});
        // Takes the place of the backout window: returning true with a disposition lets
        // processBack go on to the send without a user.
        process->Windows.Backout = [](TBackoutChoice& choice) {
            choice.Disposition = biRetain;
            return true;
        };
    }

    // Selects the table, the scripted answer and the key for locating the row, which have to agree
    // for each caller.
    bool inquiryTable() const
    {
        return GetParam().caller == Caller::InquiryRecovery || GetParam().caller == Caller::Inquiry;
    }

    // The row the caller works on, with an earlier refusal's message in it.
    db::Dataset& prepare()
    {
        const Caller caller = GetParam().caller;
        if (inquiryTable()) {
            // The recovery is given only a reference and no dataset, so its row has to be in
            // tblInqArc, where it is looked for; the plain inquiry is handed the dataset directly.
            db::Dataset& d = caller == Caller::Inquiry ? *process->tblInq : *process->tblInqArc;
            d.Open();
            d.Append();
            const std::pair<const char*, QString> values[] = {
                {"Id", QStringLiteral("1")},         {"Reference", kReference},
                {"TranType", QStringLiteral("TINQ")}, {"StateCode", QStringLiteral("PA02")},
                {"CompCode", QStringLiteral("DEMO01")}, {"BatchSeq", QStringLiteral("M")},
                {"VINReq", QStringLiteral("1HGCM82633A004352")}, {"TitleDate", QStringLiteral("2020-01-02")},
                {"Msg1", kPrevious},
            };
            for (const auto& [name, value] : values)
                TDatasetFields(d).setText(QString::fromLatin1(name), value);
            d.Post();
            return d;
        }
        QStringList extra{QStringLiteral("Msg1=") + kPrevious, QStringLiteral("InsEffDate=2026-11-01"),
                          QStringLiteral("Fee1=39"), QStringLiteral("EFTAmount=641.7")};
        // These extras override the defaults of addDeal(), here status N with O, which is what
        // sets this case apart from Preliminary.
        if (caller == Caller::Completing)
            extra << QStringLiteral("TransactionStatus=O") << QStringLiteral("PlateTagCode=MA") << QStringLiteral("Own1Sex=Y");
        if (caller == Caller::Backout)
            extra << QStringLiteral("TransactionStatus=P") << QStringLiteral("TransStatDesc=Pending");
        addDeal(QStringLiteral("1HGCM82633A004352"), caller == Caller::Backout ? QStringLiteral("PEND") : QStringLiteral("PRLM"),
                extra);
        return row();
    }

    // The checks in here cover only what the caller reports. Whether anything was sent, and what
    // the row holds, is left to the test body.
    void run(db::Dataset& d)
    {
        QString errors;
        QStringList messages;
        switch (GetParam().caller) {
        case Caller::Preliminary:
        case Caller::Completing: {
            // Declared before the hooks and in the same block, because hooks keep only its address
            // and it must live until processRegt returns.
            kyxtest::CountingReports reports;
            TRegtRunHooks hooks;
            hooks.Reports = &reports;
            // Answers the confirmation with a fixed 1, so the run does not depend on a user.
            hooks.ConfirmUser = [](db::Dataset&, QStringList&) { return 1; };
            QStringList controls{kControlRowKeptOnRefusal};
            processRegt(*process, controls, hooks, &messages);
            // The list is passed in with one control and is expected back empty, even though the
            // registration failed.
            EXPECT_TRUE(controls.isEmpty());
            break;
        }
        case Caller::Backout:
            EXPECT_FALSE(process->processBack(kControlRowKeptOnRefusal));
            break;
        case Caller::Recovery:
            EXPECT_NE(processRecovery(*process, kControlRowKeptOnRefusal, false, errors, false, QString()), teNone);
            break;
        case Caller::Amendment:
            // The new VIN differs from the deal's, which begins with 1HGCM, so a caller that wrote
            // the amendment into the row and left it there after the failure would be caught.
            EXPECT_NE(processAmend(*process, QStringLiteral("DEMO01"), kControlRowKeptOnRefusal,
                                   QStringLiteral("W1234567"), QStringLiteral("2HGCM82633A004352"),
                                   QStringLiteral("12.34"), QStringLiteral("NOTE"), false, errors),
                      teNone);
            break;
        case Caller::InquiryRecovery:
            EXPECT_NE(processInqRecovery(*process, kReference, false, errors), teNone);
            break;
        case Caller::Inquiry:
            // Not Accepted covers both outcomes, a refusal and an exchange whose result is
            // unknown.
            EXPECT_NE(process->execTransmit(d, rtInquiry, messages), TTransmitResult::Accepted);
            break;
        }
    }
};

TEST_P(RowKeptTest, StoredRowIsAsBeforeTheSend)
{
    // Exactly one answer is scripted, which matches the single record expected below.
    kyxtest::ScriptedHost scripted({GetParam().lost ? kyxtest::ScriptedHost::Drop()
                                                    : inquiryTable() ? refusedInquiry() : refusedRegistration()});
    useHost(scripted);
    db::Dataset& d = prepare();
    // Taken after the post, so it is the stored state. The message columns are left out because
    // they are meant to change; they are checked on their own at the end.
    const auto before = kyxtest::columnsButMessages(d);
    run(d);
    // A caller may leave the table closed or on another row, so it is reopened if needed and the
    // row is found again by its key before any column is compared.
    if (!d.Active())
        d.Open();
    ASSERT_TRUE(d.Locate(inquiryTable() ? QStringLiteral("Reference") : QStringLiteral("Control"),
                         inquiryTable() ? kReference : kControlRowKeptOnRefusal));
    // Without this check, a caller that gave up before sending would pass the comparison of the
    // row.
    EXPECT_EQ(scripted.received().size(), 1) << "one record went out";
    EXPECT_EQ(kyxtest::columnsButMessages(d), before);
    TDatasetFields fields(d);
    // The earlier message must be gone either way: replaced by the refusal's line, or cleared when
    // no answer came.
    EXPECT_EQ(fields.text(QStringLiteral("Msg1")), GetParam().lost ? QString() : kRefusal);
    // The refusal carries a single line, so the remaining message columns must be empty in both
    // cases.
    for (int i = 2; i <= 10; ++i)
        EXPECT_EQ(fields.text(QStringLiteral("Msg%1").arg(i)), QString()) << i;
}

// Seven callers, each refused and lost, make fourteen cases. A new Caller needs both entries here,
// a branch in run() and, if it uses an inquiry table, a place in inquiryTable().
INSTANTIATE_TEST_SUITE_P(
    Callers, RowKeptTest,
    ::testing::Values(RefusalCase{"PreliminaryRefused", Caller::Preliminary, false},
                      RefusalCase{"PreliminaryLost", Caller::Preliminary, true},
                      RefusalCase{"CompletingRefused", Caller::Completing, false},
                      RefusalCase{"CompletingLost", Caller::Completing, true}, RefusalCase{"BackoutRefused", Caller::Backout, false},
                      RefusalCase{"BackoutLost", Caller::Backout, true}, RefusalCase{"RecoveryRefused", Caller::Recovery, false},
                      RefusalCase{"RecoveryLost", Caller::Recovery, true}, RefusalCase{"AmendmentRefused", Caller::Amendment, false},
                      RefusalCase{"AmendmentLost", Caller::Amendment, true},
                      RefusalCase{"InquiryRecoveryRefused", Caller::InquiryRecovery, false},
                      RefusalCase{"InquiryRecoveryLost", Caller::InquiryRecovery, true},
                      RefusalCase{"InquiryRefused", Caller::Inquiry, false}, RefusalCase{"InquiryLost", Caller::Inquiry, true}),
    [](const auto& suiteCase) { return std::string(suiteCase.param.name); });

} // namespace
