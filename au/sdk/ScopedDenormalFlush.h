#pragma once

// Flush-to-zero and denormals-are-zero for the length of a render; the caller's mode comes back
// at the end. Only x86 has the switch in MXCSR; elsewhere this does nothing.
#if defined(__SSE__) || defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#define TW3_AU_HAS_MXCSR 1
#endif

class ScopedDenormalFlush {
public:
#if defined(TW3_AU_HAS_MXCSR)
    static constexpr unsigned kFlushToZero = 0x8000;
    static constexpr unsigned kDenormalsAreZero = 0x0040;

    ScopedDenormalFlush() : mSaved(_mm_getcsr()) {
        _mm_setcsr(mSaved | kFlushToZero | kDenormalsAreZero);
    }
    ~ScopedDenormalFlush() { _mm_setcsr(mSaved); }
#else
    ScopedDenormalFlush() = default;
#endif
    ScopedDenormalFlush(const ScopedDenormalFlush&) = delete;
    ScopedDenormalFlush& operator=(const ScopedDenormalFlush&) = delete;

private:
#if defined(TW3_AU_HAS_MXCSR)
    unsigned mSaved;
#endif
};
