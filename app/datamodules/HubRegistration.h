#pragma once
// Creates the action hub bound to the main window and plugs in the commands this program has.
#include "framework/cDataModule.h"

#include <memory>

struct THubFrame;

// The main window as the hub sees it.
THubFrame MainWindowHubFrame();

std::unique_ptr<TDataModule> CreateActionHub();
