#pragma once
// The transaction data module.
#include "processing/records/udmProcess.h"
