#include "tools/interrupt_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

namespace tw3::render {
namespace {

// The handler may only touch what is safe in a signal: a fixed buffer and an atomic flag.
std::array<char, 4096> pendingPath{};
std::atomic<bool> pending{false};
constexpr std::array<int, 3> kSignals{SIGINT, SIGTERM, SIGHUP};

extern "C" void removePendingFile(int signalNumber) {
    if (pending.exchange(false)) unlink(pendingPath.data());
    // Die of the same signal, so that the caller sees how the run ended.
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

}  // namespace

void removeOnInterrupt(const char* path) {
    if (path == nullptr || std::strlen(path) >= pendingPath.size()) {
        pending = false;
        for (const int s : kSignals) signal(s, SIG_DFL);
        return;
    }
    pending = false;
    std::strcpy(pendingPath.data(), path);
    pending = true;
    for (const int s : kSignals) signal(s, removePendingFile);
}

}  // namespace tw3::render
