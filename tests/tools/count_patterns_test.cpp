// The Count table that --list-counts prints and the README shows.

#include <gtest/gtest.h>

#include <numeric>
#include <sstream>

#include "tools/count_patterns.h"

namespace tw3::render {
namespace {

// Adds up a grouping such as "3+3+2", which gives 8. Each piece must start with a number, since
// std::stoi throws on others, including the "-" of a pattern without pulses.
int sumOfGroups(const std::string& grouping) {
    std::istringstream groups(grouping);
    int sum = 0;
    for (std::string group; std::getline(groups, group, '+');) sum += std::stoi(group);
    return sum;
}

TEST(CountPatterns, GroupsFillEachBarExactly) {
    const auto patterns = countPatterns();
    // Asserted because the loop below indexes the table by each pattern's own index.
    ASSERT_EQ(patterns.size(), 33u);
    for (const CountPattern& pattern : patterns) {
        SCOPED_TRACE(pattern.index);
        // A pattern's index is also its position in the table, which lets callers look it up
        // directly.
        EXPECT_EQ(patterns[static_cast<std::size_t>(pattern.index)].index, pattern.index);
        if (pattern.pulses == 0) {
            EXPECT_EQ(pattern.grouping, "-");
            continue;
        }
        EXPECT_EQ(sumOfGroups(pattern.grouping), pattern.pulses);
        // One level per group start.
        const auto groups = std::count(pattern.grouping.begin(), pattern.grouping.end(), '+') + 1;
        // Levels are separated by single spaces, so "0.9 0.9 0.85 0.8 0.75" has four spaces and
        // five levels.
        const auto levels = std::count(pattern.levels.begin(), pattern.levels.end(), ' ') + 1;
        EXPECT_EQ(groups, levels);
    }
}

TEST(CountPatterns, SharedPulseCountsDifferInGrouping) {
    const auto patterns = countPatterns();
    EXPECT_EQ(patterns[6].grouping, "3+3");
    // Entries 11 to 14 all add up to 11 pulses and differ only in how these are grouped.
    EXPECT_EQ(patterns[11].grouping, "3+3+3+2");
    EXPECT_EQ(patterns[12].grouping, "4+4+3");
    EXPECT_EQ(patterns[13].grouping, "5+5+1");
    EXPECT_EQ(patterns[14].grouping, "6+5");
    EXPECT_EQ(patterns[19].levels, "0.9 0.9 0.85 0.8 0.75");
    EXPECT_EQ(patterns[32].grouping, "8+8+8+8");
}

}  // namespace
}  // namespace tw3::render
