#pragma once
// The report module (dmReports) is the reports' own dispatcher.
#include "reports/udmReports.h"
