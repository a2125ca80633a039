// The import buffer: reading deal lines, and rewriting the file without losing a line.
#include "integration/BufferLineFormat.h"
#include "integration/ImportBuffer.h"
#include "support/SmallFilesystem.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QLockFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

using kyxtest::ScratchDir;

namespace
{

TEST(BufferLine, SplitsAtCommasAndKeepsQuotedItemsWhole)
{
    // A double quote matters at the start of an item: in the second case it wraps a=x, y and
    // shields the comma, while in b="q" it follows the equals sign and stays as text. Inside a
    // wrapped item a doubled quote stands for one. The blank after a comma goes, but empty items
    // stay, so a=1,,b=2, gives four items, the last one empty.
    const std::pair<const char*, QStringList> cases[] = {
        {"a=1,b=2", {QStringLiteral("a=1"), QStringLiteral("b=2")}},
        {"\"a=x, y\",b=\"q\"", {QStringLiteral("a=x, y"), QStringLiteral("b=\"q\"")}},
        {"\"a=say \"\"hi\"\"\"", {QStringLiteral("a=say \"hi\"")}},
        {"a=VAN DYKE, b=2", {QStringLiteral("a=VAN DYKE"), QStringLiteral("b=2")}},
        {"a=1,,b=2,", {QStringLiteral("a=1"), QString(), QStringLiteral("b=2"), QString()}},
    };
    for (const auto& [text, expected] : cases) {
        QStringList items;
        ASSERT_TRUE(SplitBufferItems(QString::fromLatin1(text), items)) << text;
        EXPECT_EQ(items, expected) << text;
    }
    // A quote that is opened and never closed fails the whole line, although a=1 before it is
    // sound; a caller must test the result before using the items.
    QStringList items;
    EXPECT_FALSE(SplitBufferItems(QStringLiteral("a=1,\"b=open"), items));
}

TEST(BufferLine, WrittenLinesReadBack)
{
    // The last name holds a comma and quotes at once, so it survives only if the writer wraps the
    // item and doubles its quotes and the reader undoes both.
    const std::vector<std::pair<std::string, std::string>> items = {
        {"imp_Control", "42"}, {"imp_Buyer1LastName", "O'Neil, \"Jr\""}, {"imp_BuyerCity", "New Hope"}};
    const auto deal = TBufferDeal::Parse(QString::fromStdString(kyx::import::JoinBufferItems(items)));
    ASSERT_TRUE(deal);
    EXPECT_EQ(deal->Control(), QStringLiteral("42"));
    // The lookups use another letter case than the written keys, in both directions, while the
    // values must keep theirs.
    EXPECT_EQ(deal->Value(u"IMP_BUYER1LASTNAME"), QStringLiteral("O'Neil, \"Jr\""));
    EXPECT_EQ(deal->Value(u"imp_buyercity"), QStringLiteral("New Hope"));
}

TEST(BufferLine, EveryValueTheWriterKeepsReadsBackAsItWas)
{
    // One trimming rule on both sides: blanks and tabs at the edges go, everything else stays.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral(" X\t"), QStringLiteral("X")},
        {QStringLiteral("\u00A0X\u00A0"), QStringLiteral("\u00A0X\u00A0")},
        {QStringLiteral("\u2003Em\u3000"), QStringLiteral("\u2003Em\u3000")},
        {QStringLiteral("a\tb"), QStringLiteral("a\tb")},
        {QStringLiteral("M\u00FCller"), QStringLiteral("M\u00FCller")},
        {QStringLiteral("\"q\" , r"), QStringLiteral("\"q\" , r")},
    };
    for (const auto& [value, expected] : cases) {
        // The writer's trim works on UTF-8 bytes, the reader on a QString. QString::trimmed()
        // would also strip U+00A0, U+2003 and U+3000, so a reader using it would lose characters
        // the writer had kept.
        const std::string kept(kyx::import::TrimBufferBlanks(value.toStdString()));
        const std::string line = kyx::import::JoinBufferItems({{"imp_Control", "1"}, {"imp_Buyer1LastName", kept}});
        const auto deal = TBufferDeal::Parse(QString::fromUtf8(line));
        ASSERT_TRUE(deal) << line;
        EXPECT_EQ(deal->Value(u"imp_Buyer1LastName"), expected) << line;
    }
}

TEST(BufferLine, KeysIgnoreCaseAndTheFirstValueCounts)
{
    // The blanks around 77 are trimmed and the later 88 is ignored, even though its key is spelled
    // differently. An item without an equals sign sets no key, and neither it nor the one with an
    // empty key makes the line fail.
    const auto deal = TBufferDeal::Parse(QStringLiteral("IMP_CONTROL= 77 ,imp_Control=88,novalue,=x"));
    ASSERT_TRUE(deal);
    EXPECT_EQ(deal->Control(), QStringLiteral("77"));
    EXPECT_FALSE(deal->Has(u"novalue"));
}

TEST(BufferLine, LinesThatCannotBeImportedSayWhy)
{
    // One line is sound, one has no control and one opens a quote it never closes. Unreadable
    // lines stay in the list with their Problem text instead of being dropped.
    const QList<TBufferLine> lines = MakeBufferLines(
        {QStringLiteral("imp_Control=1"), QStringLiteral("imp_Buyer1LastName=X"), QStringLiteral("\"imp_Control=2")});
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].Readable);
    EXPECT_EQ(lines[0].Control, QStringLiteral("1"));
    EXPECT_FALSE(lines[1].Readable);
    EXPECT_TRUE(lines[1].Problem.contains(QLatin1String("control")));
    EXPECT_FALSE(lines[2].Readable);
    EXPECT_TRUE(lines[2].Problem.contains(QLatin1String("quote")));
    // Ids count from zero by position and include unreadable lines, so the third line has 2.
    EXPECT_EQ(lines[2].Id, 2);
}

TEST(BufferFile, RewritingKeepsLinesAddedMeanwhileAndDeletesAnEmptyFile)
{
    ScratchDir dir;
    // The mixed line ends and the blank last line are deliberate: Load must find three deals here,
    // counting the repeated one twice.
    dir.write(QStringLiteral("fbuffer.TXT"), "imp_Control=1\r\nimp_Control=2\nimp_Control=2\r\n\r\n");
    const TImportBufferFile buffer(dir.path());
    ASSERT_TRUE(buffer.Exists()); // found whatever the letter case
    QList<TBufferLine> lines;
    QString error;
    ASSERT_TRUE(buffer.Load(lines, &error)) << error.toStdString();
    ASSERT_EQ(lines.size(), 3);
    // A plug-in appends while the clerk works.
    QFile file(buffer.FileName());
    // The append bypasses the buffer object after Load, so the list read above is now out of date;
    // RemoveLines has to work from the file as it stands, or deal 3 would be lost.
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("imp_Control=3\r\n");
    file.close();
    // Lines are matched by their text, and each one passed in takes away a single occurrence: of
    // the two equal lines for deal 2, one goes and one remains.
    ASSERT_TRUE(buffer.RemoveLines({QStringLiteral("imp_Control=1"), QStringLiteral("imp_Control=2")}, &error));
    EXPECT_EQ(TImportBufferFile::SplitText(dir.read(QFileInfo(buffer.FileName()).fileName())),
              (QStringList{QStringLiteral("imp_Control=2"), QStringLiteral("imp_Control=3")}));
    // Taking the last lines deletes the file instead of leaving an empty one.
    ASSERT_TRUE(buffer.RemoveLines({QStringLiteral("imp_Control=2"), QStringLiteral("imp_Control=3")}, &error));
    EXPECT_FALSE(buffer.Exists());
    // A buffer without a line is no work to do: it goes even when nothing was taken from it.
    dir.write(QStringLiteral("FBuffer.txt"), "\r\n");
    ASSERT_TRUE(buffer.RemoveLines({}, &error));
    EXPECT_FALSE(buffer.Exists());
}

TEST(BufferFile, ReadsUtf8AndOlderWindows1252LinesAndRewritesUtf8)
{
    ScratchDir dir;
    // The first name is valid UTF-8 (C3 BC); the second has a lone FC byte, which is not, and must
    // be read as Windows-1252. Both sit in one file, so the encoding has to be settled line by
    // line.
    dir.write(QStringLiteral("FBuffer.txt"), "imp_Control=1,imp_Buyer1LastName=M\xC3\xBCller\r\n"
                                             "imp_Control=2,imp_Buyer1LastName=M\xFCller\r\n"
                                             "imp_Control=3\r\n");
    const TImportBufferFile buffer(dir.path());
    QList<TBufferLine> lines;
    QString error;
    ASSERT_TRUE(buffer.Load(lines, &error)) << error.toStdString();
    ASSERT_EQ(lines.size(), 3);
    for (int i : {0, 1})
        EXPECT_EQ(TBufferDeal::Parse(lines[i].Text)->Value(u"imp_Buyer1LastName"), QStringLiteral("M\u00FCller"));
    // Removing the plain third line forces a rewrite of the two that stay; the FC byte of the
    // second then comes out as C3 BC.
    ASSERT_TRUE(buffer.RemoveLines({lines[2].Text}, &error)) << error.toStdString();
    EXPECT_EQ(dir.read(QStringLiteral("FBuffer.txt")),
              QByteArray("imp_Control=1,imp_Buyer1LastName=M\xC3\xBCller\r\n"
                         "imp_Control=2,imp_Buyer1LastName=M\xC3\xBCller\r\n"));
}

TEST(BufferFile, ALineBeyondTheCapIsNotReadAsADeal)
{
    // The name alone fills the cap, and the 33 bytes before it push the line over: 65569 against
    // the 65536 that the message names. The line is otherwise well formed, so length is the sole
    // reason to refuse it.
    const QString cap =
        QStringLiteral("imp_Control=1,imp_Buyer1LastName=") + QString(int(kyx::import::kMaxBufferLineBytes), u'x');
    const QList<TBufferLine> lines = MakeBufferLines({QStringLiteral("imp_Control=2"), cap});
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].Readable);
    EXPECT_FALSE(lines[1].Readable);
    EXPECT_TRUE(lines[1].Problem.contains(QLatin1String("longer than 65536 bytes"))) << lines[1].Problem.toStdString();
}

TEST(BufferFile, ALockedBufferIsNeitherReadNorRewritten)
{
    ScratchDir dir;
    dir.write(QStringLiteral("FBuffer.txt"), "imp_Control=1\r\n");
    // This lock is held until the test ends, so it covers both the read and the rewrite. QLockFile
    // refuses a second object even within one process, which lets it play the other workstation.
    QLockFile other(dir.file(TImportBufferFile::kLockName));
    ASSERT_TRUE(other.lock());
    const TImportBufferFile buffer(dir.path(), 50);
    QList<TBufferLine> lines;
    QString error;
    EXPECT_FALSE(buffer.Load(lines, &error));
    EXPECT_TRUE(error.contains(QLatin1String("another workstation")));
    EXPECT_FALSE(buffer.RemoveLines({QStringLiteral("imp_Control=1")}, &error));
    EXPECT_EQ(dir.read(QStringLiteral("FBuffer.txt")), QByteArray("imp_Control=1\r\n"));
}

// On a full disk the lock file cannot be made: the clerk hears that the disk is full, not that another
// workstation is writing, and the buffer keeps its lines.
TEST(BufferFile, AFullDiskIsToldAsAFullDisk)
{
    ScratchDir dir;
    const QString company = dir.file(QStringLiteral("company"));
    kyxtest::SmallFilesystem fs(company);
    if (!fs.mounted())
        GTEST_SKIP() << "a small tmpfs cannot be mounted here (" << fs.why().toStdString() << ")";
    // The buffer has to be written after the mount and before the fill: earlier it would lie
    // hidden under the mount, later there would be no room for it.
    dir.write(QStringLiteral("company/FBuffer.txt"), "imp_Control=1\r\n");
    fs.fill();
    const TImportBufferFile buffer(company + u'/', 50);
    QList<TBufferLine> lines;
    QString error;
    EXPECT_FALSE(buffer.Load(lines, &error));
    EXPECT_TRUE(error.contains(QLatin1String("the disk is full"))) << error.toStdString();
    EXPECT_FALSE(error.contains(QLatin1String("another workstation"))) << error.toStdString();
    EXPECT_FALSE(buffer.RemoveLines({QStringLiteral("imp_Control=1")}, &error));
    EXPECT_TRUE(error.contains(QLatin1String("the disk is full"))) << error.toStdString();
    EXPECT_EQ(dir.read(QStringLiteral("company/FBuffer.txt")), QByteArray("imp_Control=1\r\n"));
}

TEST(BufferFile, EachWayALockIsRefusedIsToldAsItIs)
{
    // These are the QLockFile errors other than NoError; only the first may blame another
    // workstation, since the other two would not clear by waiting.
    const struct {
        QLockFile::LockError error;
        const char* told;
    } cases[] = {
        {QLockFile::LockFailedError, "another workstation"},
        {QLockFile::PermissionError, "no right to create the lock file /c/FBuffer.lck"},
        {QLockFile::UnknownError, "the lock file /c/FBuffer.lck cannot be created"},
    };
    for (const auto& c : cases) {
        const QString text =
            BufferLockRefusal(c.error, QStringLiteral("/c/FBuffer.lck"), QStringLiteral("/c/FBuffer.txt"));
        EXPECT_TRUE(text.startsWith(QLatin1String("/c/FBuffer.txt"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(c.told))) << text.toStdString();
    }
}

// A workstation ended between making the lock file and writing itself into it leaves an empty lock file. Once
// old and held by no process it stands for no one and is taken over; one just made, or one a process still
// holds, is a workstation at work and is waited on.
TEST(BufferFile, AnEmptyLockFileLeftByAnEndedWorkstationIsTakenOverOnlyWhenNoOneHoldsIt)
{
    // Age and holder are varied separately, because a takeover needs both an old file and no
    // holder. The second case lies one second past the limit, leaving room for coarse file times.
    const struct {
        const char* name;
        qint64 ageMs;
        bool held;
        bool taken;
    } cases[] = {
        {"old, held by no process", 60000, false, true},
        {"old enough, held by no process", kAbandonedBufferLockMs + 1000, false, true},
        {"just made", 0, false, false},
        {"old, but its maker still holds it", 60000, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        dir.write(QStringLiteral("FBuffer.txt"), "imp_Control=1\r\n");
        const QString lockPath = dir.write(TImportBufferFile::kLockName, QByteArray());
        {
            QFile stamp(lockPath);
            ASSERT_TRUE(stamp.open(QIODevice::ReadWrite));
            // The file is empty, so its age can come only from the modification time, which is set
            // back here. The enclosing block closes the file before the lock is tried.
            ASSERT_TRUE(stamp.setFileTime(QDateTime::currentDateTime().addMSecs(-c.ageMs),
                                          QFileDevice::FileModificationTime));
        }
        // The descriptor is open in every case, but only flock makes it a holder. Such a lock
        // belongs to this one opening of the file, so it conflicts with another opening even in
        // the same process.
        const int maker = ::open(QFile::encodeName(lockPath).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(maker, 0);
        if (c.held) {
            ASSERT_EQ(::flock(maker, LOCK_EX | LOCK_NB), 0);
        }
        QLockFile lock(lockPath);
        QString error;
        EXPECT_EQ(TakeBufferLock(lock, 0, dir.file(QStringLiteral("FBuffer.txt")), &error), c.taken)
            << error.toStdString();
        // The refusal must name another workstation exactly when the lock was not taken, and a
        // successful takeover must leave no such text behind.
        EXPECT_EQ(error.contains(QLatin1String("another workstation")), !c.taken) << error.toStdString();
        ::close(maker);
    }
}

} // namespace
