/*
 * Builds the registration entry window around the process module's registration row. The
 * constructor gives the base form its column names, fills the callbacks with defaults, and then
 * creates pages, actions and rules in that order, because the later steps look up widgets the
 * earlier ones made. Pages come from the RegtPages and RegtControls tables: their controls go into
 * m_controls for lookup by object name and into m_order for tabbing and for finding a page's first
 * or last field. Transmit, correction, JOF, template and control number actions go through
 * BeforeAction before they do anything. The module calls back into the window through two hooks,
 * which the destructor takes away again.
 */
#include "screens/entry/ufrmRegtEntry.h"

#include "Lib/ddv/uDMDDV.h"
#include "Lib/gui/CDVWidgetLayer.h"
#include "Lib/gui/uCDVDBCtrls.h"
#include "Lib/validation/CDVEngine.h"
#include "framework/cCompany.h"
#include "framework/cCustomKyxAppl.h"
#include "framework/cKyxTypes.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"
#include "processing/codec/DatasetFields.h"
#include "processing/host/ProcessContext.h"
#include "processing/inquiries/udmProcessInquiry.h"
#include "processing/records/udmProcess.h"
#include "screens/entry/RegtEntryDldv.h"
#include "screens/entry/RegtJofSend.h"
#include "screens/entry/RegtEntryLayout.h"
#include "screens/entry/RegtPageBuilder.h"
#include "screens/entry/TDBLabel.h"
#include "screens/entry/udlgControlNumber.h"
#include "screens/rules/PlateSeriesRules.h"
#include "screens/rules/RegtEntryRules.h"
#include "screens/rules/RegtFieldRules.h"
#include "screens/rules/RegtTemplate.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using kyx::db::Dataset;

namespace
{
// The eight pages a locked deal may not change.
const char* const kDealPages[] = {"tbsPlate", "tbsLien", "tbsCT", "tbsVehicle",
                                  "tbsOwner", "tbsLessee", "tbsRenewal", "tbsSales"};
} // namespace

TfrmRegtEntry::TfrmRegtEntry(TdmProcess* process, TFieldCopyLists copyLists, QWidget* parent)
    : TCustomEntryForm(process, parent), m_process(process), m_copyLists(std::move(copyLists))
{
    setObjectName(QStringLiteral("frmRegtEntry"));
    setWindowTitle(QStringLiteral("Registration Data entry"));
    ControlFldName = QStringLiteral("Control");
    ControlFldDescName = QStringLiteral("TransStatDesc");
    ProfileName = QStringLiteral("INIT frmRegtEntry");
    // These callbacks ask App() when they are called, not now, and a caller may replace them after
    // construction.
    LoanerOwner = [this] {
        return CompanyLoanerOwner(kyx::processing::company(App()));
    };
    // Without a company there is no proposal: the empty string means "no number" to whoever asks.
    ProposedControl = [this] {
        return App() != nullptr && App()->HasCompany() ? App()->Company()->GetNextCntrl() : QString();
    };
    // An empty control number is ignored, so a deal that got no number does not move the company's
    // counter.
    ControlUsed = [this](const QString& control) {
        if (App() != nullptr && App()->HasCompany() && !control.isEmpty())
            App()->Company()->PutNextCntrl(control);
    };
    // A cancelled query becomes an empty string, which SaveAsTemplate takes as "do not save".
    AskTemplateName = [this] {
        return InputQuery(QStringLiteral("New Default"), QStringLiteral("Template Name:"), QString(), this)
            .value_or(QString());
    };
    // The shared data pointer is taken once, here, while the callbacks above look up their source
    // at each call. A null pointer gives an empty hint.
    VinDecoderCredit = [ddv = m_process->SharedData()] {
        return ddv != nullptr ? ddv->getVinExplosionPoweredBy() : QString();
    };
    CDVInstallWidgetOps().SetImages(RegtTabImages());
    BuildPages();
    BuildExtraActions();
    InitializeDataSet(&m_process->ddvRegT(), m_process->tblRegT.get());
    WireRules();
    new TRegtEntryDldv(this, m_process, [this] { return EnsureEditing(); });
    WireSavedNames();
    ShowVinDecoderCredit();
    // This hook and the next one capture the window, while the module belongs to the caller and
    // may live longer. A hook added here needs its reset in the destructor.
    m_process->LockDeal = [this] { LockDealPages(true); };
    // A duplicate-title preload brings the title's address: the screen shows it in place of the current one.
    m_process->Windows.Inquiry.UpdateDuplicateTitleUI = [this](kyx::db::Dataset&) {
        UpdateDuplicateTitleUI(true, false, false);
    };
}

TfrmRegtEntry::~TfrmRegtEntry()
{
    // Left in place, the hooks would have the module call into a destroyed window.
    if (m_process != nullptr) {
        m_process->LockDeal = nullptr;
        m_process->Windows.Inquiry.UpdateDuplicateTitleUI = nullptr;
    }
}

QWidget* TfrmRegtEntry::Page(const QString& name) const
{
    // The test of m_pages stands in the loop condition, so a call before the pages are built gives
    // null, just as an unknown name does.
    for (int i = 0; m_pages != nullptr && i < m_pages->count(); ++i) {
        if (m_pages->widget(i)->objectName() == name)
            return m_pages->widget(i);
    }
    return nullptr;
}

void TfrmRegtEntry::LockDealPages(bool locked)
{
    // Disabling a page widget disables its children too, so EdgeControl skips them. The tab itself
    // can still be turned to and read, and a name without a page is passed over.
    for (const char* name : kDealPages) {
        if (QWidget* page = Page(QString::fromLatin1(name)))
            page->setEnabled(!locked);
    }
}

QWidget* TfrmRegtEntry::EdgeControl(bool first) const
{
    // The scan runs over all pages' controls in tab order and keeps those on the current page that
    // Tab can reach. With A, B and C on the page and C disabled, first gives A and last gives B; a
    // page with no such control gives null.
    QWidget* page = m_pages != nullptr ? m_pages->currentWidget() : nullptr;
    QWidget* found = nullptr;
    for (QWidget* w : m_order) {
        // isVisibleTo(page) asks whether the control would show once its page does, so the answer
        // also holds while the window or its pages are hidden.
        if (page == nullptr || !page->isAncestorOf(w) || !w->isVisibleTo(page) || !w->isEnabled() ||
            !(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (first)
            return w;
        found = w;
    }
    return found;
}

QWidget* TfrmRegtEntry::Control(const QString& name) const
{
    // An unknown name gives null, so callers have to test the result.
    return m_controls.value(name);
}

void TfrmRegtEntry::ShowVinDecoderCredit()
{
    // The label is found by object name, so this has to run after BuildPages and after
    // VinDecoderCredit was given its default.
    if (auto* label = findChild<QLabel*>(QStringLiteral("lbledtVehVIN")))
        label->setToolTip(VinDecoderCredit ? VinDecoderCredit() : QString());
}

// ---- building ------------------------------------------------------------------------------------------------

void TfrmRegtEntry::BuildPages()
{
    // The override group is inserted at a fixed position and the pages are appended after it, so
    // this call stays ahead of the tab widget.
    BuildOverrides();
    m_pages = new QTabWidget(pnlEntry);
    m_pages->setObjectName(QStringLiteral("pgcRegiEnt"));
    EntryLayout()->addWidget(m_pages, 1);
    // A page the clerk turns to (its key or its tab) starts at its first field.
    connect(m_pages, &QTabWidget::currentChanged, this, [this] {
        // The tab is brought in line first, so that the focus goes to a field of the page really
        // shown. When the program turns the page, m_pageByProgram is set and the code that turned
        // it looks after the focus.
        KeepTabWithPage();
        if (!m_pageByProgram)
            FocusFirstField();
    });
    WatchPageKeys();
    // The closing sentinel goes in after the pages and so sits below them, as it comes after them
    // in the tab order.
    EntryLayout()->addWidget(pnlNext);
    for (const TRegtPage& p : RegtPages())
        m_order << BuildPage(p);
    // Tab order: the table's order, between the two sentinels.
    QWidget* previous = pnlPrior;
    // Each call places one widget directly after another, so the chain has to be laid link by
    // link: pnlPrior to A, A to B, B to pnlNext.
    for (QWidget* w : std::as_const(m_order)) {
        QWidget::setTabOrder(previous, w);
        previous = w;
    }
    QWidget::setTabOrder(previous, pnlNext);
}

// The old page gives up the focus while the pages turn, and what that runs (its exit rules, the focus moving on
// through a page) may ask for another page before the turn has ended: the turn then ends on the page the clerk
// chose under a tab bar that shows the other. The tab bar follows the page shown.
void TfrmRegtEntry::KeepTabWithPage()
{
    // QTabWidget keeps its pages in a stacked widget that is its direct child. Searching direct
    // children alone avoids picking up a stack that sits inside a page.
    auto* stack = m_pages->findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
    // Setting the index emits currentChanged and so comes back here, but by then both indexes
    // agree and the comparison ends it.
    if (stack != nullptr && stack->currentIndex() >= 0 && stack->currentIndex() != m_pages->currentIndex())
        m_pages->setCurrentIndex(stack->currentIndex());
}

// Above the pages and out of the tab order: the overrides.
void TfrmRegtEntry::BuildOverrides()
{
    auto* pnlOverride = new QGroupBox(QStringLiteral("Override "), pnlEntry);
    pnlOverride->setObjectName(QStringLiteral("pnlOverride"));
    auto* overrideLayout = new QHBoxLayout(pnlOverride);
    const std::tuple<const char*, const char*, const char*> overrides[] = {
        {"dcbAddressOverride", "Address Override", "OwnChg2"}, {"dcbVinOverride", "VIN Override", "VINOverride"}};
    for (const auto& [name, caption, column] : overrides) {
        auto* box = new TCDVDBCheckBox(pnlOverride);
        box->setObjectName(QString::fromLatin1(name));
        box->setText(QString::fromLatin1(caption));
        box->SetDataSource(EditSource());
        box->SetDataField(QString::fromLatin1(column));
        // Without a focus policy the boxes stay out of the Tab chain and do not take the focus
        // from a field, yet a mouse click still toggles them.
        box->setFocusPolicy(Qt::NoFocus);
        overrideLayout->addWidget(box);
        // The boxes go into m_controls but not into m_order: Control() finds them, while
        // EdgeControl and the tab chain pass them by.
        m_controls.insert(box->objectName(), box);
    }
    overrideLayout->addStretch(1);
    EntryLayout()->insertWidget(1, pnlOverride);
}

// One tab sheet from the control table; returns its controls in tab order.
QList<QWidget*> TfrmRegtEntry::BuildPage(const TRegtPage& p)
{
    auto* page = new QWidget(m_pages);
    page->setObjectName(QString::fromLatin1(p.Name));
    // A tagged tab sheet shows and hides its tab when the profile shows or hides the page.
    page->setProperty("tag", m_pages->count() + 1);
    // The tag above was read before the page joined the widget, so tags count from 1: the first
    // page gets 1 and the third gets 3.
    m_pages->addTab(page, QString::fromLatin1(p.Caption));
    TRegtPageBuilder builder(page, EditSource());
    QList<QWidget*> order;
    // The table holds the controls of all pages, and rows of other pages are skipped. The order of
    // a page's rows is its tab order, so moving a row moves the field in the Tab chain.
    for (const TRegtControl& c : RegtControls()) {
        if (QString::fromLatin1(c.Page) != page->objectName())
            continue;
        QWidget* control = builder.Add(c);
        m_controls.insert(control->objectName(), control);
        order << control;
    }
    builder.Finish();
    if (page->objectName() == u"tbsDuplicate") {
        BuildDuplicateAddress(page);
        builder.Column(1)->addWidget(m_dupCurrent);
    }
    if (page->objectName() == u"tbsLien") {
        const QString lienGroup = QStringLiteral("Lien Maintenace");
        // The button's parent is the group box that owns the grid, so it shows and hides with that
        // group.
        m_btnPreload = new QPushButton(QStringLiteral("Preload"), builder.Grid(lienGroup)->parentWidget());
        m_btnPreload->setObjectName(QStringLiteral("btnPreload"));
        m_btnPreload->hide();
        // Row 99 lies below the rows the table fills, and empty grid rows take no height, so the
        // button lands directly under the last field.
        builder.Grid(lienGroup)->addWidget(m_btnPreload, 99, 3);
        // The button is hidden for now but already has its place in the order; EdgeControl passes
        // over it until it is shown.
        order << m_btnPreload;
    }
    // The stretch comes after everything else in a column and pushes it to the top. A widget added
    // later would end up below the gap.
    for (int column : {0, 1})
        builder.Column(column)->addStretch(1);
    return order;
}

void TfrmRegtEntry::BuildDuplicateAddress(QWidget* page)
{
    m_dupCurrent = new QGroupBox(QStringLiteral("Current Address"), page);
    m_dupCurrent->setObjectName(QStringLiteral("grpCurrentAddress"));
    auto* grid = new QGridLayout(m_dupCurrent);
    // The three arrays run in parallel: index 2 gives the caption "Zip :", the bound label
    // dup_dbtOwnZip and the plain label dup_lblZip.
    const char* captions[] = {"Address 1 :", "Address 2 :", "Zip :", "City :", "State :"};
    const char* columns[] = {"OwnAddress1", "OwnAddress2", "OwnZip", "OwnCity", "OwnState"};
    const char* plain[] = {"dup_lblAddress1", "dup_lblAddress2", "dup_lblZip", "dup_lblCity", "dup_lblState"};
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(new QLabel(QString::fromLatin1(captions[i]), m_dupCurrent), i, 0);
        auto* bound = new TDBLabel(m_dupCurrent);
        // UpdateDuplicateTitleUI finds the bound labels by the prefix "dup_dbt", so the prefix has
        // to stay the same in both places.
        bound->setObjectName(QStringLiteral("dup_dbt") + QString::fromLatin1(columns[i]));
        bound->Bind(EditSource(), QString::fromLatin1(columns[i]));
        grid->addWidget(bound, i, 1);
        auto* label = new QLabel(m_dupCurrent);
        label->setObjectName(QString::fromLatin1(plain[i]));
        label->hide();
        grid->addWidget(label, i, 2);
        // UpdateDuplicateTitleUI fills these labels by position from its list of source columns,
        // so their order here has to match that list.
        m_dupPlain << label;
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
}

void TfrmRegtEntry::BuildExtraActions()
{
    BuildTransmitActions();
    BuildLinkActions();
    BuildStatusActions();
}

void TfrmRegtEntry::BuildTransmitActions()
{
    MaintCorrection = new QAction(QStringLiteral("&Correction"), MaintenanceActions());
    MaintCorrection->setObjectName(QStringLiteral("tlbCorrection"));
    MaintCorrection->setToolTip(QStringLiteral("Transmit correction"));
    actSendToJOF = new QAction(QStringLiteral("&Send to JOF"), MaintenanceActions());
    actSendToJOF->setObjectName(QStringLiteral("tlbJOF"));
    AddToolAction(MaintCorrection);
    AddToolAction(actSendToJOF);
    // Both stay off until DoValidation has judged a deal.
    MaintCorrection->setEnabled(false);
    actSendToJOF->setEnabled(false);
    // Transmit first checks every marked deal's plate series; a correction is the same transmission.
    disconnect(MaintTransmit, &QAction::triggered, nullptr, nullptr);
    // The existing connections were dropped just above; otherwise one click would also run the
    // handler wired before, beside the checked transmission.
    connect(MaintTransmit, &QAction::triggered, this, [this] {
        if (BeforeAction())
            TransmitChecked();
    });
    connect(MaintCorrection, &QAction::triggered, this, [this] {
        if (!BeforeAction())
            return;
        // Correction is offered for the pending deal on screen, which the rules never mark as ready: it is the
        // deal the clerk means to send, marked or not.
        const int current = EditList().Selected();
        Dataset& row = *m_process->tblRegT;
        if (current >= 0 && row.Active() && !row.IsEmpty() && m_process->IsPend(row))
            MarkInList(current, true);
        // The number is noted before the transmission, which moves the row cursor;
        // TellCorrectionAnswer uses it to find the deal again.
        const QString control = GetCurrentControl();
        // Unset means "nothing was sent". If the plate check stops the transmission, the value
        // stays unset and TellCorrectionAnswer says nothing.
        m_lastTransmit.reset();
        TransmitChecked();
        TellCorrectionAnswer(control);
    });
    connect(actSendToJOF, &QAction::triggered, this, [this] {
        if (BeforeAction() && m_process->tblRegT->Active() && !m_process->tblRegT->IsEmpty() &&
            m_process->WebServices != nullptr)
            SendRegtDealToJof(*m_process->tblRegT, App(), *m_process->WebServices);
    });
}

// The registration screen's look-up sites below the links every entry screen has.
void TfrmRegtEntry::BuildLinkActions()
{
    mnuLinks->addSeparator();
    const std::tuple<const char*, const char*, const char*> links[] = {
        {"actLienLink", "Lookup Lien", "LienURL"},
        {"actInsLink", "Lookup Insurance", "InsuranceURL"},
        {"actZipLink", "Lookup Zip Code", "ZipcodeURL"},
        {"actPL8SPlateLink", "PL8S Plate Types Link", "PL8SPlateURL"},
        {nullptr, nullptr, nullptr},
        {"actMakeView", "Launch Make Table View", "MakeViewURL"},
    };
    // An entry without a name stands for a separator, so the array's order is the menu's order.
    for (const auto& [name, caption, url] : links) {
        if (name == nullptr) {
            mnuLinks->addSeparator();
            continue;
        }
        auto* a = mnuLinks->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        // The key is copied into the handler, and the address behind it is asked for at each
        // click.
        connect(a, &QAction::triggered, this, [this, u = QString::fromLatin1(url)] {
            if (App() != nullptr)
                ShellOpenURL(App()->GetURL(u));
        });
    }
}

// On the status panel's context menu.
void TfrmRegtEntry::BuildStatusActions()
{
    actSaveTemplate = new QAction(QStringLiteral("&Save as Template"), MaintenanceActions());
    actSaveTemplate->setObjectName(QStringLiteral("actSaveTemplate"));
    actChangeControl = new QAction(QStringLiteral("&Change Control Number"), MaintenanceActions());
    actChangeControl->setObjectName(QStringLiteral("actChangeControl"));
    // Offered by the validation report once a deal is shown.
    actSaveTemplate->setEnabled(false);
    actChangeControl->setEnabled(false);
    connect(actSaveTemplate, &QAction::triggered, this, [this] {
        if (BeforeAction())
            SaveAsTemplate();
    });
    connect(actChangeControl, &QAction::triggered, this, [this] {
        if (BeforeAction())
            ChangeControlNumber();
    });
    // With ActionsContextMenu Qt builds the menu from the widget's own action list, so adding the
    // actions is all it takes. Without the panel the actions exist but are not on a menu.
    if (QWidget* status = findChild<QWidget*>(QStringLiteral("pnlStatus"))) {
        status->setContextMenuPolicy(Qt::ActionsContextMenu);
        status->addAction(actSaveTemplate);
        status->addAction(actChangeControl);
    }
}

// The dialog refuses a number any deal holds and writes the new one into the row; the edit list follows.
void TfrmRegtEntry::ChangeControlNumber()
{
    TCompany* company = kyx::processing::company(App());
    TChangeControlNumberDialog dialog(nullptr, company);
    dialog.Store = RegistrationNumberStore(*m_process, company, m_process->tblRegT->GetSession());
    dialog.ControlNumber = GetCurrentControl();
    // setParent without flags would turn the dialog into a plain child widget inside this window;
    // passing its own flags keeps it a window of its own.
    dialog.DialogForm()->setParent(this, dialog.DialogForm()->windowFlags());
    if (dialog.Execute() != mrOk)
        return;
    // The number is brought to the same form whatever was typed: " ab12 " becomes "AB12".
    const QString next = dialog.ControlNumber.trimmed().toUpper();
    // The list takes the new number only after the row was posted; otherwise it would name a deal
    // the table does not hold.
    if (!next.isEmpty() && PostPending())
        SetCurrentControl(next);
}
