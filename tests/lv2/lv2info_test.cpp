// What lv2info, the LV2 command-line inspector, lists for the built bundle: the plug-in's name
// and class, its features, and the five controls with their names, ranges, defaults,
// properties, Tempo's unit and Count's scale points, exactly as the parameter declaration says.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "engine/count_names.h"
#include "engine/parameters.h"
#include "lv2_harness/lv2_host.h"
#include "tests/lv2/tool_support.h"

namespace tw3::lv2test {

using namespace tw3::lv2host;
namespace {

// Values stay as the text lv2info printed, so the tests compare strings and no parsing can blur a
// difference. A key the listing leaves out stays empty here.
struct ListedPort {
    std::string name;
    std::string minimum, maximum, defaultValue;
    std::set<std::string> properties;
    std::map<std::string, std::string> scalePoints;  // value text -> label
};

// Strips spaces and tabs only. Blank text gives npos for first and returns an empty string before
// substr could throw on that position. For "  ab " first is 2 and last is 3, so two characters are
// kept.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// lv2info prints one block per port: "Port N:", then "Key: value" lines, with the properties
// and scale points continuing on lines of their own.
std::map<std::string, ListedPort> portsListed(const std::string& listing) {
    std::map<std::string, ListedPort> ports;
    std::istringstream lines(listing);
    std::string line, key;
    ListedPort port;
    std::string symbol;
    // Files the collected port under its symbol, which is known only once its line has been read.
    // Fields picked up before the first port header have no symbol, so they are dropped by the
    // reset instead of leaking into the first port.
    const auto finish = [&] {
        if (!symbol.empty()) ports[symbol] = port;
        port = ListedPort{};
        symbol.clear();
    };
    while (std::getline(lines, line)) {
        const std::string text = trimmed(line);
        // The prefix test comes first, so back() is never called on an empty line. Clearing key
        // stops the previous port's property list from running on into this block.
        if (text.rfind("Port ", 0) == 0 && text.back() == ':') {
            finish();
            key.clear();
            continue;
        }
        const auto colon = text.find(':');
        const auto equals = text.find(" = ");
        if (key == "Scale Points" && equals != std::string::npos && text.back() == '"') {
            const std::string label = text.substr(equals + 3);
            port.scalePoints[text.substr(0, equals)] = label.substr(1, label.size() - 2);
            continue;
        }
        if (colon != std::string::npos && text.find("://") != colon) {
            key = text.substr(0, colon);
            const std::string value = trimmed(text.substr(colon + 1));
            if (key == "Symbol") symbol = value;
            if (key == "Name") port.name = value;
            if (key == "Minimum") port.minimum = value;
            if (key == "Maximum") port.maximum = value;
            if (key == "Default") port.defaultValue = value;
            if (key == "Properties") port.properties.insert(value);
            continue;
        }
        if (key == "Properties" && !text.empty()) port.properties.insert(text);
    }
    // No header follows the last port, so it has to be filed here.
    finish();
    return ports;
}

// The features lv2info lists after HEADING: the first on its line, each further one on a line of
// its own below it.
std::set<std::string> featuresListed(const std::string& listing, const std::string& heading) {
    std::set<std::string> features;
    std::istringstream lines(listing);
    std::string line;
    bool inList = false;
    while (std::getline(lines, line)) {
        std::string text = trimmed(line);
        // The heading line drops its heading and then shares the insert below with the lines that
        // continue the list.
        if (text.rfind(heading, 0) == 0) {
            inList = true;
            text = trimmed(text.substr(heading.size()));
        } else if (!inList || text.find(':') != text.find("://")) {
            // Reached outside the list, or when the first colon is not that of a URI, which marks
            // the next key and ends the list. A line with no colon gives npos on both sides of the
            // test and stays in the list.
            inList = false;
            continue;
        }
        features.insert(text);
    }
    return features;
}

// lv2info prints numbers with six decimals.
std::string sixDecimals(double value) {
    // snprintf never writes past the buffer and cuts off longer text. 120 becomes "120.000000".
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

// Runs both lv2info commands once for the whole suite; the tests share the results and only read
// them.
class Lv2Info : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new ScratchFolder;
        useBuiltBundle(*folder);
        // The description is written into the scratch folder, so the folder has to live until the
        // last test has read it.
        turtle = (folder->path() / "described.ttl").string();
        const std::string uri = shellQuoted(TW3_LV2_PLUGIN_URI);
        listing = new ProgramResult(runProgram("lv2info " + uri));
        written = new ProgramResult(runProgram("lv2info -p " + shellQuoted(turtle) + " " + uri));
    }
    static void TearDownTestSuite() {
        delete written;
        delete listing;
        delete folder;
    }
    static ScratchFolder* folder;
    static ProgramResult* listing;  // the listing lv2info prints
    static ProgramResult* written;  // lv2info writing the plug-in's description to a file
    static std::string turtle;
};
ScratchFolder* Lv2Info::folder = nullptr;
ProgramResult* Lv2Info::listing = nullptr;
ProgramResult* Lv2Info::written = nullptr;
std::string Lv2Info::turtle;

TEST_F(Lv2Info, ListsAGeneratorPluginThatCanRunInRealTime) {
    ASSERT_EQ(listing->status, 0) << listing->output;
    // The padding and the line break are part of the match: a changed column width fails, and so
    // does a longer name.
    EXPECT_NE(listing->output.find("Name:              Tockwhirl3\n"), std::string::npos);
    EXPECT_NE(listing->output.find("Class:             Generator Plugin\n"), std::string::npos);
    EXPECT_NE(listing->output.find("Author:            larkwisper\n"), std::string::npos);
    EXPECT_NE(listing->output.find("Author Homepage:   https://larkwisper.example/\n"),
              std::string::npos);
    EXPECT_EQ(featuresListed(listing->output, "Optional Features:"),
              (std::set<std::string>{"http://lv2plug.in/ns/lv2core#hardRTCapable",
                                     "http://lv2plug.in/ns/lv2core#isLive",
                                     "http://lv2plug.in/ns/ext/urid#map"}));
    EXPECT_EQ(listing->output.find("Required Features"), std::string::npos);
}

TEST_F(Lv2Info, ListsEachControlAsDeclared) {
    const std::map<std::string, ListedPort> ports = portsListed(listing->output);
    EXPECT_EQ(ports.size(), 12u);
    const std::string core = "http://lv2plug.in/ns/lv2core#";
    for (const ParameterDeclaration& d : kParameters) {
        const auto found = ports.find(symbolOf(d.id));
        // Must be an ASSERT: the next line dereferences found, which is not allowed for the end
        // iterator.
        ASSERT_NE(found, ports.end()) << symbolOf(d.id);
        const ListedPort& port = found->second;
        EXPECT_EQ(port.name, d.name);
        EXPECT_EQ(port.minimum, sixDecimals(d.minimum)) << d.name;
        EXPECT_EQ(port.maximum, sixDecimals(d.maximum)) << d.name;
        EXPECT_EQ(port.defaultValue, sixDecimals(d.naturalDefault)) << d.name;
        // The whole set is compared, so an undeclared property fails just as a missing one does.
        // Count can collect two entries, one for its step and one for its enumeration.
        std::set<std::string> properties;
        if (d.step == ParameterStep::integer) properties.insert(core + "integer");
        if (d.step == ParameterStep::toggle) properties.insert(core + "toggled");
        if (d.id == ParameterId::count) properties.insert(core + "enumeration");
        EXPECT_EQ(port.properties, properties) << d.name;
        // Compares two truth values: count must have scale points and every other declared control
        // must have none.
        EXPECT_EQ(port.scalePoints.empty(), d.id != ParameterId::count) << d.name;
    }
}

TEST_F(Lv2Info, ListsEnabledAsAnOptionalToggleThatStartsOn) {
    // A copy, because at() returns a reference into a temporary map that is gone after this
    // statement. A missing port makes at() throw, which fails the test.
    const ListedPort enabled = portsListed(listing->output).at("enabled");
    EXPECT_EQ(enabled.name, "Enabled");
    EXPECT_EQ(enabled.defaultValue, sixDecimals(1.0));
    EXPECT_EQ(enabled.minimum, sixDecimals(0.0));
    EXPECT_EQ(enabled.maximum, sixDecimals(1.0));
    EXPECT_EQ(enabled.properties,
              (std::set<std::string>{"http://lv2plug.in/ns/lv2core#toggled",
                                     "http://lv2plug.in/ns/lv2core#connectionOptional"}));
}

TEST_F(Lv2Info, ListsCountsScalePointsAsTheEngineTablesGiveThem) {
    const ListedPort count = portsListed(listing->output).at("count");
    // The size catches surplus points, the loop missing or mislabelled ones.
    ASSERT_EQ(count.scalePoints.size(), 33u);
    for (int index = kCountIndexMin; index <= kCountIndexMax; ++index) {
        EXPECT_EQ(count.scalePoints.at(std::to_string(index)), tw3::countName(index));
    }
    // A literal label, so that the check does not rest on countName alone.
    EXPECT_EQ(count.scalePoints.at("6"), "6 (3+3)");
}

// lv2info's listing has no units; the description it writes out has them.
TEST_F(Lv2Info, DescribesTempoInBeatsPerMinuteAndNoOtherControlWithAUnit) {
    ASSERT_EQ(written->status, 0) << written->output;
    std::ifstream file(turtle);
    std::stringstream text;
    text << file.rdbuf();
    const std::string described = text.str();
    const std::string unit = "<http://lv2plug.in/ns/extensions/units#unit>";
    const std::string bpm = unit + " <http://lv2plug.in/ns/extensions/units#bpm>";
    const auto first = described.find(unit);
    ASSERT_NE(first, std::string::npos) << described;
    // Searching on from one character past the first hit finds any second unit, so npos here means
    // that exactly one control has a unit.
    EXPECT_EQ(described.find(unit, first + 1), std::string::npos);
    const auto tempo = described.find("lv2:symbol \"tempo\"");
    const auto unitAt = described.find(bpm);
    ASSERT_NE(unitAt, std::string::npos);
    // The unit lies inside the tempo port's brackets.
    EXPECT_LT(described.rfind('[', tempo), unitAt);
    // The nearest opening bracket before the symbol and the nearest closing one after it bound the
    // tempo port, so the unit may stand on either side of the symbol. A nested bracket between
    // symbol and unit would end the span early.
    EXPECT_GT(described.find(']', tempo), unitAt);
}

}  // namespace
}  // namespace tw3::lv2test
