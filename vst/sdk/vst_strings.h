#pragma once

// Text helpers for the fixed-size buffers hosts pass through the dispatcher. Every writer fills a
// buffer of `maxLen` characters plus one: at most maxLen characters, NUL bytes after them up to the
// limit, and a NUL at position maxLen. So a host never reads stale bytes or an unterminated text.

#include "vst/sdk/aeffect.h"

// Copies at most maxLen characters of `source` (a null source copies nothing).
void vst_strncpy(char* dest, const char* source, VstInt32 maxLen);

// The decimal digits of `value`, with "-" before a negative value; 0 gives the empty text (a
// parameter at its lowest step shows nothing).
void int2string(VstInt32 value, char* text, VstInt32 maxLen);

// `value` with as many fraction digits as fit into maxLen characters, the digits cut off, not
// rounded: with maxLen 8, 0.5 shows as 0.500000 and the float nearest 0.7 as 0.699999. Values
// that are not a number or too large for their integer digits get a short word instead.
void float2string(float value, char* text, VstInt32 maxLen);
