#pragma once

// The command line of tockwhirl3-render, in a musician's units.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/hosted_effect.h"

namespace tw3::render {

struct RenderOptions {
    std::string output;      // sound file, "-" for raw samples on standard output, or empty
    std::string pluginPath;  // empty: Tockwhirl3.so beside the tool, else in the VST folders
    std::optional<double> tempo;
    std::optional<double> count;
    std::optional<double> tuple;
    bool triplet = false;
    std::optional<double> flavor;
    std::vector<std::pair<int, float>> rawParameters;  // --param INDEX=VALUE, in order given
    std::optional<double> seconds;
    std::optional<int> bars;
    int sampleRate = 48000;
    int blockSize = 512;
    Precision precision = Precision::Single;
    std::string chart;
    bool listCounts = false;
    bool markdown = false;  // --list-counts as a Markdown table
};

inline constexpr int kDefaultBars = 8;

// Exit status for arguments that make no sense, and for values the plug-in cannot take.
inline constexpr int kExitBadArguments = 2;

// Parses the command line. On --help it prints the help and returns 0; on bad arguments it
// prints one line to standard error and returns kExitBadArguments; otherwise nullopt.
std::optional<int> parseRenderOptions(int argc, char** argv, RenderOptions& options);

}  // namespace tw3::render
