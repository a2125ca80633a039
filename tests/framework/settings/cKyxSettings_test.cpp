/*
 * Runs TKyxSettings against a workstation INI file and checks what its getters return and what
 * text its setters leave behind. KYX_SETTINGS is expanded into a table of rows that pair a key,
 * section, kind and default with type-erased accessors, so the table-driven tests pick up a new
 * setting without being edited. The other tests cover accessors that compute more than a plain
 * read or write. Data passes through the INI file both ways: a test writes it directly and reads
 * through a getter, or calls a setter and inspects the stored text.
 */
#include "WorkstationFixture.h"
#include "framework/cKyxSettings.h"
#include "platform/ini/IniError.h"
#include "support/TestClock.h"

#include <QDir>
#include <functional>
#include <set>

namespace
{

using kyx::settings::Access;
using kyx::settings::Scope;

// Selects the sample value and its stored text in sampleFor, and whether the garbage check
// applies; enumerations count as Int.
enum class Kind { Int, Bool, Text, DateTime };

const QString kCompany = QStringLiteral("C123");

// One row of the settings table as the test sees it: where the value lies, its INI type and default, and the
// accessors that serve it.
struct Row {
    QString stem;
    QString key;     // as stored: a per-company-id key with the id of a fresh workstation's company (0)
    QString section; // "APPLICATION" or kCompany
    Kind kind;
    std::optional<QVariant> def; // empty: computed by a hand-written getter
    Access access;
    std::function<QVariant(TKyxSettings&)> get;
    std::function<void(TKyxSettings&, const QVariant&)> set; // empty: no setter
};

// A type without a branch of its own falls through to Int, so a setting of a new stored type needs
// a branch here and a case in sampleFor.
template <class T> Kind kindOf()
{
    if constexpr (std::is_same_v<T, bool>)
        return Kind::Bool;
    else if constexpr (std::is_same_v<T, QString>)
        return Kind::Text;
    else if constexpr (std::is_same_v<T, QDateTime>)
        return Kind::DateTime;
    else
        return Kind::Int; // int and the enumerations stored as their ordinal
}

// Enumerations become int because sampleFor supplies int samples; defaults pass through here too,
// so both sides of a comparison hold the same type.
template <class T> QVariant toVariant(const T& value)
{
    if constexpr (std::is_enum_v<T>)
        return QVariant(static_cast<int>(value));
    else
        return QVariant::fromValue(value);
}

// Undoes toVariant. QVariant::value yields a default-constructed T when it cannot convert, so a
// sample of the wrong kind would reach the setter as an empty or zero value.
template <class T> T fromVariant(const QVariant& value)
{
    if constexpr (std::is_enum_v<T>)
        return static_cast<T>(value.toInt());
    else
        return value.value<T>();
}

// The row starts as an APPLICATION setting without a default, and the spec's scope and default
// then adjust it. Scope App needs no branch because the starting values already fit it.
template <class T>
Row makeRow(const char* stem, const kyx::settings::Spec<T>& spec, std::function<QVariant(TKyxSettings&)> get,
            std::function<void(TKyxSettings&, const QVariant&)> set)
{
    Row row{QString::fromUtf8(stem),
            spec.key.toString(),
            QStringLiteral("APPLICATION"),
            kindOf<T>(),
            std::nullopt,
            spec.access,
            std::move(get),
            std::move(set)};
    // The stored key ends in the company id: with id 3, ACCTInterface is stored as ACCTInterface3,
    // and the plain TKyxSettings of the fixture uses id 0.
    if (spec.scope == Scope::AppPerCompany)
        row.key += QStringLiteral("0");
    if (spec.scope == Scope::Company)
        row.section = kCompany;
    if (spec.scope == Scope::Database)
        row.section = QStringLiteral("Database");
    // Without a default in the spec, def stays empty and the default and garbage checks skip the
    // row.
    if (spec.def)
        row.def = toVariant(kyx::settings::defaultValue(spec));
    return row;
}

// The accessors of a row, by its scope and access.
// clang-format off
#define TEST_GET_App(T, Stem) [](TKyxSettings& s) { return toVariant(s.Get##Stem()); }
#define TEST_GET_AppPerCompany(T, Stem) TEST_GET_App(T, Stem)
// Company accessors take the section as an argument. Passing kCompany here has to match the
// section makeRow gives these rows, or the stored text would be looked for in the wrong place.
#define TEST_GET_Company(T, Stem) [](TKyxSettings& s) { return toVariant(s.Get##Stem(kCompany)); }
#define TEST_GET_Database(T, Stem) TEST_GET_App(T, Stem)
#define TEST_SET_App(T, Stem) [](TKyxSettings& s, const QVariant& v) { s.Set##Stem(fromVariant<T>(v)); }
#define TEST_SET_AppPerCompany(T, Stem) TEST_SET_App(T, Stem)
#define TEST_SET_Company(T, Stem) [](TKyxSettings& s, const QVariant& v) { s.Set##Stem(kCompany, fromVariant<T>(v)); }
#define TEST_SET_Database(T, Stem) TEST_SET_App(T, Stem)
// The access value decides whether a row has a setter, and the scope then decides its form. A new
// access value needs a TEST_SETTER_ macro here, and a new scope needs a TEST_GET_ and a TEST_SET_
// macro.
#define TEST_SETTER_Plain(Sc, T, Stem) TEST_SET_##Sc(T, Stem)
// nullptr turns into an empty std::function, which the tests detect with a plain truth check
// before calling it.
#define TEST_SETTER_ReadOnly(Sc, T, Stem) nullptr
#define TEST_SETTER_OwnGet(Sc, T, Stem) TEST_SET_##Sc(T, Stem)
#define TEST_SETTER_OwnSet(Sc, T, Stem) TEST_SET_##Sc(T, Stem)
#define TEST_SETTER_OwnBoth(Sc, T, Stem) TEST_SET_##Sc(T, Stem)
#define TEST_SETTER_OwnGetOnly(Sc, T, Stem) nullptr
#define TEST_SETTER_Secret(Sc, T, Stem) TEST_SET_##Sc(T, Stem)
// Token pasting picks the pieces: scope Company with access Plain gives CompanyRows::Stem,
// TEST_GET_Company and, through TEST_SETTER_Plain, TEST_SET_Company. Key, Default and Virtual go
// unused because key and default are taken from the spec object.
#define TEST_ROW(T, Stem, Key, Default, Sc, Virtual, Acc)                                                         \
    makeRow<T>(#Stem, kyx::settings::Sc##Rows::Stem, TEST_GET_##Sc(T, Stem), TEST_SETTER_##Acc(Sc, T, Stem)),
// clang-format on

std::vector<Row> settingsTable()
{
    return {KYX_SETTINGS(TEST_ROW)};
}

// OwnSet is left out on purpose: only its setter is written by hand, so its default and garbage
// handling are still checked as a plain read.
bool hasOwnGetter(const Row& row)
{
    return row.access == Access::OwnGet || row.access == Access::OwnBoth || row.access == Access::OwnGetOnly;
}

// A value unlike the default, and the text it is stored as.
std::pair<QVariant, QString> sampleFor(const Row& row)
{
    // A row without a default gets an invalid QVariant, which converts to 0 and false; its samples
    // are then 2 for Int and true, stored as "1", for Bool.
    const QVariant def = row.def.value_or(QVariant());
    switch (row.kind) {
    case Kind::Int: {
        // A default of 2 gives 1; a default of 0 or 5 gives 2.
        const int v = def.toInt() == 2 ? 1 : 2; // inside every enumeration, unlike the default
        return {v, QString::number(v)};
    }
    case Kind::Bool:
        return {!def.toBool(), def.toBool() ? QStringLiteral("0") : QStringLiteral("1")};
    case Kind::Text:
        return {QStringLiteral("Some value"), QStringLiteral("Some value")};
    case Kind::DateTime:
        // The stored form puts the month first and uses a 12-hour clock with seconds, so 7 March
        // 2024 at 02:15 becomes 03/07/2024 02:15:00 AM.
        return {QDateTime(QDate(2024, 3, 7), QTime(2, 15)), QStringLiteral("03/07/2024 02:15:00 AM")};
    }
    return {};
}

class SettingsTest : public WorkstationFixture
{
protected:
    TKyxSettings settings;
};

} // namespace

// The order within a row matters: the default is read while the key is absent, then a directly
// written text, then the setter's own output, then garbage. Each step would otherwise see what the
// one before it left.
TEST_F(SettingsTest, EverySettingHasItsKeySectionTypeAndDefault)
{
    for (const Row& row : settingsTable()) {
        SCOPED_TRACE(row.stem.toStdString());
        // A getter written by hand computes more than a plain read; its own tests cover its default.
        if (row.def && !hasOwnGetter(row)) {
            EXPECT_EQ(row.get(settings), *row.def) << "default";
        }
        // The daily processing time and the secrets (stored sealed): their own tests.
        if (row.access == Access::OwnBoth || row.access == Access::Secret)
            continue;

        const auto [value, text] = sampleFor(row);
        ini().writeString(row.section, row.key, text);
        EXPECT_EQ(row.get(settings), value) << "reads what another program stored";
        // Removed before the setter runs; otherwise a setter that did nothing would pass, since
        // the same text would still be stored.
        ini().deleteKey(row.section, row.key);

        if (row.set) {
            row.set(settings, value);
            EXPECT_EQ(stored(row.key, row.section), text) << "stored text";
            EXPECT_EQ(row.get(settings), value) << "read back";
            // Catches a setter that writes a company or database value to APPLICATION as well as
            // to its own section. nullopt means the key is absent, which differs from a key with
            // an empty value.
            if (row.section != QLatin1String("APPLICATION")) {
                EXPECT_EQ(stored(row.key), std::nullopt) << "nothing in the workstation's own section";
            }
        }

        // Text rows are excluded because "garbage" is a valid text, and rows without a default
        // have nothing to compare with.
        if (row.kind != Kind::Text && row.def && !hasOwnGetter(row)) {
            ini().writeString(row.section, row.key, QStringLiteral("garbage"));
            EXPECT_EQ(row.get(settings), *row.def) << "garbage reads as the default";
        }
        ini().deleteKey(row.section, row.key);
    }
}

// Keys are lower-cased first, so two that differ only in case count as a clash. A per-company key
// takes part with its 0 appended and would also clash with a fixed key spelled that way.
TEST_F(SettingsTest, NoTwoSettingsShareAKey)
{
    std::set<std::pair<QString, QString>> seen;
    for (const Row& row : settingsTable())
        EXPECT_TRUE(seen.insert({row.section, row.key.toLower()}).second) << row.stem.toStdString();
}

TEST_F(SettingsTest, AnOtherProgramsWriteIsSeenAtTheNextRead)
{
    // This first read gives the object a chance to hold on to the value 5; the read after the
    // write then shows that it did not.
    EXPECT_EQ(settings.GetMaxLogSize(), 5);
    writeIni("[APPLICATION]\r\nMaxLogSize=12\r\n");
    EXPECT_EQ(settings.GetMaxLogSize(), 12);
}

TEST_F(SettingsTest, EnumeratedSettingsOutsideTheirRangeReadAsTheDefault)
{
    for (const char* text : {"9", "-1", "300"}) {
        writeIni(QByteArray("[APPLICATION]\r\nStationType=") + text + "\r\nRegProcType=" + text +
                 "\r\nInquiryPrint=" + text + "\r\n");
        EXPECT_EQ(settings.GetStationType(), stSingle) << text;
        // The station name has to follow the corrected type, not the raw number in the file.
        EXPECT_EQ(settings.GetStationName(), QStringLiteral("Single Station")) << text;
        EXPECT_EQ(settings.GetRegProcType(), ptTwoStep) << text;
        EXPECT_EQ(settings.GetInquiryPrint(), irShow) << text;
    }
    settings.SetStationType(stOLA);
    EXPECT_EQ(settings.GetStationName(), QStringLiteral("Online Auction"));
}

TEST_F(SettingsTest, TextTests)
{
    struct Case {
        const char* key;
        const char* stored; // nullptr: missing
        std::function<bool(TKyxSettings&)> get;
        bool expected;
    };
    auto logScreen = [](TKyxSettings& s) { return s.GetLogScreen(); };
    auto encUpgrade = [](TKyxSettings& s) { return s.GetEncUpgrade(); };
    auto randD = [](TKyxSettings& s) { return s.GetRandDMode(); };
    auto dialogDone = [](TKyxSettings& s) { return s.GetImportDialogSettingDone(); };
    // Missing, empty and filled are separate states: a missing EncUpgrade reads as true but an
    // empty one as false, and LogScreen is true even for "0". EncUpgrade compares
    // case-sensitively, while ProductMode accepts "test" and "TEST".
    const Case cases[] = {
        {"LogScreen", nullptr, logScreen, false},
        {"LogScreen", "", logScreen, false},
        {"LogScreen", "0", logScreen, true},
        {"EncUpgrade", nullptr, encUpgrade, true},
        {"EncUpgrade", "Successful", encUpgrade, true},
        {"EncUpgrade", "successful", encUpgrade, false},
        {"EncUpgrade", "", encUpgrade, false},
        {"ProductMode", nullptr, randD, false},
        {"ProductMode", "0", randD, false},
        {"ProductMode", "PROD", randD, false},
        {"ProductMode", "TEST", randD, true},
        {"ProductMode", "test", randD, true},
        {"ImportDialogSetting", nullptr, dialogDone, false},
        {"ImportDialogSetting", "0", dialogDone, true},
    };
    for (const Case& c : cases) {
        // Clearing the section keeps the cases independent of their order: a nullptr case finds
        // its key absent wherever it stands in the table.
        ini().eraseSection(u"APPLICATION");
        if (c.stored)
            ini().writeString(u"APPLICATION", QString::fromUtf8(c.key), QString::fromUtf8(c.stored));
        EXPECT_EQ(c.get(settings), c.expected) << c.key << "=" << (c.stored ? c.stored : "<missing>");
    }
    settings.SetImportDialogSetting(false);
    EXPECT_TRUE(settings.GetImportDialogSettingDone());
}

// The user role is held at two characters: "ADM" is cut to "AD", and "A" is padded on the left to
// " A". The closing check shows that none of these calls creates the INI file.
TEST_F(SettingsTest, ValuesWithoutStorage)
{
    EXPECT_TRUE(settings.GetAllowInTransit());
    EXPECT_TRUE(settings.GetUserRole().isEmpty());
    settings.SetUserRole(QStringLiteral("ADM"));
    EXPECT_EQ(settings.GetUserRole(), QStringLiteral("AD"));
    settings.SetUserRole(QStringLiteral("A"));
    EXPECT_EQ(settings.GetUserRole(), QStringLiteral(" A"));
    EXPECT_FALSE(QFile::exists(iniPath()));
}

TEST_F(SettingsTest, ReadOnlySettings)
{
    EXPECT_EQ(settings.GetVantrelTokenTimeOut(), 1800);
    EXPECT_FALSE(settings.GetShowBrenvo());
    writeIni("[APPLICATION]\r\nVantrelTokenTimeout=600\r\nBrenvo=1\r\n");
    EXPECT_EQ(settings.GetVantrelTokenTimeOut(), 600);
    EXPECT_TRUE(settings.GetShowBrenvo());
}

TEST_F(SettingsTest, ImportByDefaultsToStockNumbers)
{
    // The getter turns empty into "SN"; the setter stores what it is given.
    settings.SetDirectImpDefaultImportBy(QString());
    // The key exists with an empty value here; nullopt would mean that the setter had removed it
    // or written nothing.
    EXPECT_EQ(stored(QStringLiteral("DirImpDefaultImportBy")), QString());
    EXPECT_EQ(settings.GetDirectImpDefaultImportBy(), QStringLiteral("SN"));
    settings.SetDirectImpDefaultImportBy(QStringLiteral("DN"));
    EXPECT_EQ(settings.GetDirectImpDefaultImportBy(), QStringLiteral("DN"));
    // A company without a stored value gets "SN", not the "DN" just stored in APPLICATION: the
    // sections do not inherit from each other.
    EXPECT_EQ(settings.GetDirectImpDefaultImportBy(QStringLiteral("C1")), QStringLiteral("SN"));
    ini().writeString(u"C1", u"DirImpDefaultImportBy", QStringLiteral("DN"));
    EXPECT_EQ(settings.GetDirectImpDefaultImportBy(QStringLiteral("C1")), QStringLiteral("DN"));

    // The trans-type setter turns empty into "SN"; the getter returns what is stored.
    settings.SetDirectImpDefaultImportTransType(QString());
    EXPECT_EQ(stored(QStringLiteral("DirImpDefaultImportTransType")), QStringLiteral("SN"));
    settings.SetDirectImpDefaultImportTransType(QStringLiteral("C1"), QString());
    EXPECT_EQ(stored(QStringLiteral("DirImpDefaultImportTransType"), QStringLiteral("C1")), QStringLiteral("SN"));
}

TEST_F(SettingsTest, NextDailyProcessingTime)
{
    const kyxtest::FixedClock clock(QDateTime(QDate(2030, 12, 31), QTime(23, 30)));
    const QDateTime first = settings.GetDPT();
    EXPECT_EQ(first.date(), QDate(2031, 1, 1)); // tomorrow, across the year's end
    // The drawn time lies between 01:00 and 03:29 on a whole minute, so it stays within the 03:30
    // limit applied to stored times below.
    EXPECT_GE(first.time(), QTime(1, 0));
    EXPECT_LE(first.time(), QTime(3, 29));
    EXPECT_EQ(first.time().second(), 0);
    // Drawn once: every read of the run agrees.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(settings.GetDPT(), first);

    const QDate day(2024, 3, 7);
    settings.SetDPT(QDateTime(day, QTime(4, 0)));
    // The setter stores a time two seconds later than it was given: 04:00:00 becomes 04:00:02.
    EXPECT_EQ(stored(QStringLiteral("NextDailyProcessingTime")), QStringLiteral("03/07/2024 04:00:02 AM"));
    EXPECT_EQ(settings.GetDPT(), QDateTime(day, first.time())); // later than 03:30: the default time of day

    // The limit is inclusive: 03:30:00 is kept, while one second later the date stays and the time
    // of day is replaced by the drawn one.
    ini().writeString(u"APPLICATION", u"NextDailyProcessingTime", QStringLiteral("03/07/2024 03:30:00 AM"));
    EXPECT_EQ(settings.GetDPT(), QDateTime(day, QTime(3, 30)));
    ini().writeString(u"APPLICATION", u"NextDailyProcessingTime", QStringLiteral("03/07/2024 03:30:01 AM"));
    EXPECT_EQ(settings.GetDPT(), QDateTime(day, first.time()));
    // A date without a time reads as midnight, which is within the limit and so is not replaced.
    ini().writeString(u"APPLICATION", u"NextDailyProcessingTime", QStringLiteral("03/07/2024"));
    EXPECT_EQ(settings.GetDPT(), QDateTime(day, QTime(0, 0)));
}

namespace
{

// The hooks as the application object fills them.
class AppLikeSettings : public TKyxSettings
{
public:
    // Reads a public member, so a test can switch company on a live object.
    int CurrentCompanyId() const override { return companyId; }
    QString DMSImportFolder() const override { return QStringLiteral("/data/XoqImport/"); }
    QStringList ManualImportDMSList() const override { return {QStringLiteral("ARG"), QStringLiteral("RR")}; }
    int companyId = 3;
};

} // namespace

TEST_F(SettingsTest, ImportFolder)
{
    AppLikeSettings app;
    // Without the overridden hook the folder lies under the fixture's common directory. It is
    // checked before app stores anything, since both objects use the same INI file.
    EXPECT_EQ(settings.GetImportDir(), dir.file(QStringLiteral("common/XoqImport/")));
    EXPECT_EQ(app.GetImportDir(), QStringLiteral("/data/XoqImport/"));
    // This switch takes precedence over the folder supplied by the hook, and an import directory
    // stored explicitly takes precedence over both.
    app.SetFnIImport(true);
    EXPECT_EQ(app.GetImportDir(), QDir::homePath() + QStringLiteral("/XoqImport/"));
    app.SetImportDir(QString()); // present but empty: no default
    EXPECT_EQ(app.GetImportDir(), QString());
    app.SetImportDir(QStringLiteral("/deals"));
    EXPECT_EQ(app.GetImportDir(), QStringLiteral("/deals"));
    EXPECT_EQ(app.GetExportDir(), QDir::homePath() + QStringLiteral("/XoqExport/"));
}

TEST_F(SettingsTest, ImportFileSelectFollowsTheManualImportList)
{
    AppLikeSettings app;
    EXPECT_FALSE(app.GetImportFileSelect());
    // Lower case on purpose: it has to match "RR" in the list regardless of case.
    app.SetImportExtension(QStringLiteral("rr"));
    EXPECT_TRUE(app.GetImportFileSelect());
    // This object sees the stored "rr" too, so the different answer comes from its list alone.
    EXPECT_FALSE(settings.GetImportFileSelect()); // the default list holds "ARG" only
    app.SetImportExtension(QStringLiteral("ADP"));
    EXPECT_FALSE(app.GetImportFileSelect());
    // Comes last because the stored flag gives true even for "ADP", which is not in the list;
    // after that the result no longer shows whether the list matched.
    app.SetImportFileSelect(true);
    EXPECT_TRUE(app.GetImportFileSelect());
}

TEST_F(SettingsTest, AccountingInterfaceIsPerCompany)
{
    AppLikeSettings app;
    app.SetAcctInterface(2);
    EXPECT_EQ(stored(QStringLiteral("ACCTInterface3")), QStringLiteral("2"));
    // The id is asked for at each call: the getter now looks for ACCTInterface4, which is absent,
    // and returns 0, while the 2 remains under ACCTInterface3.
    app.companyId = 4;
    EXPECT_EQ(app.GetAcctInterface(), 0);
}

TEST_F(SettingsTest, UserIdIsWrittenThrough)
{
    settings.SetUserId(QStringLiteral("clerk"));
    // The read goes through a second settings object after the release, so a value held only
    // inside the first one would not be found.
    ReleaseConfigINI();
    TKyxSettings other;
    EXPECT_EQ(other.GetUserId(), QStringLiteral("clerk"));
}

// A text setting is one line of the settings file: one with a line break or a control character is refused as a
// whole, naming the setting, and the file stays as it was (its reader would set the whole file aside).
TEST_F(SettingsTest, ATextWithALineBreakOrAControlCharacterIsRefusedAndTheFileKept)
{
    writeIni("[APPLICATION]\r\nMaxLogSize=12\r\n");
    const QByteArray before = iniBytes();
    // Covers both line-end forms, NUL, several controls below 0x20 and DEL at 0x7f, placed at the
    // start, middle or end of the text. Tab is absent because it is accepted further down.
    const QString refused[] = {QStringLiteral("a\r\nb"), QStringLiteral("a\nb"), QString(QChar(0)) + u'x',
                               QStringLiteral("a\x01"),  QStringLiteral("a\x0b"), QStringLiteral("a\x0c"),
                               QStringLiteral("\x1b[0m"), QStringLiteral("a\x1e"), QStringLiteral("a\x7f")};
    int rows = 0;
    for (const Row& row : settingsTable()) {
        // Restricted to plain access, since hand-written accessors may alter the text and secrets
        // are stored sealed.
        if (row.kind != Kind::Text || row.access != Access::Plain || !row.set)
            continue;
        ++rows;
        for (const QString& value : refused) {
            // The value is shown in hex because raw control characters would garble the test
            // output; "a\r\nb" appears as 610d0a62.
            SCOPED_TRACE((row.stem + u' ' + QString::fromLatin1(value.toUtf8().toHex())).toStdString());
            try {
                row.set(settings, value);
                ADD_FAILURE() << "the value was taken";
            } catch (const kyx::IniError& e) {
                EXPECT_TRUE(e.message().contains(row.key)) << e.message().toStdString();
            }
            // Compared byte for byte after each refusal, so even a partial write or a reordered
            // line is noticed.
            EXPECT_EQ(iniBytes(), before);
        }
        row.set(settings, QStringLiteral("Some\tvalue")); // a tab the file keeps as it is
        EXPECT_EQ(row.get(settings).toString(), QStringLiteral("Some\tvalue")) << row.stem.toStdString();
        // Puts the starting contents back; the next row's comparisons with before would otherwise
        // fail on the value just stored.
        writeIni(before);
    }
    // Guards against a filter that matches no row, in which case the loop would pass without
    // testing anything.
    EXPECT_GT(rows, 0);
}
