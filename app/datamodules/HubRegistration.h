#pragma once
// Creates the action hub bound to the main window and plugs in the commands this program has.
#include "framework/cDataModule.h"

#include <memory>

struct THubFrame;
class IAgreementLists;

// The main window as the hub sees it.
THubFrame MainWindowHubFrame();

// agreements: the user-agreement service's lists, which the reports window prints (nullptr: not available).
std::unique_ptr<TDataModule> CreateActionHub(IAgreementLists* agreements);
