// Validation items, groups and the master group: the empty test, the four states and the conjunctions.
#include "screens/rules/ValGroup.h"

#include <gtest/gtest.h>

namespace
{

// Checks how validation results climb from items through groups to a master group. Control plays a
// form's field: bind gives an item callbacks that read text and enabled live, so a test changes
// these and asks again. The callbacks keep the Control's address, so it must not move or go away
// while the item may still call them.
struct Control {
    QObject object;
    QString text;
    bool enabled = true;
    void bind(TValControlItem& item)
    {
        item.Control = &object;
        item.ControlText = [this] { return std::optional<QString>(text); };
        item.ControlEnabled = [this] { return enabled; };
    }
};

TEST(ValGroup, IsNullTable)
{
    // These hold nothing but blanks, punctuation, dollar signs and zeros; $0.01 below has one
    // other digit and so counts as filled.
    for (const char* empty : {"", "  /  /    ", "$0.00", "$0,000.00", "0", ".,$/ "})
        EXPECT_TRUE(TValControlItem::IsNull(QString::fromLatin1(empty))) << empty;
    for (const char* filled : {"10", "A", "01/01/2000", "$0.01"})
        EXPECT_FALSE(TValControlItem::IsNull(QString::fromLatin1(filled))) << filled;
}

TEST(ValGroup, StatesAndColours)
{
    TValGroup group;
    QList<int> colours;
    group.ColorControl = [&colours](int state, QObject*) { colours << state; };
    Control filled, empty, disabled, optional;
    filled.text = QStringLiteral("X");
    disabled.enabled = false;
    TValControlItem* items[] = {&group.AddItem(), &group.AddItem(), &group.AddItem(), &group.AddItem()};
    filled.bind(*items[0]);
    empty.bind(*items[1]);
    disabled.bind(*items[2]);
    optional.bind(*items[3]);
    items[3]->Validate = false;
    EXPECT_FALSE(group.InitValidation());
    EXPECT_EQ(colours, (QList<int>{vsValid, vsInvalid, vsDisabled, vsOptional}));
    EXPECT_TRUE(items[2]->Valid());
    // The disabled item has no text and still passed; with ForceCheck it is judged all the same
    // and fails.
    items[2]->ForceCheck = true;
    EXPECT_FALSE(items[2]->IsValid(true, false));
}

TEST(ValGroup, ChangesPropagateToTheMasterAndHandlersOverrule)
{
    TValGroup a, b;
    TValMasterGroup master;
    master.AddGroup(a);
    master.AddGroup(b);
    Control ca, cb;
    ca.bind(a.AddItem());
    cb.bind(b.AddItem());
    cb.text = QStringLiteral("ok");
    QList<bool> masterChanges;
    master.OnValChange = [&masterChanges](TValMasterGroup&, bool v) { masterChanges << v; };
    EXPECT_FALSE(master.InitValidation());
    ca.text = QStringLiteral("filled");
    a.Controls().front()->IsValid(true, true);
    EXPECT_TRUE(a.Valid());
    EXPECT_TRUE(master.Valid());
    // Only the turn to true is reported: the false result of InitValidation did not reach the
    // handler.
    EXPECT_EQ(masterChanges, QList<bool>{true});
    // A handler answering false makes a group of valid members invalid.
    a.OnGroupValidateAction = [](TValGroup&, bool& v) { v = false; };
    EXPECT_FALSE(a.IsValid(true, true));
    EXPECT_FALSE(master.IsValid(true, true));
    // A disabled group counts as valid.
    a.SetEnabled(false);
    // The handler on a still answers false, but b holds ok, so the master passes.
    EXPECT_TRUE(master.IsValid(true, true));
}

} // namespace
