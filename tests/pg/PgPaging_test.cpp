// A server table read by its index a batch at a time (each batch after the key of the last row read) gives the
// rows of one plain read in the index order: ties in order of insertion, empty keys first in an ascending index
// and last in a descending one, forward and backward, and with rows another workstation adds or takes away
// further down the order while the table is open.
#include "platform/db/Field.h"
#include "platform/db/Schema.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "platform/db/pg/PgEngine.h"
#include "support/PgTestCluster.h"

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>

#include <gtest/gtest.h>

using namespace kyx::db;

namespace
{

// Several batches of a walk (256, then 512, then 1024 rows).
constexpr int kRowsPaging = 2100;

struct Row {
    int id;
    QVariant grade; // null: no grade
};

// Few grades, so most rows tie with others; every eleventh row has none.
QVariant GradeOf(int id)
{
    return id % 11 == 0 ? QVariant() : QVariant(QStringLiteral("G%1").arg((id * 7) % 13, 2, 10, QLatin1Char('0')));
}

// The ids in the index's order, as one plain read gives them: by grade (no grade before any in an ascending
// index, after all in a descending one), ties in the order the rows were added.
QList<int> PlainOrder(const std::vector<Row>& rows, bool descending)
{
    std::vector<Row> sorted = rows;
    std::stable_sort(sorted.begin(), sorted.end(), [descending](const Row& a, const Row& b) {
        if (a.grade.isNull() || b.grade.isNull())
            return descending ? b.grade.isNull() && !a.grade.isNull() : a.grade.isNull() && !b.grade.isNull();
        const int c = QString::compare(a.grade.toString(), b.grade.toString());
        return descending ? c > 0 : c < 0;
    });
    QList<int> ids;
    for (const Row& r : sorted)
        ids << r.id;
    return ids;
}

class PgPagingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString why;
        cluster = kyxtest::PgTestCluster::Shared(&why);
        if (!cluster)
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(cluster->CreateDatabase(QStringLiteral("paging")));
        first = Open();
        second = Open();
        first->ExecSQL(QStringLiteral("drop table if exists Items"), {}, Session::dbData);
        CreateTable(*first, Session::dbData, QStringLiteral("Items.db"),
                    {{QStringLiteral("Id"), ftInteger, 0, true}, {QStringLiteral("Grade"), ftString, 8, false}},
                    {{QString(), QStringLiteral("Id"), ixPrimary | ixUnique},
                     {QStringLiteral("ByGrade"), QStringLiteral("Grade"), IndexOptions()},
                     {QStringLiteral("ByGradeDown"), QStringLiteral("Grade"), ixDescending}});
        Transaction tx(*first);
        for (int id = 1; id <= kRowsPaging; ++id)
            Add(*first, id, GradeOf(id));
        tx.Commit();
    }

    std::unique_ptr<Session> Open()
    {
        auto session = std::make_unique<Session>(std::make_unique<PgEngine>(cluster->Options(QStringLiteral("paging"))));
        QDir(root.path()).mkpath(QStringLiteral("DATA"));
        session->OpenDatabase(Session::dbData, root.filePath(QStringLiteral("DATA")));
        return session;
    }

    void Add(Session& s, int id, const QVariant& grade)
    {
        s.ExecSQL(QStringLiteral("insert into Items.db (Id, Grade) values (?1, ?2)"), {id, grade}, Session::dbData);
        rows.push_back({id, grade});
    }

    void Remove(Session& s, int id)
    {
        s.ExecSQL(QStringLiteral("delete from Items.db where Id = ?1"), {id}, Session::dbData);
        rows.erase(std::find_if(rows.begin(), rows.end(), [id](const Row& r) { return r.id == id; }));
    }

    kyxtest::PgTestCluster* cluster = nullptr;
    QTemporaryDir root;
    std::unique_ptr<Session> first;
    std::unique_ptr<Session> second;
    std::vector<Row> rows; // what the table holds, in the order the rows were added
};

} // namespace

TEST_F(PgPagingTest, AWalkByBatchesGivesThePlainReadsRowsInItsOrder)
{
    enum class Change { None, AddedFurtherOn, TakenFurtherOn };
    struct Case {
        const char* name;
        const char* index;
        bool descending;
        bool backward;
        Change change;
    };
    const Case cases[] = {
        {"ties and empty keys, forward", "ByGrade", false, false, Change::None},
        {"ties and empty keys, backward", "ByGrade", false, true, Change::None},
        {"descending index, forward", "ByGradeDown", true, false, Change::None},
        {"descending index, backward", "ByGradeDown", true, true, Change::None},
        {"rows added further on while open", "ByGrade", false, false, Change::AddedFurtherOn},
        {"rows taken away further on while open", "ByGradeDown", true, false, Change::TakenFurtherOn},
    };
    int nextId = kRowsPaging + 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Table t(first.get(), Session::dbData, QStringLiteral("Items.db"));
        t.SetIndexName(QString::fromLatin1(c.index));
        t.Open();
        c.backward ? t.Last() : t.First();
        QList<int> walked{int(t.FieldByName(QStringLiteral("Id"))->AsInteger())};
        const QList<int> before = PlainOrder(rows, c.descending);
        ASSERT_EQ(walked.front(), c.backward ? before.back() : before.front());
        // Past the first batch only: the rows a second workstation changes lie further on than any read yet.
        const QList<int> further = before.mid(before.size() - 300, 200);
        if (c.change == Change::AddedFurtherOn) {
            const QList<QVariant> grades{GradeOf(further[0]), GradeOf(further[100]), GradeOf(further[199])};
            for (const QVariant& grade : grades)
                Add(*second, nextId++, grade);
        } else if (c.change == Change::TakenFurtherOn) {
            for (int i : {0, 1, 57, 199})
                Remove(*second, further[i]);
        }
        QList<int> expected = PlainOrder(rows, c.descending);
        if (c.backward)
            std::reverse(expected.begin(), expected.end());
        while (c.backward ? (t.Prior(), !t.Bof()) : (t.Next(), !t.Eof()))
            walked << int(t.FieldByName(QStringLiteral("Id"))->AsInteger());
        EXPECT_EQ(walked, expected);
    }
}
