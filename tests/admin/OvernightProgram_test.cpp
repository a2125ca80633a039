#include "admin/OvernightProgram.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <gtest/gtest.h>

// Only the program's temporary names whose stem has a digit next to last go; everything else stays.
TEST(OvernightCleanup, DeletesOnlyNumberedTemporaryFiles)
{
    struct Case {
        const char* name;
        bool deleted;
    };
    const Case cases[] = {
        {"_QSQL12.db", true}, {"Del01.tmp", true},   {"~debit3a.txt", true}, {"Delivery.db", false},
        {"_QX.db", false},     {"Regt.db", false},    {"D1.db", false},       {"Del1", false},
        {"Del9x.a.b", true},   {"~debit.txt", false},
    };
    kyxtest::ScratchDir dir;
    for (const Case& c : cases)
        dir.write(QString::fromLatin1(c.name), "x");
    dir.write(QStringLiteral("sub/_Q12.db"), "x");
    int expected = 0;
    for (const Case& c : cases)
        expected += c.deleted ? 1 : 0;
    EXPECT_EQ(DeleteOldTemporaryFiles(dir.path()), expected);
    for (const Case& c : cases)
        EXPECT_EQ(QFileInfo::exists(dir.file(QString::fromLatin1(c.name))), !c.deleted) << c.name;
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("sub/_Q12.db"))));
}
