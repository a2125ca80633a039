#pragma once
// The Options screen and the welcome wizard over the running program: the pages of the dealer-system
// integration (web suite, ADP and R&R accounting), the access-code dialog, the main window's accounting button
// and maintenance menu.
#include "admin/gui/ufraOptions.h"
#include "integration/gui/udlgAWSRecover.h"

#include "CompositionRoot.h"

class IReportService;
class TCustomKYXApplication;
class TKYXPrinters;
class TdmDataDictionary;
class TdmDDV;
class TWebServiceGateway;

// app: the application object whose settings the options edit; mainWindow: the window whose accounting button,
// maintenance menu and registration lists follow the options; dictionary: the program's, which the integration
// pages' tables are laid out and enciphered by; ddv: the shared data module, whose validation lists the code boxes
// offer; printers: the report module's, which the Printer page shows and writes; webServices: the web-service
// gateway the accounting runs post through and the company's Jof link signs on through (each nullptr when the
// program has none).
TOptionsHost ProgramOptionsHost(TCustomKYXApplication* app, const TMainWindowLink& mainWindow,
                                const TdmDataDictionary* dictionary, const TdmDDV* ddv, const TKYXPrinters* printers,
                                TWebServiceGateway* webServices);
// The modal "Options" dialog, whose test certificate prints through reports; true when it closed with OK.
bool ShowProgramOptions(TCustomKYXApplication* app, IReportService* reports, const TMainWindowLink& mainWindow,
                        const TdmDataDictionary* dictionary, const TdmDDV* ddv, const TKYXPrinters* printers,
                        TWebServiceGateway* webServices);
// The first-run wizard over the shared data module's companies; true when it stored a company.
bool RunProgramWelcome(TCustomKYXApplication* app, const TMainWindowLink& mainWindow,
                       const TdmDataDictionary* dictionary, TdmDDV* ddv, const TKYXPrinters* printers,
                       TWebServiceGateway* webServices);
