// The first start on the server after a move: the dictionary finds every moved table in line and restructures
// none (a restructure makes each table anew: slow on a real installation), the rows keep their numbers, and the
// server draws new row numbers after the moved ones.
#include "Lib/dictionary/DictionaryFixture.h"
#include "Lib/dictionary/uDMDataDictionary.h"
#include "admin/backup/PgMove.h"
#include "platform/db/Session.h"
#include "platform/db/pg/PgEngine.h"
#include "platform/db/sqlite/SqliteEngine.h"
#include "support/PgTestCluster.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kyx::db;

namespace
{

class PgMoveFirstStart : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    TDDFolders folders;
    QStringList infos, errors;

    void SetUp() override
    {
        folders = ddtest::DataRootWithSmallDictionary(dir.path() + QStringLiteral("/XOQKYX/"));
    }

    // The owners as "rowid|Id|Name", by row number.
    static QStringList Owners(Session& session)
    {
        QStringList out;
        Statement s(session, QStringLiteral("select rowid, Id, Name from Owner order by rowid"));
        while (s.Step())
            out << QStringLiteral("%1|%2|%3").arg(s.Column(0).toString(), s.Column(1).toString(), s.Column(2).toString());
        return out;
    }

    QString CompanyOne() const { return QDir::cleanPath(folders.DataPath + QStringLiteral("Company 1")); }

    bool Start(Session& session)
    {
        TDDHost host;
        host.Log = [this](const QString& line) { infos << line; };
        host.LogError = [this](const QString& line) { errors << line; };
        host.ActiveCompanyId = [] { return 1; };
        TdmDataDictionary module(&session, folders, host);
        return module.DataModuleCreate();
    }

    QString Oids(const kyxtest::PgTestCluster& cluster, const QString& database)
    {
        QString out;
        EXPECT_TRUE(cluster.Sql(database,
                                QStringLiteral("SELECT string_agg(n.nspname || '.' || c.relname || '=' || c.oid, ' ' "
                                               "ORDER BY 1) FROM pg_class c JOIN pg_namespace n ON n.oid = "
                                               "c.relnamespace WHERE c.relkind = 'r' AND n.nspname <> 'tbls' AND "
                                               "n.nspname NOT IN ('pg_catalog', 'information_schema')"),
                                &out));
        return out.trimmed();
    }
};

TEST_F(PgMoveFirstStart, TheDictionaryFindsEveryMovedTableInLine)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    const QString database = QStringLiteral("moved_first_start");
    ASSERT_TRUE(cluster->CreateDatabase(database));
    QStringList owners;
    {
        Session embedded(std::make_unique<SqliteEngine>(QString()));
        embedded.OpenDatabase(Session::dbData, folders.DataPath);
        ASSERT_TRUE(Start(embedded)) << errors.join(QLatin1Char('\n')).toStdString();
        embedded.ExecSQL(QStringLiteral("insert into Owner (Id, Name) values (7, 'SMITH'), (3, 'JONES')"));
        embedded.ExecSQL(QStringLiteral("delete from Owner where Id = 7"));
        embedded.ExecSQL(QStringLiteral("insert into Owner (Id, Name) values (9, 'BROWN')"));
        embedded.ExecSQL(QStringLiteral("insert into Regt (Id, Control, Fee1) values (1, 'C1', 12500)"), {},
                         embedded.ResolveDatabase(CompanyOne()));
        owners = Owners(embedded);
        ASSERT_EQ(owners.size(), 2);
    }
    TPgLink link(cluster->Options(database));
    const QList<TPgMovedTable> moved = MoveDataRootToServer(folders.ExePath, link);
    QStringList schemas;
    for (const TPgMovedTable& t : moved)
        schemas << t.Schema + QLatin1Char('.') + t.Table;
    EXPECT_EQ(schemas.join(QLatin1Char(' ')).toStdString(),
              "data.Company data.Owner base_data.Company base_data.Owner base_company.Regt company_1.Regt");
    const QString before = Oids(*cluster, database);

    Session server(std::make_unique<PgEngine>(cluster->Options(database)));
    server.OpenDatabase(Session::dbData, folders.DataPath);
    infos.clear();
    ASSERT_TRUE(Start(server)) << errors.join(QLatin1Char('\n')).toStdString();
    for (const QString& line : std::as_const(infos)) {
        // Only the reference tables (TBLS stays with the program's files) are made on the server.
        EXPECT_FALSE(line.startsWith(QLatin1String("Rebuilt ")) || line.startsWith(QLatin1String("Indexes added")) ||
                     (line.startsWith(QLatin1String("Created ")) && !line.startsWith(QLatin1String("Created Lookup"))))
            << line.toStdString();
    }
    EXPECT_EQ(Oids(*cluster, database), before) << "a moved table was made anew";

    // The rows keep their numbers, and a new row is numbered after them.
    EXPECT_EQ(Owners(server), owners);
    server.ExecSQL(QStringLiteral("insert into Owner (Id, Name) values (10, 'GREEN')"));
    const QStringList after = Owners(server);
    ASSERT_EQ(after.size(), 3);
    EXPECT_GT(after[2].section(QLatin1Char('|'), 0, 0).toLongLong(), owners[1].section(QLatin1Char('|'), 0, 0).toLongLong());
    EXPECT_EQ(server.SelectValue(QStringLiteral("select Fee1 from Regt where Id = 1"), {}, server.ResolveDatabase(CompanyOne()))
                  .toLongLong(),
              12500)
        << "money keeps its ten-thousandths";
}

// A server where the installation's role may not add the trigram extension (it may make schemas, not objects in
// the schema public): the move still carries every table, without the name searches' contains-index, and the
// first start takes the table as the server can have it, saying nothing of an index it did not add.
TEST_F(PgMoveFirstStart, WithoutTheTrigramExtensionTheMoveAndTheFirstStartGoOnWithoutTheContainsIndex)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    const QString database = QStringLiteral("moved_without_trigrams");
    ASSERT_TRUE(cluster->CreateDatabase(database));
    // The server refuses the extension (here by the administrator's policy, as a role without the right to it).
    ASSERT_TRUE(cluster->Sql(database, QStringLiteral(
        "DROP EXTENSION IF EXISTS pg_trgm; CREATE FUNCTION public.no_trigrams() RETURNS event_trigger LANGUAGE plpgsql "
        "AS $$ BEGIN RAISE EXCEPTION 'permission denied to create extension'; END $$; CREATE EVENT TRIGGER "
        "no_trigrams ON ddl_command_start WHEN TAG IN ('CREATE EXTENSION') EXECUTE FUNCTION public.no_trigrams();")));
    {
        QFile fields(folders.TblsPath + QStringLiteral("ddFields.csv"));
        ASSERT_TRUE(fields.open(QIODevice::Append));
        fields.write("Owner,\"__Index ixNameContains\",Name,9901,ixNameContains,S,0,\n");
    }
    {
        Session embedded(std::make_unique<SqliteEngine>(QString()));
        embedded.OpenDatabase(Session::dbData, folders.DataPath);
        ASSERT_TRUE(Start(embedded)) << errors.join(QLatin1Char('\n')).toStdString();
        embedded.ExecSQL(QStringLiteral("insert into Owner (Id, Name) values (3, 'JONES'), (9, 'BROWN')"));
    }
    // The database's owner made the collation at its first connection; the installation's role is another.
    { TPgLink owner(cluster->Options(database)); }
    ASSERT_TRUE(cluster->Sql(database, QStringLiteral("DROP ROLE IF EXISTS kyx_mover; CREATE ROLE kyx_mover LOGIN "
                                                      "PASSWORD 'Mover-1'; GRANT CREATE ON DATABASE %1 TO kyx_mover;")
                                           .arg(database)));
    PgConnectionOptions mover = cluster->Options(database);
    mover.Host = QStringLiteral("127.0.0.1");
    mover.User = QStringLiteral("kyx_mover");
    mover.Password = QStringLiteral("Mover-1");
    QStringList said;
    {
        TPgLink link(mover);
        ASSERT_NO_THROW(MoveDataRootToServer(folders.ExePath, link, [&](const QString& line) { said << line; }));
    }
    EXPECT_FALSE(said.filter(QStringLiteral("no contains-indexes")).isEmpty()) << said.join(u'\n').toStdString();
    QString extensions;
    ASSERT_TRUE(cluster->Sql(database, QStringLiteral("SELECT count(*) FROM pg_extension WHERE extname = 'pg_trgm'"),
                             &extensions));
    EXPECT_EQ(extensions.trimmed(), QStringLiteral("0"));

    Session server(std::make_unique<PgEngine>(mover));
    server.OpenDatabase(Session::dbData, folders.DataPath);
    infos.clear();
    ASSERT_TRUE(Start(server)) << errors.join(QLatin1Char('\n')).toStdString();
    for (const QString& line : std::as_const(infos))
        EXPECT_FALSE(line.startsWith(QLatin1String("Indexes added")) || line.startsWith(QLatin1String("Rebuilt ")))
            << line.toStdString();
    EXPECT_EQ(server.SelectValue(QStringLiteral("select count(*) from Owner where Name like '%ONE%'")).toInt(), 1);
}

} // namespace

// A fresh installation: the data root its first start made from the dictionary and reference files the program
// ships moves whole, the reference tables' seed rows with it.
TEST_F(PgMoveFirstStart, TheDataRootOfAFirstStartWithTheShippedDictionaryMoves)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    const QString database = QStringLiteral("moved_fresh_installation");
    ASSERT_TRUE(cluster->CreateDatabase(database));
    folders = ddtest::DataRootFolders(dir.path() + QStringLiteral("/fresh/XOQKYX/"), kyxtest::programDir());
    {
        Session embedded(std::make_unique<SqliteEngine>(QString()));
        embedded.OpenDatabase(Session::dbData, folders.DataPath);
        ASSERT_TRUE(Start(embedded)) << errors.join(QLatin1Char('\n')).toStdString();
    }
    TPgLink link(cluster->Options(database));
    try {
        EXPECT_FALSE(MoveDataRootToServer(folders.ExePath, link).isEmpty());
    } catch (const std::exception& e) {
        FAIL() << "the move stopped: " << e.what();
    }
    QString makes;
    ASSERT_TRUE(cluster->Sql(database, QStringLiteral("SELECT count(*) FROM data.make;"), &makes));
    EXPECT_EQ(makes.trimmed(), QStringLiteral("0")) << "the dealer's own make list starts empty";
}
