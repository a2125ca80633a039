/*
 * Works out validity from the bottom up. Revalidating an item computes its state, colours the
 * control and, when its validity flips, tells the group; the group rescans the stored answers of
 * its items and passes a flip of its own to the master, which does the same over its groups.
 * InitValidation goes the other way, from the top down, and sets the starting answers, since the
 * stored flags begin as false.
 */
#include "screens/rules/ValGroup.h"

#include <algorithm>

bool TValControlItem::IsNull(const QString& value)
{
    // "00/00/0000" and "$0.00" count as null, "10.00" does not because of the 1. An empty string
    // is null too, as there is no character to fail the test.
    static const QString empty = QStringLiteral(" /$,.0");
    return std::all_of(value.cbegin(), value.cend(), [](QChar c) { return empty.contains(c); });
}

int TValControlItem::CheckForNonNull() const
{
    const std::optional<QString> text = ControlText ? ControlText() : std::nullopt;
    return !text || IsNull(*text) ? vsInvalid : vsValid;
}

int TValControlItem::State() const
{
    if (!Validate)
        return vsOptional;
    if (Control.isNull())
        return vsValid;
    if (ControlEnabled && !ControlEnabled() && !ForceCheck)
        return vsDisabled;
    // The handler is reached only by an item that is validated, has a live control and is enabled
    // or force-checked; one that leaves the state alone makes the item invalid.
    if (OnValidate) {
        int state = vsInvalid;
        OnValidate(const_cast<TValControlItem&>(*this), state);
        return state;
    }
    return CheckForNonNull();
}

bool TValControlItem::IsValid(bool ReValidate, bool Propagate)
{
    if (!ReValidate)
        return m_valid;
    const int state = State();
    // Coloured on each revalidation, not just on a flip: going from valid to disabled changes the
    // state but not the validity.
    if (m_group != nullptr && m_group->ColorControl && !Control.isNull())
        m_group->ColorControl(state, Control.data());
    // Optional and disabled items count as valid, so they never hold the group back.
    const bool valid = state != vsInvalid;
    if (valid != m_valid) {
        m_valid = valid;
        if (OnValChange)
            OnValChange(*this, valid);
        if (Propagate && m_group != nullptr)
            m_group->MemberValChange(valid);
    }
    return m_valid;
}

// ---- TValGroup ----------------------------------------------------------------------------------------------

TValControlItem& TValGroup::AddItem(QObject* control)
{
    // Each item is allocated on its own, so references handed out earlier stay good when the
    // vector grows.
    m_items.push_back(std::make_unique<TValControlItem>(this));
    TValControlItem& item = *m_items.back();
    item.Control = control;
    if (control != nullptr)
        item.Name = control->objectName();
    return item;
}

bool TValGroup::IsValid(bool ReValidate, bool Propagate)
{
    if (!m_enabled || !ReValidate)
        return m_valid;
    bool valid = m_valid;
    if (Propagate && !m_items.empty())
        valid = std::all_of(m_items.cbegin(), m_items.cend(), [](const auto& item) { return item->Valid(); });
    // Asked only while the answer is still valid: the handler can veto a group but not rescue one
    // with an invalid item.
    if (valid && OnGroupValidateAction)
        OnGroupValidateAction(*this, valid);
    m_valid = valid;
    return m_valid;
}

void TValGroup::MemberValChange(bool valid)
{
    // One more invalid item cannot change an invalid group, so the scan is skipped.
    if (!m_enabled || valid == m_valid)
        return;
    const bool before = m_valid;
    IsValid(true, true);
    if (m_valid == before)
        return;
    if (OnValChange)
        OnValChange(*this, m_valid);
    if (m_master != nullptr)
        m_master->MemberValChange(m_valid);
}

bool TValGroup::InitValidation()
{
    m_valid = true;
    if (m_enabled) {
        // Runs through all items without stopping at the first invalid one, so each gets its state
        // and colour. Propagation is off to keep the group from being recomputed per item.
        for (const auto& item : m_items)
            if (!item->IsValid(true, false))
                m_valid = false;
        if (m_valid && OnGroupValidateAction)
            OnGroupValidateAction(*this, m_valid);
    }
    // Reported even when the answer did not change, which gives the listener its starting value.
    if (OnValChange)
        OnValChange(*this, m_valid);
    return m_valid;
}

void TValGroup::SetEnabled(bool value)
{
    if (value == m_enabled)
        return;
    m_enabled = value;
    if (value) {
        InitValidation();
        if (m_master != nullptr)
            m_master->MemberValChange(m_valid);
    } else {
        m_valid = true;
    }
    if (OnSetEnabled)
        OnSetEnabled(*this, value);
}

// ---- TValMasterGroup ----------------------------------------------------------------------------------------

TValMasterGroup::~TValMasterGroup()
{
    // The groups are not owned and may outlive the master, so their back pointers are cleared.
    for (const Member& m : m_groups)
        m.group->m_master = nullptr;
}

void TValMasterGroup::AddGroup(TValGroup& group, bool validate)
{
    if (group.m_master != nullptr && group.m_master != this)
        group.m_master->RemoveGroup(group);
    group.m_master = this;
    m_groups.push_back({&group, validate});
}

void TValMasterGroup::RemoveGroup(TValGroup& group)
{
    std::erase_if(m_groups, [&group](const Member& m) { return m.group == &group; });
    if (group.m_master == this)
        group.m_master = nullptr;
}

bool TValMasterGroup::IsValid(bool ReValidate, bool Propagate)
{
    if (!ReValidate)
        return m_valid;
    bool valid = true;
    if (Propagate)
        valid = std::all_of(m_groups.cbegin(), m_groups.cend(), [](const Member& m) {
            // A group added with validate false, or one that is disabled, does not count against
            // the master.
            return !m.validate || !m.group->Enabled() || m.group->Valid();
        });
    if (valid && OnGroupValidateAction)
        OnGroupValidateAction(*this, valid);
    m_valid = valid;
    return m_valid;
}

void TValMasterGroup::MemberValChange(bool /*valid*/)
{
    const bool before = m_valid;
    IsValid(true, true);
    if (m_valid != before && OnValChange)
        OnValChange(*this, m_valid);
}

bool TValMasterGroup::InitValidation()
{
    bool valid = true;
    for (const Member& m : m_groups)
        if (m.group->Enabled() && !m.group->InitValidation())
            valid = false;
    m_valid = valid;
    return valid;
}
