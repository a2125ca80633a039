// Template Maintenance over the shipped dictionary's tables: a new template named and typed in the New Template
// dialog is stored with its defaults (Cancel drops it), "Is Loaner" acts on the clerk's click only and never
// for a tag agent, Save waits for a name, and the fee-exempt and Registration-page insurance picks fill the
// template.
#include "../../Lib/ddv/DDVFixture.h"
#include "../../processing/lookups/LookupTables.h"
#include "framework/cKyxTypes.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "screens/entry/udlgMaintSelection.h"
#include "screens/lists/uListGrid.h"
#include "screens/maint/udlgNewDefault.h"
#include "screens/maint/ufrmDefaultMaint.h"
#include "screens/maint/ufrmDefaultMaintLayout.h"
#include "support/GuiTestSupport.h"
#include "support/QStringPrinter.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using kyx::db::Session;

namespace
{
// These tests run the template screen, its New Template dialog and its control table against a
// scratch set of databases. The fixture creates the tables, seeds one row in each of three of
// them, and builds the module and then the form on one session. Dialogs are answered by functions
// queued beforehand, which run when the triggered action shows the dialog. Results are read in two
// places: the form's edit dataset for values still being edited, and the Defaults table for what
// was saved. The last two tests need no fixture and check the control table and the dialog's
// captions and tab order.
const TLoanerOwner kDealer{"KEYSTONE MOTORS", "1 MAIN ST", "SUITE 2", "17101", "HARRISBURG", "PA", "D1234", false};

// The members are declared in the order they depend on each other: the folder and the session come
// before the module, and the module before the form.
class DefaultMaintTest : public ::testing::Test
{
protected:
    DefaultMaintTest() : session(QStringLiteral("templates"))
    {
        // The folders have to exist before the databases are opened in them.
        for (const char* folder : {"TBLS", "DATA", "DATA/Company 1"})
            QDir().mkpath(dir.file(QString::fromLatin1(folder)));
        state.root = dir.path() + QStringLiteral("/");
        state.tbls = dir.file(QStringLiteral("TBLS/"));
        state.data = dir.file(QStringLiteral("DATA/"));
        state.companyPath = dir.file(QStringLiteral("DATA/Company 1/"));
        state.companyId = 1;
        state.activeCompanyId = 1;
        session.SetBusyTimeout(2000);
        session.OpenDatabase(Session::dbTbls, state.tbls);
        session.OpenDatabase(Session::dbData, state.data);
        session.OpenDatabase(Session::dbCompany, state.companyPath);
        // The tables are spread over three databases: fee exemptions in TBLS, the shared lists in
        // DATA, and the templates in the company's own folder.
        kyxtest::createTables(session, Session::dbTbls, {{QStringLiteral("FeeExempt"), QStringLiteral("FeeExempt.db")}});
        kyxtest::createTables(session, Session::dbData,
                              {{QStringLiteral("Company"), QStringLiteral("Company.db")},
                               {QStringLiteral("Owner"), QStringLiteral("Owner.db")},
                               {QStringLiteral("Lien"), QStringLiteral("Lien.db")},
                               {QStringLiteral("InsCo"), QStringLiteral("InsCo.db")}});
        kyxtest::createTables(session, Session::dbCompany, {{QStringLiteral("Defaults"), QStringLiteral("Defaults.db")}});
        kyxtest::insertRow(session, Session::dbTbls, QStringLiteral("FeeExempt"), {"Code", "Description", "City", "Zip"},
                           {"SMPL01", "SAMPLE COUNTY GOVERNMENT", "HARRISBURG", "17101"});
        kyxtest::insertRow(session, Session::dbData, QStringLiteral("InsCo"), {"Id", "Code", "Name"},
                           {7, "I01", "STATE MUTUAL"});
        // Template 1 is the row the form opens on. Its Lease1Sex of Y goes with the Is Loaner box
        // being checked, and its owner name lets a test see whether the box has changed anything.
        kyxtest::insertRow(session, Session::dbCompany, QStringLiteral("Defaults"),
                           {"Id", "DefaultName", "Lease1Sex", "Own1LastName"}, {1, "STANDARD DEFAULT", "Y", "SMITH"});
        // The dialog service is one object for the whole program, so answers left by an earlier
        // test are dropped here and again in the destructor.
        TDialogService::Instance().Reset();
        // Each entry reads source=target: an insurance pick copies Code into InsCode and Name into
        // InsAgent. The lists are filled before the form is built with them.
        copyLists.insToIns = QStringList{QStringLiteral("Code=InsCode"), QStringLiteral("Name=InsAgent")};
        module = std::make_unique<TdmDDV>(std::make_unique<ddvtest::FakeHost>(state), &session);
        form = std::make_unique<TfrmDefaultMaintenance>(*module, copyLists);
        // The function reads company at the moment it is called, so a test can change the dealer
        // while the form is open.
        form->LoanerOwner = [this] { return company; };
        form->resize(1100, 800);
        form->show();
        QApplication::processEvents();
    }
    ~DefaultMaintTest() override
    {
        // The form was built on the module, so it goes first.
        form.reset();
        module.reset();
        TDialogService::Instance().Reset();
    }

    // A column of the stored template of that name (null: no such template).
    QVariant Stored(const QString& name, const char* column)
    {
        // A column name cannot be a bound parameter, so it is put into the SQL text, while the
        // template name is bound.
        return session.SelectValue(QStringLiteral("select %1 from Defaults where DefaultName = ?").arg(QLatin1String(column)),
                                   {name}, Session::dbCompany);
    }
    int Count() { return session.SelectValue(QStringLiteral("select count(*) from Defaults"), {}, Session::dbCompany).toInt(); }
    // Reads the row the form is editing, so unsaved changes show here, unlike in Stored.
    QString Text(const char* column) { return form->EditDataSet()->FieldByName(QString::fromLatin1(column))->AsString(); }
    // The box is looked up on each call, so this still works after a test has replaced the form.
    QAbstractButton* Loaner() { return qobject_cast<QAbstractButton*>(form->Control(QStringLiteral("dcbIsLoaner"))); }

    kyxtest::ScratchDir dir;
    ddvtest::HostState state;
    Session session;
    // A copy of the sample dealer for each test, which can be altered without touching the
    // constant.
    TLoanerOwner company = kDealer;
    TFieldCopyLists copyLists;
    std::unique_ptr<TdmDDV> module;
    std::unique_ptr<TfrmDefaultMaintenance> form;
};

// The New Template dialog answered: a name, a deal type by its caption, Done or Cancel.
void AnswerNewTemplate(const QString& name, const QString& dealType, int result)
{
    // The function runs later, when the dialog is shown, and so captures its values by copy. It
    // has to be queued before the action that opens the dialog.
    TDialogService::Instance().QueueDialog(
        [=](QDialog& shown) {
            auto& d = static_cast<TfrmNewDefault&>(shown);
            d.edtDefaultName->setText(name);
            // Every ampersand is removed before comparing, so "&Title Only" matches "Title Only".
            // A caption with a doubled ampersand loses both, so "Title & Registration" would match
            // nothing and the dialog's preset type would stay.
            for (QRadioButton* r : d.findChildren<QRadioButton*>())
                if (r->text().remove(u'&') == dealType)
                    r->click();
            // Done has to follow the name: enabled with some text, disabled with none.
            EXPECT_EQ(d.btnDone->isEnabled(), !name.isEmpty());
            return result;
        },
        QStringLiteral("frmNewDefault"));
}
} // namespace

TEST_F(DefaultMaintTest, NewTemplateIsStoredWithItsDealTypeAndDefaults)
{
    AnswerNewTemplate(QStringLiteral("LOANER"), QStringLiteral("Title Only"), QDialog::Accepted);
    form->MaintNew->trigger();
    EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0);
    const QString name = QStringLiteral("LOANER");
    ASSERT_FALSE(Stored(name, "Id").isNull()) << "not stored";
    // The seeded template has Id 1, so the new one gets 2.
    EXPECT_EQ(Stored(name, "Id").toInt(), 2);
    // The deal type is kept in VehColor, and "Title Only" is stored as TO.
    EXPECT_EQ(Stored(name, "VehColor").toString(), "TO");
    EXPECT_EQ(Stored(name, "PlateTagCode").toString(), "");
    EXPECT_EQ(Stored(name, "EmisInspInd").toString(), "N");
    EXPECT_EQ(Stored(name, "OwnCheck").toString(), "N");
    // Accepting the dialog stores the row at once; the form is not left in edit mode.
    EXPECT_FALSE(form->Editing());
}

TEST_F(DefaultMaintTest, CancelInTheDialogDropsTheNewRow)
{
    // The dialog is filled in completely before it is cancelled, so an incomplete entry cannot be
    // what keeps the row out.
    AnswerNewTemplate(QStringLiteral("NEVER"), QStringLiteral("Registration Only"), QDialog::Rejected);
    form->MaintNew->trigger();
    EXPECT_EQ(Count(), 1);
    EXPECT_FALSE(form->Editing());
}

TEST_F(DefaultMaintTest, IsLoanerActsOnTheClerksClickOnlyAndNeverForATagAgent)
{
    // The stored template shows its box checked: showing it fills nothing.
    ASSERT_TRUE(Loaner()->isChecked());
    EXPECT_EQ(Text("Own1LastName"), "SMITH");
    EXPECT_FALSE(form->Editing());

    // The first click puts the form in edit mode and empties the stored owner name.
    Loaner()->click(); // cleared
    EXPECT_TRUE(form->Editing());
    EXPECT_EQ(Text("Own1LastName"), "");
    Loaner()->click(); // checked: the dealer owns the loaner
    EXPECT_EQ(Text("Own1LastName"), "KEYSTONE MOTORS");
    EXPECT_EQ(Text("OwnZip"), "17101");
    EXPECT_EQ(Text("ExemptNumber"), "D1234");
    // Cancel brings back the stored, checked box, so the second half starts from the same place as
    // the first.
    form->MaintCancel->trigger();

    // The open form picks this up at the next click, through the LoanerOwner function.
    company.TagAgent = true;
    Loaner()->click();
    Loaner()->click(); // checked again by a tag agent: the owner stays empty
    EXPECT_TRUE(form->Editing());
    EXPECT_EQ(Text("Own1LastName"), "");
    EXPECT_EQ(Text("ExemptNumber"), "");
}

TEST_F(DefaultMaintTest, SaveWaitsForAName)
{
    // The cast gives access to selectAll; it yields null if the control were not a line edit,
    // which the next line catches.
    auto* name = qobject_cast<QLineEdit*>(form->edtDefaultName);
    ASSERT_NE(name, nullptr);
    EXPECT_FALSE(form->MaintSave->isEnabled()); // nothing edited
    // Any edit will do here: the template already has a name, so Save becomes available.
    Loaner()->click();
    EXPECT_TRUE(form->MaintSave->isEnabled());
    name->setFocus();
    name->selectAll();
    // With all the text selected, one Delete empties the name, and Save has to go off before the
    // focus leaves the edit.
    QTest::keyClick(name, Qt::Key_Delete);
    EXPECT_FALSE(form->MaintSave->isEnabled());
    QTest::keyClicks(name, QStringLiteral("X"));
    EXPECT_TRUE(form->MaintSave->isEnabled());
}

TEST_F(DefaultMaintTest, FeeExemptAndRegistrationInsurancePicksFillTheTemplate)
{
    // One pick per entry: the list control, the page it is on, and the template columns with the
    // values expected in the same positions. The first pick brings the exemption's code into Tax;
    // the second fills two columns through the copy list.
    struct Case {
        const char* list;
        const char* page;
        QStringList columns;
        QStringList expected;
    } cases[] = {
        {"cbSalesTaxExemptCode", "tbsSales", {"Tax"}, {"SMPL01"}},
        {"cbRenInsCode", "tbsRenewal", {"InsCode", "InsAgent"}, {"I01", "STATE MUTUAL"}},
    };
    for (const Case& c : cases) {
        TDialogService::Instance().QueueDialog(
            [](QDialog& shown) {
                auto& pick = static_cast<TdlgMaintSelectionForm&>(shown);
                // The filter is emptied and the query run again, so the seeded row is listed
                // whatever text the dialog started with. Each list's table holds a single row, so
                // row 0 is that one.
                pick.edtFilter->clear();
                pick.OpenMaintSQL();
                pick.gridPickList->selectRow(0);
                return int(QDialog::Accepted);
            },
            QStringLiteral("dlgMaintSelectionForm"));
        QWidget* page = form->Page(QString::fromLatin1(c.page));
        ASSERT_NE(page, nullptr);
        // A control on a hidden page cannot take the focus, so its page is brought to the front
        // first.
        form->pagInitial->setCurrentWidget(page);
        QWidget* list = form->Control(QString::fromLatin1(c.list));
        ASSERT_NE(list, nullptr) << c.list;
        list->setFocus();
        // The Down key opens the pick dialog; the queue being empty afterwards proves that it was
        // shown.
        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0) << c.list;
        for (int i = 0; i < c.columns.size(); ++i)
            EXPECT_EQ(Text(c.columns[i].toLatin1().constData()), c.expected[i]) << c.list;
    }
}

// The engine is the data module's: a window opened again after the first one closed validates without it.
TEST_F(DefaultMaintTest, OpensAgainAfterItClosed)
{
    // The old form is destroyed before the new one is built. A plain assignment would build the
    // second first, and the first one's teardown would then run after the second had connected to
    // the module.
    form.reset();
    form = std::make_unique<TfrmDefaultMaintenance>(*module, copyLists);
    ASSERT_NE(form, nullptr);
    form->show();
    QApplication::processEvents();
    Loaner()->click();
    // The validations run on the module's own engine while the second form is open, and the edit
    // has to survive them.
    module->exDefault.RecordValidations(true);
    EXPECT_TRUE(form->Editing());
    form.reset();
    module->exDefault.RecordValidations(true); // no window any more: nothing to report to
}

// Every control is bound to a column the template table has.
TEST(DefaultMaintLayout, EveryControlHasItsColumn)
{
    const TDDDictionary dictionary = kyxtest::shippedDictionary();
    QSet<QString> columns;
    // Column names are compared in lower case, so a difference in case alone does not count as a
    // missing column.
    for (const kyx::db::FieldDef& f : dictionary.Layout(QStringLiteral("Defaults"), QString()).Fields)
        columns.insert(f.Name.toLower());
    QSet<QString> names;
    for (const TRegtControl& c : DefaultMaintControls()) {
        EXPECT_TRUE(columns.contains(QString::fromLatin1(c.Column).toLower())) << c.Name << " " << c.Column;
        // Controls are found by name, so a name used twice would be ambiguous.
        EXPECT_FALSE(names.contains(QString::fromLatin1(c.Name))) << c.Name << " twice";
        names.insert(QString::fromLatin1(c.Name));
    }
    EXPECT_EQ(DefaultMaintPages().size(), 7);
}

// The New Template dialog keeps its name, its deal types, its buttons, their captions and their tab order.
TEST(NewTemplateDialog, TheControlsKeepTheirCaptionsAndTabOrder)
{
    TfrmNewDefault dialog;
    // Each entry is the control's name, followed by its caption where it has one. A single
    // ampersand marks the shortcut letter; a doubled one is shown as an ampersand.
    EXPECT_EQ(guitest::FocusOrder(dialog),
              QStringList({"edtDefaultName", "rbDealTypeTR 'Title && Registration'", "rbDealTypeTO 'Title Only'",
                           "rbDealTypeRO 'Registration Only'", "btnDone '&Done'", "btnCancel '&Cancel'"}));
    EXPECT_EQ(guitest::LabelBuddies(dialog), QStringList{"Template Name:>edtDefaultName"});
}
