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
#include "processing/inquiries/udmProcessInquiry.h"
#include "processing/records/udmProcess.h"
#include "screens/entry/RegtEntryLayout.h"
#include "screens/entry/TDBLabel.h"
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
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using kyx::db::Dataset;

TfrmRegtEntry* frmRegtEntry = nullptr;

namespace
{
// The eight pages a locked deal may not change.
const char* const kDealPages[] = {"tbsPlate", "tbsLien", "tbsCT", "tbsVehicle",
                                  "tbsOwner", "tbsLessee", "tbsRenewal", "tbsSales"};

// The valid (green) and invalid (red) marks of the tabs, by the image index the engine shows.
QList<QIcon> TabImages()
{
    static const QList<int> valid{2, 6, 8, 10, 12, 14, 17};
    QList<QIcon> icons;
    for (int i = 0; i < 18; ++i) {
        QPixmap pm(12, 12);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(valid.contains(i) ? QColor(0x2e, 0x9e, 0x44) : QColor(0xd0, 0x30, 0x30));
        p.setPen(Qt::NoPen);
        p.drawEllipse(1, 1, 10, 10);
        icons << QIcon(pm);
    }
    return icons;
}

TLoanerOwner CompanyOwner()
{
    TLoanerOwner o;
    if (CustomKYXApplication == nullptr || !CustomKYXApplication->HasCompany())
        return o;
    const TCompany* c = CustomKYXApplication->Company();
    o = {c->Name(), c->Address1(), c->Address2(), c->Zip(), c->City(), c->State(), c->DMVCode(),
         c->CompanyType() == ctTagAgent};
    return o;
}
} // namespace

TfrmRegtEntry::TfrmRegtEntry(TdmProcess* process, QWidget* parent)
    : TCustomEntryForm(parent), m_process(process != nullptr ? process : dmProcess)
{
    setObjectName(QStringLiteral("frmRegtEntry"));
    setWindowTitle(QStringLiteral("Registration Data entry"));
    ControlFldName = QStringLiteral("Control");
    ControlFldDescName = QStringLiteral("TransStatDesc");
    ProfileName = QStringLiteral("INIT frmRegtEntry");
    LoanerOwner = &CompanyOwner;
    ProposedControl = [] {
        return CustomKYXApplication != nullptr && CustomKYXApplication->HasCompany()
                   ? CustomKYXApplication->Company()->GetNextCntrl()
                   : QString();
    };
    ControlUsed = [](const QString& control) {
        if (CustomKYXApplication != nullptr && CustomKYXApplication->HasCompany() && !control.isEmpty())
            CustomKYXApplication->Company()->PutNextCntrl(control);
    };
    AskTemplateName = [this] {
        return InputQuery(QStringLiteral("New Default"), QStringLiteral("Template Name:"), QString(), this)
            .value_or(QString());
    };
    VinDecoderCredit = [] { return dmDDV != nullptr ? dmDDV->getVinExplosionPoweredBy() : QString(); };
    CDVInstallWidgetOps().SetImages(TabImages());
    BuildPages();
    BuildExtraActions();
    InitializeDataSet(&m_process->ddvRegT, m_process->tblRegT.get());
    WireRules();
    ShowVinDecoderCredit();
    frmRegtEntry = this;
    m_process->LockDeal = [this] { LockDealPages(true); };
    // A duplicate-title preload brings the title's address: the screen shows it in place of the current one.
    InquiryHooks().UpdateDuplicateTitleUI = [this](kyx::db::Dataset&) { UpdateDuplicateTitleUI(true, false, false); };
}

TfrmRegtEntry::~TfrmRegtEntry()
{
    if (frmRegtEntry == this)
        frmRegtEntry = nullptr;
    if (m_process != nullptr)
        m_process->LockDeal = nullptr;
    InquiryHooks().UpdateDuplicateTitleUI = nullptr;
}

QWidget* TfrmRegtEntry::Page(const QString& name) const
{
    for (int i = 0; m_pages != nullptr && i < m_pages->count(); ++i) {
        if (m_pages->widget(i)->objectName() == name)
            return m_pages->widget(i);
    }
    return nullptr;
}

void TfrmRegtEntry::LockDealPages(bool locked)
{
    for (const char* name : kDealPages) {
        if (QWidget* page = Page(QString::fromLatin1(name)))
            page->setEnabled(!locked);
    }
}

QWidget* TfrmRegtEntry::EdgeControl(bool first) const
{
    QWidget* page = m_pages != nullptr ? m_pages->currentWidget() : nullptr;
    QWidget* found = nullptr;
    for (QWidget* w : m_order) {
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
    return m_controls.value(name);
}

void TfrmRegtEntry::ShowVinDecoderCredit()
{
    if (auto* label = findChild<QLabel*>(QStringLiteral("lbledtVehVIN")))
        label->setToolTip(VinDecoderCredit ? VinDecoderCredit() : QString());
}

// ---- building ------------------------------------------------------------------------------------------------

namespace
{
// An edit the clerk only reads (host values, totals): stays read-only whatever row it shows, and looks it.
class TReadOnlyDBEdit : public TCDVDBEdit
{
public:
    explicit TReadOnlyDBEdit(QWidget* parent) : TCDVDBEdit(parent) { setFocusPolicy(Qt::ClickFocus); }
    void CDVInvalidate(TCDVControlState state, const CDVColor& color) override
    {
        TCDVDBEdit::CDVInvalidate(state, color);
        QPalette p = palette();
        p.setColor(QPalette::Base, p.color(QPalette::Window));
        setPalette(p);
    }

protected:
    void ShowField(kyx::db::Field* field) override
    {
        TCDVDBEdit::ShowField(field);
        setReadOnly(true);
    }
};

QWidget* MakeControl(const TRegtControl& c, QWidget* parent, kyx::db::DataSource* source)
{
    const QString column = QString::fromLatin1(c.Column);
    const auto bind = [&](auto* w) {
        w->SetDataSource(source);
        w->SetDataField(column);
        return w;
    };
    switch (c.Kind) {
    case TCtlKind::Edit: {
        auto* e = bind((c.Flags & cfReadOnly) ? new TReadOnlyDBEdit(parent) : new TCDVDBEdit(parent));
        if (c.MaxLength > 0)
            e->setMaxLength(c.MaxLength);
        // A VIN is read and compared whole: its edits are wide enough to show one.
        if (column == u"VehVIN")
            e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("1HGCM82633A004352")) + 16);
        if (c.Flags & cfReadOnly)
            e->CDVInvalidate(ccsEditable, CDVColor::system(CDVColor::BtnFace));
        return e;
    }
    case TCtlKind::Date: {
        auto* e = bind(new TCDVDBDateEdit(parent));
        e->setReadOnly(c.Flags & cfReadOnly);
        return e;
    }
    case TCtlKind::Check: {
        auto* b = bind(new TCDVDBCheckBox(parent));
        b->setText(QString::fromLatin1(c.Caption));
        return b;
    }
    case TCtlKind::Radio: {
        auto* r = bind(new TCDVDBRadioGroup(parent));
        r->SetItems({QStringLiteral("Lien 1"), QStringLiteral("Lien 2")}, {QStringLiteral("1"), QStringLiteral("2")}, 2);
        return r;
    }
    case TCtlKind::Combo:
    case TCtlKind::Editable:
    case TCtlKind::DescCode: {
        auto* b = bind(new TCDVDBComboBox(parent));
        if (c.Kind == TCtlKind::Editable)
            b->SetComboType(cbtEditable);
        else if (c.Kind == TCtlKind::DescCode)
            b->SetComboType(cbtDescCode);
        if (c.Kind == TCtlKind::Editable && c.MaxLength > 0 && b->lineEdit() != nullptr)
            b->lineEdit()->setMaxLength(c.MaxLength);
        return b;
    }
    }
    return nullptr;
}

bool IsPanelName(const QString& group)
{
    return group.startsWith(u"pnl") || group.startsWith(u"gb") || group.startsWith(u"grp");
}

QString GroupObjectName(const QString& group)
{
    if (IsPanelName(group))
        return group;
    // The rule profiles show and hide the lien-maintenance group by this name; its caption is what the clerk reads.
    if (group == u"Lien Maintenace")
        return QStringLiteral("gbLienMaintenance");
    QString name = QStringLiteral("grp");
    for (QChar c : group) {
        if (c.isLetterOrNumber())
            name += c;
    }
    return name;
}
} // namespace

void TfrmRegtEntry::BuildPages()
{
    // Above the pages and out of the tab order: the overrides.
    auto* pnlOverride = new QGroupBox(QStringLiteral("Override "), pnlEntry);
    pnlOverride->setObjectName(QStringLiteral("pnlOverride"));
    auto* overrideLayout = new QHBoxLayout(pnlOverride);
    const std::pair<const char*, const char*> overrides[] = {{"dcbAddressOverride", "OwnChg2"},
                                                             {"dcbVinOverride", "VINOverride"}};
    for (const auto& [name, column] : overrides) {
        auto* box = new TCDVDBCheckBox(pnlOverride);
        box->setObjectName(QString::fromLatin1(name));
        box->setText(QString::fromLatin1(name) == u"dcbAddressOverride" ? QStringLiteral("Address Override")
                                                                          : QStringLiteral("VIN Override"));
        box->SetDataSource(EditSource());
        box->SetDataField(QString::fromLatin1(column));
        box->setFocusPolicy(Qt::NoFocus);
        overrideLayout->addWidget(box);
        m_controls.insert(box->objectName(), box);
    }
    overrideLayout->addStretch(1);
    EntryLayout()->insertWidget(1, pnlOverride);

    m_pages = new QTabWidget(pnlEntry);
    m_pages->setObjectName(QStringLiteral("pgcRegiEnt"));
    EntryLayout()->addWidget(m_pages, 1);
    // A page the clerk turns to (its key or its tab) starts at its first field.
    connect(m_pages, &QTabWidget::currentChanged, this, [this] {
        if (!m_pageByProgram)
            FocusFirstField();
    });
    WatchPageKeys();
    EntryLayout()->addWidget(pnlNext);

    QList<QWidget*> order;
    for (const TRegtPage& p : RegtPages()) {
        auto* page = new QWidget(m_pages);
        page->setObjectName(QString::fromLatin1(p.Name));
        // A tagged tab sheet shows and hides its tab when the profile shows or hides the page.
        page->setProperty("tag", m_pages->count() + 1);
        m_pages->addTab(page, QString::fromLatin1(p.Caption));
        // On a small screen a page scrolls instead of cutting off its right-hand groups.
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        auto* scroll = new QScrollArea(page);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        auto* body = new QWidget;
        body->setObjectName(page->objectName() + QStringLiteral("Body"));
        scroll->setWidget(body);
        pageLayout->addWidget(scroll);
        auto* columns = new QHBoxLayout(body);
        QVBoxLayout* column[2] = {new QVBoxLayout, new QVBoxLayout};
        int height[2] = {0, 0};
        for (QVBoxLayout* c : column) {
            columns->addLayout(c, 1);
        }
        QHash<QString, QGridLayout*> grids;
        QHash<QString, int> counts;
        QHash<QString, QGroupBox*> boxes;
        QHash<QString, bool> anyShown;
        for (const TRegtControl& c : RegtControls()) {
            if (QString::fromLatin1(c.Page) != page->objectName())
                continue;
            const QString group = QString::fromLatin1(c.Group);
            if (!grids.contains(group)) {
                auto* box = new QGroupBox(IsPanelName(group) ? QString() : group, page);
                if (group == u"gbRenewal")
                    box->setTitle(QStringLiteral(" Registration Information "));
                box->setObjectName(GroupObjectName(group));
                grids.insert(group, new QGridLayout(box));
                boxes.insert(group, box);
                const int target = height[1] < height[0] ? 1 : 0;
                column[target]->addWidget(box);
                height[target] += 1;
            }
            QGridLayout* grid = grids.value(group);
            const int n = counts.value(group);
            const int row = n / 2;
            const int col = (n % 2) * 2;
            QWidget* control = MakeControl(c, boxes.value(group), EditSource());
            control->setObjectName(QString::fromLatin1(c.Name));
            if (c.Kind != TCtlKind::Check && c.Kind != TCtlKind::Radio) {
                auto* label = new TCDVLabel(QString::fromLatin1(c.Caption), boxes.value(group));
                label->setObjectName(QStringLiteral("lbl") + control->objectName());
                label->setBuddy(control);
                grid->addWidget(label, row, col);
                label->setVisible(!(c.Flags & cfHidden));
            }
            grid->addWidget(control, row, col + 1);
            control->setVisible(!(c.Flags & cfHidden));
            anyShown[group] = anyShown.value(group) || !(c.Flags & cfHidden);
            counts[group] = n + 1;
            height[column[0]->indexOf(boxes.value(group)) >= 0 ? 0 : 1] += (n % 2 == 0) ? 1 : 0;
            m_controls.insert(control->objectName(), control);
            order << control;
            m_order << control;
        }
        for (auto it = boxes.cbegin(); it != boxes.cend(); ++it) {
            it.value()->setVisible(anyShown.value(it.key()));
            grids.value(it.key())->setColumnStretch(1, 1);
            grids.value(it.key())->setColumnStretch(3, 1);
        }
        if (page->objectName() == u"tbsDuplicate")
            BuildDuplicateAddress(page), column[1]->addWidget(m_dupCurrent);
        if (page->objectName() == u"tbsLien") {
            m_btnPreload = new QPushButton(QStringLiteral("Preload"), boxes.value(QStringLiteral("Lien Maintenace")));
            m_btnPreload->setObjectName(QStringLiteral("btnPreload"));
            m_btnPreload->hide();
            grids.value(QStringLiteral("Lien Maintenace"))->addWidget(m_btnPreload, 99, 3);
            order << m_btnPreload;
            m_order << m_btnPreload;
        }
        for (QVBoxLayout* c : column)
            c->addStretch(1);
    }
    // Tab order: the table's order, between the two sentinels.
    QWidget* previous = pnlPrior;
    for (QWidget* w : order) {
        QWidget::setTabOrder(previous, w);
        previous = w;
    }
    QWidget::setTabOrder(previous, pnlNext);
}

void TfrmRegtEntry::BuildDuplicateAddress(QWidget* page)
{
    m_dupCurrent = new QGroupBox(QStringLiteral("Current Address"), page);
    m_dupCurrent->setObjectName(QStringLiteral("grpCurrentAddress"));
    auto* grid = new QGridLayout(m_dupCurrent);
    const char* captions[] = {"Address 1 :", "Address 2 :", "Zip :", "City :", "State :"};
    const char* columns[] = {"OwnAddress1", "OwnAddress2", "OwnZip", "OwnCity", "OwnState"};
    const char* plain[] = {"dup_lblAddress1", "dup_lblAddress2", "dup_lblZip", "dup_lblCity", "dup_lblState"};
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(new QLabel(QString::fromLatin1(captions[i]), m_dupCurrent), i, 0);
        auto* bound = new TDBLabel(m_dupCurrent);
        bound->setObjectName(QStringLiteral("dup_dbt") + QString::fromLatin1(columns[i]));
        bound->Bind(EditSource(), QString::fromLatin1(columns[i]));
        grid->addWidget(bound, i, 1);
        auto* label = new QLabel(m_dupCurrent);
        label->setObjectName(QString::fromLatin1(plain[i]));
        label->hide();
        grid->addWidget(label, i, 2);
        m_dupPlain << label;
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
}

void TfrmRegtEntry::BuildExtraActions()
{
    MaintCorrection = new QAction(QStringLiteral("&Correction"), MaintenanceActions());
    MaintCorrection->setObjectName(QStringLiteral("tlbCorrection"));
    MaintCorrection->setToolTip(QStringLiteral("Transmit correction"));
    actSendToJOF = new QAction(QStringLiteral("&Send to JOF"), MaintenanceActions());
    actSendToJOF->setObjectName(QStringLiteral("tlbJOF"));
    AddToolAction(MaintCorrection);
    AddToolAction(actSendToJOF);
    MaintCorrection->setEnabled(false);
    actSendToJOF->setEnabled(false);
    // Transmit first checks every marked deal's plate series; a correction is the same transmission.
    disconnect(MaintTransmit, &QAction::triggered, nullptr, nullptr);
    connect(MaintTransmit, &QAction::triggered, this, [this] { TransmitChecked(); });
    connect(MaintCorrection, &QAction::triggered, this, [this] { TransmitChecked(); });
    connect(actSendToJOF, &QAction::triggered, this, [] {
        MessageDlg(QStringLiteral("Sending deals to the Jof deal service is not available yet."), mtInformation, mbOK);
    });

    mnuLinks->addSeparator();
    const std::tuple<const char*, const char*, const char*> links[] = {
        {"actLienLink", "Lookup Lien", "LienURL"},
        {"actInsLink", "Lookup Insurance", "InsuranceURL"},
        {"actZipLink", "Lookup Zip Code", "ZipcodeURL"},
        {"actPL8SPlateLink", "PL8S Plate Types Link", "PL8SPlateURL"},
        {nullptr, nullptr, nullptr},
        {"actMakeView", "Launch Make Table View", "MakeViewURL"},
    };
    for (const auto& [name, caption, url] : links) {
        if (name == nullptr) {
            mnuLinks->addSeparator();
            continue;
        }
        auto* a = mnuLinks->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, u = QString::fromLatin1(url)] {
            if (CustomKYXApplication != nullptr)
                ShellOpenURL(CustomKYXApplication->GetURL(u));
        });
    }

    actSaveTemplate = new QAction(QStringLiteral("&Save as Template"), MaintenanceActions());
    actSaveTemplate->setObjectName(QStringLiteral("actSaveTemplate"));
    actChangeControl = new QAction(QStringLiteral("&Change Control Number"), MaintenanceActions());
    actChangeControl->setObjectName(QStringLiteral("actChangeControl"));
    // Offered by the validation report once a deal is shown.
    actSaveTemplate->setEnabled(false);
    actChangeControl->setEnabled(false);
    connect(actSaveTemplate, &QAction::triggered, this, [this] { SaveAsTemplate(); });
    connect(actChangeControl, &QAction::triggered, this, [this] {
        const QString current = GetCurrentControl();
        const QString next =
            InputQuery(QStringLiteral("Change Control Number"), QStringLiteral("Control Number:"), current, this)
                .value_or(QString())
                .trimmed()
                .toUpper();
        if (next.isEmpty() || next == current)
            return;
        if (m_process->ChangeRegtCtrlNumber(next) && PostPending())
            SetCurrentControl(next);
    });
    if (QWidget* status = findChild<QWidget*>(QStringLiteral("pnlStatus"))) {
        status->setContextMenuPolicy(Qt::ActionsContextMenu);
        status->addAction(actSaveTemplate);
        status->addAction(actChangeControl);
    }
}
