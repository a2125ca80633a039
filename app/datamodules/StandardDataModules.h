#pragma once
// Makes the program's ten data modules; the composition root asks for them in its start-up order.
#include "CompositionRoot.h"
#include "framework/cDataModule.h"

#include <QStringList>
#include <functional>
#include <memory>

class TCustomKYXApplication;

// The data module of that name; nullptr for a name not in DataModuleOrder() (CompositionRoot.h). A module is
// handed the application object (app, which outlives it), the services of the others through built, the main
// window it opens its windows over and the web-service gateway (which outlives it); without them, it goes without.
std::unique_ptr<TDataModule> CreateStandardDataModule(const QString& name, bool demo, TCustomKYXApplication* app,
                                                      const TBuiltModule& built = {},
                                                      const TMainWindowLink& mainWindow = {},
                                                      TWebServiceGateway* webServices = nullptr);

// Begins, right after the application object started, the work of the data modules that may run on a worker thread
// while the window's thread builds the splash: the data dictionary's look at the tables (see
// TdmDataDictionary::BeginLookAhead). Until the dictionary's module is created (which waits for it) the worker
// alone uses the program's database session. DropDataModulesAhead waits for it and drops it when the start ends
// before that, and must run before the application object (and its session) goes.
void BeginDataModulesAhead(TCustomKYXApplication* app);
void DropDataModulesAhead();
