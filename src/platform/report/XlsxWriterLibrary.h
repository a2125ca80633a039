#pragma once
// The spreadsheet library is loaded on first use (XlsxWriterLibrary.cpp).
#include <QString>

namespace kyx::report
{

// Why the spreadsheet library cannot be loaded; empty once it is loaded (the first call loads it).
QString SpreadsheetLibraryProblem();

} // namespace kyx::report
