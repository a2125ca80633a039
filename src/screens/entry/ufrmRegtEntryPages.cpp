// The registration screen's pages as the clerk reads them: a page's tab is red exactly when a field shown on
// that page is invalid, and the message panel names each such field; a page key, Tab past a page or a new
// deal puts the focus on the page's first field.
#include "screens/entry/ufrmRegtEntry.h"

#include "Lib/validation/CDVContainers.h"
#include "Lib/validation/CDVControls.h"
#include "Lib/validation/CDVEngine.h"
#include "Lib/validation/CDVField.h"
#include "Lib/validation/CDVValues.h"
#include "processing/records/udmProcess.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "screens/entry/RegtEntryLayout.h"
#include "screens/rules/RegtEntryRules.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QShortcutEvent>
#include <QTabBar>
#include <QTabWidget>
#include <functional>

namespace
{
// Hands the events of one object to a function first (true: taken).
class TEventHook : public QObject
{
public:
    TEventHook(QObject* owner, std::function<bool(QEvent*)> hook) : QObject(owner), m_hook(std::move(hook)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        Q_UNUSED(watched)
        return m_hook(event);
    }

private:
    std::function<bool(QEvent*)> m_hook;
};

// The caption the page shows for the field: its label there, else the field's first caption.
QString CaptionOn(const TCDVField& field, const QWidget* page)
{
    const TCDVCtrlList& controls = field.Controls();
    for (int i = 0; i < controls.Count(); ++i) {
        const auto* label = qobject_cast<const QLabel*>(controls.Controls(i)->Component());
        if (label != nullptr && page->isAncestorOf(label) && label->isVisibleTo(page))
            return label->text();
    }
    return field.FirstCaption();
}

// "Transaction Type: requirement was failed." from the engine's "PlateTagCode: requirement was failed.", followed
// by why, where the deal's own values tell it.
QString Reason(const TCDVField& field, const QWidget* page, const TRefusedDeal& deal)
{
    QString message = field.LastErrorMsg();
    const QString prefix = field.FieldName() + QStringLiteral(": ");
    if (message.startsWith(prefix))
        message = message.mid(prefix.size());
    QString caption = CaptionOn(field, page).trimmed();
    while (caption.endsWith(u':'))
        caption.chop(1);
    const QString why = RefusalReason(field.FieldName(), deal);
    return (caption.isEmpty() ? field.FieldName() : caption.trimmed()) + QStringLiteral(": ") + message +
           (why.isEmpty() ? QString() : u' ' + why);
}

// The row's value of a column, empty when the row has no such column.
QString ColumnText(const kyx::db::Dataset& row, const char* column)
{
    const kyx::db::Field* field = row.FindField(QLatin1String(column));
    return field != nullptr ? field->AsString() : QString();
}

// How the message panel names a page: its tab's caption without the accelerator.
QString PanelCaption(const QTabWidget& pages, int index)
{
    return pages.tabText(index).remove(u'&').trimmed();
}

// A control of the field the clerk sees on the page (not its label).
bool ShownOn(const TCDVField& field, const QWidget* page)
{
    const TCDVCtrlList& controls = field.Controls();
    for (int i = 0; i < controls.Count(); ++i) {
        const auto* w = qobject_cast<const QWidget*>(controls.Controls(i)->Component());
        if (w != nullptr && qobject_cast<const QLabel*>(w) == nullptr && page->isAncestorOf(w) &&
            w->isVisibleTo(page))
            return true;
    }
    return false;
}
} // namespace

QStringList TfrmRegtEntry::InvalidFieldsOn(const QWidget* page) const
{
    QStringList reasons;
    const kyx::db::Dataset& row = *m_process->tblRegT;
    const TRefusedDeal deal{ColumnText(row, "PlateTagCode"), ColumnText(row, "VehColor"),
                            ColumnText(row, "TransactionStatus")};
    for (const auto& field : m_process->ddvRegT().Fields()) {
        if (!field->Valid() && ShownOn(*field, page))
            reasons << Reason(*field, page, deal);
    }
    return reasons;
}

void TfrmRegtEntry::ShowPageReasons(bool rowShown)
{
    QStringList lines;
    for (const TRegtPage& p : RegtPages()) {
        QWidget* page = Page(QString::fromLatin1(p.Name));
        if (page == nullptr)
            continue;
        const QStringList reasons = rowShown ? InvalidFieldsOn(page) : QStringList();
        // The engine counts a field on every page that holds one of its controls, hidden ones too; the tab
        // follows what the page shows.
        CDVWidgetOps().SetTabImage(page, reasons.isEmpty() ? p.ValidImage : p.InvalidImage);
        const int index = m_pages->indexOf(page);
        if (!m_pages->isTabVisible(index))
            continue;
        const QString caption = PanelCaption(*m_pages, index);
        for (const QString& reason : reasons)
            lines << caption + QStringLiteral(" - ") + reason;
    }
    if (const QString hold = rowShown ? LienHoldLine() : QString(); !hold.isEmpty())
        lines << hold;
    SetValidationMessages(lines);
}

QString TfrmRegtEntry::LienHoldLine() const
{
    const TCDV& engine = m_process->ddvRegT();
    const kyx::db::Dataset& row = *m_process->tblRegT;
    // The engine's value: a tick of the check box reaches the row only when the clerk leaves it.
    const TCDVField* lien = engine.FieldByName(QStringLiteral("LienCheck"));
    const QString lienCheck = lien != nullptr ? CDVVarToStr(lien->DataFieldValue()) : ColumnText(row, "LienCheck");
    const QString reason = LienHoldReason(ColumnText(row, "TransactionStatus"), lienCheck, int(engine.Errors().size()));
    QWidget* page = Page(QStringLiteral("tbsLien"));
    const int index = page != nullptr ? m_pages->indexOf(page) : -1;
    if (reason.isEmpty() || index < 0 || !m_pages->isTabVisible(index))
        return reason;
    return PanelCaption(*m_pages, index) + QStringLiteral(" - ") + reason;
}

void TfrmRegtEntry::FocusFirstField()
{
    if (!isVisible())
        return;
    // A screen behind another one in the main window does not take the focus from it.
    if (QMdiSubWindow* sub = SubWindow(); sub != nullptr && sub->mdiArea() != nullptr &&
                                           sub->mdiArea()->activeSubWindow() != sub)
        return;
    if (QWidget* first = EdgeControl(true))
        first->setFocus(Qt::TabFocusReason);
}

void TfrmRegtEntry::WatchPageKeys()
{
    // A page key starts at the page's first field, also when that page is the current one already.
    m_pages->tabBar()->installEventFilter(new TEventHook(this, [this](QEvent* event) {
        if (event->type() != QEvent::Shortcut)
            return false;
        const QKeySequence key = static_cast<QShortcutEvent*>(event)->key();
        for (int i = 0; i < m_pages->count(); ++i) {
            if (m_pages->isTabVisible(i) && m_pages->isTabEnabled(i) && QKeySequence::mnemonic(m_pages->tabText(i)) == key) {
                m_pages->setCurrentIndex(i);
                FocusFirstField();
                return true;
            }
        }
        return false;
    }));
}
