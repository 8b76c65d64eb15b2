#pragma once

#include <QtGlobal>

namespace MemoryBudget {

// What the system can still give this process, in bytes: the smaller of the
// memory it has available and what the address-space limit leaves. -1 where
// the system does not tell.
qint64 available();

}
