// What a host reads from the bundle before it runs anything: the plug-in's identity and class,
// its features, and each port's type, symbol, name, range, default, properties, unit and, for
// Count, its scale points, all as the parameter declaration has them.
#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "engine/count_names.h"
#include "engine/parameters.h"
#include "lv2_harness/lv2_host.h"
#include "test_support/case_name.h"

namespace tw3::lv2test {

using namespace tw3::lv2host;
namespace {

// Joined with "unit" it forms the predicate looked up on a port, and with a declaration's unit it
// forms the value expected there, so a declaration holds only the part after the #.
constexpr const char* kUnits = "http://lv2plug.in/ns/extensions/units#";

// A node that frees itself.
struct Node {
    LilvNode* node;
    // Takes ownership, so it may only be given nodes that lilv hands over to be freed. A node lent
    // by the plug-in or by a collection, such as the result of lilv_nodes_get_first, would be
    // freed twice.
    explicit Node(LilvNode* n) : node(n) {}
    ~Node() { lilv_node_free(node); }
    // Two copies would free the same pointer. Returning a Node by value from uri() still works,
    // because the result is built directly in the caller's variable.
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    // Lets a Node stand wherever lilv takes a const node. The pointer is lent and dies with the
    // Node.
    operator const LilvNode*() const { return node; }
};

Node uri(const std::string& text) { return Node(lilv_new_uri(world(), text.c_str())); }

// The port belongs to the plug-in: callers neither free it nor keep it beyond the world.
const LilvPort* portAt(uint32_t index) { return lilv_plugin_get_port_by_index(plugin(), index); }

// A port has several classes at once, so one call settles one of them. The tests therefore ask
// twice, once for the kind (audio, control, atom) and once for the direction.
bool portIs(uint32_t index, const char* classUri) {
    const Node c = uri(classUri);
    return lilv_port_is_a(plugin(), portAt(index), c);
}

bool portHasProperty(uint32_t index, const char* property) {
    const Node p = uri(property);
    return lilv_port_has_property(plugin(), portAt(index), p);
}

// Copies the text, so the result outlives the node. A missing node becomes an empty string, which
// fails the comparisons and length checks below with a readable message instead of building a
// string from null.
std::string stringOf(const LilvNode* node) {
    return node != nullptr ? lilv_node_as_string(node) : "";
}

TEST(Lv2Description, PluginIsAGeneratorNamedTockwhirl3WithItsPortsWithoutGaps) {
    EXPECT_STREQ(lilv_node_as_uri(lilv_plugin_get_uri(plugin())), TW3_LV2_PLUGIN_URI);
    // The name is a new node to be freed here, unlike the URI above, which the plug-in keeps.
    LilvNode* name = lilv_plugin_get_name(plugin());
    EXPECT_EQ(stringOf(name), "Tockwhirl3");
    lilv_node_free(name);
    const Node rdfType = uri("http://www.w3.org/1999/02/22-rdf-syntax-ns#type");
    const Node generator = uri(LV2_CORE__GeneratorPlugin);
    // Asks for the type statement itself, with subject, predicate and object all given.
    EXPECT_TRUE(lilv_world_ask(world(), lilv_plugin_get_uri(plugin()), rdfType, generator));
    // Four audio ports (0 to 3), five parameter controls (4 to 8), then Enabled (9), Follow host
    // (10) and the time port (11).
    EXPECT_EQ(lilv_plugin_get_num_ports(plugin()), 12u);
    EXPECT_TRUE(lilv_plugin_verify(plugin()));
}

TEST(Lv2Description, EveryFeatureIsOptionalAndNothingIsRequired) {
    LilvNodes* required = lilv_plugin_get_required_features(plugin());
    EXPECT_EQ(lilv_nodes_size(required), 0u);
    lilv_nodes_free(required);
    LilvNodes* optional = lilv_plugin_get_optional_features(plugin());
    const Node hardRt = uri(LV2_CORE__hardRTCapable);
    const Node live = uri(LV2_CORE__isLive);
    const Node map = uri(LV2_URID__map);  // without it the click cannot follow, but plays
    // The exact size together with the three lookups below pins the whole set: a fourth optional
    // feature fails here, a replaced one fails below.
    EXPECT_EQ(lilv_nodes_size(optional), 3u);
    EXPECT_TRUE(lilv_nodes_contains(optional, hardRt));
    EXPECT_TRUE(lilv_nodes_contains(optional, live));
    EXPECT_TRUE(lilv_nodes_contains(optional, map));
    lilv_nodes_free(optional);
}

// Hosts list the plug-in under its maintainer, read through the project it belongs to.
TEST(Lv2Description, ProjectNamesTheMaintainerTheHomepagesAndAShortDescription) {
    LilvNode* project = lilv_plugin_get_project(plugin());
    // Fatal, because the project is the subject of the queries that follow.
    ASSERT_NE(project, nullptr);
    const Node rdfType = uri("http://www.w3.org/1999/02/22-rdf-syntax-ns#type");
    const Node doapProject = uri("http://usefulinc.com/ns/doap#Project");
    EXPECT_TRUE(lilv_world_ask(world(), project, rdfType, doapProject));
    const Node shortdesc = uri("http://usefulinc.com/ns/doap#shortdesc");
    const Node homepage = uri("http://usefulinc.com/ns/doap#homepage");
    for (const LilvNode* subject :
         {static_cast<const LilvNode*>(project), lilv_plugin_get_uri(plugin())}) {
        // The null object is the wildcard: lilv returns the value that completes subject and
        // predicate, as a node to free. If there is none, the length check below sees an empty
        // string and fails.
        LilvNode* text = lilv_world_get(world(), subject, shortdesc, nullptr);
        EXPECT_TRUE(lilv_node_is_string(text)) << stringOf(subject);
        EXPECT_GE(stringOf(text).size(), 20u) << stringOf(subject);
        lilv_node_free(text);
    }
    LilvNode* home = lilv_world_get(world(), project, homepage, nullptr);
    EXPECT_TRUE(lilv_node_is_uri(home));
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // "begins with" and anything else gives npos.
    EXPECT_EQ(stringOf(home).rfind("https://", 0), 0u) << stringOf(home);
    lilv_node_free(home);
    // Freed only now, since the loop and the homepage query both use it as their subject.
    lilv_node_free(project);

    LilvNode* name = lilv_plugin_get_author_name(plugin());
    LilvNode* authorHome = lilv_plugin_get_author_homepage(plugin());
    EXPECT_EQ(stringOf(name), "larkwisper");
    EXPECT_TRUE(lilv_node_is_uri(authorHome));
    EXPECT_EQ(stringOf(authorHome), "https://larkwisper.example/");
    lilv_node_free(name);
    lilv_node_free(authorHome);
}

// Hosts show a port's comment as its description: every port has one, and no two say the same.
TEST(Lv2Description, EveryPortCarriesADescriptionOfItsOwn) {
    const Node comment = uri("http://www.w3.org/2000/01/rdf-schema#comment");
    std::set<std::string> seen;
    for (uint32_t i = 0; i < lilv_plugin_get_num_ports(plugin()); ++i) {
        LilvNodes* comments = lilv_port_get_value(plugin(), portAt(i), comment);
        // Exactly one, so the first node read below is the whole description. Fatal, because an
        // empty collection has no first node.
        ASSERT_EQ(lilv_nodes_size(comments), 1u) << "port " << i;
        const LilvNode* text = lilv_nodes_get_first(comments);
        EXPECT_TRUE(lilv_node_is_string(text)) << "port " << i;
        EXPECT_GE(stringOf(text).size(), 10u) << "port " << i;
        // insert reports false when the same text is already in the set, so a duplicate is charged
        // to the later of the two ports. The set holds copies and is unaffected by freeing the
        // collection.
        EXPECT_TRUE(seen.insert(stringOf(text)).second) << "port " << i << ": " << stringOf(text);
        lilv_nodes_free(comments);
    }
}

TEST(Lv2Description, NoUserInterfaceAndNoExtensionData) {
    LilvUIs* uis = lilv_plugin_get_uis(plugin());
    EXPECT_EQ(lilv_uis_size(uis), 0u);
    lilv_uis_free(uis);
    LilvNodes* extensions = lilv_plugin_get_extension_data(plugin());
    EXPECT_EQ(lilv_nodes_size(extensions), 0u);
    lilv_nodes_free(extensions);
    // No port is connected and nothing runs: the queries below need only the descriptor.
    const Instance instance(48000.0);
    // An identifier nobody defines must give null, and so must the state interface below, which
    // hosts really do ask for.
    EXPECT_EQ(instance.descriptor()->extension_data(LV2_CORE_PREFIX "nonexistent"), nullptr);
    EXPECT_EQ(instance.descriptor()->extension_data("http://lv2plug.in/ns/ext/state#interface"),
              nullptr);
}

// Sessions save port values by symbol, so these names are part of every saved session.
TEST(Lv2Description, AudioPortsComeFirstThenOneControlPerParameterInDeclarationOrder) {
    const PortIndices& p = ports();
    // Written as plain numbers because hosts connect ports by index, so a reordering has to fail
    // here.
    EXPECT_EQ(p.inputLeft, 0u);
    EXPECT_EQ(p.inputRight, 1u);
    EXPECT_EQ(p.outputLeft, 2u);
    EXPECT_EQ(p.outputRight, 3u);
    for (uint32_t i : {p.inputLeft, p.inputRight}) {
        EXPECT_TRUE(portIs(i, LV2_CORE__AudioPort) && portIs(i, LV2_CORE__InputPort)) << i;
    }
    for (uint32_t i : {p.outputLeft, p.outputRight}) {
        EXPECT_TRUE(portIs(i, LV2_CORE__AudioPort) && portIs(i, LV2_CORE__OutputPort)) << i;
    }
    for (const ParameterId id : kParameterIds) {
        const uint32_t i = p.controls[indexOf(id)];
        // The four audio ports come first, so the parameter with index 0 is port 4 and the one
        // with index 4 is port 8. A further parameter would push Enabled off 9, which the next
        // test refuses.
        EXPECT_EQ(i, 4 + indexOf(id)) << symbolOf(id);
        EXPECT_TRUE(portIs(i, LV2_CORE__ControlPort) && portIs(i, LV2_CORE__InputPort)) << i;
    }
}

// Added after the clock controls, so that sessions saved before still load: optional to connect,
// and the port a host drives as its bypass.
TEST(Lv2Description, EnabledComesLastAsAnOptionalToggleTheHostUsesAsItsBypass) {
    const uint32_t index = ports().enabled;
    EXPECT_EQ(index, 9u);
    EXPECT_TRUE(portIs(index, LV2_CORE__ControlPort) && portIs(index, LV2_CORE__InputPort));
    EXPECT_TRUE(portHasProperty(index, LV2_CORE__toggled));
    // A host may leave this port at null, and the plug-in must still run then.
    EXPECT_TRUE(portHasProperty(index, LV2_CORE__connectionOptional));
    EXPECT_FALSE(portHasProperty(index, LV2_CORE__integer));
    const Node input = uri(LV2_CORE__InputPort);
    const Node enabled = uri(LV2_CORE__enabled);
    // Comparing pointers is enough, as lilv returns the plug-in's own port object from both
    // lookups.
    EXPECT_EQ(lilv_plugin_get_port_by_designation(plugin(), input, enabled), portAt(index));
    LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
    lilv_port_get_range(plugin(), portAt(index), &def, &min, &max);
    // lilv leaves a pointer null where the data gives no value, so all three are checked before
    // they are read. Each one found is a node to free.
    ASSERT_TRUE(def && min && max);
    EXPECT_EQ(lilv_node_as_float(def), 1.0f);  // playing
    EXPECT_EQ(lilv_node_as_float(min), 0.0f);
    EXPECT_EQ(lilv_node_as_float(max), 1.0f);
    lilv_node_free(def);
    lilv_node_free(min);
    lilv_node_free(max);
    LilvNode* name = lilv_port_get_name(plugin(), portAt(index));
    EXPECT_EQ(stringOf(name), "Enabled");
    lilv_node_free(name);
}

TEST(Lv2Description, FollowHostIsAnOptionalToggleThatStartsOn) {
    const uint32_t index = ports().follow;
    // Directly after Enabled at 9, with only the time port behind it.
    EXPECT_EQ(index, 10u);
    EXPECT_TRUE(portIs(index, LV2_CORE__ControlPort) && portIs(index, LV2_CORE__InputPort));
    EXPECT_TRUE(portHasProperty(index, LV2_CORE__toggled));
    EXPECT_TRUE(portHasProperty(index, LV2_CORE__connectionOptional));
    LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
    lilv_port_get_range(plugin(), portAt(index), &def, &min, &max);
    ASSERT_TRUE(def && min && max);
    EXPECT_EQ(lilv_node_as_float(def), 1.0f);
    EXPECT_EQ(lilv_node_as_float(min), 0.0f);
    EXPECT_EQ(lilv_node_as_float(max), 1.0f);
    lilv_node_free(def);
    lilv_node_free(min);
    lilv_node_free(max);
    LilvNode* name = lilv_port_get_name(plugin(), portAt(index));
    EXPECT_EQ(stringOf(name), "Follow host");
    lilv_node_free(name);
}

// Hosts send their transport to an atom sequence input that supports time:Position; Ardour
// picks its position port by exactly that.
TEST(Lv2Description, TheLastPortTakesTheHostsTimePositions) {
    const uint32_t index = ports().time;
    EXPECT_EQ(index, 11u);
    EXPECT_TRUE(portIs(index, LV2_ATOM__AtomPort) && portIs(index, LV2_CORE__InputPort));
    EXPECT_TRUE(portHasProperty(index, LV2_CORE__connectionOptional));
    const Node bufferType = uri(LV2_ATOM__bufferType);
    const Node supports = uri(LV2_ATOM__supports);
    LilvNodes* buffers = lilv_port_get_value(plugin(), portAt(index), bufferType);
    // Fatal before the first node is read. A single buffer type leaves a host no choice but the
    // sequence.
    ASSERT_EQ(lilv_nodes_size(buffers), 1u);
    EXPECT_EQ(stringOf(lilv_nodes_get_first(buffers)), LV2_ATOM__Sequence);
    lilv_nodes_free(buffers);
    const Node position = uri(LV2_TIME__Position);
    EXPECT_TRUE(lilv_port_supports_event(plugin(), portAt(index), position));
    LilvNodes* supported = lilv_port_get_value(plugin(), portAt(index), supports);
    // The line above shows that time:Position is supported; a count of one shows that nothing else
    // is announced.
    EXPECT_EQ(lilv_nodes_size(supported), 1u);
    lilv_nodes_free(supported);
}

// A new port is a new minor version; an even one, which hosts read as a release.
TEST(Lv2Description, MinorVersionIsTheReleaseThatAddedTheLatestPorts) {
    const Node minor = uri(LV2_CORE__minorVersion);
    const Node micro = uri(LV2_CORE__microVersion);
    LilvNodes* minors = lilv_plugin_get_value(plugin(), minor);
    LilvNodes* micros = lilv_plugin_get_value(plugin(), micro);
    ASSERT_EQ(lilv_nodes_size(minors), 1u);
    ASSERT_EQ(lilv_nodes_size(micros), 1u);
    // With the even rule above, the next port added would take this to 8.
    EXPECT_EQ(lilv_node_as_int(lilv_nodes_get_first(minors)), 6);
    EXPECT_EQ(lilv_node_as_int(lilv_nodes_get_first(micros)), 0);
    lilv_nodes_free(minors);
    lilv_nodes_free(micros);
}

// The name travels with the id because the suite's name generator and PrintTo work from the case
// alone.
struct ControlCase {
    ParameterId id;
    std::string name;
};

ControlCase controlCase(ParameterId id) { return {id, std::string(declarationOf(id).name)}; }

// gtest finds this through the namespace of ControlCase, so it has to stay beside the type;
// otherwise a failure would print the case as raw bytes.
void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }

class Lv2ControlPort : public ::testing::TestWithParam<ControlCase> {};

// Each expected value comes from the declaration, so changing a parameter without the bundle, or
// the bundle without the parameter, fails here.
TEST_P(Lv2ControlPort, NameRangeDefaultStepAndUnitAreTheDeclarations) {
    const ParameterDeclaration& d = declarationOf(GetParam().id);
    const uint32_t index = ports().controls[indexOf(d.id)];
    const LilvPort* port = portAt(index);
    LilvNode* name = lilv_port_get_name(plugin(), port);
    EXPECT_EQ(stringOf(name), d.name);
    lilv_node_free(name);

    LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
    lilv_port_get_range(plugin(), port, &def, &min, &max);
    ASSERT_TRUE(def && min && max);
    // lilv reads floats, so the declared value is narrowed in the same way; a fraction such as 0.1
    // would otherwise differ from its own float.
    EXPECT_EQ(lilv_node_as_float(def), static_cast<float>(d.naturalDefault));
    EXPECT_EQ(lilv_node_as_float(min), static_cast<float>(d.minimum));
    EXPECT_EQ(lilv_node_as_float(max), static_cast<float>(d.maximum));
    // Typed as hosts read them: floats for a continuous control, whole numbers for a stepped one
    // (a toggle included: lilv reads a boolean default as not a number).
    for (const LilvNode* value : {def, min, max}) {
        // How the number is written decides its type: a minimum of 0 reads as an integer and fails
        // for a continuous control, while 0.0 passes.
        EXPECT_EQ(lilv_node_is_float(value), d.step == ParameterStep::continuous)
            << lilv_node_as_string(value);
        EXPECT_EQ(lilv_node_is_int(value), d.step != ParameterStep::continuous)
            << lilv_node_as_string(value);
    }
    lilv_node_free(def);
    lilv_node_free(min);
    lilv_node_free(max);

    // Comparing both sides for equality also demands that a property be absent where it does not
    // apply. As step holds one value, no port is expected to be both integer and toggled.
    EXPECT_EQ(portHasProperty(index, LV2_CORE__integer), d.step == ParameterStep::integer);
    EXPECT_EQ(portHasProperty(index, LV2_CORE__toggled), d.step == ParameterStep::toggle);
    EXPECT_EQ(portHasProperty(index, LV2_CORE__enumeration), d.id == ParameterId::count);

    const Node unitPredicate = uri(std::string(kUnits) + "unit");
    LilvNodes* units = lilv_port_get_value(plugin(), port, unitPredicate);
    // A parameter without a unit must have no unit statement at all, not an empty one.
    if (d.unit.empty()) {
        EXPECT_EQ(lilv_nodes_size(units), 0u);
    } else {
        ASSERT_EQ(lilv_nodes_size(units), 1u);
        EXPECT_EQ(stringOf(lilv_nodes_get_first(units)), std::string(kUnits) + std::string(d.unit));
    }
    lilv_nodes_free(units);
}

// Listed by hand: a new parameter needs its own line here, whereas the port order test picks it up
// from kParameterIds.
INSTANTIATE_TEST_SUITE_P(EachParameter, Lv2ControlPort,
                         ::testing::Values(controlCase(ParameterId::tempo),
                                           controlCase(ParameterId::count),
                                           controlCase(ParameterId::tuple),
                                           controlCase(ParameterId::triplet),
                                           controlCase(ParameterId::flavor)),
                         test::CaseNames());

// Maps each scale point's value to its label. Points sharing a value would collapse into one
// entry, so the size checked by the caller counts distinct values.
std::map<int, std::string> countScalePoints() {
    std::map<int, std::string> points;
    LilvScalePoints* list =
        lilv_port_get_scale_points(plugin(), portAt(ports().controls[indexOf(ParameterId::count)]));
    LILV_FOREACH(scale_points, i, list) {
        // The point, its value and its label all belong to the list, so the label is copied into
        // the map before the list is freed.
        const LilvScalePoint* point = lilv_scale_points_get(list, i);
        points[static_cast<int>(lilv_node_as_float(lilv_scale_point_get_value(point)))] =
            lilv_node_as_string(lilv_scale_point_get_label(point));
    }
    lilv_scale_points_free(list);
    return points;
}

TEST(Lv2Description, CountHasOneScalePointPerIndexSayingWhatItPlays) {
    const std::map<int, std::string> points = countScalePoints();
    // Indices 0 to 32 make 33 entries; a stray point outside the range shows up as a larger size.
    ASSERT_EQ(points.size(), 33u);
    for (int index = kCountIndexMin; index <= kCountIndexMax; ++index) {
        // Fatal, because at() below throws for a missing key.
        ASSERT_EQ(points.count(index), 1u) << index;
        EXPECT_EQ(points.at(index), tw3::countName(index)) << index;
    }
    // Pulses per bar from the count map, then the groups the accents mark.
    EXPECT_EQ(points.at(0), "0 (no downbeat)");
    // The fixed labels check the wording independently of countName, which the loop compares
    // against. A count without marked groups is the bare number.
    EXPECT_EQ(points.at(3), "3");
    EXPECT_EQ(points.at(4), "4 (2+2)");
    EXPECT_EQ(points.at(6), "6 (3+3)");
    // The index is not the pulse count: index 15 plays 13 pulses, grouped 3+3+3+4.
    EXPECT_EQ(points.at(15), "13 (3+3+3+4)");
    EXPECT_EQ(points.at(32), "32 (8+8+8+8)");
}

TEST(Lv2Description, CountScalePointsCanBeToldApart) {
    std::set<std::string> labels;
    // The set drops repeats, so two indices sharing a label would leave 32 and fail below.
    for (const auto& [index, label] : countScalePoints()) labels.insert(label);
    EXPECT_EQ(labels.size(), 33u);
}

}  // namespace
}  // namespace tw3::lv2test
