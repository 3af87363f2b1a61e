#pragma once

// Running the render tool as a user would, and reading back what it wrote.

#include <sndfile.h>

#include <string>
#include <vector>

#include "test_support/scratch_folder.h"

namespace tw3::render::test {

struct ToolRun {
    int exitCode;
    std::string out;
    std::string err;
};

// Runs the tool with `arguments` (each passed as one word) in `folder`.
ToolRun runTool(const std::vector<std::string>& arguments, const std::string& folder);

// A fresh empty folder for one test, removed with the object.
class ScratchFolder : public ::tw3::test::ScratchFolder {
public:
    ScratchFolder() : ::tw3::test::ScratchFolder("tw3-render") {}
};

struct SoundFile {
    SF_INFO info;
    std::vector<double> samples;  // interleaved
    std::vector<double> channel(int c) const;
};

// Reads a whole sound file through libsndfile; throws when it cannot.
SoundFile readSoundFile(const std::string& path);

// The frames where a click sets in: where the signal's step from frame to frame leaps far above
// every step in the quiet stretch before it. After each onset the click itself is skipped.
std::vector<long> clickOnsets(const std::vector<double>& samples);

std::string slurp(const std::string& path);

}  // namespace tw3::render::test
