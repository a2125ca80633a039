/*
 * Builds the SQL rules that keep the higher counters and the posted days of replaced data, and
 * runs them on staged SQLite files or packs them into a script for the server. On both engines the
 * path is the same: copy the replaced rows into temporary tables, run the statements of
 * CarryCounterStatements and CarryPostedStatements, then read back the lines collected in
 * kyx_carried. The embedded road does this through two connections inside one transaction per
 * staged file. The server road splits it into a script to run before the schemas are dropped and
 * one to run after, which meet only through temporary tables and so must share one transaction.
 */
#include "admin/backup/RestoreCarryOver.h"

#include "admin/backup/ZipMembers.h"
#include "platform/db/SqlTranslator.h"

#include <QFile>
#include <QSet>
#include <optional>
#include <stdexcept>
#include <sqlite3.h>

using kyx::admin::Fail;

namespace
{
// Lower case, because these names are compared with the lower-cased names from columnsOf and with
// information_schema, and are written into the recorded lines that DescribeCarriedOver reads.
const QStringList kCounters{QStringLiteral("compm1"), QStringLiteral("compm2")};
// A day the dealer's system holds: its status row says where it was posted to.
const QString kPostedTest = QStringLiteral("substr(coalesce(%1, ''), 1, 9) = 'Posted to'");

QString posted(const QString& column)
{
    // The coalesce makes a null status count as not posted. Without it "NOT posted" would be null
    // for such a row, the DELETE in CarryPostedStatements would leave it, and it would then block
    // the INSERT of the posted row.
    return kPostedTest.arg(column);
}

// a is a later counter than b: longer, or at the same length later in the order the counter counts (digits,
// then letters, whatever the case).
QString higher(const QString& a, const QString& b, bool server)
{
    // The server's own locale need not sort digits before letters, so byte order is asked for
    // there. SQLite already compares the result of upper() byte by byte.
    const QString collate = server ? QStringLiteral(" COLLATE \"C\"") : QString();
    // Length decides first: "A100" is higher than "Z99" (4 characters against 3), and only at
    // equal length does the text count, so "B00" is higher than "A99". A null counts as empty, so
    // a real value beats it, and equal values are not higher, which leaves the restored row alone.
    return QStringLiteral("(length(coalesce(%1, '')) > length(coalesce(%2, '')) OR (length(coalesce(%1, '')) = "
                          "length(coalesce(%2, '')) AND upper(coalesce(%1, ''))%3 > upper(coalesce(%2, ''))%3))")
        .arg(a, b, collate);
}
} // namespace

QStringList CarryCounterStatements(const TCarryTables& t)
{
    QStringList statements;
    const QString copy = t.Temp + QStringLiteral(".kyx_carry_company");
    for (const QString& column : kCounters) {
        // Recorded before the UPDATE below: once the restored value equals the kept one, the
        // comparison is false and no line would be written. With o at "B07" and c at "A95" for
        // company 3 the line is "counter|3|compm1|B07|A95".
        statements << QStringLiteral("INSERT INTO %1.kyx_carried(line) SELECT 'counter|' || c.id || '|%2|' || o.%2 || "
                                     "'|' || coalesce(c.%2, '') FROM %3 o JOIN %4 c ON c.id = o.id WHERE %5")
                          .arg(t.Temp, column, copy, t.Company, higher(QStringLiteral("o.") + column,
                                                                       QStringLiteral("c.") + column, t.Server));
        // The same comparison guards the UPDATE, so a restored counter that is equal or higher
        // stays. Rows pair by id: a company that exists on one side only is neither changed nor
        // added.
        statements << QStringLiteral("UPDATE %1 AS c SET %2 = (SELECT o.%2 FROM %3 o WHERE o.id = c.id) WHERE EXISTS "
                                     "(SELECT 1 FROM %3 o WHERE o.id = c.id AND %4)")
                          .arg(t.Company, column, copy,
                               higher(QStringLiteral("o.") + column, QStringLiteral("c.") + column, t.Server));
    }
    return statements;
}

QStringList CarryPostedStatements(const TCarryTables& t, const QString& columns)
{
    const QString copy = t.Temp + QStringLiteral(".kyx_carry_posted");
    // The order matters. The line is recorded while the restored table still shows that the day
    // was not posted; then the unposted row of that day is deleted; then the copy is inserted
    // where the day has no row. Inserting before deleting would let a failed attempt keep the
    // posting out. A day the restored table already holds as posted passes through all three
    // unchanged.
    return {QStringLiteral("INSERT INTO %1.kyx_carried(line) SELECT 'posted|' || o.voucherdate || '|' || o.status FROM "
                           "%2 o WHERE NOT EXISTS (SELECT 1 FROM %3 n WHERE n.voucherdate = o.voucherdate AND %4)")
                .arg(t.Temp, copy, t.Posted, posted(QStringLiteral("n.status"))),
            // A failed attempt of the restored data gives way to the posting the dealer's system holds.
            QStringLiteral("DELETE FROM %1 WHERE voucherdate IN (SELECT o.voucherdate FROM %2 o) AND NOT %3")
                .arg(t.Posted, copy, posted(QStringLiteral("status"))),
            QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 o WHERE NOT EXISTS (SELECT 1 FROM %1 n WHERE "
                           "n.voucherdate = o.voucherdate)")
                .arg(t.Posted, columns, copy)};
}

QStringList DescribeCarriedOver(const QStringList& recorded)
{
    QStringList said;
    for (const QString& line : recorded) {
        const QStringList part = line.split(QLatin1Char('|'));
        // Empty parts are kept by the split, so "counter|3|compm2|B07|" still has five parts and
        // reads as "the archive had none". A line of another shape is left out of the clerk's
        // text.
        if (part.value(0) == QLatin1String("counter") && part.size() == 5)
            said << QStringLiteral("the %1 control number of company %2: %3 (the archive had %4)")
                        .arg(part[2] == QLatin1String("compm2") ? QStringLiteral("inquiry")
                                                                  : QStringLiteral("registration"),
                             part[1], part[3], part[4].isEmpty() ? QStringLiteral("none") : part[4]);
        else if (part.value(0) == QLatin1String("posted") && part.size() >= 3)
            said << QStringLiteral("the posting of %1 to the dealer's system (%2)")
                        .arg(part[1], part.mid(2).join(QLatin1Char('|')));
    }
    return said;
}

// ---- the embedded files

namespace
{
struct CarryOverConnection {
    sqlite3* db = nullptr;
    // Closing rolls back a transaction that was not committed, so an exception in carryInto leaves
    // the staged file as it was. A null handle is accepted.
    ~CarryOverConnection() { sqlite3_close_v2(db); }
};

struct CarryOverStatement {
    sqlite3_stmt* st = nullptr;
    CarryOverStatement(sqlite3* db, const QString& sql)
    {
        // When preparing fails SQLite leaves st null, so nothing leaks although the destructor
        // does not run for a constructor that throws.
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            Fail(QStringLiteral("The restore could not keep what the replaced data holds: %1")
                     .arg(QString::fromUtf8(sqlite3_errmsg(db))));
    }
    ~CarryOverStatement() { sqlite3_finalize(st); }
};

void execCarryOver(sqlite3* db, const QString& sql)
{
    CarryOverStatement statement(db, sql);
    // One step must finish the statement, so this suits SQL that returns no rows; a query that
    // yields a row would be reported as a failure.
    if (sqlite3_step(statement.st) != SQLITE_DONE)
        Fail(QStringLiteral("The restore could not keep what the replaced data holds: %1")
                 .arg(QString::fromUtf8(sqlite3_errmsg(db))));
}

// The table's columns in lower case; empty when there is no such table.
QStringList columnsOf(sqlite3* db, const QString& table)
{
    // The main. prefix keeps a temporary table of the same name from answering instead. Column 1
    // of table_info is the column's name.
    CarryOverStatement statement(db, QStringLiteral("PRAGMA main.table_info(%1)").arg(kyx::db::QuoteIdent(table)));
    QStringList columns;
    while (sqlite3_step(statement.st) == SQLITE_ROW)
        columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement.st, 1))).toLower();
    return columns;
}

// A live database that cannot be read: what it holds cannot be kept.
struct LiveUnreadable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

QStringList liveColumnsOf(sqlite3* live, const QString& table)
{
    // The change of type tells the two sides apart: CarryOverIntoStaged passes over
    // LiveUnreadable, while a plain runtime_error about a staged file ends the restore.
    try {
        return columnsOf(live, table);
    } catch (const std::runtime_error& e) {
        throw LiveUnreadable(e.what());
    }
}

bool hasAll(const QStringList& columns, const QStringList& wanted)
{
    for (const QString& column : wanted)
        if (!columns.contains(column))
            return false;
    return true;
}

// Copies the rows the select gives on `from` into the new temporary table `copy` of `to`, its columns named so.
void copyRows(sqlite3* from, const QString& select, sqlite3* to, const QString& copy, const QStringList& columns)
{
    // The columns have no declared type, so SQLite keeps each value with the storage type it had
    // in the live row.
    execCarryOver(to, QStringLiteral("CREATE TEMP TABLE %1(%2)").arg(copy, columns.join(QStringLiteral(", "))));
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    // Held outside the try block so that the statement outlives it, while an error in preparing it
    // can still be reported as a fault of the live side.
    std::optional<CarryOverStatement> read;
    try {
        read.emplace(from, select);
    } catch (const std::runtime_error& e) {
        throw LiveUnreadable(e.what());
    }
    CarryOverStatement write(to,
                             QStringLiteral("INSERT INTO temp.%1 VALUES (%2)").arg(copy, marks.join(QLatin1Char(','))));
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(read->st)) == SQLITE_ROW) {
        // Values are matched by position, so the select must give its columns in the order of
        // `columns`.
        for (int i = 0; i < int(columns.size()); ++i)
            sqlite3_bind_value(write.st, i + 1, sqlite3_column_value(read->st, i));
        if (sqlite3_step(write.st) != SQLITE_DONE)
            Fail(QStringLiteral("The restore could not keep what the replaced data holds: %1")
                     .arg(QString::fromUtf8(sqlite3_errmsg(to))));
        sqlite3_reset(write.st);
    }
    // A read cut short by a damaged page would keep some rows as if they were all.
    if (rc != SQLITE_DONE)
        throw LiveUnreadable(sqlite3_errmsg(from));
}

// Runs the statements on the staged file in one transaction; the lines they recorded.
QStringList carryInto(const QString& staged, const std::function<void(sqlite3*)>& copy,
                      const std::function<QStringList(sqlite3*)>& statements)
{
    CarryOverConnection c;
    // Without the CREATE flag a missing staged file is an error instead of a new, empty database.
    if (sqlite3_open_v2(QFile::encodeName(staged).constData(), &c.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        Fail(QStringLiteral("Cannot open %1").arg(staged));
    execCarryOver(c.db, QStringLiteral("BEGIN"));
    execCarryOver(c.db, QStringLiteral("CREATE TEMP TABLE kyx_carried(n INTEGER PRIMARY KEY, line TEXT)"));
    copy(c.db);
    // The statements are built only after the copy was made, and may be an empty list when the
    // staged table lacks the needed columns; the transaction then commits without changing
    // anything.
    for (const QString& sql : statements(c.db))
        execCarryOver(c.db, sql);
    QStringList lines;
    CarryOverStatement read(c.db, QStringLiteral("SELECT line FROM temp.kyx_carried ORDER BY n"));
    while (sqlite3_step(read.st) == SQLITE_ROW)
        lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(read.st, 0)));
    // The lines are returned only after this succeeds, so the clerk is not told of something that
    // was not kept.
    execCarryOver(c.db, QStringLiteral("COMMIT"));
    return lines;
}

QStringList carryCounters(sqlite3* live, const QString& staged)
{
    const QStringList wanted{QStringLiteral("id"), QStringLiteral("compm1"), QStringLiteral("compm2")};
    // A live database without the table or one of these columns has no counters to keep. That is
    // not a damaged file, so nothing is flagged as unread.
    if (!hasAll(liveColumnsOf(live, QStringLiteral("Company")), wanted))
        return {};
    return carryInto(
        staged,
        [&](sqlite3* to) {
            copyRows(live, QStringLiteral("SELECT Id, CompM1, CompM2 FROM main.Company"), to,
                     QStringLiteral("kyx_carry_company"), wanted);
        },
        [](sqlite3* to) {
            if (!hasAll(columnsOf(to, QStringLiteral("Company")), kCounters + QStringList{QStringLiteral("id")}))
                return QStringList{};
            return CarryCounterStatements({false, QStringLiteral("main.Company"), {}, QStringLiteral("temp")});
        });
}

QStringList carryPosted(sqlite3* live, const QString& staged)
{
    const QStringList liveColumns = liveColumnsOf(live, QStringLiteral("AIPostStatus"));
    if (!hasAll(liveColumns, {QStringLiteral("voucherdate"), QStringLiteral("status")}))
        return {};
    return carryInto(
        staged,
        [&](sqlite3* to) {
            copyRows(live,
                     QStringLiteral("SELECT %1 FROM main.AIPostStatus WHERE %2")
                         .arg(liveColumns.join(QStringLiteral(", ")), posted(QStringLiteral("Status"))),
                     to, QStringLiteral("kyx_carry_posted"), liveColumns);
        },
        [&](sqlite3* to) {
            // The two tables may differ in age and so in columns. If the live one has voucherdate,
            // status, note and the staged one voucherdate, status, extra, only voucherdate and
            // status are carried; extra takes its default and note is dropped.
            QStringList common;
            for (const QString& column : columnsOf(to, QStringLiteral("AIPostStatus")))
                if (liveColumns.contains(column))
                    common << column;
            if (!hasAll(common, {QStringLiteral("voucherdate"), QStringLiteral("status")}))
                return QStringList{};
            return CarryPostedStatements({false, {}, QStringLiteral("main.AIPostStatus"), QStringLiteral("temp")},
                                         common.join(QStringLiteral(", ")));
        });
}
} // namespace

TCarryOver CarryOverIntoStaged(sqlite3* liveData, const QString& stagedData, sqlite3* liveCompany,
                               const QString& stagedCompany)
{
    // A staged file's transaction left open by a live read that failed is rolled back when its connection closes.
    TCarryOver carried;
    // Each database is tried on its own, so a damaged data database does not cost the company's
    // postings. The exception comes before anything is appended, so Lines holds nothing from an
    // unread database.
    if (liveData && !stagedData.isEmpty()) {
        try {
            carried.Lines << carryCounters(liveData, stagedData);
        } catch (const LiveUnreadable&) {
            carried.DataUnread = true;
        }
    }
    if (liveCompany && !stagedCompany.isEmpty()) {
        try {
            carried.Lines << carryPosted(liveCompany, stagedCompany);
        } catch (const LiveUnreadable&) {
            carried.CompanyUnread = true;
        }
    }
    return carried;
}

// ---- the database server

namespace
{
QString pgHasColumns(const QString& schema, const QString& table, const QStringList& columns)
{
    QStringList quoted;
    for (const QString& column : columns)
        quoted << kyx::db::QuoteLiteral(column);
    // Gives an SQL condition, not an answer: the server evaluates it inside the script. A missing
    // table counts 0 columns and so is false. The wanted names must differ from one another, or
    // the count could not reach their number.
    return QStringLiteral("(SELECT count(*) FROM information_schema.columns WHERE table_schema = %1 AND table_name = "
                          "%2 AND column_name IN (%3)) = %4")
        .arg(kyx::db::QuoteLiteral(schema), kyx::db::QuoteLiteral(table), quoted.join(QStringLiteral(", ")))
        .arg(columns.size());
}

QString companySchema(int companyId)
{
    return QStringLiteral("company_%1").arg(companyId);
}
} // namespace

QString PgCarryOverBefore(int companyId)
{
    const QString schema = companySchema(companyId);
    // ON COMMIT DROP means the script must run inside an open transaction; otherwise the temporary
    // tables would be gone as soon as their own statement ended. Each lock comes before its copy
    // and lasts until the transaction ends, so no number can be issued between the copy and the
    // drop; plain reads still pass. PL/pgSQL plans a statement when it is reached, so an absent
    // table behind a false IF raises no error.
    return QStringLiteral(
               "CREATE TEMP TABLE kyx_carried(n serial, line text) ON COMMIT DROP;\n"
               "DO $kyx$ BEGIN\n"
               "IF %1 THEN\n"
               "  LOCK TABLE data.company IN EXCLUSIVE MODE;\n"
               "  CREATE TEMP TABLE kyx_carry_company ON COMMIT DROP AS SELECT id, compm1, compm2 FROM data.company;\n"
               "END IF;\n"
               "IF %2 THEN\n"
               "  LOCK TABLE %3.aipoststatus IN EXCLUSIVE MODE;\n"
               "  CREATE TEMP TABLE kyx_carry_posted ON COMMIT DROP AS SELECT * FROM %3.aipoststatus WHERE %4;\n"
               "END IF;\n"
               "END $kyx$;\n")
        .arg(pgHasColumns(QStringLiteral("data"), QStringLiteral("company"), QStringList{QStringLiteral("id")} + kCounters),
             pgHasColumns(schema, QStringLiteral("aipoststatus"), {QStringLiteral("voucherdate"), QStringLiteral("status")}),
             schema, posted(QStringLiteral("status")));
}

QString PgCarryOverAfter(int companyId)
{
    const QString schema = companySchema(companyId);
    const TCarryTables tables{true, QStringLiteral("data.company"), schema + QStringLiteral(".aipoststatus"),
                              QStringLiteral("pg_temp")};
    QString counters;
    for (const QString& sql : CarryCounterStatements(tables))
        counters += QStringLiteral("  EXECUTE %1;\n").arg(kyx::db::QuoteLiteral(sql));
    QString postings;
    // The column list is known only on the server, so "%1$s" stands in for it and format() fills
    // it in there. It survives the building here because CarryPostedStatements replaces its
    // markers in one arg() call, which does not look again at inserted text. Since format() reads
    // the whole statement, another percent sign in these rules would have to be doubled.
    for (const QString& sql : CarryPostedStatements(tables, QStringLiteral("%1$s")))
        postings += QStringLiteral("  EXECUTE format(%1, columns);\n").arg(kyx::db::QuoteLiteral(sql));
    // to_regclass gives null for a copy that PgCarryOverBefore did not make, where naming the
    // table directly would fail. The names in the column list are already quoted by quote_ident.
    // rowid is left out, so an inserted row does not bring its old one along. The closing SELECT
    // must run before the commit, which drops kyx_carried.
    return QStringLiteral(
               "DO $kyx$ DECLARE columns text; BEGIN\n"
               "IF to_regclass('pg_temp.kyx_carry_company') IS NOT NULL AND %1 THEN\n%2END IF;\n"
               "IF to_regclass('pg_temp.kyx_carry_posted') IS NOT NULL AND %3 THEN\n"
               "  SELECT string_agg(quote_ident(n.column_name::text), ', ' ORDER BY n.ordinal_position) INTO columns "
               "FROM information_schema.columns n WHERE n.table_schema = %4 AND n.table_name = 'aipoststatus' AND "
               "n.column_name <> 'rowid' AND n.column_name IN (SELECT o.column_name FROM information_schema.columns o "
               "WHERE o.table_schema = pg_my_temp_schema()::regnamespace::text AND o.table_name = 'kyx_carry_posted');\n"
               "%5END IF;\n"
               "END $kyx$;\n"
               "SELECT 'kyx-carried|' || line FROM pg_temp.kyx_carried ORDER BY n;\n")
        .arg(pgHasColumns(QStringLiteral("data"), QStringLiteral("company"), QStringList{QStringLiteral("id")} + kCounters),
             counters,
             pgHasColumns(schema, QStringLiteral("aipoststatus"), {QStringLiteral("voucherdate"), QStringLiteral("status")}),
             kyx::db::QuoteLiteral(schema), postings);
}

QStringList PgCarriedOverLines(const QByteArray& output)
{
    // The mark picks the recorded lines out of whatever else the restore prints:
    // "kyx-carried|counter|3|compm1|B07|A95" becomes "counter|3|compm1|B07|A95", the form
    // DescribeCarriedOver takes. It must stand at the very start of the line, so the output has to
    // be printed without padding or borders.
    static const QString mark = QStringLiteral("kyx-carried|");
    QStringList lines;
    for (const QString& line : QString::fromUtf8(output).split(QLatin1Char('\n')))
        if (line.startsWith(mark))
            lines << line.mid(mark.size());
    return lines;
}
