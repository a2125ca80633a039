#pragma once
// A wide table for the database figures: one table of a given layout in the company database of a temporary
// folder (the session holds the other two databases of a workstation too), every column filled to its width, written
// once in one transaction through one prepared statement. The plain SQLite connection to the same file is the baseline
// the figures are measured beside: it is set up as the session sets up its files (rollback journal, synchronous=FULL),
// so that both sides pay for the same durability.
#include "platform/db/FieldType.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace kyxbench
{

// The unique text of row id in the Control column: "C0000042".
inline QString ControlOf(qint64 id)
{
    return QStringLiteral("C%1").arg(id, 7, 10, QLatin1Char('0'));
}

// Peak memory (VmHWM) in kilobytes, after the peak was reset to the current use.
inline qint64 PeakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

inline void ResetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Runs one statement on a plain connection; throws when SQLite refuses it (a fixture that silently failed would
// make every figure meaningless).
inline void PlainExec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string(sql) + ": " + sqlite3_errmsg(db));
}

struct WideTable {
    QTemporaryDir dir;
    kyx::db::Session session;
    sqlite3* plain = nullptr;
    QString table;
    kyx::db::FieldDefList fields;

    // The table (name as the system writes it, "Regt.db") with rows 1 .. rows: the column "Id" holds the row
    // number and "Control" ControlOf(it); every other column a value as wide as its type and size allow.
    WideTable(const QString& tableName, const kyx::db::FieldDefList& layout, const kyx::db::IndexDefList& indexes,
              qint64 rows)
        : table(kyx::db::ParseTableName(tableName).Name), fields(layout)
    {
        using namespace kyx::db;
        // the three databases of a clerk's workstation, the company one last, as the program opens them
        for (const QString& name : {Session::dbData, Session::dbTbls}) {
            const QString folder = dir.filePath(name);
            QDir().mkpath(folder);
            session.OpenDatabase(name, folder);
        }
        session.OpenDatabase(Session::dbCompany, dir.path());
        CreateTable(session, Session::dbCompany, tableName, layout, indexes);
        if (sqlite3_open_v2(QDir(dir.path()).filePath(Session::DatabaseFileName).toUtf8().constData(), &plain,
                            SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open the plain connection");
        sqlite3_busy_timeout(plain, 5000);
        PlainExec(plain, "PRAGMA journal_mode=DELETE");
        PlainExec(plain, "PRAGMA synchronous=FULL");
        Fill(rows);
    }
    ~WideTable() { sqlite3_close(plain); }
    WideTable(const WideTable&) = delete;
    WideTable& operator=(const WideTable&) = delete;

    int Column(const QString& name) const
    {
        for (int i = 0; i < fields.size(); ++i) {
            if (fields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    // A prepared statement on the plain connection; throws when SQLite refuses it.
    sqlite3_stmt* PlainPrepare(const QByteArray& sql) const
    {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(plain, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sql.toStdString() + ": " + sqlite3_errmsg(plain));
        return stmt;
    }

private:
    // The bytes a text column of this size holds when full.
    static QByteArray FullText(int size, int column)
    {
        QByteArray text;
        for (int i = 0; i < std::max(size, 1); ++i)
            text.append(char('A' + (column + i) % 26));
        return text;
    }

    void Fill(qint64 rows)
    {
        using namespace kyx::db;
        const int count = int(fields.size());
        QStringList marks;
        for (int i = 1; i <= count; ++i)
            marks << QStringLiteral("?%1").arg(i);
        sqlite3_stmt* insert = PlainPrepare(
            QStringLiteral("INSERT INTO \"%1\" VALUES (%2)").arg(table, marks.join(QLatin1Char(','))).toUtf8());
        std::vector<QByteArray> texts(static_cast<std::size_t>(count));
        for (int c = 0; c < count; ++c) {
            switch (StorageOf(fields[c].DataType)) {
            case StorageClass::Date:
                texts[std::size_t(c)] = "2025-01-15";
                break;
            case StorageClass::Time:
                texts[std::size_t(c)] = "10:30:00";
                break;
            case StorageClass::DateTime:
                texts[std::size_t(c)] = "2025-01-15T10:30:00";
                break;
            default:
                texts[std::size_t(c)] = FullText(fields[c].Size, c);
            }
        }
        const int id = Column(QStringLiteral("Id"));
        const int control = Column(QStringLiteral("Control"));
        PlainExec(plain, "BEGIN");
        for (qint64 row = 1; row <= rows; ++row) {
            const QByteArray controlText = ControlOf(row).toLatin1();
            for (int c = 0; c < count; ++c) {
                const auto& text = texts[std::size_t(c)];
                if (c == id) {
                    sqlite3_bind_int64(insert, c + 1, row);
                } else if (c == control) {
                    sqlite3_bind_text(insert, c + 1, controlText.constData(), int(controlText.size()), SQLITE_STATIC);
                } else {
                    switch (StorageOf(fields[c].DataType)) {
                    case StorageClass::Integer:
                        sqlite3_bind_int64(insert, c + 1, row % 30000);
                        break;
                    case StorageClass::Boolean:
                        sqlite3_bind_int64(insert, c + 1, row % 2);
                        break;
                    case StorageClass::Money:
                        sqlite3_bind_int64(insert, c + 1, (row % 500) * 10000);
                        break;
                    case StorageClass::Real:
                        sqlite3_bind_double(insert, c + 1, double(row) / 4);
                        break;
                    case StorageClass::Blob:
                        sqlite3_bind_blob(insert, c + 1, text.constData(), int(text.size()), SQLITE_STATIC);
                        break;
                    default:
                        sqlite3_bind_text(insert, c + 1, text.constData(), int(text.size()), SQLITE_STATIC);
                    }
                }
            }
            if (sqlite3_step(insert) != SQLITE_DONE)
                throw std::runtime_error(std::string("filling the table: ") + sqlite3_errmsg(plain));
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        PlainExec(plain, "COMMIT");
    }
};

} // namespace kyxbench
