#include "platform/db/RowStore.h"

#include <gtest/gtest.h>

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

} // namespace
