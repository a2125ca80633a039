#pragma once
// Creates the action hub bound to the main window and plugs in the commands this program has.
#include "CompositionRoot.h"
#include "framework/cDataModule.h"
#include "framework/FieldCopyLists.h"
#include "framework/cServices.h"

#include <memory>

class TCustomKYXApplication;
class TdmDataDictionary;
class TdmDDV;
class TdmdImport;
class TdmdPIM;
class TdmProcess;
class TdmReports;
struct THubFrame;

// The main window as the hub sees it.
THubFrame MainWindowHubFrame(const TMainWindowLink& mainWindow);

// The modules the hub's commands and screens work through; those made after the hub are links, followed when a
// command runs. A module that is not there leaves its screens unopened.
struct THubModules {
    // The user-agreement service's lists, which the reports window prints (nullptr: not available).
    IAgreementLists* agreements = nullptr;
    // The session module, which closes the other windows and opens the NMVTIS inquiry.
    TServiceLink<ISessionAdmin> session;
    // The transaction module, whose registrations and inquiries the entry, list, recovery and licence-verification
    // screens work on.
    TServiceLink<TdmProcess> process;
    // The deal-import module, which the list screens import through.
    TServiceLink<TdmdImport> import;
    // The report module, which the reports window and the accounting list's posting status run their reports on.
    TServiceLink<TdmReports> reports;
    // The calendar module, whose schedule the calendar window shows.
    TdmdPIM* calendar = nullptr;
    // The main window (made after the hub), which the screens open in and the commands' boxes over.
    TMainWindowLink mainWindow;
    // The product INI's field-copy lists, for the registration and template screens' pick lists.
    TFieldCopyLists copyLists;
    // The data dictionary, which the integration windows' tables are laid out and enciphered by (nullptr: none).
    const TdmDataDictionary* dictionary = nullptr;
    // The shared data module, whose master data the maintenance screens edit (nullptr: they do not open).
    TdmDDV* ddv = nullptr;
    // The application object, whose settings, company and clerk the commands and list imports read (nullptr: the
    // inventory program does not start and the lists do not import).
    TCustomKYXApplication* app = nullptr;
    // The web-service gateway, which the NMVTIS inquiry, the accounting posting and the company's Jof link call
    // (nullptr: none, and they do not open).
    TWebServiceGateway* webServices = nullptr;
};

std::unique_ptr<TDataModule> CreateActionHub(const THubModules& modules);
