#include "platform/db/RowStore.h"

#include <gtest/gtest.h>
#include <map>

using namespace kyx::db;

namespace
{

RowBlob Row(int i)
{
    return RowBlob::FromValues({qlonglong(i), QStringLiteral("row %1").arg(i), QVariant()});
}

TEST(RowStore, RowsMovedOutOfMemoryComeBackAsTheyWereAndChangedRowsStay)
{
    RowStore store;
    const int count = int(RowStore::kHeldRows) * 3;
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(store.Add(Row(i), true), i);
    const qint64 inserted = store.Add(Row(-1), false);
    store.Set(5, Row(5000));
    for (int i = count - 1; i >= 0; i -= 7) // backwards and out of order, so rows come back from disk
        EXPECT_EQ(store.Get(i), i == 5 ? Row(5000) : Row(i)) << i;
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(store.Get(i).Value(1).toString(),
                  i == 5 ? QStringLiteral("row 5000") : QStringLiteral("row %1").arg(i));
    EXPECT_EQ(store.Get(inserted), Row(-1));
    EXPECT_FALSE(store.FromResult(inserted));
    EXPECT_TRUE(store.Get(count + 10).IsEmpty());
    store.Clear();
    EXPECT_EQ(store.Size(), 0);
}

TEST(RowStore, RowsWithAKeyLeaveMemoryWithoutTheScratchFileAndComeBackAsTheirSourceHasThem)
{
    RowStore store;
    std::map<qint64, RowBlob> source; // the table the rows were read from, by key
    QList<qint64> asked;
    store.SetReader([&](qint64 key) {
        asked << key;
        const auto it = source.find(key);
        return it == source.end() ? RowBlob() : it->second;
    });
    const int count = int(RowStore::kHeldRows) * 2;
    for (int i = 0; i < count; ++i) {
        source[1000 + i] = Row(i);
        EXPECT_EQ(store.AddKeyed(Row(i), 1000 + i), i);
    }
    store.Set(5, Row(5000));                         // changed in a cache: kept in memory
    source[1003] = Row(3000);                        // changed in the table since it was read
    source.erase(1004);                              // deleted since
    EXPECT_EQ(store.Get(count - 1), Row(count - 1)); // still in memory: not read again
    EXPECT_EQ(store.Get(3), Row(3000));
    EXPECT_TRUE(store.Get(4).IsEmpty());
    EXPECT_EQ(store.Get(5), Row(5000));
    EXPECT_EQ(store.Get(0), Row(0));
    EXPECT_EQ(asked, (QList<qint64>{1003, 1004, 1000}));
    EXPECT_EQ(store.ScratchBytes(), 0);
    EXPECT_TRUE(store.FromResult(3));
}

} // namespace
