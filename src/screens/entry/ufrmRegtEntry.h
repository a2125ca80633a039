#pragma once
// The registration entry screen: one deal of the registration table on ten pages, which of them a deal shows
// being set by the validation profile of its deal type. It decides which deals may be transmitted, corrected,
// deleted (backed out at the host first when pending there) and sent to the Jof deal service, shows a
// duplicate title's new address, saves a deal as a template, and carries the plate-series and field rules the
// profile does not cover.
#include "framework/FieldCopyLists.h"
#include "processing/records/udmProcessInventory.h"
#include "processing/records/udmProcessRegt.h"
#include "screens/entry/uCustomEntryForm.h"
#include "screens/rules/SavedNames.h"

#include <QHash>
#include <QPointer>
#include <functional>
#include <optional>

class QLabel;
struct TRegtPage;
class QPushButton;
class QTabWidget;
class QGroupBox;
class TdmProcess;
namespace kyx::db
{
class Query;
}

// The two roads to the host, in this order.
enum class TRegTType { rtRegistration, rtBackOut, rtOther };

class TfrmRegtEntry : public TCustomEntryForm
{
public:
    // process: the transaction module whose registration table the screen edits;
    // copyLists: which columns of a picked owner, lienholder or insurer go into the deal.
    TfrmRegtEntry(TdmProcess* process, TFieldCopyLists copyLists, QWidget* parent = nullptr);
    ~TfrmRegtEntry() override;

    // ---- what other parts call
    void UpdateDuplicateTitleUI(bool showKept, bool completed, bool clear);
    // The plate-series rule (empty arguments: the row's transaction type and plates).
    void CheckDEFYPlateOnExit(const QString& plateTagCode, const QString& repPlate);
    bool DoTransmit(QStringList* list, TRegTType kind);
    // The deal pages a locked deal may not change.
    void LockDealPages(bool locked);
    // "Y" when the last transmission check stopped at a D-series plate, else empty.
    const QString& IsDPlate() const { return m_isDPlate; }

    // The new-transaction dialog; without it a new row gets its defaults and the proposed control number.
    std::function<bool(TfrmRegtEntry&)> NewTransactionDialog;
    // The clerk's choices during a transmission (inventory confirmation, name change); the program binds them.
    TInventoryDialogs InventoryDialogs;
    // The reports that print certificates (the processing module's when null).
    IReportService* Reports = nullptr;
    // The company: its dealer number, name and address for a loaner, whether it is a tag agent.
    std::function<struct TLoanerOwner()> LoanerOwner;
    // The next proposed control number (empty: none) and its consumption after a new deal was posted.
    std::function<QString()> ProposedControl;
    std::function<void(const QString&)> ControlUsed;
    // The template name the clerk types (empty: cancelled).
    std::function<QString()> AskTemplateName;
    // The credit line of the VIN decoder, shown as the hint of the vehicle's "VIN:" label (the shared data
    // module's when not replaced).
    std::function<QString()> VinDecoderCredit;

    // ---- the screen's widgets
    QTabWidget* pgcRegiEnt() const { return m_pages; }
    QWidget* Page(const QString& name) const;
    QWidget* Control(const QString& name) const;
    QAction *MaintCorrection, *actSendToJOF, *actSaveTemplate, *actChangeControl;
    QList<QLabel*> DupPlainLabels() const { return m_dupPlain; }
    QGroupBox* CurrentAddressGroup() const { return m_dupCurrent; }

    // ---- the base's operations
    void AddControls(const QStringList* list) override;
    void AddControl(const QString& control) override;
    void OpenControl(const QString& control) override;
    void DoValidation(TCDV* engine) override;
    void MaintNewExecute() override;
    void SaveAsTemplate();
    void ChangeControlNumber();
    void TransmitChecked();

protected:
    QWidget* EdgeControl(bool first) const override;
    void DoNext() override;
    void DoPrior() override;
    void DeleteRecord(bool& ok) override;
    QString DeleteQuestionText() override;
    void TransmitRecords(QStringList& list) override;
    void ShowAnswered() override;
    void AddNewRecord(bool& ok) override;
    bool IsTransmittable() override;
    bool IsReadyToSend() override;
    void ShowFirstTabSheet(QTabWidget* pages) override;
    bool BeforeAction() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void KeepTabWithPage();
    void BuildPages();
    void BuildOverrides();
    QList<QWidget*> BuildPage(const TRegtPage& page);
    void BuildDuplicateAddress(QWidget* page);
    void BuildExtraActions();
    void BuildTransmitActions();
    void BuildLinkActions();
    void BuildStatusActions();
    void WireRules();
    void WireInputRules();
    void WireListRules();
    void WireOwnerRules();
    void RegisterContainers();
    void ShowVinDecoderCredit();
    TRegtRunHooks RunHooks();
    // Puts the row into edit state and lets the engine validate the columns a rule changed.
    void Validate(const QStringList& columns);
    bool EnsureEditing();
    void WalkPages(int step);
    void TitlePreload(bool duplicateTitle);
    void ControlLeft(QWidget* control);
    // The control a check left sends the clerk back to (FocusMe), once the focus change is over.
    void SendFocusBack();
    // The first of the deals whose transfer plate is of the D series (stored cleared), or empty.
    QString FirstDSeriesRefusal(const QStringList& controls);
    // Tells the clerk what the host answered to the correction of control (nothing when it was not sent).
    void TellCorrectionAnswer(const QString& control);
    void ControlEntered(QWidget* control);
    // The invalid fields shown on a page, each as "caption: reason".
    QStringList InvalidFieldsOn(const QWidget* page) const;
    // Tab images and the message panel's reasons from the last validation pass (none without a row).
    void ShowPageReasons(bool rowShown);
    // The panel's line on a pending deal that only its unverified lien keeps from being ready; empty for others.
    QString LienHoldLine() const;
    void FocusFirstField();
    void WatchPageKeys();

    // ---- saved owners, lienholders and insurers (ufrmRegtEntryMaint.cpp)
    void WireSavedNames();
    void WatchSavedKeys();
    // A key or focus change at a saved-name control or pick-list combo; true when it was taken.
    bool SavedControlEvent(QWidget* control, QEvent* event);
    // A pick-list combo's drop-down: the pick list in place of the combo's own list.
    void PickFromList(QWidget* combo);
    void PopFromMaint(kyx::db::Query& query, const QStringList& map);
    void SavedFocusMoved(QWidget* now);
    void SavedGroupEntered(QGroupBox* group);
    // The store of a group left; false when a database error stopped it (told to the clerk).
    bool StoreSavedGroup(QGroupBox* group);
    bool StoreGroup(TSavedGroup group, bool renewal);
    // What the group keeps, from its controls' texts; none when it keeps nothing.
    std::optional<TSavedEntry> SavedEntryOf(TSavedGroup group, bool entered, bool renewal);
    void InsuranceCodeLeft(QWidget* combo);
    QGroupBox* SavedGroupBox(const char* page, const char* group) const;
    QString ControlText(const char* name) const;

    TSavedFlags m_saved;
    qint64 m_pickedOwnerId = 0;
    QString m_pickedOwnerFor; // the deal the owner was picked for
    QPointer<QWidget> m_lastInside; // the last widget of the screen that had the focus
    QString m_insCodeOnEntry;
    bool m_storing = false;
    QString m_isDPlate;
    std::optional<bool> m_lastTransmit; // the last transmission's result; unset while none ran

    TdmProcess* m_process;
    const TFieldCopyLists m_copyLists;
    QTabWidget* m_pages = nullptr;
    QHash<QString, QWidget*> m_controls;
    QList<QWidget*> m_order; // the bound controls in tab order
    QList<QLabel*> m_dupPlain;
    QGroupBox* m_dupCurrent = nullptr;
    QPushButton* m_btnPreload = nullptr;
    QString m_enteredValue; // the value of the control just entered
    QString m_lastBody;
    QPointer<QWidget> FocusMe; // the control the clerk is sent back to
    bool m_ownEntered = false;
    bool m_dinEntered = false;
    bool m_containersRegistered = false;
    bool m_pageByProgram = false; // the program, not the clerk, is turning the page
};

