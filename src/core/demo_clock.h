// The demo clock: the music position in ms that every scene of a frame reads, written once a
// frame by the System's timeline (or set by a tool that steps it), and the end of the demo. It
// does NOT read the music itself.
#pragma once

#include <cstdint>

namespace System {
constexpr uint32_t kDemoEnd = 180000;  // ms: the last frame drawn is the first at or past this
extern uint32_t time;                  // the demo clock in ms; 0 until the first frame
}  // namespace System
