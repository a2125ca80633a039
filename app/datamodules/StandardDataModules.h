#pragma once
// The program's ten data modules, in the order they are created (and, reversed, released).
#include "framework/cDataModule.h"

#include <QStringList>
#include <memory>

const QStringList& DataModuleOrder();
// The data module of that name; nullptr for a name not in DataModuleOrder().
std::unique_ptr<TDataModule> CreateStandardDataModule(const QString& name, bool demo);
