/*
 * Maps lower-cased class names to factories, so registering and creating both ignore letter case.
 */
#include "screens/maint/MaintFormRegistry.h"

#include <QHash>

namespace
{
QHash<QString, TMaintFormFactory>& Factories()
{
    // Built on first use, so static initialisers in other units can register whatever order they
    // run in.
    static QHash<QString, TMaintFormFactory> factories;
    return factories;
}
} // namespace

bool RegisterMaintForm(const QString& className, TMaintFormFactory factory)
{
    Factories().insert(className.toLower(), std::move(factory));
    return true;
}

TCustomDataEntryForm* CreateMaintForm(const QString& className, TdmDDV& ddv, QWidget* parent)
{
    const auto it = Factories().constFind(className.toLower());
    return it == Factories().constEnd() ? nullptr : (*it)(ddv, parent);
}

QStringList RegisteredMaintForms()
{
    // Names come back lower-cased and in no fixed order.
    return Factories().keys();
}
