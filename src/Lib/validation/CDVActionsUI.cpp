// Actions of the validation engine on containers, controls, captions, hints, edit masks and the
// engine's own flags.
#include "Lib/validation/CDVEngine.h"
#include "Lib/validation/CDVInterface.h"
#include "Lib/validation/CDVPropertyMap.h"

// ---------------------------------------------------------------------------------------------
// Containers

void TCDV::ShowContainers(const QStringList& p, bool visible)
{
    // Each name is looked up on its own, and one with no registered container is passed over, so
    // the rest of the list still takes effect.
    for (const QString& name : p) {
        if (TCDVContainer* container = m_containers.ItemByName(name))
            container->SetVisible(visible);
    }
}

void TCDV::actShowContainer(const QStringList& p)
{
    ShowContainers(p, true);
}

void TCDV::actHideContainer(const QStringList& p)
{
    ShowContainers(p, false);
}

void TCDV::actContainerCaption(const QStringList& p)
{
    // Parameters come as pairs of container name and caption. The bound i + 1 < size drops an
    // unpaired last item: with three items, i = 0 is handled and i = 2 stops the loop because 3 <
    // 3 is false.
    for (qsizetype i = 0; i + 1 < p.size(); i += 2) {
        if (TCDVContainer* container = m_containers.ItemByName(p.at(i)))
            container->SetCaption(p.at(i + 1));
    }
}

void TCDV::actFocusTabSheet(const QStringList& p)
{
    // The list must hold at least one item, because the name is read by position without a size
    // test.
    TCDVContainer* container = m_containers.ItemByName(p.at(0));
    QObject* sheet = container ? container->Container() : nullptr;
    ICDVWidgetOps& ops = CDVWidgetOps();
    if (!sheet || !ops.IsTabSheet(sheet))
        return;
    // The first argument is a sheet that leads to the page control, the second the sheet to bring
    // forward; here one sheet serves as both.
    ops.SetActivePage(sheet, sheet);
    ops.Repaint(sheet);
}

// ---------------------------------------------------------------------------------------------
// Captions, hints and edit masks of a field

void TCDV::actSetCaption(const QStringList& p)
{
    // Any count but three does nothing and logs nothing here. The first item names the field, and
    // the other two are handed on in their order.
    if (p.size() != 3)
        return;
    if (const TCDVField* field = NeedField(p.at(0)))
        field->SetCaption(p.at(1), p.at(2));
}

void TCDV::actSetHint(const QStringList& p)
{
    if (p.size() != 3)
        return;
    if (const TCDVField* field = NeedField(p.at(0)))
        field->SetHint(p.at(1), p.at(2));
}

void TCDV::actSetFieldMask(const QStringList& p)
{
    // One item clears the mask, since an empty string is passed on; two items set it. An empty
    // list must not get here, because the field name is read by position.
    if (p.size() > 2)
        return;
    const TCDVField* field = NeedField(p.at(0));
    ICDVDataField* data = field ? field->DataField() : nullptr;
    if (data)
        data->SetEditMask(p.size() == 2 ? p.at(1) : QString());
}

// ---------------------------------------------------------------------------------------------
// Properties of components and of the engine

void TCDV::actSetControl(const QStringList& p)
{
    // The call needs three items: the component path, the property name and the value. Without a
    // root there is nothing to search from.
    if (!m_root) {
        LogError(QStringLiteral("No root container"));
        return;
    }
    // Each part of the path is a component below the one found so far, by object name.
    QObject* component = m_root;
    // findChild searches all levels below its object, so parents in between may be left out of the
    // path: "Page.Edit" finds Edit even inside a panel on Page. Each further part narrows the
    // search to one subtree, which tells apart components of the same name.
    for (const QString& part : p.at(0).split(u'.')) {
        component = component->findChild<QObject*>(part);
        if (!component) {
            LogError(QStringLiteral("Component %1 not found").arg(part));
            return;
        }
    }
    const QString& property = p.at(1);
    const QString& value = p.at(2);
    QString error;
    // A value that is already in place counts as success, a bad value is logged with the setter's
    // own message, and only an unknown property goes on to the special case below.
    switch (CDVSetControlProperty(component, property, value, &error)) {
    case CDVSetProperty::Set:
    case CDVSetProperty::Unchanged:
        return;
    case CDVSetProperty::BadValue:
        LogError(error);
        return;
    case CDVSetProperty::NoSuchProperty:
        break;
    }
    // The drop-down button is reached through ICDVInterface and so is tried after the general
    // property setter has found nothing by that name.
    if (property.compare(QLatin1String("showbutton"), Qt::CaseInsensitive) != 0) {
        LogError(QStringLiteral("Property %1 not found on %2").arg(property, component->objectName()));
        return;
    }
    // Only "True", in any letter case, shows the button; all other text, "1" included, hides it.
    if (auto* control = dynamic_cast<ICDVInterface*>(component))
        control->SetJVDBShowButton(value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0);
    else
        LogError(QStringLiteral("%1 has no drop-down button").arg(component->objectName()));
}

void TCDV::actSetFlag(const QStringList& p)
{
    if (p.size() == 2)
        SetEngineFlag(p.at(0), p.at(1));
}

void TCDV::SetEngineFlag(const QString& property, const QString& value)
{
    const auto is = [&property](const char* name) {
        return property.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    // The yes/no flags are tried first. A true result means that the name was recognised, even
    // when its value was rejected, so the search ends there.
    if (SetBooleanFlag(property, value))
        return;
    if (is("DisableAction")) {
        SetDisableActionFlag(property, value);
        return;
    }
    // Published properties of other kinds (the dataset, scheme and registry references, the hint
    // and caption set names) are not set from a profile.
    for (const char* other : {"Table", "CDVScheme", "ComboList", "HintSet", "CaptionSet"}) {
        // A name from this list returns silently; without the test it would fall through to the
        // "not found" error below.
        if (is(other))
            return;
    }
    LogError(QStringLiteral("Property %1 not found").arg(property));
}

// One of the engine's yes/no flags, by its name in any letter case, from 0 or 1; false when no flag has the name.
bool TCDV::SetBooleanFlag(const QString& property, const QString& value)
{
    using Setter = void (TCDV::*)(bool);
    struct Flag {
        const char* Name;
        Setter Set;
    };
    static const Flag flags[] = {
        {"Active", &TCDV::SetActive},           {"ValidateOnActive", &TCDV::SetValidateOnActive},
        {"ReadOnly", &TCDV::SetReadOnly},       {"SilentMode", &TCDV::SetSilentMode},
        {"UIMode", &TCDV::SetUIMode},           {"ActivityReport", &TCDV::SetActivityReport},
        {"OverrideVIN", &TCDV::SetOverrideVIN}, {"OverrideZIP", &TCDV::SetOverrideZIP},
    };
    for (const Flag& flag : flags) {
        if (property.compare(QLatin1String(flag.Name), Qt::CaseInsensitive) != 0)
            continue;
        QString error;
        int ordinal = 0;
        // The setter runs only for 0 or 1. For "ReadOnly" with "2", the conversion gives ordinal
        // 2, the range error is logged and the flag keeps its state.
        if (!CDVOrdinalValue(value, &ordinal, &error))
            LogError(error);
        else if (ordinal != 0 && ordinal != 1)
            LogError(QStringLiteral("%1 is out of range for property %2").arg(value, property));
        else
            (this->*flag.Set)(ordinal == 1);
        // True is returned after a bad value too, otherwise the caller would also report the
        // property as not found.
        return true;
    }
    return false;
}

void TCDV::SetDisableActionFlag(const QString& property, const QString& value)
{
    QString error;
    int ordinal = 0;
    // Text that does not convert and numbers outside the enumeration are logged and leave the
    // setting alone. The range test relies on cdaClearImmediate and cdaKeepData being the lowest
    // and highest values.
    if (!CDVOrdinalValue(value, &ordinal, &error))
        LogError(error);
    else if (ordinal < cdaClearImmediate || ordinal > cdaKeepData)
        LogError(QStringLiteral("%1 is out of range for property %2").arg(value, property));
    else
        SetDisableAction(TCDVDisableAction(ordinal));
}
