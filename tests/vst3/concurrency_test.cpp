// Ardour loads a project's state into an instance on another thread while the audio thread
// already processes it, and a host's controller calls come from its own threads too. In the tsan
// build this shows that no data is shared between them unguarded; in every build, that the
// output stays finite within -1..1 and a state loaded on the other thread holds afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "vst3_harness/vst3_host.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using tw3::vst3host::MemoryStream;
using tw3::vst3host::ParameterChanges;
using tw3::vst3host::Plugin;
using tw3::vst3host::StereoBlock;

TEST(Vst3Concurrency, StateLoadsAndControllerCallsBesideProcessing) {
    Plugin plugin;
    plugin.start(48000.0, 512, kSample32);
    std::atomic<bool> done{false};
    std::thread editor([&] {
        const std::vector<unsigned char> state = {0x66, 0x66, 0x66, 0x3F, 0x00, 0x00, 0x00,
                                                  0x3F, 0x00, 0x00, 0x80, 0x3E, 0x00, 0x00,
                                                  0x80, 0x3F, 0x00, 0x00, 0x00, 0x00};
        for (int i = 0; i < 2000; ++i) {
            MemoryStream stream(state);
            plugin.component->setState(&stream);
            MemoryStream saved;
            plugin.component->getState(&saved);
            plugin.controller->setParamNormalized(static_cast<ParamID>(i % 5), (i % 11) / 10.0);
            String128 text{};
            plugin.controller->getParamStringByValue(
                static_cast<ParamID>(i % 5), plugin.controller->getParamNormalized(0), text);
        }
        MemoryStream last(state);
        plugin.component->setState(&last);
        done = true;
    });
    StereoBlock<float> block(512);
    ParameterChanges queues;
    bool finite = true;
    for (int b = 0; !done || b < 100; ++b) {
        queues.clear();
        queues.add(static_cast<ParamID>(b % 4), b % 512, (b % 13) / 12.0);
        ASSERT_EQ(plugin.process(block, 512, b % 3 == 0 ? &queues : nullptr), kResultOk);
        for (int i = 0; i < 512; ++i)
            finite = finite && std::isfinite(block.left()[i]) && std::fabs(block.left()[i]) <= 1.0f;
    }
    editor.join();
    EXPECT_TRUE(finite);
    // Flavor, which no queue changes, holds the last state's value.
    EXPECT_EQ(plugin.controller->getParamNormalized(4), 0.0);
}

}  // namespace
