#include "platform/text/Cp1252.h"

#include <gtest/gtest.h>

using kyx::fromCp1252;
using kyx::toCp1252;

TEST(Cp1252, EveryByteSurvivesARoundTrip)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = fromCp1252(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(toCp1252(text), all);
}

TEST(Cp1252, DecodesTheCodePageTable)
{
    struct Case {
        unsigned char byte;
        char16_t codePoint;
    };
    const Case cases[] = {
        {0x41, u'A'},
        {0x80, 0x20AC},
        {0x85, 0x2026},
        {0x8A, 0x0160},
        {0x93, 0x201C},
        {0x99, 0x2122},
        {0x9F, 0x0178},
        {0xA0, 0x00A0},
        {0xE9, 0x00E9},
        {0xFF, 0x00FF},
        // Bytes the code page leaves undefined stay the control characters of the same value.
        {0x81, 0x0081},
        {0x8D, 0x008D},
        {0x8F, 0x008F},
        {0x90, 0x0090},
        {0x9D, 0x009D},
    };
    for (const Case& c : cases) {
        const QString text = fromCp1252(QByteArray(1, static_cast<char>(c.byte)));
        ASSERT_EQ(text.size(), 1);
        EXPECT_EQ(text.at(0).unicode(), c.codePoint) << "byte " << int(c.byte);
    }
}

TEST(Cp1252, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    EXPECT_EQ(toCp1252(QStringLiteral("Caf\u00e9 \u20ac5")), QByteArray("Caf\xe9 \x80"
                                                                        "5"));
    EXPECT_EQ(toCp1252(QStringLiteral("a\u4e2d\u0100b")), QByteArray("a??b"));
    // A character outside the Basic Multilingual Plane is one character: one '?'.
    EXPECT_EQ(toCp1252(QString::fromUtf8("x\xF0\x9F\x98\x80y")), QByteArray("x?y"));
    // C1 controls that the code page uses for other characters have no byte.
    EXPECT_EQ(toCp1252(QString(QChar(0x0080))), QByteArray("?"));
}

TEST(Cp1252, EmptyText)
{
    EXPECT_TRUE(toCp1252(QString()).isEmpty());
    EXPECT_TRUE(fromCp1252(QByteArray()).isEmpty());
}
