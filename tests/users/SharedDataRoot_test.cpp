// One installation, several clerk accounts: the data root set up for the clerks' group is written and read by
// each of them (the enciphered values too), and a user outside the group reads none of it. The accounts are real
// and throwaway: that part runs as root only. A single clerk who never set anything up still works.
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QUuid>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

const QString kClerkStep = QStringLiteral(KYX_CLERK_STEP);
const QString kSetupScript = QStringLiteral(KYX_SOURCE_DIR "/scripts/setup-data-root.sh");

struct TRun {
    int code = -1;
    QString out;
    QString err;
};

TRun RunCommand(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    TRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("did not finish: ") + program;
        return run;
    }
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// The command as user, with the user's groups and a clean environment that names the common data folder.
TRun RunAs(const QString& user, const QString& common, const QStringList& command)
{
    return RunCommand(QStringLiteral("setpriv"),
                      QStringList{QStringLiteral("--reuid=") + user, QStringLiteral("--regid=") + user,
                                  QStringLiteral("--init-groups"), QStringLiteral("--reset-env"), QStringLiteral("--"),
                                  QStringLiteral("env"), QStringLiteral("KYX_COMMON_APPDATA=") + common,
                                  QStringLiteral("HOME=") + common, QStringLiteral("PATH=/usr/bin:/bin")} +
                          command);
}

// The clerk's program step, as a command line.
QStringList ClerkStep(const QString& clerk, const QStringList& step)
{
    return QStringList{kClerkStep, kyxtest::programDir(), clerk} + step;
}

TRun RunStep(const QStringList& command)
{
    return RunCommand(command.first(), command.mid(1));
}

struct stat StatOf(const QString& path)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        st.st_mode = 0;
    return st;
}

// Everything under the data root that grants other users anything, or that is not of the group gid, one a line.
std::string Exposed(const QString& root, gid_t gid)
{
    QStringList exposed;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList paths{root};
    while (it.hasNext())
        paths << it.next();
    for (const QString& path : std::as_const(paths)) {
        const struct stat st = StatOf(path);
        if ((st.st_mode & S_IRWXO) != 0 || st.st_gid != gid)
            exposed << QStringLiteral("%1 (mode %2, group %3)").arg(path).arg(st.st_mode & 07777, 4, 8).arg(st.st_gid);
    }
    return exposed.join(QLatin1Char('\n')).toStdString();
}

// The files a clerk's start and step leave, which a user outside the group must not read.
QStringList GuardedFiles(const QString& root)
{
    return {root + QStringLiteral("/XOCONFIG.INI"), root + QStringLiteral("/FieldCipher.key"),
            root + QStringLiteral("/LOGS/Error.log"), root + QStringLiteral("/DATA/Tables.sqlite")};
}

// Throwaway accounts, removed again however the test ends.
class TThrowawayAccounts
{
public:
    TThrowawayAccounts() : m_tag(QUuid::createUuid().toString(QUuid::Id128).left(8)) {}
    ~TThrowawayAccounts()
    {
        for (const QString& user : std::as_const(m_users))
            RunCommand(QStringLiteral("userdel"), {user});
        for (const QString& group : std::as_const(m_groups))
            RunCommand(QStringLiteral("groupdel"), {group});
    }
    TThrowawayAccounts(const TThrowawayAccounts&) = delete;
    TThrowawayAccounts& operator=(const TThrowawayAccounts&) = delete;

    QString Name(const QString& prefix) const { return prefix + m_tag; }
    // The name of the group, known to the system, or empty.
    QString AddGroup(const QString& prefix)
    {
        const QString name = Name(prefix);
        m_groups << name;
        return RunCommand(QStringLiteral("groupadd"), {name}).code == 0 ? name : QString();
    }
    // A user with a primary group of its own, in `group` too when given; its name, or empty.
    QString AddUser(const QString& prefix, const QString& group = {})
    {
        const QString name = Name(prefix);
        m_users << name;
        QStringList args{QStringLiteral("-M"), QStringLiteral("-U"), QStringLiteral("-s"),
                         QStringLiteral("/usr/sbin/nologin")};
        if (!group.isEmpty())
            args << QStringLiteral("-G") << group;
        return RunCommand(QStringLiteral("useradd"), args << name).code == 0 ? name : QString();
    }

private:
    QString m_tag;
    QStringList m_users;
    QStringList m_groups;
};

} // namespace

TEST(SharedDataRoot, AClerkWhoSetUpNothingStillWorksAndOtherUsersAreShutOut)
{
    kyxtest::ScratchDir scratch;
    const QString common = scratch.file(QStringLiteral("common"));
    ASSERT_TRUE(QDir().mkpath(common));
    qputenv("KYX_COMMON_APPDATA", QFile::encodeName(common));
    const TRun write =
        RunStep(ClerkStep(QStringLiteral("CLERK1"), {QStringLiteral("write"), QStringLiteral("Owner One")}));
    const TRun read = RunStep(ClerkStep(QStringLiteral("CLERK1"), {QStringLiteral("read")}));
    qunsetenv("KYX_COMMON_APPDATA");
    ASSERT_EQ(write.code, 0) << write.err.toStdString();
    ASSERT_EQ(read.code, 0) << read.err.toStdString();
    EXPECT_EQ(read.out, QStringLiteral("CLERK1=Owner One\n"));

    // The clerk's own group gets what the program makes, other users nothing; the database is writable by the
    // group as every other file (SQLite alone would make it 0644), the key only readable.
    const QString root = common + QStringLiteral("/XOQKYX");
    EXPECT_EQ(Exposed(root, ::getegid()), "");
    EXPECT_EQ(StatOf(root + QStringLiteral("/DATA/Tables.sqlite")).st_mode & 0777, 0660u);
    EXPECT_EQ(StatOf(root + QStringLiteral("/XOCONFIG.INI")).st_mode & 0777, 0660u);
    EXPECT_EQ(StatOf(root + QStringLiteral("/FieldCipher.key")).st_mode & 0777, 0640u);
    EXPECT_EQ(StatOf(root + QStringLiteral("/LOGS")).st_mode & 0777, 0770u);
}

TEST(SharedDataRoot, TwoClerksOfTheGroupShareItAndAThirdUserReadsNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "runs as root only: it creates throwaway users and a group (scripts/test.sh runs it as root)";
    for (const char* tool : {"useradd", "userdel", "groupadd", "groupdel", "setpriv"})
        if (RunCommand(QStringLiteral("sh"),
                       {QStringLiteral("-c"), QStringLiteral("command -v %1").arg(QLatin1String(tool))})
                .code != 0)
            GTEST_SKIP() << tool << " is not installed";
    TThrowawayAccounts accounts;
    const QString group = accounts.AddGroup(QStringLiteral("kyxg"));
    ASSERT_FALSE(group.isEmpty());
    const QString clerkA = accounts.AddUser(QStringLiteral("kyxa"), group);
    const QString clerkB = accounts.AddUser(QStringLiteral("kyxb"), group);
    const QString outsider = accounts.AddUser(QStringLiteral("kyxc"));
    ASSERT_FALSE(clerkA.isEmpty() || clerkB.isEmpty() || outsider.isEmpty());
    const struct group* entry = ::getgrnam(group.toLocal8Bit().constData());
    ASSERT_NE(entry, nullptr);
    const gid_t gid = entry->gr_gid;

    // The scratch folder is root's own (0700): the users must pass through it to the common data folder.
    kyxtest::ScratchDir scratch;
    ASSERT_TRUE(QFile::setPermissions(scratch.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                          QFile::ExeGroup | QFile::ExeOther));
    const QString common = scratch.file(QStringLiteral("common"));
    const QString root = common + QStringLiteral("/XOQKYX");
    ASSERT_TRUE(QDir().mkpath(common));
    const TRun setup = RunCommand(QStringLiteral("bash"), {kSetupScript, group, root});
    ASSERT_EQ(setup.code, 0) << setup.err.toStdString();
    EXPECT_EQ(StatOf(root).st_mode & 07777, 02770u);
    EXPECT_EQ(StatOf(root).st_gid, gid);

    const TRun writeA = RunAs(
        clerkA, common, ClerkStep(QStringLiteral("CLERKA"), {QStringLiteral("write"), QStringLiteral("Owner A")}));
    ASSERT_EQ(writeA.code, 0) << writeA.err.toStdString();
    const TRun readB = RunAs(clerkB, common, ClerkStep(QStringLiteral("CLERKB"), {QStringLiteral("read")}));
    ASSERT_EQ(readB.code, 0) << readB.err.toStdString();
    EXPECT_EQ(readB.out, QStringLiteral("CLERKA=Owner A\n"));
    const TRun writeB = RunAs(
        clerkB, common, ClerkStep(QStringLiteral("CLERKB"), {QStringLiteral("write"), QStringLiteral("Owner B")}));
    ASSERT_EQ(writeB.code, 0) << writeB.err.toStdString();
    const TRun readA = RunAs(clerkA, common, ClerkStep(QStringLiteral("CLERKA"), {QStringLiteral("read")}));
    ASSERT_EQ(readA.code, 0) << readA.err.toStdString();
    EXPECT_EQ(readA.out, QStringLiteral("CLERKA=Owner A\nCLERKB=Owner B\n"));

    EXPECT_EQ(Exposed(root, gid), "");
    EXPECT_EQ(StatOf(root + QStringLiteral("/FieldCipher.key")).st_mode & 0777, 0640u);
    for (const QString& file : GuardedFiles(root)) {
        ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
        EXPECT_NE(RunAs(outsider, common, {QStringLiteral("cat"), file}).code, 0) << file.toStdString();
    }
    EXPECT_NE(RunAs(outsider, common, {QStringLiteral("ls"), root}).code, 0);
    EXPECT_NE(RunAs(outsider, common, ClerkStep(QStringLiteral("CLERKC"), {QStringLiteral("read")})).code, 0);

    // Running the set-up again changes nothing that is right, and puts back what a clerk loosened.
    ASSERT_TRUE(QFile::setPermissions(root + QStringLiteral("/XOCONFIG.INI"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    const TRun again = RunCommand(QStringLiteral("bash"), {kSetupScript, group, root});
    ASSERT_EQ(again.code, 0) << again.err.toStdString();
    EXPECT_EQ(Exposed(root, gid), "");
    EXPECT_EQ(StatOf(root + QStringLiteral("/XOCONFIG.INI")).st_mode & 0777, 0660u);
    EXPECT_EQ(StatOf(root + QStringLiteral("/FieldCipher.key")).st_mode & 0777, 0640u);
}

TEST(SharedDataRoot, TheSetUpRefusesUnsafeArguments)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "runs as root only: the set-up script refuses to run as anyone else";
    kyxtest::ScratchDir scratch;
    const QString root = scratch.file(QStringLiteral("common/XOQKYX"));
    ASSERT_TRUE(QDir().mkpath(scratch.file(QStringLiteral("elsewhere/XOQKYX"))));
    ASSERT_TRUE(QDir().mkpath(scratch.file(QStringLiteral("common"))));
    ASSERT_TRUE(QFile::link(scratch.file(QStringLiteral("elsewhere/XOQKYX")), root));
    const struct {
        QStringList args;
        const char* why;
    } cases[] = {
        {{QStringLiteral("root"), scratch.file(QStringLiteral("other/XOQKYX"))}, "the root group"},
        {{QStringLiteral("--help"), scratch.file(QStringLiteral("other/XOQKYX"))}, "an option as the group"},
        {{QStringLiteral("kyx clerks"), scratch.file(QStringLiteral("other/XOQKYX"))}, "a blank in the group"},
        {{QStringLiteral("kyxclerks"), QStringLiteral("/")}, "the file system's root"},
        {{QStringLiteral("kyxclerks"), QStringLiteral("/etc")}, "a system folder"},
        {{QStringLiteral("kyxclerks"), QStringLiteral("XOQKYX")}, "a relative path"},
        {{QStringLiteral("kyxclerks"), scratch.file(QStringLiteral("other/../XOQKYX"))}, "a path with .."},
        {{QStringLiteral("kyxclerks"), root}, "a symbolic link"},
        {{QStringLiteral("kyxclerks")}, "no data root and no KYX_COMMON_APPDATA"},
    };
    for (const auto& c : cases) {
        const TRun run =
            RunCommand(QStringLiteral("env"), QStringList{QStringLiteral("-u"), QStringLiteral("KYX_COMMON_APPDATA"),
                                                          QStringLiteral("bash"), kSetupScript} +
                                                  c.args);
        EXPECT_EQ(run.code, 2) << c.why << ": " << run.err.toStdString();
    }
    // Nothing was made or handed over on the way.
    EXPECT_FALSE(QFileInfo::exists(scratch.file(QStringLiteral("other"))));
    EXPECT_EQ(RunCommand(QStringLiteral("getent"), {QStringLiteral("group"), QStringLiteral("kyxclerks")}).code, 2);
    EXPECT_EQ(StatOf(scratch.file(QStringLiteral("elsewhere/XOQKYX"))).st_gid, 0u);
}
