/*
 * Edits one inquiry row at a time on a single page whose controls come from a table of names,
 * columns and captions. That table also settles the labels, the tab order and the look-up by name
 * that the handlers use. The handlers gather values from the row and the company, let rule
 * functions work out the result, and write it back into the row. Questions to the surroundings go
 * through replaceable callbacks, which the constructor fills before it builds the page and
 * attaches the data set. Sending trims the list by what is still in the Inquiry table, and closing
 * refreshes the inquiry list and brings it forward.
 */
#include "screens/entry/ufrmInquEntry.h"

#include "Lib/gui/CDVWidgetLayer.h"
#include "Lib/gui/uCDVDBCtrls.h"
#include "Lib/validation/CDVEngine.h"
#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/db/Session.h"
#include "platform/ui/DialogService.h"
#include "processing/host/ProcessContext.h"
#include "processing/inquiries/udmProcessInquiry.h"
#include "processing/records/udmProcess.h"
#include "screens/entry/RegtPageBuilder.h"
#include "screens/entry/udlgControlNumber.h"
#include "screens/rules/RegtEntryRules.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{
// List and Editable both become a combo box, and Editable also switches it to the editable type.
// Check carries its own caption and so gets no label.
enum class KInquEntry { Edit, List, Editable, Check };

// Describes one control of the page. Name finds the widget and Column finds the field in the row,
// and the two often differ from the caption: "Street:" is edtAddr1, stored in InsName. A MaxLength
// of 0 means that no limit is set.
struct TInqControl {
    const char* Group;
    KInquEntry Kind;
    const char* Name;
    const char* Column;
    const char* Caption;
    int MaxLength = 0;
};

// The page in tab order: the requestor block, then the inquiry block.
const TInqControl kControlsInquEntry[] = {
    {"Requestor Information", KInquEntry::Check, "chkPrintableTrans", "ReasonCode",
     "Print Inquiry (Fee Will Be Incurred)"},
    {"Requestor Information", KInquEntry::Edit, "edtReqName", "Request", "Name: ", 29},
    {"Requestor Information", KInquEntry::Edit, "edtAddr1", "InsName", "Street:", 23},
    {"Requestor Information", KInquEntry::Edit, "edtAddr2", "InsPolicy", "", 23},
    {"Requestor Information", KInquEntry::Edit, "edtZip", "Lien4Status", "Zip:", 9},
    {"Requestor Information", KInquEntry::Editable, "cbCity", "InsStatus", "City:"},
    {"Requestor Information", KInquEntry::List, "cbState", "LienAdditional", "State:"},
    {"Requestor Information", KInquEntry::List, "cbInqReason", "PlateReq", "Inquiry Reason:"},
    {"Inquiry Type", KInquEntry::Edit, "edtTitle", "TitleReq", "Title:", 8},
    {"Inquiry Type", KInquEntry::Edit, "edtVIN", "VINReq", "VIN:", 21},
    {"Inquiry Type", KInquEntry::Edit, "edtPlate", "LicenseReq", "Plate:", 9},
    {"Inquiry Type", KInquEntry::Edit, "edtOwnerName", "OwnLine1", "Owner Name: "},
    {"Inquiry Type", KInquEntry::Edit, "edtOwnerCity", "Ownership", "Owner City: ", 14},
    {"Inquiry Type", KInquEntry::List, "cbOwnerType", "OwnType1", "Owner Type: "},
    {"Inquiry Type", KInquEntry::Edit, "edtName", "MakeReq", "Enter Title Check Digits:", 2},
    {"Inquiry Type", KInquEntry::List, "cbTransfer", "TransferOption", "Transfer to Registration:"},
    {"Inquiry Type", KInquEntry::Edit, "edtRegiControl", "Requestor", "Registration Control Number:"},
    {"Inquiry Type", KInquEntry::Edit, "edtWID", "NameReq", "Suspended          WID:"},
};

// Makes the control for one table row, bound to its column and owned by the parent. The caller
// gives it its object name and its place.
QWidget* MakeControlInquEntry(const TInqControl& c, QWidget* parent, kyx::db::DataSource* source)
{
    // Generic, because the three widget classes share these setters but each case needs its own
    // type back.
    const auto bind = [&](auto* w) {
        w->SetDataSource(source);
        w->SetDataField(QString::fromLatin1(c.Column));
        return w;
    };
    switch (c.Kind) {
    case KInquEntry::Edit: {
        auto* e = bind(new TCDVDBEdit(parent));
        if (c.MaxLength > 0)
            e->SetLengthLimit(c.MaxLength);
        return e;
    }
    case KInquEntry::Check: {
        auto* b = bind(new TCDVDBCheckBox(parent));
        b->setText(QString::fromLatin1(c.Caption));
        return b;
    }
    case KInquEntry::List:
    case KInquEntry::Editable: {
        auto* b = bind(new TCDVDBComboBox(parent));
        if (c.Kind == KInquEntry::Editable)
            b->SetComboType(cbtEditable);
        return b;
    }
    }
    // The caller uses the result unchecked, so a new kind needs a case of its own above.
    return nullptr;
}

// Keeps "#" out of an edit.
class TNoHash : public QObject
{
public:
    using QObject::QObject;

protected:
    // Returning true swallows the key press before the edit sees it. Comparing the text rather
    // than the key code catches "#" whichever key of the keyboard layout produces it.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        Q_UNUSED(watched)
        return event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->text() == QStringLiteral("#");
    }
};
} // namespace

TfrmInquEntry::TfrmInquEntry(TdmProcess* process, QWidget* parent)
    : TCustomEntryForm(process, parent), m_process(process)
{
    setObjectName(QStringLiteral("frmInquEntry"));
    setWindowTitle(QStringLiteral("Inquiry Data Entry"));
    ControlFldName = QStringLiteral("Reference");
    ControlFldDescName = QStringLiteral("XOQRef");
    ProfileName = QStringLiteral("INIT frmInquEntry");
    // The number is filled in even when the dialog is cancelled, so callers must go by the return
    // value.
    AskControlNumber = [this](QString& number) {
        TInqControlNumberDialog dialog(m_process, kyx::processing::company(App()));
        // Passing the window flags keeps the form a window of its own. QWidget::setParent with the
        // parent alone would clear them and embed it in this screen.
        dialog.DialogForm()->setParent(this, dialog.DialogForm()->windowFlags());
        const bool ok = dialog.Execute() == mrOk;
        number = dialog.ControlNumber;
        return ok;
    };
    // The company is looked up at each call rather than kept, and without one the values stay
    // empty.
    RequestorCompany = [this] {
        const TCompany* c = kyx::processing::company(App());
        return c == nullptr ? TRequestorCompany{}
                            : TRequestorCompany{c->Name(), c->Address1(), c->Address2(), c->Zip(), c->City()};
    };
    // Without a company, automatic numbering counts as off.
    AutoRegistrationNumbers = [this] {
        const TCompany* c = kyx::processing::company(App());
        return c != nullptr && c->UseAutoControl();
    };
    NextRegistrationNumber = [this] {
        TCompany* c = kyx::processing::company(App());
        return c != nullptr ? c->ControlNumber() : QString();
    };
    LogError = [this](const QString& text) {
        if (App() != nullptr)
            App()->LogError(text, QStringLiteral("frmInquEntry"));
    };
    // The page's tab shows the same valid and invalid marks as the registration screen's tabs.
    CDVInstallWidgetOps().SetImages(RegtTabImages());
    // The page goes first, so the controls are bound to the edit source before the data set is
    // handed over.
    BuildPage();
    InitializeDataSet(&m_process->ddvInq(), m_process->tblInq.get());
}

TfrmInquEntry::~TfrmInquEntry() = default;

void TfrmInquEntry::BuildPage()
{
    // Control() finds only what LayInquiryControls has registered, and its results are used
    // unchecked below. Renaming a control in the table therefore means changing the names here
    // too.
    QWidget* page = BuildInquiryTab();
    LayInquiryControls(page);
    Control(QStringLiteral("edtRegiControl"))->setToolTip(QStringLiteral("Enter control number"));
    Control(QStringLiteral("edtWID"))->setEnabled(false);
    // The check digits take the product's extra characters, never "#".
    QWidget* digits = Control(QStringLiteral("edtName"));
    KyxCore().SetSpecialChars(digits, App() != nullptr ? App()->InsKeys() : QStringLiteral("-"));
    // The edit owns its filter, so both go together.
    digits->installEventFilter(new TNoHash(digits));
    // Each call links one pair, so the chain runs from pnlPrior through the controls in table
    // order to pnlNext.
    QWidget* previous = pnlPrior;
    for (QWidget* w : m_order) {
        QWidget::setTabOrder(previous, w);
        previous = w;
    }
    QWidget::setTabOrder(previous, pnlNext);

    auto* transfer = static_cast<TCDVDBComboBox*>(Control(QStringLiteral("cbTransfer")));
    // QComboBox::activated comes from the user's choice and not from a change made in code, so
    // loading another row does not run the transfer rule. QCheckBox::clicked below likewise stays
    // silent on setChecked.
    connect(transfer, &QComboBox::activated, this, [this] { TransferChanged(); });
    auto* printable = static_cast<TCDVDBCheckBox*>(Control(QStringLiteral("chkPrintableTrans")));
    connect(printable, &QCheckBox::clicked, this, [this] { PrintableClicked(true); });
}

// The one page of the screen, its tab at the bottom, between the previous and next panels.
QWidget* TfrmInquEntry::BuildInquiryTab()
{
    m_pages = new QTabWidget(pnlEntry);
    m_pages->setObjectName(QStringLiteral("pgcInquiry"));
    m_pages->setTabPosition(QTabWidget::South);
    auto* page = new QWidget(m_pages);
    // showEvent looks the page up by this name.
    page->setObjectName(QStringLiteral("tbsInquiry"));
    page->setProperty("tag", 1);
    m_pages->addTab(page, QStringLiteral("&Inquiry"));
    EntryLayout()->addWidget(m_pages, 1);
    EntryLayout()->addWidget(pnlNext);
    return page;
}

// The control table's rows in order, each in its group's box (requestor or inquiry type) under its label.
void TfrmInquEntry::LayInquiryControls(QWidget* page)
{
    auto* columns = new QHBoxLayout(page);
    QHash<QString, QGridLayout*> grids;
    for (const TInqControl& c : kControlsInquEntry) {
        const QString group = QString::fromLatin1(c.Group);
        // A group's box is made when its first row comes up, so the boxes stand left to right in
        // the order the table first names them.
        if (!grids.contains(group)) {
            auto* box = new QGroupBox(group, page);
            // Only the first letter decides: "Requestor Information" gives grpRequestor, and any
            // other group gives grpInquiryType. A third group would need a test of its own to get
            // a distinct name.
            box->setObjectName(group.startsWith(u'R') ? QStringLiteral("grpRequestor") : QStringLiteral("grpInquiryType"));
            grids.insert(group, new QGridLayout(box));
            grids.value(group)->setColumnStretch(1, 1);
            columns->addWidget(box, 1, Qt::AlignTop);
        }
        QGridLayout* grid = grids.value(group);
        // Read before anything is added, so that label and control share the row. A new grid
        // already counts one row, so the printable box lands in row 1 and the name edit in row 2.
        const int row = grid->rowCount();
        QWidget* control = MakeControlInquEntry(c, grid->parentWidget(), EditSource());
        control->setObjectName(QString::fromLatin1(c.Name));
        if (c.Kind != KInquEntry::Check) {
            auto* label = new TCDVLabel(QString::fromLatin1(c.Caption), grid->parentWidget());
            label->setObjectName(QStringLiteral("lbl") + control->objectName());
            label->setBuddy(control);
            grid->addWidget(label, row, 0);
        }
        // A check box starts in column 0 and spans both columns, while the others sit in column 1
        // beside their label.
        grid->addWidget(control, row, c.Kind == KInquEntry::Check ? 0 : 1, 1, c.Kind == KInquEntry::Check ? 2 : 1);
        // The hash serves look-ups by name but has no order. The list keeps the table's order for
        // tabbing and for EdgeControl.
        m_controls.insert(control->objectName(), control);
        m_order << control;
    }
}

// Finds the first or last control that Tab can reach, or null when there is none. A disabled
// control such as edtWID is passed over, so the last one is normally edtRegiControl.
QWidget* TfrmInquEntry::EdgeControl(bool first) const
{
    QWidget* found = nullptr;
    for (QWidget* w : m_order) {
        // isVisibleTo asks whether the control would show if the pages did, so the answer holds
        // even while the screen itself is hidden.
        if (!w->isVisibleTo(m_pages) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (first)
            return w;
        found = w;
    }
    return found;
}

// Gives empty text for a missing data set or column as well as for an empty value, so callers
// cannot tell these apart.
QString TfrmInquEntry::ColumnText(const char* column) const
{
    const kyx::db::Field* f = DataSet() != nullptr ? DataSet()->FindField(QString::fromLatin1(column)) : nullptr;
    return f != nullptr ? f->AsString() : QString();
}

void TfrmInquEntry::AddControls(const QStringList* list)
{
    TCustomEntryForm::AddControls(list);
    kyx::db::Dataset* d = DataSet();
    // A null list, or a data set that is closed or empty, leaves no row to validate.
    if (list != nullptr && d != nullptr && d->Active() && !d->IsEmpty() && MaintDDV() != nullptr) {
        // The row must be open for writing before the validations run. One already being edited or
        // inserted keeps its state.
        if (d->State() != kyx::db::dsEdit && d->State() != kyx::db::dsInsert)
            d->Edit();
        MaintDDV()->RecordValidations(true);
        SettleRow();
    }
}

void TfrmInquEntry::MaintNewExecute()
{
    TCustomEntryForm::MaintNewExecute();
    // The base step can end with the form closed, and then the page must not be touched.
    if (FormClosed)
        return;
    ShowFirstTabSheet(m_pages);
    // A new inquiry starts in the plate, not in the first control of the tab order, and focus is
    // set only while the screen is visible.
    if (QWidget* plate = Control(QStringLiteral("edtPlate")); plate != nullptr && isVisible())
        plate->setFocus(Qt::OtherFocusReason);
}

// Gets a number and prepares the row before the base class finishes the insert. A missing callback
// counts as a cancelled dialog.
void TfrmInquEntry::AddNewRecord(bool& ok)
{
    QString number;
    ok = AskControlNumber && AskControlNumber(number);
    if (ok) {
        // A failure while the row is filled becomes a message and a false ok, so it ends like a
        // cancellation instead of escaping to the caller.
        try {
            m_process->InitInqRecord(*DataSet(), number, QString());
        } catch (const std::exception& e) {
            MessageDlg(QStringLiteral("Error captured: ") + QString::fromUtf8(e.what()), mtError, mbOK);
            ok = false;
        }
    }
    // Called in either case, so that the base class also learns of a cancelled or failed start
    // through ok.
    TCustomEntryForm::AddNewRecord(ok);
}

// Works out the Requestor column from the chosen transfer option, the row's reference and the
// company's numbering, opening the row for editing if needed.
void TfrmInquEntry::TransferChanged()
{
    kyx::db::Dataset* d = DataSet();
    if (d == nullptr || !d->Active())
        return;
    if (d->State() != kyx::db::dsEdit && d->State() != kyx::db::dsInsert)
        d->Edit();
    TTransferContext context;
    auto* transfer = static_cast<TCDVDBComboBox*>(Control(QStringLiteral("cbTransfer")));
    // The option just chosen in the list (the list writes it into the row only when the clerk leaves it).
    context.option = transfer->ChosenCode().isEmpty() ? ColumnText("TransferOption") : transfer->ChosenCode();
    context.requestor = ColumnText("Requestor");
    context.reference = ColumnText("Reference");
    context.automatic = AutoRegistrationNumbers && AutoRegistrationNumbers();
    // Handed over as a function, so no number is fetched here. TransferRequestor can ask for one
    // when its rule needs it.
    context.nextControl = NextRegistrationNumber;
    context.controlUsed = [this](const QString& control) { return m_process->ControlExists(control); };
    const QString value = TransferRequestor(context);
    kyx::db::Field* requestor = d->FieldByName(QStringLiteral("Requestor"));
    // An unchanged value is not written again.
    if (requestor->AsString() != value)
        requestor->SetAsString(value);
}

// Ticking writes "Y" to ReasonCode and fills the requestor columns from the company. Unticking
// writes "N" and leaves those columns as they are. With byClerk false the flag is not written, but
// a ticked box still fills the columns. Unless the row is being edited or inserted, nothing
// happens.
void TfrmInquEntry::PrintableClicked(bool byClerk)
{
    kyx::db::Dataset* d = DataSet();
    if (d == nullptr || (d->State() != kyx::db::dsEdit && d->State() != kyx::db::dsInsert))
        return;
    auto* box = static_cast<TCDVDBCheckBox*>(Control(QStringLiteral("chkPrintableTrans")));
    const bool checked = box->isChecked();
    kyx::db::Field* reason = d->FieldByName(QStringLiteral("ReasonCode"));
    const QString flag = checked ? QStringLiteral("Y") : QStringLiteral("N");
    if (byClerk && reason->AsString() != flag)
        reason->SetAsString(flag);
    if (!checked)
        return;
    const TRequestorCompany company = RequestorCompany ? RequestorCompany() : TRequestorCompany{};
    // The order of the pairs matters: a city or state that comes after the ZIP overwrites what the
    // ZIP's rules filled in.
    for (const auto& [column, value] : PrintableRequestor(company)) {
        // The ZIP goes through its field rules first, which fill city and state from it.
        if (column == QLatin1String("Lien4Status") && MaintDDV() != nullptr)
            MaintDDV()->ValidateUIField(column, value, true);
        d->FieldByName(column)->SetAsString(value);
    }
}

bool TfrmInquEntry::IsReadyToSend()
{
    // The active check comes before the row is examined, and the base class can refuse before
    // either.
    kyx::db::Dataset* d = DataSet();
    return TCustomEntryForm::IsReadyToSend() && d != nullptr && d->Active() && m_process->IsInqReadyToTransmit(*d);
}

bool TfrmInquEntry::IsTransmittable()
{
    const bool ready = TCustomEntryForm::IsTransmittable();
    QMdiSubWindow* sub = SubWindow();
    // The base answer is returned unchanged, and only the status text depends on the window. In an
    // MDI area the text changes only while this screen is the active one.
    if (sub == nullptr || (sub->mdiArea() != nullptr && sub->mdiArea()->activeSubWindow() == sub))
        pnlControlStatus->setText(ReadyText(EditList().CheckedCount()));
    return ready;
}

void TfrmInquEntry::TransmitRecords(QStringList& list)
{
    // The base class works on the same list first, so DoTransmit sends what it leaves there.
    TCustomEntryForm::TransmitRecords(list);
    DoTransmit(list);
}

// True while the company database still holds an Inquiry row with this reference. Without an
// inquiry table the answer is false.
bool TfrmInquEntry::InquiryIsCurrent(const QString& reference)
{
    return m_process->InqTable() != nullptr &&
           m_process->tblInq->GetSession()
                   .SelectValue(QStringLiteral("select count(*) from Inquiry where Reference = ?1"), {reference},
                                kyx::db::Session::dbCompany)
                   .toLongLong() > 0;
}

// The list is both input and output: it comes in with the references to send and goes out holding
// those that may leave the edit list.
void TfrmInquEntry::DoTransmit(QStringList& list)
{
    // A send that reaches nobody says why, instead of a session opened and closed for nothing.
    if (list.isEmpty()) {
        MessageDlg(QStringLiteral("Nothing was sent: no inquiry in the list is checked as ready to send."),
                   mtInformation, mbOK);
        return;
    }
    // The exception stops here so that the filter below runs after a failure too. Which inquiries
    // leave is judged from the rows still in the table, not from whether the call threw.
    try {
        processInq(*m_process, list, false);
    } catch (const std::exception& e) {
        const QString text = QStringLiteral("The inquiries could not be sent: ") + QString::fromUtf8(e.what());
        if (LogError)
            LogError(text);
        MessageDlg(text, mtError, mbOK);
    }
    // Only what the host accepted (and the send archived) leaves the edit list.
    list = LeavingAfterTransmit(list, [this](const QString& r) { return InquiryIsCurrent(r); });
}

void TfrmInquEntry::showEvent(QShowEvent* event)
{
    TCustomEntryForm::showEvent(event);
    // The page's tab carries the engine's verdict on the inquiry, as the registration screen's tabs do.
    if (!m_containerRegistered) {
        // A show event comes each time the screen is shown, but the page is to be registered once.
        m_containerRegistered = true;
        if (QWidget* page = m_pages->findChild<QWidget*>(QStringLiteral("tbsInquiry")))
            m_process->ddvInq().AddContainer(page, 4, 3);
    }
}

void TfrmInquEntry::closeEvent(QCloseEvent* event)
{
    // Read before the base class closes, while the current row can still be asked for its number.
    const QString control = GetCurrentControl();
    TCustomEntryForm::closeEvent(event);
    // A refused close leaves the screen open, so the list is neither refreshed nor brought
    // forward.
    if (!event->isAccepted())
        return;
    m_process->qryListRefresh(m_process->qryInqList.get(), control, false);
    ReturnToInquiryList();
}

// The clerk goes back to the inquiries the list just refreshed, not to whichever screen was opened first. The
// list is made current while this screen still stands: the area then has no window of its own to pick once
// this one is gone, and an answer's window shown after the send keeps the activation.
void TfrmInquEntry::ReturnToInquiryList()
{
    QMdiSubWindow* own = SubWindow();
    QMdiArea* area = own != nullptr ? own->mdiArea() : nullptr;
    if (area == nullptr)
        return;
    // The list screen is recognised by its object name. If it is not open, no window is activated
    // here.
    for (QMdiSubWindow* sub : area->subWindowList())
        if (sub != own && sub->widget() != nullptr && sub->widget()->objectName() == QLatin1String("frmInquList"))
            area->setActiveSubWindow(sub);
}
