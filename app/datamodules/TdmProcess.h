#pragma once
// The transaction data module.
#include "processing/udmProcess.h"
