/*
 * Edits four filter rows and hands them to the application object as one text. Execute loads the
 * stored text into the boxes through SetFilter and runs the dialog modally; OK leads to OkClicked,
 * which reads the boxes back through GetFilter, checks the codes and stores them. A box shows
 * descriptions but carries the code as item data, and it is the codes that travel between boxes
 * and filter. Without an application object the dialog still runs, but loads and stores nothing.
 */
#include "admin/gui/udlgFilters.h"

#include "Lib/validation/CDVComboItems.h"
#include "framework/cCustomKyxAppl.h"
#include "platform/ui/DialogService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

using kyx::options::TRtcFilter;

namespace
{

// A null lists pointer or an unknown list name leaves a box with just the blank entry, so callers
// need no check of their own.
QComboBox* ListBox(const TCDVComboItemList* lists, const QString& listName, const QString& name)
{
    auto* box = new QComboBox;
    box->setObjectName(name);
    // The blank entry must stay first: Select falls back to index 0 to show "no code".
    box->addItem(QString(), QString());
    if (lists != nullptr)
        if (const TCDVComboItem* list = lists->LookupListByName(listName))
            for (int i = 0; i < list->Count(); ++i)
                box->addItem(list->DescList().value(i), list->CodeList().value(i));
    return box;
}

void Select(QComboBox* box, const QString& code)
{
    // The search is by code, not by description. In a box of five entries an unknown "ZZ" gives
    // -1, is appended and selected at index 5; loading "ZZ" again finds that entry, so it is not
    // added twice.
    int at = box->findData(code);
    if (at < 0 && !code.isEmpty()) {
        // A stored code the list no longer holds stays as it was.
        box->addItem(code, code);
        at = box->count() - 1;
    }
    // Here -1 can only mean an empty code that found no match; it becomes 0, the blank entry.
    box->setCurrentIndex(std::max(0, at));
}

// OK saves the filters; Cancel leaves them as they were.
QHBoxLayout* OkCancelRow(QDialog* dialog, const std::function<void()>& onOk)
{
    auto* ok = new QPushButton(QStringLiteral("&OK"));
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setToolTip(QStringLiteral("Save options settings"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"));
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setToolTip(QStringLiteral("Discard options changes"));
    // connect keeps its own copy of onOk, so the caller may pass a temporary.
    QObject::connect(ok, &QPushButton::clicked, dialog, onOk);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // The buttons have no parent yet; they become the dialog's children when the caller adds this
    // row to the dialog's installed layout.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    return buttons;
}

} // namespace

// Only builds the boxes; the stored filter comes in with Execute or SetFilter. The application
// pointer is kept and not owned, so it must outlive the dialog.
TdlgFilters::TdlgFilters(const TCDVComboItemList* lists, TCustomKYXApplication* app, QWidget* parent)
    : QDialog(parent), m_app(app)
{
    setObjectName(QStringLiteral("dlgFilters"));
    setWindowTitle(QStringLiteral("Remote Title Clerk Filters"));
    auto* grid = new QGridLayout;
    // One heading per grid column; the empty one stands over the "Exclude Make" check boxes.
    const char* heads[] = {"Owner:", "Vehicle:", "Reg:", "", "Make:"};
    for (int c = 0; c < 5; ++c)
        grid->addWidget(new QLabel(QLatin1String(heads[c])), 0, c);
    // Grid row 0 holds the headings, so filter row n sits in grid row n + 1 and its names end in
    // the same number: n = 0 gives "lcbOwn1" in grid row 1.
    for (int n = 0; n < 4; ++n) {
        const QString row = QString::number(n + 1);
        lcbOwn[n] = ListBox(lists, QStringLiteral("OWNTYPE"), QStringLiteral("lcbOwn") + row);
        lcbVeh[n] = ListBox(lists, QStringLiteral("VEHSTATUS"), QStringLiteral("lcbVeh") + row);
        lcbReg[n] = ListBox(lists, QStringLiteral("TRANSTYPES"), QStringLiteral("lcbReg") + row);
        lcbMake[n] = ListBox(lists, QStringLiteral("VEHMAKE"), QStringLiteral("lcbMake") + row);
        chkNot[n] = new QCheckBox(QStringLiteral("Exclude Make"));
        chkNot[n]->setObjectName(QStringLiteral("chkNot") + row);
        chkNot[n]->setToolTip(QStringLiteral("Check to exclude make"));
        grid->addWidget(lcbOwn[n], n + 1, 0);
        grid->addWidget(lcbVeh[n], n + 1, 1);
        grid->addWidget(lcbReg[n], n + 1, 2);
        grid->addWidget(chkNot[n], n + 1, 3);
        grid->addWidget(lcbMake[n], n + 1, 4);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    // OK goes to OkClicked rather than straight to accept, which lets a refused filter keep the
    // dialog open.
    layout->addLayout(OkCancelRow(this, [this] { OkClicked(); }));
}

void TdlgFilters::SetFilter(const TRtcFilter& filter)
{
    for (int n = 0; n < 4; ++n) {
        const kyx::options::TRtcFilterRow& r = filter.rows[n];
        Select(lcbOwn[n], r.ownerType);
        Select(lcbVeh[n], r.vehicleStatus);
        Select(lcbReg[n], r.transType);
        chkNot[n]->setChecked(r.excludeMake);
        Select(lcbMake[n], r.make);
    }
}

// Reads item data, not the visible text, so the blank entry comes back as an empty code and
// SetFilter can load the result again.
TRtcFilter TdlgFilters::GetFilter() const
{
    TRtcFilter filter;
    for (int n = 0; n < 4; ++n) {
        kyx::options::TRtcFilterRow& r = filter.rows[n];
        r.ownerType = lcbOwn[n]->currentData().toString();
        r.vehicleStatus = lcbVeh[n]->currentData().toString();
        r.transType = lcbReg[n]->currentData().toString();
        r.excludeMake = chkNot[n]->isChecked();
        r.make = lcbMake[n]->currentData().toString();
    }
    return filter;
}

int TdlgFilters::Execute()
{
    if (m_app != nullptr)
        SetFilter(TRtcFilter::FromText(m_app->GetRTCFilter()));
    return ExecModal(*this);
}

void TdlgFilters::OkClicked()
{
    // Taken once, so the comma check, the stored text and the empty check all work on the same
    // values.
    const TRtcFilter filter = GetFilter();
    const QString comma = filter.CodeWithComma();
    if (!comma.isEmpty()) {
        // A comma inside a code would shift every later field of the stored text.
        MessageDlg(QStringLiteral("The code \"%1\" holds a comma and cannot be used in a filter.").arg(comma), mtError,
                   mbOK);
        return;
    }
    if (m_app != nullptr)
        m_app->SetRTCFilter(filter.ToText());
    if (filter.IsEmpty() && MessageDlg(kyx::options::kRtcFilterEmptyQuestion, mtWarning, mbYesNo) == mrYes)
        return;
    accept();
}
