#pragma once

// The VST suites' side of the host harness: an instance that reports to GoogleTest when the
// plug-in gives none, renders checked the way the suites read them, and host text buffers.

#include <array>
#include <cstddef>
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
