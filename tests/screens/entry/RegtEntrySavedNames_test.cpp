// The registration screen's saved owners, lienholders and insurers as the clerk meets them: a drop-down or Down
// on a name opens the pick list and copies the chosen row, leaving a group after typing offers to keep what was
// typed (the owner meant, the lienholder by its FIN#), an action first offers the pending group, and the
// insurance code fills the company's name.
#include "RegtEntryFixture.h"
#include "framework/cKyxTypes.h"
#include "platform/db/Query.h"
#include "screens/entry/udlgMaintSelection.h"
#include "screens/lists/uListGrid.h"
#include "support/GuiTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using kyx::db::Session;

namespace
{
class SavedNamesEntryTest : public regtentrytest::RegtEntryTest
{
protected:
    void SetUp() override
    {
        RegtEntryTest::SetUp();
        const auto owner = [this](int id, const char* type, const char* address) {
            kyxtest::insertRow(session, Session::dbData, QStringLiteral("Owner.db"),
                               {"Id", "Name", "OwnerType", "ResAddress1", "ResCity"},
                               {id, "ACME MOTORS", type, address, "YORK"});
        };
        owner(4, "C", "1 MAIN ST");
        owner(9, "L", "9 OAK ST");
        kyxtest::insertRow(session, Session::dbData, QStringLiteral("Lien.db"), {"Id", "LienCode", "Name"},
                           {3, "F100", "FIRST BANK"});
        kyxtest::insertRow(session, Session::dbData, QStringLiteral("InsCo.db"), {"Id", "Code", "Name"},
                           {7, "I01", "STATE MUTUAL"});
        copyLists.ownerToOwner = {QStringLiteral("Name=Own1LastName"), QStringLiteral("OwnerType=Own1Type"),
                                  QStringLiteral("ResAddress1=OwnAddress1"), QStringLiteral("ResCity=OwnCity")};
        copyLists.lienToLien1 = {QStringLiteral("LienCode=Lien1FirstName"), QStringLiteral("Name=Lien1LastName")};
        copyLists.insToIns = {QStringLiteral("Code=InsCode"), QStringLiteral("Name=InsAgent")};
    }

    // Opens a deal with the extra values on the page, the screen active.
    void openDeal(const QStringList& extra, const char* page, const QString& control = QStringLiteral("D1"))
    {
        deal(control, extra);
        open({control + QStringLiteral("=FALSE")});
        QApplication::setActiveWindow(form);
        form->pgcRegiEnt()->setCurrentWidget(form->Page(QString::fromLatin1(page)));
    }
    QComboBox* combo(const char* name) { return qobject_cast<QComboBox*>(form->Control(QString::fromLatin1(name))); }
    QWidget* control(const char* name) { return form->Control(QString::fromLatin1(name)); }
    QVariant data(const QString& sql) { return session.SelectValue(sql, {}, Session::dbData); }
    // The clerk types the filter and picks the row whose Id is given.
    void pickRow(int id, const QString& filter)
    {
        TDialogService::Instance().QueueDialog([id, filter](QDialog& d) {
            auto& pick = static_cast<TdlgMaintSelectionForm&>(d);
            pick.edtFilter->setText(filter);
            for (int r = 0; r < pick.gridPickList->model()->rowCount(); ++r) {
                pick.gridPickList->selectRow(r);
                if (pick.qryMaintSel()->FieldByName(QStringLiteral("Id"))->AsInteger() == id)
                    return int(mrOk);
            }
            ADD_FAILURE() << "row " << id << " is not in the pick list";
            return int(mrCancel);
        });
    }

    QList<QStringList> maps;
};
} // namespace

TEST_F(SavedNamesEntryTest, PickedOwnerIsCopiedAndOnlyThatOwnerIsUpdated)
{
    openDeal({QStringLiteral("Own1Type=C")}, "tbsOwner");
    QComboBox* lastName = combo("cbOwner1LName");
    lastName->setFocus();
    pickRow(9, QStringLiteral("acm"));
    lastName->showPopup(); // the drop-down
    EXPECT_EQ(field("Own1LastName"), QStringLiteral("ACME MOTORS"));
    EXPECT_EQ(field("Own1Type"), QStringLiteral("L"));
    EXPECT_EQ(field("OwnAddress1"), QStringLiteral("9 OAK ST"));
    EXPECT_FALSE(lastName->view()->isVisible()) << "the pick list comes in place of the combo's list";

    // A new address typed, then the group left: asked, and the picked owner (not the first of the name) changes.
    auto* address = qobject_cast<QLineEdit*>(control("edtOwnerAddress1"));
    address->setFocus();
    address->selectAll();
    QTest::keyClicks(address, QStringLiteral("5 NEW RD"));
    TDialogService::Instance().QueueAnswer(mrYes, QStringLiteral("Save owner information for future use?"));
    control("cbOwnerJoint")->setFocus(); // still in the group: nothing asked yet
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 1);
    form->pgcRegiEnt()->setCurrentWidget(form->Page(QStringLiteral("tbsLien")));
    control("cbLien1FIN")->setFocus();
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
    EXPECT_EQ(data(QStringLiteral("select ResAddress1 from Owner where Id = 9")), QStringLiteral("5 NEW RD"));
    EXPECT_EQ(data(QStringLiteral("select ResAddress1 from Owner where Id = 4")), QStringLiteral("1 MAIN ST"));
    EXPECT_EQ(data(QStringLiteral("select count(*) from Owner")), 2);
}

TEST_F(SavedNamesEntryTest, LienholderKnownByItsFinIsUpdatedNeverAddedTwice)
{
    openDeal({}, "tbsLien");
    QComboBox* fin = combo("cbLien1FIN");
    fin->setFocus();
    pickRow(3, QStringLiteral("F1"));
    QTest::keyClick(fin, Qt::Key_Down); // Down on the closed combo
    EXPECT_EQ(field("Lien1FirstName"), QStringLiteral("F100"));
    EXPECT_EQ(field("Lien1LastName"), QStringLiteral("FIRST BANK"));

    QComboBox* name = combo("cbLien1MName");
    name->setFocus();
    name->lineEdit()->selectAll();
    QTest::keyClicks(name, QStringLiteral("FIRST BANK OF PA"));
    TDialogService::Instance().QueueAnswer(mrYes, QStringLiteral("Save lien information for future use?"));
    control("cbLien2FIN")->setFocus();
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
    EXPECT_EQ(data(QStringLiteral("select group_concat(Id || ' ' || Name) from Lien where LienCode = 'F100'")),
              QStringLiteral("3 FIRST BANK OF PA"));
}

TEST_F(SavedNamesEntryTest, PendingInsurerIsOfferedBeforeTheActionAndNoMeansNothing)
{
    const struct {
        const char* control;
        int answer;
        int rows; // insurers afterwards (one before)
    } cases[] = {{"N1", mrNo, 1}, {"Y1", mrYes, 2}};
    for (const auto& c : cases) {
        openDeal({QStringLiteral("InsAgent="), QStringLiteral("InsCode=")}, "tbsVehicle",
                 QString::fromLatin1(c.control));
        // A product INI that names no taboo characters lets quotes through to the stored name.
        form->KyxCore().SetTabooSets({TCharset(), TCharset()});
        QComboBox* insurer = combo("cbVehInsName");
        insurer->setFocus();
        QTest::keyClicks(insurer, QStringLiteral("O'NEIL \"MUTUAL\""));
        QComboBox* code = combo("cbVehInsCode");
        code->setFocus();
        QTest::keyClicks(code, QStringLiteral("I02"));
        TDialogService::Instance().QueueAnswer(c.answer, QStringLiteral("Save insurance information for future use?"));
        form->MaintSave->trigger();
        EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
        EXPECT_EQ(data(QStringLiteral("select count(*) from InsCo")), c.rows);
        // Asked once: leaving the group afterwards asks nothing more.
        form->pgcRegiEnt()->setCurrentWidget(form->Page(QStringLiteral("tbsOwner")));
        control("cbOwnerCount")->setFocus();
        EXPECT_TRUE(shown.isEmpty()) << shown.join(u'|').toStdString();
        delete form;
        form = nullptr;
    }
    EXPECT_EQ(data(QStringLiteral("select Name || '/' || Id from InsCo where Code = 'I02'")),
              QStringLiteral("O'NEIL \"MUTUAL\"/8"));
}

TEST_F(SavedNamesEntryTest, InsuranceCodeFillsTheCompanyAndAnInTransitOwnerIsNotKept)
{
    openDeal({QStringLiteral("Own1Type=C"), QStringLiteral("PlateTagCode=NR")}, "tbsVehicle");
    QComboBox* code = combo("cbVehInsCode");
    code->setFocus();
    code->lineEdit()->selectAll();
    QTest::keyClicks(code, QStringLiteral("I01"));
    control("edtVehInsPolicy")->setFocus();
    EXPECT_EQ(field("InsAgent"), QStringLiteral("STATE MUTUAL"));
    // An unknown code leaves the name as it is.
    code->setFocus();
    code->lineEdit()->selectAll();
    QTest::keyClicks(code, QStringLiteral("I77"));
    control("edtVehInsPolicy")->setFocus();
    EXPECT_EQ(field("InsAgent"), QStringLiteral("STATE MUTUAL"));
    // Leaving the group with a code not kept yet offers it.
    TDialogService::Instance().QueueAnswer(mrNo, QStringLiteral("Save insurance information for future use?"));

    // The owner group of an in-transit deal is left without a question.
    form->pgcRegiEnt()->setCurrentWidget(form->Page(QStringLiteral("tbsOwner")));
    QComboBox* lastName = combo("cbOwner1LName");
    lastName->setFocus();
    lastName->lineEdit()->selectAll();
    QTest::keyClicks(lastName, QStringLiteral("NEW OWNER"));
    form->pgcRegiEnt()->setCurrentWidget(form->Page(QStringLiteral("tbsLien")));
    control("cbLien1FIN")->setFocus();
    EXPECT_EQ(data(QStringLiteral("select count(*) from Owner")), 2);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'|').toStdString();
}

// A saved owner picked with the shipped copy map: every column of the map reaches the deal, the licence, the
// city, the state and the owner type among them.
TEST_F(SavedNamesEntryTest, EveryColumnOfTheShippedOwnerMapReachesTheDeal)
{
    QFile ini(kyxtest::programDir() + QStringLiteral("/XOQKYX.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    QStringList map;
    bool inside = false;
    for (const QString& raw : QString::fromLatin1(ini.readAll()).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'['))
            inside = line.compare(QLatin1String("[OWNER TO OWNER]"), Qt::CaseInsensitive) == 0;
        else if (inside && line.contains(u'='))
            map << line;
    }
    for (const char* column : {"ResCity", "ResState", "OwnerType", "License"})
        EXPECT_TRUE(map.filter(QRegularExpression(QStringLiteral("^%1=").arg(QLatin1String(column)))).size() == 1)
            << column << " is not copied";
    copyLists.ownerToOwner = map;
    kyxtest::insertRow(session, Session::dbData, QStringLiteral("Owner.db"),
                       {"Id", "Name", "Owner2Name", "Owner3Name", "OwnerType", "ResAddress1", "ResAddress2", "ResCity",
                        "ResState", "ResZIP", "County", "License"},
                       {21, "RIVERA", "ANA", "MARIA", "I", "12 PINE ST", "APT 3", "HARRISBURG", "PA", "17101",
                        "DAUPHIN", "A1234567"});
    openDeal({}, "tbsOwner");
    QComboBox* lastName = combo("cbOwner1LName");
    lastName->setFocus();
    pickRow(21, QStringLiteral("riv"));
    lastName->showPopup();
    const QVariant picked = data(QStringLiteral("select Id from Owner where Id = 21"));
    ASSERT_EQ(picked.toInt(), 21);
    for (const QString& line : map) {
        const QString source = line.section(u'=', 0, 0), target = line.section(u'=', 1);
        SCOPED_TRACE(line.toStdString());
        EXPECT_EQ(field(target.toLatin1().constData()),
                  data(QStringLiteral("select %1 from Owner where Id = 21").arg(source)).toString());
        EXPECT_FALSE(field(target.toLatin1().constData()).isEmpty());
    }
}
