#pragma once

// The VST suites' side of the host harness: an instance that reports to GoogleTest when the
// plug-in gives none, renders checked the way the suites read them, and host text buffers.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "aeffect.h"
#include "vst_harness/instance.h"
#include "vst_harness/reference_click.h"

namespace tw3::vsttest {

using vsthost::hostRequests;
using vsthost::initialSettings;
using vsthost::pluginEntry;
using vsthost::pluginLibrary;
using vsthost::pluginPath;
using vsthost::referenceClick;
using vsthost::ReferenceEngine;

// One instance of the plug-in under test, asking the recording host; a failure when there is
// none.
class Effect : public vsthost::Instance {
public:
    Effect();

    // Renders `frames` frames in blocks of `blockSize` and returns the left channel; the right
    // channel is checked to be identical (double precision carries no noise).
    std::vector<double> renderDouble(std::size_t frames, VstInt32 blockSize = 512) const;
    // Renders in single precision and returns both channels.
    void renderFloat(std::size_t frames, VstInt32 blockSize, std::vector<float>& left,
                     std::vector<float>& right) const;
};

// A number as part of a test case's name, the same in every build: "p" for the point, "Minus"
// for a sign, "NaN" and "Inf": a float in its shortest exact form (0.7f -> "0p7", -1e30f ->
// "Minus1e30"), a whole number in decimal.
std::string namePart(float value);
std::string namePart(int32_t value);

// The name generator of a suite whose cases carry a `name`.
struct CaseName {
    template <typename ParamInfo>
    std::string operator()(const ParamInfo& info) const {
        return info.param.name;
    }
};

// A host buffer prefilled with a marker byte, to see which bytes a text call wrote.
struct HostText {
    static constexpr char kUntouched = '\x5A';
    std::array<char, 96> bytes;
    HostText() { bytes.fill(kUntouched); }
    char* data() { return bytes.data(); }
    std::string text() const;  // up to the first NUL (or the whole buffer)
    bool untouched() const;    // no byte written
    // Written as a careful writer does: `expected`, NUL bytes up to and including position
    // `limit`, and nothing after.
    bool writtenLimited(const std::string& expected, std::size_t limit) const;
};

}  // namespace tw3::vsttest
