/*
 * Checks how datasets are closed and reopened across data modules, how live modules are listed,
 * and how a session's database is pointed at a folder. OpenAllData works in two passes over one
 * TOpenDataList: handed an empty list it closes the datasets and notes which were open, and handed
 * that filled list it reopens the ones noted. The tests therefore call it again with the same
 * list, and make a fake dataset fail between the passes to see how the failure is told.
 */
#include "framework/cCustomKyxAppl.h"
#include "framework/cDataModule.h"
#include "platform/db/Dataset.h"
#include "platform/db/Session.h"
#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>
#include <stdexcept>

namespace
{

// A dataset with no rows whose opening can be made to fail; it reads no database, so it has no session.
class FakeDataset : public kyx::db::Dataset
{
public:
    explicit FakeDataset(const QString& name) : Dataset(nullptr) { SetName(name); }
    // Closing has to happen here: once the base destructor runs, virtual calls no longer reach
    // this class's InternalClose.
    ~FakeDataset() override { CloseForDestruction(); }
    bool failOpen = false;
    int opened = 0;

protected:
    void InternalOpen(QList<kyx::db::FieldDef>& columns) override
    {
        // The throw comes before the counter, so opened counts successful openings alone.
        if (failOpen)
            throw std::runtime_error("table is damaged");
        ++opened;
        columns.append({QStringLiteral("Id"), kyx::db::ftInteger});
    }
    void InternalClose() override {}
    std::vector<RowId> InternalRows(const kyx::db::FilterExpression*) override { return {}; }
    kyx::db::RowBlob InternalFetch(RowId) override { return {}; }
    RowId InternalInsert(QList<QVariant>&) override { throw std::logic_error("read only"); }
    void InternalUpdate(RowId, const QList<QVariant>&, const QList<QVariant>&, const QList<bool>&) override {}
    void InternalDelete(RowId, const QList<QVariant>&) override {}
};

class Module : public TDataModule
{
public:
    // The datasets are locals of the tests, declared ahead of the module, so the pointers stay
    // valid for the module's whole life.
    Module(const QString& name, std::initializer_list<FakeDataset*> datasets) : TDataModule(name)
    {
        for (FakeDataset* d : datasets)
            AddDataset(d);
    }
};

} // namespace

TEST(OpenAllData, ClosesEveryDatasetInModuleOrderAndReopensTheOpenOnes)
{
    FakeDataset a("A"), b("B"), c("C");
    a.Open();
    c.Open();
    Module first("dmFirst", {&a, &b});
    Module second("dmSecond", {&c});

    TOpenDataList list;
    // The list is empty, so this is the closing pass. B was not open, yet it is recorded too, in
    // its place in module order.
    ASSERT_TRUE(OpenAllData(list));
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].dataset, &a);
    EXPECT_TRUE(list[0].wasOpen);
    EXPECT_EQ(list[1].dataset, &b);
    EXPECT_FALSE(list[1].wasOpen);
    EXPECT_EQ(list[2].dataset, &c);
    EXPECT_FALSE(a.Active() || b.Active() || c.Active());

    EXPECT_TRUE(OpenAllData(list));
    EXPECT_TRUE(a.Active());
    EXPECT_FALSE(b.Active());
    EXPECT_TRUE(c.Active());
    EXPECT_EQ(list.size(), 3); // the list itself stays as it was
    // Again with the same list: already open stays open, nothing else changes.
    EXPECT_TRUE(OpenAllData(list));
    // One opening came from the test's own Open() and one from the reopening pass; a third would
    // mean the last call opened A again.
    EXPECT_EQ(a.opened, 2);
}

TEST(OpenAllData, ADatasetThatWillNotReopenIsNamed)
{
    FakeDataset a("Regt"), b("Inquiry");
    a.Open();
    b.Open();
    Module module("dmProcess", {&a, &b});
    TOpenDataList list;
    ASSERT_TRUE(OpenAllData(list));
    // Set after the closing pass, because the test's own Open() above must still succeed.
    a.failOpen = true;
    QStringList failed;
    EXPECT_FALSE(OpenAllData(list, &failed));
    EXPECT_EQ(failed, QStringList{"Regt"});
    EXPECT_TRUE(b.Active()); // the others are opened all the same
}

TEST(OpenAllData, WhyADatasetWillNotReopenGoesToTheHandedLog)
{
    FakeDataset a("Regt");
    a.Open();
    Module module("dmProcess", {&a});
    QStringList logged;
    const TOpenDataErrorLog log = [&logged](const QString& message, const QString& location) {
        logged << location + QStringLiteral(" | ") + message;
    };
    TOpenDataList list;
    ASSERT_TRUE(OpenAllData(list, nullptr, log));
    EXPECT_TRUE(logged.isEmpty());
    a.failOpen = true;
    EXPECT_FALSE(OpenAllData(list, nullptr, log));
    EXPECT_EQ(logged, QStringList{"OpenAllData | Unable to open Regt: table is damaged"});
    EXPECT_FALSE(OpenAllData(list)) << "no log handed: the failure is still told";
}

TEST(DataModule, LiveModulesInCreationOrder)
{
    // Other modules may be alive already, so positions are counted from the size found here.
    const qsizetype before = TDataModule::All().size();
    auto first = std::make_unique<Module>("dmOne", std::initializer_list<FakeDataset*>{});
    {
        // The inner block ends this module before the older one, to show that a destroyed module
        // leaves the list and the other keeps its place.
        Module second("dmTwo", {});
        ASSERT_EQ(TDataModule::All().size(), before + 2);
        EXPECT_EQ(TDataModule::All().at(before), first.get());
        EXPECT_EQ(TDataModule::All().at(before + 1), &second);
    }
    EXPECT_EQ(TDataModule::All().at(before), first.get());
    EXPECT_EQ(TDataModule::All().size(), before + 1);
}

TEST(SetPdxDatabasePath, PointsTheNamedDatabaseAtTheFolderAndRepointsIt)
{
    kyxtest::ScratchDir dir;
    QDir().mkpath(dir.file("one"));
    QDir().mkpath(dir.file("two"));
    kyx::db::Session session(QStringLiteral("pdx-path-test"));
    SetPdxDatabasePath(&session, QStringLiteral("dbCompany"), dir.file("one"));
    ASSERT_TRUE(session.IsOpen(QStringLiteral("dbCompany")));
    // canonicalPath() is empty for a folder that does not exist, so both folders are made first;
    // otherwise two wrong paths could compare equal.
    EXPECT_EQ(QDir(session.Folder(QStringLiteral("dbCompany"))).canonicalPath(), QDir(dir.file("one")).canonicalPath());
    SetPdxDatabasePath(&session, QStringLiteral("dbCompany"), dir.file("two"));
    EXPECT_EQ(QDir(session.Folder(QStringLiteral("dbCompany"))).canonicalPath(), QDir(dir.file("two")).canonicalPath());
    // Without a session (a module made before the databases) there is nothing to point.
    EXPECT_NO_THROW(SetPdxDatabasePath(nullptr, QStringLiteral("dbCompany"), dir.file("one")));
}
