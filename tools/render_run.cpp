/*
 * Drives the effect in blocks: it fills one planar array per channel, the loop interleaves them
 * and measures the peak, and the sink receives the result. The buffers hold one block, so their
 * size does not grow with the length of the render. renderInto prepares the effect and picks the
 * sample type; renderFirstChannel runs the same path with a sink that collects samples in memory.
 */
#include "tools/render_run.h"

#include <algorithm>
#include <cmath>

namespace tw3::render {
namespace {

// Planar output buffers of one block, as the plug-in writes them, and their interleaved copy.
template <typename Sample>
struct BlockBuffers {
    // The initialisers rely on the order of the members: planar needs frames, and interleaved
    // needs planar. Two channels of 512 frames make 1024 samples, with channel pointers at 0 and
    // 512.
    BlockBuffers(int channels, VstInt32 blockSize)
        : frames(static_cast<std::size_t>(blockSize)),
          planar(static_cast<std::size_t>(channels) * frames),
          interleaved(planar.size()) {
        for (int c = 0; c < channels; ++c) {
            pointers.push_back(&planar[static_cast<std::size_t>(c) * frames]);
        }
    }
    std::size_t frames;
    std::vector<Sample> planar;
    std::vector<Sample> interleaved;
    // These point into planar, so that vector must not be resized once they are set.
    std::vector<Sample*> pointers;
};

template <typename Sample>
double renderBlocks(HostedEffect& effect, RenderSink& sink, int64_t frames, VstInt32 blockSize) {
    const int channels = effect.numOutputs();
    BlockBuffers<Sample> buffers(channels, blockSize);
    double peak = 0.0;
    effect.switchOn();
    for (int64_t done = 0; done < frames;) {
        // The last block may be shorter: 1000 frames in blocks of 512 are asked for as 512 and
        // 488. The channel pointers stay 512 apart all the same.
        const auto block = static_cast<VstInt32>(std::min<int64_t>(blockSize, frames - done));
        const auto count = static_cast<std::size_t>(block);
        // A plug-in that writes fewer frames than asked leaves silence, not stale samples.
        std::fill(buffers.planar.begin(), buffers.planar.end(), Sample{0});
        effect.process(buffers.pointers.data(), block);
        for (std::size_t f = 0; f < count; ++f) {
            for (std::size_t c = 0; c < static_cast<std::size_t>(channels); ++c) {
                const Sample sample = buffers.pointers[c][f];
                // Channel c of frame f lands at f * channels + c; in stereo, frame 3 of the second
                // channel goes to index 7.
                buffers.interleaved[f * static_cast<std::size_t>(channels) + c] = sample;
                peak = std::max(peak, std::fabs(static_cast<double>(sample)));
            }
        }
        sink.write(buffers.interleaved.data(), block);
        done += block;
    }
    effect.switchOff();
    return peak;
}

// Keeps the first channel of every frame.
class FirstChannel final : public RenderSink {
public:
    FirstChannel(int channelCount, int64_t frames)
        : channels(static_cast<std::size_t>(channelCount)) {
        // Room for the whole render is taken up front, so keep does not reallocate while blocks
        // arrive.
        samples.reserve(static_cast<std::size_t>(frames));
    }
    void write(const float* interleaved, int64_t frames) override { keep(interleaved, frames); }
    void write(const double* interleaved, int64_t frames) override { keep(interleaved, frames); }
    std::vector<double> samples;

private:
    template <typename Sample>
    void keep(const Sample* interleaved, int64_t frames) {
        for (std::size_t f = 0; f < static_cast<std::size_t>(frames); ++f) {
            // The first channel opens each interleaved frame, so stepping by the channel count
            // picks it out.
            samples.push_back(static_cast<double>(interleaved[f * channels]));
        }
    }
    std::size_t channels;
};

}  // namespace

double renderInto(HostedEffect& effect, RenderSink& sink, int64_t frames,
                  const RenderFormat& format) {
    // Comes before renderBlocks switches the effect on, and passes the same block size that the
    // loop later uses as its upper limit.
    effect.prepare(format.sampleRate, format.blockSize, format.precision);
    if (format.precision == Precision::Double) {
        return renderBlocks<double>(effect, sink, frames, format.blockSize);
    }
    return renderBlocks<float>(effect, sink, frames, format.blockSize);
}

std::vector<double> renderFirstChannel(HostedEffect& effect, int64_t frames, double sampleRate,
                                       VstInt32 blockSize) {
    FirstChannel first(effect.numOutputs(), frames);
    renderInto(effect, first, frames, RenderFormat{sampleRate, blockSize, Precision::Double});
    // A member is not moved automatically on return; without std::move the whole vector would be
    // copied.
    return std::move(first.samples);
}

}  // namespace tw3::render
