// The action table of the validation engine and the actions on field states, groups, values and
// bounds. Each action takes the parameter list of its profile line (or of its stored rule).
#include "Lib/validation/CDVCommaText.h"
#include "Lib/validation/CDVEngine.h"
#include "Lib/validation/CDVErrorLog.h"
#include "Lib/validation/CDVValues.h"
#include "framework/XoqMessageHook.h"

#include <array>

// Runs validation actions by name through one table that pairs each name with a member function, a
// minimum parameter count and a log text. RunAction finds the entry, makes the line the current
// m_context, checks the parameter count, calls the action and stops its exceptions. The actions
// find fields with NeedField, write values with UpdateFieldValue and leave rules on fields with
// StoreRule. Related actions share a worker: SetStates, GroupRule or SetValues. LogError,
// NeedField and StoreRule read m_context, so what they log depends on the action that is running.
struct TCDV::ActionEntry {
    const char* Name;
    void (TCDV::*Run)(const QStringList&);
    // Fewer parameters than this is a bad line: logged and skipped.
    int MinParams;
    // The action text of the action's log lines.
    const char* LogText;
};

// The action table: entry 0 and entry 44 are empty, an action's number is its position.
struct CDVActionTable {
    using Entry = TCDV::ActionEntry;
    // The position of actCustom in kEntries. RunAction uses it without a name search, so an entry
    // inserted or removed above actCustom has to change this number too.
    static constexpr int kCustom = 39;

    // Reordering changes the numbers that IndexOfAction hands out. The count is a lower limit that
    // lets the shortest form through: actLimitTo accepts one parameter because that form removes
    // the rule, and actSetQuery has 0 because it checks its count itself.
    static constexpr std::array<Entry, 45> kEntries{{
        {"", nullptr, 0, ""},
        {"actSetFlag", &TCDV::actSetFlag, 2, "actSetFlag"},
        {"actSetFieldMask", &TCDV::actSetFieldMask, 1, "actSetFieldMask"},
        {"actSetControl", &TCDV::actSetControl, 3, "actSetControl"},
        {"actShowContainer", &TCDV::actShowContainer, 1, "actShowContainer"},
        {"actHideContainer", &TCDV::actHideContainer, 1, "actHideContainer"},
        {"actContainerCaption", &TCDV::actContainerCaption, 2, "actContainerCaption"},
        {"actFocusTabSheet", &TCDV::actFocusTabSheet, 1, "actFocusTabSheet"},
        {"actSetQuery", &TCDV::actSetQuery, 0, "actSetQuery"},
        {"actRange", &TCDV::actRange, 3, "actRange"},
        {"actRequire", &TCDV::actRequire, 1, "actRequire"},
        {"actLength", &TCDV::actLength, 2, "actLength"},
        {"actOptional", &TCDV::actOptional, 1, "actOptional"},
        {"actDisable", &TCDV::actDisable, 1, "actDisable"},
        {"actDisableAll", &TCDV::actDisableAll, 0, "actDisableAll"},
        {"actHidden", &TCDV::actHidden, 1, "actHidden"},
        {"actCopyFromTo", &TCDV::actCopyFromTo, 2, "actCopyFromTo"},
        {"actSetValueTo", &TCDV::actSetValueTo, 2, "actSetValueTo"},
        {"actSetEmptyTo", &TCDV::actSetEmptyTo, 2, "actSetEmptyTo"},
        {"actUnMap", &TCDV::actUnMap, 1, "actUnMap"},
        {"actRun", &TCDV::actRun, 1, "actRun"},
        {"actReadOnly", &TCDV::actReadOnly, 1, "actReadOnly"},
        {"actClear", &TCDV::actClear, 1, "actClear"},
        {"actClearIf", &TCDV::actClearIf, 2, "actClearIf"},
        {"actLimitTo", &TCDV::actLimitTo, 1, "actLimitTo"},
        {"actLimitToQuery", &TCDV::actLimitToQuery, 1, "actLimitToQuery"},
        {"actOnlyOneOf", &TCDV::actOnlyOneOf, 1, "actOnlyOneOf"},
        {"actOnlyOneOfOptional", &TCDV::actOnlyOneOfOptional, 1, "actOnlyOneOfOptional"},
        {"actAllOrNothing", &TCDV::actAllOrNothing, 1, "actAllOrNothing"},
        {"actVINExplosion", &TCDV::actVINExplosion, 1, "actVINExplosion"},
        {"actZipExplosion", &TCDV::actZIPExplosion, 1, "actZipExplosion"},
        {"actIndirectMap", &TCDV::actIndirectMap, 1, "actIndirectMap"},
        {"actMapByLength", &TCDV::actMapByLength, 1, "actMapByLength"},
        {"actMap", &TCDV::actMap, 2, "actMap"},
        {"actNotInListOf", &TCDV::actNotInListOf, 1, "actNotInListOf"},
        {"actNotInQuery", &TCDV::actNotInQuery, 1, "actNotInListOf"},
        {"actNoOfOccurance", &TCDV::actNoOfOccurance, 2, "actNoOfOccurance"},
        {"actRemoveOccurance", &TCDV::actRemoveOccurance, 2, "actRemoveOccurance"},
        {"actDataChange", &TCDV::actDataChange, 1, "actDataChange"},
        {"actCustom", &TCDV::actCustom, 1, "actCustom"},
        {"actMainField", &TCDV::actMainField, 1, "actMainField"},
        {"actSetCaption", &TCDV::actSetCaption, 3, "actSetCaption"},
        {"actSetHint", &TCDV::actSetHint, 3, "actSetHint"},
        {"actValidate", &TCDV::actValidate, 1, "actValidate"},
        {"", nullptr, 0, ""},
    }};

    static const std::array<Entry, 45>& Entries() { return kEntries; }

    // Exact names first (the profiles' usual spelling), then ignoring letter case.
    static int IndexOf(const QString& name)
    {
        // Both maps are built once, on the first call, and are only read afterwards.
        static const auto index = [] {
            std::pair<QHash<QString, int>, QHash<QString, int>> maps;
            const auto& table = Entries();
            // Skips the two empty entries, so an empty name is not in the maps and ends up as 0,
            // the same as an unknown one.
            for (int i = 1; i < int(table.size()) - 1; ++i) {
                const QString n = QString::fromLatin1(table[size_t(i)].Name);
                maps.first.insert(n, i);
                maps.second.insert(n.toCaseFolded(), i);
            }
            return maps;
        }();
        if (const auto it = index.first.constFind(name); it != index.first.constEnd())
            return it.value();
        // "ACTRANGE" misses the exact map, is folded to "actrange" and gives 9. The default 0 is
        // the "not found" number, which callers have to test before they use the entry.
        return index.second.value(name.toCaseFolded(), 0);
    }
};

int TCDV::IndexOfAction(const QString& name)
{
    return CDVActionTable::IndexOf(name);
}

// Gives an empty string for 0, for a negative number and for one past the table. 44 passes the
// range test, but its name is empty as well.
QString TCDV::ActionName(int index)
{
    const auto& table = CDVActionTable::Entries();
    return index > 0 && index < int(table.size()) ? QString::fromLatin1(table[size_t(index)].Name) : QString();
}

// Pads on the right and does not cut: "AB" with width 5 becomes "AB___", while "ABCDEF" with width
// 4 stays as it is. ProcessAMap builds fixed-width key parts with it.
QString PadUnderScore(const QString& text, int width)
{
    return text.size() >= width ? text : text.leftJustified(width, u'_');
}

// ---------------------------------------------------------------------------------------------
// Dispatch

QString TCDV::ActionContext::Line() const
{
    // Rebuilds the line as name=parameters. NeedField uses this text as part of its key for
    // messages already logged, so a change of format also changes what counts as the same line.
    return Name + u'=' + CDVJoinCommaText(Params);
}

void TCDV::ExecuteActionName(const QString& name, const QStringList& params)
{
    RunAction(name, params, false);
}

// `stored` marks a run from a stored rule instead of a profile line. It travels in the context,
// where NeedField and StoreRule use it to keep such runs from logging missing fields and ignored
// parameters.
void TCDV::RunAction(const QString& name, const QStringList& params, bool stored)
{
    if (name.isEmpty())
        return;
    // Reported before the look-up, so unknown names and lines with too few parameters show up in
    // the activity log too.
    if (m_activityReport) {
        LogActivity(m_scheme ? m_scheme->FormatActivity(name, params)
                             : CDVFormatText(QStringLiteral("Act: %-20s =%s"), {name, CDVJoinCommaText(params)}));
    }
    // actCustom stores its rules under "actCustom" plus the first parameter, for example
    // "actCustomX". The prefix test brings such a name to the actCustom entry, which a plain
    // look-up would miss. The prefix has to match in letter case.
    const int index = name.startsWith(QLatin1String("actCustom")) ? CDVActionTable::kCustom : IndexOfAction(name);
    const ActionEntry& entry = CDVActionTable::Entries()[size_t(index)];

    ActionContext context{QString::fromLatin1(index ? entry.LogText : ""), name, params, stored};
    // An unknown action has no log text of its own, so its messages carry the name as written.
    if (!index)
        context.Text = name;
    // After the swap m_context describes this line and the local variable holds the outer one. An
    // action can lead to further actions, so the outer context has to come back when this one
    // ends.
    std::swap(context, m_context);
    struct Restore {
        ActionContext& target;
        ActionContext& saved;
        // Runs on every way out, the early returns included. The catch blocks below still log with
        // this action's context, because `restore` is destroyed after them.
        ~Restore() { std::swap(target, saved); }
    } restore{m_context, context};

    // Number 0 has a null function pointer, so this test has to come before the call.
    if (!entry.Run || entry.Run == &TCDV::actDisableAll) {
        ShowNotFound(QStringLiteral("Action (") + name + QStringLiteral(") not found."));
        return;
    }
    if (params.size() < entry.MinParams) {
        LogError(QStringLiteral("Missing parameter"));
        return;
    }
    // An exception ends this action and becomes a log line; it does not reach the caller, which
    // can go on with its next action.
    try {
        (this->*entry.Run)(params);
    } catch (const std::exception& e) {
        LogError(QString::fromUtf8(e.what()));
    } catch (...) {
        LogError(QStringLiteral("Unknown error"));
    }
}

// ---------------------------------------------------------------------------------------------
// Helpers

void TCDV::LogError(const QString& message) const
{
    LogError(m_context.Text, message);
}

void TCDV::LogError(const QString& actionText, const QString& message) const
{
    // Outside a running action the context has no name, so the message goes out without the
    // bracketed line.
    if (m_context.Name.isEmpty())
        LogCDVError(actionText, message);
    else
        LogCDVError(actionText, message + QStringLiteral(" [") + m_context.Line() + u']');
}

// Returns nullptr for an unknown field, and callers skip that field or leave. The miss is logged
// only for a non-empty name, with a table present and outside a stored rule. Code for which a miss
// is normal, such as a parameter that may be a field or plain text, asks m_fields directly.
TCDVField* TCDV::NeedField(const QString& name)
{
    TCDVField* field = m_fields.FieldByName(name);
    if (field || name.isEmpty() || !m_table || m_context.Stored)
        return field;
    // A profile naming a field the dataset lacks: logged once per line and field while bound.
    const QString message = QStringLiteral("Field %1 not found").arg(name);
    // The line is part of the key: two different lines that name the same missing field log one
    // message each, while a repeat of either stays silent.
    const QString key = m_context.Line() + u'\n' + message;
    if (!m_loggedMissing.contains(key)) {
        m_loggedMissing.insert(key);
        LogError(message);
    }
    return nullptr;
}

// Keeps the verdict and the parameters on the field under the action's name. Actions that want
// other parameters to take effect delete the rule first, as actDataChange does.
void TCDV::StoreRule(TCDVField* field, const QString& action, bool passed, const QStringList& params)
{
    // Has to be looked up before AddAction, since afterwards a rule stored by this very call would
    // be found.
    const CDVStoredRule* existing = field->FindAction(action);
    if (existing && m_activityReport && !m_context.Stored && existing->Params != params) {
        LogActivity(
            QStringLiteral("%1 on %2: rule already stored; parameters ignored").arg(action, field->FieldName()));
    }
    field->AddAction(action, passed, &params);
}

// ---------------------------------------------------------------------------------------------
// Field states

void TCDV::SetStates(const QStringList& p, TCDVFieldState state)
{
    // The targets are collected before a state changes, so no loop over m_fields is under way
    // while UpdateFieldValue runs.
    QList<TCDVField*> targets;
    // The star stands for the whole field list only when it is the sole parameter; in "*,A" it is
    // looked up as a field name.
    if (p.size() == 1 && p.first() == QLatin1String("*")) {
        for (const auto& field : m_fields)
            targets << field.get();
    } else {
        for (const QString& name : p) {
            if (TCDVField* field = NeedField(name))
                targets << field;
        }
    }
    for (TCDVField* field : std::as_const(targets)) {
        field->SetFieldState(state);
        // Clearing belongs to the disabled state alone; hidden fields keep their value. GroupRule
        // sets cfsDisabled directly on the field and so does not pass through here.
        if (state == cfsDisabled && m_disableAction == cdaClearImmediate)
            UpdateFieldValue(field, QString());
    }
}

void TCDV::actRequire(const QStringList& p)
{
    SetStates(p, cfsRequired);
}

void TCDV::actOptional(const QStringList& p)
{
    SetStates(p, cfsOptional);
}

void TCDV::actDisable(const QStringList& p)
{
    SetStates(p, cfsDisabled);
}

void TCDV::actHidden(const QStringList& p)
{
    SetStates(p, cfsHidden);
}

void TCDV::actDisableAll(const QStringList&)
{
    // Reported by the dispatcher like a name that is not in the table.
}

void TCDV::actReadOnly(const QStringList& p)
{
    // On a read-only engine the whole line is ignored, so FALSE cannot make a field writable
    // there.
    if (m_readOnly)
        return;
    // Whatever is not TRUE, in any letter case, counts as FALSE.
    bool flag = p.first().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
    for (qsizetype i = 1; i < p.size(); ++i) {
        if (p.at(i) == QLatin1String("*")) {
            for (const auto& field : m_fields)
                field->SetReadOnly(flag);
            // Names after the star get the opposite flag, which makes them exceptions: "TRUE,*,A"
            // makes all fields read-only and then A writable again. Names before the star are
            // overwritten by it.
            flag = !flag;
        } else if (TCDVField* field = NeedField(p.at(i))) {
            field->SetReadOnly(flag);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Group rules

namespace
{
// Local to this unit, so GroupRule and GroupMemberState take the kind as an int.
enum GroupKind { OnlyOneOf, OnlyOneOfOptional, AllOrNothing };
}

void TCDV::GroupRule(const QStringList& p, const QString& action, int kind)
{
    // A line with a single name is the removal form, not a group of one.
    if (p.size() == 1) {
        RemoveGroupRule(p.first(), action);
        return;
    }
    QList<TCDVField*> members;
    for (const QString& name : p) {
        if (TCDVField* field = NeedField(name))
            members << field;
    }
    // The states depend on the total, so all members are counted in this loop before the next one
    // sets a state. Names without a field are in neither `filled` nor the member count.
    int filled = 0;
    for (TCDVField* field : std::as_const(members)) {
        StoreRule(field, action, true, p);
        if (!IsEmpty(field))
            ++filled;
    }
    for (TCDVField* field : std::as_const(members))
        field->SetFieldState(GroupMemberState(kind, IsEmpty(field), filled, int(members.size())));
}

// Removal: every field of the group stored on this field loses the rule.
void TCDV::RemoveGroupRule(const QString& fieldName, const QString& action)
{
    TCDVField* field = NeedField(fieldName);
    const CDVStoredRule* rule = field ? field->FindAction(action) : nullptr;
    if (!rule)
        return;
    // A copy, because DeleteAction in the loop also removes the rule that `rule` points to.
    const QStringList members = rule->Params;
    for (const QString& name : members) {
        if (TCDVField* member = m_fields.FieldByName(name)) {
            member->DeleteAction(action);
            // Members go back to optional whatever their state was before the group rule; the
            // earlier state is not kept.
            member->SetFieldState(cfsOptional);
        }
    }
}

// The state of one member of a group of `count` fields of which `filled` hold a value.
TCDVFieldState TCDV::GroupMemberState(int kind, bool empty, int filled, int count)
{
    // With one of three fields filled, OnlyOneOf makes the filled one optional and disables the
    // other two; with none filled all three are required. OnlyOneOfOptional differs only in that
    // last case, where all three stay optional.
    switch (kind) {
    case OnlyOneOf:
        return !empty ? cfsOptional : (filled > 0 ? cfsDisabled : cfsRequired);
    case OnlyOneOfOptional:
        return !empty ? cfsOptional : (filled > 0 ? cfsDisabled : cfsOptional);
    default:
        // AllOrNothing does not look at the single field: 0 or 3 of 3 filled makes the group
        // optional, 1 or 2 of 3 makes all members required, the filled ones included.
        return filled == 0 || filled == count ? cfsOptional : cfsRequired;
    }
}

void TCDV::actOnlyOneOf(const QStringList& p)
{
    GroupRule(p, QStringLiteral("actOnlyOneOf"), OnlyOneOf);
}

void TCDV::actOnlyOneOfOptional(const QStringList& p)
{
    GroupRule(p, QStringLiteral("actOnlyOneOfOptional"), OnlyOneOfOptional);
}

void TCDV::actAllOrNothing(const QStringList& p)
{
    GroupRule(p, QStringLiteral("actAllOrNothing"), AllOrNothing);
}

// ---------------------------------------------------------------------------------------------
// Values

void TCDV::SetValues(const QStringList& p, const QString& action, bool onlyEmpty)
{
    // Parameters are pairs of target and source, the reverse of actCopyFromTo. The try block sits
    // inside the loop, so a pair that throws is logged and the next pair still runs.
    for (qsizetype i = 0; i < p.size(); i += 2) {
        const QString& target = p.at(i);
        // An odd count leaves a target without a source. The pairs before it have already been
        // carried out by then.
        if (i + 1 >= p.size()) {
            LogError(action + QStringLiteral("--") + target, QStringLiteral("Missing parameter"));
            return;
        }
        const QString& source = p.at(i + 1);
        const QString text = action + u'-' + source + u'-' + target;
        try {
            TCDVField* field = NeedField(target);
            if (!field || (onlyEmpty && !IsEmpty(field)))
                continue;
            // A source that names a field gives that field's value; otherwise its text is the
            // value. A text that happens to equal a field name is therefore taken as the field.
            if (const TCDVField* from = m_fields.FieldByName(source)) {
                UpdateFieldValue(field, ValueOf(from));
                continue;
            }
            QString value = source;
            // The handler sees plain texts of actSetValueTo only, not field values and not
            // actSetEmptyTo. It gets a local copy, so the stored parameters stay as they are.
            if (!onlyEmpty && !m_readOnly && OnSetValueTo)
                OnSetValueTo(this, value);
            UpdateFieldValue(field, value);
        } catch (const std::exception& e) {
            LogError(text, QString::fromUtf8(e.what()));
        }
    }
}

void TCDV::actSetValueTo(const QStringList& p)
{
    SetValues(p, QStringLiteral("actSetValueTo"), false);
}

void TCDV::actSetEmptyTo(const QStringList& p)
{
    SetValues(p, QStringLiteral("actSetEmptyTo"), true);
}

void TCDV::actCopyFromTo(const QStringList& p)
{
    // Pairs are source and target. A last item without a partner is dropped silently, unlike in
    // SetValues.
    for (qsizetype i = 0; i + 1 < p.size(); i += 2) {
        const QString& fromName = p.at(i);
        const QString& toName = p.at(i + 1);
        try {
            TCDVField* from = m_fields.FieldByName(fromName);
            if (TCDVField* to = NeedField(toName)) {
                // The target is validated only when UpdateFieldValue returns true.
                if (UpdateFieldValue(to, from ? ValueOf(from) : QVariant(fromName)))
                    to->Validate(false);
            }
            // The rule sits on the source and holds just its own pair, not the whole line. A plain
            // text has no field to carry a rule.
            if (from)
                StoreRule(from, QStringLiteral("actCopyFromTo"), true, {fromName, toName});
        } catch (const std::exception& e) {
            LogError(QStringLiteral("actCopyFromTo-") + fromName + u'-' + toName, QString::fromUtf8(e.what()));
        }
    }
}

void TCDV::actClear(const QStringList& p)
{
    for (const QString& name : p) {
        try {
            if (TCDVField* field = NeedField(name))
                UpdateFieldValue(field, QString());
        } catch (const std::exception& e) {
            LogError(QStringLiteral("actClear-") + name, QString::fromUtf8(e.what()));
        }
    }
}

void TCDV::actClearIf(const QStringList& p)
{
    // The dispatcher already requires two parameters, so this turns away longer lines, without a
    // message.
    if (p.size() != 2)
        return;
    try {
        TCDVField* field = NeedField(p.at(0));
        // Compares the exact text, letter case included.
        if (field && TextOf(field) == p.at(1))
            UpdateFieldValue(field, QString());
    } catch (const std::exception& e) {
        LogError(QStringLiteral("actClearFf-") + p.at(1), QString::fromUtf8(e.what()));
    }
}

void TCDV::actNoOfOccurance(const QStringList& p)
{
    TCDVField* target = NeedField(p.first());
    if (!target)
        return;
    // The first parameter receives the count, the others are counted: "N,A,B,C" with A and C
    // filled writes "2" into N. The rule is stored on the counted fields with the full line, so
    // the target's name goes with it.
    int count = 0;
    for (qsizetype i = 1; i < p.size(); ++i) {
        TCDVField* field = NeedField(p.at(i));
        if (!field)
            continue;
        if (!IsEmpty(field))
            ++count;
        StoreRule(field, QStringLiteral("actNoOfOccurance"), true, p);
    }
    UpdateFieldValue(target, QString::number(count));
}

void TCDV::actRemoveOccurance(const QStringList& p)
{
    // Starts at 1 because the first item is the target, which carries no such rule.
    for (qsizetype i = 1; i < p.size(); ++i) {
        if (TCDVField* field = m_fields.FieldByName(p.at(i)))
            field->DeleteAction(QStringLiteral("actNoOfOccurance"));
    }
}

void TCDV::actMainField(const QStringList& p)
{
    // Brings the named fields to the front in the order of the line. With fields A, B, C, D and
    // "C,A" the list becomes C, B, A, D and then C, A, B, D. An unknown name leaves its position
    // alone, and the next name still goes to its own position.
    for (int i = 0; i < p.size() && i < m_fields.Count(); ++i) {
        if (!NeedField(p.at(i)))
            continue;
        const int at = m_fields.IndexOf(p.at(i));
        if (at != i)
            m_fields.Exchange(at, i);
    }
}

// ---------------------------------------------------------------------------------------------
// Bounds and verdicts

void TCDV::actRange(const QStringList& p)
{
    TCDVField* field = NeedField(p.at(0));
    if (!field)
        return;
    // A bound that names a field takes that field's value now.
    const auto bound = [this](const QString& item) {
        const TCDVField* source = m_fields.FieldByName(item);
        return source ? TextOf(source) : item;
    };
    // The bounds are stored as texts, so a later change of the source field does not move them
    // until the action runs again.
    field->SetMinValue(bound(p.at(1)));
    field->SetMaxValue(bound(p.at(2)));
}

void TCDV::actLength(const QStringList& p)
{
    TCDVField* field = NeedField(p.at(0));
    if (!field)
        return;
    // A text that is not a number is read as 0, and a missing maximum is set to 0, which replaces
    // one set earlier.
    field->SetMinLength(p.at(1).trimmed().toInt());
    field->SetMaxLength(p.size() > 2 ? p.at(2).trimmed().toInt() : 0);
}

void TCDV::actValidate(const QStringList& p)
{
    for (const QString& name : p) {
        if (TCDVField* field = NeedField(name))
            field->Validate(false);
    }
}

void TCDV::actRun(const QStringList& p)
{
    for (const QString& profile : p)
        TriggerProfile(profile);
}
