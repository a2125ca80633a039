// The welcome wizard over a fresh workstation: Next waits for the company, Cancel leaves the company table
// empty and the workstation INI as it was (also after writes the options frame makes at once elsewhere), and
// Finish stores the company and the options.
#include "admin/gui/udlgWelcome.h"
#include "screens/maint/ufraCompany.h"
#include "support/CompanyFixture.h"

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
        session.OpenDatabase(Session::dbData, data);
        kyxtest::CreateCompanyTable(session);
        Session::SetDefault(&session);
        scratch.write(QStringLiteral("common/XOQKYX/XOCONFIG.INI"), "[APPLICATION]\r\nFilePurgeDays=45\r\n");
        app = std::make_unique<TCustomKYXApplication>();
        ASSERT_EQ(StartDeclining(*app), TCustomKYXApplication::TStartResult::Started);
        scratch.write(QStringLiteral("common/XOQKYX/TBLS/DUQDirectImportExtn.txt"),
                      "DUQDealImportType=QEL,DUQDealImportDesc=Quelle DMS\r\n");
        ini = scratch.read(QStringLiteral("common/XOQKYX/XOCONFIG.INI"));
    }
    void TearDown() override
    {
        app.reset();
        Session::SetDefault(nullptr);
        TDialogService::Instance().Reset();
        ProgramFolderTest::TearDown();
    }
    int companies() { return session.SelectValue(QStringLiteral("select count(*) from \"Company.db\""), {}, Session::dbData).toInt(); }
    QByteArray iniNow() const { return scratch.read(QStringLiteral("common/XOQKYX/XOCONFIG.INI")); }

    // Walks to the options frame's direct-import page with a company typed, and saves a direct import there.
    void WalkAndSaveDirectImport(TdlgWelcome& w)
    {
        w.btnNext->click();
        EXPECT_FALSE(w.btnNext->isEnabled()); // no company name yet
        w.edtName1->setText(QStringLiteral("KEYSTONE AUTO"));
        w.edtXOQCode->setText(QStringLiteral("key00002"));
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
    QByteArray ini;
};

TEST_F(WelcomeTest, CancelLeavesNoCompanyAndTheIniAsItWas)
{
    {
        TdlgWelcome w({}, {});
        WalkAndSaveDirectImport(w);
        w.btnCancel->click();
    }
    EXPECT_EQ(companies(), 0);
    EXPECT_EQ(iniNow(), ini);
    EXPECT_FALSE(QFile::exists(scratch.file(QStringLiteral("common/XOQKYX/XOCONFIGDUQ.INI"))));
}

TEST_F(WelcomeTest, FinishStoresTheCompanyTheOptionsAndTheWaitingWrites)
{
    TdlgWelcome w({}, {});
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
    TdlgWelcome w({}, {});
    w.btnNext->click();
    ASSERT_NE(w.fraCompany, nullptr);
    EXPECT_EQ(w.cbxCompType->currentText(), QStringLiteral("Dealer")); // a new company is a dealer
    w.edtName1->setText(QStringLiteral("KEYSTONE AUTO"));
    w.edtXOQCode->setText(QStringLiteral("key00003"));
    // What the clerk types reaches the frame's row when the field is left.
    QLineEdit* city = w.fraCompany->findChild<QLineEdit*>(QStringLiteral("edtAddress1"));
    ASSERT_NE(city, nullptr);
    w.show();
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
}

} // namespace
