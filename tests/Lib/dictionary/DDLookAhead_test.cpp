// The start's look at the tables begun ahead on a worker thread: the same start as without it, and the start under
// the lock whenever the look finds something to change or cannot finish.
#include "DictionaryFixture.h"
#include "Lib/dictionary/DDSchemaLock.h"
#include "platform/db/Engine.h"
#include "platform/db/Schema.h"
#include "support/ShownBoxes.h"

#include <sqlite3.h>

#include <functional>
#include <thread>

using namespace ddtest;
using kyx::db::Session;

namespace
{

// What a start left that the program relies on, with the data root's path taken out of the log lines.
struct TStartSeen {
    bool started = false;
    QStringList infos, errors, lookedAt, ownerColumns;
    qsizetype dictionaryTables = 0;
    QString failure;
};

class LookAheadTest : public DictionaryFixture
{
protected:
    bool Embedded() const { return session->GetEngine().EngineKind() == kyx::db::Engine::Kind::Sqlite; }

    // A data root of its own under the scratch folder, with the small dictionary, and a session on it.
    void UseDataRoot(const QString& name)
    {
        session.reset();
        folders = DataRootWithSmallDictionary(dir.path() + u'/' + name + QStringLiteral("/XOQKYX/"));
        infos.clear();
        errors.clear();
        OpenSession();
    }

    // The host of a watched start: every call it gets is to come on this thread.
    TDDHost WatchedHost(QStringList& lookedAt)
    {
        TDDHost host = Host();
        const std::thread::id self = std::this_thread::get_id();
        host.Log = [this, self](const QString& line) {
            EXPECT_EQ(std::this_thread::get_id(), self) << line.toStdString();
            infos << line;
        };
        host.LogError = [this, self](const QString& line) {
            EXPECT_EQ(std::this_thread::get_id(), self) << line.toStdString();
            errors << line;
        };
        host.ActiveCompanyId = [this, self] {
            EXPECT_EQ(std::this_thread::get_id(), self);
            return activeCompany;
        };
        host.TableByTable = [&lookedAt, this](const QString& alias, const QString& folder) {
            lookedAt << alias + u' ' + Relative(folder);
        };
        return host;
    }

    QString Relative(QString text) const
    {
        return text.replace(QDir::cleanPath(folders.ExePath), QStringLiteral("<root>"));
    }
    QStringList Relative(const QStringList& lines) const
    {
        QStringList out;
        for (const QString& line : lines)
            out << Relative(line);
        return out;
    }

    TStartSeen Seen(const TdmDataDictionary& module, bool started, const QStringList& lookedAt)
    {
        TStartSeen seen;
        seen.started = started;
        seen.infos = Relative(infos);
        seen.errors = Relative(errors);
        seen.lookedAt = lookedAt;
        seen.dictionaryTables = module.Dictionary().Tables().size();
        seen.failure = Relative(module.StartFailure());
        for (const auto& f : kyx::db::TableColumns(*session, session->ResolveDatabase(QDir::cleanPath(folders.DataPath)),
                                                   QStringLiteral("Owner")))
            seen.ownerColumns << f.Name;
        return seen;
    }

    // One start; with `ahead` its look runs on a worker thread while this thread waits as a splash would.
    TStartSeen StartSeen(bool ahead)
    {
        infos.clear();
        errors.clear();
        QStringList lookedAt;
        auto module = Module(WatchedHost(lookedAt));
        if (ahead)
            module->BeginLookAhead();
        const bool started = module->DataModuleCreate();
        return Seen(*module, started, lookedAt);
    }
};

void ExpectSame(const TStartSeen& ahead, const TStartSeen& alone, const char* situation)
{
    EXPECT_EQ(ahead.started, alone.started) << situation;
    EXPECT_EQ(ahead.infos, alone.infos) << situation;
    EXPECT_EQ(ahead.errors, alone.errors) << situation;
    EXPECT_EQ(ahead.lookedAt, alone.lookedAt) << situation;
    EXPECT_EQ(ahead.ownerColumns, alone.ownerColumns) << situation;
    EXPECT_EQ(ahead.dictionaryTables, alone.dictionaryTables) << situation;
    EXPECT_EQ(ahead.failure, alone.failure) << situation;
}

} // namespace

// Two copies of one data root in each situation, one started with the look ahead and one without: both starts do
// and say the same, and the look ahead never has the host called on its worker.
TEST_F(LookAheadTest, AStartThatLooksAheadEndsAsOneThatDoesNot)
{
    if (!Embedded())
        GTEST_SKIP() << "the server is checked under the lock at every start (no look ahead), and both data roots "
                        "would share its tables";
    struct Situation {
        const char* name;
        std::function<void()> before; // on a data root that one start set up
    };
    const Situation situations[] = {
        {"nothing to change", [this] { ASSERT_TRUE(Start()); }},
        {"a column dropped by hand",
         [this] {
             ASSERT_TRUE(Start());
             Exec(folders.DataPath, QStringLiteral("ALTER TABLE \"Owner\" DROP COLUMN \"Favorite\""));
         }},
        {"an update file for a reference table",
         [this] { WriteUpdate(QStringLiteral("Lookup.csv"), "TableName,Code\nCOUNTY,01\n"); }},
        {"an update file that names no table (logged by a start that changes nothing)",
         [this] { WriteUpdate(QStringLiteral("Nowhere.csv"), "Id\n1\n"); }},
        {"another current company", [this] { activeCompany = 2; }},
    };
    for (const Situation& s : situations) {
        TStartSeen seen[2];
        for (const bool ahead : {false, true}) {
            UseDataRoot(QStringLiteral("%1-%2").arg(&s - situations).arg(ahead));
            activeCompany = 1;
            ASSERT_TRUE(Start()) << s.name;
            s.before();
            seen[ahead] = StartSeen(ahead);
        }
        ExpectSame(seen[true], seen[false], s.name);
        EXPECT_TRUE(seen[true].started) << s.name;
        EXPECT_GT(seen[true].dictionaryTables, 0) << s.name;
    }
}

// A look that finds something to change leaves the change to the start under the lock: with another workstation
// holding the lock, that start waits for it and fails, whereas one with nothing to change goes on.
TEST_F(LookAheadTest, AStartWithSomethingToChangeStillTakesTheLock)
{
    if (!Embedded())
        GTEST_SKIP() << "the server's folders are checked under the lock at every start";
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Start());
    TDDSchemaLock other(folders.ExePath);
    ASSERT_TRUE(other.Acquire(0));
    EXPECT_TRUE(StartSeen(true).started) << errors.join(u'\n').toStdString();
    Exec(folders.DataPath, QStringLiteral("ALTER TABLE \"Owner\" DROP COLUMN \"Favorite\""));
    kyxtest::ShownBoxes boxes;
    const TStartSeen locked = StartSeen(true);
    EXPECT_FALSE(locked.started);
    EXPECT_TRUE(boxes.Texts().join(u'\n').contains(QStringLiteral("another workstation")));
    EXPECT_FALSE(locked.ownerColumns.contains(QStringLiteral("Favorite")));
}

// A look that cannot finish (its database held by another connection) is dropped: the start runs under the lock on
// the module's thread as it would have after its own look, and says nothing twice.
TEST_F(LookAheadTest, ALookThatFailsFallsBackToTheStartUnderTheLock)
{
    if (!Embedded())
        GTEST_SKIP() << "a database file of the embedded engine";
    ASSERT_TRUE(Start());
    WriteUpdate(QStringLiteral("Nowhere.csv"), "Id\n1\n");
    ASSERT_TRUE(Start());
    const TStartSeen alone = StartSeen(false);

    // Another connection holds the reference folder's file so that the look cannot read it.
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(folders.TblsPath + Session::DatabaseFileName).constData(), &holder),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    infos.clear();
    errors.clear();
    QStringList lookedAt;
    auto module = Module(WatchedHost(lookedAt));
    bool firstRan = false;
    module->BeginLookAhead([&firstRan] {
        firstRan = true;
        throw std::runtime_error("a step before the look failed"); // ignored: the look goes on
    });
    module->WaitForLookAhead();
    EXPECT_TRUE(firstRan);
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    const TStartSeen fallback = Seen(*module, module->DataModuleCreate(), lookedAt);
    ExpectSame(fallback, alone, "a look that failed");

    // The start after the failed look is the one under the lock: another workstation's lock now stops it.
    TDDSchemaLock other(folders.ExePath);
    ASSERT_TRUE(other.Acquire(0));
    ASSERT_EQ(sqlite3_open(QFile::encodeName(folders.TblsPath + Session::DatabaseFileName).constData(), &holder),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    auto blocked = Module(Host());
    blocked->BeginLookAhead();
    blocked->WaitForLookAhead();
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    kyxtest::ShownBoxes boxes;
    EXPECT_FALSE(blocked->DataModuleCreate());
    EXPECT_TRUE(boxes.Texts().join(u'\n').contains(QStringLiteral("another workstation")));
}

// A module whose look is never used (a start that ended before it) waits for its worker as it goes.
TEST_F(LookAheadTest, AModuleDroppedDuringItsLookWaitsForIt)
{
    ASSERT_TRUE(Start());
    for (int i = 0; i < 5; ++i) {
        auto module = Module(Host());
        module->BeginLookAhead();
    }
    // the session is still usable from this thread, with nothing left attached by the looks
    EXPECT_EQ(session->DatabaseNames(), QStringList{Session::dbData});
    EXPECT_TRUE(Start());
}
