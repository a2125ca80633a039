/*
 * Counts live holds in one process-wide atomic, so nested and concurrent scopes add up.
 */
#include "platform/wait/EndHold.h"

#include <atomic>

namespace kyx
{
namespace
{
std::atomic<int> g_held{0};
} // namespace

bool EndHeld()
{
    return g_held.load() > 0;
}

TEndHold::TEndHold()
{
    ++g_held;
}

TEndHold::~TEndHold()
{
    --g_held;
}

} // namespace kyx
