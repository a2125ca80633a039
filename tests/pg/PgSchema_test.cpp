// Table structure on the database server: indexes read back as they were declared, an index added to a table
// that holds rows, a rename that takes the indexes with it, and a table declared in the embedded files' types
// refused before anything is made.
#include "platform/db/DbError.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/Statement.h"
#include "platform/db/pg/PgEngine.h"
#include "support/PgTestCluster.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <algorithm>
#include <functional>

using namespace kyx::db;

namespace
{

std::unique_ptr<Session> OpenServerSchema(const kyxtest::PgTestCluster& cluster, const QString& database,
                                          const QTemporaryDir& root)
{
    const PgConnectionOptions o = cluster.Options(database);
    auto session = std::make_unique<Session>(std::make_unique<PgEngine>(o));
    QDir(root.path()).mkpath(QStringLiteral("DATA/Company 3"));
    session->OpenDatabase(Session::dbData, root.filePath(QStringLiteral("DATA")));
    session->OpenDatabase(Session::dbCompany, root.filePath(QStringLiteral("DATA/Company 3")));
    return session;
}

const FieldDefList kFields = {
    {QStringLiteral("Id"), ftInteger, 0, true},      {QStringLiteral("Control"), ftString, 12, false},
    {QStringLiteral("Name"), ftString, 30, false},   {QStringLiteral("Issued"), ftDate, 0, false},
    {QStringLiteral("Notes"), ftMemo, 240, false},
};

int CountSchema(Session& s, const QString& table)
{
    return s.SelectValue(QStringLiteral("select count(*) from :COMPANY:") + table).toInt();
}

// Each kind of index the dictionary declares reads back as declared (the audit compares them).
TEST(PgSchema, EveryKindOfIndexReadsBackAsDeclared)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    ASSERT_TRUE(cluster->CreateDatabase(QStringLiteral("schemaindexes")));
    QTemporaryDir root;
    auto s = OpenServerSchema(*cluster, QStringLiteral("schemaindexes"), root);
    struct IndexCase {
        const char* why;
        IndexDefList indexes;
    };
    const IndexCase cases[] = {
        {"plain primary key and secondary kinds",
         {{QString(), QStringLiteral("Id"), IndexOptions(ixPrimary | ixUnique)},
          {QStringLiteral("ixControl"), QStringLiteral("Control"), IndexOptions()},
          {QStringLiteral("ByName"), QStringLiteral("Name;Issued"), IndexOptions(ixCaseInsensitive | ixUnique)},
          {QStringLiteral("Latest"), QStringLiteral("Issued"), IndexOptions(ixDescending)},
          {QStringLiteral("group"), QStringLiteral("Control"), IndexOptions(ixUnique)}}},
        {"a primary key the server's PRIMARY KEY cannot carry",
         {{QString(), QStringLiteral("Control"), IndexOptions(ixPrimary | ixUnique | ixCaseInsensitive)}}},
        {"terms over expressions",
         {{QString(), QStringLiteral("Id"), IndexOptions(ixPrimary | ixUnique)},
          {QStringLiteral("ByLength"), QStringLiteral("length(Name);Control"), IndexOptions(ixExpression)}}},
        {"terms in the embedded files' SQL (IIF, IFNULL, GLOB), case-insensitive",
         {{QString(), QStringLiteral("Id"), IndexOptions(ixPrimary | ixUnique)},
          {QStringLiteral("ixNameSort"),
           QStringLiteral("trim(ifnull(iif(Control GLOB 'L*',Name,iif(Notes='C','',Control)),''));Name"),
           IndexOptions(ixExpression | ixCaseInsensitive)}}},
    };
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(c.why);
        CreateTable(*s, Session::dbCompany, QStringLiteral("Regt.db"), kFields, c.indexes);
        const IndexDefList back = TableIndexes(*s, Session::dbCompany, QStringLiteral("Regt.db"));
        ASSERT_EQ(back.size(), c.indexes.size());
        EXPECT_TRUE(back.first().Options & ixPrimary) << "the primary index comes first";
        for (const IndexDef& want : c.indexes) {
            const auto found = std::find_if(back.cbegin(), back.cend(),
                                            [&](const IndexDef& b) { return b.Name == want.Name; });
            ASSERT_NE(found, back.cend()) << want.Name.toStdString();
            EXPECT_EQ(found->Fields.toLower(), want.Fields.toLower());
            EXPECT_EQ(int(found->Options), int(want.Options)) << want.Fields.toStdString();
        }
    }
    // The GLOB of the last case stays case-sensitive (LIKE, not ILIKE), its literal kept as written.
    QString firsts;
    ASSERT_TRUE(cluster->Sql(QStringLiteral("schemaindexes"),
                             QStringLiteral("select string_agg(pg_get_indexdef(indexrelid), ' ') from pg_index "
                                            "where indexrelid = 'company_3.\"regt$ixnamesort\"'::regclass"),
                             &firsts));
    EXPECT_TRUE(firsts.contains(QLatin1String("~~ 'L%'"))) << firsts.toStdString();
}

// A case-insensitive unique index keeps out a key that differs only in case, as on the embedded files; an index
// added later to a table with rows keeps them, and one over a missing field or of a taken name is refused.
TEST(PgSchema, IndexesAreEnforcedAndAddedToATableWithRows)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    ASSERT_TRUE(cluster->CreateDatabase(QStringLiteral("schemaenforce")));
    QTemporaryDir root;
    auto s = OpenServerSchema(*cluster, QStringLiteral("schemaenforce"), root);
    CreateTable(*s, Session::dbCompany, QStringLiteral("Owner.db"), kFields,
                {{QString(), QStringLiteral("Id"), IndexOptions(ixPrimary | ixUnique)},
                 {QStringLiteral("ByName"), QStringLiteral("Name"), IndexOptions(ixCaseInsensitive | ixUnique)}});
    const QString insert = QStringLiteral("insert into :COMPANY:Owner.db (Id, Name, Control) values (:i, :n, :c)");
    s->ExecSQL(insert, {1, QStringLiteral("Smith"), QStringLiteral("A1")});
    EXPECT_THROW(s->ExecSQL(insert, {2, QStringLiteral("SMITH"), QStringLiteral("A1")}), KeyViolationError);
    s->ExecSQL(insert, {3, QStringLiteral("Jones"), QStringLiteral("A2")});

    CreateIndex(*s, Session::dbCompany, QStringLiteral("Owner.db"),
                {QStringLiteral("ixControl"), QStringLiteral("Control"), IndexOptions(ixUnique)});
    EXPECT_EQ(CountSchema(*s, QStringLiteral("Owner.db")), 2);
    EXPECT_EQ(TableIndexes(*s, Session::dbCompany, QStringLiteral("Owner.db")).size(), 3);
    EXPECT_THROW(s->ExecSQL(insert, {4, QStringLiteral("Brown"), QStringLiteral("A2")}), KeyViolationError);
    EXPECT_THROW(CreateIndex(*s, Session::dbCompany, QStringLiteral("Owner.db"),
                             {QStringLiteral("ixControl"), QStringLiteral("Name"), IndexOptions()}),
                 DbError);
    EXPECT_THROW(CreateIndex(*s, Session::dbCompany, QStringLiteral("Owner.db"),
                             {QStringLiteral("ixCity"), QStringLiteral("City"), IndexOptions()}),
                 DbError);
    EXPECT_THROW(CreateIndex(*s, Session::dbCompany, QStringLiteral("Nowhere.db"),
                             {QStringLiteral("ixCity"), QStringLiteral("City"), IndexOptions()}),
                 MissingTableError);
    EXPECT_EQ(TableIndexes(*s, Session::dbCompany, QStringLiteral("Owner.db")).size(), 3);
}

// A rename keeps the rows and takes the indexes with it, so that a table made again under the old name gets
// indexes of its own; a taken name is refused; empty and drop do what they say.
TEST(PgSchema, RenameTakesTheIndexesAlongAndFreesTheOldName)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    ASSERT_TRUE(cluster->CreateDatabase(QStringLiteral("schemarename")));
    QTemporaryDir root;
    auto s = OpenServerSchema(*cluster, QStringLiteral("schemarename"), root);
    const IndexDefList indexes = {{QString(), QStringLiteral("Id"), IndexOptions(ixPrimary | ixUnique)},
                                  {QStringLiteral("ixControl"), QStringLiteral("Control"), IndexOptions(ixUnique)}};
    CreateTable(*s, Session::dbCompany, QStringLiteral("Work.db"), kFields, indexes);
    s->ExecSQL(QStringLiteral("insert into :COMPANY:Work.db (Id, Control) values (1, 'A1')"));
    CreateTable(*s, Session::dbCompany, QStringLiteral("Taken.db"), kFields, {});
    EXPECT_THROW(RenameTable(*s, Session::dbCompany, QStringLiteral("Work.db"), QStringLiteral("Taken.db")), DbError);
    DropTable(*s, Session::dbCompany, QStringLiteral("Taken.db"));

    RenameTable(*s, Session::dbCompany, QStringLiteral("Work.db"), QStringLiteral("Regt.db"));
    EXPECT_EQ(TableNames(*s, Session::dbCompany), QStringList{QStringLiteral("Regt")}); // as declared
    EXPECT_EQ(CountSchema(*s, QStringLiteral("Regt.db")), 1);
    const IndexDefList moved = TableIndexes(*s, Session::dbCompany, QStringLiteral("Regt.db"));
    ASSERT_EQ(moved.size(), 2);
    EXPECT_EQ(moved[1].Name, QStringLiteral("ixControl")); // as declared
    QString names;
    ASSERT_TRUE(cluster->Sql(QStringLiteral("schemarename"),
                             QStringLiteral("select string_agg(indexname, ',' order by indexname) from pg_indexes "
                                            "where schemaname = 'company_3' and indexname like '%$%'"),
                             &names));
    EXPECT_EQ(names.trimmed(), QStringLiteral("regt$id,regt$ixcontrol")); // the key's index too

    CreateTable(*s, Session::dbCompany, QStringLiteral("Work.db"), kFields, indexes);
    EXPECT_EQ(TableIndexes(*s, Session::dbCompany, QStringLiteral("Work.db")).size(), 2);
    EmptyTable(*s, Session::dbCompany, QStringLiteral("Regt.db"));
    EXPECT_EQ(CountSchema(*s, QStringLiteral("Regt.db")), 0);
    DropTable(*s, Session::dbCompany, QStringLiteral("Regt.db"));
    EXPECT_THROW(TableIndexes(*s, Session::dbCompany, QStringLiteral("Regt.db")), MissingTableError);
}

// The embedded files' CREATE TABLE sent to the server is refused with its text before anything is made.
TEST(PgSchema, ATableInTheEmbeddedFilesTypesIsRefusedWhole)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    ASSERT_TRUE(cluster->CreateDatabase(QStringLiteral("schemarefuse")));
    QTemporaryDir root;
    auto s = OpenServerSchema(*cluster, QStringLiteral("schemarefuse"), root);
    const QString sqlite = CreateTableStatements(s->Schema(Session::dbCompany), QStringLiteral("Regt"), kFields, {}).first();
    try {
        Statement(*s, sqlite).Exec();
        ADD_FAILURE() << "ran: " << sqlite.toStdString();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("MEMO TEXT(240)"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(sqlite)) << e.message().toStdString();
    }
    EXPECT_TRUE(TableNames(*s, Session::dbCompany).isEmpty());
    // The same table through the engine's own statements is made.
    for (const QString& sql : CreateTableStatements(*s, s->Schema(Session::dbCompany), QStringLiteral("Regt"), kFields, {}))
        Statement(*s, sql).Exec();
    EXPECT_EQ(TableColumns(*s, Session::dbCompany, QStringLiteral("Regt")).size(), kFields.size());
}

// A row as wide as a registration row of all its columns stays whole in its table's page, whether the table was
// made or made anew by the engine's statements (a restructure's): values moved out to the server's side table
// would cost a lookup each, every time a list reads the row.
TEST(PgSchema, ARowAsWideAsARegistrationRowStaysWholeInItsPage)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    ASSERT_TRUE(cluster->CreateDatabase(QStringLiteral("schemawide")));
    QTemporaryDir root;
    auto s = OpenServerSchema(*cluster, QStringLiteral("schemawide"), root);
    FieldDefList fields;
    QStringList names, marks;
    QList<QVariant> values;
    quint32 seed = 12345;
    for (int f = 0; f < 40; ++f) { // 40 x 120 characters that do not compress
        fields.append({QStringLiteral("Text%1").arg(f), ftString, 120, false});
        names << fields.last().Name;
        marks << QStringLiteral("?%1").arg(f + 1);
        QString text;
        for (int c = 0; c < 120; ++c) {
            seed = seed * 1103515245u + 12345u;
            text += QLatin1Char(char('!' + (seed >> 16) % 90));
        }
        values << text;
    }
    struct Case {
        const char* how;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"made", [&] { CreateTable(*s, Session::dbCompany, QStringLiteral("Wide.db"), fields, {}); }},
        {"made anew",
         [&] {
             const QString schema = s->Schema(Session::dbCompany);
             Statement(*s, QStringLiteral("DROP TABLE %1.wide").arg(schema)).Exec();
             for (const QString& sql : CreateTableStatements(*s, schema, QStringLiteral("Wide"), fields, {}))
                 Statement(*s, sql).Exec();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        c.make();
        s->ExecSQL(QStringLiteral("insert into :COMPANY:Wide.db (%1) values (%2)")
                       .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                   values);
        Statement back(*s, QStringLiteral("select %1 from %2.wide").arg(names.join(QStringLiteral(", ")),
                                                                         s->Schema(Session::dbCompany)));
        ASSERT_TRUE(back.Step());
        for (int f = 0; f < values.size(); ++f)
            ASSERT_EQ(back.Column(f).toString(), values[f].toString()) << f;
        QString outside;
        ASSERT_TRUE(cluster->Sql(QStringLiteral("schemawide"),
                                 QStringLiteral("select pg_relation_size(reltoastrelid) from pg_class "
                                                "where oid = 'company_3.wide'::regclass"),
                                 &outside));
        EXPECT_EQ(outside.toStdString(), "0") << "bytes of the row moved out of its page";
    }
}

} // namespace
