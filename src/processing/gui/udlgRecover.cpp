/*
 * Recovers transactions from the host by control number, in two dialogs. TdlgRecoverList fetches
 * the numbers of a date range and hands the selected ones to TdlgRecover, which sends its queue
 * and shows a status for each. The tree in TdlgRecover mirrors the queue held by TRecover, so a
 * number is added to or removed from both together. Both dialogs reach the host through their
 * Session hooks: Open must succeed before a send, and a scope object closes the session
 * afterwards.
 */
#include "processing/gui/udlgRecover.h"

#include "framework/cCompany.h"
#include "platform/text/Clock.h"
#include "platform/ui/DialogService.h"
#include "processing/host/ProcessContext.h"
#include "processing/host/uDMHost.h"
#include "processing/records/udmProcess.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace kyx;

namespace
{
using kyx::processing::company;

// Enables again whatever it disabled when the scope ends, also after an exception.
class TEnableAgain
{
public:
    // Calls the setter with false at once and with true in the destructor. Whatever the setter
    // captures must live longer than this object.
    explicit TEnableAgain(std::function<void(bool)> set) : m_set(std::move(set)) { m_set(false); }
    ~TEnableAgain() { m_set(true); }

private:
    std::function<void(bool)> m_set;
};

// Closes the host session when the scope ends, by return or by exception. Create it only after
// Open has succeeded. It keeps a reference to the hooks, so these must outlive it; an empty Close
// is skipped.
class TCloseSession
{
public:
    explicit TCloseSession(const TRecoverSessionHooks& hooks) : m_hooks(hooks) {}
    ~TCloseSession()
    {
        if (m_hooks.Close)
            m_hooks.Close();
    }

private:
    const TRecoverSessionHooks& m_hooks;
};

QToolButton* toolButton(QToolBar* bar, const QString& caption, const QString& hint)
{
    auto* b = new QToolButton(bar);
    b->setText(caption);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(b);
    return b;
}

} // namespace

// Binds the hooks to the process's own host session. They hold the bare pointer, so the process
// must outlive every dialog that uses them. With a null process Open answers false and Close does
// nothing.
TRecoverSessionHooks TRecoverSessionHooks::HostModule(TdmProcess* process)
{
    TRecoverSessionHooks hooks;
    hooks.Open = [process] { return process != nullptr && process->OpenHostSession(); };
    hooks.Close = [process] {
        if (process != nullptr)
            process->CloseHostSession();
    };
    return hooks;
}

// ---- Recover Registration Record

TdlgRecover::TdlgRecover(TdmProcess* process, const QString& folder, bool inquiryToggle, TRecoverNumberDialog askNumber,
                         QWidget* parent)
    : TCustomDialogForm(parent), Session(TRecoverSessionHooks::HostModule(process)),
      m_recovery(std::make_unique<TRecover>(process, folder))
{
    setObjectName(QStringLiteral("dlgRecover"));
    setWindowTitle(QStringLiteral("Recover Registration Record"));
    // Builds the tool bar first, because the lines below already use its buttons.
    QToolBar* bar = BuildToolBar(inquiryToggle);
    lvRecover = new QTreeWidget(this);
    lvRecover->setRootIsDecorated(false);
    lvRecover->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvRecover->setHeaderLabels({QStringLiteral("Control/WID"), QStringLiteral("Status")});
    lvRecover->setColumnWidth(0, 150);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(lvRecover);
    btnDelete->setEnabled(false);
    btnSend->setEnabled(false);

    ConnectControls();

    m_recovery->SetInteractive(true);
    m_recovery->SetIsInquiry(false);
    // Entries read "number=status", and the part before the first "=" is the number: "1001=X"
    // gives "1001". They come from the queue already, so only a tree row is made, shown as unsent
    // whatever the entry's status says.
    for (const QString& entry : m_recovery->getControls())
        new QTreeWidgetItem(lvRecover, {entry.section(u'=', 0, 0), kStatusUnsent});
    // Wrapped so that a missing number dialog gives an empty text, which addNumber ignores.
    AskControlNumber = [this, askNumber = std::move(askNumber)] { return askNumber ? askNumber(this) : QString(); };
    UpdateButtons();
}

QToolBar* TdlgRecover::BuildToolBar(bool inquiryToggle)
{
    auto* bar = new QToolBar(this);
    btnNew = toolButton(bar, QStringLiteral("&New"), QStringLiteral("Enter a new control number in the recovery list"));
    btnDelete = toolButton(bar, QStringLiteral("&Delete"),
                           QStringLiteral("Delete selected control numbers from recovery list"));
    btnSend = toolButton(bar, QStringLiteral("&Transmit"), QStringLiteral("Recover all transactions in list by control number"));
    btnExit = toolButton(bar, QStringLiteral("E&xit"), QStringLiteral("Exit recovery function"));
    btnRegistration = toolButton(bar, QStringLiteral("Registration"), QStringLiteral("Registration Recover"));
    btnInquiry = toolButton(bar, QStringLiteral("Inquiry"), QStringLiteral("Inquiry Recover"));
    // The two mode buttons share the tool bar as parent, so with autoExclusive checking one
    // releases the other.
    for (QToolButton* b : {btnRegistration, btnInquiry}) {
        b->setCheckable(true);
        b->setAutoExclusive(true);
        b->setVisible(inquiryToggle);
    }
    btnRegistration->setChecked(true);
    return bar;
}

// New, Delete and Transmit go through guarded because they can reach the database or the host, and
// an exception must not travel out of a slot into Qt's event loop.
void TdlgRecover::ConnectControls()
{
    connect(btnNew, &QToolButton::clicked, this, [this] { guarded([this] { btnNewClick(); }); });
    connect(btnDelete, &QToolButton::clicked, this, [this] { guarded([this] { btnDeleteClick(); }); });
    connect(btnSend, &QToolButton::clicked, this, [this] { guarded([this] { btnSendClick(); }); });
    connect(btnExit, &QToolButton::clicked, this, [this] { reject(); });
    connect(btnRegistration, &QToolButton::clicked, this, [this] { SetICVR(false); });
    connect(btnInquiry, &QToolButton::clicked, this, [this] { SetICVR(true); });
    connect(lvRecover, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
}

TdlgRecover::~TdlgRecover() = default;

// Catches what derives from std::exception; anything else passes through. The message text is read
// as UTF-8.
void TdlgRecover::guarded(const std::function<void()>& action)
{
    // A database or host-library error while the clerk works the queue is told, and the clerk goes on.
    try {
        action();
    } catch (const std::exception& e) {
        MessageDlg(QString::fromUtf8(e.what()), mtError, TMsgDlgButtons{mbOK});
        lvRecover->setFocus();
    }
}

// The single way a new number enters: trimmed, then put in the tree and the queue together. Blank
// input adds nothing.
void TdlgRecover::addNumber(const QString& number)
{
    const QString n = number.trimmed();
    if (n.isEmpty())
        return;
    new QTreeWidgetItem(lvRecover, {n, kStatusUnsent});
    m_recovery->addControl(n);
}

// Adds to what is already listed and does not replace it. The buttons are updated once, after the
// last number.
void TdlgRecover::SetRecoverList(const QStringList& list)
{
    for (const QString& number : list)
        addNumber(number);
    UpdateButtons();
}

// Sets the mode in three places that must agree: the checked button, the title and the queue's
// inquiry flag. setChecked does not emit clicked, so calling this from the clicked handlers does
// not loop.
void TdlgRecover::SetICVR(bool value)
{
    (value ? btnInquiry : btnRegistration)->setChecked(true);
    setWindowTitle(value ? QStringLiteral("Recover Inquiry Record") : QStringLiteral("Recover Registration Record"));
    m_recovery->SetIsInquiry(value);
}

// Delete needs a selection, Transmit at least one row. Selection changes call this by signal; code
// that adds rows must call it itself.
void TdlgRecover::UpdateButtons()
{
    btnDelete->setEnabled(!lvRecover->selectedItems().isEmpty());
    btnSend->setEnabled(lvRecover->topLevelItemCount() > 0);
}

// An empty answer from the number dialog is dropped in addNumber, so the list stays as it was.
void TdlgRecover::btnNewClick()
{
    if (AskControlNumber)
        SetRecoverList({AskControlNumber()});
}

void TdlgRecover::btnDeleteClick()
{
    if (MessageDlg(QStringLiteral("Delete selected transaction?"), mtConfirmation, TMsgDlgButtons{mbYes, mbNo}) != mrYes)
        return;
    // Runs from the last row up, because deleting a row moves the later ones down by one. With
    // rows 1 and 2 selected, an upward count would delete row 1, find old row 2 at index 1 and
    // step past it.
    for (int i = lvRecover->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* item = lvRecover->topLevelItem(i);
        if (!item->isSelected())
            continue;
        // The number is read before the item is deleted; the delete itself takes the row out of
        // the tree.
        m_recovery->deleteControl(item->text(0));
        delete item;
    }
    UpdateButtons();
}

// Switching on enables all six buttons first, then UpdateButtons takes Delete and Transmit back
// where there is no selection or no row.
void TdlgRecover::setToolBarEnabled(bool enabled)
{
    for (QToolButton* b : {btnNew, btnDelete, btnSend, btnExit, btnRegistration, btnInquiry})
        b->setEnabled(enabled);
    if (enabled)
        UpdateButtons();
}

// Queues the listed numbers, opens the session, processes the queue and copies each status into
// the tree. The tool bar is off for the whole run, so a second send or an exit by button cannot
// start in the middle.
void TdlgRecover::btnSendClick()
{
    // Declared before the session's closer and therefore destroyed after it: the buttons return
    // only once the session is closed, and also on the early return below.
    TEnableAgain again([this](bool on) { setToolBarEnabled(on); });
    for (int i = 0; i < lvRecover->topLevelItemCount(); ++i)
        m_recovery->addControl(lvRecover->topLevelItem(i)->text(0));
    if (!Session.Open || !Session.Open()) {
        MessageDlg(QStringLiteral("Communication failed.  Please, try again later."), mtWarning, TMsgDlgButtons{mbOK});
        return;
    }
    TCloseSession close(Session);
    m_recovery->processRecords();
    // Only the first "=" separates number and status, so "1001=A=B" sets the status "A=B" for
    // number 1001. The first row with that number gets it. Queue entries without a row are passed
    // over.
    for (const QString& entry : m_recovery->getControls()) {
        const QString number = entry.section(u'=', 0, 0);
        for (int i = 0; i < lvRecover->topLevelItemCount(); ++i) {
            if (lvRecover->topLevelItem(i)->text(0) == number) {
                lvRecover->topLevelItem(i)->setText(1, entry.section(u'=', 1));
                break;
            }
        }
    }
}

// QDialog's accept and reject both end here, so the queue is trimmed however the dialog is left.
// It happens before the base class ends the dialog.
void TdlgRecover::done(int result)
{
    // Every number that was processed leaves the queue; those never sent wait for the next time.
    m_recovery->DropProcessed();
    TCustomDialogForm::done(result);
}

// ---- Retrieve Recovery List

namespace
{
// One kind of list the host can be asked for: the caption of its radio button and the code sent
// for it.
struct TListType {
    const char* caption;
    const char* code;
};
// The index is also the radio button's id, so the order matters. BuildTypeBox checks index 2 at
// the start, and Inquiry stands last so that it can be left out by a shorter count.
constexpr TListType kListTypes[] = {{"Initial", "P"}, {"Transmitted", "R"}, {"All Registration", "A"}, {"Inquiry", "I"}};
} // namespace

TdlgRecoverList::TdlgRecoverList(TdmProcess* process, bool inquiryType, TRecoverNumberDialog askNumber, QWidget* parent)
    : TCustomDialogForm(parent), Session(TRecoverSessionHooks::HostModule(process)), m_process(process)
{
    setObjectName(QStringLiteral("dlgRecoverList"));
    setWindowTitle(QStringLiteral("Retrieve Recovery List"));
    QGroupBox* typeBox = BuildTypeBox(inquiryType);
    // The range starts as yesterday to today.
    dtFrom = new QDateEdit(kyx::Today().addDays(-1), this);
    dtFrom->setToolTip(QStringLiteral("Enter beginning date"));
    dtTo = new QDateEdit(kyx::Today(), this);
    dtTo->setToolTip(QStringLiteral("Enter final date"));
    for (QDateEdit* d : {dtFrom, dtTo})
        d->setCalendarPopup(true);
    RecoveryListBox = new QListWidget(this);
    RecoveryListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    BuildButtons();
    auto* dates = new QFormLayout;
    dates->addRow(QStringLiteral("From:"), dtFrom);
    dates->addRow(QStringLiteral("To:"), dtTo);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnTransmit, btnRecover, btnExit})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(typeBox);
    layout->addLayout(dates);
    layout->addWidget(RecoveryListBox);
    layout->addLayout(buttons);

    connect(btnTransmit, &QPushButton::clicked, this, [this] { btnTransmitClick(); });
    connect(btnRecover, &QPushButton::clicked, this, [this] { btnRecoverClick(); });
    connect(btnExit, &QPushButton::clicked, this, [this] { reject(); });
    // Captures its values by copy, so it does not depend on the constructor's parameters. The list
    // is passed by address, which is enough because RecoverItems reads it before returning. Being
    // a member, the function can be replaced by another.
    OpenRecover = [process, inquiryType, askNumber = std::move(askNumber)](const QStringList& list, bool isInquiry) {
        RecoverItems(process, &list, isInquiry, askNumber, inquiryType);
    };
}

QGroupBox* TdlgRecoverList::BuildTypeBox(bool inquiryType)
{
    auto* typeBox = new QGroupBox(QStringLiteral("Type"), this);
    typeBox->setToolTip(QStringLiteral("Select type of transactions"));
    auto* typeLayout = new QVBoxLayout(typeBox);
    rgType = new QButtonGroup(this);
    // Three buttons leave out index 3, Inquiry, when inquiries are not recovered here.
    const int types = inquiryType ? 4 : 3;
    for (int i = 0; i < types; ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(kListTypes[i].caption), typeBox);
        rgType->addButton(radio, i);
        typeLayout->addWidget(radio);
    }
    rgType->button(2)->setChecked(true);
    return typeBox;
}

void TdlgRecoverList::BuildButtons()
{
    btnTransmit = new QPushButton(QStringLiteral("&Transmit"), this);
    btnTransmit->setToolTip(QStringLiteral("Retrieve registration list from the host"));
    btnRecover = new QPushButton(QStringLiteral("&Recover"), this);
    btnRecover->setToolTip(QStringLiteral("Transfer to recovery window"));
    // Stays off until a Transmit has run; the scope object in btnTransmitClick then switches it
    // on.
    btnRecover->setEnabled(false);
    btnExit = new QPushButton(QStringLiteral("E&xit"), this);
    btnExit->setToolTip(QStringLiteral("Cancel request"));
}

// checkedId() is -1 when no button is checked, and that falls back to "A", all registrations. Id 3
// gives "I", which btnRecoverClick compares with to choose the inquiry mode.
QString TdlgRecoverList::TypeCode() const
{
    const int id = rgType->checkedId();
    return id >= 0 && id < 4 ? QString::fromLatin1(kListTypes[id].code) : QStringLiteral("A");
}

// Asks the host for the numbers in the date range and shows them in place of the earlier result.
// The three buttons stay off until the method ends, the closing message included.
void TdlgRecoverList::btnTransmitClick()
{
    TEnableAgain again([this](bool on) {
        btnTransmit->setEnabled(on);
        btnRecover->setEnabled(on);
        btnExit->setEnabled(on);
    });
    QStringList numbers;
    if (Session.Open && Session.Open()) {
        // Its scope is this block, so the session is closed before the list is filled and any
        // message waits for the clerk.
        TCloseSession close(Session);
        SendRecoverList(m_process != nullptr ? m_process->Host.Get() : nullptr, dtFrom->date(), dtTo->date(),
                        TypeCode(), numbers, true, {});
    }
    RecoveryListBox->clear();
    RecoveryListBox->addItems(numbers);
    if (RecoveryListBox->count() == 0)
        MessageDlg(QStringLiteral("No transaction found."), mtInformation, TMsgDlgButtons{mbOK});
}

void TdlgRecoverList::btnRecoverClick()
{
    const QList<QListWidgetItem*> chosen = RecoveryListBox->selectedItems();
    if (chosen.isEmpty()) {
        MessageDlg(QStringLiteral("No items selected"), mtInformation, TMsgDlgButtons{mbOK});
        return;
    }
    QStringList list;
    // Goes through the rows instead of using the selection list, so the numbers are handed on in
    // the order shown, not in the order they were clicked.
    for (int i = 0; i < RecoveryListBox->count(); ++i) {
        if (RecoveryListBox->item(i)->isSelected())
            list << RecoveryListBox->item(i)->text();
    }
    // The recovery window opens on top of this one, and accept closes this list only after that
    // call has returned.
    if (OpenRecover)
        OpenRecover(list, TypeCode() == u"I");
    accept();
}

// Opens the recovery dialog over the queue in the company's folder. A null list adds nothing,
// leaving just the numbers already queued; without a company the folder is an empty text.
void RecoverItems(TdmProcess* process, const QStringList* RecoverList, bool IsInquiry,
                  const TRecoverNumberDialog& askNumber, bool recoversInquiries)
{
    TCompany* c = company(process != nullptr ? process->Application() : nullptr);
    TdlgRecover form(process, c != nullptr ? c->CompanyPath() : QString(), recoversInquiries, askNumber);
    if (RecoverList != nullptr)
        form.SetRecoverList(*RecoverList);
    // The dialog starts in registration mode, so the wanted mode is set here, before it is shown.
    form.SetICVR(IsInquiry);
    ExecModal(form);
}

void RecoverListItems(TdmProcess* process, const TRecoverNumberDialog& askNumber, bool recoversInquiries)
{
    TdlgRecoverList form(process, recoversInquiries, askNumber);
    ExecModal(form);
}
