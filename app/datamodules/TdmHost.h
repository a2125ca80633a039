#pragma once
// The host session module.
#include "processing/host/uDMHost.h"
