// The calls a host makes from opening the file to closing it, in the order Qtractor 0.9.31 makes
// them (measured) and in the order the interface describes, and the reset each activation makes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "clap_harness/clap_host.h"

namespace {

using tw3::claphost::builtModule;
using tw3::claphost::EventList;
using tw3::claphost::Host;
using tw3::claphost::Module;
using tw3::claphost::Plugin;
using tw3::claphost::ReferenceClock;
using tw3::claphost::StereoBlock;

constexpr double kRate = 48000.0;
constexpr uint32_t kPeriod = 1024;

// What Qtractor asks of every instance it makes, real or a probe: ports, note ports, parameters,
// editor and state, deactivated.
void describeAsQtractor(const clap_plugin_t* p) {
    const auto* ports =
        static_cast<const clap_plugin_audio_ports_t*>(p->get_extension(p, CLAP_EXT_AUDIO_PORTS));
    ASSERT_NE(ports, nullptr);
    for (const bool input : {true, false}) {
        ASSERT_EQ(ports->count(p, input), 1u);
        clap_audio_port_info_t info{};
        ASSERT_TRUE(ports->get(p, 0, input, &info));
        EXPECT_EQ(info.channel_count, 2u);
        EXPECT_NE(info.flags & CLAP_AUDIO_PORT_IS_MAIN, 0u) << "Qtractor counts main ports only";
    }
    EXPECT_EQ(p->get_extension(p, CLAP_EXT_NOTE_PORTS), nullptr);
    const auto* params =
        static_cast<const clap_plugin_params_t*>(p->get_extension(p, CLAP_EXT_PARAMS));
    ASSERT_NE(params, nullptr);
    const uint32_t count = params->count(p);
    EXPECT_GE(count, 5u);
    for (uint32_t i = 0; i < count; ++i) {
        clap_param_info_t info{};
        ASSERT_TRUE(params->get_info(p, i, &info));
        // Qtractor shows only automatable parameters that are not read-only.
        EXPECT_NE(info.flags & CLAP_PARAM_IS_AUTOMATABLE, 0u) << info.name;
        EXPECT_EQ(info.flags & CLAP_PARAM_IS_READONLY, 0u) << info.name;
    }
    EXPECT_EQ(p->get_extension(p, CLAP_EXT_GUI), nullptr);
    const auto* state =
        static_cast<const clap_plugin_state_t*>(p->get_extension(p, CLAP_EXT_STATE));
    ASSERT_NE(state, nullptr);
    EXPECT_NE(state->save, nullptr);
    EXPECT_NE(state->load, nullptr);
}

// The scanner: its own process, entry to deinit, one instance that is never activated.
TEST(Lifecycle, QtractorsScanSucceeds) {
    const Module module(tw3::claphost::pluginPath());
    ASSERT_TRUE(module.isOpen()) << module.error();
    const clap_plugin_factory_t* factory = module.factory();
    ASSERT_EQ(factory->get_plugin_count(factory), 1u);
    const clap_plugin_descriptor_t* d = factory->get_plugin_descriptor(factory, 0);
    Host host;
    const clap_plugin_t* p = factory->create_plugin(factory, host.host(), d->id);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->init(p));
    describeAsQtractor(p);
    p->destroy(p);
    EXPECT_EQ(factory->get_plugin_descriptor(factory, 1), nullptr);
}

// A session: the type probe, then the real instance, activated with twice the period as its
// largest block, the saved state loaded while active, a flush of no events on the audio thread
// before processing starts; the values read and the state saved while it plays; at the close,
// deactivate without stop_processing. The click is the engine's from the activation on.
TEST(Lifecycle, QtractorsSessionLoadsPlaysSavesAndCloses) {
    {
        Host probeHost;
        Plugin probe(probeHost, builtModule());
        ASSERT_TRUE(probe.valid());
        describeAsQtractor(probe.plugin());
    }
    Host host({.threadCheck = true, .log = true});
    Plugin plugin(host);
    ASSERT_TRUE(plugin.valid());
    describeAsQtractor(plugin.plugin());

    // A state saved by an earlier session: Tempo 100 bpm, Count 3, Follow host off.
    Plugin earlier(host);
    EventList settings;
    settings.addValue(0, 0, 100.0);
    settings.addValue(0, 1, 3.0);
    settings.addValue(0, 5, 0.0);
    earlier.flush(settings);
    const std::vector<unsigned char> saved = earlier.state();
    ASSERT_EQ(saved.size(), 28u);

    std::srand(77);
    plugin.startAsQtractor(kRate, kPeriod, &saved);
    EXPECT_EQ(plugin.value(0), 100.0);
    EXPECT_EQ(plugin.value(1), 3.0);
    EXPECT_EQ(plugin.value(5), 0.0);
    std::srand(77);
    ReferenceClock reference(kRate);
    reference.render(nullptr, nullptr, 0, {{0, 0, 100.0}, {0, 1, 3.0}, {0, 5, 0.0}});

    StereoBlock block(2 * kPeriod);
    std::vector<float> left(kPeriod), right(kPeriod);
    EventList none;
    for (int b = 0; b < 100; ++b) {
        ASSERT_EQ(plugin.process(block, kPeriod, &none), CLAP_PROCESS_CONTINUE);
        reference.render(left.data(), right.data(), kPeriod, {});
        ASSERT_EQ(std::vector<float>(block.left(), block.left() + kPeriod), left) << "block " << b;
        ASSERT_EQ(std::vector<float>(block.right(), block.right() + kPeriod), right);
    }
    // Qtractor reads every value before it saves.
    for (clap_id id = 0; id < 7; ++id)
        EXPECT_EQ(plugin.value(id), ReferenceClock::plainOf(id, reference.values()[id])) << id;
    EXPECT_EQ(plugin.state(), saved);
    plugin.stop(false);
    EXPECT_TRUE(host.messages().empty()) << host.messages()[0];
}

// The interface's order: activate, start, process, stop; start again; a reset; deactivate and
// activate again, which draws new seeds. Each step as the engine's reset would have it.
TEST(Lifecycle, HeadersOrderRestartsTheClockWhereItShould) {
    Host host;
    Plugin plugin(host);
    const clap_plugin_t* p = plugin.plugin();
    StereoBlock block(512);
    std::vector<float> left(512), right(512);

    EXPECT_EQ(p->process(p, &block.process(512)), CLAP_PROCESS_ERROR) << "processed inactive";
    std::srand(5);
    ASSERT_TRUE(p->activate(p, 44100.0, 1, 512));
    EXPECT_FALSE(p->activate(p, 44100.0, 1, 512)) << "activated twice";
    std::srand(5);
    ReferenceClock reference(44100.0);
    const auto playsTheReference = [&](int blocks) {
        for (int b = 0; b < blocks; ++b) {
            ASSERT_EQ(p->process(p, &block.process(512)), CLAP_PROCESS_CONTINUE);
            reference.render(left.data(), right.data(), 512, {});
            ASSERT_EQ(std::vector<float>(block.left(), block.left() + 512), left) << "block " << b;
        }
    };
    ASSERT_TRUE(p->start_processing(p));
    playsTheReference(40);
    p->stop_processing(p);
    ASSERT_TRUE(p->start_processing(p));
    playsTheReference(3);  // the clock ran on across the stop

    // reset: the clock as the activation left it, with the activation's seeds.
    std::srand(5);
    ReferenceClock restarted(44100.0);
    reference = restarted;
    p->reset(p);
    playsTheReference(20);
    p->stop_processing(p);
    p->deactivate(p);

    std::srand(6);
    ASSERT_TRUE(p->activate(p, 44100.0, 1, 512));
    std::srand(6);
    ReferenceClock again(44100.0);
    reference = again;
    ASSERT_TRUE(p->start_processing(p));
    playsTheReference(20);
    p->stop_processing(p);
    p->deactivate(p);
}

// The host destroys an instance it left active: the destroy deactivates it.
TEST(Lifecycle, DestroyOfAnActiveInstanceEndsCleanly) {
    Host host;
    const clap_plugin_factory_t* factory = builtModule().factory();
    const clap_plugin_t* p =
        factory->create_plugin(factory, host.host(), "com.larkwisper.tockwhirl3");
    ASSERT_TRUE(p->init(p));
    ASSERT_TRUE(p->activate(p, 48000.0, 1, 256));
    ASSERT_TRUE(p->start_processing(p));
    StereoBlock block(256);
    EXPECT_EQ(p->process(p, &block.process(256)), CLAP_PROCESS_CONTINUE);
    p->destroy(p);
}

}  // namespace
