// The "Options" dialog over a workstation with one company: Cancel writes nothing, OK writes by the settings'
// rules, a time the daily pass would not keep is refused, and the station type changes only after the code.
#include "Lib/validation/CDVComboItems.h"
#include "admin/gui/ufrmOptions.h"
#include "framework/cServices.h"
#include "platform/report/PrintSpooler.h"
#include "reports/cKYXPrinters.h"
#include "platform/db/Schema.h"
#include "platform/ini/IniFile.h"
#include "support/GuiTestSupport.h"
#include "support/CompanyFixture.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <stdexcept>

namespace
{
using namespace kyx::db;

// The tests share one scratch folder, one database session and one started application. Each test
// builds its dialog from Host() and compares the workstation INI with the bytes kept in ini, so a
// write the dialog should not make shows up as a difference.
class OptionsDialogTest : public kyxtest::ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        session.OpenDatabase(Session::dbData, data);
        kyxtest::CreateCompanyTable(session);
        // Id 2 is the ActiveCompanyId of the INI below, and its code KEY00002 names the INI
        // section that holds this company's direct-import ids.
        session.ExecSQL(QStringLiteral("insert into Company.db (Id, Name1, XOQCode, CompType) "
                                       "values (2, 'Keystone Auto', 'KEY00002', 'D')"),
                        {}, Session::dbData);
        // Written before the application starts, because the start reads it. Type 4 and 200 days
        // are chosen to fit no item of the dialog, while 01:10 AM is a time it may keep.
        scratch.write(QStringLiteral("common/XOQKYX/XOCONFIG.INI"),
                      "[APPLICATION]\r\nActiveCompanyId=2\r\nStationType=4\r\nRegPurgeDays=200\r\n"
                      "NextDailyProcessingTime=12/24/2026 01:10:00 AM\r\n");
        app = std::make_unique<TCustomKYXApplication>();
        // A failed start ends the set-up here, and the test body is then not run, so no dialog is
        // built over an application that did not start.
        ASSERT_EQ(StartDeclining(*app), TCustomKYXApplication::TStartResult::Started);
        // Taken after the start, so that anything the start itself writes is not counted against
        // the dialog.
        ini = iniNow();
    }
    void TearDown() override
    {
        // The application goes before the base class clears up the folder it works in. The dialog
        // service is one instance for the whole process, so an answer left over from this test
        // would otherwise meet the next one.
        app.reset();
        TDialogService::Instance().Reset();
        ProgramFolderTest::TearDown();
    }
    QByteArray iniNow() const { return scratch.read(QStringLiteral("common/XOQKYX/XOCONFIG.INI")); }
    // The host holds plain pointers into the fixture, and its access-code callback reads
    // accessGiven when it is called. A dialog built from it must therefore end before the fixture
    // does. Tests add the optional parts, such as printers or code lists, to the returned copy.
    TOptionsHost Host()
    {
        TOptionsHost host;
        host.app = app.get();
        host.session = &session;
        host.askAccessCode = [this] { return accessGiven; };
        return host;
    }

    Session session;
    std::unique_ptr<TCustomKYXApplication> app;
    QByteArray ini;
    // What the access-code question answers; true stands for a code that was accepted.
    bool accessGiven = true;
};

TEST_F(OptionsDialogTest, CancelWritesNothingAfterChanges)
{
    TfrmOptions dialog(Host());
    EXPECT_EQ(iniNow(), ini); // opening wrote nothing
    TfraOptions& f = *dialog.fraOptions;
    f.chkHoverHelp->setChecked(false);
    // Typed as text, not picked from the list, so an edit in the box's own field is covered too.
    f.BackupCombo->setEditText(QStringLiteral("90"));
    dialog.btnCancel->click();
    EXPECT_EQ(iniNow(), ini);
}

// Stored type 4 is stService, which has no item when there is one registration step. OK has to
// leave the type alone when no radio is set: translating the unset index would give stSingle, as
// StationTypeForIndex(1, -1) does, and the station would silently change.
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
    // The 200 is not kept: with no item selected, OK stores the default of 30 days even though the
    // clerk touched nothing.
    EXPECT_EQ(app->GetRegPurgeDays(), 30);
    // 01:10 AM lies inside the daily pass window, so OK passes it through unchanged.
    EXPECT_EQ(app->GetDPT().time().toString(QStringLiteral("hh:mm")), QStringLiteral("01:10"));
}

TEST_F(OptionsDialogTest, ALateTimeIsRefusedAndNothingIsWritten)
{
    TfrmOptions dialog(Host());
    dialog.fraOptions->DPTBox->setText(QStringLiteral("11:00 PM"));
    // Queued before the click, because click() returns only after the whole OK handling has run,
    // message included. The text names the start of the permitted window, not the 11:00 PM that
    // was typed.
    TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("12:00 AM"));
    dialog.btnOK->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The bytes are compared whole, so the refusal must come before the first setting is written,
    // not just before the time is.
    EXPECT_EQ(iniNow(), ini);
}

TEST_F(OptionsDialogTest, TheStationTypeChangesOnlyAfterTheAccessCode)
{
    TfrmOptions dialog(Host());
    TfraOptions& f = *dialog.fraOptions;
    EXPECT_FALSE(f.rgStationType->isEnabled());
    f.btnPassword->click();
    // Qt ignores click() on a disabled button, so without this stop the choice below would do
    // nothing and the failure would appear far from its cause.
    ASSERT_TRUE(f.rgStationType->isEnabled());
    EXPECT_FALSE(f.btnPassword->isEnabled());
    EXPECT_TRUE(f.cbxCustomerCheck->isEnabled()); // a dealer company
    // The button id is the item's position, not the stored type number. With one registration step
    // position 4 is stSupport, while a 4 in the INI means stService.
    f.bgStationType->button(4)->click();           // "XOQ Support"
    dialog.btnOK->click();
    EXPECT_EQ(app->GetStationType(), stSupport);
}

// A print system whose certificate printer has two trays.
class TTraySpooler : public kyx::report::PrintSpooler
{
public:
    // No printer and no default are reported, so the name "Forms" can reach the dialog only
    // through the printer settings.
    QStringList Printers() const override { return {}; }
    QString DefaultPrinter() const override { return {}; }
    // Trays depend on the name asked for: "Forms" has two and another name gets an empty list, so
    // a paper box filled for the wrong printer would show no trays.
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
    // The spooler is set for the whole process, so the test puts it back to null at its end.
    kyx::report::SetSpooler(std::make_shared<TTraySpooler>());
    // Declared ahead of the dialogs, which reach it through a plain pointer in the host.
    const TKYXPrinters printers(scratch.file(QStringLiteral("XOPrinter.INI")));
    TOptionsHost host = Host();
    host.printers = &printers;
    const auto KYXPrinter = [&printers](int kind) { return printers.KYXPrinter(kind); };
    // Kind 2 is the certificate printer. Its name has to be set before the dialog opens, since the
    // paper box is filled from that printer's trays.
    KYXPrinter(2).SetPrinterName(QStringLiteral("Forms"));
    {
        // The first dialog lives in its own block, so the second one below starts from what was
        // stored and not from widgets still open.
        TfrmOptions dialog(host);
        QComboBox* paper = dialog.fraOptions->cbCertificatePrinterPaper;
        // Three items: the entry that leaves the tray to the printer, then Upper and Lower.
        ASSERT_EQ(paper->count(), 3);
        EXPECT_EQ(paper->currentIndex(), 0) << "the printer chooses until a tray is chosen";
        paper->setCurrentIndex(paper->findText(QStringLiteral("Lower")));
        dialog.btnOK->click();
    }
    // The stored position counts that first entry: 0 is the printer's own choice, Upper is 1 and
    // Lower is 2.
    EXPECT_EQ(KYXPrinter(2).GetPaperIndex(), 2);
    EXPECT_EQ(KYXPrinter(2).GetPaperBinName(), QStringLiteral("Lower"));
    // The setting is resolved against a printer name, and for "Forms" it yields the slot name a
    // print job needs, not the number.
    EXPECT_EQ(KYXPrinter(2).InputSlot(QStringLiteral("Forms")), QStringLiteral("Lower"));
    {
        TfrmOptions dialog(host);
        EXPECT_EQ(dialog.fraOptions->cbCertificatePrinterPaper->currentText(), QStringLiteral("Lower"));
        dialog.btnCancel->click();
    }
    kyx::report::SetSpooler(nullptr);
}

// Handed no printer settings, the Printer page offers no choice it could not keep, and OK writes no printer INI.
TEST_F(OptionsDialogTest, WithoutPrinterSettingsThePrinterChoiceIsClosed)
{
    // The trays are available here, so closed boxes can come only from the missing printer
    // settings.
    kyx::report::SetSpooler(std::make_shared<TTraySpooler>());
    {
        TfrmOptions dialog(Host());
        for (QComboBox* box : {dialog.fraOptions->cbReportPrinter, dialog.fraOptions->cbCertificatePrinter,
                               dialog.fraOptions->cbRptPrinterPaper, dialog.fraOptions->cbCertificatePrinterPaper})
            EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
        // Disabling a box stops the user but not code, so the index can still be changed. This
        // checks that OK does not rely on the disabled state alone to keep from writing.
        dialog.fraOptions->cbCertificatePrinterPaper->setCurrentIndex(1);
        dialog.btnOK->click();
    }
    // Looked up by pattern, so a printer INI under another prefix would be found as well.
    EXPECT_TRUE(QDir(scratch.path()).entryList({QStringLiteral("*Printer.INI")}, QDir::Files).isEmpty());
    kyx::report::SetSpooler(nullptr);
}

// A hosted page that counts the posts of its edits, or cannot store them.
class TCountingPage : public QWidget, public IOptionsPageEdits
{
public:
    // The counter belongs to the test and is held by reference, so it must outlive the page. The
    // parent goes to QWidget, which makes Qt delete the page together with the dialog's widgets.
    TCountingPage(QWidget* parent, int& posts, bool fails) : QWidget(parent), m_posts(posts), m_fails(fails) {}
    void PostEdits() override
    {
        // The throw comes before the count, so a page that cannot store its edits leaves posts at
        // 0.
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
    // One row is one visit: which button is clicked, whether the page fails, and the posts and
    // result expected from it.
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
        // Declared before the dialog, so the page's reference stays valid until the dialog is
        // gone.
        int posts = 0;
        TOptionsHost host = Host();
        host.webSuitePage = [&posts, &c](QWidget* parent) { return new TCountingPage(parent, posts, c.pageFails); };
        TfrmOptions dialog(host);
        // Flipped rather than set to a fixed value. The accepted round stores the new state, and a
        // fixed value would then be no change in the round after it, so the INI comparison would
        // prove nothing.
        dialog.fraOptions->chkHoverHelp->setChecked(!dialog.fraOptions->chkHoverHelp->isChecked());
        // The queued text is the one the page throws, so the clerk must be shown the page's own
        // reason.
        if (c.pageFails)
            TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("The web-suite row is locked."));
        (c.ok ? dialog.btnOK : dialog.btnCancel)->click();
        EXPECT_EQ(posts, c.posts) << c.name;
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.name;
        EXPECT_EQ(iniNow() != ini, c.accepted) << c.name;
        // An answer still waiting would mean that the failure was never reported.
        EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0) << c.name;
        // The accepted round changes the file, so the next round needs a new starting point;
        // without it the failing page would seem to have written the INI.
        ini = iniNow();
    }
}

TEST_F(OptionsDialogTest, PathsKeepTheCaseTypedOrChosen)
{
    // Mixed case on purpose, so that folding to capitals or small letters would change the path.
    const QString folder = scratch.file(QStringLiteral("Import/Dms"));
    QDir().mkpath(folder);
    TDialogService& svc = TDialogService::Instance();
    TfrmOptions dialog(Host());
    TfraOptions& f = *dialog.fraOptions;
    // Set first because the extension becomes part of the title the XSLT file dialog is expected
    // to have.
    f.cbImportExtension->setEditText(QStringLiteral("ADP"));
    // Typed key by key, so a field that changes the case of its input while typing would be
    // caught.
    QTest::keyClicks(f.edtImportXMLFile, QStringLiteral("/srv/import/dms.ltm"));
    // The file name is queued with the title of the dialog it answers, before the click that opens
    // that dialog.
    svc.QueueFileName(folder + QStringLiteral("/Deal.xslt"), QStringLiteral("Select ADP XSLT Mapping file"));
    f.findChild<QPushButton*>(QStringLiteral("btnBrowseXSLT"))->click();
    svc.QueueFileName(folder, QStringLiteral("Import Directory"));
    f.findChild<QPushButton*>(QStringLiteral("btnBrowseDir"))->click();
    EXPECT_EQ(svc.PendingAnswers(), 0) << "each Browse asks through the dialog service";
    dialog.btnOK->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(app->GetImportXMLFile(), QStringLiteral("/srv/import/dms.ltm"));
    EXPECT_EQ(app->GetImportXSLTFile(), folder + QStringLiteral("/Deal.xslt"));
    // The folder is chosen without a closing slash and stored with one, while the two file paths
    // are stored exactly as given.
    EXPECT_EQ(app->GetImportDir(), folder + QStringLiteral("/"));
}

// Both import-type boxes offer the transaction types of the validation lists the host hands, by description with
// the code kept; without lists they hold only the empty choice.
TEST_F(OptionsDialogTest, TheImportTypeBoxesOfferTheTransactionTypesTheHostHands)
{
    // The dialogs below get only a pointer to this list, so it is declared outside the loop and
    // outlives them.
    TCDVComboItemList handed;
    TQueryParams params;
    params.QueryName = QStringLiteral("TRANSTYPES");
    auto* types = new TCDVComboItem(&handed, params);
    types->AddItem(QStringLiteral("TR"), QStringLiteral("TRANSFER"));
    types->AddItem(QStringLiteral("NR"), QStringLiteral("NEW REGISTRATION"));
    // Entered under the query name TRANSTYPES, the key by which the boxes' types are found.
    handed.AddLookupItem(params.QueryName, types);
    const TCDVComboItemList* const choices[] = {&handed, nullptr};
    for (const TCDVComboItemList* given : choices) {
        SCOPED_TRACE(given != nullptr ? "lists handed" : "no lists");
        TOptionsHost host = Host();
        host.codeLists = given;
        TfrmOptions dialog(host);
        const TfraOptions& f = *dialog.fraOptions;
        for (QComboBox* box : {f.cbDefaultTranstype, f.mcbDirectImpDefaultTransType}) {
            ASSERT_NE(box, nullptr);
            // With lists there are the empty choice and two types, 3 in all; without them only the
            // empty choice is left.
            EXPECT_EQ(box->count(), given != nullptr ? 3 : 1) << box->objectName().toStdString();
            const int at = box->findText(QStringLiteral("NEW REGISTRATION"));
            EXPECT_EQ(at >= 0, given != nullptr) << box->objectName().toStdString();
            if (at >= 0) {
                // The text shown is the description, while the item's data carries the code NR.
                EXPECT_EQ(box->itemData(at).toString(), QStringLiteral("NR"));
            }
        }
        dialog.btnCancel->click();
    }
}

// A company whose direct-import ids are stored, with or without a DMS id INI made for another company: the Direct
// Import page shows its ids, and Save keeps them and says so.
TEST_F(OptionsDialogTest, TheDirectImportPageShowsTheStoredIdsAndSavesThem)
{
    // The folder may not exist yet, and QFile::open does not create one.
    QDir().mkpath(app->TblsPath());
    QFile list(app->TblsPath() + QStringLiteral("DUQDirectImportExtn.txt"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // This line defines the system SIM, and it has to be on disk before the dialog fills its DMS
    // box.
    list.write("DUQDealImportType=SIM,DUQDealImportDesc=SIMULATED DEALER SYSTEM,Extn=SIM\r\n");
    // Closing flushes the line, so the dialog reads a complete file.
    list.close();
    const QString duq = QStringLiteral("common/XOQKYX/XOCONFIGDUQ.INI");
    // An empty entry stands for no id file at all. The other entry has a section for a different
    // company, which must not hide the ids stored for this one.
    for (const QByteArray& made : {QByteArray(), QByteArray("[OTHER001SIM]\r\nEnt=E2\r\nStore=S2\r\n")}) {
        SCOPED_TRACE(made.isEmpty() ? "no DMS id INI" : "a DMS id INI of another company");
        // Save in the first round creates this file, so it is removed to give each round its own
        // start.
        QFile::remove(scratch.file(duq));
        if (!made.isEmpty())
            scratch.write(duq, made);
        // Replaces the INI after the application has started. The ids stand in the section named
        // by the company's code, and this is the only place they exist for this company before
        // Save.
        scratch.write(QStringLiteral("common/XOQKYX/XOCONFIG.INI"),
                      "[APPLICATION]\r\nActiveCompanyId=2\r\nDUQImportType=D\r\n"
                      "[KEY00002]\r\nDUQIMPDMS=SIM\r\nEnterpriseID=DEMOENT\r\nStoreID=DEMOSTORE\r\n");
        TfrmOptions dialog(Host());
        TfraOptions& f = *dialog.fraOptions;
        EXPECT_EQ(f.cbDMS->currentData().toString(), QStringLiteral("SIM"));
        EXPECT_EQ(f.edEntpriseID->text(), QStringLiteral("DEMOENT"));
        EXPECT_EQ(f.edStoreID->text(), QStringLiteral("DEMOSTORE"));
        TDialogService::Instance().QueueAnswer(mrOk, QStringLiteral("Direct Import Configuration is Saved!"));
        // Save writes at once, independently of OK: the ids are read back below while the dialog
        // is still open, and Cancel comes only afterwards.
        f.btnAddDUQConfgData->click();
        EXPECT_EQ(TDialogService::Instance().PendingAnswers(), 0) << "Save confirmed";
        const kyx::IniFile ids(scratch.file(duq));
        // The section name is the company code followed by the DMS code, here KEY00002 and SIM.
        EXPECT_EQ(ids.readString(u"KEY00002SIM", u"Ent"), QStringLiteral("DEMOENT"));
        EXPECT_EQ(ids.readString(u"KEY00002SIM", u"Store"), QStringLiteral("DEMOSTORE"));
        dialog.btnCancel->click();
    }
}

TEST_F(OptionsDialogTest, OkTellsWhetherTheWebSuiteImportWasChosen)
{
    struct Case {
        const char* name;
        const char* extension;
        bool checked, ok;
        // Three outcomes need telling apart: told yes, told no, and not called. A plain bool could
        // not separate a cancelled dialog from an unchecked box.
        std::optional<bool> told; // nothing: not told at all
    };
    const Case cases[] = {{"ADP, checked", "ADP", true, true, true},
                          {"ADP, unchecked", "ADP", false, true, false},
                          {"another extension, the box disabled", "CSV", true, true, false},
                          {"cancelled", "ADP", true, false, std::nullopt}};
    for (const Case& c : cases) {
        std::optional<bool> told;
        TOptionsHost host = Host();
        // Stays empty unless the dialog calls it, and it is declared afresh each round, so an
        // earlier answer cannot pass for this one.
        host.webSuiteChosen = [&told](bool chosen) { told = chosen; };
        TfrmOptions dialog(host);
        TfraOptions& f = *dialog.fraOptions;
        f.cbImportExtension->setEditText(QLatin1String(c.extension));
        // Setting the text from code does not raise editingFinished, so the signal is sent by hand
        // to make the dialog decide again whether the web-suite box is enabled.
        f.cbImportExtension->lineEdit()->editingFinished();
        // With CSV the box is closed and cannot be checked, as for a clerk, so OK is expected to
        // report false although the row says checked.
        if (f.chkADPWebSuite->isEnabled())
            f.chkADPWebSuite->setChecked(c.checked);
        (c.ok ? dialog.btnOK : dialog.btnCancel)->click();
        EXPECT_EQ(told, c.told) << c.name;
    }
}

} // namespace

// The Station page's grid over a company station table: typed names come out in capitals, a row without a
// terminal id is refused with the reason and stays being edited (OK keeps the dialog open), row 1 keeps its name.
class OptionsStationGridTest : public OptionsDialogTest
{
protected:
    void SetUp() override
    {
        OptionsDialogTest::SetUp();
        // Answers come from the queue, and a message nobody prepared for is collected in
        // unanswered, where the tests look for it at the end.
        svc.SetMode(TDialogService::Mode::Scripted);
        svc.SetUnansweredHandler([this](const QString& what) { unanswered.append(what); });
        // The start may already have opened the company database, and it is opened here only if it
        // did not.
        if (!session.IsOpen(Session::dbCompany)) {
            const QString company = scratch.file(QStringLiteral("company"));
            QDir().mkpath(company);
            session.OpenDatabase(Session::dbCompany, company);
        }
        CreateTable(session, Session::dbCompany, QStringLiteral("STATIONS.DB"),
                    {{QStringLiteral("IvStationIdCode"), ftAutoInc, 0, false},
                     {QStringLiteral("Name"), ftString, 35, false},
                     {QStringLiteral("IvTerminalId"), ftString, 8, false}},
                    {{QString(), QStringLiteral("IvStationIdCode"), ixPrimary | ixUnique}});
        // Row 1 carries the fixed name of the first station, which the rules do not allow to
        // change.
        session.ExecSQL(QStringLiteral("insert into STATIONS.DB (IvStationIdCode, Name, IvTerminalId) values "
                                       "(1, 'THIS STATION', 'T0000001')"),
                        {}, Session::dbCompany);
    }
    void TearDown() override
    {
        // The handler captures this fixture, while the service lives on, so it is taken out before
        // the fixture goes.
        svc.SetUnansweredHandler({});
        OptionsDialogTest::TearDown();
    }
    // Reads the table and not the grid, which shows whether a row was really stored or is only
    // being edited.
    QString stored(const char* sql)
    {
        return session.SelectValue(QString::fromLatin1(sql), {}, Session::dbCompany).toString();
    }
    // Types into the grid's cell as the clerk does: F2 opens the cell, the text, Enter.
    static void typeInto(QTableView* grid, int row, int column, const QString& text)
    {
        // Keys go to the widget with the focus and F2 opens the current cell, so both are set
        // first.
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(row, column));
        QTest::keyClick(grid, Qt::Key_F2);
        QApplication::processEvents();
        // The open editor is a child the grid creates for itself, and it is found as the widget
        // that now has the focus.
        QWidget* editor = QApplication::focusWidget();
        // A failed ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(editor, grid) << "the cell did not open";
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }

    TDialogService& svc = TDialogService::Instance();
    QStringList unanswered;
};

TEST_F(OptionsStationGridTest, NamesInCapitalsTerminalRequiredFirstRowKept)
{
    TfrmOptions dialog(Host());
    dialog.show();
    // Focus and key input need a window that is really on screen, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    TfraOptions& f = *dialog.fraOptions;
    // The grid has to be on the visible page, or it could not take the focus.
    f.pcOptions->setCurrentWidget(f.tsStation);
    f.btnPassword->click();
    f.bgStationType->button(1)->click(); // "Central Title Clerk Wireless Station": stations may be added
    ASSERT_TRUE(f.grbStations->isEnabled());
    ASSERT_TRUE(f.btnAddStation->isEnabled());
    QTableView* grid = f.dbgStations;
    EXPECT_EQ(f.grbStations->findChild<QTableView*>(), grid);

    f.btnAddStation->click();
    EXPECT_TRUE(grid->hasFocus() || grid->isAncestorOf(QApplication::focusWidget())) << "the new row takes the typing";
    // Rows count from 0, so row 1 is the new one below THIS STATION; column 1 is the name and
    // column 2 the terminal id.
    typeInto(grid, 1, 1, QStringLiteral("desk two"));
    EXPECT_EQ(grid->model()->index(1, 1).data().toString(), QStringLiteral("DESK TWO"));
    svc.QueueAnswer(mrOk, QStringLiteral("A terminal ID is required for the purchase order system."));
    dialog.btnOK->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted) << "the refused row keeps the dialog open";
    // Still 1: the refused row exists only in the grid.
    EXPECT_EQ(stored("select count(*) from STATIONS.DB"), QStringLiteral("1"));

    // The same row takes the missing value, which shows that the refusal did not discard it or its
    // name.
    typeInto(grid, 1, 2, QStringLiteral("t0000002"));
    dialog.btnOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The new row got number 2 from the auto-increment key, and its terminal id was turned into
    // capitals like the name.
    EXPECT_EQ(stored("select Name || '/' || IvTerminalId from STATIONS.DB where IvStationIdCode = 2"),
              QStringLiteral("DESK TWO/T0000002"));
    EXPECT_EQ(stored("select Name from STATIONS.DB where IvStationIdCode = 1"), QStringLiteral("THIS STATION"));
    // The one queued refusal was the only message; a second one would be listed here.
    EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join(u'|').toStdString();
}

// "Test Printer" prints the certificate of the test row in the databases the host hands the dialog; without them
// the clerk is told that it could not be printed.
TEST_F(OptionsStationGridTest, TheTestCertificateComesFromTheDatabasesTheHostHands)
{
    CreateTable(session, Session::dbCompany, QStringLiteral("RegtTest.db"),
                {{QStringLiteral("ID"), ftAutoInc, 0, false},
                 {QStringLiteral("Control"), ftString, 20, false},
                 {QStringLiteral("TransactionStatus"), ftString, 1, false}},
                {{QString(), QStringLiteral("ID"), ixPrimary | ixUnique}});
    // Notes the test rows as they stand while the certificate prints.
    struct TSeeingReports : IReportService {
        // Called from inside executeReport, because the test row is there only while the report
        // runs.
        std::function<QString()> rows;
        QStringList printed;
        void setReportSource(TReportSource) override {}
        TReportReturnStatus executeReport(TReportType, const QStringList& keys, const QStringList*, TReportDestination,
                                          int, int, int, QWidget*) override
        {
            // Keeps the keys asked for and the rows found, in one text.
            printed << keys.join(u',') + QLatin1Char(' ') + rows();
            return rsSuccessful;
        }
        TDealerInfo dealerInfo() const override { return {}; }
    };
    for (const bool handed : {true, false}) {
        SCOPED_TRACE(handed ? "databases handed" : "none handed");
        TSeeingReports reports;
        reports.rows = [this] { return stored("select Control || '/' || TransactionStatus from RegtTest"); };
        TOptionsHost host = Host();
        // Only the dialog loses the session; the test keeps its own to look at the table.
        if (!handed)
            host.session = nullptr;
        TfrmOptions dialog(host, &reports);
        if (!handed)
            svc.QueueAnswer(mrOk, QStringLiteral("The test certificate could not be printed."));
        dialog.fraOptions->btnTest->click();
        // The first TEST is the key handed to the report; TEST/T after the space is the row's
        // control and status, read while printing.
        EXPECT_EQ(reports.printed, handed ? QStringList{QStringLiteral("TEST TEST/T")} : QStringList{});
        EXPECT_EQ(svc.PendingAnswers(), 0);
        // The test row is gone after printing, and when nothing was handed none was left either.
        EXPECT_EQ(stored("select count(*) from RegtTest"), QStringLiteral("0"));
    }
    EXPECT_TRUE(unanswered.isEmpty()) << unanswered.join(u'|').toStdString();
}

// The General page keeps every control, its caption, its label and its place in the tab order.
TEST_F(OptionsDialogTest, TheGeneralPageKeepsItsControlsInTabOrder)
{
    TfrmOptions dialog(Host());
    QWidget& page = *dialog.fraOptions->tsGeneral;
    // Each entry is the object name, with the caption in quotes for buttons. The doubled ampersand
    // in the last one is Qt's way to show a single one, and the two entries without a caption are
    // scroll buttons.
    const QStringList focusOrder = {"chkHoverHelp 'Turn on Hover Help'",
                                    "chkShowFeeChange 'Show Fee Change'",
                                    "chkFileImport 'File Import'",
                                    "chkDirectImport 'Direct Import'",
                                    "pcImport",
                                    "ScrollLeftButton ''",
                                    "ScrollRightButton ''",
                                    "cbImportExtension",
                                    "cbDefaultTranstype",
                                    "edtImportXMLFile",
                                    "btnBrowseXML 'Browse...'",
                                    "edtImportXSLTFile",
                                    "btnBrowseXSLT 'Browse...'",
                                    "edtImportDirectory",
                                    "btnBrowseDir 'Browse...'",
                                    "chkADPWebSuite 'ADP Web Suite Import'",
                                    "chkXMLLogging 'XML Logging'",
                                    "chkShowImportReg 'Show Import Registration List'",
                                    "ChkRetainDeal 'Retain Deals'",
                                    "cbCompany",
                                    "cbDMS",
                                    "edEntpriseID",
                                    "edStoreID",
                                    "mcbDirectImpDefaultTransType",
                                    "mcbImportBy",
                                    "CashPrice 'Cash Price'",
                                    "TotalTaxableFees 'Total Taxable Fees'",
                                    "Tax1Base 'Tax 1 Base'",
                                    "TotalTrades 'Total Trades'",
                                    "Odometer 'Odometer Value'",
                                    "btnAddDUQConfgData 'Save'",
                                    "btnDelDUQConfgData 'Delete'",
                                    "DPDBox",
                                    "DPTBox",
                                    "BackupCombo",
                                    "CompletedCombo",
                                    "ReportsCombo",
                                    "InquiryCombo",
                                    "cbxAccounting",
                                    "rbAcctInterface0 'None'",
                                    "rbAcctInterface1 'ADP Accounting Interface'",
                                    "rbAcctInterface2 'R&&R Accounting Interface'"};
    // Each entry is the label's text, then ":>" or the like, then the control its shortcut leads
    // to, so a label tied to the wrong box shows as a changed line.
    const QStringList labels = {"Company :>cbCompany",
                                "DMS :>cbDMS",
                                "Enterprise ID :>edEntpriseID",
                                "Store ID:>edStoreID",
                                "Default Import Type:>mcbDirectImpDefaultTransType",
                                "Import By:>mcbImportBy",
                                "Import Extension:>cbImportExtension",
                                "Default Import Type:>cbDefaultTranstype",
                                "Daily Processing Date:>DPDBox",
                                "Daily Processing Time:>DPTBox",
                                "Backups:>BackupCombo",
                                "Completed:>CompletedCombo",
                                "Reports:>ReportsCombo",
                                "Inquiry:>InquiryCombo",
                                "Accounting:>cbxAccounting"};
    // Joined, so that a difference past the first few names is printed whole.
    EXPECT_EQ(guitest::FocusOrder(page).join(u'\n').toStdString(), focusOrder.join(u'\n').toStdString());
    EXPECT_EQ(guitest::LabelBuddies(page).join(u'\n').toStdString(), labels.join(u'\n').toStdString());
}
