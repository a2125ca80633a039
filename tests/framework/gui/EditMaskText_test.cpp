/*
 * Checks the translation of a mask of three fields parted by semicolons (pattern, save flag, blank
 * character) into a Qt input mask and a flag, and the reduction of a masked text to its value.
 */
#include "framework/gui/EditMaskText.h"

#include <gtest/gtest.h>

TEST(EditMaskText, MasksAreTranslatedNotCopied)
{
    struct Case {
        const char* system;
        const char* qt;
        bool save;
    } cases[] = {
        {"!00/00/0099;0; ", "99/99/9900; ", false}, // the digit letters swap, the trim mark goes
        {"!00/0099;0; ", "99/9900; ", false},
        {"99999\\-9999;0; ", "00000-0000; ", false},
        {"LLL-000;1;_", "AAA-999;_", true},
        {">aaaa;0;*", ">nnnn;*", false},
        {"<>CC;0;_", "!XX;_", false},
        {"\\A000", "\\A999;_", true}, // a literal that is a Qt letter stays a literal
        {"", "", true},
    };
    // The last two masks show the defaults: a pattern without further fields gets the blank "_"
    // and saves its literals, while an empty mask stays empty and gets no ";_".
    for (const Case& c : cases) {
        const TQtEditMask m = EditMaskToQt(QString::fromLatin1(c.system));
        EXPECT_EQ(m.InputMask, QString::fromLatin1(c.qt)) << c.system;
        EXPECT_EQ(m.SaveLiterals, c.save) << c.system;
    }
}

TEST(EditMaskText, ValueLeavesOutUnsavedLiteralsAndBlanks)
{
    EXPECT_EQ(MaskedValue(QStringLiteral("07/04/2024"), QStringLiteral("!00/00/0099;0; ")), QStringLiteral("07042024"));
    // An unfilled date gives an empty value: the slashes go as unsaved literals, the spaces as
    // blanks.
    EXPECT_EQ(MaskedValue(QStringLiteral("  /  /    "), QStringLiteral("!00/00/0099;0; ")), QString());
    EXPECT_EQ(MaskedValue(QStringLiteral("12345-6789"), QStringLiteral("99999\\-9999;1; ")),
              QStringLiteral("12345-6789"));
    EXPECT_EQ(MaskedValue(QStringLiteral("abc"), QString()), QStringLiteral("abc"));
}
