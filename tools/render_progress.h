#pragma once

// How far a long render has come, on a terminal: frames pass on to another sink, and once the
// render has run for a moment a line on the terminal shows the share done, rewritten in place and
// cleared at the end. Without a terminal nothing is shown.

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "tools/render_sink.h"

namespace tw3::render {

class ProgressSink final : public RenderSink {
public:
    // `terminal` is where the line goes, or null for none; renders done within `showAfter` show
    // nothing.
    ProgressSink(RenderSink& inner, int64_t totalFrames, std::FILE* terminal,
                 std::chrono::milliseconds showAfter = std::chrono::milliseconds(500));
    // Clears the line, if one was shown.
    ~ProgressSink() override;
    ProgressSink(const ProgressSink&) = delete;
    ProgressSink& operator=(const ProgressSink&) = delete;

    void write(const float* interleaved, int64_t frames) override;
    void write(const double* interleaved, int64_t frames) override;

private:
    void advance(int64_t frames);

    RenderSink& inner;
    int64_t totalFrames;
    std::FILE* terminal;
    std::chrono::steady_clock::time_point showFrom;
    int64_t done = 0;
    int shownPercent = -1;
};

// Standard error when it is a terminal, else null.
std::FILE* progressTerminal();

}  // namespace tw3::render
