#pragma once
// The "New Transaction" dialog: the clerk starts a registration with its control number and deal type,
// picks one of the saved templates that fit the deal type, and may preload the deal from the state host by plate,
// VIN or title number before the entry screen opens it.
//
// It works on the row the caller has just appended to the transaction data module's registration table and
// returns its modal result: Accepted (Done: the row is initialised and kept, still unposted), Rejected
// (Cancel: the caller drops the row) or mrPreload (the row is initialised, preloaded and posted). When the
// typed control number belongs to a registration already, the appended row is cancelled and that
// registration is made current instead.
//
// With automatic control numbers the company's next number is proposed; the number the clerk accepts is
// reserved when Done or Preload is pressed, in one write transaction that checks it again, and the company
// counter only ever moves forward past it.
#include "framework/gui/uCustomKyxForm.h"
#include "Lib/validation/CDVEngine.h"
#include "screens/newtrans/rules/NewTransactionSteps.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class QComboBox;
class QPushButton;
class TCDVDBComboBox;
class TCDVDBEdit;
class TCDVDBRadioGroup;
class TCompany;
class TdmProcess;

namespace kyx::db
{
class DataSource;
class Dataset;
} // namespace kyx::db

class TfrmNewTransaction : public TKyxFormBase<QDialog>
{
public:
    // The modal result of Preload.
    static constexpr int mrPreload = 5;

    // What the dialog reads and writes of the workstation.
    struct TEnvironment {
        newtrans::TDealTypeListInputs ListInputs;
        std::function<int()> LastRegtType;
        std::function<void(int)> SetLastRegtType;
        std::function<QString()> LastTemplate;
        std::function<void(const QString&)> SetLastTemplate;
        std::function<void(bool)> SetRegistrationPreload;
        QString InsKeys = QStringLiteral("-");
        TCompany* Company = nullptr; // the current company (its automatic control numbers); may be null
        // Writes an error to the workstation's log (empty: nothing is logged).
        std::function<void(const QString& text, const QString& source)> LogError;
    };
    // The settings, company and log of the application object (none: the defaults), and the host library's
    // third user code.
    static TEnvironment ApplicationEnvironment(TCustomKYXApplication* app);

    // process: its registration row (appended by the caller) is the one edited. scheme, lists: the profile
    // store and lookup lists (nullptr: those of the shared data module the process was handed).
    TfrmNewTransaction(TdmProcess& process, const TEnvironment& environment, TCDVScheme* scheme = nullptr,
                       TCDVComboItemList* lists = nullptr, QWidget* parent = nullptr);
    ~TfrmNewTransaction() override;

    // The plate-series rule of the registration screen, run after a preload with empty arguments.
    std::function<void(const QString& plateTagCode, const QString& repPlate)> CheckDEFYPlateOnExit;
    // What sending a preload inquiry uses of transaction processing; by default the data module's own steps.
    std::function<newtrans::TInquiryHooks()> InquiryHooks;
    // The saved templates as (DefaultName, PlateTagCode) in table order; by default read from Defaults.db.
    std::function<QList<QPair<QString, QString>>()> Templates;

    // The control number proposed from the company counter (empty when none).
    QString Proposal() const { return m_proposal; }
    // The deal-type list shown.
    QString DealTypeList() const { return m_listChoice.ListName; }

    void DoValidation(TCDV* engine) override;
    // The clerk left with Esc: the dialog is cancelled, not the screen behind it.
    bool Escaped() const { return m_escaped; }

    // The controls, by the names the rule profile uses.
    QComboBox* cmbTemplate = nullptr;
    TCDVDBEdit* edtControlNumber = nullptr;
    TCDVDBRadioGroup* dbgDealType = nullptr;
    TCDVDBEdit* edtTitle = nullptr;
    TCDVDBEdit* edtVIN = nullptr;
    TCDVDBEdit* edtName = nullptr;
    TCDVDBEdit* edtPlate = nullptr;
    TCDVDBComboBox* cbRenTransType = nullptr;
    QPushButton* btnDone = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnPreload = nullptr;
    TCDV CDVNew;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void BindControls();
    void FillDealTypes();
    void FirstShow();
    void Activate();
    void DealTypeClicked(int index);
    void ApplyDealType(int index);
    // The template the new deal starts from, as the clerk picks it.
    void TemplatePicked(int index);
    void RefillTemplates();
    void RefreshButtons();
    void DoneClicked();
    void PreloadClicked();
    // Reserves the typed number and initialises the row, or makes an existing registration current. False
    // when the dialog stays open (the proposal went to another workstation and a new one is shown).
    bool KeepDeal(const QString& control);
    void LocateExisting(const QString& control);
    bool KeepAndPreload(const QString& control);
    void SendPreloads(const QString& control);
    void Remember();
    void WriteEdits();
    QString ControlText() const;
    QString DealTypeCode() const;
    kyx::db::Dataset& Row() const;
    QList<QPair<QString, QString>> StoredTemplates() const;

    TdmProcess& m_process;
    TEnvironment m_env;
    kyx::db::DataSource* m_source;
    newtrans::TDealTypeListChoice m_listChoice;
    QString m_proposal;
    bool m_shown = false;
    bool m_busy = false;
    bool m_escaped = false;
};

// Shows the dialog modally (through the dialog service) on the row just appended to process's registration
// table, with the workstation's settings and company; checkPlate is the registration screen's plate-series
// rule. Returns the modal result.
int ExecuteNewTransaction(TdmProcess& process, QWidget* parent,
                          std::function<void(const QString& plateTagCode, const QString& repPlate)> checkPlate = {});
