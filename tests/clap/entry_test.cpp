// The module as a host first meets it: the one export and its init/deinit counting, the plug-in
// factory and its descriptor, instances made with a host that offers nothing (every extension
// null, even get_extension itself) or only a thread check and a log, and the plug-in's own
// extensions.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "clap_harness/clap_host.h"
#include "test_support/case_name.h"

namespace {

using tw3::claphost::builtModule;
using tw3::claphost::Host;
using tw3::claphost::HostOptions;
using tw3::claphost::Module;
using tw3::claphost::Plugin;

// A copy of the file under another name: a module of its own in this process, whatever the other
// tests have entered, removed when the test ends.
class ModuleCopy {
public:
    ModuleCopy() {
        const auto tag =
            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
        file = std::filesystem::temp_directory_path() / ("tw3-clap-entry-" + tag + ".clap");
        std::filesystem::copy_file(tw3::claphost::pluginPath(), file);
    }
    ~ModuleCopy() {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }
    std::string path() const { return file.string(); }

private:
    std::filesystem::path file;
};

// A host may call init again before deinit: the factory stays until the last deinit, and a
// deinit too many does no harm.
TEST(Entry, CountsInitAndDeinitCalls) {
    const ModuleCopy copy;
    {
        const Module module(copy.path(), false);
        ASSERT_TRUE(module.isOpen()) << module.error();
        const clap_plugin_entry_t* entry = module.entry();
        EXPECT_EQ(entry->get_factory(CLAP_PLUGIN_FACTORY_ID), nullptr) << "a factory before init";
        ASSERT_TRUE(entry->init(module.path().c_str()));
        ASSERT_TRUE(entry->init(module.path().c_str()));
        EXPECT_NE(entry->get_factory(CLAP_PLUGIN_FACTORY_ID), nullptr);
        entry->deinit();
        EXPECT_NE(entry->get_factory(CLAP_PLUGIN_FACTORY_ID), nullptr) << "gone after one of two";
        entry->deinit();
        EXPECT_EQ(entry->get_factory(CLAP_PLUGIN_FACTORY_ID), nullptr) << "there after both";
        entry->deinit();
        ASSERT_TRUE(entry->init(module.path().c_str()));
        EXPECT_NE(entry->get_factory(CLAP_PLUGIN_FACTORY_ID), nullptr)
            << "a deinit too many was counted";
        entry->deinit();
    }
    // A host that opens the file again meets it as new (Qtractor opens it once for each scan).
    const Module again(copy.path());
    ASSERT_TRUE(again.isOpen()) << again.error();
    EXPECT_NE(again.factory(), nullptr);
}

TEST(Entry, NamesVersionOneAndOnlyThePluginFactory) {
    const clap_plugin_entry_t* entry = builtModule().entry();
    EXPECT_EQ(entry->clap_version.major, 1u);
    EXPECT_NE(entry->get_factory(CLAP_PLUGIN_FACTORY_ID), nullptr);
    for (const char* other : {"clap.preset-discovery-factory/2", "clap.plugin-invalidation-factory",
                              "clap.plugin-factory ", ""}) {
        EXPECT_EQ(entry->get_factory(other), nullptr) << other;
    }
    EXPECT_EQ(entry->get_factory(nullptr), nullptr);
}

TEST(Factory, ListsOnePluginWithItsDescriptor) {
    const clap_plugin_factory_t* factory = builtModule().factory();
    ASSERT_NE(factory, nullptr);
    ASSERT_EQ(factory->get_plugin_count(factory), 1u);
    const clap_plugin_descriptor_t* d = factory->get_plugin_descriptor(factory, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(factory->get_plugin_descriptor(factory, 1), nullptr);
    EXPECT_EQ(factory->get_plugin_descriptor(factory, UINT32_MAX), nullptr);
    EXPECT_TRUE(clap_version_is_compatible(d->clap_version));
    EXPECT_STREQ(d->id, "com.larkwisper.tockwhirl3");
    EXPECT_STREQ(d->name, "Tockwhirl3");
    EXPECT_STREQ(d->vendor, "larkwisper");
    EXPECT_STREQ(d->version, "1.0.0");
    for (const char* text : {d->url, d->manual_url, d->support_url, d->description})
        EXPECT_NE(text, nullptr) << "a text hosts read is null rather than empty";
    std::vector<std::string> features;
    for (const char* const* f = d->features; f != nullptr && *f != nullptr; ++f)
        features.emplace_back(*f);
    EXPECT_EQ(features, (std::vector<std::string>{"audio-effect", "utility", "stereo"}));
}

struct RefusedCreation {
    std::string name;
    const char* id;
    bool nullHost;
    clap_version_t version;
};

void PrintTo(const RefusedCreation& c, std::ostream* os) { *os << c.name; }

class FactoryRefuses : public ::testing::TestWithParam<RefusedCreation> {};

TEST_P(FactoryRefuses, AndMakesNoInstance) {
    const clap_plugin_factory_t* factory = builtModule().factory();
    Host host(HostOptions{.version = GetParam().version});
    const clap_plugin_t* plugin =
        factory->create_plugin(factory, GetParam().nullHost ? nullptr : host.host(), GetParam().id);
    EXPECT_EQ(plugin, nullptr);
    if (plugin != nullptr) plugin->destroy(plugin);
}

INSTANTIATE_TEST_SUITE_P(
    Clap, FactoryRefuses,
    ::testing::Values(RefusedCreation{"UnknownId", "com.larkwisper.tockwhirl", false, {1, 1, 6}},
                      RefusedCreation{"NullId", nullptr, false, {1, 1, 6}},
                      RefusedCreation{"NullHost", "com.larkwisper.tockwhirl3", true, {1, 1, 6}},
                      RefusedCreation{
                          "DevelopmentVersionHost", "com.larkwisper.tockwhirl3", false, {0, 9, 0}}),
    tw3::test::CaseNames());

// Qtractor's scanner and its type probe answer null to every extension; a host may even leave
// get_extension out. The plug-in makes, initialises, describes and plays all the same, and asks
// for nothing before init.
TEST(Instance, InitialisesAndPlaysWithEveryHostExtensionNull) {
    for (const bool noGetExtension : {false, true}) {
        Host host(HostOptions{.noGetExtension = noGetExtension});
        const clap_plugin_factory_t* factory = builtModule().factory();
        const clap_plugin_t* plugin =
            factory->create_plugin(factory, host.host(), "com.larkwisper.tockwhirl3");
        ASSERT_NE(plugin, nullptr);
        EXPECT_TRUE(host.askedFor().empty()) << "a host extension asked for inside create_plugin";
        EXPECT_EQ(plugin->desc, factory->get_plugin_descriptor(factory, 0));
        ASSERT_TRUE(plugin->init(plugin));
        ASSERT_TRUE(plugin->activate(plugin, 48000.0, 1, 512));
        ASSERT_TRUE(plugin->start_processing(plugin));
        tw3::claphost::StereoBlock block(512);
        EXPECT_EQ(plugin->process(plugin, &block.process(512)), CLAP_PROCESS_CONTINUE);
        plugin->stop_processing(plugin);
        plugin->deactivate(plugin);
        plugin->destroy(plugin);
        EXPECT_EQ(host.requests(), 0) << "the plug-in asked the host for a restart or callback";
        EXPECT_TRUE(host.messages().empty());
    }
}

TEST(Instance, OffersItsExtensionsAndNoEditorOrNotes) {
    Host host;
    Plugin plugin(host);
    ASSERT_TRUE(plugin.valid());
    EXPECT_NE(plugin.ports, nullptr);
    EXPECT_NE(plugin.params, nullptr);
    EXPECT_NE(plugin.saved, nullptr);
    ASSERT_NE(plugin.latency, nullptr);
    const clap_plugin_t* p = plugin.plugin();
    for (const char* absent : {"clap.gui", "clap.note-ports", "clap.tail", "clap.render",
                               "clap.state-context/2", "clap.audio-ports ", ""}) {
        EXPECT_EQ(p->get_extension(p, absent), nullptr) << absent;
    }
    EXPECT_EQ(p->get_extension(p, nullptr), nullptr);
    plugin.start(44100.0, 1, 4096);
    EXPECT_EQ(plugin.latency->get(p), 0u);
}

TEST(Instance, HasOneStereoMainPortEachWay) {
    Host host;
    Plugin plugin(host);
    const clap_plugin_t* p = plugin.plugin();
    for (const bool input : {true, false}) {
        ASSERT_EQ(plugin.ports->count(p, input), 1u);
        clap_audio_port_info_t info{};
        ASSERT_TRUE(plugin.ports->get(p, 0, input, &info));
        EXPECT_EQ(info.id, 0u);
        EXPECT_STREQ(info.name, input ? "Input" : "Output");
        EXPECT_EQ(info.flags, static_cast<uint32_t>(CLAP_AUDIO_PORT_IS_MAIN))
            << "a 64-bit port would need 64-bit processing";
        EXPECT_EQ(info.channel_count, 2u);
        EXPECT_STREQ(info.port_type, CLAP_PORT_STEREO);
        EXPECT_EQ(info.in_place_pair, 0u);
        EXPECT_FALSE(plugin.ports->get(p, 1, input, &info));
        EXPECT_FALSE(plugin.ports->get(p, 0, input, nullptr));
    }
}

// A host's thread check is asked for in init; a main-thread call it places elsewhere is told to
// the host's log once, and changes nothing of what the call does.
TEST(Instance, TellsTheHostsLogOfMainThreadCallsOffTheMainThread) {
    Host host(HostOptions{.threadCheck = true, .log = true});
    Plugin plugin(host);
    ASSERT_TRUE(plugin.valid());
    EXPECT_EQ(host.askedFor(), (std::vector<std::string>{"clap.thread-check", "clap.log"}));
    plugin.start(48000.0, 64, 64);
    plugin.stop();
    EXPECT_TRUE(host.messages().empty());
    host.setOnMainThread(false);
    const std::vector<unsigned char> saved = plugin.state();
    EXPECT_EQ(saved.size(), 28u);
    EXPECT_TRUE(plugin.load(saved));
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages()[0], "5 Tockwhirl3: state save was called off the main thread");
}

}  // namespace
