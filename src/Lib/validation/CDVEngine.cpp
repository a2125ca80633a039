/*
 * Binds a validation engine to a dataset and to the controls below a root container. SetTable
 * makes one rule record per field name; AddContainer walks the object tree and gives each
 * rule-aware control it finds to the record of its field, or to a separate list when there is
 * none. Table and root may be set in either order, because new records are linked again to the
 * containers already known. Changing the table or the root drops the old links first.
 */
#include "Lib/validation/CDVEngine.h"

#include "Lib/validation/CDVCommaText.h"
#include "Lib/validation/CDVErrorLog.h"
#include "Lib/validation/CDVInterface.h"
#include "Lib/validation/CDVQueryRunner.h"

TCDV::TCDV(QObject* parent) : QObject(parent) {}

TCDV::~TCDV()
{
    // Cut by hand at the start: QObject's own destructor would do it only after the members that
    // RootDestroyed uses are gone.
    QObject::disconnect(m_rootConnection);
    DetachTable();
}

ICDVQueryRunner* TCDV::QueryRunner() const
{
    // A runner set on the engine itself wins over the combo list's; with neither the result is
    // nullptr.
    if (m_queryRunner)
        return m_queryRunner;
    return m_comboList ? m_comboList->QueryRunner() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Property setters with effects

void TCDV::SetActive(bool value)
{
    if (value == m_active)
        return;
    m_active = value;
    if (Runnable() && m_validateOnActive)
        RecordValidations(false);
}

void TCDV::SetReadOnly(bool value)
{
    if (value == m_readOnly)
        return;
    m_readOnly = value;
    // The records take the flag first, so that ApplyValidation works with their new state.
    for (const auto& field : m_fields)
        field->SetReadOnly(value);
    ApplyValidation();
}

void TCDV::SetUIMode(bool value)
{
    if (value == m_uiMode)
        return;
    m_uiMode = value;
    // Only switching on has an effect on the links. Switching off restores none, as the container
    // list was emptied; linking starts again with AddContainer or a new root.
    if (!value)
        return;
    m_fields.ClearControls();
    ClearNonDACtrls();
    m_containers.Clear();
}

// ---------------------------------------------------------------------------------------------
// The dataset

void TCDV::SetTable(ICDVDataSet* dataSet)
{
    if (dataSet == m_table)
        return;
    DetachTable();
    m_table = dataSet;
    if (m_table)
        m_table->CDVEngineAttached(this);
    AddCDVFields();
}

void TCDV::DetachTable()
{
    ICDVDataSet* old = m_table;
    m_table = nullptr;
    m_triggerField = nullptr;
    m_loggedMissing.clear();
    m_fields.Clear();
    // The dataset is told last, when m_table is already null and the records made from it have
    // been cleared.
    if (old)
        old->CDVEngineDetached(this);
}

void TCDV::AddCDVFields()
{
    m_fields.Clear();
    if (!m_table)
        return;
    try {
        if (!m_table->Active())
            m_table->Open();
    } catch (const std::exception& e) {
        // A dataset that fails to open stays set as the table, but the engine has no rule records
        // for it.
        LogError(QStringLiteral("SetTable"), QString::fromUtf8(e.what()));
        return;
    }
    for (int i = 0; i < m_table->FieldCount(); ++i) {
        const ICDVDataField* field = m_table->Field(i);
        // The first field of a name wins, and its record keeps the dataset position. Fields ID,
        // NAME, ID give two records, with positions 0 and 1.
        if (field && !m_fields.FieldByName(field->FieldName()))
            m_fields.AddAField(std::make_unique<TCDVField>(this, field->FieldName(), i));
    }
    // SetReadOnly reaches just the records that exist when it is called, so new ones must be given
    // the flag here.
    if (m_readOnly) {
        for (const auto& field : m_fields)
            field->SetReadOnly(true);
    }
    // Controls already below the root are linked to the new records.
    if (m_root && !m_uiMode) {
        // Emptied before linking, because a control without a field in the old dataset may have
        // one in the new, and would otherwise be kept in both places.
        ClearNonDACtrls();
        for (int i = 0; i < m_containers.Count(); ++i)
            LinkCDVControlsOf(m_containers.Containers(i)->Container());
    }
}

// ---------------------------------------------------------------------------------------------
// Root, containers and controls

void TCDV::SetRootContainer(QObject* root)
{
    if (root == m_root)
        return;
    m_fields.ClearControls();
    ClearNonDACtrls();
    m_containers.Clear();
    // Without this the later end of the old root would clear the links of the new one.
    QObject::disconnect(m_rootConnection);
    m_root = root;
    if (!root)
        return;
    if (!m_uiMode)
        AddContainer(root, -1, -1);
    m_rootConnection = QObject::connect(root, &QObject::destroyed, this, [this] { RootDestroyed(); });
}

void TCDV::RootDestroyed()
{
    m_fields.ClearControls();
    ClearNonDACtrls();
    m_containers.Clear();
    m_root = nullptr;
}

void TCDV::ClearNonDACtrls()
{
    // The map holds plain pointers to wrappers that m_nonData owns, so it is emptied first.
    m_nonDataByName.clear();
    m_nonData.clear();
}

TCDVControl* TCDV::NonDataControl(const QString& componentName) const
{
    return m_nonDataByName.value(componentName.toCaseFolded(), nullptr);
}

void TCDV::AddContainer(QObject* container, int validIndex, int invalidIndex)
{
    if (!container)
        return;
    TCDVContainer* entry = m_containers.AddContainer(container);
    LinkCDVControlsOf(container);
    // Both indexes are needed: 3 and -1 set nothing, and adding a known container again with -1
    // keeps its images.
    if (validIndex >= 0 && invalidIndex >= 0)
        entry->SetImageIndexes(validIndex, invalidIndex);
}

void TCDV::RemoveContainer(QObject* container)
{
    m_fields.ClearControlOf(container);
    m_containers.RemoveByControl(container);
}

void TCDV::LinkCDVControlsOf(QObject* container)
{
    if (container)
        LinkChildren(container, container);
}

// The container is passed down unchanged: an edit in a panel on the root is linked through the
// root, not the panel. The walk does not enter a rule-aware control, so its inner objects are not
// linked separately.
void TCDV::LinkChildren(QObject* parent, QObject* container)
{
    const QObjectList children = parent->children();
    for (QObject* child : children) {
        if (auto* control = dynamic_cast<ICDVInterface*>(child)) {
            LinkControl(control, container);
            continue;
        }
        if (!child->children().isEmpty())
            LinkChildren(child, container);
    }
}

CDVRuleSetPtr TCDV::Section(const QString& name) const
{
    if (name.isEmpty() || !m_scheme || !m_scheme->Profile())
        return nullptr;
    return m_scheme->Profile()->LocateSection(name);
}

void TCDV::LinkControl(ICDVInterface* control, QObject* container)
{
    const QString fieldName = control->CDVFieldName();
    TCDVField* field = fieldName.isEmpty() ? nullptr : m_fields.FieldByName(fieldName);
    if (field) {
        field->AddControl(control, container);
    } else {
        const QString key = control->CDVComponentName().toCaseFolded();
        // The first control of a name, letter case ignored, gets the wrapper. A later one is not
        // stored but still receives its caption, hint and engine below.
        if (!m_nonDataByName.contains(key)) {
            auto wrapper = std::make_unique<TCDVControl>(nullptr);
            wrapper->SetControl(control);
            wrapper->AddContainer(container);
            m_nonDataByName.insert(key, wrapper.get());
            m_nonData.push_back(std::move(wrapper));
        }
    }
    // Hint and caption sets are looked up at each link, so a reloaded profile is seen at once.
    if (const CDVRuleSetPtr captions = Section(m_captionSet); captions && !captions->Lines().isEmpty())
        control->SetCaption(captions->ValueOf(control->CDVComponentName()));
    if (const CDVRuleSetPtr hints = Section(m_hintSet); hints && !hints->Lines().isEmpty())
        control->SetHint(hints->ValueOf(control->CDVComponentName()));
    control->SetCDV(this);
}

void TCDV::ChangeControlValidateType(TCDVField* field, TCDVValidateType value) const
{
    if (field)
        field->Controls().SetValidateType(value);
}

void TCDV::RefreshFields(const QString& fieldNames)
{
    for (const QString& name : CDVSplitCommaText(fieldNames)) {
        if (TCDVField* field = m_fields.FieldByName(name))
            field->RefreshControls();
    }
}

void TCDV::SetFocusRecursively(QObject* object)
{
    QList<QObject*> chain;
    // Prepending puts the outermost parent first, so an outer page is activated before the page
    // nested in it. Pages are switched here, but no keyboard focus is set.
    for (QObject* o = object; o; o = o->parent())
        chain.prepend(o);
    ICDVWidgetOps& ops = CDVWidgetOps();
    for (QObject* o : std::as_const(chain)) {
        if (ops.IsTabSheet(o))
            ops.SetActivePage(o, o);
    }
}
