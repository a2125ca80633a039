// The simulated ADP peer: the faults a posting test needs (an answer lost or late on its way back while the peer's
// books already hold what the request did, and a removal that never arrives), and its books: a peer started again
// on the books file of an earlier one holds the same entries and answers for them as the earlier one did, and
// opens new entries under numbers of their own.
#include "SimAdp.h"
#include "support/QStringPrinter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
const QByteArray kHeader = "<StartWIP Company=\"DEMO01\" Date=\"20261214\"/>";
const QByteArray kDetail = "<TransWIP TransID=\"SIM*1*JE1001\"><Line Control=\"1\" Amount=\"2500\"/></TransWIP>";
const QByteArray kRemoval = "<PostWIP TransID=\"SIM*1*JE1001\" Action=\"Remove\"/>";

QByteArray Ask(hostsim::SimAdp& peer, const QString& document)
{
    return peer.answer(document.toUtf8());
}

QString Opened(const QByteArray& answer)
{
    const qsizetype at = answer.indexOf("TransID=\"");
    return at < 0 ? QString() : QString::fromUtf8(answer.mid(at + 9).split('"').first());
}

QString ErrWip(const QString& transId)
{
    return QStringLiteral("<ErrWIP TransID=\"%1\"/>").arg(transId);
}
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

TEST(SimAdp, APeerStartedOnTheBooksOfAnEarlierOneHoldsItsEntries)
{
    const kyxtest::ScratchDir dir;
    const QString books = dir.file(QStringLiteral("books"));
    QStringList held;       // the first peer's books when it ended
    QStringList ids;        // of an entry cut short after its detail, one with no detail, one posted
    QList<QByteArray> told; // what the first peer answered for each of them
    {
        hostsim::SimAdp first;
        first.setBooksFile(books);
        // An entry cut short after its detail, with an error in it; one with no detail yet; one posted.
        const QString detailed = Opened(Ask(first, QStringLiteral("<StartWIP Company=\"DEMO01\" Date=\"20260309\"/>")));
        ASSERT_FALSE(detailed.isEmpty());
        Ask(first, QStringLiteral("<TransWIP TransID=\"%1\"><Line Control=\"C1\" Amount=\"1500\"/>"
                                  "<Line Control=\"C 2\" Amount=\"0\"/></TransWIP>")
                       .arg(detailed));
        const QString bare = Opened(Ask(first, QStringLiteral("<StartWIP Company=\"DEMO01\" Date=\"20260310\"/>")));
        const QString posted = Opened(Ask(first, QStringLiteral("<StartWIP Company=\"DEMO01\" Date=\"20260311\"/>")));
        Ask(first, QStringLiteral("<PostWIP TransID=\"%1\"/>").arg(posted));
        held = first.books();
        ASSERT_EQ(held.size(), 2) << held.join(u'|').toStdString();
        ids = {detailed, bare, posted};
        for (const QString& id : ids)
            told << Ask(first, ErrWip(id));
        ASSERT_TRUE(told.at(0).contains("<ErrCnt>1</ErrCnt><CreditAmt>-1500</CreditAmt>")) << told.at(0).constData();
        ASSERT_TRUE(told.at(1).contains("<RtnCode>0</RtnCode><Detail>N</Detail>")) << told.at(1).constData();
        ASSERT_TRUE(told.at(2).contains("<RtnCode>9</RtnCode>")) << told.at(2).constData();
    }
    hostsim::SimAdp again;
    again.setBooksFile(books);
    EXPECT_EQ(again.books().join(u'|').toStdString(), held.join(u'|').toStdString());
    for (int i = 0; i < ids.size(); ++i)
        EXPECT_EQ(Ask(again, ErrWip(ids.at(i))).toStdString(), told.at(i).toStdString()) << ids.at(i).toStdString();
    // A new entry takes a number none of the earlier peer's entries had.
    const QString next = Opened(Ask(again, QStringLiteral("<StartWIP Company=\"DEMO01\" Date=\"20260312\"/>")));
    EXPECT_FALSE(next.isEmpty());
    EXPECT_FALSE(ids.contains(next)) << next.toStdString();
    EXPECT_EQ(again.books().size(), 3);
}
