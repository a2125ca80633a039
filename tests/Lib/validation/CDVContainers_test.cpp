// Containers: error counts with tab images, visibility with the tab-sheet Tag rule, captions.
#include "CDVFakes.h"

#include "Lib/validation/CDVContainers.h"

#include <QVariant>

#include <gtest/gtest.h>

namespace {

// Page controls as plain objects: a page control is an object with the property
// "pageControl"; its children are its pages; tab state lives in properties.
class FakePageOps : public ICDVWidgetOps {
public:
    // An object without a parent, or whose parent lacks the property, is no tab sheet; an unset
    // property reads as false.
    bool IsTabSheet(const QObject* o) const override { return o->parent() && o->parent()->property("pageControl").toBool(); }
    // Children are listed in the order they were created, which is the tab order these tests rely
    // on.
    QList<QObject*> Pages(const QObject* sheet) const override { return sheet->parent()->children(); }
    QObject* ActivePage(const QObject* sheet) const override
    {
        return sheet->parent()->property("active").value<QObject*>();
    }
    void SetActivePage(QObject* sheet, QObject* page) override
    {
        sheet->parent()->setProperty("active", QVariant::fromValue(page));
    }
    // A page whose property was never set counts as hidden, so the fixture sets it on each page.
    bool IsTabVisible(const QObject* sheet) const override { return sheet->property("tabVisible").toBool(); }
    void SetTabVisible(QObject* sheet, bool visible) override { sheet->setProperty("tabVisible", visible); }
    void SetTabImage(QObject* sheet, int index) override { sheet->setProperty("tabImage", index); }
    void SetVisible(QObject* o, bool visible) override { o->setProperty("visible", visible); }
    QString Text(const QObject* o) const override { return o->property("text").toString(); }
    void SetText(QObject* o, const QString& text) override { o->setProperty("text", text); }
    void Repaint(QObject* o) override { o->setProperty("repaints", o->property("repaints").toInt() + 1); }
};

// Builds one page control with three tabs, Vehicle, Owner and Plate, at indexes 0 to 2. Owner is
// active, so a test can tell a change of page from the initial state.
class Containers : public ::testing::Test {
protected:
    Containers()
    {
        // The operations are installed for the whole process and point to a member of this
        // fixture, so the destructor must take them out before that member is gone.
        SetCDVWidgetOps(&m_ops);
        m_pages.setProperty("pageControl", true);
        for (const char* name : {"tbsVehicle", "tbsOwner", "tbsPlate"}) {
            auto* page = new QObject(&m_pages);
            page->setObjectName(QString::fromUtf8(name));
            page->setProperty("tabVisible", true);
            // Not zero, because a sheet with Tag 0 keeps its tab when it is hidden. One test sets
            // it back to 0 for that case.
            page->setProperty("tag", 1);
        }
        m_ops.SetActivePage(Page(1), Page(1));
    }
    ~Containers() override { SetCDVWidgetOps(nullptr); }

    QObject* Page(int i) const { return m_pages.children().at(i); }
    QObject* Active() const { return m_ops.ActivePage(Page(0)); }

    FakePageOps m_ops;
    QObject m_pages;
};

TEST_F(Containers, ShowTheImageOfTheirErrorCount)
{
    TCDVContainer sheet(Page(0));
    // The first index is the image for no errors, the second the one for any errors: a count of 0
    // shows 2 and a count of 3 shows 1.
    sheet.SetImageIndexes(2, 1);
    // Before the first count is set the value is -1, which keeps "not counted yet" apart from "no
    // errors".
    EXPECT_EQ(sheet.ErrorCount(), -1);
    sheet.SetErrorCount(0);
    EXPECT_EQ(Page(0)->property("tabImage").toInt(), 2);
    sheet.SetErrorCount(3);
    EXPECT_EQ(Page(0)->property("tabImage").toInt(), 1);

    TCDVContainer noImages(Page(1)); // images -1: the tab keeps its image
    noImages.SetErrorCount(2);
    // Tests whether the property exists at all, since an unset one would read as 0 and look like a
    // real image index.
    EXPECT_FALSE(Page(1)->property("tabImage").isValid());
}

// The search for a new page starts at the first tab, not next to the hidden one. Hiding Owner
// activates Vehicle; hiding Vehicle then skips the hidden Owner and activates Plate; hiding Plate
// leaves no active page.
TEST_F(Containers, HidingTheActiveTabActivatesTheFirstVisibleOne)
{
    TCDVContainer owner(Page(1));
    owner.SetVisible(false);
    EXPECT_FALSE(m_ops.IsTabVisible(Page(1)));
    EXPECT_EQ(Active(), Page(0));

    TCDVContainer vehicle(Page(0));
    TCDVContainer plate(Page(2));
    vehicle.SetVisible(false);
    EXPECT_EQ(Active(), Page(2));
    plate.SetVisible(false);
    EXPECT_EQ(Active(), nullptr); // no visible tab left
}

TEST_F(Containers, HidingAnotherTabKeepsTheActivePage)
{
    TCDVContainer plate(Page(2));
    plate.SetVisible(false);
    EXPECT_EQ(Active(), Page(1));
    // Showing the tab again makes it available but does not activate it.
    plate.SetVisible(true);
    EXPECT_TRUE(m_ops.IsTabVisible(Page(2)));
}

TEST_F(Containers, ASheetWithTagZeroKeepsItsTab)
{
    Page(1)->setProperty("tag", 0);
    TCDVContainer owner(Page(1));
    // With Tag 0 the sheet itself is hidden, but its tab stays and it remains the active page, so
    // no other page is chosen.
    owner.SetVisible(false);
    EXPECT_TRUE(m_ops.IsTabVisible(Page(1)));
    EXPECT_FALSE(Page(1)->property("visible").toBool());
    EXPECT_EQ(Active(), Page(1));
}

TEST_F(Containers, CaptionIsTheControlsText)
{
    TCDVContainer sheet(Page(0));
    sheet.SetCaption(QStringLiteral("&Vehicle"));
    EXPECT_EQ(sheet.Caption(), QStringLiteral("&Vehicle"));
    EXPECT_EQ(sheet.ContainerName(), QStringLiteral("tbsVehicle"));
}

TEST_F(Containers, ListKeepsOneEntryPerControl)
{
    TCDVContainerList list;
    TCDVContainer* first = list.AddContainer(Page(0));
    // Adding a control that is already listed returns its existing entry, so the count below is 2
    // after three calls.
    EXPECT_EQ(list.AddContainer(Page(0)), first);
    list.AddContainer(Page(1));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.IndexByName(QStringLiteral("tbsOwner")), 1);
    EXPECT_EQ(list.ItemByName(QStringLiteral("TBSOWNER")), nullptr); // names are compared exactly
    EXPECT_EQ(list.ItemByControl(Page(1))->ContainerName(), QStringLiteral("tbsOwner"));
    EXPECT_TRUE(list.RemoveByName(QStringLiteral("tbsVehicle")));
    // False because the entry of this control was already removed by name on the line before.
    EXPECT_FALSE(list.RemoveByControl(Page(0)));
    EXPECT_TRUE(list.RemoveByControl(Page(1)));
    EXPECT_EQ(list.Count(), 0);

    TCDVContainer copy;
    // The pointer is set anew because the entry it referred to was removed above.
    first = list.AddContainer(Page(2));
    first->SetImageIndexes(4, 3);
    first->SetErrorCount(5);
    // Copies the control, the error count and the image indexes into a container that was made
    // without a control.
    copy.Assign(*first);
    EXPECT_EQ(copy.Container(), Page(2));
    EXPECT_EQ(copy.ErrorCount(), 5);
    EXPECT_EQ(copy.InvalidImageIndex(), 3);
}

// Runs outside the fixture, with no operations installed. Visibility and caption then go to
// properties of the object itself, and a caption keeps its trailing blank.
TEST(PlainContainers, UseObjectProperties)
{
    QObject panel;
    panel.setObjectName(QStringLiteral("pnlOverride"));
    panel.setProperty("tag", 1);
    TCDVContainer container(&panel);
    container.SetVisible(false);
    EXPECT_FALSE(panel.property("visible").toBool());
    container.SetCaption(QStringLiteral("Override "));
    EXPECT_EQ(container.Caption(), QStringLiteral("Override "));
    EXPECT_EQ(CDVTag(&panel), 1);
    // A null object reads as Tag 0, so the caller needs no check of its own.
    EXPECT_EQ(CDVTag(nullptr), 0);
}

} // namespace
