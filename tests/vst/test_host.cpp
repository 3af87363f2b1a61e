/*
 * Ties a plug-in instance to GoogleTest: creation without an instance records a failure but does
 * not stop the test, and rendering hands back the channels that the base class fills. The HostText
 * checks work on the raw bytes, where the marker tells written from untouched.
 */
#include "test_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tw3::vsttest {

Effect::Effect() : Instance(pluginEntry(), &vsthost::recordingHost) {
    if (get() == nullptr) ADD_FAILURE() << problem();
}

std::vector<double> Effect::renderDouble(std::size_t frames, VstInt32 blockSize) const {
    vsthost::Channels<double> out = render<double>(frames, blockSize);
    EXPECT_EQ(out.left, out.right) << "double precision writes one click to both channels";
    return std::move(out.left);
}

void Effect::renderFloat(std::size_t frames, VstInt32 blockSize, std::vector<float>& left,
                         std::vector<float>& right) const {
    vsthost::Channels<float> out = render<float>(frames, blockSize);
    left = std::move(out.left);
    right = std::move(out.right);
}

std::string HostText::text() const {
    const auto end = std::find(bytes.begin(), bytes.end(), '\0');
    return std::string(bytes.begin(), end);
}

bool HostText::untouched() const {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == kUntouched; });
}

bool HostText::writtenLimited(const std::string& expected, std::size_t limit) const {
    // At least one byte past the limit must exist to be checked, so with 96 bytes the largest
    // limit is 94.
    if (expected.size() > limit || limit + 1 >= bytes.size()) return false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // With "ab" and a limit of 4, positions 2 to 4 must be NUL and the marker must stand from
        // 5 on.
        const char want = i < expected.size() ? expected[i] : i <= limit ? '\0' : kUntouched;
        if (bytes[i] != want) return false;
    }
    return true;
}

}  // namespace tw3::vsttest
