/*
 * Checks the application object from construction through Start() to its end, against a scratch
 * program folder and a scratch common data folder. Create() builds the object, which is enough to
 * read the product INI settings; Started() also runs Start(), after which the folders, logs and
 * version texts can be used. Message boxes are scripted: a test queues the text it expects before
 * the call, and a box with no queued answer lands in boxes. The environment variable, the program
 * path, the dialog service and the configuration are shared by the whole process, so the fixture
 * sets them before each test and clears them afterwards.
 */
#include "framework/cAppFolders.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/cCustomKyxApplHelpers.h"
#include "framework/cIniFiles.h"
#include "platform/db/Session.h"
#include "platform/ui/DialogService.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <QScopeGuard>
#include <gtest/gtest.h>
#include <memory>

namespace
{

// A program folder holding XOQKYX (posed) and its product INI, and a common application-data folder.
class ApplTest : public ::testing::Test
{
protected:
    kyxtest::ScratchDir scratch;
    QString common;
    // Texts of message boxes that no queued answer was waiting for; a test that expects none
    // checks that this stays empty.
    QStringList boxes;

    void SetUp() override
    {
        common = scratch.file(QStringLiteral("common"));
        QDir().mkpath(common);
        qputenv("KYX_COMMON_APPDATA", common.toLocal8Bit());
        // Only the path is posed: the folder is made below, but no program file is written.
        SetProgramFilePath(scratch.file(QStringLiteral("prog/XOQKYX")));
        QDir().mkpath(scratch.file(QStringLiteral("prog")));
        ReleaseConfigINI();
        TDialogService& dialogs = TDialogService::Instance();
        dialogs.Reset();
        dialogs.SetMode(TDialogService::Mode::Scripted);
        // The handler captures this fixture while the dialog service outlives it, so TearDown has
        // to replace it.
        dialogs.SetUnansweredHandler([this](const QString& what) { boxes.append(what); });
    }
    void TearDown() override
    {
        // The object goes first, while its folders and the environment variable are still in
        // place, because its end still writes the log files.
        app.reset();
        ReleaseConfigINI();
        SetProgramFilePath(QString());
        qunsetenv("KYX_COMMON_APPDATA");
        TDialogService::Instance().SetUnansweredHandler({});
        TDialogService::Instance().Reset();
    }

    void WriteProductIni(const QByteArray& text) { scratch.write(QStringLiteral("prog/XOQKYX.ini"), text); }
    // Writes the string table for state PA; tests that read its texts also set StateCode=PA.
    // Entries 19002 and 19007 together give "KYX 24.1a Build 0042", 19003 is what GetProdVer()
    // returns and 19005 what GetCommVer() returns.
    void WriteStrings(const QByteArray& version = "KYX 24.1a")
    {
        scratch.write(QStringLiteral("prog/PAKYXSR.ini"),
                      "[Strings]\r\n19002=" + version + "\r\n19003=1.0.0.12345\r\n19005=3.2\r\n19007=0042\r\n");
    }
    // A second call builds the new object before the assignment destroys the old one, so both
    // exist for a moment, and references from the earlier call dangle afterwards. Loops that need
    // a clean end reset app themselves.
    TCustomKYXApplication& Create()
    {
        app = std::make_unique<TCustomKYXApplication>();
        return *app;
    }
    TCustomKYXApplication& Started()
    {
        Create();
        TCustomKYXApplication::TStartOptions options;
        options.otherInstanceRunning = [](const QString&) { return false; };
        // EXPECT rather than ASSERT, because an ASSERT needs a function that returns void.
        EXPECT_EQ(app->Start(options), TCustomKYXApplication::TStartResult::Started) << app->StartError().toStdString();
        return *app;
    }

    std::unique_ptr<TCustomKYXApplication> app;
};

} // namespace

TEST_F(ApplTest, FoldersDeriveFromTheCommonDataFolderAndTheProgramFolder)
{
    WriteProductIni("[Project]\r\nStateCode=PA\r\nStateName=Pennsylvania\r\n");
    WriteStrings();
    TCustomKYXApplication& a = Started();
    // ExePath() is this data root below the common folder, not the folder of the program; that one
    // is AppPath().
    const QString root = common + QStringLiteral("/XOQKYX/");
    const QString prog = scratch.file(QStringLiteral("prog/"));
    // The closing slash is part of the contract: BaseCompanyPath, BaseDataPath, NetPath and
    // PrivPath come without one, the other paths with one, so code that appends a file name must
    // know which kind it holds.
    struct {
        QString actual, expected;
    } const cases[] = {
        {a.AppPath(), prog},
        {a.ExePath(), root},
        {a.DataPath(), root + "DATA/"},
        {a.BasePath(), root + "DATA/BASE/"},
        {a.BaseCompanyPath(), root + "DATA/BASE/COMPANY"},
        {a.BaseDataPath(), root + "DATA/BASE/DATA"},
        {a.TblsPath(), root + "TBLS/"},
        {a.NetPath(), root + "DATA/NET"},
        {a.PrivPath(), root + "DATA/PRIV"},
        {a.LogPath(), root + "LOGS/"},
        {a.TempPath(), root + "TEMP/"},
        {a.UpdatePath(), root + "UPDATES/"},
        {a.PolkPath(), root + "POLK/"},
        {a.WSXMLPath(), root + "VANTREL32/"},
        {a.ImagePath(), root + "DATA/IMAGE/"},
        {a.PDFPath(), root + "DATA/PDF/"},
        {a.ImportPath(), prog + "IMPORT/"},
        {a.ExportPath(), prog + "EXPORT/"},
        {a.VantrelPath(), prog + "Vantrel32/"},
        {a.RptsPath(), prog + "CRF/"},
        {a.CertFilePath(), prog + "Cert/"},
        {a.DMSImportPath(), common + "/XoqImport/"},
        {a.DMSExportPath(), common + "/XoqExport/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected);
    // Start() has to make these itself, since SetUp made nothing but the common and program
    // folders.
    for (const QString& made : {a.PrivPath(), a.NetPath(), a.TblsPath(), a.DataPath(), a.BasePath(), a.DMSImportPath(),
                                a.ImagePath(), a.TempPath(), a.RptsPath(), a.LogPath(), a.UpdatePath(), a.ImportPath()})
        EXPECT_TRUE(QFileInfo(made).isDir()) << made.toStdString();
    EXPECT_FALSE(QFileInfo(a.PDFPath()).exists()); // only the listed folders are made
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

TEST_F(ApplTest, ProductIniKeysAndDefaults)
{
    // The values differ from the defaults that the next test expects, so a key that was skipped
    // would show. ShowImportedRecords is 0 for that reason: its default is true.
    WriteProductIni("[Project]\r\n"
                    "StateCode=PA\r\nStateName=Pennsylvania\r\nProductName=ABC\r\nProductTitle=The ABC\r\n"
                    "NameKeys=.&\r\nDirKeys=/._\r\nInsKeys=-&\r\nInquiryBatchMode=1\r\nRegtBatchMode=0x2\r\n"
                    "RegtSteps=2\r\nUseSystemTray=1\r\nRetainLogs=50\r\nStateTaxRate=6\r\n"
                    "ShowImportedRecords=0\r\nManualImportDMS=ARG, QEL\r\nRecoverInquiry=1\r\n"
                    "AlwaysUseAutoControl=1\r\nEmptyImportBuffer=1\r\nConfidContractName=UCA\r\n"
                    "ConfidContractVersion=3\r\nShortDateFormat=dd.mm.yyyy\r\nAlwaysShowUpdateBar=1\r\n"
                    "[Inquiry]\r\n");
    const TCustomKYXApplication& a = Create();
    EXPECT_EQ(a.StateCode(), "PA");
    EXPECT_EQ(a.StateName(), "Pennsylvania");
    EXPECT_EQ(a.ProductName(), "ABC");
    EXPECT_EQ(a.ProductTitle(), "The ABC");
    EXPECT_EQ(a.GetProductLongName(), "Pennsylvania ABC");
    EXPECT_EQ(a.GetProductShortName(), "PA ABC");
    // The title joins XOQ, the state name and the product name with single blanks; the product
    // title plays no part in it.
    EXPECT_EQ(a.Title(), "XOQ Pennsylvania ABC");
    EXPECT_EQ(a.NameKeys(), ".&");
    EXPECT_EQ(a.DirKeys(), "/._");
    EXPECT_EQ(a.InsKeys(), "-&");
    EXPECT_TRUE(a.GetInqBatchMode());
    // The INI holds 0x2, so hexadecimal is understood and a value other than 1 also counts as
    // true.
    EXPECT_TRUE(a.GetRegtBatchMode());
    EXPECT_EQ(a.RegtSteps(), 2);
    EXPECT_TRUE(a.UseSystemTray());
    EXPECT_EQ(a.RetainLogs(), 50);
    EXPECT_EQ(a.StateTaxRate(), 6);
    EXPECT_FALSE(a.ShowImportedRecords());
    // The INI has a blank after the comma; it must not become part of the second entry.
    EXPECT_EQ(a.ManualImportDMS(), (QStringList{"ARG", "QEL"}));
    EXPECT_EQ(a.ManualImportDMSList(), a.ManualImportDMS());
    EXPECT_TRUE(a.RecoverInquiry());
    EXPECT_TRUE(a.AlwaysUseAutoControl());
    EXPECT_TRUE(a.AlwaysShowUpdateBar());
    EXPECT_TRUE(a.EmptyImportBuffer());
    EXPECT_EQ(a.ConfidContractName(), "UCA");
    EXPECT_EQ(a.ConfidContractVersion(), "3");
    EXPECT_EQ(a.ShortDateFormat(), "dd.mm.yyyy");
    EXPECT_FALSE(a.RunRegistration());
    // The [Inquiry] section holds no keys, so its mere presence switches this on. Without a
    // product INI it is false.
    EXPECT_TRUE(a.RunInquiry());
}

TEST_F(ApplTest, MissingProductIniGivesTheDefaults)
{
    const TCustomKYXApplication& a = Create();
    EXPECT_EQ(a.StateCode(), "");
    EXPECT_EQ(a.StateName(), "");
    EXPECT_EQ(a.ProductName(), "KYX");
    EXPECT_EQ(a.ProductTitle(), "KYX");
    EXPECT_EQ(a.Title(), "XOQ  KYX"); // two blanks: no state name
    EXPECT_EQ(a.NameKeys(), "KYX");
    EXPECT_EQ(a.DirKeys(), "\\");
    EXPECT_EQ(a.InsKeys(), "-");
    EXPECT_FALSE(a.GetInqBatchMode());
    EXPECT_FALSE(a.GetRegtBatchMode());
    EXPECT_EQ(a.RegtSteps(), 1);
    EXPECT_FALSE(a.UseSystemTray());
    EXPECT_EQ(a.RetainLogs(), 1000);
    EXPECT_EQ(a.StateTaxRate(), 0);
    EXPECT_TRUE(a.ShowImportedRecords());
    EXPECT_EQ(a.ManualImportDMS(), QStringList{"ARG"});
    EXPECT_FALSE(a.RecoverInquiry());
    EXPECT_FALSE(a.AlwaysUseAutoControl());
    EXPECT_FALSE(a.AlwaysShowUpdateBar());
    EXPECT_FALSE(a.EmptyImportBuffer());
    EXPECT_EQ(a.ShortDateFormat(), "mm/dd/yyyy");
    EXPECT_FALSE(a.RunRegistration());
    EXPECT_FALSE(a.RunInquiry());
    EXPECT_EQ(a.GetURL("HelpURL"), "");
    EXPECT_TRUE(boxes.isEmpty()); // the object takes the defaults; Start() refuses the missing file
    EXPECT_TRUE(a.ProductIniProblem().contains("missing"));
    EXPECT_EQ(a.TabooChars().conditional, StringToCharset(kDefaultConditionalTabooChars));
    EXPECT_EQ(a.TabooChars().unconditional, StringToCharset(kDefaultUnconditionalTabooChars));
    // The sizes pin the default texts themselves: the two comparisons above would still pass if a
    // constant lost a character.
    EXPECT_EQ(a.TabooChars().conditional.count(), 13u);
    EXPECT_EQ(a.TabooChars().unconditional.count(), 15u);
}

// Without a usable product INI the state code is unknown, and with it the company key column and every state
// rule: the start is refused with a message naming the file, which also reaches the error log.
TEST_F(ApplTest, AMissingOrDamagedProductIniStopsTheStart)
{
    struct Case {
        const char* name;
        // Puts the product INI into the broken state of the case; it runs after the leftovers of
        // the previous case are gone.
        std::function<void()> make;
        const char* says;
    };
    const QString file = scratch.file(QStringLiteral("prog/XOQKYX.ini"));
    const Case cases[] = {
        {"missing", [] {}, "is missing"},
        {"a folder", [&] { QDir().mkpath(scratch.file(QStringLiteral("prog/xoqkyx.INI"))); }, "Unable to read"},
        {"no state code", [&] { WriteProductIni("[Project]\r\nStateName=Pennsylvania\r\n"); }, "no state code"},
        {"a NUL byte", [&] { WriteProductIni(QByteArray("[Project]\r\nStateCode=PA\r\nState") + '\0' + "Name=X\r\n"); },
         "line 3: control character 0x00"},
        {"no section", [&] { WriteProductIni("StateCode=PA\r\n"); }, "holds no section"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both forms of the INI and the whole data folder are removed, so neither an older INI nor
        // an older Error.log can satisfy this case's checks.
        QFile::remove(file);
        QDir().rmdir(scratch.file(QStringLiteral("prog/xoqkyx.INI")));
        QDir(common).removeRecursively();
        QDir().mkpath(common);
        WriteStrings();
        c.make();
        // Queued before Start(), since the box opens inside that call. PendingAnswers() falling to
        // 0 below proves that it was shown.
        TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("The program cannot start."));
        TCustomKYXApplication& a = Create();
        // The braces fill the first member of TStartOptions, the question whether another instance
        // runs; the answer is no.
        EXPECT_EQ(a.Start({[](const QString&) { return false; }}), TCustomKYXApplication::TStartResult::Failed);
        EXPECT_TRUE(a.StartError().contains(QLatin1String(c.says))) << a.StartError().toStdString();
        EXPECT_TRUE(a.StartError().contains(QStringLiteral("XOQKYX.ini"), Qt::CaseInsensitive));
        EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
        // The object is still alive, and without the flush its lines would reach Error.log only
        // when it ends.
        a.Logs()->FlushAll();
        EXPECT_TRUE(scratch.read(QStringLiteral("common/XOQKYX/LOGS/Error.log")).contains(c.says));
        // Ends the object before the next case deletes the folders it logs to.
        app.reset();
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

TEST_F(ApplTest, UrlListKeepsTheFirstValueInProductOrder)
{
    WriteProductIni("[Project]\r\nHelpURL=https://help.example/\r\nSupportURL=https://support.example/\r\n");
    TCustomKYXApplication& a = Create();
    EXPECT_EQ(a.GetURL("HelpURL"), "https://help.example/");
    // Names are compared without regard to case.
    EXPECT_EQ(a.GetURL("helpurl"), "https://help.example/");
    EXPECT_EQ(a.GetURL("ZipcodeURL"), ""); // present, empty
    // False means the name is already known and its value was kept; SetURL adds names but does not
    // replace values.
    EXPECT_FALSE(a.SetURL("HelpURL", "https://other.example/"));
    EXPECT_EQ(a.GetURL("HelpURL"), "https://help.example/");
    EXPECT_TRUE(a.SetURL("NewURL", "x"));
    EXPECT_FALSE(a.SetURL("NewURL", "y"));
    EXPECT_EQ(a.GetURL("NewURL"), "x");
    // An unknown name and a known one with no value both give an empty text, so GetURL cannot tell
    // them apart.
    EXPECT_EQ(a.GetURL("Unknown"), "");
}

TEST_F(ApplTest, TransactionSpecialisationBits)
{
    WriteProductIni("[Project]\r\nTransactionSpec=PA=3,NJ=1,XX=abc,YY=2\r\n");
    const TCustomKYXApplication& a = Create();
    // A spec is granted when all its bits are set for the tag. NJ=1 has tsInvAlloc but not
    // tsBackout, so asking for 3 fails: 1 & 3 is 1, not 3. XX=abc is no number and counts as 0,
    // like the unlisted ZZ, and tsNone asks for no bits, so it is granted even there.
    struct {
        const char* tag;
        int spec;
        bool expected;
    } const cases[] = {
        {"PA", tsInvAlloc, true}, {"PA", tsBackout, true},   {"PA", 3, true},         {"NJ", tsInvAlloc, true},
        {"NJ", tsBackout, false}, {"NJ", 3, false},          {"YY", tsBackout, true}, {"XX", tsInvAlloc, false},
        {"ZZ", tsNone, true},     {"ZZ", tsInvAlloc, false}, {"XX", tsNone, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(a.GetTransSpec(QString::fromLatin1(c.tag), c.spec), c.expected) << c.tag << " " << c.spec;
}

TEST_F(ApplTest, VersionTextsComeFromTheStateStringTable)
{
    WriteProductIni("[Project]\r\nStateCode=PA\r\nStateName=Pennsylvania\r\n");
    WriteStrings();
    const TCustomKYXApplication& a = Started();
    EXPECT_EQ(a.Version(), "KYX 24.1a Build 0042");
    EXPECT_EQ(a.GetProdVer(), "1.0.0.12345");
    EXPECT_EQ(a.GetProdVerLast5Chars(), "12345");
    EXPECT_EQ(a.GetCommVer(), "3.2");
    EXPECT_EQ(a.GetProdBuild(), "0042");
    // The state code leads the file name, and 24.1a becomes 2401: the minor number is padded to
    // two digits and the letter dropped.
    EXPECT_TRUE(a.GetReleaseNotesLink().endsWith("HELP/PAKYX2401_CL.PDF"));
    // No HelpSiteURL is set in this product INI, so the built-in base is used.
    EXPECT_TRUE(a.GetReleaseNotesLink().startsWith(kHelpSiteBase));
    EXPECT_NE(a.UserStrResHandle(), 0u);
}

TEST_F(ApplTest, ReleaseNotesLinkOfOtherVersionWords)
{
    // Major and minor number each take two digits, and a missing one counts as 00: "7.12b.3" gives
    // 0712 with the letter and the third part ignored, "5" gives 0500, and a text with no number
    // gives 0000.
    struct {
        QByteArray version;
        const char* link;
    } const cases[] = {
        {"KYX 24.1a", "PAKYX2401_CL.PDF"},
        {"KYX 7.12b.3", "PAKYX0712_CL.PDF"},
        {"KYX 5", "PAKYX0500_CL.PDF"},
        {"KYX", "PAKYX0000_CL.PDF"},
    };
    WriteProductIni("[Project]\r\nStateCode=PA\r\n");
    for (const auto& c : cases) {
        // The table is rewritten before a new object is started, and the object is dropped at the
        // end of the pass, so each link comes from its own version text.
        WriteStrings(c.version);
        const TCustomKYXApplication& a = Started();
        EXPECT_TRUE(a.GetReleaseNotesLink().endsWith(QString::fromLatin1(c.link)))
            << c.version.constData() << " -> " << a.GetReleaseNotesLink().toStdString();
        app.reset();
    }
}

// A folder may be cleared only inside the data root or the deal import and export folders; nothing before the
// data root is known.
TEST_F(ApplTest, FilesAreClearedOnlyInTheDataRootAndTheDealFolders)
{
    WriteProductIni("[Project]\r\nStateCode=PA\r\n");
    // Constructed but not started: the list of allowed roots is empty, so no folder qualifies for
    // clearing yet.
    EXPECT_TRUE(Create().PurgeAllowedRoots().isEmpty());
    // This replaces the object made on the line above, whose reference was not kept.
    const TCustomKYXApplication& a = Started();
    EXPECT_EQ(a.PurgeAllowedRoots(), (QStringList{a.ExePath(), a.DMSImportPath(), a.DMSExportPath()}));
    scratch.write(QStringLiteral("common/XOQKYX/TEMP/a.txt"), "a");
    scratch.write(QStringLiteral("common/XoqImport/deal.txt"), "d");
    scratch.write(QStringLiteral("prog/keep.txt"), "k");
    EXPECT_TRUE(PurgeDirectory(a.TempPath(), a.PurgeAllowedRoots()));
    EXPECT_TRUE(PurgeDirectory(a.DMSImportPath(), a.PurgeAllowedRoots()));
    // The refusal must also leave the contents alone, which keep.txt shows below.
    EXPECT_FALSE(PurgeDirectory(a.AppPath(), a.PurgeAllowedRoots())) << "the program folder is not the data's";
    EXPECT_FALSE(QFileInfo::exists(a.TempPath() + QStringLiteral("a.txt")));
    EXPECT_FALSE(QFileInfo::exists(a.DMSImportPath() + QStringLiteral("deal.txt")));
    EXPECT_TRUE(QFileInfo::exists(a.AppPath() + QStringLiteral("keep.txt")));
}

TEST_F(ApplTest, WithoutAStringTableTheVersionIsEmptyAndSaidOnce)
{
    WriteProductIni("[Project]\r\nStateCode=PA\r\n");
    // Unlike a missing product INI, a missing string table does not stop the start: Started()
    // itself expects success.
    const TCustomKYXApplication& a = Started();
    EXPECT_EQ(a.UserStrResHandle(), 0u);
    EXPECT_EQ(a.GetProdVer(), "");
    EXPECT_LE(boxes.size(), 1); // "String resource table not initialized." at most once
}

TEST_F(ApplTest, NoCommonDataFolderStopsTheStartWithAMessage)
{
    qputenv("KYX_COMMON_APPDATA", "relative/folder");
    // There is no product INI either, which would also stop the start. The queued text makes sure
    // that the folder is the problem reported, so it is checked first.
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("not an absolute path"));
    TCustomKYXApplication& a = Create();
    EXPECT_EQ(a.Start({[](const QString&) { return false; }}), TCustomKYXApplication::TStartResult::Failed);
    EXPECT_TRUE(a.StartError().contains("cannot start"));
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    // A relative path would be resolved against the working directory, so nothing may have been
    // made there.
    EXPECT_FALSE(QFileInfo::exists("relative"));
}

TEST_F(ApplTest, DataRootThatCannotBeMadeStopsTheStart)
{
    // A file where the data root should be: no folder can be made below it (whatever the user's rights).
    scratch.write(QStringLiteral("common/XOQKYX"), "not a folder");
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Unable to create directory"));
    TCustomKYXApplication& a = Create();
    EXPECT_EQ(a.Start({[](const QString&) { return false; }}), TCustomKYXApplication::TStartResult::Failed);
    // The product INI is missing here too, yet the folder is what the error names: the data root
    // is made before the INI is judged.
    EXPECT_TRUE(a.StartError().startsWith("Unable to create directory " + common + "/XOQKYX/"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

TEST_F(ApplTest, SecondInstanceIsRefusedBeforeAnythingIsWritten)
{
    WriteProductIni("[Project]\r\nStateName=Pennsylvania\r\n");
    QString askedTitle;
    TCustomKYXApplication& a = Create();
    // The INI has no state code, which would make a start fail. Getting OtherInstance instead
    // shows that the question about a running program comes before that check.
    const auto result = a.Start({[&](const QString& title) {
        askedTitle = title;
        return true;
    }});
    EXPECT_EQ(result, TCustomKYXApplication::TStartResult::OtherInstance);
    // The question carries the window title, built from the state name and the default product
    // name KYX.
    EXPECT_EQ(askedTitle, "XOQ Pennsylvania KYX");
    // The object must end first, because lines it still held would be written at that point.
    // Hidden entries count as well in the check below.
    app.reset();
    EXPECT_TRUE(QDir(common).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

TEST_F(ApplTest, LogLinesReachTheLogFilesWhenTheObjectEnds)
{
    WriteProductIni("[Project]\r\nStateCode=PA\r\n");
    WriteStrings();
    TCustomKYXApplication& a = Started();
    // The line break must not split the log line: carriage return and line feed each become a
    // blank, hence the two blanks in "disk  full" below.
    a.LogError(QStringLiteral("disk\r\nfull"), QStringLiteral("Backup"));
    // Lines of type ltDaily go to Overnight.log, not to Error.log.
    a.Log(ltDaily, mtInformation, QStringLiteral("pass done"), QString(), false);
    // While the object lives, its lines stand in a file with a tilde; ending the object moves them
    // to Error.log and the tilde file disappears.
    EXPECT_TRUE(QFileInfo::exists(a.LogPath() + "Error.log~"));
    app.reset();
    const QByteArray error = scratch.read(QStringLiteral("common/XOQKYX/LOGS/Error.log"));
    EXPECT_TRUE(error.contains("[KYX 24.1a Build 0042] \"disk  full\" in Backup")) << error.constData();
    EXPECT_TRUE(scratch.read(QStringLiteral("common/XOQKYX/LOGS/Overnight.log")).contains("pass done"));
    EXPECT_FALSE(QFileInfo::exists(scratch.file(QStringLiteral("common/XOQKYX/LOGS/Error.log~"))));
}

// The logs are stamped in the product's short date format, which the daily purge reads back.
TEST_F(ApplTest, LogLinesAreStampedInTheProductsShortDateFormat)
{
    WriteProductIni("[Project]\r\nStateCode=PA\r\nShortDateFormat=yyyy-mm-dd\r\n");
    WriteStrings();
    SetLogClock([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 4, 5)); });
    // The log clock is global, so the guard puts it back even when the ASSERT below leaves the
    // test early. It runs after app.reset(), so the closing lines still get the fixed time.
    const auto restore = qScopeGuard([] { SetLogClock({}); });
    TCustomKYXApplication& a = Started();
    ASSERT_NE(a.Logs(), nullptr);
    // The product INI writes months as mm, but in Qt's formats mm means minutes and MM months, so
    // the format is translated before use.
    EXPECT_EQ(a.Logs()->StampFormats().date, "yyyy-MM-dd");
    a.LogError(QStringLiteral("disk full"), QString());
    app.reset();
    const QByteArray error = scratch.read(QStringLiteral("common/XOQKYX/LOGS/Error.log"));
    // The date follows the product's format while the time stays on a twelve-hour clock: 14:04:05
    // is stamped 02:04:05 PM.
    EXPECT_TRUE(error.startsWith("2024-03-05 02:04:05 PM  ")) << error.constData();
}

TEST_F(ApplTest, CopyMapsAreReadFromTheProductIni)
{
    // The section names come in mixed letter case on purpose: "ins to ins" must still be found.
    // Lines are kept whole, as Name=Value, in the order of the file.
    WriteProductIni("[OWNER TO OWNER]\r\nName=OwnerName\r\nCity=OwnerCity\r\n[ins to ins]\r\nInsName=InsCompany\r\n"
                    "[OWNER TO Lessor]\r\nName=LessorName\r\n");
    const TFieldCopyLists& lists = Create().CopyLists();
    EXPECT_EQ(lists.ownerToOwner, (QStringList{"Name=OwnerName", "City=OwnerCity"}));
    EXPECT_EQ(lists.insToIns, QStringList{"InsName=InsCompany"});
    EXPECT_EQ(lists.ownerToLessor, QStringList{"Name=LessorName"});
    EXPECT_TRUE(lists.lienToLien1.isEmpty());
    EXPECT_TRUE(lists.ownerToOwner2.isEmpty());
}

TEST_F(ApplTest, SosNameAndRoundTripAskTheProvider)
{
    TCustomKYXApplication& a = Create();
    EXPECT_EQ(a.TestRoundTrip(), "Not working!");
    // No provider is set yet. This empty answer must not be kept, or the real name would not be
    // found further down.
    EXPECT_EQ(a.GetSOSName(), "");
    int asked = 0;
    a.NamedValuePairsManager = [&](const QString& key, QStringList& lines) {
        ++asked;
        if (key == "SOSNAMESTR")
            lines << "Pennsylvania\tDepartment"
                  << "second";
        else
            lines << "pong";
    };
    // Only the first line of the answer counts, and its tab is removed; "second" is dropped.
    EXPECT_EQ(a.GetSOSName(), "PennsylvaniaDepartment");
    EXPECT_EQ(a.GetSOSName(), "PennsylvaniaDepartment");
    EXPECT_EQ(asked, 1); // kept once read
    EXPECT_TRUE(a.TestRoundTrip().startsWith("Answer: pong"));
}

TEST_F(ApplTest, StateSpecificKeepsTheListSorted)
{
    TStateSpecific list;
    // The result is the position where the entry was inserted: "a" goes in front of "b" and gets 0
    // as well, and "c" lands at 2. A position handed out earlier can thus shift, so look values up
    // by name.
    EXPECT_EQ(list.AddNameValue("b", "2"), 0);
    EXPECT_EQ(list.AddNameValue("a", "1"), 0);
    EXPECT_EQ(list.AddNameValue("c", "3"), 2);
    EXPECT_EQ(list.Value("b"), "2");
    EXPECT_EQ(list.Count(), 3);
}

TEST(KyxTypes, SharedTablesHoldTheirValues)
{
    EXPECT_EQ(CompanyTypeChar, "DRFLSVMBNCEAOP");
    EXPECT_EQ(StationTypeTable[stSingle], "Single Station");
    EXPECT_EQ(StationTypeTable[stOLA], "Online Auction");
    EXPECT_EQ(kReportTypeCount, 30);
    EXPECT_EQ(DefaultFileName[rtpDailyComplete], "DailyComplete.rpt");
    EXPECT_EQ(DefaultFileName[rtpInquiry], "Default.rpt");
    // Counts the report types whose entry is 2, so changing the entry of a report type is noticed
    // even if it is not checked by name below.
    int certificatePrinters = 0;
    for (int kind : DefaultPinter)
        certificatePrinters += kind == 2;
    EXPECT_EQ(certificatePrinters, 6);
    EXPECT_EQ(DefaultPinter[rtpVoidCertificate], 2);
    EXPECT_EQ(DefaultPinter[rtpCertificateWID], 1);
    EXPECT_EQ(POADelim, QString(18, u'|'));
    EXPECT_EQ(DUMMY_DATE, "12/30/1899");
    EXPECT_EQ(TESTCONTROL, "TEST");
    EXPECT_TRUE(DEFYPlateI.test('G') && DEFYPlateI.test('Y'));
    EXPECT_EQ(DEFYPlateI.count(), 5u);
    EXPECT_EQ(BoolToTF(true), "True");
}

// A workstation pointed at a database server it cannot reach (or names wrongly) stops at start with the server's
// reason, rather than working on an empty installation of its own; one that answers is where it works
// (tests/pg WorkstationStart).
TEST_F(ApplTest, AServerTheWorkstationCannotReachStopsTheStart)
{
    struct Case {
        const char* section;
        const char* says;
    };
    // The first case has a well-formed address but expects no server on port 1 of the local
    // machine. The other two are refused for their settings; the last also lacks a Port, yet the
    // message is about the Database.
    const Case cases[] = {
        {"[Database]\r\nHost=127.0.0.1\r\nPort=1\r\nDatabase=kyx\r\nUser=kyx\r\n",
         "Cannot connect to the database server"},
        {"[Database]\r\nHost=127.0.0.1\r\nPort=x\r\nDatabase=kyx\r\nUser=kyx\r\n", "a number from 1 to 65535"},
        {"[Database]\r\nHost=127.0.0.1\r\nUser=kyx\r\n", "names no Database"},
    };
    WriteProductIni("[Project]\r\nStateCode=PA\r\n");
    WriteStrings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        // The configuration is shared by the process, so it is released before the file changes;
        // each case must read its own settings.
        ReleaseConfigINI();
        scratch.write(QStringLiteral("common/XOQKYX/XOCONFIG.INI"), c.section);
        TDialogService::Instance().QueueAnswer(mrOk, QString::fromLatin1(c.says));
        TCustomKYXApplication& a = Create();
        EXPECT_EQ(a.Start({[](const QString&) { return false; }}), TCustomKYXApplication::TStartResult::Failed);
        EXPECT_TRUE(a.StartError().contains(QLatin1String(c.says))) << a.StartError().toStdString();
        EXPECT_TRUE(a.StartError().endsWith(QLatin1String("The program cannot start.")));
        EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
        // A failed start leaves a null session, so callers have to check for it before using the
        // databases.
        EXPECT_EQ(a.DatabaseSession(), nullptr); // it works on no databases
        app.reset();
    }
}

// The release notes' help site and the live chat's server are product settings like the other addresses.
TEST_F(ApplTest, TheHelpSiteAndTheChatServerAreReadFromTheProductSettings)
{
    WriteProductIni("[Project]\r\nHelpSiteURL=https://site.example/\r\nLiveChatURL=https://chat.example\r\n");
    TCustomKYXApplication& a = Create();
    // Addresses are kept as written, with or without a closing slash, so code that builds a link
    // from them must deal with both.
    EXPECT_EQ(a.GetURL("HelpSiteURL"), "https://site.example/");
    EXPECT_EQ(a.GetURL("LiveChatURL"), "https://chat.example");
}
