#pragma once

#include "engine/clock_state.h"

namespace tw3 {

// A state just after a reset, as a front end holds it before its first block.
inline ClockState freshState() {
    ClockState state;
    resetClockState(state);
    return state;
}

}  // namespace tw3
