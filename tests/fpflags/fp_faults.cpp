/*
 * Watches for invalid operation, division by zero and overflow in two ways: by reading the sticky
 * flags, or by unmasking the faults so that one traps. A TrappingFaults object changes the masks
 * for its lifetime, and faultsTrap confirms that the change took effect. reportTrapsAs should come
 * before the arithmetic being watched, since it sets the handler and the text that a trap prints
 * before ending the process.
 */
#include "tests/fpflags/fp_faults.h"

#include <cfenv>
#include <cstdio>
#include <cstdlib>

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
#include <xmmintrin.h>
#define TW3_FPFLAGS_HAS_SSE 1
#endif

#if defined(_WIN32)
#include <float.h>
#include <windows.h>
#else
#include <unistd.h>
#include <csignal>
#endif

namespace tw3::test {
namespace {

constexpr int kFaults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// Borrowed, not copied: the string must outlive any trap that may read it, and changing it in
// place renames later reports.
const std::string* trapContext = nullptr;

void writeTrapMessage() {
    const char* what = trapContext != nullptr ? trapContext->c_str() : "(no case)";
    std::fprintf(stderr, "floating-point trap in %s\n", what);
    std::fflush(stderr);
}

#if defined(TW3_FPFLAGS_HAS_SSE)
// MXCSR exception mask bits: invalid (7), divide-by-zero (9), overflow (10).
constexpr unsigned kSseFaultMasks = (1u << 7) | (1u << 9) | (1u << 10);
// A set bit masks its fault, so all three must be clear.
bool sseFaultsUnmasked() { return (_mm_getcsr() & kSseFaultMasks) == 0; }
#endif

#if defined(_WIN32)
constexpr unsigned kWindowsFaultMasks = _EM_INVALID | _EM_ZERODIVIDE | _EM_OVERFLOW;

LONG CALLBACK reportWindowsTrap(EXCEPTION_POINTERS* info) {
    switch (info->ExceptionRecord->ExceptionCode) {
        case EXCEPTION_FLT_INVALID_OPERATION:
        case EXCEPTION_FLT_DIVIDE_BY_ZERO:
        case EXCEPTION_FLT_OVERFLOW:
        case STATUS_FLOAT_MULTIPLE_TRAPS:
        case STATUS_FLOAT_MULTIPLE_FAULTS: writeTrapMessage(); std::_Exit(86);
        default: return EXCEPTION_CONTINUE_SEARCH;
    }
}
#else
void reportPosixTrap(int) {
    writeTrapMessage();
    // Returning from a handler for an arithmetic SIGFPE is undefined, so the process ends here,
    // without running destructors or atexit handlers.
    std::_Exit(86);
}
#endif

}  // namespace

void clearFaultFlags() { std::feclearexcept(FE_ALL_EXCEPT); }

int raisedFaultFlags() { return std::fetestexcept(kFaults); }

std::string faultNames(int faultFlags) {
    std::string names;
    const auto add = [&names](const char* name) {
        if (!names.empty()) names += ", ";
        names += name;
    };
    if ((faultFlags & FE_INVALID) != 0) add("invalid operation");
    if ((faultFlags & FE_DIVBYZERO) != 0) add("division by zero");
    if ((faultFlags & FE_OVERFLOW) != 0) add("overflow");
    return names.empty() ? "none" : names;
}

#if defined(_WIN32)
TrappingFaults::TrappingFaults() : previous(0) {
    std::feclearexcept(FE_ALL_EXCEPT);
    unsigned current = 0;
    // A zero mask changes nothing and only reads the current control word.
    _controlfp_s(&previous, 0, 0);
    _controlfp_s(&current, previous & ~kWindowsFaultMasks, _MCW_EM);
}

TrappingFaults::~TrappingFaults() {
    // Flags raised during the object's lifetime are lost here, so they must be read before it is
    // destroyed.
    std::feclearexcept(FE_ALL_EXCEPT);
    unsigned current = 0;
    _controlfp_s(&current, previous, _MCW_EM);
}

bool faultsTrap() {
    unsigned control = 0;
    _controlfp_s(&control, 0, 0);
    bool unmasked = (control & kWindowsFaultMasks) == 0;
#if defined(TW3_FPFLAGS_HAS_SSE)
    unmasked = unmasked && sseFaultsUnmasked();
#endif
    return unmasked;
}

void reportTrapsAs(const std::string* what) {
    // The static registers the handler once, however often the context changes; the 1 puts it
    // ahead of handlers already registered.
    static const PVOID handler = AddVectoredExceptionHandler(1, reportWindowsTrap);
    (void)handler;
    trapContext = what;
}
#else
TrappingFaults::TrappingFaults() : previous(0) {
    std::feclearexcept(FE_ALL_EXCEPT);
    // Here previous holds the faults that were already enabled, not a mask word as on Windows.
    previous = static_cast<unsigned>(feenableexcept(kFaults));
}

TrappingFaults::~TrappingFaults() {
    std::feclearexcept(FE_ALL_EXCEPT);
    // Masks only what the constructor enabled: if FE_INVALID trapped before, just division by zero
    // and overflow are switched off.
    fedisableexcept(kFaults & ~static_cast<int>(previous));
}

bool faultsTrap() {
    bool unmasked = (fegetexcept() & kFaults) == kFaults;
#if defined(TW3_FPFLAGS_HAS_SSE)
    unmasked = unmasked && sseFaultsUnmasked();
#endif
    return unmasked;
}

void reportTrapsAs(const std::string* what) {
    trapContext = what;
    struct sigaction action {};
    action.sa_handler = reportPosixTrap;
    sigemptyset(&action.sa_mask);
    sigaction(SIGFPE, &action, nullptr);
}
#endif

}  // namespace tw3::test
