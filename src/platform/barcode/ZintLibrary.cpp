// The barcode library is loaded when the first barcode is drawn (a certificate, a report's barcode), not by every
// start: see platform/syslib/SystemLibrary.h. Its three functions the program calls are defined here.
#include "platform/barcode/ZintLibrary.h"

#include "platform/syslib/SystemLibrary.h"

#pragma GCC visibility push(hidden)
#include <zint.h>
#pragma GCC visibility pop

namespace
{

const kyx::SystemLibrary& Library()
{
    static const kyx::SystemLibrary library("libzint.so.2.11");
    return library;
}

template <typename Function> Function Resolve(const char* name)
{
    return Library().Resolve<Function>(name);
}

} // namespace

QString kyx::barcode::LibraryProblem()
{
    return QString::fromStdString(Library().Problem());
}

extern "C" {

struct zint_symbol* ZBarcode_Create(void)
{
    static const auto function = Resolve<decltype(&ZBarcode_Create)>("ZBarcode_Create");
    return function ? function() : nullptr;
}

void ZBarcode_Delete(struct zint_symbol* symbol)
{
    static const auto function = Resolve<decltype(&ZBarcode_Delete)>("ZBarcode_Delete");
    if (function)
        function(symbol);
}

int ZBarcode_Encode_and_Buffer(struct zint_symbol* symbol, const unsigned char* source, int length, int rotate_angle)
{
    static const auto function = Resolve<decltype(&ZBarcode_Encode_and_Buffer)>("ZBarcode_Encode_and_Buffer");
    return function ? function(symbol, source, length, rotate_angle) : ZINT_ERROR_MEMORY;
}

} // extern "C"
