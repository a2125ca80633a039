#pragma once
// The deal-import module and the program's import dialog, file picker and progress window.
#include "integration/gui/udlgImport.h"
#include "integration/udmdImport.h"
