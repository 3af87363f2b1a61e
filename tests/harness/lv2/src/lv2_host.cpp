/*
 * Loads the built bundle once per process, makes instances from it and runs them block by block,
 * next to a reference engine whose output can be compared. The first use of the world, the plug-in
 * or its ports loads everything behind one static, and the URID table is a second such static, so
 * the numbers written into time events match those an instance got through its map feature. A Rig
 * ties the parts together: its buffers are connected at construction, the caller activates it,
 * adds time events and runs. Failures found in setup or when a time sequence is full abort the
 * process rather than return an error.
 */
#include "lv2_harness/lv2_host.h"

#include "test_support/built_plugin.h"

#include <dlfcn.h>
#include <lv2/time/time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tw3::lv2host {
namespace {

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "LV2 host: %s\n", what.c_str());
    std::abort();
}

// The constructor's order matters: the port lookups need both the world and the plug-in, and the
// binary's path comes from the plug-in. The plug-in pointer belongs to the world, so it is never
// freed by itself.
struct LoadedWorld {
    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    PortIndices ports{};

    LoadedWorld() {
        world = lilv_world_new();
        std::string path = bundlePath();
        // A bundle's URI must end in a slash, or the files its manifest names resolve against the
        // parent folder: "/tmp/a.lv2" becomes "/tmp/a.lv2/".
        if (path.empty() || path.back() != '/') path += '/';
        LilvNode* bundle = lilv_new_file_uri(world, nullptr, path.c_str());
        // Loading returns no status, so a bundle that failed to load shows up below as a plug-in
        // that is not found.
        lilv_world_load_bundle(world, bundle);
        lilv_node_free(bundle);
        LilvNode* uri = lilv_new_uri(world, TW3_LV2_PLUGIN_URI);
        plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
        lilv_node_free(uri);
        if (plugin == nullptr) fail("no plug-in " TW3_LV2_PLUGIN_URI " in " + path);
        keepBinaryLoaded();
        ports.inputLeft = portIndex("in_left");
        ports.inputRight = portIndex("in_right");
        ports.outputLeft = portIndex("out_left");
        ports.outputRight = portIndex("out_right");
        for (const ParameterId id : kParameterIds)
            ports.controls[indexOf(id)] = portIndex(symbolOf(id));
        ports.enabled = portIndex("enabled");
        ports.follow = portIndex("follow");
        ports.time = portIndex("time");
    }
    ~LoadedWorld() { lilv_world_free(world); }

    // lilv opens the binary for each instance and closes it with the last one. The process keeps
    // it loaded from the first instance on, as hosts keep their plug-ins, so that what refers to
    // the binary's code and data (a fuzzer's coverage counters) stays valid between instances.
    void keepBinaryLoaded() const {
        char* file =
            lilv_file_uri_parse(lilv_node_as_uri(lilv_plugin_get_library_uri(plugin)), nullptr);
        // The handle is dropped on purpose: with RTLD_NODELETE the binary stays mapped even when
        // lilv closes its own handle.
        if (file == nullptr || dlopen(file, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE) == nullptr)
            fail(std::string("cannot open the plug-in's binary: ") + dlerror());
        lilv_free(file);
    }

    uint32_t portIndex(const char* symbol) const {
        LilvNode* node = lilv_new_string(world, symbol);
        const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin, node);
        lilv_node_free(node);
        if (port == nullptr) fail(std::string("the plug-in has no port ") + symbol);
        return lilv_port_get_index(plugin, port);
    }
};

LoadedWorld& loaded() {
    // Built on first call, so a program that never touches the plug-in loads no bundle.
    static LoadedWorld instance;
    return instance;
}

}  // namespace

std::string bundlePath() {
    return test::builtPluginPath(TW3_LV2_BUNDLE_DIR, TW3_LV2_BUNDLE_DIR_ENV);
}

LilvWorld* world() { return loaded().world; }
const LilvPlugin* plugin() { return loaded().plugin; }
const PortIndices& ports() { return loaded().ports; }

const char* symbolOf(ParameterId id) {
    // With no default case, a compiler can warn when a new parameter has no symbol here.
    switch (id) {
        case ParameterId::tempo: return "tempo";
        case ParameterId::count: return "count";
        case ParameterId::tuple: return "tuple";
        case ParameterId::triplet: return "triplet";
        case ParameterId::flavor: return "flavor";
    }
    return "";
}

namespace {

// The map's handle is this object's own address, so a copied or moved table would hand out a
// handle to the old one; it lives as a single static instead.
struct UridTable {
    std::vector<std::string> uris;  // URID n is uris[n - 1]
    LV2_URID_Map map{this, &UridTable::mapUri};

    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri) {
        auto& table = *static_cast<UridTable*>(handle);
        // Compares text, not pointers, so equal URIs from different binaries share a number.
        // Numbers start at 1 because URID 0 means failure: the first URI gets 1, the next 2, and
        // asking for the first again gives 1.
        for (std::size_t i = 0; i < table.uris.size(); ++i)
            if (table.uris[i] == uri) return static_cast<LV2_URID>(i + 1);
        table.uris.emplace_back(uri);
        return static_cast<LV2_URID>(table.uris.size());
    }
};

UridTable& uridTable() {
    static UridTable table;
    return table;
}

}  // namespace

LV2_URID_Map* uridMap() { return &uridTable().map; }
LV2_URID uridOf(const char* uri) { return UridTable::mapUri(&uridTable(), uri); }

// Rounds up to whole 8-byte words: a capacity of 20 gives 3 words, 24 bytes. The buffer must hold
// at least the 16-byte header that clear() writes, and it is never resized, so a connected pointer
// stays valid.
TimeSequence::TimeSequence(std::size_t capacity) : buffer((capacity + 7) / 8) { clear(); }

void TimeSequence::clear() {
    LV2_Atom_Sequence* s = sequence();
    s->atom.type = uridOf(LV2_ATOM__Sequence);
    // An atom's size leaves out its own 8-byte header, so an empty sequence has size 8, the unit
    // and pad alone. Old event bytes stay behind it, unread, until grow() zeroes them.
    s->atom.size = sizeof(LV2_Atom_Sequence_Body);
    s->body.unit = uridOf(LV2_ATOM__frameTime);
    s->body.pad = 0;
}

unsigned char* TimeSequence::end() {
    return reinterpret_cast<unsigned char*>(buffer.data()) + sizeof(LV2_Atom) +
           sequence()->atom.size;
}

// Events start on 8-byte boundaries, so the sequence grows by the padded size. A 5-byte body with
// its 16-byte event header asks for 21 and takes 24, and an empty sequence goes from size 8 to 32.
void TimeSequence::grow(uint32_t bytes) {
    const uint32_t padded = (bytes + 7u) & ~7u;
    if (sizeof(LV2_Atom) + sequence()->atom.size + padded > capacity())
        fail("a time sequence outgrew its buffer");
    std::fill(end(), end() + padded, static_cast<unsigned char>(0));
    sequence()->atom.size += padded;
}

void TimeSequence::addRaw(int64_t frame, LV2_URID type, const void* body, uint32_t size) {
    // Taken before grow(), which moves end() past the new event.
    unsigned char* at = end();
    grow(static_cast<uint32_t>(sizeof(LV2_Atom_Event)) + size);
    LV2_Atom_Event event{};
    event.time.frames = frame;
    // The unpadded size, as readers do the rounding themselves. Events are appended as given, not
    // sorted, so callers add them in frame order.
    event.body.size = size;
    event.body.type = type;
    std::memcpy(at, &event, sizeof event);
    // A null body is allowed when the size is 0.
    if (size > 0) std::memcpy(at + sizeof event, body, size);
}

namespace {

// A host's whole number for `value`, within +-limit (not a number: 0), so that any double a test
// or the fuzzer gives converts.
double wholeNumber(double value, double limit) {
    if (std::isnan(value)) return 0.0;
    // Clamping comes before the caller's cast, since converting a double outside the integer's
    // range is undefined. 9.2e18 lies just under the int64 maximum, so 1e300 becomes 9.2e18, while
    // -3.7 becomes -3.
    return std::trunc(std::clamp(value, -limit, limit));
}

}  // namespace

// Builds the object's body in a local buffer, the 8-byte head followed by one property per set
// field, then hands it to addRaw() as a single event. With all fields set that is 8 + 8 * 24 = 200
// bytes, or 216 with the event header.
void TimeSequence::add(int64_t frame, const PositionEvent& p) {
    std::vector<unsigned char> object(sizeof(LV2_Atom_Object_Body));
    const LV2_Atom_Object_Body head{0, uridOf(LV2_TIME__Position)};
    std::memcpy(object.data(), &head, sizeof head);
    const auto property = [&](const char* key, const std::optional<double>& value,
                              AtomNumber usual) {
        if (!value) return;
        unsigned char bytes[8] = {};
        uint32_t size = 0;
        LV2_URID type = 0;
        switch (p.allAs.value_or(usual)) {
            case AtomNumber::asInt: {
                const auto v = static_cast<int32_t>(wholeNumber(*value, 2147483647.0));
                std::memcpy(bytes, &v, size = 4);
                type = uridOf(LV2_ATOM__Int);
                break;
            }
            case AtomNumber::asLong: {
                const auto v = static_cast<int64_t>(wholeNumber(*value, 9.2e18));
                std::memcpy(bytes, &v, size = 8);
                type = uridOf(LV2_ATOM__Long);
                break;
            }
            case AtomNumber::asFloat: {
                const auto v = static_cast<float>(*value);
                std::memcpy(bytes, &v, size = 4);
                type = uridOf(LV2_ATOM__Float);
                break;
            }
            case AtomNumber::asDouble: {
                const double v = *value;
                std::memcpy(bytes, &v, size = 8);
                type = uridOf(LV2_ATOM__Double);
                break;
            }
        }
        LV2_Atom_Property_Body body{};
        body.key = uridOf(key);
        body.value.size = size;
        body.value.type = type;
        const std::size_t at = object.size();
        // Each property is padded to 8 bytes so the next starts aligned: a 16-byte head with a
        // 4-byte Int makes 20 and takes 24, the same as with an 8-byte Long. The value's own size
        // stays 4.
        object.resize(at + ((sizeof body + size + 7u) & ~std::size_t{7}), 0);
        std::memcpy(object.data() + at, &body, sizeof body);
        std::memcpy(object.data() + at + sizeof body, bytes, size);
    };
    property(LV2_TIME__frame, p.frame, AtomNumber::asLong);
    property(LV2_TIME__speed, p.speed, AtomNumber::asFloat);
    property(LV2_TIME__barBeat, p.barBeat, AtomNumber::asFloat);
    property(LV2_TIME__bar, p.bar, AtomNumber::asLong);
    // Without allAs, beat is the one property written as a Double.
    property(LV2_TIME__beat, p.beat, AtomNumber::asDouble);
    property(LV2_TIME__beatUnit, p.beatUnit, AtomNumber::asInt);
    property(LV2_TIME__beatsPerBar, p.beatsPerBar, AtomNumber::asFloat);
    property(LV2_TIME__beatsPerMinute, p.beatsPerMinute, AtomNumber::asFloat);
    addRaw(frame, uridOf(p.blank ? LV2_ATOM__Blank : LV2_ATOM__Object), object.data(),
           static_cast<uint32_t>(object.size()));
}

Instance::Instance(double sampleRate, HostFeatures features) {
    static const LV2_Feature kMap = {LV2_URID__map, uridMap()};
    // Feature lists end with a null pointer. They are static, so a plug-in that keeps the map
    // pointer from instantiation can go on using it.
    static const LV2_Feature* const kMapOnly[] = {&kMap, nullptr};
    static const LV2_Feature* const kNoFeatures[] = {nullptr};
    instance = lilv_plugin_instantiate(plugin(), sampleRate,
                                       features == HostFeatures::uridMap ? kMapOnly : kNoFeatures);
    if (instance == nullptr) fail("the plug-in made no instance");
}

Instance::~Instance() {
    // LV2 requires an active instance to be deactivated before its cleanup.
    if (active) deactivate();
    lilv_instance_free(instance);
}

void Instance::activate() {
    lilv_instance_activate(instance);
    active = true;
}

void Instance::deactivate() {
    lilv_instance_deactivate(instance);
    active = false;
}

// The plug-in keeps the addresses connected here, so the vectors must not be resized later.
// setControls() copies values into the same array and so needs no reconnecting. The caller still
// has to activate before the first run.
Rig::Rig(double sampleRate, uint32_t maxFrames)
    : plugin_(sampleRate), controls_(naturalDefaults()), left_(maxFrames), right_(maxFrames) {
    const PortIndices& p = ports();
    plugin_.connect(p.inputLeft, left_.data());
    plugin_.connect(p.inputRight, right_.data());
    plugin_.connect(p.outputLeft, left_.data());
    plugin_.connect(p.outputRight, right_.data());
    for (const ParameterId id : kParameterIds)
        plugin_.connect(p.controls[indexOf(id)], &controls_[indexOf(id)]);
    plugin_.connect(p.enabled, &enabled_);
    plugin_.connect(p.follow, &follow_);
    plugin_.connect(p.time, time_.sequence());
}

void Rig::run(uint32_t frames) {
    plugin_.run(frames);
    // Emptied after the block, so an event reaches the plug-in once and the caller can add the
    // next block's events straight away.
    time_.clear();
}

// Plans from the current state and then renders with that plan, so each call makes one block: to
// match a plug-in, split the frames as its runs were split. The member buffers are scratch, and
// the samples are appended to what `out` already holds.
void ReferenceClock::render(const ClockSettings& settings, uint32_t frames, StereoSamples& out) {
    left.resize(frames);
    right.resize(frames);
    const BlockPlan plan = planBlock(state, settings, rate);
    renderClockBlock<DoubleNoise>(state, plan, left.data(), right.data(), frames);
    out.append(left.data(), right.data(), frames);
}

// Uses the same clock state as render(), plus the follow state that only this method and reset()
// touch. The settings and rate go straight to the engine, with no plan made here.
void ReferenceClock::renderFollowing(const ClockSettings& settings, const HostTime& time,
                                     uint32_t frames, StereoSamples& out) {
    left.resize(frames);
    right.resize(frames);
    renderFollowBlock<DoubleNoise>(state, follow, settings, rate, time, left.data(), right.data(),
                                   frames);
    out.append(left.data(), right.data(), frames);
}

}  // namespace tw3::lv2host
