#include "tests/tools/tool_test_support.h"

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tw3::render::test {
namespace {

// The word in single quotes for the shell, each quote inside it closed, escaped and reopened.
std::string quoted(const std::string& word) {
    std::ostringstream out;
    out << '\'';
    for (const char c : word) {
        if (c == '\'') {
            out << "'\\''";
        } else {
            out << c;
        }
    }
    out << '\'';
    return out.str();
}

// Quiet stretch looked at before a candidate onset, how far a click's first step must rise above
// the steps in it, and how long a click lasts before the next one may start.
constexpr long kQuietFrames = 2000;
constexpr double kRiseFactor = 8.0;
constexpr long kClickFrames = 5000;
// Far below anything audible and far above the plug-in's noise while its click is silent.
constexpr double kSilence = 1e-12;

}  // namespace

ToolRun runTool(const std::vector<std::string>& arguments, const std::string& folder) {
    // The captured streams go beside the folder, so that the folder holds only what the tool made.
    const std::filesystem::path base(folder);
    const std::string outPath = (base.parent_path() / base.filename()).string() + ".out";
    const std::string errPath = (base.parent_path() / base.filename()).string() + ".err";
    std::ostringstream command;
    command << "cd " << quoted(folder) << " && " << quoted(TW3_RENDER_TOOL);
    for (const std::string& word : arguments) command << ' ' << quoted(word);
    command << " >" << quoted(outPath) << " 2>" << quoted(errPath);
    const int status = std::system(command.str().c_str());
    ToolRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(outPath), slurp(errPath)};
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return run;
}

std::vector<double> SoundFile::channel(int c) const {
    std::vector<double> out;
    const auto channels = static_cast<std::size_t>(info.channels);
    for (std::size_t i = static_cast<std::size_t>(c); i < samples.size(); i += channels) {
        out.push_back(samples[i]);
    }
    return out;
}

SoundFile readSoundFile(const std::string& path) {
    SoundFile sound{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &sound.info);
    if (file == nullptr)
        throw std::runtime_error("cannot read " + path + ": " + sf_strerror(nullptr));
    sound.samples.resize(static_cast<std::size_t>(sound.info.frames * sound.info.channels));
    const sf_count_t read = sf_readf_double(file, sound.samples.data(), sound.info.frames);
    sf_close(file);
    if (read != sound.info.frames) throw std::runtime_error("short read from " + path);
    return sound;
}

std::vector<long> clickOnsets(const std::vector<double>& samples) {
    // A click sets in where the signal starts to move: the step from one frame to the next
    // leaps far above every step of the quiet stretch before it. Steps are taken from a silent
    // frame before the first.
    std::vector<double> steps(samples.size());
    double previous = 0.0;
    for (std::size_t f = 0; f < samples.size(); ++f) {
        steps[f] = std::fabs(samples[f] - previous);
        previous = samples[f];
    }
    std::vector<long> onsets;
    const long size = static_cast<long>(samples.size());
    for (long f = 0; f < size; ++f) {
        const double step = steps[static_cast<std::size_t>(f)];
        if (step < kSilence) continue;
        // The step before belongs to the quiet stretch: a cheap first test.
        if (f > 0 && step <= kRiseFactor * steps[static_cast<std::size_t>(f - 1)]) continue;
        double before = 0.0;
        for (long g = std::max(0L, f - kQuietFrames); g < f; ++g) {
            before = std::max(before, steps[static_cast<std::size_t>(g)]);
        }
        if (step > kRiseFactor * before) {
            onsets.push_back(f);
            f += kClickFrames;
        }
    }
    return onsets;
}

std::string slurp(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

}  // namespace tw3::render::test
