// The simulated ADP peer's faults that a posting test needs: an answer lost or late on its way back while the
// peer's books already hold what the request did, and a removal that never arrives.
#include "SimAdp.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

namespace
{
const QByteArray kHeader = "<StartWIP Company=\"DEMO01\" Date=\"20261214\"/>";
const QByteArray kDetail = "<TransWIP TransID=\"SIM*1*JE1001\"><Line Control=\"1\" Amount=\"2500\"/></TransWIP>";
const QByteArray kRemoval = "<PostWIP TransID=\"SIM*1*JE1001\" Action=\"Remove\"/>";
} // namespace

TEST(SimAdp, AFaultLosesOrDelaysAnAnswerButTheBooksHoldWhatCame)
{
    struct Case {
        const char* faults;
        bool headerAnswered, removalAnswered;
        int detailDelayMs;
        const char* booksAfter; // the one entry's line once header, detail and removal came; empty: removed
    };
    const int late = hostsim::SimAdp::LateAnswerMs;
    const Case cases[] = {
        {"", true, true, 0, ""},
        {"loseheader", false, true, 0, ""},
        {"latedetail", true, true, late, ""},
        {"dropremoval", true, false, 0, "SIM*1*JE1001 DEMO01 20261214 details=1 lines=1 debit=2500"},
        {"latedetail,dropremoval", true, false, late, "SIM*1*JE1001 DEMO01 20261214 details=1 lines=1 debit=2500"},
    };
    for (const Case& k : cases) {
        hostsim::SimAdp adp;
        adp.setFault(QLatin1String(k.faults));
        adp.setReplyDelay(0);
        EXPECT_EQ(!adp.answer(kHeader).isEmpty(), k.headerAnswered) << k.faults;
        EXPECT_EQ(adp.books(), QStringList{QStringLiteral("SIM*1*JE1001 DEMO01 20261214 details=0 lines=0 debit=0")})
            << k.faults;
        const QByteArray detailAnswer = adp.answer(kDetail);
        EXPECT_TRUE(detailAnswer.contains("<DebitAmt>2500</DebitAmt>")) << k.faults;
        EXPECT_EQ(adp.replyDelay(kDetail), k.detailDelayMs) << k.faults;
        EXPECT_EQ(adp.replyDelay(kHeader), 0) << k.faults;
        EXPECT_EQ(!adp.answer(kRemoval).isEmpty(), k.removalAnswered) << k.faults;
        const QStringList expected = *k.booksAfter ? QStringList{QLatin1String(k.booksAfter)} : QStringList();
        EXPECT_EQ(adp.books(), expected) << k.faults;
    }
}
