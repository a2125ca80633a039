#pragma once
// Definitions, in the program, of a system library's functions that resolve their counterpart in the library the
// first time they are called (see platform/syslib/SystemLibrary.h). Each file that uses these defines
// KYX_LAZY_LIBRARY() to name its library's SystemLibrary, and includes the library's headers between
// `#pragma GCC visibility push(hidden)` and `pop`, so that the library's calls among its own functions never land
// in the program's definitions.
#include "platform/syslib/SystemLibrary.h"

// A function returning a value: `failed` when the library or the function is missing.
#define KYX_LAZY_FUNCTION(result, name, params, args, failed)                                                          \
    result name params                                                                                                 \
    {                                                                                                                  \
        static const auto function = KYX_LAZY_LIBRARY().Resolve<decltype(&name)>(#name);                            \
        return function ? function args : (failed);                                                                   \
    }

// A function returning nothing: nothing is done when the library or the function is missing.
#define KYX_LAZY_PROCEDURE(name, params, args)                                                                         \
    void name params                                                                                                   \
    {                                                                                                                  \
        static const auto function = KYX_LAZY_LIBRARY().Resolve<decltype(&name)>(#name);                            \
        if (function)                                                                                                  \
            function args;                                                                                             \
    }
