/*
 * Checks the permissions that new files take from the process umask, and the function that gives
 * them to an empty file made with narrower ones. The umask is shared by the whole process, so a
 * scoped guard sets it and puts the old one back. Results are read with stat, apart from the code
 * under test.
 */
#include "platform/text/NewFileMode.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{

// The mask drops the file type bits; a failed stat gives 0, which matches no mode expected here.
mode_t ModeOf(const QString& path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The process umask for the length of a test.
class ScopedUmask
{
public:
    // umask() returns the mask it replaces, so one call both sets and saves.
    explicit ScopedUmask(mode_t mask) : m_saved(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_saved); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_saved;
};

} // namespace

TEST(NewFileMode, IsWhatTheUmaskLeavesOfReadAndWriteForAll)
{
    const struct {
        // The umask's bits are cleared from 0666: 0022 leaves 0644.
        mode_t umask, expected;
    } cases[] = {{0007, 0660}, {0022, 0644}, {0077, 0600}, {0, 0666}};
    for (const auto& c : cases) {
        ScopedUmask umask(c.umask);
        EXPECT_EQ(kyx::NewFileMode(), c.expected) << "umask " << c.umask;
    }
}

TEST(NewFileMode, AnEmptyFileJustMadeGetsTheProcessModeAFileWithContentKeepsItsOwn)
{
    ScopedUmask umask(0007);
    kyxtest::ScratchDir dir;
    const QString fresh = dir.write(QStringLiteral("fresh.sqlite"), QByteArray());
    const QString kept = dir.write(QStringLiteral("kept.sqlite"), QByteArray("SQLite format 3"));
    // As SQLite makes its files.
    ASSERT_TRUE(QFile::setPermissions(fresh, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    // Same 0640 as the fresh file, so only the content sets the two apart.
    ASSERT_TRUE(QFile::setPermissions(kept, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));

    EXPECT_TRUE(kyx::GiveNewFileTheProcessMode(fresh));
    EXPECT_EQ(ModeOf(fresh), 0660u);
    EXPECT_FALSE(kyx::GiveNewFileTheProcessMode(fresh)); // already right
    EXPECT_FALSE(kyx::GiveNewFileTheProcessMode(kept));
    EXPECT_EQ(ModeOf(kept), 0640u);
    EXPECT_FALSE(kyx::GiveNewFileTheProcessMode(dir.file(QStringLiteral("missing.sqlite"))));
    EXPECT_FALSE(kyx::GiveNewFileTheProcessMode(dir.path())); // a folder is no database file
}
