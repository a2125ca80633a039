/*
 * Runs one SQL statement on a named SQLite connection and hands back its rows as variants. A run
 * goes from the name to its connection, then to a parameter count taken from the text, then to
 * preparing, binding and stepping; the first stage that fails ends it with a message. The count
 * comes before SQLite sees the text, so a wrong number of values is refused instead of leaving
 * parameters unbound. Connections belong to the caller, while the prepared statement lives only as
 * long as the run.
 */
#include "Lib/validation/CDVQueryRunner.h"

#include "platform/db/sqlite/SqliteEngine.h"

#include <QSet>
#include <sqlite3.h>

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Position just after the quoted part that starts at `pos` and ends with `close`.
qsizetype skipQuoted(const QString& sql, qsizetype pos, QChar close)
{
    // A doubled quote needs no case of its own: in 'it''s' the first part ends after the t, and
    // the quote that follows opens a second part at once. An unclosed part runs to the end of the
    // text.
    for (++pos; pos < sql.size(); ++pos) {
        if (sql.at(pos) == close)
            return pos + 1;
    }
    return pos;
}

qsizetype skipComment(const QString& sql, qsizetype pos)
{
    if (sql.at(pos) == u'-') {
        const qsizetype end = sql.indexOf(u'\n', pos);
        return end < 0 ? sql.size() : end + 1;
    }
    const qsizetype end = sql.indexOf(QLatin1String("*/"), pos + 2);
    return end < 0 ? sql.size() : end + 2;
}

// A prepared statement, finalised however the run ends.
struct PreparedStatement {
    // Finalising a null handle does nothing, so a failed prepare needs no special case. Pass the
    // struct by reference, as a copy would finalise the same handle twice.
    ~PreparedStatement() { sqlite3_finalize(handle); }
    sqlite3_stmt* handle = nullptr;
};

// Prepares the statement and binds every value as text; false with the reason when nothing can run.
bool prepareCdvStatement(sqlite3* connection, const QString& sql, const QStringList& params,
                         PreparedStatement& statement, QString* error)
{
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(connection, text.constData(), int(text.size()), &statement.handle, nullptr) != SQLITE_OK ||
        !statement.handle) {
        // No statement at all (blank text, only a comment) is an error too, as it has no rows to give.
        *error = statement.handle || sqlite3_errcode(connection) != SQLITE_OK
                     ? QString::fromUtf8(sqlite3_errmsg(connection))
                     : QStringLiteral("No statement to run");
        return false;
    }
    for (int i = 0; i < params.size(); ++i) {
        const QByteArray value = params.at(i).toUtf8();
        // SQLite numbers parameters from 1. SQLITE_TRANSIENT makes it copy the bytes, which is
        // needed because `value` is gone before the statement is stepped.
        sqlite3_bind_text(statement.handle, i + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    }
    return true;
}

// Steps the statement to its end; a statement that fails part way gives no rows rather than the first few as
// if they were all.
bool readCdvRows(sqlite3* connection, sqlite3_stmt* statement, QList<QVariantList>* rows, QString* error)
{
    const int columns = sqlite3_column_count(statement);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << kyx::db::SqliteColumnValue(statement, c);
        rows->append(row);
    }
    // The loop ends on any code but a row, and only SQLITE_DONE means that the result was read to
    // its end.
    if (rc != SQLITE_DONE) {
        *error = QString::fromUtf8(sqlite3_errmsg(connection));
        rows->clear();
        return false;
    }
    return true;
}

} // namespace

int CDVCountSqlParameters(const QString& sql)
{
    // Bare "?" marks add up one by one, while a numbered or named parameter counts once however
    // often it appears. "a = ? AND b = :x OR c = :x" gives 1 anonymous and 1 named, so 2 values
    // are expected.
    int anonymous = 0;
    QSet<QString> named;
    qsizetype pos = 0;
    while (pos < sql.size()) {
        const QChar c = sql.at(pos);
        const QChar next = pos + 1 < sql.size() ? sql.at(pos + 1) : QChar();
        if (c == u'\'' || c == u'"' || c == u'`') {
            pos = skipQuoted(sql, pos, c);
        } else if (c == u'[') {
            pos = skipQuoted(sql, pos, u']');
        } else if ((c == u'-' && next == u'-') || (c == u'/' && next == u'*')) {
            pos = skipComment(sql, pos);
        } else if (c == u'?' || ((c == u':' || c == u'@' || c == u'$') && isNameChar(next))) {
            qsizetype end = pos + 1;
            while (end < sql.size() && isNameChar(sql.at(end)))
                ++end;
            if (c == u'?' && end == pos + 1)
                ++anonymous;
            else
                named.insert(sql.mid(pos, end - pos));
            pos = end;
        } else {
            ++pos;
        }
    }
    return anonymous + int(named.size());
}

void CDVSqlQueryRunner::AddDatabase(const QString& dbName, sqlite3* connection)
{
    m_connections.insert(dbName.toCaseFolded(), connection);
}

sqlite3* CDVSqlQueryRunner::Connection(const QString& dbName, QString* error) const
{
    sqlite3* connection = m_connections.value(dbName.toCaseFolded());
    if (!connection && error)
        *error = QStringLiteral("Database %1 not found").arg(dbName);
    return connection;
}

int CDVSqlQueryRunner::ParameterCount(const QString& dbName, const QString& sql, QString* error)
{
    // The count is read from the text alone, without preparing the statement, so here only an
    // unknown database gives -1.
    return Connection(dbName, error) ? CDVCountSqlParameters(sql) : -1;
}

bool CDVSqlQueryRunner::Run(const QString& dbName, const QString& sql, const QStringList& params,
                            QList<QVariantList>* rows, QString* error)
{
    // Rows of an earlier run are dropped first, so a failure at any later point leaves the list
    // empty.
    rows->clear();
    sqlite3* connection = Connection(dbName, error);
    if (!connection)
        return false;
    const int expected = CDVCountSqlParameters(sql);
    if (expected != params.size()) {
        *error = QStringLiteral("Statement has %1 parameter(s), %2 value(s) given").arg(expected).arg(params.size());
        return false;
    }
    PreparedStatement statement;
    return prepareCdvStatement(connection, sql, params, statement, error) &&
           readCdvRows(connection, statement.handle, rows, error);
}
