#pragma once

// The three floating-point faults a plug-in must never raise on a host's thread: invalid
// operation, division by zero and overflow (inexact and underflow are part of ordinary
// arithmetic). Their sticky flags can be cleared and read back, and they can be unmasked, as
// some hosts run their threads, so that raising one traps at once.
#include <string>

namespace tw3::test {

void clearFaultFlags();
int raisedFaultFlags();                  // the faults raised since the last clear
std::string faultNames(int faultFlags);  // "invalid operation, overflow", or "none"

// Unmasks the three faults for its lifetime (feenableexcept on POSIX systems, _controlfp_s on
// Windows) and restores the previous masks after. Pending flags are cleared first, so unmasking
// itself never traps.
class TrappingFaults {
public:
    TrappingFaults();
    ~TrappingFaults();
    TrappingFaults(const TrappingFaults&) = delete;
    TrappingFaults& operator=(const TrappingFaults&) = delete;

private:
    unsigned previous;
};

// Whether the three faults are unmasked in every unit that does this thread's floating-point
// arithmetic (the x87 control word and, on x86, the SSE control register).
bool faultsTrap();

// From here on a trap ends the process with a message naming `*what` (read when it happens),
// instead of an anonymous crash.
void reportTrapsAs(const std::string* what);

}  // namespace tw3::test
