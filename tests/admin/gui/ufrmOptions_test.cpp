// The "Options" dialog over a workstation with one company: Cancel writes nothing, OK writes by the settings'
// rules, a time the daily pass would not keep is refused, and the station type changes only after the code.
#include "admin/gui/ufrmOptions.h"
#include "platform/report/PrintSpooler.h"
#include "reports/cKYXPrinters.h"
#include "support/CompanyFixture.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace
{
using namespace kyx::db;

class OptionsDialogTest : public kyxtest::ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        session.OpenDatabase(Session::dbData, data);
        kyxtest::CreateCompanyTable(session);
        session.ExecSQL(QStringLiteral("insert into Company.db (Id, Name1, XOQCode, CompType) "
                                       "values (2, 'Keystone Auto', 'KEY00002', 'D')"),
                        {}, Session::dbData);
        Session::SetDefault(&session);
        scratch.write(QStringLiteral("common/XOQKYX/XOCONFIG.INI"),
                      "[APPLICATION]\r\nActiveCompanyId=2\r\nStationType=4\r\nRegPurgeDays=200\r\n"
                      "NextDailyProcessingTime=12/24/2026 01:10:00 AM\r\n");
        app = std::make_unique<TCustomKYXApplication>();
        ASSERT_EQ(StartDeclining(*app), TCustomKYXApplication::TStartResult::Started);
        ini = iniNow();
    }
    void TearDown() override
    {
        app.reset();
        Session::SetDefault(nullptr);
        TDialogService::Instance().Reset();
        ProgramFolderTest::TearDown();
    }
    QByteArray iniNow() const { return scratch.read(QStringLiteral("common/XOQKYX/XOCONFIG.INI")); }
    TOptionsHost Host()
    {
        TOptionsHost host;
        host.askAccessCode = [this] { return accessGiven; };
        return host;
    }

    Session session;
    std::unique_ptr<TCustomKYXApplication> app;
    QByteArray ini;
    bool accessGiven = true;
};

TEST_F(OptionsDialogTest, CancelWritesNothingAfterChanges)
{
    TfrmOptions dialog(Host());
    EXPECT_EQ(iniNow(), ini); // opening wrote nothing
    TfraOptions& f = *dialog.fraOptions;
    f.chkHoverHelp->setChecked(false);
    f.BackupCombo->setEditText(QStringLiteral("90"));
    dialog.btnCancel->click();
    EXPECT_EQ(iniNow(), ini);
}

TEST_F(OptionsDialogTest, OkWithAnUntouchedStationKeepsItsTypeAndDefaultsGarbage)
{
    TfrmOptions dialog(Host());
    TfraOptions& f = *dialog.fraOptions;
    // With one registration step type 4 has no choice: the radio stays unset.
    EXPECT_EQ(f.bgStationType->checkedId(), -1);
    EXPECT_EQ(f.CompletedCombo->currentIndex(), -1); // 200 is larger than every item
    dialog.btnOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(app->GetStationType(), stService);
    EXPECT_EQ(app->GetRegPurgeDays(), 30);
    EXPECT_EQ(app->GetDPT().time().toString(QStringLiteral("hh:mm")), QStringLiteral("01:10"));
}

TEST_F(OptionsDialogTest, ALateTimeIsRefusedAndNothingIsWritten)
{
    TfrmOptions dialog(Host());
    dialog.fraOptions->DPTBox->setText(QStringLiteral("11:00 PM"));
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("12:00 AM"));
    dialog.btnOK->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(iniNow(), ini);
}

TEST_F(OptionsDialogTest, TheStationTypeChangesOnlyAfterTheAccessCode)
{
    TfrmOptions dialog(Host());
    TfraOptions& f = *dialog.fraOptions;
    EXPECT_FALSE(f.rgStationType->isEnabled());
    f.btnPassword->click();
    ASSERT_TRUE(f.rgStationType->isEnabled());
    EXPECT_FALSE(f.btnPassword->isEnabled());
    EXPECT_TRUE(f.cbxCustomerCheck->isEnabled()); // a dealer company
    f.bgStationType->button(4)->click();           // "XOQ Support"
    dialog.btnOK->click();
    EXPECT_EQ(app->GetStationType(), stSupport);
}

// A print system whose certificate printer has two trays.
class TTraySpooler : public kyx::report::PrintSpooler
{
public:
    QStringList Printers() const override { return {}; }
    QString DefaultPrinter() const override { return {}; }
    QStringList InputSlots(const QString& printer) const override
    {
        return printer == QLatin1String("Forms") ? QStringList{QStringLiteral("Upper"), QStringLiteral("Lower")}
                                                  : QStringList{};
    }
    bool Submit(const kyx::report::PreparedReport&, const kyx::report::PrintJob&, QString*) override { return false; }
};

// The paper boxes list the chosen printer's trays; OK stores the tray's name and position, which the print
// job's tray is taken from, and the next visit shows it again.
TEST_F(OptionsDialogTest, ThePaperChosenIsTheTrayThePrinterUses)
{
    kyx::report::SetSpooler(std::make_shared<TTraySpooler>());
    SetPrinterIniFileName(scratch.file(QStringLiteral("XOPrinter.INI")));
    KYXPrinter(2).SetPrinterName(QStringLiteral("Forms"));
    {
        TfrmOptions dialog(Host());
        QComboBox* paper = dialog.fraOptions->cbCertificatePrinterPaper;
        ASSERT_EQ(paper->count(), 3);
        EXPECT_EQ(paper->currentIndex(), 0) << "the printer chooses until a tray is chosen";
        paper->setCurrentIndex(paper->findText(QStringLiteral("Lower")));
        dialog.btnOK->click();
    }
    EXPECT_EQ(KYXPrinter(2).GetPaperIndex(), 2);
    EXPECT_EQ(KYXPrinter(2).GetPaperBinName(), QStringLiteral("Lower"));
    EXPECT_EQ(KYXPrinter(2).InputSlot(QStringLiteral("Forms")), QStringLiteral("Lower"));
    {
        TfrmOptions dialog(Host());
        EXPECT_EQ(dialog.fraOptions->cbCertificatePrinterPaper->currentText(), QStringLiteral("Lower"));
        dialog.btnCancel->click();
    }
    kyx::report::SetSpooler(nullptr);
    SetPrinterIniFileName(QString());
}

// A hosted page that counts the posts of its edits, or cannot store them.
class TCountingPage : public QWidget, public IOptionsPageEdits
{
public:
    TCountingPage(QWidget* parent, int& posts, bool fails) : QWidget(parent), m_posts(posts), m_fails(fails) {}
    void PostEdits() override
    {
        if (m_fails)
            throw std::runtime_error("The web-suite row is locked.");
        ++m_posts;
    }

private:
    int& m_posts;
    bool m_fails;
};

// A hosted page's edits are posted by OK only; one that cannot store them keeps the dialog open and the
// workstation settings unwritten.
TEST_F(OptionsDialogTest, HostedPagesArePostedByOkOnly)
{
    struct Case {
        const char* name;
        bool ok, pageFails;
        int posts;
        bool accepted;
    };
    const Case cases[] = {{"cancel", false, false, 0, false},
                          {"ok", true, false, 1, true},
                          {"ok, the page cannot store", true, true, 0, false}};
    for (const Case& c : cases) {
        int posts = 0;
        TOptionsHost host = Host();
        host.webSuitePage = [&posts, &c](QWidget* parent) { return new TCountingPage(parent, posts, c.pageFails); };
        TfrmOptions dialog(host);
        dialog.fraOptions->chkHoverHelp->setChecked(!dialog.fraOptions->chkHoverHelp->isChecked());
        if (c.pageFails)
            TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("The web-suite row is locked."));
        (c.ok ? dialog.btnOK : dialog.btnCancel)->click();
        EXPECT_EQ(posts, c.posts) << c.name;
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.name;
        EXPECT_EQ(iniNow() != ini, c.accepted) << c.name;
        EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0) << c.name;
        ini = iniNow();
    }
}

} // namespace
