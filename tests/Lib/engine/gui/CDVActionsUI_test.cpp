// The validation actions on containers, controls, captions, hints, masks, lookup lists and the
// engine's own flags.
#include "Lib/engine/EngineFixture.h"
#include "Lib/validation/CDVContainers.h"

#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

using cdvtest::EngineTest;
using cdvtest::FakeControl;

namespace
{

QObject* Sheet(QObject* parent, const char* name)
{
    auto* sheet = new QObject(parent);
    sheet->setObjectName(QString::fromLatin1(name));
    sheet->setProperty("visible", true);
    sheet->setProperty("text", QStringLiteral("old"));
    return sheet;
}

TEST_F(EngineTest, ContainersAreShownHiddenAndCaptionedByName)
{
    AddFields({"A"});
    Bind();
    QObject* a = Sheet(&root, "tbsA");
    QObject* b = Sheet(&root, "tbsB");
    engine.AddContainer(a);
    engine.AddContainer(b);
    struct Case {
        const char* Line;
        bool VisibleA, VisibleB;
        const char* TextA;
        const char* TextB;
    };
    const Case cases[] = {
        {"actHideContainer=tbsA,tbsB,tbsNone", false, false, "old", "old"},
        {"actShowContainer=tbsB", false, true, "old", "old"},
        {"actShowContainer=tbsa", false, true, "old", "old"},                           // names compare exactly
        {"actContainerCaption=tbsA,\"&Renewal\",tbsB", false, true, "&Renewal", "old"}, // odd item ignored
        {"actContainerCaption=tbsB,New", false, true, "&Renewal", "New"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        Exec(QString::fromLatin1(c.Line));
        EXPECT_EQ(a->property("visible").toBool(), c.VisibleA);
        EXPECT_EQ(b->property("visible").toBool(), c.VisibleB);
        EXPECT_EQ(a->property("text").toString(), QString::fromUtf8(c.TextA));
        EXPECT_EQ(b->property("text").toString(), QString::fromUtf8(c.TextB));
    }
}

// Widget ops that take objects with a "sheet" property for tab sheets and record page changes.
class RecordingOps : public ICDVWidgetOps
{
public:
    bool IsTabSheet(const QObject* o) const override { return o->property("sheet").toBool(); }
    QList<QObject*> Pages(const QObject*) const override { return {}; }
    QObject* ActivePage(const QObject*) const override { return nullptr; }
    void SetActivePage(QObject*, QObject* page) override { activated << page->objectName(); }
    bool IsTabVisible(const QObject*) const override { return true; }
    void SetTabVisible(QObject*, bool) override {}
    void SetTabImage(QObject*, int) override {}
    void SetVisible(QObject*, bool) override {}
    QString Text(const QObject*) const override { return {}; }
    void SetText(QObject*, const QString&) override {}
    void Repaint(QObject* o) override { repainted << o->objectName(); }
    QStringList activated;
    QStringList repainted;
};

TEST_F(EngineTest, FocusTabSheetAndSetFocusRecursively)
{
    RecordingOps ops;
    SetCDVWidgetOps(&ops);
    AddFields({"A"});
    QObject* outer = Sheet(&root, "tbsOuter");
    outer->setProperty("sheet", true);
    QObject* panel = Sheet(outer, "pnl");
    QObject* inner = Sheet(panel, "tbsInner");
    inner->setProperty("sheet", true);
    auto* edit = Control("edtA", "A", cctEdit, inner);
    Bind();
    engine.AddContainer(outer);
    engine.AddContainer(panel);
    Exec({"actFocusTabSheet=tbsOuter", "actFocusTabSheet=pnl", "actFocusTabSheet=tbsNone"});
    EXPECT_EQ(ops.activated, QStringList{"tbsOuter"});
    EXPECT_EQ(ops.repainted, QStringList{"tbsOuter"});
    ops.activated.clear();
    engine.SetFocusRecursively(edit);
    EXPECT_EQ(ops.activated, (QStringList{"tbsOuter", "tbsInner"})); // outermost first
    SetCDVWidgetOps(nullptr);
}

TEST_F(EngineTest, CaptionsHintsAndMasksOfAField)
{
    AddFields({"A", "B"});
    auto* edit = Control("edtA", "A");
    auto* label = Control("lblA", "A", cctLabel);
    Bind();
    Exec({"actSetCaption=A,*,\"Title Check Digits :\"", "actSetHint=A,edtA,\"Type it\"", "actSetHint=A,EDTA,no",
          "actSetCaption=A,*,x,extra"});
    EXPECT_EQ(edit->m_caption, QStringLiteral("Title Check Digits :"));
    EXPECT_EQ(label->m_caption, QStringLiteral("Title Check Digits :"));
    EXPECT_EQ(edit->m_hint, QStringLiteral("Type it"));
    EXPECT_EQ(label->m_hint, QString());

    Exec("actSetFieldMask=B,\"99999\\-9999;0; \"");
    EXPECT_EQ(data.FindField("B")->EditMask(), QStringLiteral("99999\\-9999;0; "));
    Exec("actSetFieldMask=B,x,y");
    EXPECT_EQ(data.FindField("B")->EditMask(), QStringLiteral("99999\\-9999;0; "));
    Exec("actSetFieldMask=B");
    EXPECT_EQ(data.FindField("B")->EditMask(), QString());
}

TEST_F(EngineTest, SetControlFollowsTheDottedPathAndTheShowButton)
{
    AddFields({"A"});
    auto* panel = new QWidget;
    panel->setObjectName("pnlPhone");
    auto* edit = new QLineEdit(panel);
    edit->setObjectName("edtPhone");
    auto* combo = new FakeControl("cbeMake", "A", cctEdit, panel);
    Bind();
    engine.SetRootContainer(nullptr);
    auto* form = new QWidget;
    panel->setParent(form);
    engine.SetRootContainer(form);
    Exec({"actSetControl=pnlPhone.edtPhone,MaxLength,12", "actSetControl=edtPhone,ReadOnly,TRUE",
          "actSetControl=pnlPhone,Visible,FALSE", "actSetControl=cbeMake,ShowButton,true",
          "actSetControl=edtPhone,Caption,changed"});
    EXPECT_EQ(edit->maxLength(), 12);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_TRUE(panel->isHidden());
    EXPECT_TRUE(combo->m_showButton);
    EXPECT_TRUE(edit->text().isEmpty()); // text properties are not set from profiles
    // A fixed-length short text is set as text.
    edit->setProperty("DisplayPrefix", QByteArray("old"));
    Exec("actSetControl=pnlPhone.edtPhone,DisplayPrefix,NEW");
    EXPECT_EQ(edit->property("DisplayPrefix").toByteArray(), QByteArray("NEW"));
    EXPECT_TRUE(log.Entries().isEmpty());

    Exec({"actSetControl=pnlNone.edtPhone,Visible,TRUE", "actSetControl=edtPhone,ShowButton,TRUE",
          "actSetControl=edtPhone,NoSuchProperty,1"});
    const QStringList entries = log.Entries();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries.at(2),
              QStringLiteral(
                  "CDV: actSetControl: Component pnlNone not found [actSetControl=pnlNone.edtPhone,Visible,TRUE]"));
    EXPECT_EQ(entries.at(1),
              QStringLiteral(
                  "CDV: actSetControl: edtPhone has no drop-down button [actSetControl=edtPhone,ShowButton,TRUE]"));
    EXPECT_TRUE(entries.at(0).contains("Property NoSuchProperty not found on edtPhone"));
    engine.SetRootContainer(&root);
    delete form;
}

TEST_F(EngineTest, SetFlagSetsTheEnginesPublishedSwitches)
{
    AddFields({"A"});
    Bind();
    struct Case {
        const char* Line;
        std::function<bool(const TCDV&)> Holds;
    };
    const Case cases[] = {
        {"actSetFlag=ActivityReport,TRUE", [](const TCDV& e) { return e.ActivityReport(); }},
        {"actSetFlag=activityreport,0", [](const TCDV& e) { return !e.ActivityReport(); }},
        {"actSetFlag=DisableAction,2", [](const TCDV& e) { return e.DisableAction() == cdaKeepData; }},
        {"actSetFlag=DisableAction,TRUE", [](const TCDV& e) { return e.DisableAction() == cdaClearOnDataPost; }},
        {"actSetFlag=ValidateOnActive,1", [](const TCDV& e) { return e.ValidateOnActive(); }},
        {"actSetFlag=SilentMode,TRUE", [](const TCDV& e) { return e.SilentMode(); }},
        {"actSetFlag=OverrideZIP,FALSE", [](const TCDV& e) { return !e.OverrideZIP(); }},
        {"actSetFlag=OverrideVIN,true", [](const TCDV& e) { return e.OverrideVIN(); }},
        {"actSetFlag=ReadOnly,TRUE", [](const TCDV& e) { return e.ReadOnly() && e.FieldByName("A")->ReadOnly(); }},
        {"actSetFlag=Active,FALSE", [](const TCDV& e) { return !e.Active(); }},
        {"actSetFlag=Active,TRUE,extra", [](const TCDV& e) { return !e.Active(); }}, // exactly two items
        {"actSetFlag=HintSet,X", [](const TCDV& e) { return e.HintSet().isEmpty(); }},
        {"actSetFlag=UIMode,TRUE", [](const TCDV& e) { return e.UIMode() && e.Containers().Count() == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        Exec(QString::fromLatin1(c.Line));
        EXPECT_TRUE(c.Holds(engine));
    }
    EXPECT_TRUE(log.Entries().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// actSetQuery

class SetQueryTest : public EngineTest
{
protected:
    SetQueryTest()
    {
        runner.tables.insert("colors", {{"RED", "Red"}, {"BLU", "Blue"}});
        runner.tables.insert("sizes ?", {{"S", "Small"}});
        runner.tables.insert("other sizes ?", {{"L", "Large"}});
        lists.SetQueryRunner(&runner);
        TQueryParams p;
        p.QueryName = "COLORS";
        p.dbName = "dbTbls";
        p.SQL = "colors";
        lists.SetQuery(p);
        p.QueryName = "SIZES";
        p.SQL = "sizes ?";
        p.Parameter = "SHIRT";
        lists.SetQuery(p);
        p.QueryName = "FREE";
        p.ComboType = cbtEditable;
        lists.SetQuery(p);
        engine.SetComboList(&lists);
        AddFields({"Color", "Size"});
        combo = Control("cbColor", "Color", cctCombo);
        radio = Control("rgColor", "Color", cctRadio);
        edit = Control("edtColor", "Color", cctEdit);
        Bind();
    }
    TCDVComboItemList lists;
    FakeControl* combo;
    FakeControl* radio;
    FakeControl* edit;
};

TEST_F(SetQueryTest, PointsCombosAndRadioGroupsAtTheListAndClearsOtherValues)
{
    Set("Color", "GRN");
    Exec("actSetQuery=Color,COLORS");
    EXPECT_EQ(V("Color"), QString());
    EXPECT_EQ(combo->m_codes, (QStringList{"RED", "BLU"}));
    EXPECT_EQ(radio->m_descs, (QStringList{"Red", "Blue"}));
    EXPECT_EQ(edit->m_assigns, 0);

    Set("Color", "red");
    Exec("actSetQuery=Color,colors");
    EXPECT_EQ(V("Color"), QStringLiteral("red")); // a code in other letter case stays

    Set("Color", "anything");
    Exec("actSetQuery=Color,FREE");
    EXPECT_EQ(V("Color"), QStringLiteral("anything")); // an editable list keeps any value
}

TEST_F(SetQueryTest, ChangesSqlAndParameterAndTheEventMayRename)
{
    engine.OnSetQuery = [](TCDV*, QString& name) {
        if (name == QLatin1String("MYSIZES"))
            name = QStringLiteral("SIZES");
    };
    Set("Size", "L");
    Exec("actSetQuery=Size,MYSIZES,PANTS,\"other sizes ?\"");
    const TCDVComboItem* sizes = lists.LookupListByName("SIZES");
    EXPECT_EQ(sizes->SQL(), QStringLiteral("other sizes ?"));
    EXPECT_EQ(sizes->Parameter(), QStringLiteral("PANTS"));
    EXPECT_EQ(sizes->CodeList(), QStringList{"L"});
    EXPECT_EQ(V("Size"), QStringLiteral("L"));
    EXPECT_EQ(runner.calls.last(), QStringLiteral("dbTbls|other sizes ?|PANTS"));
}

TEST_F(SetQueryTest, ARePointedControlNoLongerFollowsItsOldList)
{
    Exec("actSetQuery=Color,COLORS");
    Exec("actSetQuery=Color,SIZES");
    EXPECT_EQ(combo->m_codes, QStringList{"S"});
    lists.LoadAQuery("COLORS");
    EXPECT_EQ(combo->m_codes, QStringList{"S"});
}

TEST_F(SetQueryTest, WrongCountsAndUnknownListsAreLogged)
{
    Set("Color", "GRN");
    Exec({"actSetQuery=Color", "actSetQuery=Color,COLORS,a,b,c", "actSetQuery=Color,NOLIST"});
    EXPECT_EQ(V("Color"), QStringLiteral("GRN"));
    const QStringList entries = log.Entries();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries.at(2),
              QStringLiteral("CDV: actSetQuery: Incorrect number of parameter for actSetQuery [actSetQuery=Color]"));
    EXPECT_TRUE(entries.at(0).startsWith("CDV: actSetQuery: List NOLIST not found"));
}

} // namespace
