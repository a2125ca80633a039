// The welcome wizard over a fresh workstation: Next waits for a company the company rules accept, Cancel leaves
// the company table empty and the workstation INI as it was (also after writes the options frame makes at once
// elsewhere), and Finish stores the company as Company Maintenance does, and the options.
#include "admin/gui/udlgWelcome.h"
#include "Lib/ddv/uDMDDV.h"
#include "Lib/ddv/uDMDDVHost.h"
#include "Lib/gui/uCDVDBCtrls.h"
#include "screens/maint/ufraCompany.h"
#include "support/CompanyFixture.h"
#include "support/GuiTestSupport.h"
#include "platform/db/Schema.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QGroupBox>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace
{
using namespace kyx::db;

class WelcomeTest : public kyxtest::ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        // The shipped rule profile, company rules included.
        ASSERT_TRUE(QFile::copy(kyxtest::programDir() + QStringLiteral("/CDV_Profile.txt"),
                                scratch.file(QStringLiteral("prog/CDV_Profile.txt"))));
        session.OpenDatabase(Session::dbData, data);
        kyxtest::CreateCompanyTable(session);
        scratch.write(QStringLiteral("common/XOQKYX/XOCONFIG.INI"), "[APPLICATION]\r\nFilePurgeDays=45\r\n");
        app = std::make_unique<TCustomKYXApplication>();
        ASSERT_EQ(StartDeclining(*app), TCustomKYXApplication::TStartResult::Started);
        scratch.write(QStringLiteral("common/XOQKYX/TBLS/DUQDirectImportExtn.txt"),
                      "DUQDealImportType=QEL,DUQDealImportDesc=Quelle DMS\r\n");
        ini = scratch.read(QStringLiteral("common/XOQKYX/XOCONFIG.INI"));
        ddv = std::make_unique<TdmDDV>(MakeApplicationDDVHost(app.get()), &session);
    }
    void TearDown() override
    {
        ddv.reset();
        app.reset();
        TDialogService::Instance().Reset();
        ProgramFolderTest::TearDown();
    }
    // The program's options over the test's application object.
    TOptionsHost Host()
    {
        TOptionsHost host;
        host.app = app.get();
        host.session = &session;
        return host;
    }
    int companies() { return session.SelectValue(QStringLiteral("select count(*) from \"Company.db\""), {}, Session::dbData).toInt(); }
    QByteArray iniNow() const { return scratch.read(QStringLiteral("common/XOQKYX/XOCONFIG.INI")); }

    // The clerk types into the control, which checks the value as it is typed, and leaves it.
    static void TypeInto(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    static void Shown(QWidget& w)
    {
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // The wizard on its company page, shown.
    std::unique_ptr<TdlgWelcome> OnCompanyPage()
    {
        auto w = std::make_unique<TdlgWelcome>(Host(), std::function<void()>{}, ddv.get());
        Shown(*w);
        w->btnNext->click();
        return w;
    }
    // Walks to the options frame's direct-import page with a company typed, and saves a direct import there.
    void WalkAndSaveDirectImport(TdlgWelcome& w)
    {
        Shown(w);
        w.btnNext->click();
        EXPECT_FALSE(w.btnNext->isEnabled()); // no company name yet
        TypeInto(w.edtName1, QStringLiteral("KEYSTONE AUTO"));
        TypeInto(w.edtXOQCode, QStringLiteral("key00002"));
        ASSERT_TRUE(w.btnNext->isEnabled());
        w.btnNext->click();
        ASSERT_EQ(w.pagMain->currentWidget(), w.shtOptions);
        TfraOptions& f = *w.fraOptions;
        EXPECT_FALSE(f.grbAcctInterface->isVisibleTo(&f));
        f.chkDirectImport->setChecked(true);
        f.cbDMS->setCurrentIndex(f.cbDMS->findData(QStringLiteral("QEL")));
        f.edEntpriseID->setText(QStringLiteral("ENT7"));
        f.edStoreID->setText(QStringLiteral("ST9"));
        f.btnAddDUQConfgData->click();
        f.DPTBox->setText(QStringLiteral("02:45 AM"));
    }

    Session session;
    std::unique_ptr<TCustomKYXApplication> app;
    std::unique_ptr<TdmDDV> ddv;
    QByteArray ini;
};

TEST_F(WelcomeTest, CancelLeavesNoCompanyAndTheIniAsItWas)
{
    {
        TdlgWelcome w(Host(), {}, ddv.get());
        WalkAndSaveDirectImport(w);
        w.btnCancel->click();
    }
    EXPECT_EQ(companies(), 0);
    EXPECT_EQ(iniNow(), ini);
    EXPECT_FALSE(QFile::exists(scratch.file(QStringLiteral("common/XOQKYX/XOCONFIGDUQ.INI"))));
}

TEST_F(WelcomeTest, FinishStoresTheCompanyTheOptionsAndTheWaitingWrites)
{
    TdlgWelcome w(Host(), {}, ddv.get());
    WalkAndSaveDirectImport(w);
    for (int page = 0; page < TfraOptions::kWalkedPages; ++page)
        w.btnNext->click();
    ASSERT_EQ(w.pagMain->currentWidget(), w.shtFinish);
    EXPECT_EQ(w.btnNext->text(), QStringLiteral("&Finish"));
    w.btnBack->click();
    EXPECT_EQ(w.fraOptions->pcOptions->currentWidget(), w.fraOptions->tsStation);
    w.btnNext->click();
    w.btnNext->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(companies(), 1);
    EXPECT_EQ(session.SelectValue(QStringLiteral("select XOQCode from \"Company.db\""), {}, Session::dbData).toString(),
              QStringLiteral("KEY00002"));
    EXPECT_GT(app->GetActiveCompanyId(), 0);
    EXPECT_EQ(app->GetDUQDMS(QStringLiteral("KEY00002")), QStringLiteral("QEL"));
    EXPECT_EQ(app->GetImportDUQType(), QStringLiteral("D"));
    EXPECT_EQ(app->GetDPT().time().toString(QStringLiteral("hh:mm")), QStringLiteral("02:45"));
    EXPECT_EQ(app->GetFilePurgeDays(), 45); // the stored 45 was shown and kept
}

TEST_F(WelcomeTest, TheCompanyFramesOtherValuesAreStoredWithTheCompany)
{
    TdlgWelcome w(Host(), {}, ddv.get());
    Shown(w);
    w.btnNext->click();
    ASSERT_NE(w.fraCompany, nullptr);
    EXPECT_EQ(w.cbxCompType->currentText(), QStringLiteral("Dealer")); // a new company is a dealer
    TypeInto(w.edtName1, QStringLiteral("KEYSTONE AUTO"));
    TypeInto(w.edtXOQCode, QStringLiteral("key00003"));
    // What the clerk types reaches the frame's row when the field is left.
    QLineEdit* city = w.fraCompany->findChild<QLineEdit*>(QStringLiteral("edtAddress1"));
    ASSERT_NE(city, nullptr);
    city->setFocus();
    QTest::keyClicks(city, QStringLiteral("1 main st"));
    w.edtName1->setFocus();
    for (int page = 0; page <= TfraOptions::kWalkedPages; ++page)
        w.btnNext->click();
    w.btnNext->click();
    ASSERT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(session.SelectValue(QStringLiteral("select Address1 from \"Company.db\""), {}, Session::dbData).toString(),
              QStringLiteral("1 MAIN ST"));
    EXPECT_EQ(session.SelectValue(QStringLiteral("select CompType from \"Company.db\""), {}, Session::dbData).toString(),
              QStringLiteral("D"));
    // Stored as Company Maintenance stores a new company: its id and a new company's price limit.
    EXPECT_EQ(session.SelectValue(QStringLiteral("select MaxPrice from \"Company.db\" where Id = 1"), {}, Session::dbData)
                  .toString(),
              QStringLiteral("9999900"));
    EXPECT_EQ(app->GetActiveCompanyId(), 1);
}

// Next on the company page follows the company rules: a name and an XOQ number, as Company Maintenance asks.
TEST_F(WelcomeTest, NextWaitsForTheNameAndTheXoqNumber)
{
    struct Case {
        const char *name, *code;
        bool next;
    };
    for (const Case& c : {Case{"", "", false}, Case{"KEYSTONE AUTO", "", false}, Case{"", "KEY00002", false},
                          Case{"   ", "KEY00002", false}, Case{"KEYSTONE AUTO", "KEY00002", true}}) {
        auto w = OnCompanyPage();
        ASSERT_EQ(w->pagMain->currentWidget(), w->shtCompany);
        if (*c.name != '\0')
            TypeInto(w->edtName1, QLatin1String(c.name));
        if (*c.code != '\0')
            TypeInto(w->edtXOQCode, QLatin1String(c.code));
        EXPECT_EQ(w->btnNext->isEnabled(), c.next) << "name '" << c.name << "', code '" << c.code << "'"
            << ddv->exCompany.Errors().join(u'|').toStdString();
    }
}

// A rule of the company profile that the wizard itself knows nothing of keeps Next off until it is met, and an
// unfinished wizard leaves no company behind.
TEST_F(WelcomeTest, TheCompanyProfilesOwnRulesHoldNext)
{
    scratch.write(QStringLiteral("prog/CDV_Profile.txt"),
                  "[INIT frmCompanyMaint]\r\nactOptional=*\r\nactRequire=Name1,XOQCode,Address1\r\n[END]\r\n");
    ddv.reset();
    ddv = std::make_unique<TdmDDV>(MakeApplicationDDVHost(app.get()), &session);
    {
        auto w = OnCompanyPage();
        TypeInto(w->edtName1, QStringLiteral("KEYSTONE AUTO"));
        TypeInto(w->edtXOQCode, QStringLiteral("KEY00002"));
        EXPECT_FALSE(w->btnNext->isEnabled()) << "the address is still missing";
        TypeInto(w->fraCompany->findChild<QLineEdit*>(QStringLiteral("edtAddress1")), QStringLiteral("1 MAIN ST"));
        EXPECT_TRUE(w->btnNext->isEnabled());
    }
    EXPECT_EQ(companies(), 0);
}

// The company's ZIP code fills the city list, the city and the state by Company Maintenance's rules; the plate
// fee, which the company keeps in its County column, stays as typed.
TEST_F(WelcomeTest, TheZipFillsTheCityListTheCityAndTheStateButLeavesThePlateFee)
{
    const FieldDefList zipCodes{{"zipcode", ftString, 5, true}, {"city", ftString, 30, false},
                                {"state", ftString, 2, false}, {"county", ftString, 30, false},
                                {"zipseq", ftInteger, 0, false}};
    CreateTable(session, Session::dbTbls, "ZipCodes.db", zipCodes, {});
    CreateTable(session, Session::dbTbls, "Lookup.db",
                {{"TableName", ftString, 20, true}, {"Code", ftString, 20, true}, {"Description", ftString, 60, false}},
                {});
    CreateTable(session, Session::dbTbls, "CITYLOOKUP.db",
                {{"City", ftString, 30, false}, {"ZipCode", ftString, 5, false}, {"CityLookUp", ftString, 30, false}},
                {});
    session.ExecSQL(QStringLiteral("insert into ZipCodes values ('17101','HARRISBURG','PA','DAUPHIN',1),"
                                   "('19464','POTTSTOWN','PA','MONTGOMERY',1),('19464','SANATOGA','PA','MONTGOMERY',2)"),
                    {}, Session::dbTbls);
    struct Case {
        const char* zip;
        QStringList cities;
        const char* city;
    };
    for (const Case& c : {Case{"17101", {"HARRISBURG"}, "HARRISBURG"}, Case{"19464", {"POTTSTOWN", "SANATOGA"}, ""}}) {
        auto w = OnCompanyPage();
        TfraCompany& f = *w->fraCompany;
        TypeInto(f.cedtPlate, QStringLiteral("12.50"));
        TypeInto(f.edtZip, QLatin1String(c.zip));
        QStringList listed;
        for (int i = 0; i < f.cbxCity->count(); ++i)
            listed << f.cbxCity->itemText(i);
        EXPECT_EQ(listed, c.cities) << c.zip;
        EXPECT_EQ(f.cbxCity->currentText(), QLatin1String(c.city)) << c.zip;
        EXPECT_EQ(f.cbxState->currentText().left(2), QStringLiteral("PA")) << c.zip;
        EXPECT_TRUE(f.cedtPlate->text().contains(QStringLiteral("12.50"))) << f.cedtPlate->text().toStdString();
    }
}

// The clerk clicks Next and types the company with the keys alone: the company page opens on the name, whose
// blank stays a blank, Enter moves on to the XOQ number, and the options page opens on its first control.
TEST_F(WelcomeTest, EachPageOpensOnItsFirstControlAndEnterMovesOn)
{
    TdlgWelcome w(Host(), {}, ddv.get());
    Shown(w);
    EXPECT_EQ(QApplication::focusWidget(), w.btnNext);
    QTest::mouseClick(w.btnNext, Qt::LeftButton);
    ASSERT_EQ(w.pagMain->currentWidget(), w.shtCompany);
    ASSERT_EQ(QApplication::focusWidget(), w.edtName1);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("A&B MOTORS"));
    ASSERT_TRUE(w.isVisible()) << "the wizard closed while the name was typed";
    EXPECT_EQ(w.edtName1->text(), QStringLiteral("A&B MOTORS"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), w.edtXOQCode);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("key00002"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(w.btnNext->isEnabled());
    QTest::mouseClick(w.btnNext, Qt::LeftButton);
    ASSERT_EQ(w.pagMain->currentWidget(), w.shtOptions);
    EXPECT_TRUE(w.fraOptions->pcOptions->currentWidget()->isAncestorOf(QApplication::focusWidget()))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    // Enter on a button the clerk has moved to presses it.
    w.btnBack->setFocus();
    QTest::keyClick(w.btnBack, Qt::Key_Return);
    EXPECT_EQ(w.pagMain->currentWidget(), w.shtCompany);
    EXPECT_EQ(QApplication::focusWidget(), w.edtName1);
    // The name takes the product's name characters, as on Company Maintenance.
    EXPECT_EQ(w.KyxCore().SpecialChars(w.edtName1), app->NameKeys());
}

} // namespace

// The wizard keeps its buttons, their captions and their place in the tab order after the company and options
// frames (whose own tests see their controls).
TEST_F(WelcomeTest, TheControlsKeepTheirCaptionsAndTabOrder)
{
    TdlgWelcome w(Host(), {}, ddv.get());
    QStringList own;
    for (const QString& entry : guitest::FocusOrder(w)) {
        const QWidget* control = w.findChild<QWidget*>(entry.section(QLatin1Char(' '), 0, 0));
        if (!w.fraOptions->isAncestorOf(control) && !w.fraCompany->isAncestorOf(control))
            own << entry;
    }
    EXPECT_EQ(own, QStringList({"btnCommSetup '&Communications Setup'", "btnBack '&Back'", "btnNext '&Next'",
                                "btnCancel '&Cancel'"}));
    ASSERT_TRUE(w.fraOptions->isAncestorOf(w.findChild<QWidget*>(QStringLiteral("pcImport"))));
    EXPECT_TRUE(w.isAncestorOf(w.fraCompany));
}
