#pragma once
// The base of the transaction entry screens: one table row at a time, chosen from the edit list of control
// numbers on the left (a check mark: ready to send), with the tool bar New, Save, Cancel, Delete, Remove,
// Transmit and Exit, the control number and status strip, the host messages of the row at the bottom and the
// row's validation engine. The order of opening, creating, saving, deleting and transmitting is fixed here;
// what each means for a table is left to the descendant's virtual operations.
#include "framework/gui/uCustomChildForm.h"
#include "screens/rules/EntryEditList.h"

#include <QKeySequence>
#include <QPointer>
#include <QStringList>
#include <initializer_list>

class QAction;
class QKeySequence;
class QLabel;
class QListWidget;
class QMenu;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class TCDV;
class TDBLabel;
class TdmProcess;
namespace kyx::db
{
class Dataset;
class DataSource;
} // namespace kyx::db

inline const QString kSessionInProgress =
    QStringLiteral("Communication session in progress. Please wait and try again");
// Asked by Cancel (the button or Esc) before the changes made to the open record are thrown away.
inline const QString kDiscardChangesQuestion = QStringLiteral("Discard the changes made to this record?");

class TCustomEntryForm : public TCustomChildForm
{
public:
    // process: the transaction module whose host link tells whether a transmission is under way.
    explicit TCustomEntryForm(TdmProcess* process, QWidget* parent = nullptr);
    ~TCustomEntryForm() override;

    // ---- binding
    void InitializeDataSet(TCDV* engine, kyx::db::Dataset* table);
    TCDV* MaintDDV() const { return m_engine; }
    void SetMaintDDV(TCDV* engine);
    kyx::db::Dataset* DataSet() const;
    kyx::db::DataSource* EditSource() const { return m_source; }

    // ---- the edit list
    // "control=TRUE/FALSE" lines; nullptr starts a new transaction.
    virtual void AddControls(const QStringList* list);
    virtual void AddControl(const QString& control);
    virtual void OpenControl(const QString& control);
    QString GetCurrentControl() const { return m_list.Current(); }
    void SetCurrentControl(const QString& value);
    void OpenCurrent() { OpenControl(GetCurrentControl()); }
    const TEditList& EditList() const { return m_list; }
    QListWidget* clbControls() const { return m_clbControls; }

    // ---- the message panel: the host messages of the row, then why the row is not valid yet
    void PopulateErrors();
    void ClearErrors();
    // The reasons of the last validation pass, shown after the host messages.
    void SetValidationMessages(const QStringList& lines);
    QListWidget* lbErrors() const { return m_lbErrors; }

    // ---- the actions, in the order they run
    virtual void MaintNewExecute();
    // The new deal being started is dropped without closing the screen, even when the edit list is left
    // empty (the clerk left the new-transaction dialog with Esc).
    void KeepOpenAfterCancel() { m_keepOpenOnCancel = true; }
    void MaintSaveExecute();
    void MaintCancelExecute();
    void MaintDeleteExecute();
    void MaintRemoveExecute();
    void MaintTransmitExecute();
    // Re-evaluates the actions' enabled states (Qt has no idle update).
    virtual void UpdateActions();

    // The validation report of the engine.
    void DoValidation(TCDV* engine) override;

    QAction *MaintNew, *MaintSave, *MaintCancel, *MaintDelete, *MaintRemove, *MaintTransmit, *MaintExit, *MaintHelp;
    QAction *MaintContactUs, *MaintSupport, *MaintStateLink, *MaintFeeCalc, *actLinks;
    QMenu* mnuLinks;
    QToolBar* tlbTop;
    QWidget* pnlEntry;
    QLabel* pnlControlStatus;
    TDBLabel *dbtControl, *dbtStatus;
    QWidget *pnlPrior, *pnlNext;

    bool InTransmit = false;
    bool FormClosed = false;
    bool AlwaysCanSave = false, AlwaysCanSend = false, ProgrammerFeedback = false, ValidationList = false;
    int LastControlIdx = -1;
    QString ProfileName;
    QString ControlFldName;
    QString ControlFldDescName;
    // The host session runs (another transmission); by default the transaction module's host link's.
    std::function<bool()> SessionInProgress;

protected:
    // The program's application object; nullptr for a screen made outside the program.
    TCustomKYXApplication* App() const { return KyxCore().Application(); }
    // ---- what a descendant decides
    // Runs before each of the screen's maintenance actions; false stops the action.
    virtual bool BeforeAction() { return true; }
    virtual void DisableAll();
    virtual void EnableAll();
    virtual void DoNext() {}
    virtual void DoPrior() {}
    // The first (last) control of the editing area the clerk can tab to; nullptr: the focus chain decides.
    virtual QWidget* EdgeControl(bool first) const
    {
        Q_UNUSED(first)
        return nullptr;
    }
    virtual QString IDFieldName() const { return QStringLiteral("ID"); }
    virtual void DeleteRecord(bool& ok) { ok = true; }
    // The question Delete asks before anything is deleted ("Delete <first word of the caption>?").
    virtual QString DeleteQuestionText();
    virtual void TransmitRecords(QStringList& list) { Q_UNUSED(list) }
    // The rows sent all stay in the edit list: the one on screen now holds the host's answer.
    virtual void ShowAnswered() {}
    virtual void AddNewRecord(bool& ok);
    virtual bool IsTransmittable();
    virtual bool IsReadyToSend() { return true; }
    QString CurrentID() const;

    // Adds a tool button for an action before the spacer, Exit and Links (which stay at the far end).
    QToolButton* AddToolAction(QAction* action);
    // Posts a pending edit; false (the error shown, the edit cancelled) when the post failed.
    bool PostPending();
    // Remembers the row as it stands once it is opened or made and its rules have run: Cancel asks before it
    // throws away what differs from it.
    void SettleRow();
    // The page control and its first visible page made current; pnlEntry shown again.
    virtual void ShowFirstTabSheet(class QTabWidget* pages);
    // The body of the editing area (descendants add their pages here).
    QVBoxLayout* EntryLayout() const { return m_entryLayout; }
    bool HasCurrentRow() const;
    // Fills the check-list box from the edit list.
    void RefreshList();
    void SelectInList(int index);
    // Sets the ready mark of an edit-list entry, in the list and in its check-list box.
    void MarkInList(int index, bool checked);
    // Applies the profile to the engine when shown.
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab past the last control of a page (Shift+Tab before the first) turns the page.
    bool focusNextPrevChild(bool next) override;
    void CloseScreen();

private:
    // An action the screen makes: the member that holds it, its name, caption, key, hint and what it runs.
    struct EntryActionRow {
        QAction* TCustomEntryForm::*action;
        const char* name;
        QString caption;
        QKeySequence key;
        QString hint;
        void (TCustomEntryForm::*slot)();
    };
    void KeepNewRecord(kyx::db::Dataset& d);
    bool DropNewRecord(kyx::db::Dataset& d);
    void BuildActions();
    void MakeActions(std::initializer_list<EntryActionRow> rows);
    void BuildRecordActions();
    void BuildHelpActions();
    QAction* MakeAction(const char* name, const QString& caption, const QKeySequence& key, const QString& hint,
                        void (TCustomEntryForm::*slot)());
    void BuildLinks();
    void BuildLayout();
    void BuildNavPanel();
    QToolBar* BuildToolBar(QWidget* client);
    QWidget* BuildEntryPanel(QWidget* client);
    QWidget* BuildStatusPanel();
    void ReadDeveloperSwitches();
    void ListClicked(int row);
    void ListItemChanged();
    void ShowMessages();
    void OpenURL(const QString& name);
    void UpdateLinks();

    TCDV* m_engine = nullptr;
    kyx::db::DataSource* m_source;
    TEditList m_list;
    QListWidget* m_clbControls;
    QListWidget* m_lbErrors;
    QVBoxLayout* m_entryLayout;
    QList<QToolButton*> m_tail; // spacer, Exit, Links
    QStringList m_hostLines;
    QStringList m_validationLines;
    bool m_filling = false;
    bool m_shownOnce = false;
    bool m_turning = false;
    bool m_keepOpenOnCancel = false;
    QString m_settledControl;
    QList<QVariant> m_settledValues;
    bool HasUnsavedChanges();
    // The drop-down list of this screen that is open, if any.
    QWidget* OpenList() const;
    // Whether Cancel's key was meant for a drop-down list: one is open (it is closed) or the key closed one.
    bool ListTookEscape();
    bool m_escapeForList = false;
};
