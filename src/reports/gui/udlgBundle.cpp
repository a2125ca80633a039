/*
 * Lets the clerk pick a saved bundle date and sends its reports to the printer or to a docked
 * window. The dialog only collects the choice and closes with a result code; SelectBundle reads
 * the list and the copies from it afterwards and calls Process on the bundles.
 */
#include "reports/gui/udlgBundle.h"

#include "platform/ui/DialogService.h"
#include "reports/uBundleReports.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

TBundleDialogForm::TBundleDialogForm(const QStringList& entries, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BundleDialogForm"));
    setWindowTitle(QStringLiteral("Bundle Reports"));
    auto* form = new QFormLayout(this);
    m_list = new QListWidget(this);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setToolTip(QStringLiteral("Select files"));
    m_list->addItems(entries);
    // The first entry is preselected so that Print and Display work at once; an empty list has no
    // item 0 to select.
    if (m_list->count() > 0)
        m_list->item(0)->setSelected(true);
    form->addRow(QStringLiteral("Report Date:"), m_list);
    m_copies = new QSpinBox(this);
    m_copies->setRange(1, 5);
    m_copies->setToolTip(QStringLiteral("Number of Bundle Reports to print"));
    form->addRow(QStringLiteral("Copies:"), m_copies);
    auto* buttons = new QHBoxLayout;
    const struct {
        const char16_t* caption;
        const char16_t* hint;
        int result;
    } actions[] = {{u"&Print", u"Copy all selected files to printer.", mrYes},
                   {u"&Display", u"Write the reports to a display window.", mrNo},
                   {u"E&xit", u"Close bundle window.", mrCancel}};
    for (const auto& action : actions) {
        auto* button = new QPushButton(QString::fromUtf16(action.caption), this);
        button->setToolTip(QString::fromUtf16(action.hint));
        // The result is copied into the handler, because the loop's reference is gone by the time
        // a button is clicked.
        connect(button, &QPushButton::clicked, this, [this, result = action.result] { done(result); });
        buttons->addWidget(button);
    }
    form->addRow(buttons);
    setFixedSize(sizeHint());
}

QString TBundleDialogForm::FirstSelected() const
{
    // The list allows several rows to be selected, but only the topmost counts: with rows 1 and 3
    // selected, row 1 is returned.
    for (int row = 0; row < m_list->count(); ++row)
        if (m_list->item(row)->isSelected())
            return m_list->item(row)->text();
    return {};
}

void SelectBundle(TBundleReports& bundles, QWidget* panel)
{
    TBundleDialogForm dialog(bundles.BundleList(), panel);
    const int result = TDialogService::Instance().ExecModal(dialog);
    // Any result but Print or Display, Exit included, ends here without touching the bundles.
    if (result != mrYes && result != mrNo)
        return;
    const QString entry = dialog.FirstSelected();
    if (entry.isEmpty()) {
        TDialogService::Instance().MessageBox(
            {QString(), QStringLiteral("No bundle date selected"), mtInformation, mbOK, panel});
        return;
    }
    const QString date = TBundleReports::ExtractBundleDate(entry);
    const std::set<TReportType> kinds{rtpComplete, rtpDebitSummary};
    if (result == mrNo) {
        bundles.Process(rdsWindow, date, kinds, panel);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Each copy is a complete run over both kinds, so 3 copies make three Process calls. Display
    // ignores the copies box.
    for (int copy = 0; copy < dialog.CopiesBox()->value(); ++copy)
        bundles.Process(rdsPrinter, date, kinds, panel);
    QApplication::restoreOverrideCursor();
}
