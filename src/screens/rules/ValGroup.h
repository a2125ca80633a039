#pragma once
// Validation items, groups and a master group: an item ties an input control to a group and gives it one of
// four states (each with its colour on the form); a group is valid when all its items are, the master when all
// its enabled groups are. A handler may overrule a group's or the master's answer, and changes are reported.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

enum TValState { vsValid = 0, vsInvalid = 1, vsOptional = 2, vsDisabled = 3 };

class TValGroup;
class TValMasterGroup;

class TValControlItem
{
public:
    explicit TValControlItem(TValGroup* group) : m_group(group) {}

    QString Name;
    // The control; its text and enabled state are read through the two functions (nullopt: not readable).
    QPointer<QObject> Control;
    std::function<std::optional<QString>()> ControlText;
    std::function<bool()> ControlEnabled;
    bool ForceCheck = false;
    bool Validate = true;
    // Decides the state (starting from vsInvalid) instead of the empty test.
    std::function<void(TValControlItem&, int& state)> OnValidate;
    std::function<void(TValControlItem&, bool valid)> OnValChange;

    bool Valid() const { return m_valid; }
    TValGroup* Group() const { return m_group; }
    bool IsValid(bool ReValidate, bool Propagate);
    // Blanks, "/", "$", ",", "." and "0" only: an empty date mask or a zero amount.
    static bool IsNull(const QString& value);
    int CheckForNonNull() const;

private:
    int State() const;
    TValGroup* m_group;
    bool m_valid = false;
};

class TValGroup
{
public:
    TValControlItem& AddItem(QObject* control = nullptr);
    const std::vector<std::unique_ptr<TValControlItem>>& Controls() const { return m_items; }

    std::function<void(TValGroup&, bool enabled)> OnSetEnabled;
    std::function<void(TValGroup&, bool& valid)> OnGroupValidateAction;
    std::function<void(TValGroup&, bool valid)> OnValChange;
    // Set by the form the group lies on: colours a control by its state.
    std::function<void(int state, QObject* control)> ColorControl;

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool value);
    bool Valid() const { return m_valid; }
    TValMasterGroup* MasterGroup() const { return m_master; }

    bool IsValid(bool ReValidate, bool Propagate);
    void MemberValChange(bool valid);
    bool InitValidation();

private:
    friend class TValMasterGroup;
    std::vector<std::unique_ptr<TValControlItem>> m_items;
    bool m_enabled = true;
    bool m_valid = false;
    TValMasterGroup* m_master = nullptr;
};

class TValMasterGroup
{
public:
    ~TValMasterGroup();
    // Makes this the group's master.
    void AddGroup(TValGroup& group, bool validate = true);
    void RemoveGroup(TValGroup& group);

    std::function<void(TValMasterGroup&, bool valid)> OnValChange;
    std::function<void(TValMasterGroup&, bool& valid)> OnGroupValidateAction;

    bool Valid() const { return m_valid; }
    bool IsValid(bool ReValidate, bool Propagate);
    void MemberValChange(bool valid);
    bool InitValidation();

private:
    struct Member {
        TValGroup* group;
        bool validate;
    };
    std::vector<Member> m_groups;
    bool m_valid = false;
};
