// Plays one fixed schedule through a VST 3 bundle's module for this architecture, as a host
// would, and writes the samples to a file, so that an installed copy of the bundle can be compared
// bit for bit with the build tree's.
//
//   vst3_render BUNDLE OUTPUT
//
// Two instances play the schedule, one in double and one in single precision, with parameter
// changes in the middle of blocks; OUTPUT is written as test_support/schedule_render.h describes.
// Exit status: 0 written; 1 the module or the file could not be used; 2 bad arguments.

#include <cstdio>
#include <string>
#include <vector>

#include "test_support/schedule_render.h"
#include "vst3_harness/vst3_host.h"

namespace {

using Steinberg::int32;
using Steinberg::Vst::kSample32;
using Steinberg::Vst::kSample64;
using tw3::vst3host::Module;
using tw3::vst3host::ParameterChanges;
using tw3::vst3host::Plugin;
using tw3::vst3host::StereoBlock;

constexpr double kRate = 48000.0;
constexpr int32 kBlocks = 240;
constexpr int32 kLargestBlock = 1024;

// Block sizes that vary from 1 frame to the largest, and a change of one parameter in the middle
// of most blocks: every parameter, its range ends and values between.
int32 blockSizeOf(int32 block) { return 1 + (block * 397) % kLargestBlock; }

void changesOf(int32 block, int32 frames, ParameterChanges& changes) {
    changes.clear();
    if (block % 4 == 3) return;
    const auto id = static_cast<Steinberg::Vst::ParamID>(block % 5);
    const double value = static_cast<double>((block * 37) % 101) / 100.0;
    changes.add(id, frames / 2, value);
}

template <typename Sample>
bool render(const Module& module, int32 sampleSize, std::vector<Sample>& left,
            std::vector<Sample>& right) {
    Plugin plugin(module);
    if (!plugin.valid()) return false;
    plugin.start(kRate, kLargestBlock, sampleSize);
    StereoBlock<Sample> buffers(kLargestBlock);
    ParameterChanges changes;
    for (int32 block = 0; block < kBlocks; ++block) {
        const int32 frames = blockSizeOf(block);
        changesOf(block, frames, changes);
        if (plugin.process(buffers, frames, &changes) != Steinberg::kResultOk) return false;
        left.insert(left.end(), buffers.left(), buffers.left() + frames);
        right.insert(right.end(), buffers.right(), buffers.right() + frames);
    }
    plugin.stop();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vst3_render BUNDLE OUTPUT\n");
        return 2;
    }
    const Module module(argv[1]);
    if (!module.isOpen()) {
        std::fprintf(stderr, "vst3_render: %s\n", module.error().c_str());
        return 1;
    }
    std::vector<double> doubleLeft, doubleRight;
    std::vector<float> floatLeft, floatRight;
    if (!render(module, kSample64, doubleLeft, doubleRight) ||
        !render(module, kSample32, floatLeft, floatRight)) {
        std::fprintf(stderr, "vst3_render: the plug-in refused to play %s\n", argv[1]);
        return 1;
    }
    if (!tw3::test::writeScheduleRender(argv[2], doubleLeft, doubleRight, floatLeft, floatRight)) {
        std::fprintf(stderr, "vst3_render: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
