#pragma once
// The options frame: the workstation's deal-import, daily-processing, accounting-interface, printer, forms and
// station settings on one page control, read when the frame is made and written by SaveSettings only. The
// dialog "Options" hosts it above OK and Cancel; the welcome wizard hosts it too and walks its first four pages.
// Pages of other subsystems (the web-suite settings, the accounting interfaces) are put on it by the host.
//
// In the dialog some writes happen at once (the accounting choice, the direct-import Save, Delete and DMS
// change, the station rows); inside the wizard they wait for SaveSettings, so that Cancel leaves nothing.
#include "admin/options/OptionsSettings.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QButtonGroup;
class TCDVComboItemList;
class TCustomKYXApplication;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QVBoxLayout;
class TKYXPrinters;
class TStationTable;
class TKyxDatasetModel;
namespace kyx::db
{
class DataSource;
class Session;
}

// What the host gives the frame besides the settings.
struct TOptionsHost {
    // Pages of other subsystems; each may be empty (the page is then left out).
    std::function<QWidget*(QWidget* parent)> webSuitePage, adpPage, rrPage;
    // The accounting choice stands on "None": both interfaces are switched off in their tables.
    std::function<void()> interfacesOff;
    // Shows the main window's "Accounting" button when the interface reports itself enabled.
    std::function<void()> refreshAccountingButton;
    // A station type other than DLDV enables the main window's maintenance menu.
    std::function<void()> enableMaintenanceMenu;
    // The company type code of the company being set up (the wizard); empty: the current company's.
    std::function<QString()> companyTypeCode;
    // The support access-code dialog; true when the code of the day was given.
    std::function<bool()> askAccessCode;
    // Saving: whether the clerk chose the ADP web-suite import (the box enabled and checked), for a host that
    // follows the choice. The program's own host sets none: Get Deals offers the recovery window in whichever
    // company is current once the workstation's file import is the web suite.
    std::function<void(bool chosen)> webSuiteChosen;
    // The validation lists the code boxes offer (transaction types, owner types, ...); nullptr: none.
    const TCDVComboItemList* codeLists = nullptr;
    // The workstation's printer settings the Printer page shows and saves; nullptr: none to choose.
    const TKYXPrinters* printers = nullptr;
    // The program's application object, whose settings the frame shows and stores (it outlives the frame;
    // nullptr: a frame made outside the program, which reads the defaults and stores nothing of the program's).
    TCustomKYXApplication* app = nullptr;
    // The databases whose company station table the Station page edits and whose test row the dialog's test
    // certificate prints (they outlive the frame; nullptr: no station grid and no test certificate).
    kyx::db::Session* session = nullptr;
};

// A hosted page whose edits wait for OK: SaveSettings hands them on, Cancel (the page simply going) drops them.
class IOptionsPageEdits
{
public:
    virtual ~IOptionsPageEdits() = default;
    // Stores the page's pending edits; throws when they cannot be stored.
    virtual void PostEdits() = 0;
};

class TfraOptions : public QWidget
{
public:
    TfraOptions(TOptionsHost host, bool inWelcome, QWidget* parent = nullptr);
    ~TfraOptions() override;

    // Writes everything by the settings' rules (and, in the wizard, the writes that waited); false when the
    // daily-processing time is refused (the time box then has the focus and nothing is written).
    bool SaveSettings();
    // Whether SaveSettings would take the settings (else the refusal is shown and the time box focused).
    bool SettingsAcceptable();
    // The wizard: the company being set up, shown in the direct-import company list while that list is empty.
    void SetWelcomeCompany(const QString& name, const QString& hostCode);
    // The pages the wizard walks (General up to Station).
    static constexpr int kWalkedPages = 4;
    // The frame's own password command (the wizard's station page runs it too).
    void btnPasswordClick();
    // The hint of the current page (the wizard shows it above the frame).
    QString PageHint() const;
    bool InWelcome() const { return m_inWelcome; }

    QTabWidget* pcOptions = nullptr;
    QWidget *tsGeneral = nullptr, *tsPrinter = nullptr, *tsForms = nullptr, *tsStation = nullptr,
            *tsAWS = nullptr, *tsADP = nullptr, *tsRR = nullptr;
    // General
    QCheckBox *chkHoverHelp = nullptr, *chkShowFeeChange = nullptr;
    QRadioButton *chkFileImport = nullptr, *chkDirectImport = nullptr;
    QTabWidget* pcImport = nullptr;
    QComboBox *cbImportExtension = nullptr, *cbDefaultTranstype = nullptr;
    QLineEdit *edtImportXMLFile = nullptr, *edtImportXSLTFile = nullptr, *edtImportDirectory = nullptr;
    QCheckBox *chkADPWebSuite = nullptr, *chkXMLLogging = nullptr, *chkShowImportReg = nullptr,
              *ChkRetainDeal = nullptr;
    QComboBox *cbCompany = nullptr, *cbDMS = nullptr, *mcbDirectImpDefaultTransType = nullptr,
              *mcbImportBy = nullptr;
    QLineEdit *edEntpriseID = nullptr, *edStoreID = nullptr;
    QCheckBox *CashPrice = nullptr, *TotalTaxableFees = nullptr, *Tax1Base = nullptr, *TotalTrades = nullptr,
              *Odometer = nullptr;
    QGroupBox* grbPurchasePrice = nullptr;
    QPushButton *btnAddDUQConfgData = nullptr, *btnDelDUQConfgData = nullptr;
    QLineEdit *DPDBox = nullptr, *DPTBox = nullptr;
    QComboBox *BackupCombo = nullptr, *CompletedCombo = nullptr, *ReportsCombo = nullptr, *InquiryCombo = nullptr,
              *cbxAccounting = nullptr;
    QGroupBox* grbAcctInterface = nullptr;
    QButtonGroup* rgAcctInterface = nullptr;
    // Printer and Forms
    QGroupBox* grbCertificatePrinter = nullptr;
    QComboBox *cbReportPrinter = nullptr, *cbCertificatePrinter = nullptr, *cbRptPrinterPaper = nullptr,
              *cbCertificatePrinterPaper = nullptr;
    QPushButton* btnTest = nullptr;
    QCheckBox *cbxPrintPullTicket = nullptr, *cbxBundle = nullptr, *cbxDupCert = nullptr;
    QSpinBox *spinPullTicketCopies = nullptr, *spinBundle = nullptr, *spinDupCert = nullptr;
    // Station
    QPushButton *btnPassword = nullptr, *btnFilters = nullptr, *btnAddStation = nullptr, *btnDeleteStation = nullptr;
    QGroupBox *rgStationType = nullptr, *grbProcType = nullptr, *grbStations = nullptr;
    QButtonGroup *bgStationType = nullptr, *bgProcType = nullptr;
    QCheckBox* cbxCustomerCheck = nullptr;
    QTableView* dbgStations = nullptr;

private:
    // The application object the host handed (nullptr: none).
    TCustomKYXApplication* App() const { return m_host.app; }
    QWidget* BuildGeneral();
    QGroupBox* BuildImportChoice();
    QGroupBox* BuildAcctInterface();
    QWidget* BuildFileImport();
    QHBoxLayout* PathWithBrowse(QLineEdit* edit, const char* name, std::function<void()> browse);
    void ConnectFileImport();
    QWidget* BuildDirectImport();
    void BuildDirectImportFields(QFormLayout& form);
    void BuildPurchasePriceFlags(QFormLayout& form);
    QWidget* BuildDaily();
    QWidget* BuildPrinter();
    QWidget* BuildForms();
    QWidget* BuildStation();
    QGroupBox* RadioGroup(const QString& caption, const char* name, const QStringList& captions,
                          const QString& radioName, QButtonGroup*& buttons);
    QVBoxLayout* BuildStationSide();
    QGroupBox* BuildStationGrid();
    void ConnectStation();
    void DeleteStation();
    void AddHostedPages();
    void Load();
    void LoadGeneral();
    void LoadPrinters();
    void SavePrinters();
    void LoadStation();
    void LoadCompanies();
    void LoadDirectImport();
    void ApplyImportEnabling();
    void ExtensionLeft();
    void ShowDependentPages();
    void AcctInterfaceClicked(int index);
    void StationTypeChosen();
    void DmsChanged();
    void SaveDirectImport();
    void DeleteDirectImport();
    void ShowQelFlags(bool qel);
    void BrowseImportDir();
    void BrowseMapping(QLineEdit* box, bool xslt);
    void OpenFilters();
    // Posts a named pending station row, cancels a nameless one; false when the row was refused (it stays
    // being edited and the clerk was told why).
    bool PostPendingStation();
    void OpenStationGrid();
    void StationGridFocus(QWidget* old, QWidget* now);
    bool PostHostedPages();
    // At once in the dialog; in the wizard when SaveSettings runs.
    void WriteNow(std::function<void()> write);
    QString CurrentCmf() const;
    QString CompanyTypeCode() const;
    kyx::options::TOptionsValues Edited() const;

    TOptionsHost m_host;
    bool m_inWelcome;
    kyx::options::TOptionsValues m_loaded;
    QString m_lastExtension;
    QString m_welcomeHostCode;
    QString m_reportPrinter, m_certificatePrinter;
    int m_regtSteps = 1;
    bool m_passwordPassed = false;
    bool m_stationChanged = false;
    bool m_filling = false;
    bool m_postingStation = false;
    bool m_stationJustRefused = false;
    QMetaObject::Connection m_focusWatch;
    std::vector<std::function<void()>> m_waiting;
    std::unique_ptr<TStationTable> m_stations;
    kyx::db::DataSource* m_stationSource = nullptr;
    TKyxDatasetModel* m_stationModel = nullptr;
};
