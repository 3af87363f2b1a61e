#pragma once

// Flush-to-zero for the length of a render; the caller's mode comes back at the end. x86 has two
// switches in MXCSR (FTZ flushes tiny results, DAZ treats subnormal inputs as zero); 64-bit Arm
// has one, FPCR.FZ, which does both for single and double precision. Arm decides that a result is
// tiny before rounding and x86 after, so a value that rounds up to the smallest normal number
// stays on x86 and is flushed on Arm; the engine's 80-bit noise accounts for the one place where
// that reaches a sample (engine/dither_noise.h).
#if defined(__SSE__) || defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#define TW3_AU_HAS_MXCSR 1
#elif defined(__aarch64__)
#include <cstdint>
#define TW3_AU_HAS_FPCR 1
#endif

class ScopedDenormalFlush {
public:
#if defined(TW3_AU_HAS_MXCSR)
    static constexpr unsigned kFlushToZero = 0x8000;
    static constexpr unsigned kDenormalsAreZero = 0x0040;
    static constexpr unsigned kExceptionFlags = 0x003F;  // IE DE ZE OE UE PE, sticky

    ScopedDenormalFlush() : mSaved(_mm_getcsr()) {
        _mm_setcsr(mSaved | kFlushToZero | kDenormalsAreZero);
    }
    // The caller's modes come back; the exception flags raised meanwhile stay raised, so a host
    // (or a test) that reads them after the render sees what the render did.
    ~ScopedDenormalFlush() {
        _mm_setcsr((mSaved & ~kExceptionFlags) | (_mm_getcsr() & kExceptionFlags));
    }
#elif defined(TW3_AU_HAS_FPCR)
    static constexpr uint64_t kFlushToZero = uint64_t{1} << 24;  // FPCR.FZ

    ScopedDenormalFlush() : mSaved(ReadFPCR()) { WriteFPCR(mSaved | kFlushToZero); }
    ~ScopedDenormalFlush() { WriteFPCR(mSaved); }

    // The "memory" clobber keeps the compiler from moving loads and stores of samples across the
    // switch. Arithmetic kept in registers could still move past it; a render's results are
    // stored into the host's buffers before the scope ends, which pins them inside.
    static uint64_t ReadFPCR() {
        uint64_t value = 0;
        __asm__ __volatile__("mrs %0, fpcr" : "=r"(value) : : "memory");
        return value;
    }
    static void WriteFPCR(uint64_t value) {
        __asm__ __volatile__("msr fpcr, %0" : : "r"(value) : "memory");
    }
#else
    ScopedDenormalFlush() = default;
#endif
    ScopedDenormalFlush(const ScopedDenormalFlush&) = delete;
    ScopedDenormalFlush& operator=(const ScopedDenormalFlush&) = delete;

private:
#if defined(TW3_AU_HAS_MXCSR)
    unsigned mSaved;
#elif defined(TW3_AU_HAS_FPCR)
    uint64_t mSaved;
#endif
};
