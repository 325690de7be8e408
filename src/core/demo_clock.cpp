#include "core/demo_clock.h"

namespace System {
uint32_t time = 0;
}  // namespace System
