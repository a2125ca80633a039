/*
 * Keeps a list of open databases (name, canonical folder, schema) in step with what the engine
 * holds, and runs the system's SQL on that engine. Translate turns macros, folders and bare table
 * names into schemas from the list, and the resulting text is prepared once and reused through
 * Acquire and Release. Opening, re-pointing and closing are refused inside a transaction; a change
 * to an open database closes its datasets and drops idle statements before the engine is touched.
 * Transactions form a stack of levels, whose touched datasets and callbacks pass to the level
 * below on commit.
 */
#include "platform/db/Session.h"

#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Statement.h"
#include "platform/db/pg/PgSchema.h"
#include "platform/db/sqlite/SqliteEngine.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <atomic>

namespace kyx::db
{
namespace
{

// The one spelling under which folders are stored and compared. canonicalFilePath resolves links
// and ".." but is empty for a path that does not exist; such a path is only made absolute and
// cleaned.
QString CleanFolder(const QString& folder)
{
    QString f = folder;
    f.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo info(f);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// Judges the text alone and never asks the disk: "data/x" is a folder, while a bare "data" counts
// as a name even if such a folder exists.
bool LooksLikeFolder(const QString& text)
{
    return text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('\\'));
}

// Made on first use, so a factory can be installed before this file's other statics are
// initialised. It is read when a session is constructed: sessions already made keep their engine.
Session::EngineFactory& InstalledEngineFactory()
{
    static Session::EngineFactory factory;
    return factory;
}

std::unique_ptr<Engine> NewEngine(const QString& connectionName)
{
    const Session::EngineFactory& factory = InstalledEngineFactory();
    return factory ? factory(connectionName) : std::make_unique<SqliteEngine>(connectionName);
}

// Atomic because sessions may be made on several threads at once; the first name is "kyx-db-1".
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

// The name is declared before the engine in the class and so is initialised first; NewEngine
// depends on that order.
Session::Session(const QString& connectionName)
    : m_connectionName(connectionName.isEmpty() ? UniqueConnectionName() : connectionName),
      m_engine(NewEngine(m_connectionName))
{
    m_engine->SetBusyTimeout(m_busyTimeout);
}

Session::Session(std::unique_ptr<Engine> engine) : m_connectionName(UniqueConnectionName()), m_engine(std::move(engine))
{
    m_engine->SetBusyTimeout(m_busyTimeout);
}

Session::~Session()
{
    // Walks a copy: a dataset that unregisters itself while being detached would otherwise change
    // the vector under the loop.
    for (Dataset* ds : std::vector<Dataset*>(m_datasets))
        ds->DetachSession();
    m_datasets.clear();
    CloseConnection();
}

// Only the engine's twin and the busy timeout carry over; open databases, cached statements and
// transaction levels do not.
std::unique_ptr<Session> Session::Twin() const
{
    auto twin = std::make_unique<Session>(m_engine->Twin(UniqueConnectionName()));
    twin->SetBusyTimeout(m_busyTimeout);
    return twin;
}

void Session::SetEngineFactory(EngineFactory factory)
{
    InstalledEngineFactory() = std::move(factory);
}

// The result points into m_databases and holds only until that list changes; callers copy what
// they need before they add or remove an entry.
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
    // Reached only when the plain spelling matched nothing, for instance for a relative path or
    // one that goes through a link.
    const QString clean = CleanFolder(folder);
    for (const Database& db : m_databases) {
        if (db.folder == clean)
            return &db;
    }
    return nullptr;
}

QString Session::NewSchemaName(const QString& name, const QString& folder) const
{
    // The first database of an unconnected engine takes the schema the engine reserves for it, if
    // it names one. Later ones ask SchemaFor, and only when that is empty is a schema derived from
    // the name.
    if (m_databases.isEmpty() && !m_engine->Connected() && !m_engine->FirstSchema().isEmpty())
        return m_engine->FirstSchema();
    QString base = m_engine->SchemaFor(name, folder);
    if (!base.isEmpty())
        return base;
    // "dbCompany" gives "company" and "dbMy-Co" gives "myco"; a bare "db" keeps its two letters. A
    // folder path skips this and becomes "folder" below.
    if (!LooksLikeFolder(name)) {
        base = name.toLower();
        if (base.startsWith(QLatin1String("db")) && base.size() > 2)
            base = base.mid(2);
        base.removeIf([](QChar c) { return !(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_'); });
    }
    // "main" and "temp" are SQLite's own schema names and cannot be given to an attached file.
    if (base.isEmpty() || base == QLatin1String("main") || base == QLatin1String("temp"))
        base = QStringLiteral("folder");
    QString schema = base;
    // Numbers start at 2: with "folder" and "folder2" taken, the next database gets "folder3".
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
    // Tested before the lookup, so inside a transaction even a request for the folder the name is
    // already on throws.
    if (InTransaction())
        ThrowInvalidOperation(QStringLiteral("Cannot open or re-point %1 inside a transaction").arg(name));
    Database db{name, CleanFolder(folder), QString()};
    if (const Database* existing = Find(name)) {
        if (existing->folder == db.folder)
            return;
        // The entry keeps its registered spelling and, unless the engine asks for another, its
        // schema, so SQL that names the schema still fits after the re-pointing.
        db.schema = existing->schema;
        db.name = existing->name;
        CloseDatasetsOn(existing->name);
        FinalizeStatements();
        const qsizetype index = existing - m_databases.constData();
        const QString schema = m_engine->SchemaFor(db.name, db.folder);
        try {
            if (!schema.isEmpty() && schema != db.schema) {
                // On the server another folder is another schema (another company's).
                m_engine->Close(db.schema);
                db.schema = schema;
                m_engine->Open(db.schema, db.folder, db.name);
            } else {
                m_engine->Repoint(db.schema, db.folder, db.name);
            }
        } catch (...) {
            // The list still holds the old entry here. If the old schema was closed before the new
            // one failed to open, the entry has no database behind it and must go.
            ForgetLostDatabases();
            throw;
        }
        m_databases[index] = db;
        return;
    }
    // The entry is added only after the engine has opened the database, so a failed open leaves
    // the list as it was.
    db.schema = NewSchemaName(name, db.folder);
    m_engine->Open(db.schema, db.folder, db.name);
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
    FinalizeStatements();
    // Copied first, because db points into the list and is invalid once the entry is removed.
    const QString schema = db->schema;
    m_databases.removeAt(db - m_databases.constData());
    try {
        m_engine->Close(schema);
    } catch (...) {
        ForgetLostDatabases();
        throw;
    }
}

void Session::ForgetLostDatabases()
{
    // Walks a copy because entries are removed on the way. When none is left the connection is
    // closed too, so that the next database opened counts as the first again (see NewSchemaName).
    for (const Database& db : QList<Database>(m_databases)) {
        if (m_engine->IsOpen(db.schema))
            continue;
        CloseDatasetsOn(db.name);
        m_databases.removeIf([&](const Database& d) { return d.name == db.name; });
    }
    if (m_databases.isEmpty())
        CloseConnection();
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

// Can open a database as a side effect, and then throws as OpenDatabase does, also inside a
// transaction. The clean path becomes the name, so another spelling of the same folder later finds
// this entry through FindByFolder.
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
    // A negative wait becomes 0. The value is kept here as well because Twin passes it on.
    m_busyTimeout = std::max(0, milliseconds);
    m_engine->SetBusyTimeout(m_busyTimeout);
}

// --- connection ---

void Session::CloseConnection()
{
    // Statements go first: SQLite does not fully close a connection that still has prepared
    // statements.
    FinalizeStatements();
    m_engine->Disconnect();
}

sqlite3* Session::Handle() const
{
    const auto* sqlite = dynamic_cast<const SqliteEngine*>(m_engine.get());
    return sqlite ? sqlite->Handle() : nullptr;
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
    // Raised even when nothing is erased, since hints hold bare pointers to entries. Statements in
    // use are kept, because their users still hold them; they stay in the cache and can be found
    // by text again once released.
    ++m_statementsDropped;
    for (auto it = m_statements.begin(); it != m_statements.end();) {
        if (it->second.inUse) {
            ++it;
            continue;
        }
        it = m_statements.erase(it);
    }
}

// --- statements ---

Session::CachedStatement* Session::Acquire(const QString& sql, EngineStatement*& statement,
                                          std::unique_ptr<EngineStatement>& owned, const QString& context,
                                          StatementHint* hint)
{
    if (!m_engine->Connected())
        ThrowInvalidOperation(QStringLiteral("No database is open"), context);
    // The generation is compared before the entry is read, as an older hint may point to an erased
    // one. Comparing addresses is enough because the hint shares the text's buffer: it can be
    // neither freed nor changed in place meanwhile.
    if (hint && hint->entry && hint->generation == m_statementsDropped && !hint->entry->inUse &&
        hint->text.constData() == sql.constData() && hint->text.size() == sql.size()) {
        hint->entry->inUse = true;
        statement = hint->entry->statement.get();
        return hint->entry;
    }
    ++m_lookups;
    auto it = m_statements.find(sql);
    if (it != m_statements.end() && !it->second.inUse) {
        it->second.inUse = true;
        statement = it->second.statement.get();
        if (hint)
            *hint = StatementHint{sql, &it->second, m_statementsDropped};
        return &it->second;
    }
    std::unique_ptr<EngineStatement> prepared = m_engine->Prepare(sql, context);
    statement = prepared.get();
    if (it != m_statements.end()) {
        owned = std::move(prepared); // the cached one is busy (a nested use): this one is for this use only
        return nullptr;
    }
    // Past 400 entries the idle ones are dropped, before the new one goes in, so that its hint
    // carries the new generation. Adding entries does not move the others in an unordered_map, so
    // pointers handed out stay good.
    if (m_statements.size() > 400)
        FinalizeStatements();
    auto inserted = m_statements.emplace(sql, CachedStatement{std::move(prepared), true});
    if (hint)
        *hint = StatementHint{sql, &inserted.first->second, m_statementsDropped};
    return &inserted.first->second;
}

void Session::Release(CachedStatement* entry, EngineStatement* statement)
{
    // Resetting ends a read that was not stepped to its end, which would otherwise keep its lock
    // on SQLite. A reset leaves bound values in place there, hence the separate clearing. Only
    // then may the entry be handed out again.
    statement->Reset();
    statement->ClearBindings();
    if (entry)
        entry->inUse = false;
}

// --- SQL helpers ---

TranslatedSql Session::Translate(const QString& sql, const QString& database)
{
    SqlContext context;
    context.Dialect = m_engine->Dialect();
    // Any macro other than TBLS and DATA means the company database. One that is not open gives an
    // empty schema, and neither this nor the folder lookup below opens anything.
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
            return SchemaHasTable(schema, table) ? schema : QString();
        };
    }
    if (context.Dialect == SqlDialect::Postgres) {
        context.InsertColumns = [this](const QString& schema, const QString& table) {
            // Without a schema, the first open database in list order that holds the table
            // supplies the columns; if none does, the list is empty.
            QString found = schema;
            for (qsizetype i = 0; found.isEmpty() && i < m_databases.size(); ++i) {
                if (SchemaHasTable(m_databases[i].schema, table))
                    found = m_databases[i].schema;
            }
            QStringList names;
            if (!found.isEmpty()) {
                for (const FieldDef& column : PgTableColumns(*this, found, table))
                    names << column.Name;
            }
            return names;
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
    // Without a row the result is an invalid QVariant; rows after the first are not read.
    return statement.Step() ? statement.Column(0) : QVariant();
}

bool Session::TableExists(const QString& database, const QString& table)
{
    const QString name = ResolveDatabase(database);
    return SchemaHasTable(Schema(name), ParseTableName(table).Name);
}

bool Session::SchemaHasTable(const QString& schema, const QString& table)
{
    // Goes to Statement without Translate, which itself calls this for bare table names and would
    // recurse. The table is bound, not written into the text, so one statement per schema serves
    // all tables.
    Statement probe(*this, m_engine->TableExistsSql(schema));
    probe.Bind(1, table);
    return probe.Step();
}

// --- datasets and transactions ---

void Session::RegisterDataset(Dataset* dataset)
{
    m_datasets.push_back(dataset);
}

void Session::UnregisterDataset(Dataset* dataset)
{
    m_datasets.erase(std::remove(m_datasets.begin(), m_datasets.end(), dataset), m_datasets.end());
    // Levels hold bare pointers too: one left behind would let RollbackLevel call a dataset that
    // is gone.
    for (Level& level : m_levels)
        level.touched.erase(std::remove(level.touched.begin(), level.touched.end(), dataset), level.touched.end());
}

void Session::NoteWrite(Dataset* dataset)
{
    if (m_levels.empty())
        return;
    // Only the innermost level records the dataset, and once; CommitLevel hands it down when that
    // level ends.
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
    // Savepoints are numbered by the levels below them: with one level open the next is kyx_1, and
    // ending it at two levels names kyx_1 again. The level is pushed only after the statement
    // succeeds, so a failed begin leaves the stack unchanged.
    const QString sql = !m_levels.empty() ? QStringLiteral("SAVEPOINT kyx_%1").arg(m_levels.size())
                                          : m_engine->BeginSql(lockUpFront);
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
        // Taken off the stack before the callbacks run, so they find no transaction active: they
        // may begin one, and an AfterCommit inside them runs at once.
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
    // The parent is on top now, so NoteWrite records the datasets there and skips those it already
    // has. Its callbacks stay ahead of the nested ones, which keeps the order of registration.
    for (Dataset* ds : done.touched)
        NoteWrite(ds);
    for (auto& fn : done.afterCommit)
        parent.afterCommit.push_back(std::move(fn));
}

qint64 Session::WriteCount() const
{
    // A rollback changes rows without lowering or raising SQLite's count of changes, so it is
    // counted separately.
    return m_engine->TotalChanges() + m_rollbacks;
}

void Session::RollbackLevel()
{
    if (m_levels.empty())
        return;
    // An empty name undoes the whole transaction; with three levels open only kyx_2 is undone. The
    // count rises and the level leaves the stack before the datasets are told, so they see the
    // state after the rollback; the level's callbacks are dropped with it.
    m_engine->RollbackQuietly(m_levels.size() == 1 ? QString() : QStringLiteral("kyx_%1").arg(m_levels.size() - 1));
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
