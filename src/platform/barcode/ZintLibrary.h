#pragma once
// The barcode library is loaded on first use (ZintLibrary.cpp).
#include <QString>

namespace kyx::barcode
{

// Why the barcode library cannot be loaded; empty once it is loaded (the first call loads it).
QString LibraryProblem();

} // namespace kyx::barcode
