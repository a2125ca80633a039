#pragma once
// The exchange waiter lives with the other waits on the outside world, below every library that waits
// (platform/wait); code that knows it under this name finds it here.
#include "platform/wait/ExchangeWaiter.h"
