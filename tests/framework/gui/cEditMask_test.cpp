// Edit masks of the system's notation, translated for Qt's line edit, and the values read back through them.
#include "framework/cEditMask.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace
{

TEST(cEditMask, MasksAreTranslatedNotCopied)
{
    struct Case {
        const char* Mask;
        const char* Qt;
        bool SaveLiterals;
        QChar Blank;
    };
    const Case cases[] = {
        {"!00/00/0099;0; ", "99/99/9900; ", false, u' '}, // the digit letters swap, the trim mark goes
        {"!00/0099;0; ", "99/9900; ", false, u' '},
        {"99999\\-9999;0; ", "00000\\-0000; ", false, u' '},            // ZIP: optional digits
        {"!99/99/9900;0; ", "00/00/0099; ", false, u' '},               // date: "!" has no Qt form
        {"!\\(999\\)000-0000;0;_", "\\(000\\)999-9999;_", false, u'_'}, // telephone
        {"00000;1;_", "99999;_", true, u'_'},                           // required digits, literals saved
        {"LLL-000;1;_", "AAA-999;_", true, u'_'},
        {"LLL-000", "AAA-999;_", true, u'_'}, // no fields: literals saved, "_" blank
        {">aaaa;0;*", ">nnnn;*", false, u'*'},
        {"<>CC;0;_", "!XX;_", false, u'_'},
        {">llaa<AAcc<>CC", ">aann<NNxx!XX;_", true, u'_'},                  // case and character classes
        {"#9_0:/", "#0 9:/;_", true, u'_'},                                 // sign, blank literal, separators
        {"\\A000", "\\A999;_", true, u'_'},                                 // a literal that is a Qt letter
        {"DHBhdb[]{}N", "\\D\\H\\B\\h\\d\\b\\[\\]\\{\\}\\N;_", true, u'_'}, // Qt's mask letters as literals
        {"", "", true, u'_'},
        {";0;*", "", false, u'*'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Mask);
        const TQtEditMask m = EditMaskToQt(QString::fromLatin1(c.Mask));
        EXPECT_EQ(m.InputMask, QString::fromLatin1(c.Qt));
        EXPECT_EQ(m.SaveLiterals, c.SaveLiterals);
        EXPECT_EQ(m.Blank, c.Blank);
    }
}

TEST(cEditMask, ValueLeavesOutUnsavedLiteralsAndBlanks)
{
    struct Case {
        const char* Text;
        const char* Mask;
        const char* Value;
    };
    const Case cases[] = {
        {"07/04/2024", "!00/00/0099;0; ", "07042024"},
        {"  /  /    ", "!00/00/0099;0; ", ""},
        {"12345-6789", "99999\\-9999;1; ", "12345-6789"}, // saved literals stay
        {"17101-    ", "99999\\-9999;0; ", "17101"},      // blanks of optional digits go
        {"abc", "", "abc"},                               // no mask: the text as it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Mask);
        EXPECT_EQ(MaskedValue(QString::fromLatin1(c.Text), QString::fromLatin1(c.Mask)), QString::fromLatin1(c.Value));
    }
}

TEST(cEditMask, QtAcceptsTheTranslatedMasks)
{
    QLineEdit edit;
    edit.setInputMask(EditMaskToQt(QStringLiteral("99999\\-9999;0; ")).InputMask);
    edit.insert(QStringLiteral("171011234"));
    EXPECT_EQ(edit.text(), QStringLiteral("17101-1234"));
    EXPECT_EQ(MaskedValue(edit.displayText(), QStringLiteral("99999\\-9999;0; ")), QStringLiteral("171011234"));
    edit.setInputMask(EditMaskToQt(QStringLiteral("!\\(999\\)000-0000;0;_")).InputMask);
    edit.insert(QStringLiteral("7175551234"));
    EXPECT_EQ(edit.displayText(), QStringLiteral("(717)555-1234"));
    EXPECT_EQ(MaskedValue(edit.displayText(), QStringLiteral("!\\(999\\)000-0000;0;_")), QStringLiteral("7175551234"));
}

} // namespace
