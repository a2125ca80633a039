/*
 * Checks typed reading and writing of INI values through TXOQIniFile, and how the file behind it
 * is named and found. Each value is stored as text in a fixed format for its type, and text that
 * does not fit the type asked for gives the caller's default. ConfigINI() hands out one shared
 * object whose path is settled when it is made, so a change of data folder or program path needs
 * ReleaseConfigINI() before it counts. The fixture's ini(), stored() and iniBytes() go round that
 * object to the file itself. The last test covers the serial day numbers that date-time values may
 * be given as.
 */
#include "WorkstationFixture.h"
#include "framework/cIniFiles.h"

#include <QMetaType>

using kyx::Currency;

namespace
{

QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// One row of the read table: the text in the file, the type it is read as, the default handed in
// and the answer wanted.
struct ReadCase {
    const char* name;
    TIniValueType type;
    const char* stored; // nullptr: key missing
    // The default may be of another type than the one read: a Boolean for an integer, or a serial
    // day number for a date-time.
    QVariant def;
    QVariant expected;
};

// Currency is not one of Qt's own types, so its text is taken from the class itself for the
// failure messages.
QString describe(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>().toString();
    return v.toString();
}

} // namespace

class IniFilesTest : public WorkstationFixture
{
};

TEST_F(IniFilesTest, TypedReadsFollowTheTable)
{
    const Currency c1234 = *Currency::fromString(QStringLiteral("12.34"));
    const Currency c5 = Currency::fromWhole(5);
    // The whole text has to fit the type, so "4x2" and "1,5" give the default instead of 4 or 1. A
    // Boolean default read as an integer becomes -1 for true and 0 for false. For a Boolean, an
    // integer other than 0, such as 5, is true, but "yes" is garbage. An empty string is a stored
    // value and does not give the default, and blanks around a string are dropped. Dates are month
    // first, and 02/30 is refused instead of moved into March.
    const ReadCase cases[] = {
        {"int present", itInteger, "42", 7, 42},
        {"int hexadecimal", itInteger, "0x10", 7, 16},
        {"int missing", itInteger, nullptr, 7, 7},
        {"int garbage", itInteger, "4x2", 7, 7},
        {"int missing, Boolean default true", itInteger, nullptr, true, -1},
        {"int missing, Boolean default false", itInteger, nullptr, false, 0},
        {"int garbage, Boolean default true", itInteger, "abc", true, -1},
        {"bool one", itBoolean, "1", false, true},
        {"bool zero", itBoolean, "0", true, false},
        {"bool other integer", itBoolean, "5", false, true},
        {"bool missing", itBoolean, nullptr, true, true},
        {"bool garbage", itBoolean, "yes", false, false},
        {"string present", itString, "  two words  ", QStringLiteral("d"), QStringLiteral("two words")},
        {"string empty", itString, "", QStringLiteral("d"), QString()},
        {"string missing", itString, nullptr, QStringLiteral("d"), QStringLiteral("d")},
        {"float present", itFloat, "1.5", 2.25, 1.5},
        {"float missing", itFloat, nullptr, 2.25, 2.25},
        {"float garbage", itFloat, "1,5", 2.25, 2.25},
        {"currency present", itCurrency, "12.34", QVariant::fromValue(c5), QVariant::fromValue(c1234)},
        {"currency missing", itCurrency, nullptr, QVariant::fromValue(c5), QVariant::fromValue(c5)},
        {"currency garbage", itCurrency, "12.3.4", QVariant::fromValue(c5), QVariant::fromValue(c5)},
        {"date present", itDate, "03/07/2024", QDate(2000, 1, 1), QDate(2024, 3, 7)},
        {"date without zeros", itDate, "3/7/2024", QDate(2000, 1, 1), QDate(2024, 3, 7)},
        {"date missing", itDate, nullptr, QDate(2000, 1, 1), QDate(2000, 1, 1)},
        {"date garbage", itDate, "2024-03-07", QDate(2000, 1, 1), QDate(2000, 1, 1)},
        {"date impossible", itDate, "02/30/2024", QDate(2000, 1, 1), QDate(2000, 1, 1)},
        {"time twelve-hour", itTime, "01:05:09 PM", QTime(8, 0), QTime(13, 5, 9)},
        {"time short", itTime, "1:05 am", QTime(8, 0), QTime(1, 5)},
        {"time 24-hour", itTime, "13:05", QTime(8, 0), QTime(13, 5)},
        {"time missing", itTime, nullptr, QTime(8, 0), QTime(8, 0)},
        {"time garbage", itTime, "noon", QTime(8, 0), QTime(8, 0)},
        {"date-time present", itDateTime, "03/07/2024 01:05:09 AM", at(2000, 1, 1), at(2024, 3, 7, 1, 5, 9)},
        {"date-time at midnight", itDateTime, "03/07/2024", at(2000, 1, 1), at(2024, 3, 7)},
        {"date-time missing", itDateTime, nullptr, at(2000, 1, 1), at(2000, 1, 1)},
        {"date-time missing, day -1", itDateTime, nullptr, -1.0, at(1899, 12, 29)},
        {"date-time garbage", itDateTime, "03/07/2024 soon", at(2000, 1, 1), at(2000, 1, 1)},
    };
    for (const ReadCase& c : cases) {
        kyx::IniFile file = ini();
        // Emptying the section first makes a row with a null text read a key that is really
        // missing, not the one left by the row before.
        file.eraseSection(u"APPLICATION");
        if (c.stored)
            file.writeString(u"APPLICATION", u"Key", QString::fromUtf8(c.stored));
        // The text was written through a separate IniFile, so this passes only if the shared
        // object looks at the file again and does not answer from values it read earlier.
        const QVariant got = ConfigINI().GetValue(QStringLiteral("Key"), c.type, c.def);
        EXPECT_EQ(got, c.expected) << c.name << ": got " << describe(got).toStdString();
        // Falling back to the default, even because of garbage, does not set the error flag.
        EXPECT_FALSE(ConfigINI().Error());
    }
}

TEST_F(IniFilesTest, TypedWritesUseTheFixedFormats)
{
    struct WriteCase {
        TIniValueType type;
        QVariant value;
        const char* text;
        // What the text reads back as, which is not always the value written: true stored as an
        // integer comes back as -1, and the serial number 0.0 as a date-time.
        QVariant readBack;
    };
    const QVariant c125 = QVariant::fromValue(*Currency::fromString(QStringLiteral("12.50")));
    // Minus five cents has a whole part of zero, so the sign must not be taken from that part
    // alone: the text is "-0.05".
    const QVariant cMinus5 = QVariant::fromValue(Currency::fromCents(-5));
    // The same true is "-1" as an integer and "1" as a Boolean. Currency drops closing zeros,
    // 12.50 becoming "12.5". A time always carries its seconds, and five past midnight is
    // "12:05:00 AM". A date-time at midnight is written as the date alone, which reads back as
    // midnight.
    const WriteCase cases[] = {
        {itInteger, 42, "42", 42},
        {itInteger, true, "-1", -1},
        {itBoolean, true, "1", true},
        {itBoolean, false, "0", false},
        {itString, QStringLiteral("a b"), "a b", QStringLiteral("a b")},
        {itFloat, 1.5, "1.5", 1.5},
        {itCurrency, c125, "12.5", c125},
        {itCurrency, cMinus5, "-0.05", cMinus5},
        {itDate, QDate(2024, 3, 7), "03/07/2024", QDate(2024, 3, 7)},
        {itTime, QTime(13, 5, 9), "01:05:09 PM", QTime(13, 5, 9)},
        {itTime, QTime(0, 5), "12:05:00 AM", QTime(0, 5)},
        {itDateTime, at(2024, 3, 7), "03/07/2024", at(2024, 3, 7)},
        {itDateTime, at(2024, 3, 7, 13, 5, 9), "03/07/2024 01:05:09 PM", at(2024, 3, 7, 13, 5, 9)},
        {itDateTime, 0.0, "12/30/1899", at(1899, 12, 30)},
    };
    for (const WriteCase& c : cases) {
        ConfigINI().SetValue(QStringLiteral("Key"), c.value, c.type);
        EXPECT_EQ(stored(QStringLiteral("Key")), QString::fromUtf8(c.text)) << c.text;
        const QVariant back = ConfigINI().GetValue(QStringLiteral("Key"), c.type, QVariant());
        EXPECT_EQ(back, c.readBack) << c.text << ": read back " << describe(back).toStdString();
    }
}

TEST_F(IniFilesTest, EmptyPathIsTheApplicationSection)
{
    ConfigINI().WriteInteger(QStringLiteral("A"), 1);
    // Section names are matched without regard to case, so this lands in the [APPLICATION] made by
    // the line before.
    ConfigINI().WriteInteger(QStringLiteral("B"), 2, QStringLiteral("application"));
    ConfigINI().WriteInteger(QStringLiteral("A"), 3, QStringLiteral("C123"));
    // The two keys named A stay apart, each in its own section, and the lines end in CR LF.
    EXPECT_EQ(iniBytes(), QByteArray("[APPLICATION]\r\nA=1\r\nB=2\r\n[C123]\r\nA=3\r\n"));
    EXPECT_EQ(ConfigINI().ReadInteger(QStringLiteral("B"), 0), 2);
    EXPECT_EQ(ConfigINI().ReadInteger(QStringLiteral("A"), 0, QStringLiteral("c123")), 3);
}

TEST_F(IniFilesTest, ClearValueRemovesTheKeyOfTheGivenSection)
{
    writeIni("[APPLICATION]\r\nNextDailyProcessingTime=x\r\n[C1]\r\nNextDailyProcessingTime=y\r\n");
    EXPECT_TRUE(ConfigINI().ClearValue(QStringLiteral("NextDailyProcessingTime"), QStringLiteral("C1")));
    // The flag is set here although the key was removed. The return value is what tells whether
    // there was a key to clear.
    EXPECT_TRUE(ConfigINI().Error());
    EXPECT_EQ(stored(QStringLiteral("NextDailyProcessingTime")), QStringLiteral("x"));
    EXPECT_TRUE(ConfigINI().ClearValue(QStringLiteral("NextDailyProcessingTime")));
    EXPECT_FALSE(ConfigINI().ClearValue(QStringLiteral("NextDailyProcessingTime")));
    // Clearing the last key of a section leaves its heading in the file.
    EXPECT_EQ(iniBytes(), QByteArray("[APPLICATION]\r\n[C1]\r\n"));
}

TEST_F(IniFilesTest, PassThroughs)
{
    writeIni("[APPLICATION]\r\nA=1\r\n[C1]\r\nX=1\r\nY=2\r\n");
    TXOQIniFile& cfg = ConfigINI();
    EXPECT_TRUE(cfg.INISectionExists(QStringLiteral("c1")));
    EXPECT_TRUE(cfg.ValueExists(QStringLiteral("C1"), QStringLiteral("y")));
    // A exists in [APPLICATION] only: a named section does not fall back on it.
    EXPECT_FALSE(cfg.ValueExists(QStringLiteral("C1"), QStringLiteral("A")));
    EXPECT_EQ(cfg.ReadSectionValues(QStringLiteral("C1")), (QStringList{QStringLiteral("X=1"), QStringLiteral("Y=2")}));
    cfg.DeleteKey(QStringLiteral("C1"), QStringLiteral("X"));
    QStringList values;
    cfg.ReadSectionValues(QStringLiteral("C1"), values);
    EXPECT_EQ(values, QStringList{QStringLiteral("Y=2")});
    EXPECT_TRUE(cfg.ClearIniSection(QStringLiteral("C1")));
    // Clearing a section that is already gone still answers true, unlike ClearValue for a key that
    // is gone.
    EXPECT_TRUE(cfg.ClearIniSection(QStringLiteral("C1")));
    EXPECT_FALSE(cfg.INISectionExists(QStringLiteral("C1")));
}

TEST_F(IniFilesTest, FileNames)
{
    EXPECT_EQ(ConfigINI().IniFileName(), iniPath());
    EXPECT_EQ(WorkstationIniFileName(), iniPath());
    // This kind of file lies beside the program and not in the common folder.
    EXPECT_EQ(TXOQIniFile(icXOQ).IniFileName(), dir.file(QStringLiteral("program/XOKYX.INI")));
    // A bare name gets the program's prefix and upper case, duq.ini becoming XODUQ.INI in the
    // common folder, while a full path is used exactly as given.
    EXPECT_EQ(TXOQIniFile(icConfig, QStringLiteral("duq.ini")).IniFileName(),
              dir.file(QStringLiteral("common/XOQKYX/XODUQ.INI")));
    EXPECT_EQ(TXOQIniFile(icConfig, QStringLiteral("/some/where/My.ini")).IniFileName(),
              QStringLiteral("/some/where/My.ini"));
    // Only the folder is replaced, the file name still follows from the kind. The folder may end
    // in a slash or not.
    EXPECT_EQ(TXOQIniFile::CreateInFolder(icConfig, QStringLiteral("/x/y"))->IniFileName(),
              QStringLiteral("/x/y/XOCONFIG.INI"));
    EXPECT_EQ(TXOQIniFile::CreateInFolder(icXOQ, QStringLiteral("/x/y/"))->IniFileName(),
              QStringLiteral("/x/y/XOKYX.INI"));
}

TEST_F(IniFilesTest, OnlyTheFileNameIsUpperCase)
{
    ReleaseConfigINI();
    qputenv("KYX_COMMON_APPDATA", dir.file(QStringLiteral("My data")).toLocal8Bit());
    SetProgramFilePath(dir.file(QStringLiteral("bin/xoqKyx.EXE")));
    // The folder named after the program keeps the case of xoqKyx, only its extension is dropped.
    EXPECT_EQ(ConfigINI().IniFileName(), dir.file(QStringLiteral("My data/xoqKyx/XOCONFIG.INI")));
}

TEST_F(IniFilesTest, TheWorkstationIniIsFoundWhateverItsCase)
{
    dir.write(QStringLiteral("common/xoqkyx/xoconfig.ini"), "[application]\r\nMaxLogSize=8\r\n");
    EXPECT_EQ(ConfigINI().ReadInteger(QStringLiteral("MaxLogSize"), 5), 8);
    // The write has to go to the file that was found. Building the path from the standard spelling
    // would start a second file beside it where the file system tells case apart.
    ConfigINI().WriteInteger(QStringLiteral("MaxLogSize"), 9);
    EXPECT_EQ(dir.read(QStringLiteral("common/xoqkyx/xoconfig.ini")), QByteArray("[application]\r\nMaxLogSize=9\r\n"));
}

TEST_F(IniFilesTest, ConfigIniIsOneObjectUntilReleased)
{
    TXOQIniFile* first = &ConfigINI();
    // The name counts only when the object is made. Asked for later with other.ini, the same
    // object comes back.
    EXPECT_EQ(&ConfigINI(QStringLiteral("other.ini")), first);
    ReleaseConfigINI();
    qputenv("KYX_COMMON_APPDATA", dir.file(QStringLiteral("elsewhere")).toLocal8Bit());
    EXPECT_EQ(ConfigINI().IniFileName(), dir.file(QStringLiteral("elsewhere/XOQKYX/XOCONFIG.INI")));
}

TEST_F(IniFilesTest, AFailedWriteReachesTheCaller)
{
    ReleaseConfigINI();
    // Nobody can create folders under /proc, not even root, so the write fails whatever account
    // runs the tests.
    qputenv("KYX_COMMON_APPDATA", "/proc/kyx-no-such");
    try {
        ConfigINI().WriteInteger(QStringLiteral("MaxLogSize"), 9);
        ADD_FAILURE() << "no error";
    } catch (const kyx::IniError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unable to write to /proc/kyx-no-such/XOQKYX/XOCONFIG.INI"));
    }
}

TEST(SerialDates, CountDaysFromTheEndOf1899)
{
    EXPECT_EQ(DateTimeFromSerial(0), at(1899, 12, 30));
    EXPECT_EQ(DateTimeFromSerial(-1), at(1899, 12, 29));
    EXPECT_EQ(DateTimeFromSerial(1.25), at(1899, 12, 31, 6));
    // The whole part counts days from 12/30/1899 and the fraction is the time of that day, running
    // forward even below zero. So -1.25 is day -1, 12/29, at 6:00, and not 18:00 on 12/28 as plain
    // subtraction would give.
    EXPECT_EQ(DateTimeFromSerial(-1.25), at(1899, 12, 29, 6));
    EXPECT_DOUBLE_EQ(SerialFromDateTime(at(1899, 12, 29, 6)), -1.25);
    // 03/07/2024 is 45358 days after 12/30/1899, and noon adds the half.
    EXPECT_DOUBLE_EQ(SerialFromDateTime(at(2024, 3, 7, 12)), 45358.5);
    EXPECT_EQ(DateTimeFromSerial(45358.5), at(2024, 3, 7, 12));
}
