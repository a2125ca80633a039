#include "Lib/validation/CDVQueryRunner.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Position just after the quoted part that starts at `pos` and ends with `close`.
qsizetype skipQuoted(const QString& sql, qsizetype pos, QChar close)
{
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

} // namespace

int CDVCountSqlParameters(const QString& sql)
{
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

void CDVSqlQueryRunner::AddDatabase(const QString& dbName, const QString& connectionName)
{
    m_connections.insert(dbName.toCaseFolded(), connectionName);
}

bool CDVSqlQueryRunner::Connection(const QString& dbName, QString* connection, QString* error) const
{
    const auto it = m_connections.constFind(dbName.toCaseFolded());
    if (it == m_connections.constEnd() || !QSqlDatabase::contains(*it)) {
        *error = QStringLiteral("Database %1 not found").arg(dbName);
        return false;
    }
    *connection = *it;
    return true;
}

int CDVSqlQueryRunner::ParameterCount(const QString& dbName, const QString& sql, QString* error)
{
    QString connection;
    QString message;
    if (!Connection(dbName, &connection, &message)) {
        if (error)
            *error = message;
        return -1;
    }
    return CDVCountSqlParameters(sql);
}

bool CDVSqlQueryRunner::Run(const QString& dbName, const QString& sql, const QStringList& params,
                            QList<QVariantList>* rows, QString* error)
{
    rows->clear();
    QString connection;
    QString message;
    if (!Connection(dbName, &connection, &message)) {
        *error = message;
        return false;
    }
    const int expected = CDVCountSqlParameters(sql);
    if (expected != params.size()) {
        *error = QStringLiteral("Statement has %1 parameter(s), %2 value(s) given").arg(expected).arg(params.size());
        return false;
    }
    QSqlQuery query(QSqlDatabase::database(connection, false));
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        *error = query.lastError().text();
        return false;
    }
    for (int i = 0; i < params.size(); ++i)
        query.bindValue(i, params.at(i));
    if (!query.exec()) {
        *error = query.lastError().text();
        return false;
    }
    const int columns = query.record().count();
    while (query.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << query.value(c);
        rows->append(row);
    }
    query.finish();
    return true;
}
