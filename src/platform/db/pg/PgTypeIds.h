#pragma once
// The server's built-in types that a statement binds its values as and reads its columns by.
#include <postgres_ext.h>

namespace kyx::db::pg
{

// Type ids of the server's built-in types (pg_type.oid, fixed).
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kTimestamp = 1114,
    kNumeric = 1700,
};

} // namespace kyx::db::pg
