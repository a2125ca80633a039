#include "platform/db/Session.h"

#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Statement.h"
#include "platform/text/NewFileMode.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <algorithm>
#include <atomic>
#include <sqlite3.h>

namespace kyx::db
{
namespace
{

Session* g_default = nullptr;

// SQLite's own busy wait sleeps longer and longer between tries (up to 100 ms): a workstation that writes in
// quick succession then keeps another one from ever finding the lock free until its wait runs out. Tries at
// short, even steps find the moments between two of its transactions; the wait stays bounded by the timeout.
constexpr int kBusyStepMs = 1;

int WaitForLock(void* timeoutMs, int tries)
{
    if (qint64(tries) * kBusyStepMs >= *static_cast<const int*>(timeoutMs))
        return 0;
    sqlite3_sleep(kBusyStepMs);
    return 1;
}

QString CleanFolder(const QString& folder)
{
    QString f = folder;
    f.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo info(f);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool LooksLikeFolder(const QString& text)
{
    return text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('\\'));
}

QString UniqueConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("kyx-db-%1").arg(++counter);
}

} // namespace

const QString Session::dbTbls = QStringLiteral("dbTbls");
const QString Session::dbData = QStringLiteral("dbData");
const QString Session::dbCompany = QStringLiteral("dbCompany");
const QString Session::DatabaseFileName = QStringLiteral("Tables.sqlite");

Session::Session(const QString& connectionName)
    : m_connectionName(connectionName.isEmpty() ? UniqueConnectionName() : connectionName)
{
}

Session::~Session()
{
    for (Dataset* ds : std::vector<Dataset*>(m_datasets))
        ds->DetachSession();
    m_datasets.clear();
    CloseConnection();
    if (g_default == this)
        g_default = nullptr;
}

Session* Session::Default()
{
    return g_default;
}

void Session::SetDefault(Session* session)
{
    g_default = session;
}

const Session::Database* Session::Find(const QString& name) const
{
    for (const Database& db : m_databases) {
        if (db.name.compare(name, Qt::CaseInsensitive) == 0)
            return &db;
    }
    return nullptr;
}

const Session::Database* Session::FindByFolder(const QString& folder) const
{
    // The folders are kept canonical: a folder spelled so is found without asking the file system.
    const QString spelled = QDir::cleanPath(QString(folder).replace(QLatin1Char('\\'), QLatin1Char('/')));
    for (const Database& db : m_databases) {
        if (db.folder == spelled)
            return &db;
    }
    const QString clean = CleanFolder(folder);
    for (const Database& db : m_databases) {
        if (db.folder == clean)
            return &db;
    }
    return nullptr;
}

QString Session::NewSchemaName(const QString& name) const
{
    if (m_databases.isEmpty() && m_handle == nullptr)
        return QStringLiteral("main");
    QString base;
    if (!LooksLikeFolder(name)) {
        base = name.toLower();
        if (base.startsWith(QLatin1String("db")) && base.size() > 2)
            base = base.mid(2);
        base.removeIf([](QChar c) { return !(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_'); });
    }
    if (base.isEmpty() || base == QLatin1String("main") || base == QLatin1String("temp"))
        base = QStringLiteral("folder");
    QString schema = base;
    for (int n = 2;; ++n) {
        const bool taken = std::any_of(m_databases.begin(), m_databases.end(),
                                       [&](const Database& db) { return db.schema == schema; });
        if (!taken)
            return schema;
        schema = base + QString::number(n);
    }
}

void Session::OpenDatabase(const QString& name, const QString& folder)
{
    if (!QFileInfo(QString(folder).replace(QLatin1Char('\\'), QLatin1Char('/'))).isDir())
        throw DbError(DbError::Kind::General, QStringLiteral("The data folder %1 does not exist").arg(folder));
    if (InTransaction())
        ThrowInvalidOperation(QStringLiteral("Cannot open or re-point %1 inside a transaction").arg(name));
    Database db{name, CleanFolder(folder), QString()};
    if (const Database* existing = Find(name)) {
        if (existing->folder == db.folder)
            return;
        db.schema = existing->schema;
        CloseDatasetsOn(existing->name);
        db.name = existing->name;
        if (db.schema == QLatin1String("main")) {
            const QList<Database> others = m_databases.mid(1);
            CloseConnection();
            m_databases = {db};
            OpenMain(QDir(db.folder).filePath(DatabaseFileName));
            for (const Database& other : others) {
                Attach(other);
                m_databases << other;
            }
            return;
        }
        Detach(*existing);
        const qsizetype index = existing - m_databases.constData();
        m_databases.removeAt(index);
        Attach(db);
        m_databases.insert(index, db);
        return;
    }
    db.schema = NewSchemaName(name);
    if (db.schema == QLatin1String("main"))
        OpenMain(QDir(db.folder).filePath(DatabaseFileName));
    else
        Attach(db);
    m_databases << db;
}

void Session::CloseDatabase(const QString& name)
{
    const Database* db = Find(name);
    if (!db)
        return;
    if (InTransaction())
        ThrowInvalidOperation(QStringLiteral("Cannot close %1 inside a transaction").arg(name));
    CloseDatasetsOn(db->name);
    if (db->schema == QLatin1String("main")) {
        const QList<Database> others = m_databases.mid(1);
        CloseConnection();
        m_databases.clear();
        if (!others.isEmpty())
            ReopenOverStandIn(others);
        return;
    }
    Detach(*db);
    m_databases.removeAt(db - m_databases.constData());
    if (m_databases.isEmpty())
        CloseConnection(); // only the stand-in was left
}

void Session::ReopenOverStandIn(const QList<Database>& others)
{
    static std::atomic<int> counter{0};
    m_standIn = QDir(QDir::tempPath())
                    .filePath(QStringLiteral("kyx-session-%1-%2.sqlite")
                                  .arg(QCoreApplication::applicationPid())
                                  .arg(++counter));
    try {
        OpenMain(m_standIn);
        for (const Database& other : others) {
            Attach(other);
            m_databases << other;
        }
    } catch (...) {
        // What could not be attached again is closed, with its datasets, rather than left half open.
        for (const Database& other : others)
            if (!Find(other.name))
                CloseDatasetsOn(other.name);
        if (m_databases.isEmpty())
            CloseConnection();
        throw;
    }
}

void Session::RemoveStandIn()
{
    if (m_standIn.isEmpty())
        return;
    QFile::remove(m_standIn);
    QFile::remove(m_standIn + QStringLiteral("-journal"));
    m_standIn.clear();
}

bool Session::IsOpen(const QString& name) const
{
    return Find(name) != nullptr;
}

QStringList Session::DatabaseNames() const
{
    QStringList names;
    for (const Database& db : m_databases)
        names << db.name;
    return names;
}

QString Session::ResolveDatabase(const QString& nameOrFolder)
{
    if (const Database* db = Find(nameOrFolder))
        return db->name;
    if (LooksLikeFolder(nameOrFolder)) {
        if (const Database* db = FindByFolder(nameOrFolder))
            return db->name;
        OpenDatabase(CleanFolder(nameOrFolder), nameOrFolder);
        return CleanFolder(nameOrFolder);
    }
    throw DbError(DbError::Kind::General, QStringLiteral("Unknown database %1").arg(nameOrFolder));
}

QString Session::Folder(const QString& name) const
{
    const Database* db = Find(name);
    if (!db)
        throw DbError(DbError::Kind::General, QStringLiteral("Unknown database %1").arg(name));
    return db->folder;
}

QString Session::FilePath(const QString& name) const
{
    return QDir(Folder(name)).filePath(DatabaseFileName);
}

QString Session::Schema(const QString& name) const
{
    const Database* db = Find(name);
    if (!db)
        throw DbError(DbError::Kind::General, QStringLiteral("Unknown database %1").arg(name));
    return db->schema;
}

void Session::SetBusyTimeout(int milliseconds)
{
    m_busyTimeout = std::max(0, milliseconds);
    if (m_handle)
        sqlite3_busy_handler(m_handle, WaitForLock, &m_busyTimeout);
}

// --- connection ---

void Session::OpenMain(const QString& file)
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(file);
    if (!m_db.open()) {
        const QString error = m_db.lastError().text();
        CloseConnection();
        throw DbError(DbError::Kind::General, QStringLiteral("Cannot open the database %1: %2").arg(file, error));
    }
    const QVariant handle = m_db.driver()->handle();
    m_handle = *static_cast<sqlite3* const*>(handle.constData());
    sqlite3_busy_handler(m_handle, WaitForLock, &m_busyTimeout);
    try {
        Configure(QStringLiteral("main"), file);
    } catch (...) {
        CloseConnection();
        throw;
    }
}

void Session::CloseConnection()
{
    FinalizeStatements();
    m_handle = nullptr;
    if (m_db.isValid()) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
    RemoveStandIn();
}

void Session::Attach(const Database& db)
{
    if (!m_handle)
        ThrowInvalidOperation(QStringLiteral("No database is open"));
    const QString file = QDir(db.folder).filePath(DatabaseFileName);
    try {
        Statement attach(*this, QStringLiteral("ATTACH DATABASE ?1 AS %1").arg(QuoteIdent(db.schema)), db.name);
        attach.Bind(1, file);
        attach.Exec();
    } catch (const CorruptDatabaseError&) {
        throw CorruptDatabaseError(QStringLiteral("The file %1 is damaged or is not a database").arg(file), file);
    }
    try {
        Configure(db.schema, file);
    } catch (...) {
        Detach(db);
        throw;
    }
}

void Session::Detach(const Database& db)
{
    FinalizeStatements();
    Statement detach(*this, QStringLiteral("DETACH DATABASE %1").arg(QuoteIdent(db.schema)), db.name);
    detach.Exec();
}

void Session::Configure(const QString& schema, const QString& file)
{
    // A database made just now is shared as the process shares its files (SQLite would make it 0644).
    GiveNewFileTheProcessMode(file);
    const QString s = QuoteIdent(schema);
    try {
        Statement(*this, QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(s), file).Exec();
        Statement(*this, QStringLiteral("PRAGMA %1.journal_mode=DELETE").arg(s), file).Exec();
        Statement(*this, QStringLiteral("PRAGMA %1.synchronous=FULL").arg(s), file).Exec();
    } catch (const CorruptDatabaseError&) {
        throw CorruptDatabaseError(QStringLiteral("The file %1 is damaged or is not a database").arg(file), file);
    }
}

void Session::CloseDatasetsOn(const QString& name)
{
    for (Dataset* ds : std::vector<Dataset*>(m_datasets)) {
        if (ds->Active() && ds->BoundDatabase().compare(name, Qt::CaseInsensitive) == 0)
            ds->Close();
    }
}

void Session::FinalizeStatements()
{
    for (auto it = m_statements.begin(); it != m_statements.end();) {
        if (it->second.inUse) {
            ++it;
            continue;
        }
        sqlite3_finalize(it->second.statement);
        it = m_statements.erase(it);
    }
}

// --- statements ---

Session::CachedStatement* Session::Acquire(const QString& sql, sqlite3_stmt*& statement, const QString& context)
{
    if (!m_handle)
        ThrowInvalidOperation(QStringLiteral("No database is open"), context);
    auto it = m_statements.find(sql);
    if (it != m_statements.end() && !it->second.inUse) {
        it->second.inUse = true;
        statement = it->second.statement;
        return &it->second;
    }
    statement = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(m_handle, utf8.constData(), int(utf8.size()), &statement, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        ThrowSqliteError(*this, rc, context);
    }
    if (!statement)
        throw DbError(DbError::Kind::InvalidOperation, context + QStringLiteral(": empty SQL statement"), context);
    if (tail && !QByteArray(tail).replace(';', ' ').trimmed().isEmpty()) {
        sqlite3_finalize(statement);
        throw DbError(DbError::Kind::InvalidOperation,
                      context + QStringLiteral(": only one SQL statement can run at a time"), context);
    }
    if (it != m_statements.end())
        return nullptr; // the cached one is busy (a nested use): this one is for this use only
    if (m_statements.size() > 400)
        FinalizeStatements();
    auto inserted = m_statements.emplace(sql, CachedStatement{statement, true});
    return &inserted.first->second;
}

void Session::Release(CachedStatement* entry, sqlite3_stmt* statement)
{
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (entry)
        entry->inUse = false;
    else
        sqlite3_finalize(statement);
}

// --- SQL helpers ---

TranslatedSql Session::Translate(const QString& sql, const QString& database)
{
    SqlContext context;
    context.SchemaForMacro = [this](const QString& macro) {
        const QString name = macro == QLatin1String("TBLS")   ? dbTbls
                             : macro == QLatin1String("DATA") ? dbData
                                                              : dbCompany;
        const Database* db = Find(name);
        return db ? db->schema : QString();
    };
    context.SchemaForFolder = [this](const QString& folder) {
        const Database* db = FindByFolder(folder);
        return db ? db->schema : QString();
    };
    const Database* home = database.isEmpty() ? nullptr : (Find(database) ? Find(database) : FindByFolder(database));
    if (home) {
        const QString schema = home->schema;
        context.QualifierFor = [this, schema](const QString& table) {
            Statement probe(
                *this, QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type IN ('table','view') AND name = ?1 "
                                      "COLLATE NOCASE")
                           .arg(QuoteIdent(schema)));
            probe.Bind(1, table);
            return probe.Step() ? schema : QString();
        };
    }
    return TranslateSql(sql, context);
}

int Session::ExecSQL(const QString& sql, const QList<QVariant>& params, const QString& database)
{
    const TranslatedSql t = Translate(sql, database);
    Statement statement(*this, t.Sql, database);
    statement.BindAll(params);
    return statement.Exec();
}

QVariant Session::SelectValue(const QString& sql, const QList<QVariant>& params, const QString& database)
{
    const TranslatedSql t = Translate(sql, database);
    Statement statement(*this, t.Sql, database);
    statement.BindAll(params);
    return statement.Step() ? statement.Column(0) : QVariant();
}

bool Session::TableExists(const QString& database, const QString& table)
{
    const QString name = ResolveDatabase(database);
    Statement probe(*this, QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type IN ('table','view') AND name = ?1 "
                                          "COLLATE NOCASE")
                               .arg(QuoteIdent(Schema(name))));
    probe.Bind(1, ParseTableName(table).Name);
    return probe.Step();
}

QSqlDatabase Session::QtDatabase() const
{
    return m_db;
}

// --- datasets and transactions ---

void Session::RegisterDataset(Dataset* dataset)
{
    m_datasets.push_back(dataset);
}

void Session::UnregisterDataset(Dataset* dataset)
{
    m_datasets.erase(std::remove(m_datasets.begin(), m_datasets.end(), dataset), m_datasets.end());
    for (Level& level : m_levels)
        level.touched.erase(std::remove(level.touched.begin(), level.touched.end(), dataset), level.touched.end());
}

void Session::NoteWrite(Dataset* dataset)
{
    if (m_levels.empty())
        return;
    auto& touched = m_levels.back().touched;
    if (std::find(touched.begin(), touched.end(), dataset) == touched.end())
        touched.push_back(dataset);
}

void Session::AfterCommit(std::function<void()> fn)
{
    if (m_levels.empty())
        fn();
    else
        m_levels.back().afterCommit.push_back(std::move(fn));
}

// An outermost level that locks up front takes the write lock of every database at once; otherwise the first
// write takes it, on the database it writes only (see Transaction::Lock).
void Session::BeginLevel(const QString& context, bool lockUpFront)
{
    const QString sql = !m_levels.empty() ? QStringLiteral("SAVEPOINT kyx_%1").arg(m_levels.size())
                        : lockUpFront     ? QStringLiteral("BEGIN IMMEDIATE")
                                          : QStringLiteral("BEGIN");
    Statement(*this, sql, context).Exec();
    m_levels.emplace_back();
}

void Session::CommitLevel(const QString& context)
{
    if (m_levels.size() == 1) {
        try {
            Statement(*this, QStringLiteral("COMMIT"), context).Exec();
        } catch (...) {
            RollbackLevel();
            throw;
        }
        Level done = std::move(m_levels.back());
        m_levels.pop_back();
        for (auto& fn : done.afterCommit)
            fn();
        return;
    }
    Statement(*this, QStringLiteral("RELEASE kyx_%1").arg(m_levels.size() - 1), context).Exec();
    Level done = std::move(m_levels.back());
    m_levels.pop_back();
    Level& parent = m_levels.back();
    for (Dataset* ds : done.touched)
        NoteWrite(ds);
    for (auto& fn : done.afterCommit)
        parent.afterCommit.push_back(std::move(fn));
}

qint64 Session::WriteCount() const
{
    return (m_handle ? sqlite3_total_changes64(m_handle) : 0) + m_rollbacks;
}

void Session::RollbackLevel()
{
    if (m_levels.empty())
        return;
    if (m_handle) {
        if (m_levels.size() == 1) {
            sqlite3_exec(m_handle, "ROLLBACK", nullptr, nullptr, nullptr);
        } else {
            const QByteArray name = QStringLiteral("kyx_%1").arg(m_levels.size() - 1).toUtf8();
            sqlite3_exec(m_handle, ("ROLLBACK TO " + name + "; RELEASE " + name).constData(), nullptr, nullptr,
                         nullptr);
        }
    }
    ++m_rollbacks;
    Level undone = std::move(m_levels.back());
    m_levels.pop_back();
    for (Dataset* ds : undone.touched) {
        try {
            ds->AfterRollback();
        } catch (...) {
            // A rollback must not fail; the dataset shows its rows as they were until its next refresh.
        }
    }
}

} // namespace kyx::db
