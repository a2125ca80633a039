// The archive library is loaded by the first backup, restore or archive listing, not by every start. Its functions
// the program calls are defined here.
#include "platform/lazylibs/LazyForward.h"

#pragma GCC visibility push(hidden)
#include <zip.h>
#pragma GCC visibility pop

namespace
{
// Gives the program its own definitions of the libzip functions it calls, each passing its
// arguments to the function of the same name in the loaded library. The pointer is looked up at
// the first call and kept in a local static. Where it cannot be found, functions with a result
// return a failure value and the freeing ones do nothing. Opening and error texts are written out
// by hand because one fixed fallback value is not enough for them.
const kyx::SystemLibrary& Library()
{
    static const kyx::SystemLibrary library("libzip.so.4");
    return library;
}
} // namespace
// Names the function without calling it: the macros add the parentheses themselves.
#define KYX_LAZY_LIBRARY Library

extern "C" {

zip_t* zip_open(const char* path, int flags, int* errorp)
{
    // A null result is kept too, so a failed lookup is not tried again in this process.
    static const auto function = Library().Resolve<decltype(&zip_open)>("zip_open");
    if (function)
        return function(path, flags, errorp);
    // A caller reads the code after a null return, so it must be set here; the pointer itself is
    // optional.
    if (errorp != nullptr)
        *errorp = ZIP_ER_INTERNAL;
    return nullptr;
}

// Fallbacks follow each function's own convention: zip_fclose returns an error code, where 0 means
// success, so it gets ZIP_ER_INTERNAL instead of -1.
KYX_LAZY_FUNCTION(int, zip_close, (zip_t * archive), (archive), -1)
KYX_LAZY_PROCEDURE(zip_discard, (zip_t * archive), (archive))
KYX_LAZY_FUNCTION(int, zip_fclose, (zip_file_t * file), (file), ZIP_ER_INTERNAL)
KYX_LAZY_FUNCTION(zip_int64_t, zip_file_add, (zip_t * archive, const char* name, zip_source_t* source, zip_flags_t flags),
                  (archive, name, source, flags), -1)
KYX_LAZY_FUNCTION(int, zip_file_get_external_attributes,
                  (zip_t * archive, zip_uint64_t index, zip_flags_t flags, zip_uint8_t* opsys, zip_uint32_t* attributes),
                  (archive, index, flags, opsys, attributes), -1)
KYX_LAZY_FUNCTION(int, zip_file_set_mtime, (zip_t * archive, zip_uint64_t index, time_t mtime, zip_flags_t flags),
                  (archive, index, mtime, flags), -1)
KYX_LAZY_FUNCTION(zip_file_t*, zip_fopen_index, (zip_t * archive, zip_uint64_t index, zip_flags_t flags),
                  (archive, index, flags), nullptr)
KYX_LAZY_FUNCTION(zip_int64_t, zip_fread, (zip_file_t * file, void* buffer, zip_uint64_t length), (file, buffer, length),
                  -1)
KYX_LAZY_FUNCTION(zip_int64_t, zip_get_num_entries, (zip_t * archive, zip_flags_t flags), (archive, flags), -1)
KYX_LAZY_FUNCTION(int, zip_register_progress_callback_with_state,
                  (zip_t * archive, double precision, zip_progress_callback callback, void (*freeState)(void*),
                   void* state),
                  (archive, precision, callback, freeState, state), -1)
KYX_LAZY_FUNCTION(int, zip_set_file_compression,
                  (zip_t * archive, zip_uint64_t index, zip_int32_t method, zip_uint32_t level),
                  (archive, index, method, level), -1)
KYX_LAZY_FUNCTION(zip_source_t*, zip_source_buffer, (zip_t * archive, const void* data, zip_uint64_t length, int freep),
                  (archive, data, length, freep), nullptr)
KYX_LAZY_FUNCTION(zip_source_t*, zip_source_file,
                  (zip_t * archive, const char* name, zip_uint64_t start, zip_int64_t length),
                  (archive, name, start, length), nullptr)
KYX_LAZY_PROCEDURE(zip_source_free, (zip_source_t * source), (source))
KYX_LAZY_FUNCTION(int, zip_stat_index, (zip_t * archive, zip_uint64_t index, zip_flags_t flags, zip_stat_t* stat),
                  (archive, index, flags, stat), -1)

const char* zip_strerror(zip_t* archive)
{
    static const auto function = Library().Resolve<decltype(&zip_strerror)>("zip_strerror");
    // The fallback does not touch the archive, which is null after a failed zip_open.
    return function ? function(archive) : Library().Problem().c_str();
}

} // extern "C"
