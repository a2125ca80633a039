#pragma once
// The recovery dialogs: "Recover Registration Record" edits the recovery queue (Recover.txt) and transmits it;
// "Retrieve Recovery List" asks the host for the company's control numbers of a period and hands the chosen
// ones to the first. The host session is opened and closed through the hooks, by default the attended session of
// the current company through the transaction module's host link.
#include "framework/gui/uCustomDialog.h"
#include "processing/recovery/uRecover.h"

#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QButtonGroup;
class QDateEdit;
class QGroupBox;
class QListWidget;
class QPushButton;
class QToolBar;
class QToolButton;
class QTreeWidget;

// The "Recover Control/WID Number" dialog the recover dialog asks its numbers with (empty when cancelled); the
// program hands it over, since the dialog lives with the entry screens.
using TRecoverNumberDialog = std::function<QString(QWidget* parent)>;

struct TRecoverSessionHooks {
    std::function<bool()> Open;  // true when the session opened
    std::function<void()> Close;
    // The attended session of the current company through process's host link.
    static TRecoverSessionHooks HostModule(TdmProcess* process);
};

class TdlgRecover : public TCustomDialogForm
{
public:
    // folder: the company folder of Recover.txt; inquiryToggle: show the Registration/Inquiry buttons.
    TdlgRecover(TdmProcess* process, const QString& folder, bool inquiryToggle, TRecoverNumberDialog askNumber,
                QWidget* parent = nullptr);
    ~TdlgRecover() override;

    void SetRecoverList(const QStringList& list);
    void SetICVR(bool value);
    TRecover& Recovery() { return *m_recovery; }

    TRecoverSessionHooks Session;
    // Asks for one more number (the "Recover Control/WID Number" dialog); empty when cancelled.
    std::function<QString()> AskControlNumber;

    QToolButton *btnNew, *btnDelete, *btnSend, *btnExit, *btnRegistration, *btnInquiry;
    QTreeWidget* lvRecover;

    void btnNewClick();
    void btnDeleteClick();
    void btnSendClick();
    void UpdateButtons();

protected:
    void done(int result) override;

private:
    QToolBar* BuildToolBar(bool inquiryToggle);
    void ConnectControls();
    void guarded(const std::function<void()>& action);
    void addNumber(const QString& number);
    void setToolBarEnabled(bool enabled);

    std::unique_ptr<TRecover> m_recovery;
};

class TdlgRecoverList : public TCustomDialogForm
{
public:
    // process: the transaction module the recover dialog it opens recovers into; askNumber: what that dialog asks
    // its numbers with.
    TdlgRecoverList(TdmProcess* process, bool inquiryType, TRecoverNumberDialog askNumber, QWidget* parent = nullptr);

    // The list type code of the chosen item ("P", "R", "A", "I").
    QString TypeCode() const;

    TRecoverSessionHooks Session;
    // Opens the recover dialog with the chosen numbers (by default RecoverItems).
    std::function<void(const QStringList& list, bool isInquiry)> OpenRecover;

    QButtonGroup* rgType;
    QDateEdit *dtFrom, *dtTo;
    QListWidget* RecoveryListBox;
    QPushButton *btnTransmit, *btnRecover, *btnExit;

    void btnTransmitClick();
    void btnRecoverClick();

private:
    QGroupBox* BuildTypeBox(bool inquiryType);
    void BuildButtons();

    TdmProcess* m_process;
};

// Shows the recover dialog for the current company, with the numbers given added to its queue; the records
// recovered go into process's tables. recoversInquiries: the workstation recovers inquiries too (its setting).
void RecoverItems(TdmProcess* process, const QStringList* RecoverList, bool IsInquiry,
                  const TRecoverNumberDialog& askNumber, bool recoversInquiries);
// Shows the recovery list dialog.
void RecoverListItems(TdmProcess* process, const TRecoverNumberDialog& askNumber, bool recoversInquiries);
