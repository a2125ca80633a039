#pragma once
// A rule-aware control as a validation engine keeps it: the control, the containers through
// which it was linked, and the rule record (field) it belongs to.
#include "Lib/validation/CDVTypes.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>
#include <stdexcept>
#include <vector>

class ICDVInterface;
class TCDVField;

// An index error of the rule lists (a programming error, never a bad profile line).
class CDVListError : public std::out_of_range {
public:
    explicit CDVListError(const char* message) : std::out_of_range(message) {}
};

class TCDVControl {
public:
    explicit TCDVControl(TCDVField* owner = nullptr) : m_owner(owner) {}

    // The control's component; nullptr once it is destroyed.
    QObject* Component() const { return m_component; }
    // Its control interface; nullptr when the component is gone or does not implement it.
    ICDVInterface* GetControl() const;
    // Stores the control's component.
    void SetControl(ICDVInterface* control);

    // The owning rule record; nullptr for a control whose name is no field of the dataset.
    TCDVField* CDVField() const { return m_owner; }

    const QList<QPointer<QObject>>& Containers() const { return m_containers; }
    void AddContainer(QObject* container);
    bool HasContainer(const QObject* container) const;
    // Removes the container; true when the control is left with none (its list then drops it).
    bool DeleteContainer(const QObject* container);

private:
    TCDVField* m_owner;
    QPointer<QObject> m_component;
    QList<QPointer<QObject>> m_containers;
};

class TCDVCtrlList {
public:
    int Count() const { return int(m_items.size()); }
    // The wrapper at a position; raises CDVListError outside 0 to Count() - 1.
    TCDVControl* Controls(int index) const;
    TCDVControl* AddAControl(std::unique_ptr<TCDVControl> control);
    // Replaces the wrapper at a position; raises "Index out of range." outside 0 to Count() - 1.
    void SetControl(int index, std::unique_ptr<TCDVControl> control);
    // The first wrapper of that control.
    TCDVControl* FindControl(const ICDVInterface* control) const;
    // Passes the validate type to every control.
    void SetValidateType(TCDVValidateType value) const;
    void Remove(const TCDVControl* control);
    void Clear() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<TCDVControl>> m_items;
};
