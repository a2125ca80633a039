#include "platform/ini/IniFile.h"
#include "platform/ini/IniFileCache.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QThread>
#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

using kyx::IniFile;
using kyx::LoadParsedIni;

namespace
{

const QByteArray kFile = "[APPLICATION]\r\nUserID=CLERK1\r\nMaxLogSize=5\r\n[C123]\r\nStore=S1\r\n";

// Another program's write in place: the same inode, the bytes overwritten from the start.
void OverwriteInPlace(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_EQ(file.write(bytes), bytes.size());
    ASSERT_TRUE(file.resize(bytes.size()));
}

timespec ModifiedTime(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mtim;
}

// As `touch -m -d` does: another program may set the time a file was modified to anything.
void SetModifiedTime(const QString& path, timespec when)
{
    const timespec times[2] = {{0, UTIME_OMIT}, when};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

struct OtherWriter {
    const char* what;
    QByteArray bytes;
    bool keepModifiedTime; // the writer puts the old modification time back
};

// Changes of another program, each checked against a file the cache holds.
const OtherWriter kWriters[] = {
    {"a longer file", "[APPLICATION]\r\nUserID=CLERK22\r\nMaxLogSize=5\r\n[C123]\r\nStore=S1\r\n", false},
    {"the same size, other bytes", "[APPLICATION]\r\nUserID=CLERK9\r\nMaxLogSize=7\r\n[C123]\r\nStore=S1\r\n", false},
    {"the same size, old time kept", "[APPLICATION]\r\nUserID=CLERK8\r\nMaxLogSize=6\r\n[C123]\r\nStore=S2\r\n", true},
};

// The writer's change shows at the next read of a file the cache holds.
void ExpectChangeShows(const QString& path, const OtherWriter& w)
{
    const IniFile ini(path);
    ASSERT_EQ(ini.readString(u"APPLICATION", u"UserID"), QStringLiteral("CLERK1")) << w.what;
    const timespec before = ModifiedTime(path);
    OverwriteInPlace(path, w.bytes);
    if (w.keepModifiedTime)
        SetModifiedTime(path, before);
    const kyx::IniDocument expected = kyx::IniDocument::parse(QString::fromLatin1(w.bytes));
    EXPECT_EQ(ini.readString(u"APPLICATION", u"UserID"), expected.value(u"APPLICATION", u"UserID")) << w.what;
    EXPECT_EQ(ini.readString(u"c123", u"store"), expected.value(u"C123", u"Store")) << w.what;
}

} // namespace

// An unchanged file is parsed once; what it holds is the same object for every reader.
TEST(IniFileCache, AnUnchangedFileIsNotParsedAgain)
{
    kyxtest::ScratchDir dir;
    const QString path = dir.write(QStringLiteral("XOCONFIG.INI"), kFile);
    const kyx::ParsedIniPtr first = LoadParsedIni(path);
    EXPECT_EQ(LoadParsedIni(path), first);
    EXPECT_EQ(IniFile(path).readString(u"application", u"userid"), QStringLiteral("CLERK1"));
    // Written again with the same bytes (a new file in its place): still not parsed again.
    dir.write(QStringLiteral("XOCONFIG.INI"), kFile);
    EXPECT_EQ(LoadParsedIni(path), first);
}

// Right after a write the file's times may not tell one write from the next: its bytes are compared.
TEST(IniFileCache, AChangeByAnotherProgramShowsAtTheNextRead)
{
    kyxtest::ScratchDir dir;
    for (const OtherWriter& w : kWriters)
        ExpectChangeShows(dir.write(QStringLiteral("XOCONFIG.INI"), kFile), w);
}

// Files old enough that their stamps alone are trusted: the status-change time still tells every write.
TEST(IniFileCache, AChangeToASettledFileShowsAtTheNextRead)
{
    kyxtest::ScratchDir dir;
    QStringList paths;
    for (const OtherWriter& w : kWriters)
        paths << dir.write(QString::fromLatin1(w.what) + QStringLiteral(".INI"), kFile);
    QThread::msleep(kyx::kSettleMilliseconds + 50);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const kyx::ParsedIniPtr settled = LoadParsedIni(paths.at(i));
        ASSERT_EQ(LoadParsedIni(paths.at(i)), settled);
        ExpectChangeShows(paths.at(i), kWriters[i]);
    }
}

TEST(IniFileCache, AWriteThroughTheProgramShowsAtOnce)
{
    kyxtest::ScratchDir dir;
    const QString path = dir.write(QStringLiteral("XOCONFIG.INI"), kFile);
    IniFile writer(path);
    const IniFile reader(path);
    ASSERT_EQ(reader.readInteger(u"APPLICATION", u"MaxLogSize", 0), 5);
    writer.writeInteger(u"APPLICATION", u"MaxLogSize", 9); // the same size
    EXPECT_EQ(reader.readInteger(u"APPLICATION", u"MaxLogSize", 0), 9);
    writer.writeString(u"New", u"Key", QStringLiteral("v"));
    EXPECT_EQ(reader.readSections(), (QStringList{"APPLICATION", "C123", "New"}));
    writer.deleteKey(u"C123", u"Store");
    EXPECT_FALSE(reader.valueExists(u"C123", u"Store"));
    // A write refused for a character the code page cannot hold leaves the value the reader sees.
    EXPECT_THROW(writer.writeString(u"New", u"Key", QStringLiteral("\u4e2d")), kyx::IniError);
    EXPECT_EQ(reader.readString(u"New", u"Key"), QStringLiteral("v"));
}

// Settings are read on worker threads while the program writes them: every read is one whole value.
TEST(IniFileCache, ReadersOnOtherThreadsSeeWholeValues)
{
    kyxtest::ScratchDir dir;
    const QString path = dir.write(QStringLiteral("XOCONFIG.INI"), kFile);
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            const IniFile ini(path);
            while (!done) {
                const int n = ini.readInteger(u"APPLICATION", u"MaxLogSize", -1);
                if (n < 5 || n > 60 || ini.readString(u"C123", u"Store") != QLatin1String("S1"))
                    ++bad;
            }
        });
    IniFile writer(path);
    for (int n = 10; n <= 60; ++n)
        writer.writeInteger(u"APPLICATION", u"MaxLogSize", n);
    done = true;
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(IniFile(path).readInteger(u"APPLICATION", u"MaxLogSize", 0), 60);
}
