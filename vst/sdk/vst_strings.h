#pragma once

// Text helpers for the fixed-size buffers hosts pass through the dispatcher. Every writer fills a
// buffer of `maxLen` characters plus one: at most maxLen characters, NUL bytes after them up to the
// limit, and a NUL at position maxLen. So a host never reads stale bytes or an unterminated text.

#include "vst/sdk/aeffect.h"

// Copies at most maxLen characters of `source` (a null source copies nothing).
void vst_strncpy(char* dest, const char* source, VstInt32 maxLen);
