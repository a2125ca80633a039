#pragma once
// What the clerk is told a restore kept of the replaced data, in the case both engines' suites make: since the
// backup three registration numbers were issued for company 1 and one for company 2, 03/07 and 03/09 were posted
// to the dealer's system and 03/10 was tried and refused.
#include <QString>
#include <gtest/gtest.h>

namespace admintest
{
inline void ExpectCarriedOverNamed(const QString& said)
{
    for (const char* named : {"the registration control number of company 1: A0103 (the archive had A0100)",
                              "the registration control number of company 2: B0010 (the archive had B0009)",
                              "the posting of 03/07/2026 to the dealer's system (Posted to WIP)",
                              "the posting of 03/09/2026 to the dealer's system (Posted to WIP)"})
        EXPECT_TRUE(said.contains(QLatin1String(named))) << named << "\n" << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("03/10/2026"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("inquiry"))) << said.toStdString();
}
} // namespace admintest
