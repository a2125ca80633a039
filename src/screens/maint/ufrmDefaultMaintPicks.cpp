// The template screen's saved names: a drop-down (or Down on a closed list) of an owner, lienholder, insurer or
// fee-exempt list opens the pick list and copies the chosen row into the template; "Is Loaner" clicked by the
// clerk makes the company the owner, or empties the owner again.
#include "screens/maint/ufrmDefaultMaint.h"

#include "Lib/ddv/uDMDDV.h"
#include "Lib/gui/CDVComboBase.h"
#include "Lib/validation/CDVEngine.h"
#include "platform/db/DbError.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "processing/codec/DatasetFields.h"
#include "screens/entry/LoanerOwnerFit.h"
#include "screens/entry/udlgMaintSelection.h"
#include "screens/maint/ufrmDefaultMaintLayout.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace
{
class TPickKeys : public QObject
{
public:
    TPickKeys(QObject* parent, std::function<void(QComboBox*)> open) : QObject(parent), m_open(std::move(open)) {}

protected:
    // Down on a closed list opens the pick list; in an open list Down moves in the list (its view has the keys).
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Down || key->modifiers() != Qt::NoModifier)
            return false;
        auto* w = static_cast<QWidget*>(watched);
        auto* combo = qobject_cast<QComboBox*>(w);
        if (combo == nullptr)
            combo = qobject_cast<QComboBox*>(w->parentWidget());
        if (combo == nullptr)
            return false;
        m_open(combo);
        return true;
    }

private:
    std::function<void(QComboBox*)> m_open;
};
} // namespace

void TfrmDefaultMaintenance::WirePickLists()
{
    auto* keys = new TPickKeys(this, [this](QComboBox* combo) { PickFromList(combo); });
    for (const TRegtControl& c : DefaultMaintControls()) {
        const QString name = QString::fromLatin1(c.Name);
        if (TemplatePickOf(name) == nullptr)
            continue;
        auto* combo = dynamic_cast<TCDVComboBase*>(Control(name));
        if (combo == nullptr)
            continue;
        combo->OnDropDown = [this, combo] { PickFromList(combo); };
        combo->installEventFilter(keys);
        if (combo->lineEdit() != nullptr)
            combo->lineEdit()->installEventFilter(keys);
    }
}

void TfrmDefaultMaintenance::PickFromList(QWidget* list)
{
    const TTemplatePick* pick = TemplatePickOf(list->objectName());
    if (pick == nullptr || !EnsureEditing())
        return;
    TMaintSelectDialog dialog(nullptr, &m_ddv.Session());
    dialog.DialogForm()->setParent(this, dialog.DialogForm()->windowFlags());
    dialog.SetMaintenanceType(pick->Type);
    if (pick->Type == TMaintType::mtCustom) {
        dialog.SetCaption(QStringLiteral("Select a Sales Tax Exampt Code"));
        dialog.SetDataBase(QStringLiteral("dbTbls"));
        dialog.SetINISection(QStringLiteral("FeeExempt"));
        dialog.SetMaintSQL(QStringLiteral("Select Code, Description, City, Zip from FeeExempt"));
    }
    if (*pick->Sort != '\0')
        dialog.SetSortFN(QString::fromLatin1(pick->Sort));
    if (auto* combo = qobject_cast<QComboBox*>(list))
        dialog.SetCurrentValue(combo->currentText());
    try {
        if (dialog.Execute() != mrOk || dialog.MaintQuery() == nullptr || !dialog.MaintQuery()->Active() ||
            dialog.MaintQuery()->IsEmpty() || !EnsureEditing())
            return;
        CopyTemplatePick(*pick, *dialog.MaintQuery());
    } catch (const kyx::db::DbError& e) {
        MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
    }
    UpdateActions();
}

// The chosen row's columns go into the template's fields, each checked by the rules as if typed.
void TfrmDefaultMaintenance::CopyTemplatePick(const TTemplatePick& pick, kyx::db::Query& picked)
{
    kyx::db::Dataset& row = *EditDataSet();
    TCDV* engine = MaintDDV();
    CopyPickedRow(
        pick.Copy, m_copyLists,
        [&picked](const QString& column) -> std::optional<QVariant> {
            kyx::db::Field* f = picked.FindField(column);
            return f != nullptr ? std::optional<QVariant>(f->Value()) : std::nullopt;
        },
        [&row, engine](const QString& column, const QVariant& value) {
            kyx::db::Field* f = row.FindField(column);
            if (f == nullptr)
                return false;
            f->SetValue(value);
            if (engine != nullptr && engine->Active())
                engine->ValidateUIField(column, f->AsString(), true);
            return true;
        },
        [](const QString& message) { MessageDlg(message, mtWarning, mbOK); });
}

void TfrmDefaultMaintenance::WireLoaner()
{
    auto* box = qobject_cast<QAbstractButton*>(Control(QStringLiteral("dcbIsLoaner")));
    if (box == nullptr)
        return;
    // clicked comes only from the clerk (a click or Space), never from showing another template.
    connect(box, &QAbstractButton::clicked, this, [this, box](bool checked) {
        if (!EnsureEditing() || !LoanerOwner)
            return;
        const TLoanerOwner company = LoanerOwner();
        if (checked && !LoanerFits(*box, *EditDataSet(), company))
            return;
        kyx::TDatasetFields row(*EditDataSet());
        const QStringList changed = TemplateLoanerChanged(row, checked, company);
        if (MaintDDV() != nullptr && MaintDDV()->Active())
            for (const QString& column : changed)
                MaintDDV()->ValidateUIField(column, row.editText(column), true);
        UpdateActions();
    });
}
