/*
 * Checks how a plug-in's path is chosen: the built file is the default, and an environment
 * variable replaces it only when it is set and not empty.
 */
#include "test_support/built_plugin.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

namespace {

constexpr const char* kVariable = "TW3_TEST_SUPPORT_PLUGIN_OVERRIDE";

TEST(BuiltPluginPath, IsTheBuiltFileUnlessTheVariableNamesAnother) {
    unsetenv(kVariable);
    EXPECT_STREQ(tw3::test::builtPluginPath("/build/p.so", kVariable), "/build/p.so");
    EXPECT_STREQ(tw3::test::builtPluginPath("/build/p.so", nullptr), "/build/p.so");
    // Set but empty counts the same as unset.
    setenv(kVariable, "", 1);
    EXPECT_STREQ(tw3::test::builtPluginPath("/build/p.so", kVariable), "/build/p.so");
    setenv(kVariable, "/installed/p.so", 1);
    EXPECT_STREQ(tw3::test::builtPluginPath("/build/p.so", kVariable), "/installed/p.so");
    // Keeps the override from reaching later tests in this process.
    unsetenv(kVariable);
}

}  // namespace
