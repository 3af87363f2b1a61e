// A host's threads around one VST instance: its audio thread renders while its user-interface
// thread sets parameters, reads them back, asks for display texts and saves and loads the state
// chunk. Built with the thread sanitizer, any unsynchronised access between the two is a report
// and fails the test; in every build the output must stay finite within -1..1.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

#include "engine/parameters.h"
#include "reliability/sample_checks.h"
#include "reliability/settings_walk.h"
#include "vst_harness/instance.h"

namespace {

using tw3::reliability::firstBadSample;
using tw3::reliability::SettingsWalk;
using tw3::vsthost::RequiredInstance;

constexpr VstInt32 kBlock = 256;
constexpr int kBlocks = 3000;

// The user-interface side, until the audio side is done.
void editParameters(const RequiredInstance& vst, const std::atomic<bool>& done, uint32_t seed) {
    SettingsWalk walk(seed);
    std::array<char, kVstMaxParamStrLen + 1> text{};
    while (!done.load(std::memory_order_acquire)) {
        const auto index = static_cast<VstInt32>(walk.below(tw3::kParameterCount));
        vst.setParameter(index, static_cast<float>(walk.below(1001)) / 1000.0f);
        (void)vst.getParameter(index);
        vst.dispatch(effGetParamDisplay, index, 0, text.data());
        vst.dispatch(effGetParamLabel, index, 0, text.data());
        vst.dispatch(effGetParamName, index, 0, text.data());
        if (walk.below(16) == 0) {
            void* chunk = nullptr;
            const VstIntPtr size = vst.dispatch(effGetChunk, 0, 0, &chunk);
            std::vector<unsigned char> saved(static_cast<const unsigned char*>(chunk),
                                             static_cast<const unsigned char*>(chunk) + size);
            vst.dispatch(effSetChunk, 0, size, saved.data());
        }
    }
}

TEST(VstConcurrency, RenderWhileAnotherThreadEditsAndSavesTheState) {
    RequiredInstance vst;
    vst.start(48000.0f, kBlock);
    std::atomic<bool> done{false};
    std::thread editor(editParameters, std::cref(vst), std::cref(done), 0xed17u);

    std::vector<float> lf(kBlock), rf(kBlock);
    std::vector<double> ld(kBlock), rd(kBlock);
    int badBlock = -1;
    for (int block = 0; block < kBlocks && badBlock < 0; ++block) {
        bool bad = false;
        if (block % 2 == 0) {
            float* out[2] = {lf.data(), rf.data()};
            vst.process(out, kBlock);
            bad = firstBadSample(lf.data(), kBlock) || firstBadSample(rf.data(), kBlock);
        } else {
            double* out[2] = {ld.data(), rd.data()};
            vst.process(out, kBlock);
            bad = firstBadSample(ld.data(), kBlock) || firstBadSample(rd.data(), kBlock);
        }
        if (bad) badBlock = block;
    }
    done.store(true, std::memory_order_release);
    editor.join();
    EXPECT_EQ(badBlock, -1);
}

TEST(VstConcurrency, InstancesOpenAndRenderOnTheirOwnThreads) {
    // Hosts open and run instances on several threads at once; they share only the binary.
    std::atomic<int> badBlocks{0};
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < 4; ++t) {
        threads.emplace_back([t, &badBlocks] {
            RequiredInstance vst;
            vst.start(44100.0f, kBlock);
            vst.setParameter(0, static_cast<float>(t) / 4.0f);
            std::vector<float> left(kBlock), right(kBlock);
            for (int block = 0; block < 500; ++block) {
                float* out[2] = {left.data(), right.data()};
                vst.process(out, kBlock);
                if (firstBadSample(left.data(), kBlock) || firstBadSample(right.data(), kBlock)) {
                    badBlocks.fetch_add(1);
                }
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(badBlocks.load(), 0);
}

}  // namespace
