// Named objects shared by the programs of one user through the runtime folder: events, mutexes
// and shared memory blocks. Each lives while some process holds it; see the single headers.
#pragma once

#include "platform/win/named_event.h"
#include "platform/win/named_mutex.h"
#include "platform/win/shared_memory.h"
#include "platform/win/wait.h"
