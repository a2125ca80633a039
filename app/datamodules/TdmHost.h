#pragma once
// The host session module.
#include "processing/uDMHost.h"
