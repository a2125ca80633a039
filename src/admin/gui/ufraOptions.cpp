/*
 * Builds the tabbed options pages, fills them from the stored settings and writes back what the
 * clerk changed. The constructor builds the controls first and then calls Load, which keeps the
 * stored values in m_loaded as the baseline for later rules and for saving. SaveSettings checks
 * the input, posts the hosted pages and a pending station, runs the writes held back, and then
 * hands the baseline and the result of Edited to SaveOptions. The same frame serves the options
 * dialog and the welcome wizard; in the wizard the hosted pages are left out and immediate writes
 * wait in m_waiting until SaveSettings. The printer choices go their own way, through the
 * workstation's printer settings.
 */
#include "admin/gui/ufraOptions.h"

#include "Lib/validation/CDVComboItems.h"
#include "admin/options/OptionsRules.h"
#include "admin/session/uStations.h"
#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "platform/ui/DialogService.h"
#include "platform/report/PrintSpooler.h"
#include "reports/cKYXPrinters.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <exception>

using namespace kyx::options;

namespace
{

// The choices of the five editable retention boxes. LoadGeneral turns the stored texts into
// numbers with toInt, which gives 0 for an empty or non-numeric text; only the inquiry list has an
// entry for 0.
const QList<int> kBackupItems = {30, 60, 90, 120, 150};
const QList<int> kCompletedItems = {30, 60, 90, 120, 150};
const QList<int> kReportsItems = {30, 60, 90, 120};
const QList<int> kInquiryItems = {0, 5, 10, 15, 20, 25, 30, 60, 90, 120, 150};
const QList<int> kAccountingItems = {10, 15, 20, 25, 30, 35, 40, 45};

// Hands back the widget with its own type, so that creating, naming and assigning a control fit in
// one expression.
template <class W> W* Named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QCheckBox* Check(const char* name, const char* caption)
{
    return Named(new QCheckBox(QLatin1String(caption)), name);
}

QComboBox* Combo(const char* name, bool editable = false)
{
    auto* box = Named(new QComboBox, name);
    box->setEditable(editable);
    return box;
}

// RetentionBox decides which items are shown and which one is selected. When it selects none, the
// edit text is emptied as well, so that the box does not show a value that was not chosen.
void FillRetention(QComboBox* box, const QList<int>& items, int stored)
{
    const TRetentionBox r = RetentionBox(items, stored);
    box->clear();
    box->addItems(r.items);
    box->setCurrentIndex(r.selected);
    if (r.selected < 0)
        box->setEditText(QString());
}

// "code=description" items of a validation list, shown by their description, the code kept as item data.
void FillCodeList(QComboBox* box, const TCDVComboItemList* lists, const QString& listName)
{
    // The blank first item carries an empty code and stands for no choice. It is there even
    // without lists, so SelectCode always has an item 0 to fall back on.
    box->clear();
    box->addItem(QString(), QString());
    if (lists == nullptr)
        return;
    if (const TCDVComboItem* list = lists->LookupListByName(listName))
        for (int i = 0; i < list->Count(); ++i)
            box->addItem(list->DescList().value(i), list->CodeList().value(i));
}

void SelectCode(QComboBox* box, const QString& code)
{
    // findData gives -1 for a code the list does not have, and the lower bound of 0 turns that
    // into the blank first item.
    box->setCurrentIndex(std::max(0, box->findData(code)));
}

QString CodeOf(const QComboBox* box)
{
    return box->currentData().toString();
}

void FillPrinters(QComboBox* box, const QString& current)
{
    box->clear();
    box->addItems(QPrinterInfo::availablePrinterNames());
    if (!current.isEmpty() && box->findText(current) < 0)
        box->addItem(current); // a vanished printer stays shown so that saving does not change it
    box->setCurrentText(current);
}

// The printer's trays after a first item that lets the printer choose; the stored position when it is listed.
void FillPapers(QComboBox* box, const QString& printer, int paperIndex)
{
    // Item 0 is the automatic choice, so tray positions count from 1. With three trays the box has
    // four items: a stored 3 selects the last tray, while a stored 4 falls back to 0.
    box->clear();
    box->addItem(QStringLiteral("Automatically Select"));
    if (!printer.isEmpty())
        box->addItems(kyx::report::Spooler().InputSlots(printer));
    box->setCurrentIndex(paperIndex > 0 && paperIndex < box->count() ? paperIndex : 0);
}

// Written when the clerk chose another tray, so that an untouched page leaves the printer INI alone.
void SavePaper(TKYXPrinterSetting& setting, const QComboBox* box)
{
    // A box without a selection reports -1, which counts as the automatic choice at 0. Name and
    // position are written together so that they describe the same tray.
    const int index = std::max(0, box->currentIndex());
    if (index == setting.GetPaperIndex())
        return;
    setting.SetPaperBinName(box->currentText());
    setting.SetPaperIndex(index);
}

} // namespace

// The four own pages must exist before Load, which fills controls on each of them. The application
// may be missing: the pages are still built and Load then shows default values.
TfraOptions::TfraOptions(TOptionsHost host, bool inWelcome, QWidget* parent)
    : QWidget(parent), m_host(std::move(host)), m_inWelcome(inWelcome)
{
    setObjectName(QStringLiteral("fraOptions"));
    if (App() != nullptr)
        m_regtSteps = App()->RegtSteps();
    pcOptions = Named(new QTabWidget, "pcOptions");
    tsGeneral = Named(BuildGeneral(), "tsGeneral");
    tsPrinter = Named(BuildPrinter(), "tsPrinter");
    tsForms = Named(BuildForms(), "tsForms");
    tsStation = Named(BuildStation(), "tsStation");
    pcOptions->addTab(tsGeneral, QStringLiteral("&General"));
    pcOptions->addTab(tsPrinter, QStringLiteral("&Printer"));
    pcOptions->addTab(tsForms, QStringLiteral("&Forms"));
    pcOptions->addTab(tsStation, QStringLiteral("&Station"));
    // The wizard walks only the frame's own pages, so the hosted ones are not made there. Code
    // that uses those page pointers checks them for null.
    if (!m_inWelcome)
        AddHostedPages();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pcOptions);
    Load();
}

TfraOptions::~TfraOptions()
{
    // The focus moves while the children go, after the station table has gone.
    disconnect(m_focusWatch);
}

// Each hosted page comes from a function the host supplies; an empty function gives no tab and a
// null pointer. The page gets pcOptions as its parent, which then owns it. In the captions a
// single ampersand marks the shortcut letter and a doubled one shows as an ampersand.
void TfraOptions::AddHostedPages()
{
    const auto add = [this](const std::function<QWidget*(QWidget*)>& make, const char* name, const char* caption) {
        if (!make)
            return static_cast<QWidget*>(nullptr);
        QWidget* page = Named(make(pcOptions), name);
        pcOptions->addTab(page, QLatin1String(caption));
        return page;
    };
    tsAWS = add(m_host.webSuitePage, "tsAWS", "ADP &Web Suite");
    tsADP = add(m_host.adpPage, "tsADP", "&ADP Accounting");
    tsRR = add(m_host.rrPage, "tsRR", "&R&&R Accounting");
}

QWidget* TfraOptions::BuildGeneral()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    chkHoverHelp = Check("chkHoverHelp", "Turn on Hover Help");
    chkShowFeeChange = Check("chkShowFeeChange", "Show Fee Change");
    top->addWidget(chkHoverHelp);
    top->addWidget(chkShowFeeChange);
    top->addStretch(1);
    layout->addLayout(top);
    layout->addWidget(BuildImportChoice());
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(BuildDaily());
    bottom->addWidget(BuildAcctInterface());
    layout->addLayout(bottom);
    layout->addStretch(1);
    return page;
}

// File or direct import, each with its page of settings.
QGroupBox* TfraOptions::BuildImportChoice()
{
    auto* import = Named(new QGroupBox(QStringLiteral("Import/Export")), "grbImport");
    auto* importLayout = new QVBoxLayout(import);
    auto* choice = new QHBoxLayout;
    chkFileImport = Named(new QRadioButton(QStringLiteral("File Import")), "chkFileImport");
    chkDirectImport = Named(new QRadioButton(QStringLiteral("Direct Import")), "chkDirectImport");
    choice->addWidget(chkFileImport);
    choice->addWidget(chkDirectImport);
    choice->addStretch(1);
    importLayout->addLayout(choice);
    pcImport = Named(new QTabWidget, "pcImport");
    pcImport->addTab(BuildFileImport(), QStringLiteral("File Import"));
    pcImport->addTab(BuildDirectImport(), QStringLiteral("Direct Import"));
    importLayout->addWidget(pcImport);
    // toggled comes from the button going off as well as from the one going on, and only the
    // latter may turn the page. Edited takes the import type from these radio buttons, not from
    // the tab in front.
    connect(chkFileImport, &QRadioButton::toggled, this, [this](bool on) { if (on) pcImport->setCurrentIndex(0); });
    connect(chkDirectImport, &QRadioButton::toggled, this, [this](bool on) { if (on) pcImport->setCurrentIndex(1); });
    return import;
}

QGroupBox* TfraOptions::BuildAcctInterface()
{
    grbAcctInterface = Named(new QGroupBox(QStringLiteral("Accounting Interface")), "grbAcctInterface");
    auto* acct = new QVBoxLayout(grbAcctInterface);
    // The button ids 0, 1 and 2 are the accounting interface values themselves: LoadGeneral finds
    // the button by the stored value, Edited stores the checked id, and ShowDependentPages tests
    // for 1 and 2. Changing the order of the captions would change the meaning of stored settings.
    rgAcctInterface = new QButtonGroup(this);
    const char* captions[] = {"None", "ADP Accounting Interface", "R&&R Accounting Interface"};
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(QLatin1String(captions[i]));
        radio->setObjectName(QStringLiteral("rbAcctInterface%1").arg(i));
        rgAcctInterface->addButton(radio, i);
        acct->addWidget(radio);
    }
    // idClicked answers only to a click, so the setChecked in LoadGeneral does not write the
    // setting again.
    connect(rgAcctInterface, &QButtonGroup::idClicked, this, [this](int id) { AcctInterfaceClicked(id); });
    return grbAcctInterface;
}

QWidget* TfraOptions::BuildFileImport()
{
    auto* page = Named(new QWidget, "tsFileImport");
    auto* form = new QFormLayout(page);
    cbImportExtension = Combo("cbImportExtension", true);
    cbDefaultTranstype = Combo("cbDefaultTranstype");
    // Paths keep the case typed: the file system tells names apart by it.
    edtImportXMLFile = Named(new QLineEdit, "edtImportXMLFile");
    edtImportXSLTFile = Named(new QLineEdit, "edtImportXSLTFile");
    edtImportDirectory = Named(new QLineEdit, "edtImportDirectory");
    form->addRow(QStringLiteral("Import Extension:"), cbImportExtension);
    form->addRow(QStringLiteral("Default Import Type:"), cbDefaultTranstype);
    form->addRow(QStringLiteral("Text to XML Mapping File:"),
                 PathWithBrowse(edtImportXMLFile, "btnBrowseXML", [this] { BrowseMapping(edtImportXMLFile, false); }));
    form->addRow(QStringLiteral("XSLT Mapping File:"),
                 PathWithBrowse(edtImportXSLTFile, "btnBrowseXSLT", [this] { BrowseMapping(edtImportXSLTFile, true); }));
    form->addRow(QStringLiteral("Import Directory:"),
                 PathWithBrowse(edtImportDirectory, "btnBrowseDir", [this] { BrowseImportDir(); }));
    auto* checks = new QHBoxLayout;
    chkADPWebSuite = Check("chkADPWebSuite", "ADP Web Suite Import");
    chkXMLLogging = Check("chkXMLLogging", "XML Logging");
    chkShowImportReg = Check("chkShowImportReg", "Show Import Registration List");
    ChkRetainDeal = Check("ChkRetainDeal", "Retain Deals");
    for (QCheckBox* box : {chkADPWebSuite, chkXMLLogging, chkShowImportReg, ChkRetainDeal})
        checks->addWidget(box);
    form->addRow(checks);
    // Comes last because it connects the boxes made above.
    ConnectFileImport();
    return page;
}

// Puts the edit and its Browse button in one row, with the edit taking the spare width. The action
// runs at the click, so it works with the text the edit holds then.
QHBoxLayout* TfraOptions::PathWithBrowse(QLineEdit* edit, const char* name, std::function<void()> browse)
{
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    auto* button = Named(new QPushButton(QStringLiteral("Browse...")), name);
    connect(button, &QPushButton::clicked, this, std::move(browse));
    row->addWidget(button);
    return row;
}

// The extension in capitals as typed, and what it and the mapping files turn on and off.
void TfraOptions::ConnectFileImport()
{
    // Typing and leaving the box, or picking from its list, both end in ExtensionLeft. When both
    // signals come for one change the second finds the text already remembered and clears nothing.
    connect(cbImportExtension->lineEdit(), &QLineEdit::editingFinished, this, [this] { ExtensionLeft(); });
    connect(cbImportExtension, &QComboBox::textActivated, this, [this] { ExtensionLeft(); });
    // Setting the text in capitals raises this signal again. Typing "abc" sets "ABC", and the
    // nested call finds nothing left to change, which ends the recursion.
    connect(cbImportExtension, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (text != text.toUpper())
            cbImportExtension->setEditText(text.toUpper());
        chkADPWebSuite->setEnabled(WebSuiteBoxEnabled(text));
        ShowDependentPages();
    });
    // editingFinished comes when the clerk leaves the edit or presses Enter, not from setText.
    // Code that fills the XSLT box itself therefore has to call ApplyImportEnabling on its own, as
    // BrowseMapping does.
    connect(edtImportXSLTFile, &QLineEdit::editingFinished, this, [this] { ApplyImportEnabling(); });
    connect(edtImportXMLFile, &QLineEdit::editingFinished, this, [this] { ApplyImportEnabling(); });
    // Retaining deals depends on the registration list. Turning the list off clears and closes the
    // retain box; turning it on again brings back the value last loaded or saved, not a tick made
    // in between.
    connect(chkShowImportReg, &QCheckBox::clicked, this, [this](bool on) {
        ChkRetainDeal->setEnabled(on);
        ChkRetainDeal->setChecked(on && m_loaded.retainDeals);
    });
    // The page is made visible before the frame moves to it. Unticking only hides it.
    connect(chkADPWebSuite, &QCheckBox::clicked, this, [this](bool on) {
        ShowDependentPages();
        if (on && tsAWS != nullptr)
            pcOptions->setCurrentWidget(tsAWS);
    });
}

// The date is for display: its box is closed and Edited does not read it, so the loaded date
// passes through a save unchanged. The retention boxes are editable, and Edited takes their text
// as it stands.
QWidget* TfraOptions::BuildDaily()
{
    auto* group = Named(new QGroupBox(QStringLiteral("Daily Processing")), "grbDailyProcessing");
    auto* form = new QFormLayout(group);
    DPDBox = Named(new QLineEdit, "DPDBox");
    DPDBox->setEnabled(false);
    DPTBox = Named(new QLineEdit, "DPTBox");
    // Hours, minutes and AM or PM in capitals ("A" is a letter position of a Qt mask).
    DPTBox->setInputMask(QStringLiteral("09:99 >AA"));
    // An empty problem text means that the time is acceptable. While Load fills the boxes
    // m_filling keeps the message away, since the clerk has typed nothing yet.
    connect(DPTBox, &QLineEdit::editingFinished, this, [this] {
        const QString problem = DailyTimeProblem(DPTBox->text());
        if (!problem.isEmpty() && !m_filling) {
            MessageDlg(problem, mtError, mbOK);
            DPTBox->setFocus();
        }
    });
    BackupCombo = Combo("BackupCombo", true);
    CompletedCombo = Combo("CompletedCombo", true);
    ReportsCombo = Combo("ReportsCombo", true);
    InquiryCombo = Combo("InquiryCombo", true);
    cbxAccounting = Combo("cbxAccounting", true);
    form->addRow(QStringLiteral("Daily Processing Date:"), DPDBox);
    form->addRow(QStringLiteral("Daily Processing Time:"), DPTBox);
    form->addRow(QStringLiteral("Backups:"), BackupCombo);
    form->addRow(QStringLiteral("Completed:"), CompletedCombo);
    form->addRow(QStringLiteral("Reports:"), ReportsCombo);
    form->addRow(QStringLiteral("Inquiry:"), InquiryCombo);
    form->addRow(QStringLiteral("Accounting:"), cbxAccounting);
    return group;
}

QWidget* TfraOptions::BuildPrinter()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* reports = Named(new QGroupBox(QStringLiteral("Reports Printer")), "grbReportPrinter");
    auto* reportForm = new QFormLayout(reports);
    cbReportPrinter = Combo("cbReportPrinter");
    reportForm->addRow(QStringLiteral("Printer:"), cbReportPrinter);
    cbRptPrinterPaper = Combo("cbRptPrinterPaper");
    reportForm->addRow(QStringLiteral("Paper:"), cbRptPrinterPaper);
    grbCertificatePrinter = Named(new QGroupBox(QStringLiteral("Certificate Printer")), "grbCertificatePrinter");
    auto* certForm = new QFormLayout(grbCertificatePrinter);
    cbCertificatePrinter = Combo("cbCertificatePrinter");
    certForm->addRow(QStringLiteral("Printer:"), cbCertificatePrinter);
    cbCertificatePrinterPaper = Combo("cbCertificatePrinterPaper");
    certForm->addRow(QStringLiteral("Paper:"), cbCertificatePrinterPaper);
    // Another printer has other trays.
    connect(cbReportPrinter, &QComboBox::currentTextChanged, this,
            [this](const QString& printer) { FillPapers(cbRptPrinterPaper, printer, 0); });
    connect(cbCertificatePrinter, &QComboBox::currentTextChanged, this,
            [this](const QString& printer) { FillPapers(cbCertificatePrinterPaper, printer, 0); });
    btnTest = Named(new QPushButton(QStringLiteral("Test Printer")), "btnTest");
    // The dialog binds it; the wizard has no company to print a certificate for yet.
    btnTest->setEnabled(!m_inWelcome);
    certForm->addRow(QString(), btnTest);
    layout->addWidget(reports);
    layout->addWidget(grbCertificatePrinter);
    layout->addStretch(1);
    return page;
}

QWidget* TfraOptions::BuildForms()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    // The spin box pointer comes in by reference because the helper creates the box and stores it
    // in the member named by the caller.
    const auto row = [form](QCheckBox* box, QSpinBox*& spin, const char* spinName) {
        spin = Named(new QSpinBox, spinName);
        // The box holds every copy count within 1 to 10: a stored 0 shows as 1 and a stored 12 as
        // 10.
        spin->setRange(1, 10);
        auto* line = new QHBoxLayout;
        line->addWidget(box);
        line->addWidget(new QLabel(QStringLiteral("Copies:")));
        line->addWidget(spin);
        line->addStretch(1);
        form->addRow(line);
        // toggled comes only when the tick changes. A box that is already unticked when Load
        // unticks it sends nothing, so Load sets the state of the spin boxes itself.
        QObject::connect(box, &QCheckBox::toggled, spin, &QSpinBox::setEnabled);
    };
    cbxPrintPullTicket = Check("cbxPrintPullTicket", "Print Pull Ticket");
    cbxBundle = Check("cbxBundle", "Bundle Reports");
    cbxDupCert = Check("cbxDupCert", "Print Dup Cert ( Plain Paper )");
    row(cbxPrintPullTicket, spinPullTicketCopies, "spinPullTicketCopies");
    row(cbxBundle, spinBundle, "spinBundle");
    row(cbxDupCert, spinDupCert, "spinDupCert");
    return page;
}

// Without the workstation's printer settings there is no choice to show or keep: the boxes are closed and OK
// writes no printer.
void TfraOptions::LoadPrinters()
{
    // Printer 1 is the one for reports and printer 2 the one for certificates. The names read here
    // are kept so that SavePrinters can tell whether the clerk chose another.
    const TKYXPrinters* printers = m_host.printers;
    m_reportPrinter = printers != nullptr ? printers->KYXPrinter(1).GetPrinterName() : QString();
    m_certificatePrinter = printers != nullptr ? printers->KYXPrinter(2).GetPrinterName() : QString();
    FillPrinters(cbReportPrinter, m_reportPrinter);
    FillPrinters(cbCertificatePrinter, m_certificatePrinter);
    // The trays must be filled after the printers: a change of printer text makes the connected
    // handler refill them with the automatic choice, which would wipe out a stored position
    // selected earlier.
    FillPapers(cbRptPrinterPaper, cbReportPrinter->currentText(),
               printers != nullptr ? printers->KYXPrinter(1).GetPaperIndex() : 0);
    FillPapers(cbCertificatePrinterPaper, cbCertificatePrinter->currentText(),
               printers != nullptr ? printers->KYXPrinter(2).GetPaperIndex() : 0);
    for (QComboBox* box : {cbReportPrinter, cbCertificatePrinter, cbRptPrinterPaper, cbCertificatePrinterPaper})
        box->setEnabled(printers != nullptr);
}

// A printer is written when the clerk chose another, so that an untouched page leaves the printer INI alone.
void TfraOptions::SavePrinters()
{
    // Without printer settings the boxes are closed and there is nowhere to write to.
    if (m_host.printers == nullptr)
        return;
    TKYXPrinterSetting reportPrinter = m_host.printers->KYXPrinter(1);
    TKYXPrinterSetting certificatePrinter = m_host.printers->KYXPrinter(2);
    if (cbReportPrinter->currentText() != m_reportPrinter)
        reportPrinter.SetPrinterName(cbReportPrinter->currentText());
    if (cbCertificatePrinter->currentText() != m_certificatePrinter)
        certificatePrinter.SetPrinterName(cbCertificatePrinter->currentText());
    SavePaper(reportPrinter, cbRptPrinterPaper);
    SavePaper(certificatePrinter, cbCertificatePrinterPaper);
}

// Fills the pages from one reading of the settings. m_filling stays set until the station page is
// loaded too, so that handlers that check it can tell filling from typing.
void TfraOptions::Load()
{
    m_filling = true;
    TCustomKYXApplication* app = App();
    // Without an application the pages show the defaults of a fresh TOptionsValues.
    m_loaded = app != nullptr ? LoadOptions(*app) : TOptionsValues{};
    LoadGeneral();
    LoadPrinters();
    const bool dldvOrSupport = m_loaded.stationType == stDLDV || m_loaded.stationType == stSupport;
    grbCertificatePrinter->setVisible(!dldvOrSupport);
    // A DLDV or support station has no general or forms settings of its own.
    pcOptions->setTabVisible(pcOptions->indexOf(tsGeneral), !dldvOrSupport);
    pcOptions->setTabVisible(pcOptions->indexOf(tsForms), !dldvOrSupport);
    // The first page in front must be one that is visible, so a station whose general page is
    // hidden opens on the printers.
    pcOptions->setCurrentWidget(dldvOrSupport ? tsPrinter : tsGeneral);
    cbxPrintPullTicket->setChecked(m_loaded.pullTicketPrint);
    spinPullTicketCopies->setValue(m_loaded.pullTicketCopies);
    spinPullTicketCopies->setEnabled(m_loaded.pullTicketPrint);
    // The bundle box stays ticked and closed, so on this row only the number of copies can be
    // changed.
    cbxBundle->setChecked(true);
    cbxBundle->setEnabled(false);
    spinBundle->setValue(m_loaded.bundleCopies);
    cbxDupCert->setChecked(m_loaded.reportPrinterDupCert);
    spinDupCert->setValue(m_loaded.dupCertCopies);
    spinDupCert->setEnabled(m_loaded.reportPrinterDupCert);
    LoadStation();
    m_filling = false;
}

void TfraOptions::LoadGeneral()
{
    TCustomKYXApplication* app = App();
    chkHoverHelp->setChecked(m_loaded.hoverHelp);
    chkShowFeeChange->setChecked(m_loaded.showFeeChange);
    cbImportExtension->clear();
    if (app != nullptr)
        cbImportExtension->addItems(ImportExtensions(app->ImportPath(), app->StateCode()));
    // An extension that is not in the list gives index -1. Setting the edit text afterwards shows
    // it all the same, so a stored value is not lost just because the list lacks it.
    cbImportExtension->setCurrentIndex(cbImportExtension->findText(m_loaded.importExtension, Qt::MatchExactly));
    cbImportExtension->setEditText(m_loaded.importExtension);
    // ExtensionLeft compares with this text and clears the mapping files only when the box differs
    // from it.
    m_lastExtension = m_loaded.importExtension;
    FillCodeList(cbDefaultTranstype, m_host.codeLists, QStringLiteral("TRANSTYPES"));
    FillCodeList(mcbDirectImpDefaultTransType, m_host.codeLists, QStringLiteral("TRANSTYPES"));
    // Must follow the filling of the list, since the code is looked up among the item data.
    SelectCode(cbDefaultTranstype, m_loaded.importType);
    chkADPWebSuite->setChecked(m_loaded.adpWebSuite);
    chkADPWebSuite->setEnabled(WebSuiteBoxEnabled(m_loaded.importExtension));
    edtImportDirectory->setText(m_loaded.importDir);
    edtImportXMLFile->setText(m_loaded.importXMLFile);
    edtImportXSLTFile->setText(m_loaded.importXSLTFile);
    chkFileImport->setChecked(m_loaded.importDUQType == QLatin1String("F"));
    chkDirectImport->setChecked(m_loaded.importDUQType == QLatin1String("D"));
    // The page is set directly because a radio button whose state did not change sends no toggled
    // signal. Without a direct import the file page is in front.
    pcImport->setCurrentIndex(chkDirectImport->isChecked() ? 1 : 0);
    LoadCompanies();
    // The C locale keeps the digits and slashes the same whatever the workstation's regional
    // settings are.
    DPDBox->setText(QLocale::c().toString(m_loaded.dailyProcessing.date(), QStringLiteral("MM/dd/yyyy")));
    DPTBox->setText(m_loaded.dailyTimeText);
    FillRetention(BackupCombo, kBackupItems, m_loaded.filePurge.toInt());
    FillRetention(CompletedCombo, kCompletedItems, m_loaded.regPurge.toInt());
    FillRetention(ReportsCombo, kReportsItems, m_loaded.reportsPurge.toInt());
    FillRetention(InquiryCombo, kInquiryItems, m_loaded.inquiryPurge.toInt());
    FillRetention(cbxAccounting, kAccountingItems, m_loaded.acctPurge.toInt());
    // A stored value outside 0 to 2 has no button, so none is ticked here; Edited then turns the
    // missing selection into 0.
    if (QAbstractButton* radio = rgAcctInterface->button(m_loaded.acctInterface))
        radio->setChecked(true);
    grbAcctInterface->setVisible(!m_inWelcome);
    // These two work from the state of the controls set above, so they come after the filling.
    ShowDependentPages();
    ApplyImportEnabling();
}

// The mapping files belong to one extension. Going from "TXT" to "CSV" empties both paths, while
// leaving the box with "TXT" still in it keeps them.
void TfraOptions::ExtensionLeft()
{
    const QString text = cbImportExtension->currentText();
    if (text != m_lastExtension) {
        edtImportXMLFile->clear();
        edtImportXSLTFile->clear();
    }
    m_lastExtension = text;
    ApplyImportEnabling();
}

// Works out the logging, list and retain boxes from the XSLT path and the loaded settings, not
// from the present ticks, so each call replaces ticks made since. The arguments go by position,
// and the last one is the loaded retain setting reversed.
void TfraOptions::ApplyImportEnabling()
{
    const TImportControls c = ImportControls({edtImportXSLTFile->isEnabled(), edtImportXSLTFile->text(),
                                              m_loaded.importXMLLogging, m_loaded.importDialogSetting,
                                              !m_loaded.retainDeals});
    chkXMLLogging->setEnabled(c.xmlLoggingEnabled);
    chkXMLLogging->setChecked(c.xmlLoggingChecked);
    // setChecked sends no clicked signal, so the handler that ties the retain box to the list does
    // not run here. That is why the retain box gets its state directly below.
    chkShowImportReg->setEnabled(c.showListEnabled);
    chkShowImportReg->setChecked(c.showListChecked);
    ChkRetainDeal->setEnabled(c.retainEnabled);
    ChkRetainDeal->setChecked(c.retainChecked);
}

// Without a ticked button the id is -1 and both accounting pages are hidden. The web page needs
// its box both open and ticked: a tick left in a closed box counts as off, as it does in
// SaveSettings.
void TfraOptions::ShowDependentPages()
{
    const int acct = rgAcctInterface->checkedId();
    const auto show = [this](QWidget* page, bool visible) {
        if (page != nullptr)
            pcOptions->setTabVisible(pcOptions->indexOf(page), visible);
    };
    show(tsAWS, chkADPWebSuite->isEnabled() && chkADPWebSuite->isChecked());
    show(tsADP, acct == 1);
    show(tsRR, acct == 2);
}

// The tabs are shown or hidden first, so that the page moved to is already visible. Outside the
// wizard the choice is stored at the click and does not wait for SaveSettings.
void TfraOptions::AcctInterfaceClicked(int index)
{
    ShowDependentPages();
    if (index == 1 && tsADP != nullptr)
        pcOptions->setCurrentWidget(tsADP);
    if (index == 2 && tsRR != nullptr)
        pcOptions->setCurrentWidget(tsRR);
    // The index is captured by value because in the wizard this runs long after the click. The
    // setting is written before the accounting button is refreshed.
    WriteNow([this, index] {
        if (App() != nullptr)
            App()->SetAcctInterface(index);
        if (index == 0 && m_host.interfacesOff)
            m_host.interfacesOff();
        if (m_host.refreshAccountingButton)
            m_host.refreshAccountingButton();
    });
}

// In the wizard the writes are held back until SaveSettings, so a cancelled wizard makes none of
// them. They run in the order they were queued: after a click on 1 and then on 0, both run and 0
// is what remains.
void TfraOptions::WriteNow(std::function<void()> write)
{
    if (m_inWelcome)
        m_waiting.push_back(std::move(write));
    else
        write();
}

void TfraOptions::BrowseImportDir()
{
    // A folder that no longer exists would be a poor place to start, so the program's current
    // directory takes its place.
    const QString start = QDir(edtImportDirectory->text()).exists() ? edtImportDirectory->text() : QDir::currentPath();
    const QString chosen = AskFolderName(this, QStringLiteral("Import Directory"), start);
    // The path is kept with a slash at its end: "/data/in" becomes "/data/in/", while "/" stays as
    // it is. An empty answer means cancelled and leaves the box alone.
    if (!chosen.isEmpty())
        edtImportDirectory->setText(chosen.endsWith(QLatin1Char('/')) ? chosen : chosen + QLatin1Char('/'));
}

// Picks the mapping file for the extension now in the box, which goes into both the file filter
// and the title. With the extension "TXT" the XSLT filter is "*TXT.xslt".
void TfraOptions::BrowseMapping(QLineEdit* box, bool xslt)
{
    const QString ext = cbImportExtension->currentText();
    // Cuts off the last part of the path: "/maps/a.xslt" starts in "/maps". An empty box or a bare
    // file name leaves nothing, and the import path is used instead.
    QString start = box->text().section(QLatin1Char('/'), 0, -2);
    if (start.isEmpty() && App() != nullptr)
        start = App()->ImportPath();
    QDir().mkpath(start);
    const QString filter = xslt ? QStringLiteral("mapForce XSLT mapping (*%1.xslt)").arg(ext)
                                : QStringLiteral("xmlLinguist XLM mapping (*%1.ltm)").arg(ext);
    const QString title = QStringLiteral("Select %1 %2 Mapping file").arg(ext, xslt ? QStringLiteral("XSLT") : QStringLiteral("XML"));
    const QString chosen = AskOpenFileName(this, title, start, filter);
    if (chosen.isEmpty())
        return;
    box->setText(chosen);
    // Only the XSLT path is an input of ImportControls, so choosing the other mapping file needs
    // no new calculation.
    if (xslt)
        ApplyImportEnabling();
}

// Starts from the loaded values so that fields without a control here, or with one that is only
// shown, keep what was stored. It only reads the controls; writing is left to SaveSettings.
kyx::options::TOptionsValues TfraOptions::Edited() const
{
    TOptionsValues v = m_loaded;
    v.hoverHelp = chkHoverHelp->isChecked();
    v.showFeeChange = chkShowFeeChange->isChecked();
    // With neither radio button ticked the type stays empty, so a setting that was never made is
    // not turned into a choice.
    v.importDUQType = chkFileImport->isChecked() ? QStringLiteral("F")
                      : chkDirectImport->isChecked() ? QStringLiteral("D") : QString();
    v.importExtension = cbImportExtension->currentText();
    v.importType = CodeOf(cbDefaultTranstype);
    v.importXMLFile = edtImportXMLFile->text();
    v.importXSLTFile = edtImportXSLTFile->text();
    v.importDir = edtImportDirectory->text();
    v.adpWebSuite = chkADPWebSuite->isChecked();
    v.importXMLLogging = chkXMLLogging->isChecked();
    v.importDialogSetting = chkShowImportReg->isChecked();
    v.retainDeals = ChkRetainDeal->isChecked();
    v.dailyTimeText = DPTBox->text();
    v.filePurge = BackupCombo->currentText();
    v.regPurge = CompletedCombo->currentText();
    v.reportsPurge = ReportsCombo->currentText();
    v.inquiryPurge = InquiryCombo->currentText();
    v.acctPurge = cbxAccounting->currentText();
    v.stationChanged = m_stationChanged;
    // The checked id is a position whose meaning depends on the registration steps, so
    // StationTypeForIndex translates it into a station type.
    v.stationType = StationTypeForIndex(m_regtSteps, bgStationType->checkedId());
    // A group without a ticked button gives -1, which must not be cast to the enum; 0 is taken
    // instead.
    v.regProcType = static_cast<TProcType>(std::max(0, bgProcType->checkedId()));
    v.customerCheck = cbxCustomerCheck->isChecked();
    v.pullTicketPrint = cbxPrintPullTicket->isChecked();
    v.pullTicketCopies = spinPullTicketCopies->value();
    v.bundleCopies = spinBundle->value();
    v.dupCertCopies = spinDupCert->value();
    v.reportPrinterBundle = cbxBundle->isChecked();
    v.reportPrinterDupCert = cbxDupCert->isChecked();
    v.acctInterface = std::max(0, rgAcctInterface->checkedId());
    return v;
}

// Repeats the check of the time box because a masked edit sends no editingFinished while its entry
// is incomplete, so leaving the box may have passed in silence. The wizard also calls this before
// it stores the company, so that a bad time stops it before anything is written.
bool TfraOptions::SettingsAcceptable()
{
    const QString problem = DailyTimeProblem(DPTBox->text());
    if (problem.isEmpty())
        return true;
    MessageDlg(problem, mtError, mbOK);
    // The page comes to the front first, since a control on a page behind another cannot show its
    // focus to the clerk.
    pcOptions->setCurrentWidget(tsGeneral);
    DPTBox->setFocus();
    return false;
}

// Returns false when a check or a posting step refuses, and the caller then keeps its window open.
// The order matters: the steps that can refuse come first, and the options and printers are
// written only after they have passed.
bool TfraOptions::SaveSettings()
{
    TCustomKYXApplication* app = App();
    // The conditions stop at the first that fails, so the hosted pages are not posted while the
    // time is wrong or there is no application.
    if (!SettingsAcceptable() || app == nullptr || !PostHostedPages())
        return false;
    if (m_stationJustRefused || !PostPendingStation())
        return false;
    // Runs the writes the wizard held back. The list is emptied afterwards so that a second save
    // does not repeat them.
    for (const auto& write : m_waiting)
        write();
    m_waiting.clear();
    const TOptionsValues edited = Edited();
    // Both the old and the new values are handed over, so m_loaded must not be replaced before
    // this call.
    SaveOptions(*app, m_loaded, edited);
    if (m_host.webSuiteChosen)
        m_host.webSuiteChosen(chkADPWebSuite->isEnabled() && edited.adpWebSuite);
    SavePrinters();
    // The saved values become the new baseline, so a further save or a recalculated tick works
    // from them.
    m_loaded = edited;
    m_stationChanged = false;
    return true;
}

bool TfraOptions::PostHostedPages()
{
    try {
        // The search covers all levels below the frame and needs no list of pages: a widget takes
        // part by implementing IOptionsPageEdits. The first page that throws ends the loop, so
        // those after it are not asked.
        for (QWidget* child : findChildren<QWidget*>())
            if (auto* page = dynamic_cast<IOptionsPageEdits*>(child))
                page->PostEdits();
    } catch (const std::exception& e) {
        // Nothing else is written either: the clerk sees why and may correct the page or cancel.
        MessageDlg(QString::fromLocal8Bit(e.what()), mtError, mbOK);
        return false;
    }
    return true;
}

// Describes the tab now in front, so the wizard changes the tab before it asks. A page that is
// none of the first three gets the station text.
QString TfraOptions::PageHint() const
{
    QWidget* page = pcOptions->currentWidget();
    if (page == tsGeneral)
        return QStringLiteral("Complete the applicable Import/Export settings and check the Daily Processing values:");
    if (page == tsPrinter)
        return QStringLiteral("Choose the printers for reports and for certificates:");
    if (page == tsForms)
        return QStringLiteral("Choose which forms print and how many copies:");
    return QStringLiteral("Check the station type and the stations of this company:");
}
