/*
 * Holds the wrappers that tie a rule-aware control to its containers, and the list that owns them.
 * A wrapper keeps guarded pointers, so a destroyed widget reads as null, and its control interface
 * is cast anew from the component at each use. Replacing, removing or clearing list entries
 * destroys the wrappers, which ends the raw pointers handed out by Controls, AddAControl and
 * FindControl.
 */
#include "Lib/validation/CDVControls.h"

#include "Lib/validation/CDVInterface.h"

ICDVInterface* TCDVControl::GetControl() const
{
    return dynamic_cast<ICDVInterface*>(m_component.data());
}

void TCDVControl::SetControl(ICDVInterface* control)
{
    m_component = control ? control->GetComponent() : nullptr;
}

void TCDVControl::AddContainer(QObject* container)
{
    if (!HasContainer(container))
        m_containers.append(QPointer<QObject>(container));
}

bool TCDVControl::HasContainer(const QObject* container) const
{
    for (const QPointer<QObject>& c : m_containers) {
        if (c == container)
            return true;
    }
    return false;
}

bool TCDVControl::DeleteContainer(const QObject* container)
{
    // Runs backwards because removeAt shifts the later entries down. With A, a destroyed one and
    // B, deleting B also drops the destroyed one and returns false, as A is left.
    for (qsizetype i = m_containers.size() - 1; i >= 0; --i) {
        // A destroyed container is dropped along the way.
        if (m_containers.at(i) == container || m_containers.at(i).isNull())
            m_containers.removeAt(i);
    }
    return m_containers.isEmpty();
}

TCDVControl* TCDVCtrlList::Controls(int index) const
{
    if (index < 0 || index >= Count())
        throw CDVListError("Index out of range.");
    return m_items.at(size_t(index)).get();
}

TCDVControl* TCDVCtrlList::AddAControl(std::unique_ptr<TCDVControl> control)
{
    m_items.push_back(std::move(control));
    return m_items.back().get();
}

void TCDVCtrlList::SetControl(int index, std::unique_ptr<TCDVControl> control)
{
    if (index < 0 || index >= Count())
        throw CDVListError("Index out of range.");
    m_items[size_t(index)] = std::move(control);
}

TCDVControl* TCDVCtrlList::FindControl(const ICDVInterface* control) const
{
    if (!control)
        return nullptr;
    for (const auto& item : m_items) {
        // A wrapper whose component is gone gives null here and cannot match, since null was
        // turned away above.
        if (item->GetControl() == control)
            return item.get();
    }
    return nullptr;
}

void TCDVCtrlList::SetValidateType(TCDVValidateType value) const
{
    for (const auto& item : m_items) {
        if (ICDVInterface* c = item->GetControl())
            c->SetValidateType(value);
    }
}

void TCDVCtrlList::Remove(const TCDVControl* control)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (it->get() == control) {
            m_items.erase(it);
            return;
        }
    }
}
