// The registration screen's saved owners, lienholders and insurers: a drop-down (or Down) on a name, FIN#,
// insurance or fee-exempt combo opens the pick list and copies the chosen row into the deal; what the clerk
// typed into an owner, lienholder or insurance group is offered for keeping when the focus leaves the group or
// before an action.
#include "Lib/gui/CDVComboBase.h"
#include "Lib/validation/CDVEngine.h"
#include "framework/cKyxTypes.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "processing/codec/DatasetFields.h"
#include "processing/records/udmProcess.h"
#include "screens/entry/RegtEntryLayout.h"
#include "screens/entry/udlgMaintSelection.h"
#include "screens/entry/ufrmRegtEntry.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>

namespace
{
// What a pick-list combo opens and where its row goes.
struct TPickCombo {
    const char* name;
    TMaintType type;
    const char* sort;
    // A pointer to member, resolved as m_copyLists.*map when a row is picked, so the table can be
    // static and still use the screen's own copy lists.
    QStringList TFieldCopyLists::*map; // nullptr: the fee-exempt code
    TSavedGroup clears;  // the group whose typed flag the copy clears
    bool owner1 = false; // the picked owner is the one the owner store means
};

// The result points into a static table and stays valid for the whole run. nullptr means the
// control has no pick list, and the wiring and the key handling both use it as that test.
const TPickCombo* PickComboOf(const QString& name)
{
    // Rows that omit the last value get owner1 = false. The lessee rows clear no group. The
    // vehicle and renewal insurance combos share one copy list and one typed flag, so a pick on
    // either page clears the same flag.
    static const TPickCombo combos[] = {
        {"cbOwner1LName", TMaintType::mtOwner, "", &TFieldCopyLists::ownerToOwner, TSavedGroup::Owner, true},
        {"cbLastName", TMaintType::mtOwner, "", &TFieldCopyLists::ownerToOwner, TSavedGroup::Owner, true},
        {"cbOwner2LName", TMaintType::mtOwner, "", &TFieldCopyLists::ownerToOwner2, TSavedGroup::Owner},
        {"edtLessee1LName", TMaintType::mtOwner, "", &TFieldCopyLists::ownerToLessee, TSavedGroup::None},
        {"edtLessee2LName", TMaintType::mtOwner, "", &TFieldCopyLists::ownerToLessee2, TSavedGroup::None},
        {"cbLien1FIN", TMaintType::mtLienFIN, "", &TFieldCopyLists::lienToLien1, TSavedGroup::Lien1},
        {"cbLien1MName", TMaintType::mtLien, "", &TFieldCopyLists::lienToLien1, TSavedGroup::Lien1},
        {"cbLien2FIN", TMaintType::mtLienFIN, "", &TFieldCopyLists::lienToLien2, TSavedGroup::Lien2},
        {"cbLien2MName", TMaintType::mtLien, "", &TFieldCopyLists::lienToLien2, TSavedGroup::Lien2},
        {"cbVehInsName", TMaintType::mtInsurance, "Name", &TFieldCopyLists::insToIns, TSavedGroup::Insurance},
        {"cbRenInsCoName", TMaintType::mtInsurance, "Name", &TFieldCopyLists::insToIns, TSavedGroup::Insurance},
        {"cbVehInsCode", TMaintType::mtInsurance, "Code", &TFieldCopyLists::insToIns, TSavedGroup::Insurance},
        {"cbRenInsCode", TMaintType::mtInsurance, "Code", &TFieldCopyLists::insToIns, TSavedGroup::Insurance},
        {"cbSalesTaxExemptCode", TMaintType::mtCustom, "Description", nullptr, TSavedGroup::None},
    };
    for (const TPickCombo& c : combos)
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

// The pick list of the combo, opened on the value it shows.
void SetUpPickList(TMaintSelectDialog& dialog, const TPickCombo& pick, QWidget* combo)
{
    dialog.SetMaintenanceType(pick.type);
    if (pick.type == TMaintType::mtCustom) {
        dialog.SetCaption(QStringLiteral("Select a Sales Tax Exampt Code"));
        dialog.SetDataBase(QStringLiteral("dbTbls"));
        dialog.SetINISection(QStringLiteral("FeeExempt"));
        dialog.SetMaintSQL(QStringLiteral("Select Description, Code, City, Zip from FeeExempt"));
    }
    // An empty sort text starts with the terminating zero, so the owner and lien lists get no sort
    // field from here.
    if (*pick.sort != '\0')
        dialog.SetSortFN(QString::fromLatin1(pick.sort));
    if (auto* box = qobject_cast<QComboBox*>(combo))
        dialog.SetCurrentValue(box->currentText());
}

bool IsInsuranceCode(const QString& name)
{
    return name == u"cbVehInsCode" || name == u"cbRenInsCode";
}

// Hands a control's events to the screen.
class TSavedNamesFilter : public QObject
{
public:
    TSavedNamesFilter(QObject* parent, std::function<bool(QObject*, QEvent*)> hook)
        : QObject(parent), m_hook(std::move(hook))
    {
    }

protected:
    // A true result from the hook stops the event before the control sees it; false lets the
    // control handle it as usual.
    bool eventFilter(QObject* watched, QEvent* event) override { return m_hook(watched, event); }

private:
    std::function<bool(QObject*, QEvent*)> m_hook;
};

// A key that changes a field's text.
bool IsTyping(const QKeyEvent* key)
{
    // These two keys change the text but carry no printable character, so they must be accepted
    // before the printable test below would turn them down.
    if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace)
        return true;
    const QString text = key->text();
    // Shift is not in the mask, so a capital letter counts as typing, while Ctrl+C does not. Arrow
    // and function keys carry no text and drop out at the first condition.
    return !text.isEmpty() && text.at(0).isPrint() &&
           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}
} // namespace

// Run this once, after the controls and pages exist: each further call would install another key
// filter and another focus connection, and events would be handled twice.
void TfrmRegtEntry::WireSavedNames()
{
    for (const TRegtControl& c : RegtControls()) {
        const QString name = QString::fromLatin1(c.Name);
        if (PickComboOf(name) == nullptr)
            continue;
        // The cast gives nullptr both for a control that is not on the screen and for one of
        // another class, and either is passed over.
        if (auto* combo = dynamic_cast<TCDVComboBase*>(Control(name)))
            combo->OnDropDown = [this, combo] { PickFromList(combo); };
    }
    WatchSavedKeys();
    const QPair<const char*, const char*> groups[] = {{"tbsOwner", "grpOwners"},
                                                      {"tbsLien", "grpLienholder1"},
                                                      {"tbsLien", "grpLienholder2"},
                                                      {"tbsVehicle", "grpInsurance"},
                                                      {"tbsRenewal", "grpInsurance"}};
    // kinds runs parallel to groups by index, and the loop bound and the renewal test i == 4
    // depend on that order. Index 3 is the vehicle page's insurance box, index 4 the renewal
    // page's: same kind, but only index 4 gets savedRenewal = true. A new pair must be added to
    // both arrays, with the bound adjusted.
    const TSavedGroup kinds[] = {TSavedGroup::Owner, TSavedGroup::Lien1, TSavedGroup::Lien2, TSavedGroup::Insurance,
                                 TSavedGroup::Insurance};
    for (int i = 0; i < 5; ++i) {
        if (QGroupBox* box = SavedGroupBox(groups[i].first, groups[i].second)) {
            // SavedFocusMoved recognises the tracked boxes by this property alone; a group box
            // without it is ignored when the focus moves.
            box->setProperty("savedGroup", int(kinds[i]));
            box->setProperty("savedRenewal", i == 4);
        }
    }
    // Qt has no group exit: the focus moving between widgets of the screen enters and leaves the groups.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { SavedFocusMoved(now); });
}

// Typing in a tracked column marks its group; Down on a closed pick-list combo opens the pick list; the
// insurance code remembers its value on entry and looks the company up on exit.
void TfrmRegtEntry::WatchSavedKeys()
{
    auto* filter = new TSavedNamesFilter(
        this, [this](QObject* watched, QEvent* event) { return SavedControlEvent(static_cast<QWidget*>(watched), event); });
    for (const TRegtControl& c : RegtControls()) {
        const QString column = QString::fromLatin1(c.Column);
        const QString name = QString::fromLatin1(c.Name);
        QWidget* w = Control(name);
        if (w == nullptr ||
            (SavedGroupOf(column) == TSavedGroup::None && PickComboOf(name) == nullptr && !IsInsuranceCode(name)))
            continue;
        // The column is kept on the control itself, not on a combo's inner edit, which is why
        // SavedControlEvent goes back from the edit to the combo before reading it.
        w->setProperty("savedColumn", column);
        w->installEventFilter(filter);
        if (auto* combo = qobject_cast<QComboBox*>(w); combo != nullptr && combo->lineEdit() != nullptr)
            combo->lineEdit()->installEventFilter(filter);
    }
}

// Returns true just for the Down key that opened the pick list, so the combo does not also step to
// its next item. Typing and focus events are noted and passed on.
bool TfrmRegtEntry::SavedControlEvent(QWidget* w, QEvent* event)
{
    // An editable combo's own edit stands for the combo.
    if (auto* combo = qobject_cast<QComboBox*>(w->parentWidget()); combo != nullptr && combo->lineEdit() == w)
        w = combo;
    const QString name = w->objectName();
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* combo = qobject_cast<QComboBox*>(w);
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier && combo != nullptr &&
            PickComboOf(name) != nullptr) {
            PickFromList(combo);
            return true;
        }
        // A keystroke marks the group before the control has taken the character, so the flag says
        // that the clerk typed there, not that the text ended up different. Deals whose VehColor
        // is CT are not marked.
        const TSavedGroup group = SavedGroupOf(w->property("savedColumn").toString());
        if (group != TSavedGroup::None && IsTyping(key) &&
            kyx::TDatasetFields(*m_process->tblRegT).text(QStringLiteral("VehColor")) != u"CT")
            m_saved.SetTyped(group, true);
    } else if (event->type() == QEvent::FocusIn && IsInsuranceCode(name)) {
        m_insCodeOnEntry = static_cast<QComboBox*>(w)->currentText();
    } else if (event->type() == QEvent::FocusOut && IsInsuranceCode(name) &&
               static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        // A focus loss caused by a popup, such as the combo's own list, is excluded above: the
        // clerk is still busy with the code, and a lookup then would come too early.
        InsuranceCodeLeft(w);
    }
    return false;
}

// The page has to be given because the vehicle and renewal pages both have a box named
// grpInsurance. The result is nullptr when the page or the box is absent.
QGroupBox* TfrmRegtEntry::SavedGroupBox(const char* page, const char* group) const
{
    QWidget* p = Page(QString::fromLatin1(page));
    return p != nullptr ? p->findChild<QGroupBox*>(QString::fromLatin1(group)) : nullptr;
}

QString TfrmRegtEntry::ControlText(const char* name) const
{
    QWidget* w = Control(QString::fromLatin1(name));
    // A control the focus has left wrote its field (without the edit's mask); the one the focus is in has not yet.
    QWidget* focus = QApplication::focusWidget();
    // The ancestor test covers an editable combo whose inner edit has the focus: the combo is not
    // the focus widget itself, yet its field is still behind the screen. With no focus widget at
    // all, the field is read.
    if (w != nullptr && focus != w && !w->isAncestorOf(focus)) {
        for (const TRegtControl& c : RegtControls())
            if (QLatin1String(c.Name) == w->objectName())
                return kyx::TDatasetFields(*m_process->tblRegT).text(QString::fromLatin1(c.Column));
    }
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentText();
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    // A missing control, or one that is neither a combo nor a line edit, reads as empty, which
    // SavedEntryOf treats like a blank entry.
    return {};
}

// ---- the pick road

void TfrmRegtEntry::PickFromList(QWidget* combo)
{
    const TPickCombo* pick = PickComboOf(combo->objectName());
    if (pick == nullptr || !EnsureEditing())
        return;
    TMaintSelectDialog dialog(nullptr, &m_process->tblRegT->GetSession());
    // setParent without flags would turn the dialog into a child embedded in the screen; handing
    // its own window flags back keeps it a separate window.
    dialog.DialogForm()->setParent(this, dialog.DialogForm()->windowFlags());
    SetUpPickList(dialog, *pick, combo);
    try {
        // Cancelling, or confirming an empty list, leaves before anything is copied, so the deal's
        // fields and the group's typed flag stay as they were.
        if (dialog.Execute() != mrOk || dialog.MaintQuery() == nullptr || !dialog.MaintQuery()->Active() ||
            dialog.MaintQuery()->IsEmpty())
            return;
        kyx::db::Query& row = *dialog.MaintQuery();
        if (pick->map == nullptr) {
            // A fee-exempt code chosen from its list is the deal's code.
            if (kyx::db::Field* code = row.FindField(QStringLiteral("Code"))) {
                EnsureEditing();
                m_process->tblRegT->FieldByName(QStringLiteral("Tax"))->SetAsString(code->AsString());
                // The Tax field was set directly, so it has to be validated here; the mapped copy
                // below validates each column as it writes it.
                Validate({QStringLiteral("Tax")});
            }
            return;
        }
        PopFromMaint(row, m_copyLists.*pick->map);
        if (pick->owner1) {
            kyx::db::Field* id = row.FindField(QStringLiteral("Id"));
            // 0 stands for no picked owner, also when the row has no Id column.
            m_pickedOwnerId = id != nullptr ? id->Value().toLongLong() : 0;
            // The id belongs to the deal that was current at the pick. SavedEntryOf compares this
            // value with GetCurrentControl again, so an owner picked for one deal is not taken for
            // the next one's.
            m_pickedOwnerFor = GetCurrentControl();
        }
    } catch (const kyx::db::DbError& e) {
        MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
        return;
    }
    // The group now holds a saved row instead of typed text. This comes after the copy, so a
    // database error above returns with the flag still set.
    if (pick->clears != TSavedGroup::None)
        m_saved.SetTyped(pick->clears, false);
}

// ApplyCopyMap goes through the map using three callbacks: one reads a column of the picked row,
// one writes a column of the deal, one shows a warning.
void TfrmRegtEntry::PopFromMaint(kyx::db::Query& query, const QStringList& map)
{
    if (!EnsureEditing())
        return;
    kyx::db::Dataset& deal = *m_process->tblRegT;
    ApplyCopyMap(
        map,
        [&query](const QString& column) -> std::optional<QVariant> {
            kyx::db::Field* f = query.FindField(column);
            // nullopt means the picked row has no such column; a column that exists but is null
            // still comes back as a value, so the two cases stay distinct.
            return f != nullptr ? std::optional<QVariant>(f->Value()) : std::nullopt;
        },
        [this, &deal](const QString& column, const QVariant& value) {
            kyx::db::Field* f = deal.FindField(column);
            if (f == nullptr)
                return false;
            f->SetValue(value);
            // The field is set first because the engine is given the text the field now holds, not
            // the raw picked value. While the engine is inactive the value is just written.
            if (m_process->ddvRegT().Active())
                m_process->ddvRegT().ValidateUIField(column, f->AsString(), true);
            return true;
        },
        [](const QString& message) { MessageDlg(message, mtWarning, mbOK); });
}

// ---- the store road

void TfrmRegtEntry::SavedFocusMoved(QWidget* now)
{
    // Questions and lists the stores open take the focus for a while: that is not the clerk moving.
    if (m_storing || now == nullptr || !isAncestorOf(now))
        return;
    QWidget* previous = m_lastInside;
    // Focus that goes outside the screen returned above and left this unchanged. Moving from the
    // owner group to another window and back therefore has both ends in the same box, and counts
    // neither as leaving nor as entering.
    m_lastInside = now;
    const auto groups = findChildren<QGroupBox*>();
    for (QGroupBox* box : groups) {
        if (!box->property("savedGroup").isValid())
            continue;
        const bool was = previous != nullptr && box->isAncestorOf(previous);
        // All groups left are stored before any is entered below. StoreGroup clears its group's
        // flags, so the entry marks must be set afterwards.
        if (was && !box->isAncestorOf(now) && !StoreSavedGroup(box) && previous != nullptr) {
            // Put back before setFocus, which raises focusChanged again: that nested call then
            // finds previous and now equal and does nothing.
            m_lastInside = previous;
            previous->setFocus(); // the store failed: the clerk stays in the group
            return;
        }
    }
    for (QGroupBox* box : groups) {
        if (box->property("savedGroup").isValid() && box->isAncestorOf(now) &&
            (previous == nullptr || !box->isAncestorOf(previous)))
            SavedGroupEntered(box);
    }
}

void TfrmRegtEntry::SavedGroupEntered(QGroupBox* group)
{
    m_saved.Enter(TSavedGroup(group->property("savedGroup").toInt()), !group->property("savedRenewal").toBool());
}

bool TfrmRegtEntry::StoreSavedGroup(QGroupBox* group)
{
    return StoreGroup(TSavedGroup(group->property("savedGroup").toInt()), group->property("savedRenewal").toBool());
}

// Returns false when storing the pending group failed with a database error, and true when nothing
// was pending or the store went through, whatever the clerk answered.
bool TfrmRegtEntry::BeforeAction()
{
    const TSavedGroup pending = m_saved.Pending();
    if (pending == TSavedGroup::None)
        return true;
    // Both insurance boxes share one group, so the page in front decides whose controls are read.
    const bool renewal =
        pending == TSavedGroup::Insurance && m_pages->currentWidget() == Page(QStringLiteral("tbsRenewal"));
    return StoreGroup(pending, renewal);
}

bool TfrmRegtEntry::StoreGroup(TSavedGroup group, bool renewal)
{
    const bool typed = m_saved.Typed(group);
    const bool entered = m_saved.Entered(group);
    // Both flags are read first, then cleared before any question opens, so the same visit to the
    // group is not offered a second time.
    m_saved.Clear(group);
    kyx::db::Dataset& deal = *m_process->tblRegT;
    // A deal being inserted may still count as empty, so the insert state is let through; without
    // an active row there is nothing to store, which is a success.
    if (!deal.Active() || (deal.IsEmpty() && deal.State() != kyx::db::dsInsert))
        return true;
    const std::optional<TSavedEntry> entry = SavedEntryOf(group, entered, renewal);
    if (!entry)
        return true;
    // Makes SavedFocusMoved ignore the focus changes caused by the questions below. It must be
    // reset on the error path too, or later moves between groups would go unnoticed.
    m_storing = true;
    bool ok = true;
    try {
        StoreSaved(m_process->tblRegT->GetSession(), *entry, typed, [](const QString& question) {
            return MessageDlg(question, mtConfirmation, TMsgDlgButtons{mbYes, mbNo}) == mrYes;
        });
    } catch (const kyx::db::DbError& e) {
        MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
        ok = false;
    }
    m_storing = false;
    return ok;
}

std::optional<TSavedEntry> TfrmRegtEntry::SavedEntryOf(TSavedGroup group, bool entered, bool renewal)
{
    // The texts of the screen's controls: the one the focus is in has not reached its field yet.
    const kyx::TDatasetFields row(*m_process->tblRegT);
    const auto text = [this](const char* control) { return ControlText(control); };
    std::optional<TSavedEntry> entry;
    if (group == TSavedGroup::Owner) {
        const QString type = row.text(QStringLiteral("Own1Type")).toUpper();
        // An owner is offered only for type C or L, with the case ignored, when the group was
        // entered, the last name is filled and the plate code is not NR. Otherwise the result
        // stays empty and StoreGroup reports success.
        if ((type == u"C" || type == u"L") && entered && !text("cbOwner1LName").isEmpty() &&
            row.text(QStringLiteral("PlateTagCode")) != u"NR") {
            entry = TSavedEntry::Owner(text("cbOwner1LName"), text("edtOwner1FName"), text("edtOwner1MName"),
                                       text("edtOwnerAddress1"), text("edtOwnerAddress2"), text("cbOwnerCity"),
                                       text("edtOwnerState"), text("edtOwnerZip"), text("edtOwnerCustNo"), type);
            entry->pickedId = m_pickedOwnerFor == GetCurrentControl() ? m_pickedOwnerId : 0;
        }
    } else if (group == TSavedGroup::Lien1 || group == TSavedGroup::Lien2) {
        const bool first = group == TSavedGroup::Lien1;
        const auto c = [first](const char* one, const char* two) { return first ? one : two; };
        // The FIN decides whether there is a lienholder to keep; a name without a FIN gives no
        // entry.
        if (entered && !text(c("cbLien1FIN", "cbLien2FIN")).isEmpty())
            entry = TSavedEntry::Lien(text(c("cbLien1MName", "cbLien2MName")),
                                      text(c("edtLien1Address1", "edtLien2Address1")),
                                      text(c("edtLien1Address2", "edtLien2Address2")),
                                      text(c("cbLien1City", "cbLien2City")), text(c("edtLien1State", "edtLien2State")),
                                      text(c("edtLien1Zip", "edtLien2Zip")), text(c("cbLien1FIN", "cbLien2FIN")));
    } else if (group == TSavedGroup::Insurance) {
        const QString name = text(renewal ? "cbRenInsCoName" : "cbVehInsName");
        // The renewal page needs no recorded entry, in line with SavedGroupEntered passing false
        // for its box. With entered = false, a filled name gives an entry on the renewal page and
        // none on the vehicle page.
        if ((entered || renewal) && !name.isEmpty())
            entry = TSavedEntry::Insurer(name, text(renewal ? "cbRenInsCode" : "cbVehInsCode"));
    }
    return entry;
}

void TfrmRegtEntry::InsuranceCodeLeft(QWidget* combo)
{
    const QString code = static_cast<QComboBox*>(combo)->currentText();
    // Passing through the field without changing the code does no lookup, so an insurer name
    // already in the deal is not overwritten.
    if (code == m_insCodeOnEntry || !EnsureEditing())
        return;
    m_insCodeOnEntry = code;
    try {
        const QString name = InsurerNameOfCode(m_process->tblRegT->GetSession(), code);
        // Getting the code itself back is treated as no name found, and InsAgent keeps its value.
        // InsAgent is validated below in either case, and after a failed lookup too.
        if (name != code)
            m_process->tblRegT->FieldByName(QStringLiteral("InsAgent"))->SetAsString(name);
    } catch (const kyx::db::DbError& e) {
        MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
    }
    Validate({QStringLiteral("InsAgent")});
    // Typing the code may have marked the insurance group as typed; once the code has been looked
    // up, that mark is dropped.
    m_saved.SetTyped(TSavedGroup::Insurance, false);
}
