// A workstation that starts on a server database whose table another installation (or another program version)
// shaped otherwise than its own dictionary: what the restructure can carry over with every value it does, as on
// the embedded files; what it cannot it refuses, naming the table and the column, and leaves the table as it was.
#include "Lib/dictionary/DictionaryFixture.h"
#include "Lib/dictionary/uDMDataDictionary.h"
#include "platform/db/Session.h"
#include "platform/db/pg/PgEngine.h"
#include "platform/ui/DialogService.h"
#include "support/PgTestCluster.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kyx::db;

namespace
{

// The small dictionary, its Owner with a date and a money field.
QByteArray FieldsWithDateAndMoney()
{
    QByteArray fields = ddtest::kFieldsCsv;
    // The Favorite row with its newline is the anchor. QByteArray::replace changes nothing when
    // the text is not found, so if that row of kFieldsCsv is ever edited, Born and Paid vanish
    // from the dictionary and the test's own INSERT fails.
    fields.replace("Owner,Favorite,,30,Favorite,1,1,\n",
                   "Owner,Favorite,,30,Favorite,1,1,\nOwner,Born,,40,Born,9,0,\nOwner,Paid,,50,Paid,7,0,\n");
    return fields;
}

// One workstation serves one case: a data root of its own and a session on the case's database.
// Start can be called repeatedly on it, since each call builds the dictionary module anew over the
// same session.
struct WorkstationForeignShape {
    // Declared before the session, so it is destroyed after it: the session is gone before the
    // folder is removed.
    QTemporaryDir dir;
    TDDFolders folders;
    std::unique_ptr<Session> session;
    QStringList errors;
    QString failure;

    WorkstationForeignShape(const kyxtest::PgTestCluster& cluster, const QString& database)
    {
        folders = ddtest::DataRootWithSmallDictionary(dir.path() + QStringLiteral("/XOQKYX/"));
        QFile fields(folders.TblsPath + QStringLiteral("ddFields.csv"));
        // EXPECT rather than ASSERT, because ASSERT returns from the function and cannot be used
        // in a constructor. The fields file must be rewritten before the first Start, or the Owner
        // table would be made without its date and money fields.
        EXPECT_TRUE(fields.open(QIODevice::WriteOnly | QIODevice::Truncate));
        fields.write(FieldsWithDateAndMoney());
        fields.close();
        session = std::make_unique<Session>(std::make_unique<PgEngine>(cluster.Options(database)));
        session->OpenDatabase(Session::dbData, folders.DataPath);
    }

    bool Start()
    {
        // Each start reports only its own errors; otherwise a refusal would still show after a
        // later start.
        errors.clear();
        TDDHost host;
        host.LogError = [this](const QString& line) { errors << line; };
        host.ActiveCompanyId = [] { return 1; };
        TdmDataDictionary module(session.get(), folders, host);
        const bool started = module.DataModuleCreate();
        // Copied out here because the module ends with this function, while the test reads the
        // text afterwards.
        failure = module.StartFailure();
        return started;
    }
};

struct ShapeCase {
    const char* name;
    // What the other installation did to the data folder's Owner table ("{s}": its schema) after the rows
    // 1 SMITH born 2001-02-03 paid 12.50 and 2 JONES, nothing else.
    const char* foreign;
    bool starts;
    // Started: the rows as the restructured table holds them ("Id|Name|Born|Paid", money in ten-thousandths).
    // Refused: a text the message holds besides the table's name (the column at fault).
    QStringList expected;
};

// Amounts are whole ten-thousandths: 12.50 is stored as 125000, and paid / 10000.0 turns it into
// 12.5, which the restructure must bring back to 125000. A NULL shows as nothing between the bars,
// hence "2|JONES||". The longer name, JONES-WORTHINGTON-SMYTHE, has 24 characters against the 20
// allowed. The dropped table expects no rows, as it is made anew empty.
const ShapeCase kCases[] = {
    {"a column missing",
     "ALTER TABLE {s}.owner DROP COLUMN favorite",
     true,
     {"1|SMITH|2001-02-03|125000", "2|JONES||"}},
    {"an extra column without values",
     "ALTER TABLE {s}.owner ADD COLUMN nickname text",
     true,
     {"1|SMITH|2001-02-03|125000", "2|JONES||"}},
    {"a date kept as text, its comment left as it was",
     "ALTER TABLE {s}.owner ALTER COLUMN born TYPE text",
     true,
     {"1|SMITH|2001-02-03|125000", "2|JONES||"}},
    {"money kept as text in units",
     "ALTER TABLE {s}.owner ALTER COLUMN paid TYPE text USING (paid / 10000.0)::text",
     true,
     {"1|SMITH|2001-02-03|125000", "2|JONES||"}},
    {"money kept as a decimal column of its own",
     "ALTER TABLE {s}.owner ALTER COLUMN paid TYPE numeric(12,2) USING paid / 10000.0; "
     "COMMENT ON COLUMN {s}.owner.paid IS NULL",
     true,
     {"1|SMITH|2001-02-03|125000", "2|JONES||"}},
    {"a wider name whose values fit",
     "ALTER TABLE {s}.owner ALTER COLUMN name TYPE varchar(40)",
     true,
     {"1|SMITH|2001-02-03|125000", "2|JONES||"}},
    {"another key",
     "DROP INDEX {s}.\"owner$primary\"; CREATE UNIQUE INDEX \"owner$byname\" ON {s}.owner (name)",
     true,
     {"1|SMITH|2001-02-03|125000", "2|JONES||"}},
    {"the table missing", "DROP TABLE {s}.owner", true, {}},
    {"an extra column holding values",
     "ALTER TABLE {s}.owner ADD COLUMN nickname text; "
     "UPDATE {s}.owner SET nickname = 'SMITTY' WHERE id = 1",
     false,
     {"the column nickname holds values in 1 row(s)"}},
    {"a date kept as text that is no date",
     "ALTER TABLE {s}.owner ALTER COLUMN born TYPE text; "
     "UPDATE {s}.owner SET born = 'next spring' WHERE id = 2",
     false,
     {"1 value(s) of Born cannot be taken as its type ftDate"}},
    {"money kept as text that is no amount",
     "ALTER TABLE {s}.owner ALTER COLUMN paid TYPE text USING (paid / 10000.0)::text; "
     "UPDATE {s}.owner SET paid = 'n/a' WHERE id = 2",
     false,
     {"1 value(s) of Paid cannot be taken as its type ftCurrency"}},
    {"a wider name holding a longer value",
     "ALTER TABLE {s}.owner ALTER COLUMN name TYPE varchar(40); "
     "UPDATE {s}.owner SET name = 'JONES-WORTHINGTON-SMYTHE' WHERE id = 2",
     false,
     {"1 value(s) of Name are longer than its 20 characters"}},
};

// The table as the server holds it: its columns with their types, then its rows.
QString Dump(const kyxtest::PgTestCluster& cluster, const QString& database, const QString& schema)
{
    // Where the case dropped the table, both queries fail. Their results are not checked, and that
    // dump is not compared with anything, because the state before the start matters only to
    // refused cases.
    QString columns, rows;
    // pg_attribute also lists system columns, with negative numbers, and keeps entries for dropped
    // columns; both are filtered out, so only the live columns appear, in their order in the
    // table.
    cluster.Sql(database,
                QStringLiteral("SELECT string_agg(attname || ' ' || format_type(atttypid, atttypmod), ', ' ORDER BY "
                               "attnum) FROM pg_attribute WHERE attrelid = '%1.owner'::regclass AND attnum > 0 AND NOT "
                               "attisdropped")
                    .arg(schema),
                &columns);
    // Without an order the server may return an updated row in another place, and equal tables
    // would compare as different. The rowid is also part of the dump, so renumbered rows would
    // show.
    cluster.Sql(database, QStringLiteral("SELECT * FROM %1.owner ORDER BY rowid").arg(schema), &rows);
    return columns + QLatin1Char('\n') + rows;
}

TEST(PgForeignShape, WhatCanBeCarriedOverIsRestructuredAndWhatCannotIsRefusedNamingTheColumn)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    int n = 0;
    for (const ShapeCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const QString database = QStringLiteral("foreign_shape_%1").arg(++n);
        ASSERT_TRUE(cluster->CreateDatabase(database));
        WorkstationForeignShape w(*cluster, database);
        // This first start makes the tables in the dictionary's own shape; the rows and the
        // foreign change below need them. The start under test is the second one.
        ASSERT_TRUE(w.Start()) << w.errors.join(QLatin1Char('\n')).toStdString();
        const QString schema = w.session->Schema(Session::dbData);
        QString why;
        ASSERT_TRUE(cluster->Sql(database,
                                 QStringLiteral("INSERT INTO %1.owner (id, name, born, paid) VALUES "
                                                "(1, 'SMITH', '2001-02-03', 125000), (2, 'JONES', NULL, NULL)")
                                     .arg(schema),
                                 nullptr, &why))
            << why.toStdString();
        ASSERT_TRUE(cluster->Sql(database, QString::fromLatin1(c.foreign).replace(QStringLiteral("{s}"), schema),
                                 nullptr, &why))
            << why.toStdString();
        // Taken after the foreign change, so a refused start is held to the altered table, not to
        // the one first made.
        const QString before = Dump(*cluster, database, schema);

        // A refusal is shown to the clerk as well as logged.
        TDialogService& dialogs = TDialogService::Instance();
        // The dialog service is one instance for the whole process, so it is reset before and
        // after the start to keep a mode or an answer from reaching the next case.
        dialogs.Reset();
        dialogs.SetMode(TDialogService::Mode::Scripted);
        if (!c.starts)
            dialogs.QueueAnswer(mrOk, QStringLiteral("Owner: ") + c.expected.first());
        EXPECT_EQ(w.Start(), c.starts) << w.errors.join(QLatin1Char('\n')).toStdString();
        // A queued answer is used up only when its dialog appears, so zero left proves that a
        // refusal was shown.
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        dialogs.Reset();
        if (c.starts) {
            EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join(QLatin1Char('\n')).toStdString();
            QString rows;
            ASSERT_TRUE(cluster->Sql(
                database, QStringLiteral("SELECT id, name, born, paid FROM %1.owner ORDER BY id").arg(schema), &rows,
                &why))
                << why.toStdString();
            // Splitting an empty result gives one empty string; skipping empty parts makes it the
            // empty list the missing table expects.
            EXPECT_EQ(rows.split(QLatin1Char('\n'), Qt::SkipEmptyParts), c.expected);
            // In line now: the next start finds nothing to do.
            const QString after = Dump(*cluster, database, schema);
            EXPECT_TRUE(w.Start()) << w.errors.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(Dump(*cluster, database, schema).toStdString(), after.toStdString());
            // Every started case must end in this same order. Favorite, once dropped, would come
            // last if merely added back, since PostgreSQL numbers a new column after the existing
            // ones; here it must stand before born.
            EXPECT_EQ(after.section(QLatin1Char('\n'), 0, 0).toStdString(),
                      "rowid bigint, id bigint, name text, migration text, favorite text, born date, paid bigint");
        } else {
            const QString message = w.errors.join(QLatin1Char('\n'));
            EXPECT_TRUE(message.contains(QStringLiteral("Owner: ") + c.expected.first())) << message.toStdString();
            EXPECT_TRUE(w.failure.contains(QStringLiteral("Owner"))) << w.failure.toStdString();
            EXPECT_EQ(Dump(*cluster, database, schema).toStdString(), before.toStdString());
        }
        // The session goes first so that its connection is closed. The drop runs from the postgres
        // database because a database cannot be dropped over a connection to itself, and FORCE
        // ends connections still open.
        w.session.reset();
        cluster->Sql(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE \"%1\" WITH (FORCE)").arg(database));
    }
}

} // namespace
