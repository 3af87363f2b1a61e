#pragma once

// The clock engine: settings and state, the block plan, the click voice and the output stage.
// Front ends call resetClockState, planBlock and renderClockBlock; nothing here knows a host.
#include "engine/accent_patterns.h"
#include "engine/block_plan.h"
#include "engine/click_voice.h"
#include "engine/clock_limits.h"
#include "engine/clock_settings.h"
#include "engine/clock_state.h"
#include "engine/dither_noise.h"
#include "engine/output_dither.h"
