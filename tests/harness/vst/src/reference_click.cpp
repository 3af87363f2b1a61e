/*
 * Renders the expected click by planning and rendering the engine block by block, with its state
 * carried from one render call to the next. The free function starts a new engine for each call,
 * so its result begins at a reset.
 */
#include "vst_harness/reference_click.h"

#include <algorithm>
#include <cstdint>

#include "engine/block_plan.h"
#include "engine/output_dither.h"

namespace tw3::vsthost {

ReferenceEngine::ReferenceEngine() : state() { resetClockState(state); }

std::vector<double> ReferenceEngine::render(const ClockSettings& settings, double sampleRate,
                                            std::size_t frames, std::size_t blockSize) {
    std::vector<double> left(frames), right(frames);
    for (std::size_t done = 0; done < frames;) {
        const std::size_t block = std::min(blockSize, frames - done);
        // Each block gets its own plan from the state so far: 1000 frames at the default size are
        // planned twice, for 512 and 488 frames.
        const BlockPlan plan = planBlock(state, settings, sampleRate);
        renderClockBlock(state, plan, left.data() + done, right.data() + done,
                         static_cast<uint32_t>(block));
        done += block;
    }
    return left;
}

std::vector<double> referenceClick(const ClockSettings& settings, double sampleRate,
                                   std::size_t frames, std::size_t blockSize) {
    return ReferenceEngine().render(settings, sampleRate, frames, blockSize);
}

ClockSettings initialSettings() {
    return ClockSettings{
        .tempo = 80, .countIndex = 6, .tuple = 3.0, .triplet = false, .flavor = 0.5};
}

}  // namespace tw3::vsthost
