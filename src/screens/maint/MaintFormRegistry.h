#pragma once
// The maintenance screens by class name: each screen's unit registers how it is made, so a screen can be made
// from its class name alone.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class TCustomDataEntryForm;
class TdmDDV;

using TMaintFormFactory = std::function<TCustomDataEntryForm*(TdmDDV& ddv, QWidget* parent)>;

// Registers (or replaces) the factory of a class name; true, for a static initialiser.
bool RegisterMaintForm(const QString& className, TMaintFormFactory factory);
// A new screen of that class (letter case ignored); nullptr for a name nobody registered.
TCustomDataEntryForm* CreateMaintForm(const QString& className, TdmDDV& ddv, QWidget* parent = nullptr);
QStringList RegisteredMaintForms();
