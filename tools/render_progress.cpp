/*
 * Sits between the render loop and the real sink: both write overloads pass the block on
 * unchanged, then let advance count it and redraw the line if needed.
 */
#include "tools/render_progress.h"

#include <unistd.h>

namespace tw3::render {

ProgressSink::ProgressSink(RenderSink& next, int64_t total, std::FILE* line,
                           std::chrono::milliseconds showAfter)
    : inner(next),
      totalFrames(total),
      terminal(line),
      showFrom(std::chrono::steady_clock::now() + showAfter) {}

ProgressSink::~ProgressSink() {
    // Still -1 when no line was ever drawn, which also covers a null terminal.
    if (shownPercent >= 0) {
        std::fputs("\r                    \r", terminal);
        std::fflush(terminal);
    }
}

void ProgressSink::write(const float* interleaved, int64_t frames) {
    // Passed on first, so a block whose write throws is not counted as done.
    inner.write(interleaved, frames);
    advance(frames);
}

void ProgressSink::write(const double* interleaved, int64_t frames) {
    inner.write(interleaved, frames);
    advance(frames);
}

void ProgressSink::advance(int64_t frames) {
    done += frames;
    if (terminal == nullptr || totalFrames <= 0) return;
    // Multiplies before dividing to keep whole percents: 24000 of 96000 frames gives 25.
    const auto percent = static_cast<int>(done * 100 / totalFrames);
    // Short blocks often leave the percentage unchanged; skipping those avoids needless terminal
    // output.
    if (percent == shownPercent || std::chrono::steady_clock::now() < showFrom) return;
    std::fprintf(terminal, "\rRendering: %3d %%", percent);
    std::fflush(terminal);
    shownPercent = percent;
}

std::FILE* progressTerminal() { return isatty(STDERR_FILENO) ? stderr : nullptr; }

}  // namespace tw3::render
