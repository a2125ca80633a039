// The passes of the validation engine: profiles and maps, field passes and their cascades,
// record passes, validation passes and what they answer.
#include "Lib/validation/CDVCommaText.h"
#include "Lib/validation/CDVEngine.h"
#include "Lib/validation/CDVErrorLog.h"
#include "Lib/validation/CDVValues.h"
#include "framework/XoqMessageHook.h"
#include "platform/ui/TypedWindowMessage.h"

namespace
{

// Profiles that run themselves again (directly, through actRun, a map or a cascade of writes)
// would never end; a branch nested deeper than this is logged and not run.
constexpr int kMaxDepth = 32;

// Sets a value for the life of the scope and puts the old one back, also on an exception.
template <typename T> class Scoped
{
public:
    // The old value is moved out before the new one goes in. The new value is taken by value, so
    // an expression built from the target itself, such as m_writing + 1, is worked out before the
    // target changes.
    Scoped(T& target, T value) : m_target(target), m_old(std::move(target)) { m_target = std::move(value); }
    ~Scoped() { m_target = std::move(m_old); }
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;

private:
    T& m_target;
    T m_old;
};

// Whether a text and another value are the same value: the text is read as the other's kind.
bool sameAsText(const QString& text, const QVariant& value)
{
    if (value.typeId() == QMetaType::QString)
        return text == value.toString();
    // Comparing the written form first settles the common case without a conversion, and also
    // covers kinds that a text cannot be converted to.
    if (text == CDVVarToStr(value))
        return true;
    // Catches different spellings of one value: "007" against the integer 7 converts to 7 and is
    // equal. Text that cannot be converted, such as "abc" against 7, counts as different.
    QVariant converted(text);
    return converted.convert(value.metaType()) && converted == value;
}

} // namespace

// Counts the nesting of profiles, maps and cascades for the life of the scope.
class TCDV::Depth
{
public:
    Depth(TCDV* engine, const QString& what) : m_engine(engine)
    {
        // The count goes up even when the branch is refused, because the destructor takes one off
        // in either case. Level 32 still runs and level 33 is the first to be refused.
        m_ok = ++m_engine->m_depth <= kMaxDepth;
        if (!m_ok)
            m_engine->LogError(
                what, QStringLiteral("Rules nest deeper than %1 levels; this branch is not run").arg(kMaxDepth));
    }
    ~Depth() { --m_engine->m_depth; }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;
    bool Ok() const { return m_ok; }

private:
    TCDV* m_engine;
    bool m_ok;
};

// ---------------------------------------------------------------------------------------------
// Profiles and maps

void TCDV::ApplyProfile(const QString& profileName)
{
    // A blank or unknown profile name runs no actions, but the validation pass still follows and
    // the report still goes out.
    TriggerProfile(profileName);
    ApplyValidation();
}

void TCDV::TriggerProfile(const QString& profileName)
{
    if (profileName.trimmed().isEmpty())
        return;
    const CDVRuleSetPtr rules = Section(profileName);
    if (!rules)
        return;
    const Depth depth(this, profileName);
    if (depth.Ok())
        ProcessCommands(rules->Commands());
}

void TCDV::TriggerMapping(const QString& map, const QString& key)
{
    CDVRuleSetPtr rules;
    const TCDVProfile* profile = m_scheme ? m_scheme->Profile() : nullptr;
    // Without a profile, a blank map name is still ignored silently, while a map name that is
    // given is reported as not found.
    const CDVMapChoice choice = profile
                                    ? profile->ChooseMapRules(map, key, &rules)
                                    : (map.trimmed().isEmpty() ? CDVMapChoice::NoMapName : CDVMapChoice::MapNotFound);
    switch (choice) {
    case CDVMapChoice::NoMapName:
    case CDVMapChoice::NoRules:
        return;
    case CDVMapChoice::MapNotFound:
        ShowNotFound(QStringLiteral("Map ") + map + QStringLiteral(" was not found."));
        return;
    case CDVMapChoice::Rules:
        break;
    }
    const Depth depth(this, map + u'=' + key);
    if (depth.Ok())
        ProcessCommands(rules->Commands());
}

void TCDV::ProcessCommands(const QList<CDVCommand>& commands)
{
    for (const CDVCommand& command : commands)
        RunAction(command.Name, command.Params, false);
}

void TCDV::ShowNotFound(const QString& text)
{
    // Stored maps run again at every pass: their missing section is logged once, shown each time.
    const QString key = m_context.Line() + u'\n' + text;
    // The key joins the running action's line with the message, so two different rules that name
    // the same missing map are each logged once.
    if (!m_loggedMissing.contains(key)) {
        m_loggedMissing.insert(key);
        LogError(m_context.Text.isEmpty() ? QStringLiteral("TriggerMapping") : m_context.Text, text);
    }
    XoqShowMessage(mtCustom, text);
}

// ---------------------------------------------------------------------------------------------
// Field passes

void TCDV::ValidateField(TCDVField* field)
{
    if (!field)
        return;
    // Fields that write each other come back here through UpdateFieldValue, so the nesting of a
    // cascade is counted at this point.
    const Depth depth(this, field->FieldName());
    if (!depth.Ok())
        return;
    // Copies: the rules may add or remove maps and rules of this very field while they run.
    const QList<CDVFieldMap> maps = field->Maps();
    for (const CDVFieldMap& map : maps)
        ProcessAMap(map.Name, map.Specs);
    ProcessActions(field);
}

void TCDV::ProcessActions(TCDVField* field)
{
    if (!field)
        return;
    const QList<CDVStoredRule> rules = field->Actions();
    for (const CDVStoredRule& rule : rules)
        RunAction(rule.Name, rule.Params, true);
}

TCDVField* TCDV::FieldForPass(const QString& fieldName) const
{
    // Refusing during a record pass keeps a control that reports a change while the pass is
    // writing from starting a field pass in the middle of it.
    return Runnable() && !m_recordPass ? m_fields.FieldByName(fieldName) : nullptr;
}

void TCDV::RunFieldPass(TCDVField* field, bool runUI)
{
    // Cascades call ValidateField directly, so the trigger remains the field the pass began with,
    // even while the rules of other written fields run.
    const Scoped<TCDVField*> trigger(m_triggerField, field);
    ValidateField(field);
    if (runUI)
        ApplyValidation();
}

void TCDV::ValidateUIField(const QString& fieldName, const QVariant& fieldValue, bool runUI)
{
    TCDVField* field = FieldForPass(fieldName);
    if (!field)
        return;
    // Clears the typed value on the way out, also on an exception; otherwise later passes would go
    // on using it instead of the dataset's value. It stays set through the validation pass that
    // runUI asks for.
    struct ResetNewValue {
        TCDVField* f;
        ~ResetNewValue() { f->SetNewValue(QVariant()); }
    } reset{field};
    field->SetNewValue(fieldValue);
    RunFieldPass(field, runUI);
}

void TCDV::FieldValidations(const QString& fieldName, bool runUI)
{
    if (TCDVField* field = FieldForPass(fieldName))
        RunFieldPass(field, runUI);
}

// ---------------------------------------------------------------------------------------------
// Record and validation passes

void TCDV::RecordValidations(bool enForce)
{
    if (!m_table || !m_table->Active() || !Runnable() || m_recordPass)
        return;
    // While this is set, nested record passes and field passes are refused. It lasts to the end of
    // the function, so an OnAfterValidation handler that asks for another record pass gets none.
    const Scoped<bool> pass(m_recordPass, true);
    // No change started this pass: the explosions act on typed changes only.
    const Scoped<TCDVField*> trigger(m_triggerField, nullptr);
    // Not put back afterwards: the developer report shows the value given to the latest record
    // pass.
    m_enforce = enForce;
    // A copy of the order: actMainField may reorder the list while the pass runs.
    std::vector<TCDVField*> order;
    order.reserve(size_t(m_fields.Count()));
    for (const auto& field : m_fields)
        order.push_back(field.get());
    // The copied pointers are not owned, so the rule records must outlive the loop; binding
    // another table from inside a rule would discard them.
    for (TCDVField* field : order) {
        ProcessActions(field);
        // Read after the field's rules have run, so a map that those rules have just stored on
        // this field runs in the same pass.
        const QList<CDVFieldMap> maps = field->Maps();
        for (const CDVFieldMap& map : maps)
            ProcessAMap(map.Name, map.Specs);
    }
    ApplyValidation();
    if (OnAfterValidation)
        OnAfterValidation(this);
}

void TCDV::ApplyValidation()
{
    if (!m_table)
        return;
    m_errors.clear();
    // Moves containers that were never counted from -1 to 0 as well, so that the additions below
    // start from zero.
    for (int i = 0; i < m_containers.Count(); ++i)
        m_containers.Containers(i)->SetErrorCount(0);
    for (const auto& field : m_fields) {
        if (field->Validate(true))
            continue;
        m_errors << field->LastErrorMsg();
        for (int i = 0; i < m_containers.Count(); ++i) {
            TCDVContainer* container = m_containers.Containers(i);
            // A field shown in several registered containers adds one to each of them, so the
            // container counts can add up to more than the number of messages.
            if (field->IsContainedBy(container->Container()))
                container->SetErrorCount(container->ErrorCount() + 1);
        }
    }
    DoRecordValidationReport();
}

void TCDV::DoRecordValidationReport()
{
    if (OnRecordValidationReport)
        OnRecordValidationReport(this, m_table, int(m_errors.size()));
    // Tested after the event has run, because a handler may destroy the root, which empties the
    // guarded pointer.
    if (m_root)
        SendTypedWindowMessage(m_root, WM_VALIDATE, this);
}

bool TCDV::Valid(QStringList* report) const
{
    // The caller's report is left as it was in this case; it is not emptied.
    if (!Runnable())
        return true;
    if (report)
        *report = m_errors;
    return m_errors.isEmpty();
}

bool TCDV::AreFieldsValid(const QString& fieldNames, QStringList* messages) const
{
    QStringList lines;
    for (const QString& name : CDVSplitCommaText(fieldNames)) {
        const TCDVField* field = m_fields.FieldByName(name);
        // Names that are no field are passed over and so count as valid. Unlike Valid, this
        // answers from the last results even when the engine is not running.
        if (!field || field->Valid())
            continue;
        const QString caption = field->FirstCaption();
        lines << (caption.isEmpty() ? QStringLiteral("Field:") + field->FieldName() : caption) +
                     QStringLiteral(" is invalid");
    }
    if (messages)
        *messages = lines;
    return lines.isEmpty();
}

quint16 TCDV::IsValidIn(const QObject* container) const
{
    if (!Runnable())
        return 0;
    const TCDVContainer* entry = m_containers.ItemByControl(container);
    // A container no pass has counted yet (count -1) has no errors to show.
    return entry && entry->ErrorCount() > 0 ? quint16(entry->ErrorCount()) : 0;
}

void TCDV::ClearDisabledFields()
{
    if (m_readOnly || !Runnable() || !m_table || !m_table->Active() || !m_table->HasCurrentRecord())
        return;
    // A counter rather than a flag, so an inner write that ends does not make an outer one look
    // finished.
    const Scoped<int> writing(m_writing, m_writing + 1);
    for (const auto& field : m_fields) {
        // Skipping fields that are already empty also keeps the record out of edit mode when there
        // is nothing to clear.
        if (field->FieldState() != cfsDisabled || IsEmpty(field.get()))
            continue;
        // The try block is inside the loop, so a field that cannot be cleared is logged and the
        // remaining disabled fields are still handled.
        try {
            const CDVDataSetState state = m_table->State();
            if (state != CDVDataSetState::Edit && state != CDVDataSetState::Insert)
                m_table->Edit();
            // Written through the rule record without a field pass, so clearing here starts no
            // cascade, unlike UpdateFieldValue.
            field->SetDataFieldValue(QString());
        } catch (const std::exception& e) {
            LogError(QStringLiteral("ClearDisabledFields-") + field->FieldName(), QString::fromUtf8(e.what()));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Values

QVariant TCDV::ValueOf(const TCDVField* field) const
{
    return field->DataFieldValue();
}

QString TCDV::TextOf(const TCDVField* field) const
{
    return CDVVarToStr(field->DataFieldValue());
}

bool TCDV::IsEmpty(const TCDVField* field) const
{
    return CDVIsEmptyValue(field->DataFieldValue());
}

bool TCDV::ValueDiffers(const TCDVField* field) const
{
    const ICDVDataField* data = field->DataField();
    if (!data || data->IsNull())
        return true;
    // Memo and blob fields are compared by their text, other kinds by their typed value.
    const QVariant stored = CDVIsMemoOrBlob(data->DataType()) ? QVariant(data->Text()) : data->Value();
    if (stored.isNull() || !stored.isValid())
        return true;
    const QVariant value = field->DataFieldValue();
    // Whichever side is text is read as the kind of the other: a typed "0500" against a stored
    // integer 500 is no difference.
    if (value.typeId() == QMetaType::QString)
        return !sameAsText(value.toString(), stored);
    if (stored.typeId() == QMetaType::QString)
        return !sameAsText(stored.toString(), value);
    return !(value == stored || CDVVarToStr(value) == CDVVarToStr(stored));
}

bool TCDV::UpdateFieldValue(TCDVField* field, const QVariant& value)
{
    if (m_readOnly || !field || !m_table || !m_table->Active() || !m_table->HasCurrentRecord())
        return false;
    ICDVDataField* data = field->DataField();
    if (!data)
        return false;
    // The comparison uses the dataset's text, not a value still being typed, since the dataset is
    // what would be written.
    const QString current = data->Text();
    // Blank over blank is no change, whether the new value is null or an empty text, so the record
    // is not put into edit mode.
    if (current.isEmpty() && CDVIsEmptyValue(value))
        return false;
    // This check lets cascades settle: when A writes B and B writes the same value back to A, the
    // second write stops here instead of running on to the depth limit.
    if (sameAsText(current, value))
        return false;
    {
        // The inner block ends before the cascade below, so the written field's rules run with the
        // counter back at its earlier value.
        const Scoped<int> writing(m_writing, m_writing + 1);
        const CDVDataSetState state = m_table->State();
        if (state != CDVDataSetState::Edit && state != CDVDataSetState::Insert)
            m_table->Edit();
        data->SetText(CDVVarToStr(value));
    }
    ValidateField(field);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Activity report

void TCDV::LogActivity(const QString& line)
{
    if (m_activityReport)
        m_activity << line;
}

void TCDV::GetActivity(QStringList* report) const
{
    // Replaces the caller's list with a copy; the engine keeps its lines until ClearActivity.
    if (report)
        *report = m_activity;
}
