#include "tools/render_run.h"

#include <algorithm>
#include <cmath>

namespace tw3::render {
namespace {

// Planar output buffers of one block, as the plug-in writes them, and their interleaved copy.
template <typename Sample>
struct BlockBuffers {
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
    std::vector<Sample*> pointers;
};

template <typename Sample>
double renderBlocks(HostedEffect& effect, SoundFileWriter* writer, std::vector<double>* first,
                    int64_t frames, VstInt32 blockSize) {
    const int channels = effect.numOutputs();
    BlockBuffers<Sample> buffers(channels, blockSize);
    double peak = 0.0;
    effect.switchOn();
    for (int64_t done = 0; done < frames;) {
        const auto block = static_cast<VstInt32>(std::min<int64_t>(blockSize, frames - done));
        const auto count = static_cast<std::size_t>(block);
        // A plug-in that writes fewer frames than asked leaves silence, not stale samples.
        std::fill(buffers.planar.begin(), buffers.planar.end(), Sample{0});
        effect.process(buffers.pointers.data(), block);
        for (std::size_t f = 0; f < count; ++f) {
            for (std::size_t c = 0; c < static_cast<std::size_t>(channels); ++c) {
                const Sample sample = buffers.pointers[c][f];
                buffers.interleaved[f * static_cast<std::size_t>(channels) + c] = sample;
                peak = std::max(peak, std::fabs(static_cast<double>(sample)));
            }
        }
        if (writer != nullptr) writer->write(buffers.interleaved.data(), block);
        if (first != nullptr) {
            first->insert(first->end(), buffers.pointers[0], buffers.pointers[0] + count);
        }
        done += block;
    }
    effect.switchOff();
    return peak;
}

}  // namespace

double renderToWriter(HostedEffect& effect, SoundFileWriter& writer, int64_t frames,
                      const RenderFormat& format) {
    effect.prepare(format.sampleRate, format.blockSize, format.precision);
    if (format.precision == Precision::Double) {
        return renderBlocks<double>(effect, &writer, nullptr, frames, format.blockSize);
    }
    return renderBlocks<float>(effect, &writer, nullptr, frames, format.blockSize);
}

std::vector<double> renderFirstChannel(HostedEffect& effect, int64_t frames, double sampleRate,
                                       VstInt32 blockSize) {
    std::vector<double> samples;
    samples.reserve(static_cast<std::size_t>(frames));
    effect.prepare(sampleRate, blockSize, Precision::Double);
    renderBlocks<double>(effect, nullptr, &samples, frames, blockSize);
    return samples;
}

}  // namespace tw3::render
