// A dealer's plug-in runs in the plug-in host: whatever it does, the import goes on, the clerk is told which
// plug-in failed and how, the buffer keeps every byte it had, and the file the plug-in consumed is back.
#include "ImportFixture.h"
#include "framework/cAppFolders.h"
#include "integration/ImportPlugin.h"
#include "integration/ImportPluginHost.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>

using namespace kyxtest;

namespace
{

// The clerk leaves the pick list without a choice, so the buffer keeps what the plug-in call left in it.
class LeavingUi : public IImportUi
{
public:
    QStringList PickFiles(const QString&, const QString&) override { return {}; }
    void RunSelection(TImportSelection&) override {}
    void ProgressShow(int) override {}
    void ProgressPosition(int) override {}
    void ProgressHide() override {}
};

class PluginHostTest : public ImportTest
{
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        import->SetUi(Borrowed(ui));
        SetProgramFilePath(programDir() + QStringLiteral("/XOQKYX")); // the plug-in host lies beside it
        settings.ImportExtension = QStringLiteral("DMS");
        settings.ShowImportedRecords = true;
        dir.write(QStringLiteral("IMPORT/Import.ini"), "[DLL MAP]\r\nDMS=MISBEHAVE\r\n");
    }
    void TearDown() override
    {
        SetProgramFilePath(QString());
        ImportTest::TearDown();
    }

    LeavingUi ui;
};

TEST_F(PluginHostTest, AFailingPluginIsToldByNameAndLeavesBufferAndFilesAsTheyWere)
{
    const QString plugin = importPath + QStringLiteral("MISBEHAVEImport.so");
    const QByteArray buffer = "imp_Control=20,imp_Buyer1LastName=KEPT\r\n";
    struct Case {
        const char* name;
        const char* asked; // what the test plug-in is asked to do (the first line of its deal file)
        bool library;      // false: the plug-in file is a text file
        const char* told;  // what the clerk is told; nullptr when the call succeeds
        int limitMs;       // the time limit of the call; 0 the program's own
    } cases[] = {
        {"a good plug-in", "good", true, nullptr, 0},
        {"a plug-in printing on its standard output", "chatter", true, nullptr, 0},
        {"a crash", "crash", true, "crashed (SIGSEGV)", 0},
        {"an abort", "abort", true, "crashed (SIGABRT)", 0},
        {"a hang", "hang", true, "did not finish within 2 seconds and was stopped", 2000},
        {"an exit before the call returns", "exit", true, "exit code 3", 0},
        {"nonsense on the reply channel", "scribble", true, "answer that cannot be read", 0},
        {"a file that is no plug-in", "good", false, "cannot be loaded", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(plugin);
        if (c.library)
            ASSERT_TRUE(QFile::copy(QStringLiteral(KYX_TEST_PLUGIN), plugin));
        else
            dir.write(QStringLiteral("IMPORT/MISBEHAVEImport.so"), "no library at all\n");
        QDir(importDir).removeRecursively();
        const QString deal = dir.write(QStringLiteral("dms/deal.dms"), QByteArray(c.asked) + "\n");
        dir.write(QStringLiteral("company/FBuffer.txt"), buffer);
        TDialogService& dialogs = TDialogService::Instance();
        dialogs.Reset();
        if (c.told)
            dialogs.QueueAnswer(mrOk, QString::fromLatin1(c.told));
        import->PluginTimeLimitMs = c.limitMs > 0 ? c.limitMs : kImportPluginTimeLimitMs;
        QElapsedTimer clock;
        clock.start();

        EXPECT_EQ(import->DoImport(), 0);

        if (c.limitMs > 0) { // the hanging plug-in is stopped when its time is up
            EXPECT_LT(clock.elapsed(), c.limitMs + 5000);
        }
        if (c.told == nullptr) {
            EXPECT_TRUE(dialogs.Shown().isEmpty());
            EXPECT_EQ(dir.read(QStringLiteral("company/FBuffer.txt")).toStdString(),
                      (buffer + "imp_Control=7001,imp_Buyer1LastName=" + c.asked + "\r\n").toStdString());
            EXPECT_FALSE(QFile::exists(deal));
            continue;
        }
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        ASSERT_EQ(dialogs.Shown().size(), 1);
        const QString text = dialogs.Shown()[0].text;
        EXPECT_TRUE(text.contains(plugin)) << text.toStdString();
        EXPECT_EQ(dir.read(QStringLiteral("company/FBuffer.txt")).toStdString(), buffer.toStdString());
        EXPECT_EQ(dir.read(QStringLiteral("dms/deal.dms")).toStdString(), std::string(c.asked) + "\n");
        EXPECT_EQ(text.contains(QLatin1String("back in place")), c.library) << text.toStdString();
    }
}

// A plug-in whose lines cannot join the buffer: the clerk reads why, then which files are back, each its own
// sentence.
TEST_F(PluginHostTest, LinesThatCannotJoinTheBufferAreToldInWholeSentences)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(KYX_TEST_PLUGIN), importPath + QStringLiteral("MISBEHAVEImport.so")));
    const QString deal = dir.write(QStringLiteral("dms/deal.dms"), "good\n");
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("company/FBuffer.txt")))); // takes no lines
    TDialogService& dialogs = TDialogService::Instance();
    dialogs.QueueAnswer(mrOk, QStringLiteral("cannot be added to the buffer"));
    EXPECT_EQ(import->DoImport(), 0);
    EXPECT_EQ(dialogs.PendingAnswers(), 0);
    ASSERT_FALSE(dialogs.Shown().isEmpty());
    const QString text = dialogs.Shown().last().text;
    const qsizetype back = text.indexOf(QStringLiteral(" The files it was given are back in place: ") + deal + u'.');
    ASSERT_GT(back, 0) << text.toStdString();
    EXPECT_EQ(text.at(back - 1), u'.') << text.toStdString();
    EXPECT_TRUE(text.endsWith(u'.')) << text.toStdString();
}

TEST_F(PluginHostTest, AMissingHostIsToldAndThePluginIsNotRun)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(KYX_TEST_PLUGIN), importPath + QStringLiteral("MISBEHAVEImport.so")));
    dir.write(QStringLiteral("dms/deal.dms"), "good\n");
    SetProgramFilePath(dir.file(QStringLiteral("elsewhere/XOQKYX")));
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("plug-in host"));
    EXPECT_EQ(import->DoImport(), 0);
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
    EXPECT_EQ(dir.read(QStringLiteral("dms/deal.dms")), "good\n");
    EXPECT_FALSE(bufferExists());
}

// A call that returns, even with a failure it reports, keeps what it wrote: the good file's deal joins the
// buffer, as when plug-ins ran inside the program; the faulty file is reported and left alone.
TEST_F(PluginHostTest, AReportedFailureKeepsTheLinesOfTheFilesThatWereConverted)
{
    settings.ImportExtension = QStringLiteral("CSV");
    dir.write(QStringLiteral("IMPORT/Import.ini"), QByteArray());
    ASSERT_TRUE(QFile::copy(programDir() + QStringLiteral("/IMPORT/CSVImport.so"),
                            importPath + QStringLiteral("CSVImport.so")));
    const QString good = dir.write(QStringLiteral("dms/a.csv"), "imp_Control,imp_Buyer1LastName\r\n31,ALPHA\r\n");
    const QString bad = dir.write(QStringLiteral("dms/b.csv"), "imp_Buyer1LastName\r\nBRAVO\r\n");
    dir.write(QStringLiteral("company/FBuffer.txt"), "imp_Control=20,imp_Buyer1LastName=KEPT\r\n");
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("names no imp_Control"));
    EXPECT_EQ(import->DoImport(), 0);
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
    EXPECT_EQ(bufferLines(), (QStringList{QStringLiteral("imp_Control=20,imp_Buyer1LastName=KEPT"),
                                          QStringLiteral("imp_Control=31,imp_Buyer1LastName=ALPHA")}));
    EXPECT_TRUE(QFile::exists(good + QStringLiteral(".done")));
    EXPECT_FALSE(QFile::exists(good));
    EXPECT_TRUE(QFile::exists(bad));
}

TEST(PluginHostReply, OnlyOneWholeFrameIsAReply)
{
    struct Case {
        const char* bytes;
        bool read;
    } cases[] = {
        {"KYXPLUG1 returned 2 4\nwhy!", true},      {"KYXPLUG1 noentry -1 0\n", true},
        {"KYXPLUG1 returned 0 4\nwhy!junk", false}, {"KYXPLUG1 returned 0 4\nwh", false},
        {"junkKYXPLUG1 returned 0 0\n", false},     {"KYXPLUG1 returned 0 0", false},
        {"KYXPLUG1 returned x 0\n", false},         {"KYXPLUG1 returned 0 -1\n", false},
        {"KYXPLUG2 returned 0 0\n", false},         {"", false},
    };
    for (const Case& c : cases) {
        QByteArray kind;
        long number = 0;
        QString text;
        EXPECT_EQ(ParsePluginHostReply(QByteArray(c.bytes), kind, number, text), c.read) << c.bytes;
    }
    QByteArray kind;
    long number = 0;
    QString text;
    ASSERT_TRUE(ParsePluginHostReply("KYXPLUG1 returned 2 4\nwhy!", kind, number, text));
    EXPECT_EQ(kind, "returned");
    EXPECT_EQ(number, 2);
    EXPECT_EQ(text, QStringLiteral("why!"));
}

} // namespace
