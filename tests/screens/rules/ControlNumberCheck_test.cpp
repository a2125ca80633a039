#include "screens/rules/ControlNumberCheck.h"

#include <QSet>
#include <gtest/gtest.h>

namespace
{
// One company's rows and counter in memory; every counter move reads and writes the stored value at once.
struct Store {
    QSet<QString> rows;
    QString current; // the number the dialog's row holds
    QString counter;
    bool automatic = true;
    int moves = 0;

    TControlNumberStore ops()
    {
        TControlNumberStore s;
        s.used = [this](const QString& n) {
            for (const QString& r : rows)
                if (r.compare(n, Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        };
        s.changeKey = [this](const QString& n) {
            if (rows.contains(n))
                return false;
            current = n;
            return true;
        };
        s.automatic = [this] { return automatic; };
        s.moveCounter = [this](const std::function<QString(const QString&)>& next) {
            ++moves;
            counter = next(counter);
        };
        return s;
    }
};
} // namespace

TEST(ControlNumberCheck, CloseCheckTakesFreeNumbersAndNeverMovesTheCounterBack)
{
    const struct {
        const char* entered;
        bool automatic;
        bool accepted;
        const char* row;     // what the row holds afterwards
        const char* counter; // the company counter afterwards (was "00000500")
    } cases[] = {
        {"00000500", true, true, "00000500", "00000501"},   // the proposal: advanced one step
        {"00000720", true, true, "00000720", "00000721"},   // a free number above: the counter follows it
        {"00000120", true, true, "00000120", "00000500"},   // a free number below: the counter stays
        {"00000300", true, false, "", "00000500"},          // used
        {"ab000001", true, false, "", "00000500"},          // used, typed in another case
        {"ab000002", true, true, "AB000002", "AB000003"},   // stored upper case; letters come after digits
        {"00000720", false, true, "00000720", "00000500"},  // manual numbering: the counter is not touched
        {"00000300", false, false, "", "00000500"},
        {"   ", true, false, "", "00000500"},               // blank
        {"0000050", true, true, "0000050", "00000500"},     // shorter numbers come before longer ones
    };
    for (const auto& c : cases) {
        Store store;
        store.rows = {QStringLiteral("00000300"), QStringLiteral("AB000001")};
        store.counter = QStringLiteral("00000500");
        store.automatic = c.automatic;
        EXPECT_EQ(ConfirmControlNumber(store.ops(), QString::fromLatin1(c.entered)), c.accepted) << c.entered;
        EXPECT_EQ(store.current, QString::fromLatin1(c.row)) << c.entered;
        EXPECT_EQ(store.counter, QString::fromLatin1(c.counter)) << c.entered;
        if (!c.accepted || !c.automatic) {
            EXPECT_EQ(store.moves, 0) << "a refused or manual number never touches the counter: " << c.entered;
        }
    }
}

TEST(ControlNumberCheck, TwoWorkstationsConfirmingAtOnceLeaveTheCounterPastBoth)
{
    // Both dialogs proposed 00000500; one confirms it, the other a free number above it, in either order.
    for (const bool proposalFirst : {true, false}) {
        Store store;
        store.counter = QStringLiteral("00000500");
        const QString first = proposalFirst ? QStringLiteral("00000500") : QStringLiteral("00000510");
        const QString second = proposalFirst ? QStringLiteral("00000510") : QStringLiteral("00000500");
        EXPECT_TRUE(ConfirmControlNumber(store.ops(), first));
        store.rows << first;
        EXPECT_TRUE(ConfirmControlNumber(store.ops(), second));
        store.rows << second;
        EXPECT_EQ(store.counter, QStringLiteral("00000511")) << proposalFirst;
        EXPECT_FALSE(ConfirmControlNumber(store.ops(), first)) << "a number taken meanwhile is refused";
    }
}

TEST(ControlNumberCheck, CounterOrderFollowsTheSuccessorRule)
{
    EXPECT_LT(CompareControlNumbers(QStringLiteral("00000009"), QStringLiteral("00000010")), 0);
    EXPECT_LT(CompareControlNumbers(QStringLiteral("9999999"), QStringLiteral("10000000")), 0);
    EXPECT_EQ(CompareControlNumbers(QStringLiteral("ab12"), QStringLiteral("AB12")), 0);
    EXPECT_EQ(CounterAfterConfirm(QStringLiteral("00000500"), QStringLiteral("00000509")), QStringLiteral("00000510"));
    EXPECT_EQ(CounterAfterConfirm(QString(), QStringLiteral("A0000009")), QStringLiteral("A0000010"));
}
