/*
 * Checks IniFile against real files in a scratch folder: a test writes bytes, reads or changes
 * them through the class, then compares the answers or the exact bytes left on disk. The byte
 * comparisons pin what reading back alone would miss, such as line order, spelling and untouched
 * blanks. The integer parser is tested by itself, without a file. Later tests turn to refused
 * writes, after which the old content must still be there, and to very large, damaged and
 * unwritable files.
 */
#include "platform/ini/IniFile.h"
#include "platform/text/SafeFile.h"
#include "support/FuzzInput.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using kyx::IniError;
using kyx::IniFile;

namespace
{

// The oddities here each serve a check: a key before any section, a repeated UserID, blanks around
// a value, a line without "=" and a second section that differs from the first only in case.
// Changing a line also changes the full expected bytes in the write and delete tests, and the seed
// of the damaged-file test.
const QByteArray kSample = "; workstation settings\r\n"
                           "orphan=before any section\r\n"
                           "[APPLICATION]\r\n"
                           "UserID = clerk1 \r\n"
                           "Path=C:\\Xoq Import\\  \r\n"
                           "Quoted=\"a b\"\r\n"
                           "Formula=a=b=c\r\n"
                           "NoValue\r\n"
                           "UserID=second\r\n"
                           "\r\n"
                           "[C123]\r\n"
                           "DUQIMPDMS=QEL\r\n"
                           "\r\n"
                           "[application]\r\n"
                           "Hidden=only in the second copy\r\n";

// GoogleTest builds a new fixture object for each test, so every test starts with its own
// ScratchDir and can reuse the name XOCONFIG.INI.
class IniFileTest : public ::testing::Test
{
protected:
    // Gives back the path to hand to IniFile. Calling it again with the same name replaces the
    // content, which is how a test plays another program changing the file.
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("XOCONFIG.INI"))
    {
        return dir.write(name, bytes);
    }
    kyxtest::ScratchDir dir;
};

} // namespace

TEST_F(IniFileTest, ReadsWithTheProfileRules)
{
    const IniFile ini(write(kSample));
    struct Case {
        const char* section;
        const char* key;
        const char* expected; // nullptr: the default
    };
    // The Path line has two blanks after its last backslash in the file; the expected value ends
    // at the backslash, and the backslashes are ordinary characters, not escapes.
    const Case cases[] = {
        {"APPLICATION", "UserID", "clerk1"}, // trimmed; the first of two keys wins
        {"application", "userid", "clerk1"}, // names ignore case
        {"APPLICATION", "Path", "C:\\Xoq Import\\"},
        {"APPLICATION", "Quoted", "\"a b\""}, // verbatim: quotes stay
        {"APPLICATION", "Formula", "a=b=c"},  // the value starts after the first "="
        {"APPLICATION", "NoValue", nullptr},  // a line without "=" has no value
        {"APPLICATION", "Hidden", nullptr},   // a second section of the same name is never read
        {"APPLICATION", "orphan", nullptr},   // lines before the first section belong to none
        {"C123", "duqimpdms", "QEL"},
        {"C123", "Missing", nullptr},
        {"Nowhere", "UserID", nullptr},
    };
    for (const Case& c : cases) {
        // The text "<def>" occurs nowhere in the sample, so getting it back can only mean that no
        // value was found.
        const QString got =
            ini.readString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QStringLiteral("<def>"));
        EXPECT_EQ(got, c.expected ? QString::fromUtf8(c.expected) : QStringLiteral("<def>"))
            << c.section << "/" << c.key;
    }
}

TEST_F(IniFileTest, MissingFileReadsDefaults)
{
    // Neither the folder nor the file exists. Each reader has to fall back without throwing: to
    // the caller's default where it takes one, otherwise to false or an empty list.
    const IniFile ini(dir.file(QStringLiteral("nothing/here.ini")));
    EXPECT_EQ(ini.readString(u"A", u"B", QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(ini.readInteger(u"A", u"B", 7), 7);
    EXPECT_FALSE(ini.sectionExists(u"A"));
    EXPECT_TRUE(ini.readSections().isEmpty());
}

TEST_F(IniFileTest, ReadsLineFeedOnlyFilesAndWindows1252)
{
    // Byte E9 is the same letter in Latin-1 and Windows-1252, but 80 is the euro sign only in the
    // latter, so this byte tells the two apart. Next is found only if the bare line feed ended the
    // line before it.
    const IniFile ini(write("[S]\nName=Caf\xe9 \x80\nNext=2\n"));
    EXPECT_EQ(ini.readString(u"S", u"Name"), QStringLiteral("Caf\u00e9 \u20ac"));
    EXPECT_EQ(ini.readInteger(u"S", u"Next", 0), 2);
}

TEST(IniInteger, ParsesDecimalAndHexadecimal)
{
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    // Hexadecimal text may fill all 32 bits and is taken as a bit pattern, so 0xFFFFFFFF gives -1,
    // while decimal text stops at 2147483647. 0x100000000 needs a 33rd bit and has no value. After
    // trimming, the whole text must be a number: "12abc" does not read as 12.
    const Case cases[] = {
        {"42", 42},
        {"-5", -5},
        {"+3", 3},
        {" 7 ", 7},
        {"0x1F", 31},
        {"0X1f", 31},
        {"-0x10", -16},
        {"0xFFFFFFFF", -1},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"0x100000000", std::nullopt},
        {"12abc", std::nullopt},
        {"", std::nullopt},
        {"0x", std::nullopt},
        {"1.5", std::nullopt},
        {"$10", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kyx::parseIniInteger(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST_F(IniFileTest, BooleansAreIntegers)
{
    // Zero, Two and Minus are asked with the opposite default, so a right answer must come from
    // the file. "yes" is no integer, so there the default decides, and asking with both defaults
    // shows it.
    const IniFile ini(write("[S]\nZero=0\nTwo=2\nMinus=-1\nWord=yes\n"));
    EXPECT_FALSE(ini.readBool(u"S", u"Zero", true));
    EXPECT_TRUE(ini.readBool(u"S", u"Two", false));
    EXPECT_TRUE(ini.readBool(u"S", u"Minus", false));
    EXPECT_TRUE(ini.readBool(u"S", u"Word", true));
    EXPECT_FALSE(ini.readBool(u"S", u"Word", false));
}

TEST_F(IniFileTest, WritesKeepOrderCommentsAndSpelling)
{
    IniFile ini(write(kSample));
    // The names are given in another case than the file's. The expected line keeps the spelling
    // UserID, but loses the blanks around "=" because the line is built anew.
    ini.writeString(u"application", u"USERID", QStringLiteral("clerk2")); // replaces the first UserID in place
    ini.writeString(u"C123", u"StoreID", QStringLiteral("S1"));           // after the section's last key
    ini.writeString(u"New", u"Key", QStringLiteral("v"));                 // a new section at the end
    // StoreID lands before the blank line that closes [C123], not after it. The Path line still
    // has its trailing blanks, as only the line written to changes.
    const QByteArray expected = "; workstation settings\r\n"
                                "orphan=before any section\r\n"
                                "[APPLICATION]\r\n"
                                "UserID=clerk2\r\n"
                                "Path=C:\\Xoq Import\\  \r\n"
                                "Quoted=\"a b\"\r\n"
                                "Formula=a=b=c\r\n"
                                "NoValue\r\n"
                                "UserID=second\r\n"
                                "\r\n"
                                "[C123]\r\n"
                                "DUQIMPDMS=QEL\r\n"
                                "StoreID=S1\r\n"
                                "\r\n"
                                "[application]\r\n"
                                "Hidden=only in the second copy\r\n"
                                "[New]\r\n"
                                "Key=v\r\n";
    EXPECT_EQ(dir.read(QStringLiteral("XOCONFIG.INI")), expected);
}

TEST_F(IniFileTest, EveryWriteIsOnDiskWhenItReturns)
{
    // No file exists yet, so the first write has to create the file, the section and the key
    // together.
    IniFile ini(dir.file(QStringLiteral("XOCONFIG.INI")));
    ini.writeString(u"APPLICATION", u"MaxLogSize", QStringLiteral("5"));
    EXPECT_EQ(dir.read(QStringLiteral("XOCONFIG.INI")), QByteArray("[APPLICATION]\r\nMaxLogSize=5\r\n"));
    // Another program changes the file: the next read sees it (nothing is cached).
    write("[APPLICATION]\r\nMaxLogSize=9\r\n");
    EXPECT_EQ(ini.readInteger(u"APPLICATION", u"MaxLogSize", 0), 9);
    // The expected bytes keep MaxLogSize=9, so this write must start from the file as it is now.
    // Starting from the 5 this object wrote earlier would undo the other program's change.
    ini.writeInteger(u"APPLICATION", u"Other", 1);
    EXPECT_EQ(dir.read(QStringLiteral("XOCONFIG.INI")), QByteArray("[APPLICATION]\r\nMaxLogSize=9\r\nOther=1\r\n"));
    // The temporary file of the write is gone.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("XOCONFIG.INI")});
}

TEST_F(IniFileTest, FindsTheFileWhateverItsCaseAndCreatesMissingFolders)
{
    // Folder and file name both differ in case from the path asked for below, so each part of the
    // path has to be matched without regard to case.
    write("[A]\r\nK=old\r\n", QStringLiteral("Sub/xoconfig.ini"));
    IniFile ini(dir.file(QStringLiteral("SUB/XOCONFIG.INI")));
    EXPECT_EQ(ini.readString(u"a", u"k"), QStringLiteral("old"));
    ini.writeString(u"A", u"K", QStringLiteral("new"));
    EXPECT_EQ(dir.read(QStringLiteral("Sub/xoconfig.ini")), QByteArray("[A]\r\nK=new\r\n"));
    // A SUB folder beside Sub would mean that the write had gone to a second file and left the old
    // settings in the first.
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("SUB"))));

    // Neither New nor Deep exists before the write. True is stored as 1, in keeping with booleans
    // being read as integers.
    IniFile fresh(dir.file(QStringLiteral("New/Deep/F.INI")));
    fresh.writeBool(u"S", u"B", true);
    EXPECT_EQ(dir.read(QStringLiteral("New/Deep/F.INI")), QByteArray("[S]\r\nB=1\r\n"));
}

TEST_F(IniFileTest, WritesWindows1252)
{
    IniFile ini(dir.file(QStringLiteral("X.INI")));
    // The "?" belongs to the text here and must be written as it is; only its use in place of a
    // character that does not fit is ruled out.
    ini.writeString(u"S", u"Name", QStringLiteral("Caf\u00e9 \u20ac ?"));
    EXPECT_EQ(dir.read(QStringLiteral("X.INI")), QByteArray("[S]\r\nName=Caf\xe9 \x80 ?\r\n"));
}

// A character the code page has no byte for is refused, named, wherever it stands; it is never stored as "?".
TEST_F(IniFileTest, ACharacterWindows1252CannotHoldIsRefusedAndNamed)
{
    const QString path = write("[S]\r\nK=old\r\n");
    IniFile ini(path);
    // The error must name the whole character: the last case takes two UTF-16 units, D83D and
    // DE00, yet is reported as the one code point U+1F600.
    const struct {
        QString character;
        const char* named;
    } cases[] = {
        {QString(QChar(0x0085)), "U+0085"}, // next line: 0x85 is the ellipsis here
        {QString(QChar(0x2028)), "U+2028"}, // line separator
        {QString(QChar(0xFEFF)), "U+FEFF"}, // byte-order mark
        {QString(QChar(0xFFFE)), "U+FFFE"},
        {QString(QChar(0x4E2D)), "U+4E2D"},
        {QString::fromUtf8("\xF0\x9F\x98\x80"), "U+1F600"}, // outside the Basic Multilingual Plane
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        // QString::trimmed counts U+0085 and U+2028 as white space, so at an end of the text they
        // could be trimmed off before being checked. The letters around the character rule that
        // out.
        const QString text = QStringLiteral("a") + c.character + u'b';
        // True only if the write throws an IniError with exactly this reason; a write that
        // returns, or an IniError with another text, gives false.
        const auto refused = [&](const std::function<void()>& write) {
            try {
                write();
            } catch (const IniError& e) {
                return e.reason() == QStringLiteral("the character %1 cannot be stored in a Windows-1252 file")
                                         .arg(QLatin1String(c.named));
            }
            return false;
        };
        // The character is tried as value, key and section name in turn, and the byte check after
        // them covers all three.
        EXPECT_TRUE(refused([&] { ini.writeString(u"S", u"K", text); }));
        EXPECT_TRUE(refused([&] { ini.writeString(u"S", text, QStringLiteral("x")); }));
        EXPECT_TRUE(refused([&] { ini.writeString(text, u"K", QStringLiteral("x")); }));
        EXPECT_EQ(dir.read(QStringLiteral("XOCONFIG.INI")), QByteArray("[S]\r\nK=old\r\n"));
    }
}

TEST_F(IniFileTest, ALineBreakInAValueCannotForgeKeys)
{
    IniFile ini(dir.file(QStringLiteral("X.INI")));
    // The CR LF pair and the lone LF each become one blank. Written unchanged, this value would
    // open a section Other with a key of its own.
    ini.writeString(u"S", u"Name", QStringLiteral("a\r\n[Other]\nInjected=1"));
    EXPECT_EQ(ini.readString(u"S", u"Name"), QStringLiteral("a [Other] Injected=1"));
    EXPECT_FALSE(ini.sectionExists(u"Other"));
    // Names are refused, not mended. A key "A=B" with the value x would read back as key A with
    // the value "B=x", since the first "=" ends the key.
    EXPECT_THROW(ini.writeString(u"S", u"A=B", QStringLiteral("x")), IniError);
    EXPECT_THROW(ini.writeString(u"S]x", u"A", QStringLiteral("x")), IniError);
    EXPECT_THROW(ini.writeString(u"S", u"A\nB", QStringLiteral("x")), IniError);
}

// The writer never writes a byte its own reader refuses: a control character in a value or a name is refused
// and the file stays as it was, readable at the next start.
TEST_F(IniFileTest, AControlCharacterIsRefusedAndTheFileStaysReadable)
{
    const QString path = write("[S]\r\nK=old\r\n");
    IniFile ini(path);
    for (const char16_t control : {u'\0', u'\x01', u'\x0b', u'\x0c', u'\x1b', u'\x1e', u'\x7f'}) {
        SCOPED_TRACE(int(control));
        // Built from a QChar so that the NUL case works too: it is an ordinary character inside a
        // QString, but would end a C string.
        const QString text = QStringLiteral("a") + QChar(control) + u'b';
        EXPECT_THROW(ini.writeString(u"S", u"K", text), IniError);
        EXPECT_THROW(ini.writeString(u"S", text, QStringLiteral("x")), IniError);
        EXPECT_THROW(ini.writeString(text, u"K", QStringLiteral("x")), IniError);
        EXPECT_EQ(dir.read(QStringLiteral("XOCONFIG.INI")), QByteArray("[S]\r\nK=old\r\n"));
        EXPECT_TRUE(ini.damage().isEmpty());
    }
    ini.writeString(u"S", u"K", QStringLiteral("a\tb")); // a tab is text the reader takes
    EXPECT_EQ(ini.readString(u"S", u"K"), QStringLiteral("a\tb"));
    EXPECT_TRUE(ini.damage().isEmpty());
}

TEST_F(IniFileTest, DeletesKeysAndSections)
{
    IniFile ini(write(kSample));
    // Only one UserID line goes, so the second one, never read until now, supplies the value.
    ini.deleteKey(u"application", u"userid"); // the first of the two
    EXPECT_EQ(ini.readString(u"APPLICATION", u"UserID"), QStringLiteral("second"));
    ini.eraseSection(u"Application"); // both copies go: the hidden one does not come to light
    EXPECT_FALSE(ini.sectionExists(u"APPLICATION"));
    EXPECT_EQ(ini.readString(u"APPLICATION", u"Hidden", QStringLiteral("gone")), QStringLiteral("gone"));
    EXPECT_EQ(ini.readString(u"C123", u"DUQIMPDMS"), QStringLiteral("QEL"));
    // Lines before the first section belong to none and survive. The blank line at the end counts
    // as part of [C123], so it stays, while the one before [C123] went with the erased section.
    EXPECT_EQ(dir.read(QStringLiteral("XOCONFIG.INI")),
              QByteArray("; workstation settings\r\norphan=before any section\r\n[C123]\r\nDUQIMPDMS=QEL\r\n\r\n"));
}

TEST_F(IniFileTest, ListsSectionsKeysAndValues)
{
    const IniFile ini(write(kSample));
    // The second copy adds no entry, and the name appears as the first copy spells it.
    EXPECT_EQ(ini.readSections(), (QStringList{QStringLiteral("APPLICATION"), QStringLiteral("C123")}));
    // Unlike section names, repeated keys are listed each time, and NoValue is listed although it
    // has no "=".
    EXPECT_EQ(ini.readSection(u"APPLICATION"),
              (QStringList{"UserID", "Path", "Quoted", "Formula", "NoValue", "UserID"}));
    EXPECT_EQ(ini.readSectionValues(u"c123"), QStringList{QStringLiteral("DUQIMPDMS=QEL")});
    // The line in the file is "UserID = clerk1 "; the list holds the trimmed key and value joined
    // again, not the raw line.
    EXPECT_EQ(ini.readSectionValues(u"APPLICATION").first(), QStringLiteral("UserID=clerk1"));
    // Existing and having a value differ: readString gives the default for this same key.
    EXPECT_TRUE(ini.valueExists(u"APPLICATION", u"novalue"));
    EXPECT_FALSE(ini.valueExists(u"APPLICATION", u"Hidden"));
    EXPECT_TRUE(ini.sectionExists(u"c123"));
}

// A file of many thousand sections, or a section of many thousand keys, is listed and erased in one pass over its
// lines: a search per line made such a file stop the program for minutes.
TEST_F(IniFileTest, ManySectionsAndKeysAreListedAndErasedInOnePass)
{
    constexpr int kCount = 50000;
    QByteArray bytes = "[Big]\r\n";
    for (int i = 0; i < kCount; ++i)
        bytes += "Key" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\r\n";
    bytes += "KEY0=repeated\r\n";
    // Each round adds a new section and one more copy of Big in another case, so erasing has to
    // remove 50001 headers spread over the whole file.
    for (int i = 0; i < kCount; ++i)
        bytes += "[S" + QByteArray::number(i) + "]\r\nK=v\r\n[big]\r\n";
    IniFile ini(write(bytes));
    // The 50000 S sections and Big, counted once for all its copies.
    EXPECT_EQ(ini.readSections().size(), kCount + 1);
    const QStringList values = ini.readSectionValues(u"BIG");
    // The 50000 keys and the repeated KEY0 line. The test has to stop here on a mismatch, because
    // the indexed reads below need a list that is long enough.
    ASSERT_EQ(values.size(), kCount + 1);
    EXPECT_EQ(values[7], QStringLiteral("Key7=7"));
    EXPECT_EQ(values.last(), QStringLiteral("KEY0=0")); // a repeated key reads as its first value
    ini.eraseSection(u"big");
    EXPECT_FALSE(ini.sectionExists(u"Big"));
    // S49999 stands between the last two copies of big, so its value shows that erasing them kept
    // what lay between.
    EXPECT_EQ(ini.readString(u"S49999", u"K"), QStringLiteral("v"));
}

TEST_F(IniFileTest, AFailedWriteSaysWhichFile)
{
    // A folder no one may create files in (also not root), and a "folder" that is a file.
    write("not a folder", QStringLiteral("plain"));
    const QString targets[] = {QStringLiteral("/proc/kyx-test/XOCONFIG.INI"),
                               dir.file(QStringLiteral("plain/XOCONFIG.INI"))};
    for (const QString& target : targets) {
        IniFile ini(target);
        try {
            ini.writeString(u"S", u"K", QStringLiteral("v"));
            // ADD_FAILURE records the failure and goes on, so the second target is still tried.
            ADD_FAILURE() << "no error for " << target.toStdString();
        } catch (const IniError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Unable to write to ") + target);
        }
    }
}

TEST_F(IniFileTest, AReadOnlyFolderRefusesTheWriteAndKeepsTheFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    const QString path = write("[S]\r\nK=old\r\n", QStringLiteral("ro/X.INI"));
    // Without write permission on the folder no new file can be made in it, while X.INI can still
    // be read.
    QFile::setPermissions(dir.file(QStringLiteral("ro")), QFile::ReadOwner | QFile::ExeOwner);
    IniFile ini(path);
    EXPECT_THROW(ini.writeString(u"S", u"K", QStringLiteral("new")), IniError);
    // Removing a file needs write permission on its folder, so this must come before the scratch
    // folder is cleaned up. EXPECT_THROW does not end the test, so the line is reached even if the
    // write was not refused.
    QFile::setPermissions(dir.file(QStringLiteral("ro")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(ini.readString(u"S", u"K"), QStringLiteral("old"));
}

// Reads of a damaged file still answer what they can; writes leave it as it is; damage() names file and line.
TEST_F(IniFileTest, RandomAndTruncatedFilesAreReadAndDamageIsNamed)
{
    int damaged = 0;
    for (const QByteArray& bytes : kyxtest::FuzzInputs(kSample)) {
        const QString path = write(bytes);
        IniFile ini(path);
        const QStringList sections = ini.readSections();
        // A section header needs a "[", so the number of these bytes is an upper bound for any
        // input, damaged or not.
        EXPECT_LE(sections.size(), bytes.count('[')); // ends, and finds no more than is there
        const QString bad = kyx::FindControlByte(bytes);
        if (bad.isEmpty())
            continue;
        ++damaged;
        // The message is the path, a blank and then the text FindControlByte gives for the same
        // bytes, so both must agree on the place.
        EXPECT_TRUE(ini.damage().startsWith(path + QLatin1Char(' ') + bad)) << ini.damage().toStdString();
        EXPECT_THROW(ini.writeString(u"APPLICATION", u"UserID", QStringLiteral("x")), IniError);
        EXPECT_EQ(dir.read(QStringLiteral("XOCONFIG.INI")), bytes);
    }
    // Without this the test could pass having checked no damage at all, if no input happened to
    // hold a control byte.
    EXPECT_GT(damaged, 0);
    EXPECT_TRUE(IniFile(write(kSample)).damage().isEmpty());
    // This text has no control byte, yet it is reported: content without a section header counts
    // as damage too.
    EXPECT_TRUE(IniFile(write("garbage without any section\r\n")).damage().contains(QStringLiteral("no section")));
}
