// "Company Maintenance" over a scratch data root: a new company's defaults, the fees shown as money, the
// active company reloaded after a save, and the delete that checks every selected row and asks twice.
#include "screens/maint/ufrmCompanyMaintenance.h"

#include "Lib/ddv/DDVFixture.h"
#include "Lib/gui/uCDVDBCtrls.h"
#include "framework/gui/cKyxGrid.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "screens/maint/MaintFormRegistry.h"
#include "screens/maint/ufraCompany.h"

#include <QAction>
#include <QTest>

#include <gtest/gtest.h>

using kyx::db::Session;

namespace
{

// Each test drives the company screen through its actions and its dataset, then checks the
// controls, the scripted dialogs or the table itself. The fixture seeds companies 1 to 3 and makes
// a workstation over the shared state, but it leaves the screen to Open, so that a test can set
// its flags in state first. The screen is built on the workstation's module and therefore has to
// go before it. Checks of stored rows use SQL through the session and do not depend on what the
// screen's own query holds.
class CompanyMaint : public ::testing::Test, public ddvtest::DataRoot
{
protected:
    CompanyMaint() : ws(std::make_unique<ddvtest::Workstation>("company-a", state))
    {
        // Message boxes are answered from a queue in this mode, so a test queues its answers
        // before it triggers the action that asks.
        TDialogService::Instance().SetMode(TDialogService::Mode::Scripted);
        const char* names[] = {"FIRST MOTORS", "SECOND AUTO", "THIRD TAGS"};
        // Names are picked by id - 1, so id 1 gets the first one. County and Name2 carry fees in
        // hundredths: the first test finds 1250 as 12.50 in the plate edit and 300 as 3.00 in the
        // service edit.
        for (int id = 1; id <= 3; ++id)
            ws->session.ExecSQL("insert into Company.db (Id, Name1, County, Name2) values (?, ?, ?, ?)",
                                {id, QString::fromLatin1(names[id - 1]), "1250", "300"}, Session::dbData);
    }
    ~CompanyMaint() override
    {
        // The screen was built with a reference to the module inside ws, so it is destroyed while
        // that module still exists.
        screen.reset();
        ws.reset();
    }
    // Builds and shows the screen with its preferences in the scratch folder. A second call in the
    // same test destroys the earlier screen, and references to it become invalid.
    TfrmCompanyMaintenance& Open()
    {
        screen = std::make_unique<TfrmCompanyMaintenance>(*ws->module);
        screen->SetPrefsFile(dir.file("userprefs.ini"));
        screen->AfterConstruction();
        screen->resize(900, 700);
        screen->show();
        return *screen;
    }
    void Select(const QList<int>& rows)
    {
        // Select adds to what is already selected, so the old selection is cleared first. The Rows
        // flag widens each column 0 index to its whole row. Selecting this way does not move the
        // grid's current index.
        screen->gridPickList->clearSelection();
        for (int row : rows)
            screen->gridPickList->selectionModel()->select(screen->gridPickList->model()->index(row, 0),
                                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    int Count() { return ws->session.SelectValue("select count(*) from Company.db", {}, Session::dbData).toInt(); }

    std::unique_ptr<ddvtest::Workstation> ws;
    std::unique_ptr<TfrmCompanyMaintenance> screen;
};

TEST_F(CompanyMaint, ANewCompanyShowsItsDefaultsAndTheFeesAreMoney)
{
    state.alwaysUseAutoControl = state.runRegistration = true;
    TfrmCompanyMaintenance& s = Open();
    EXPECT_EQ(s.windowTitle(), "Company Maintenance");
    EXPECT_TRUE(s.fraCompany->cedtPlate->text().contains("12.50")) << s.fraCompany->cedtPlate->text().toStdString();
    EXPECT_TRUE(s.fraCompany->cedtService->text().contains("3.00")) << s.fraCompany->cedtService->text().toStdString();
    s.MaintNew->trigger();
    ASSERT_TRUE(s.Editing());
    // The seeded ids end at 3, so the new row is numbered 4 while it is still being edited.
    EXPECT_EQ(s.PickList()->FieldByName("Id")->AsInteger(), 4);
    // On failure the message shows the edit's text beside the raw MaxPrice and UseAutoControl
    // fields, which tells a wrong default from wrong formatting.
    EXPECT_TRUE(s.fraCompany->edtMaxPrice->text().contains("99,999.00"))
        << s.fraCompany->edtMaxPrice->text().toStdString() << "/" << s.PickList()->FieldByName("MaxPrice")->AsString().toStdString() << "/" << s.PickList()->FieldByName("UseAutoControl")->AsString().toStdString();
    EXPECT_TRUE(s.fraCompany->chkUseAutoControl->isChecked());
    // The inquiry box stays clear although both flags in state are on.
    EXPECT_FALSE(s.fraCompany->chkUseInqAutoControl->isChecked());
    EXPECT_EQ(s.focusWidget(), s.fraCompany->edtName);
}

TEST_F(CompanyMaint, SavingTheActiveCompanyReloadsIt)
{
    state.companyId = 2;
    TfrmCompanyMaintenance& s = Open();
    // The edit goes through the dataset and not the controls, so the cursor has to stand on
    // company 2 first.
    ASSERT_TRUE(s.PickList()->Locate("Id", 2));
    s.PickList()->Edit();
    s.PickList()->FieldByName("Name1")->SetAsString("SECOND AUTO GROUP");
    s.MaintSave->trigger();
    // The list has exactly one entry: one save asks for one reload, and for the saved company.
    EXPECT_EQ(state.reloaded, QList<int>{2});
    EXPECT_EQ(s.CurrentID(), "2");
}

TEST_F(CompanyMaint, TheActiveCompanyAmongTheSelectedRowsStopsTheDelete)
{
    state.activeCompanyId = 3;
    TfrmCompanyMaintenance& s = Open();
    s.PickList()->First(); // the current row is not the active company
    // Row 2 is company 3, the active one, while the cursor stays on company 1. A check of the
    // current row alone would let this delete through.
    Select({0, 2});
    ASSERT_TRUE(s.MaintDelete->isEnabled());
    // The delete action stays enabled; the refusal comes as this message. No answer left pending
    // proves that it was shown.
    TDialogService::Instance().QueueAnswer(mrOk, "Cannot currently delete the active company.");
    s.MaintDelete->trigger();
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
    EXPECT_EQ(Count(), 3);
}

TEST_F(CompanyMaint, DeletingAsksTwiceNamingTheCompanies)
{
    state.activeCompanyId = 3;
    TfrmCompanyMaintenance& s = Open();
    s.PickList()->First();
    Select({0, 1});
    TDialogService::Instance().QueueAnswer(mrYes, "Delete Company?");
    // The first question gets Yes and the second No, so all three rows must survive. The second
    // text lists each selected company with its id in brackets.
    TDialogService::Instance().QueueAnswer(mrNo, "FIRST MOTORS (1), SECOND AUTO (2)");
    s.MaintDelete->trigger();
    EXPECT_EQ(Count(), 3);
    Select({0, 1});
    TDialogService::Instance().QueueAnswer(mrYes, "Delete Company?");
    TDialogService::Instance().QueueAnswer(mrYes, "FIRST MOTORS (1), SECOND AUTO (2)");
    s.MaintDelete->trigger();
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
    EXPECT_EQ(ws->session.SelectValue("select group_concat(Id) from Company.db", {}, Session::dbData).toString(), "3");
}

// The shipped company rules, which the first-start wizard applies too: a company is saved only with its name
// and its XOQ number.
TEST_F(CompanyMaint, ANewCompanyIsSavedOnlyWithItsNameAndXoqNumber)
{
    // The profile that holds the rules is set before the screen opens.
    ws->module->CDVScheme.SetProfileName(kyxtest::programDir() + QStringLiteral("/CDV_Profile.txt"));
    // The seeded rows become CODE1, CODE2 and CODE3, which leaves the new row as the one without a
    // number.
    ws->session.ExecSQL("update Company.db set XOQCode = 'CODE' || Id", {}, Session::dbData);
    TfrmCompanyMaintenance& s = Open();
    s.activateWindow();
    // Keyboard focus needs an active window, and the typing below depends on focus moving from
    // edit to edit.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&s));
    s.MaintNew->trigger();
    ASSERT_TRUE(s.Editing());
    const auto type = [](QLineEdit* edit, const char* text) {
        edit->setFocus();
        QTest::keyClicks(edit, QLatin1String(text));
        // Tab leaves the edit, so its exit handling has run before the Save button is looked at.
        QTest::keyClick(edit, Qt::Key_Tab);
    };
    type(s.fraCompany->edtXOQCode, "FOUR0001");
    EXPECT_FALSE(s.MaintSave->isEnabled()) << "no name yet";
    type(s.fraCompany->edtName, "FOURTH MOTORS");
    EXPECT_TRUE(s.MaintSave->isEnabled());
    s.fraCompany->edtXOQCode->setFocus();
    // Select all, then Delete, empties the edit. No Tab follows, so Save has to go grey while the
    // focus is still in the edit.
    QTest::keyClick(s.fraCompany->edtXOQCode, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(s.fraCompany->edtXOQCode, Qt::Key_Delete);
    EXPECT_FALSE(s.MaintSave->isEnabled()) << "the XOQ number was taken out again";
    type(s.fraCompany->edtXOQCode, "FOUR0001");
    s.MaintSave->trigger();
    EXPECT_EQ(ws->session.SelectValue("select Name1 || '/' || XOQCode from Company.db where Id = 4", {}, Session::dbData)
                  .toString(),
              "FOURTH MOTORS/FOUR0001");
}

TEST_F(CompanyMaint, TheScreenIsMadeByItsClassName)
{
    // The name is passed in capitals to show that the lookup ignores case; an unknown name gives
    // null.
    std::unique_ptr<TCustomDataEntryForm> made(CreateMaintForm("TFRMCOMPANYMAINTENANCE", *ws->module));
    ASSERT_NE(dynamic_cast<TfrmCompanyMaintenance*>(made.get()), nullptr);
    EXPECT_EQ(CreateMaintForm("TfrmNoSuchScreen", *ws->module), nullptr);
}

TEST_F(CompanyMaint, LinkJofOpensTheCustomerForm)
{
    TfrmCompanyMaintenance& s = Open();
    int opened = 0;
    s.fraCompany->OnLinkJof = [&](QWidget*) { ++opened; };
    // The link's signal is raised directly and the handler just counts, so no customer window
    // opens here.
    s.fraCompany->JOF->linkActivated("jof");
    EXPECT_EQ(opened, 1);
}

} // namespace
