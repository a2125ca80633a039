#pragma once
// The control interface: how a validation engine talks to a rule-aware control. The engine
// finds controls by casting the objects below its root container to this interface, and never
// needs to know their classes. Widgets implement it in the controls library; tests use fakes.
#include "Lib/validation/CDVTypes.h"

#include <QStringList>

class QObject;
class TCDV;

class ICDVInterface {
public:
    virtual ~ICDVInterface() = default;

    // Shows the field's state in the given colour.
    virtual void CDVInvalidate(TCDVControlState state, const CDVColor& color) = 0;
    // Name of the dataset field the control stands for (empty when none).
    virtual QString CDVFieldName() const = 0;
    // The control's component (object) name: the key of caption and hint sets.
    virtual QString CDVComponentName() const = 0;
    virtual TCDVCompType CDVCompontType() const = 0;
    // The control itself; its objectName is the component name.
    virtual QObject* GetComponent() = 0;
    virtual void SetValidateType(TCDVValidateType value) = 0;
    virtual void SetCaption(const QString& caption) = 0;
    virtual void SetHint(const QString& hint) = 0;
    // Shows or hides a drop-down button; only the combo edit does anything with it.
    virtual void SetJVDBShowButton(bool show) = 0;
    // The engine that drives the control; not owned.
    virtual void SetCDV(TCDV* engine) = 0;

    // The calls below reach controls of particular kinds only; the others keep the defaults.

    // A field's lookup list with the item to select (combo boxes: codes as items, descriptions
    // as descriptions; radio groups: descriptions as captions, codes as values).
    virtual void CDVSetLookupList(const QStringList& codes, const QStringList& descriptions, int selectedIndex)
    {
        Q_UNUSED(codes) Q_UNUSED(descriptions) Q_UNUSED(selectedIndex)
    }
    // A named lookup list attached to the control, sent again after every reload. A combo box
    // takes the combo type; a radio group lays out one column per code for cbtNormal and one
    // column otherwise, and selects again the item of its current value (CDVIndexOfCode).
    virtual void CDVAssignLookup(const QStringList& codes, const QStringList& descriptions, TCDVComboType type)
    {
        Q_UNUSED(codes) Q_UNUSED(descriptions) Q_UNUSED(type)
    }
    // The text a label shows; it names the field in the engine's messages.
    virtual QString CDVCaption() const { return {}; }
    // Repaints a windowed control.
    virtual void CDVRepaint() {}
};

// Position of a code in a code list, letter case ignored; -1 when absent.
int CDVIndexOfCode(const QStringList& codes, const QString& code);

// Number of columns a radio group lays a lookup list out in.
inline int CDVRadioColumns(TCDVComboType type, int codeCount)
{
    return type == cbtNormal ? qMax(1, codeCount) : 1;
}
