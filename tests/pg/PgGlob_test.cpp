// GLOB on the database server selects the rows the embedded files' GLOB selects: the same names in a table on
// each engine, every pattern asked of both, with and without NOT.
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/pg/PgEngine.h"
#include "support/PgTestCluster.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kyx::db;

namespace
{

// Row n (from 0) has the Id 2^n, so that the sum of the Ids selected names the rows.
const char* const kNames[] = {
    "LEASE CO", "lease co", "Lion", "L", "", "50% OFF", "A_B", "A\\B", "ABC", "]x", "-", "It's", "a\nb", "Zed",
    "\xc3\x89tude", "a.c", "a+c", "[x]", nullptr,
};

const char* const kPatterns[] = {
    "L*", "l*", "*", "?", "", "A_B", "A?B", "A\\B", "50%*", "*%*", "*_*", "[A-C]*", "[^A-C]*", "[]]*", "[]x]?",
    "[-]", "[a-]*", "*[']*", "It's", "[L]*", "a*b", "a?b", "*O*", "a.c", "a[.]c", "a+c", "[[]x[]]", "[ABC][^_]?",
    "\xc3\x89*", "[\xc3\x80-\xc3\x9f]tude", "*\\*",
};

std::unique_ptr<Session> OpenServer(const kyxtest::PgTestCluster& cluster, const QTemporaryDir& root)
{
    auto session = std::make_unique<Session>(std::make_unique<PgEngine>(cluster.Options(QStringLiteral("globs"))));
    QDir(root.path()).mkpath(QStringLiteral("DATA"));
    session->OpenDatabase(Session::dbData, root.filePath(QStringLiteral("DATA")));
    return session;
}

std::unique_ptr<Session> OpenEmbedded(const QTemporaryDir& root)
{
    auto session = std::make_unique<Session>();
    QDir(root.path()).mkpath(QStringLiteral("DATA"));
    session->OpenDatabase(Session::dbData, root.filePath(QStringLiteral("DATA")));
    return session;
}

void FillNames(Session& s)
{
    CreateTable(s, Session::dbData, QStringLiteral("Names.db"),
                {{QStringLiteral("Id"), ftInteger, 0, true}, {QStringLiteral("Name"), ftString, 20, false}},
                {{QString(), QStringLiteral("Id"), ixPrimary | ixUnique}});
    qint64 id = 1;
    for (const char* name : kNames) {
        s.ExecSQL(QStringLiteral("insert into Names.db (Id, Name) values (:Id, :Name)"),
                  {id, name ? QVariant(QString::fromUtf8(name)) : QVariant()}, Session::dbData);
        id *= 2;
    }
}

qint64 Selected(Session& s, const QString& pattern, bool negated)
{
    const QString sql = QStringLiteral("select ifnull(sum(Id), 0) from Names.db where Name %1 GLOB %2")
                            .arg(negated ? QStringLiteral("NOT") : QString(), QuoteLiteral(pattern));
    return s.SelectValue(sql, {}, Session::dbData).toLongLong();
}

} // namespace

TEST(PgGlob, TheServerSelectsTheRowsTheEmbeddedFilesSelect)
{
    KYX_PG_CLUSTER_OR_SKIP(cluster);
    ASSERT_TRUE(cluster->CreateDatabase(QStringLiteral("globs")));
    QTemporaryDir serverRoot, embeddedRoot;
    auto server = OpenServer(*cluster, serverRoot);
    auto embedded = OpenEmbedded(embeddedRoot);
    FillNames(*server);
    FillNames(*embedded);
    for (const char* p : kPatterns) {
        const QString pattern = QString::fromUtf8(p);
        for (const bool negated : {false, true}) {
            const qint64 expected = Selected(*embedded, pattern, negated);
            EXPECT_EQ(Selected(*server, pattern, negated), expected)
                << (negated ? "NOT GLOB " : "GLOB ") << p << " (rows " << expected << ")";
        }
    }
    // The patterns select something: a comparison of two empty answers would prove nothing.
    EXPECT_EQ(Selected(*embedded, QStringLiteral("L*"), false), 1 + 4 + 8);
}
