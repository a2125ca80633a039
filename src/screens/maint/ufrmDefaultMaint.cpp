/*
 * Edits the template rows of Defaults.DB on tabbed pages built from layout tables, while the
 * shared validation engine marks each tab as valid or invalid. The constructor builds the name bar
 * and pages before it wires the pick lists and the loaner box, because that wiring looks the
 * controls up by name. The pages join the engine at the first show and leave it in the destructor.
 * EnsureEditing puts the row into edit mode before picked or loaner values are written, and
 * UpdateActions derives the Save state from the template's name.
 */
#include "screens/maint/ufrmDefaultMaint.h"

#include "Lib/ddv/uDMDDV.h"
#include "Lib/gui/CDVWidgetLayer.h"
#include "Lib/gui/uCDVDBCtrls.h"
#include "framework/cCustomKyxAppl.h"
#include "Lib/validation/CDVEngine.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "processing/codec/DatasetFields.h"
#include "processing/host/ProcessContext.h"
#include "screens/entry/RegtPageBuilder.h"
#include "screens/maint/udlgNewDefault.h"
#include "screens/maint/ufrmDefaultMaintLayout.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmDefaultMaintenance::TfrmDefaultMaintenance(TdmDDV& ddv, TFieldCopyLists copyLists, QWidget* parent)
    : TCustomDataEntryForm(ddv, parent), m_ddv(ddv), m_copyLists(std::move(copyLists))
{
    setObjectName(QStringLiteral("frmDefaultMaintenance"));
    setWindowTitle(QStringLiteral("Template Maintenance"));
    // The company is read at each call, so the owner is that of the moment and not the one at
    // construction.
    LoanerOwner = [this] {
        return CompanyLoanerOwner(kyx::processing::company(App()));
    };
    // The tabs and the developers' message list show what is invalid: the base's message panel stays away.
    pnlErrors->hide();
    CDVInstallWidgetOps().SetImages(RegtTabImages());
    BuildNameBar();
    BuildPages();
    SetMainQueryText(QStringLiteral("select * from Defaults.DB"));
    InitializeDataSet(&ddv.exDefault, ddv.qryDefault.get());
    SetMyFilterFieldName(QStringLiteral("DefaultName"));
    // The pick lists read the saved owners and lienholders.
    for (kyx::db::Query* q : {static_cast<kyx::db::Query*>(ddv.qryOwner.get()), static_cast<kyx::db::Query*>(ddv.qryLien.get())}) {
        // The try stands inside the loop, so a failure with the owners does not keep the
        // lienholders from being opened.
        try {
            if (q != nullptr && !q->Active())
                q->Open();
        } catch (const std::exception&) {
            // a data folder without the table yet: the pick list says so when it is opened
        }
    }
    FocusMe = edtDefaultName;
    WirePickLists();
    WireLoaner();
    // Qt calls slots in the order they were connected, so a handler that the base constructor
    // connected to New runs before this one. NewTemplate counts on finding the row already
    // inserted.
    connect(MaintNew, &QAction::triggered, this, [this] { NewTemplate(); });
}

TfrmDefaultMaintenance::~TfrmDefaultMaintenance()
{
    // The engine is the data module's and outlives the window: it forgets the pages and the message list.
    if (TCDV* engine = MaintDDV(); engine != nullptr && m_pagesRegistered) {
        // Left in place, the engine's handler would call into a destroyed window. A window that
        // was never shown registered nothing, so the flag skips this step for it.
        engine->OnRecordValidationReport = m_previousReport;
        for (const TRegtPage& p : DefaultMaintPages())
            engine->RemoveContainer(Page(QString::fromLatin1(p.Name)));
    }
    // The children are freed after this window is half gone (the data sources last, showing nothing as they
    // go): nothing they signal reaches the window any more.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
}

// Pages are found by the object name BuildPages gave them; an unknown name yields nullptr.
QWidget* TfrmDefaultMaintenance::Page(const QString& name) const
{
    for (int i = 0; i < pagInitial->count(); ++i)
        if (pagInitial->widget(i)->objectName() == name)
            return pagInitial->widget(i);
    return nullptr;
}

QWidget* TfrmDefaultMaintenance::Control(const QString& name) const
{
    // A name that is not in the table gives nullptr, so callers must test the result.
    return m_controls.value(name);
}

// ---- building --------------------------------------------------------------------------------------------------

void TfrmDefaultMaintenance::BuildNameBar()
{
    auto* bar = new QWidget(pnlEntry);
    bar->setObjectName(QStringLiteral("pnlName"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new TCDVLabel(QStringLiteral("Template Name:"), bar);
    auto* name = new TCDVDBEdit(bar);
    name->setObjectName(QStringLiteral("edtDefaultName"));
    name->SetDataSource(EditSource());
    name->SetDataField(QStringLiteral("DefaultName"));
    name->setMaxLength(40);
    label->setBuddy(name);
    edtDefaultName = name;
    ComboBox1 = new QComboBox(bar);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Hidden until the first show, when the validationList switch decides.
    ComboBox1->setVisible(false);
    row->addWidget(label);
    row->addWidget(name, 1);
    row->addWidget(ComboBox1, 1);
    EntryLayout()->addWidget(bar);
    // textChanged also fires when the text is set by code, so the Save state follows the name when
    // another row is shown, not just while typing.
    connect(name, &QLineEdit::textChanged, this, [this] { UpdateActions(); });
    m_controls.insert(name->objectName(), name);
}

void TfrmDefaultMaintenance::BuildPages()
{
    pagInitial = new QTabWidget(pnlEntry);
    pagInitial->setObjectName(QStringLiteral("pagInitial"));
    EntryLayout()->addWidget(pagInitial, 1);
    // The tab order is one chain that starts at the name box and runs through the pages in table
    // order.
    QWidget* previous = edtDefaultName;
    for (const TRegtPage& p : DefaultMaintPages()) {
        auto* page = new QWidget(pagInitial);
        page->setObjectName(QString::fromLatin1(p.Name));
        pagInitial->addTab(page, QString::fromLatin1(p.Caption));
        TRegtPageBuilder builder(page, EditSource());
        for (const TRegtControl& c : DefaultMaintControls()) {
            // Each page scans the whole table and takes its own entries. An entry whose page name
            // matches no page is never built, and Control then returns nullptr for it.
            if (page->objectName() != QLatin1String(c.Page))
                continue;
            QWidget* control = builder.Add(c);
            m_controls.insert(control->objectName(), control);
            QWidget::setTabOrder(previous, control);
            previous = control;
        }
        builder.Finish();
        // The stretch takes the spare height at the foot of both columns, which keeps the fields
        // at the top.
        for (int column : {0, 1})
            builder.Column(column)->addStretch(1);
    }
    pagInitial->setCurrentIndex(0);
}

// ---- showing and enabling -----------------------------------------------------------------------------------------

void TfrmDefaultMaintenance::showEvent(QShowEvent* event)
{
    TCustomDataEntryForm::showEvent(event);
    TCDV* engine = MaintDDV();
    // A window can be shown many times, but this must run once. A second pass would store this
    // window's own handler as m_previousReport, and the handler would then call itself without
    // end.
    if (engine == nullptr || m_pagesRegistered)
        return;
    m_pagesRegistered = true;
    ComboBox1->setVisible(Switches.validationList);
    // Each tab shows whether its page holds an invalid field.
    for (const TRegtPage& p : DefaultMaintPages())
        engine->AddContainer(Page(QString::fromLatin1(p.Name)), p.ValidImage, p.InvalidImage);
    m_previousReport = engine->OnRecordValidationReport;
    // The earlier handler still gets every report, and gets it first, so other users of the shared
    // engine keep working while this window is open.
    engine->OnRecordValidationReport = [this](TCDV* sender, ICDVDataSet* dataSet, int failCount) {
        if (m_previousReport)
            m_previousReport(sender, dataSet, failCount);
        ShowEngineMessages();
    };
    // Runs after the pages and the handler are in place, so this first validation already reaches
    // the tabs and the message list.
    engine->RecordValidations(true);
}

void TfrmDefaultMaintenance::ShowEngineMessages()
{
    if (MaintDDV() == nullptr)
        return;
    ComboBox1->clear();
    ComboBox1->addItems(MaintDDV()->Errors());
    UpdateActions();
}

void TfrmDefaultMaintenance::UpdateActions()
{
    // The base goes first so that the Save state set below is the one that stands.
    TCustomDataEntryForm::UpdateActions();
    // A template is stored as soon as it has a name: the rest of it is what the clerk chose to fill.
    const auto* name = qobject_cast<const QLineEdit*>(edtDefaultName);
    MaintSave->setEnabled(TemplateCanSave(name != nullptr ? name->text() : QString(), Editing()));
}

bool TfrmDefaultMaintenance::EnsureEditing()
{
    kyx::db::Dataset* row = EditDataSet();
    if (row == nullptr || !row->Active())
        return false;
    // A row already in edit or insert mode passes straight through and keeps what was typed. An
    // empty dataset has no row to edit, so the answer is false.
    if (row->State() == kyx::db::dsBrowse) {
        if (row->IsEmpty())
            return false;
        row->Edit();
    }
    UpdateActions();
    return true;
}

// ---- New ----------------------------------------------------------------------------------------------------------

void TfrmDefaultMaintenance::NewTemplate()
{
    kyx::db::Dataset* row = EditDataSet();
    if (row == nullptr || row->State() != kyx::db::dsInsert)
        return; // New was refused
    TfrmNewDefault dialog(this);
    kyx::TDatasetFields fields(*row);
    dialog.SetDefaultName(fields.text(QStringLiteral("DefaultName")));
    if (ExecModal(dialog) != QDialog::Accepted) {
        MaintCancelExecute(); // the new row disappears
        return;
    }
    // The state is tested again because the modal dialog ran its own event loop, during which the
    // row may have left insert mode.
    if (row->State() == kyx::db::dsEdit || row->State() == kyx::db::dsInsert) {
        fields.setEditText(QStringLiteral("DefaultName"), dialog.DefaultName());
        // If NewTemplateDone returns false, nothing is saved here and the row stays open with the
        // new name in it.
        if (NewTemplateDone(fields, dialog.DealType()))
            MaintSaveExecute();
    }
    // Validates again so that the tabs reflect the values the dialog has just put into the row.
    if (MaintDDV() != nullptr)
        MaintDDV()->RecordValidations(true);
    UpdateActions();
}
