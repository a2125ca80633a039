// The data dictionary on the database server: two workstations that start at once make each table once, and a
// new layout restructures a table once, its rows kept, while the other workstation waits for the dictionary's
// lock.
#include "Lib/dictionary/DictionaryFixture.h"
#include "Lib/dictionary/uDMDataDictionary.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/pg/PgEngine.h"
#include "support/PgTestCluster.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace kyx::db;

namespace
{

// One workstation: its own data root, its own connection to the shared server database.
struct WorkstationDictionary {
    QTemporaryDir dir;
    TDDFolders folders;
    std::unique_ptr<Session> session;
    QStringList infos, errors;

    WorkstationDictionary(const kyxtest::PgTestCluster& cluster, const QString& database)
    {
        folders = ddtest::DataRootWithSmallDictionary(dir.path() + QStringLiteral("/XOQKYX/"));
        const PgConnectionOptions o = cluster.Options(database);
        session = std::make_unique<Session>(std::make_unique<PgEngine>(o));
        session->OpenDatabase(Session::dbData, folders.DataPath);
    }

    static void Write(const QString& path, const QByteArray& text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    bool Start()
    {
        TDDHost host;
        host.Log = [this](const QString& line) { infos << line; };
        host.LogError = [this](const QString& line) { errors << line; };
        host.ActiveCompanyId = [] { return 1; };
        TdmDataDictionary module(session.get(), folders, host);
        module.SetLockWait(60000); // the other workstation's whole start
        return module.DataModuleCreate();
    }

    int Lines(const QString& start) const
    {
        int n = 0;
        for (const QString& line : infos)
            n += line.startsWith(start) ? 1 : 0;
        return n;
    }
};

// Both start in threads of their own at the same moment.
void StartBoth(WorkstationDictionary& a, WorkstationDictionary& b)
{
    bool okA = false, okB = false;
    std::thread first([&] { okA = a.Start(); });
    std::thread second([&] { okB = b.Start(); });
    first.join();
    second.join();
    EXPECT_TRUE(okA) << a.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(okB) << b.errors.join(QLatin1Char('\n')).toStdString();
}

TEST(PgDictionary, TwoWorkstationsStartingAtOnceShapeEachTableOnceAndKeepTheRows)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    ASSERT_TRUE(cluster->CreateDatabase(QStringLiteral("dictionary")));
    WorkstationDictionary a(*cluster, QStringLiteral("dictionary"));
    WorkstationDictionary b(*cluster, QStringLiteral("dictionary"));
    StartBoth(a, b);
    // Each table once in each schema that holds it (Regt: the company's and the base company's).
    for (const char* table : {"owner", "regt", "lookup", "company"}) {
        QString schemas;
        ASSERT_TRUE(cluster->Sql(QStringLiteral("dictionary"),
                                 QStringLiteral("select count(*) from pg_tables where tablename = '%1'").arg(QLatin1String(table)),
                                 &schemas));
        const QString created = QStringLiteral("Created ") + QLatin1String(table);
        int lines = 0;
        for (const WorkstationDictionary* w : {&a, &b}) {
            for (const QString& line : w->infos)
                lines += line.startsWith(created, Qt::CaseInsensitive) ? 1 : 0;
        }
        EXPECT_EQ(lines, schemas.trimmed().toInt()) << table;
        EXPECT_GE(lines, 1) << table;
    }
    EXPECT_EQ(TableNames(*a.session, Session::dbData),
              (QStringList{QStringLiteral("Company"), QStringLiteral("Owner")}));
    a.session->ExecSQL(QStringLiteral("insert into :DATA:Owner.db (Id, Name, Migration) values (:i, :n, 'Y')"),
                       {1, QStringLiteral("Smith")});
    a.session->ExecSQL(QStringLiteral("insert into :DATA:Owner.db (Id, Name, Migration) values (:i, :n, 'Y')"),
                       {2, QStringLiteral("Jones")});

    // A new layout: Owner gains a field and its name widens. Both workstations get it at once.
    QByteArray fields = ddtest::kFieldsCsv;
    fields.replace("Owner,Name,\"the owner's name\",10,Name,1,20,\n",
                   "Owner,Name,\"the owner's name\",10,Name,1,30,\nOwner,City,,15,City,1,25,\n");
    for (WorkstationDictionary* w : {&a, &b}) {
        WorkstationDictionary::Write(w->folders.UpdatePath + QStringLiteral("ddFields.csv"), fields);
        w->infos.clear();
    }
    StartBoth(a, b);
    const QString rebuilt = QStringLiteral("Rebuilt Owner ");
    // Once in DATA and once in the base data folder, each a schema of its own.
    EXPECT_EQ(a.Lines(rebuilt) + b.Lines(rebuilt), 2) << a.infos.join(QLatin1Char('\n')).toStdString();
    const FieldDefList columns = TableColumns(*b.session, Session::dbData, QStringLiteral("Owner.db"));
    ASSERT_EQ(columns.size(), 5);
    EXPECT_EQ(columns[2].Name, QStringLiteral("City"));
    EXPECT_EQ(columns[1].Size, 30);
    EXPECT_EQ(b.session->SelectValue(QStringLiteral("select count(*) from :DATA:Owner.db")).toInt(), 2);
    EXPECT_EQ(b.session->SelectValue(QStringLiteral("select Name from :DATA:Owner.db where Id = 2")).toString(),
              QStringLiteral("Jones"));
    // The indexes of the restructured table are its own, by its name.
    EXPECT_EQ(TableIndexes(*b.session, Session::dbData, QStringLiteral("Owner.db")).size(), 1);

    // A third start finds everything in line and changes nothing.
    a.infos.clear();
    EXPECT_TRUE(a.Start()) << a.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(a.Lines(QStringLiteral("Rebuilt ")) + a.Lines(QStringLiteral("Created ")), 0)
        << a.infos.join(QLatin1Char('\n')).toStdString();
}

} // namespace
