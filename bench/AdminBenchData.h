/*
 * Fills a company folder's Tables.sqlite for a benchmark: MakeCompany creates both tables with the
 * layout Columns spells out, then inserts the rows through one prepared statement inside one
 * transaction. The insert names no columns, so the bind order has to follow the order in Columns.
 * The filler text comes from a generator with a fixed seed, so equal arguments give equal rows
 * from one run to the next.
 */
#pragma once
// A company of 100,000 registrations (about 200 MB) for the administration benchmarks, written straight through
// SQLite so that setting it up stays short.
#include <QDir>
#include <QFile>
#include <QString>
#include <sqlite3.h>

namespace adminbench
{

constexpr int kRows = 100000;
// 60 columns of 30 letters are 1,800 bytes a row, so 100,000 rows carry 180 MB of filler.
constexpr int kTextColumns = 60;

inline void Exec(sqlite3* db, const char* sql)
{
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

inline QString Columns(bool withTypes)
{
    QString cols = withTypes ? QStringLiteral("ID INTEGER PRIMARY KEY, Control VARCHAR(8), TransactionStatus VARCHAR(1), "
                                              "PlateTagCode VARCHAR(2), DMVDate DATE")
                             : QStringLiteral("ID, Control, TransactionStatus, PlateTagCode, DMVDate");
    for (int i = 0; i < kTextColumns; ++i)
        cols += withTypes ? QStringLiteral(", F%1 VARCHAR(30)").arg(i) : QStringLiteral(", F%1").arg(i);
    return cols;
}

// Writes `folder`/Tables.sqlite with tables Regt (rows of status `status`) and an empty RegtPg of the same layout.
inline void MakeCompany(const QString& folder, const char* status = "T", const char* table = "Regt", int rows = kRows)
{
    QDir().mkpath(folder);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(folder + QStringLiteral("/Tables.sqlite")).constData(), &db);
    Exec(db, "PRAGMA journal_mode=DELETE");
    for (const char* t : {"Regt", "RegtPg"}) {
        const QString create = QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(QString::fromLatin1(t), Columns(true));
        Exec(db, create.toUtf8().constData());
    }
    Exec(db, "CREATE UNIQUE INDEX IF NOT EXISTS \"Regt$ByControl\" ON Regt(Control)");
    // One transaction holds the whole fill; outside it each INSERT would commit on its own.
    Exec(db, "BEGIN");
    QString insert = QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?, ?").arg(QString::fromLatin1(table));
    for (int i = 0; i < kTextColumns; ++i)
        insert += QStringLiteral(", ?");
    insert += QLatin1Char(')');
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, insert.toUtf8().constData(), -1, &st, nullptr);
    quint32 seed = 12345;
    for (int r = 1; r <= rows; ++r) {
        sqlite3_bind_int(st, 1, r);
        // Row 1 gets 10000001 and row 100,000 gets 10100000: eight digits, as the column declares,
        // and distinct, as the unique index on Regt demands.
        const QByteArray control = QByteArray::number(10000000 + r);
        sqlite3_bind_text(st, 2, control.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, status, -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 4, "PC", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 5, "2020-01-01", -1, SQLITE_STATIC);
        for (int c = 0; c < kTextColumns; ++c) {
            char text[31];
            for (int k = 0; k < 30; ++k) {
                seed = seed * 1103515245u + 12345u;
                text[k] = static_cast<char>('A' + (seed >> 16) % 26);
            }
            text[30] = 0;
            // The buffer ends with this turn of the loop, before the step runs, so SQLite must
            // take its own copy.
            sqlite3_bind_text(st, 6 + c, text, 30, SQLITE_TRANSIENT);
        }
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    Exec(db, "COMMIT");
    sqlite3_close(db);
}

} // namespace adminbench
