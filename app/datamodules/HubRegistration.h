#pragma once
// Creates the action hub bound to the main window and plugs in the commands this program has.
#include "framework/cDataModule.h"
#include "framework/cServices.h"

#include <memory>

class TdmdImport;
struct TFieldCopyLists;
struct THubFrame;

// The main window as the hub sees it.
THubFrame MainWindowHubFrame();

// agreements: the user-agreement service's lists, which the reports window prints (nullptr: not available);
// session: the session module, which closes the other windows and opens the NMVTIS inquiry;
// import: the deal-import module (made after the hub), which the list screens import through;
// copyLists: the product INI's field-copy lists, for the registration and template screens' pick lists.
std::unique_ptr<TDataModule> CreateActionHub(IAgreementLists* agreements, const TServiceLink<ISessionAdmin>& session,
                                             const TServiceLink<TdmdImport>& import, const TFieldCopyLists& copyLists);
