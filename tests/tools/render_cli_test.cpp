// The render tool as a user runs it: what it writes, where the clicks fall, and how it fails.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "test_support/case_name.h"
#include "tests/tools/tool_test_support.h"

namespace tw3::render::test {
namespace {

using tw3::test::CaseNames;
using tw3::test::namePart;

// The path of the plug-in under test, set by the build.
const std::string kPlugin = TW3_PLUGIN_FILE;

// An output file, the options that go with it and the format the file must then have. The file's
// ending picks the container, and the options may change the sample format.
struct FormatCase {
    const char* file;
    std::vector<std::string> extra;
    int format;  // libsndfile container | sample format
};

void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.file; }

// "click_flac": the file's name.
std::string caseNameOf(const FormatCase& c) { return namePart(c.file); }

class RenderedFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(RenderedFormat, HasTheRequestedRateChannelsLengthAndSampleFormat) {
    const FormatCase& c = GetParam();
    // The tool runs with this folder as its working directory, so the bare file names in the
    // arguments land in it.
    ScratchFolder folder;
    std::vector<std::string> arguments{"--plugin",  kPlugin, "--rate", "44100",
                                       "--seconds", "0.5",   c.file};
    arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
    const ToolRun run = runTool(arguments, folder.path());
    // Without a successful run there is no file to read, so the test stops here and shows the
    // tool's message.
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const SoundFile sound = readSoundFile(folder.file(c.file));
    EXPECT_EQ(sound.info.samplerate, 44100);
    EXPECT_EQ(sound.info.channels, 2);
    // Half a second at 44100 Hz is 22050 frames, where a frame holds one sample for each channel.
    EXPECT_EQ(sound.info.frames, 22050);
    // Container and sample format are compared together as one libsndfile value, so a right
    // container with the wrong precision fails too.
    EXPECT_EQ(sound.info.format, c.format);
    // Nothing else is left in the folder: no temporary file beside the result.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{c.file});
}

// FLAC stores integer samples only, hence 24-bit PCM there, where the WAV and AIFF cases default
// to float.
INSTANTIATE_TEST_SUITE_P(
    ByEndingAndPrecision, RenderedFormat,
    testing::Values(FormatCase{"float.wav", {}, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
                    FormatCase{
                        "double.wav", {"--precision", "double"}, SF_FORMAT_WAV | SF_FORMAT_DOUBLE},
                    FormatCase{"click.flac", {}, SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
                    FormatCase{"click.aiff", {}, SF_FORMAT_AIFF | SF_FORMAT_FLOAT}),
    CaseNames());

TEST(RenderedLength, BarsCountWholePulsesOfThePluginsGrid) {
    // 80 bpm, tuple 3 at 48000 Hz: a pulse lasts 48001 frames, a bar of Count 6 six of them.
    ScratchFolder folder;
    const ToolRun run = runTool({"--plugin", kPlugin, "--bars", "2", "bars.wav"}, folder.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Two bars of six pulses of 48001 frames make 576012. Pulses of a plain 48000 frames would
    // come out 12 frames short.
    EXPECT_EQ(readSoundFile(folder.file("bars.wav")).info.frames, 2 * 6 * 48001);
    EXPECT_NE(run.out.find("2.000 bars"), std::string::npos) << run.out;
}

TEST(RenderedLength, RawSamplesOnStandardOutput) {
    ScratchFolder folder;
    const ToolRun run = runTool(
        {"--plugin", kPlugin, "--rate", "44100", "--seconds", "0.25", "--precision", "double", "-"},
        folder.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // 0.25 s at 44100 Hz is 11025 frames; two channels of eight-byte doubles make 176400 bytes.
    // Any report text mixed into the samples would change this size.
    EXPECT_EQ(run.out.size(), std::size_t{11025} * 2 * sizeof(double));
    // The report moves to standard error, out of the samples' way.
    EXPECT_NE(run.err.find("Tockwhirl3"), std::string::npos);
    // "-" means standard output here, not a file of that name.
    EXPECT_TRUE(folder.entries().empty());
}

// The parameter is the precision, and both must put the clicks on the same frames.
class ClickPositions : public testing::TestWithParam<const char*> {};

TEST_P(ClickPositions, FallOnThePulseGridAtTheInitialSettings) {
    // 80 bpm, tuple 3 at 44100 Hz: pulse boundaries at frames 44100, 88201 and 132302. The
    // downbeat (pulse 1) and pulse 3 set in on the frame after their boundary; the pulse before
    // the first downbeat and pulse 2 are even pulses, swung late by the same 1291.6 frames.
    ScratchFolder folder;
    // 3.2 s is 141120 frames, enough for the click at 132303 but ending before the next boundary
    // at 176403.
    const ToolRun run = runTool({"--plugin", kPlugin, "--rate", "44100", "--seconds", "3.2",
                                 "--precision", GetParam(), "grid.wav"},
                                folder.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const SoundFile sound = readSoundFile(folder.file("grid.wav"));
    for (int c = 0; c < 2; ++c) {
        // Pulses are 44101 frames apart, so the one before the first downbeat starts at -1, and
        // its swing puts it at -1 + 1291.6 = 1290.6, heard from frame 1291. Pulse 2 gives 88201 +
        // 1291.6 = 89492.6, heard from 89493. The unswung pulses follow their boundaries by one
        // frame: 44101 and 132303.
        EXPECT_EQ(clickOnsets(sound.channel(c)), (std::vector<long>{1291, 44101, 89493, 132303}))
            << "channel " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(BothPrecisions, ClickPositions, testing::Values("float", "double"),
                         CaseNames());

TEST(RequestedSettings, ReadBackThroughThePluginsDisplayAndSetTheGrid) {
    // 120 bpm in quarter notes at 48000 Hz: a pulse lasts 24001 frames. Flavor 0 takes the swing
    // away, so every click sets in on the first frame of its pulse.
    ScratchFolder folder;
    // 2.1 s is 100800 frames at this rate, so the fifth click at 96004 is the last that fits; a
    // sixth would fall at 120005.
    const ToolRun run =
        runTool({"--plugin", kPlugin, "--tempo", "120", "--count", "9", "--tuple", "4", "--flavor",
                 "0", "--seconds", "2.1", "--precision", "double", "set.wav"},
                folder.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The report's column spacing is part of the match, so changing its layout means changing
    // these texts too.
    EXPECT_NE(run.out.find("Tempo             120 bpm"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Count               9 9"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Tuple               4 th note"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Flavor       0.000000"), std::string::npos) << run.out;
    const SoundFile sound = readSoundFile(folder.file("set.wav"));
    EXPECT_EQ(clickOnsets(sound.channel(0)), (std::vector<long>{0, 24001, 48002, 72003, 96004}));
}

// One way to fail: the command line, the exit code and a part of the message. Words such as PLUGIN
// in the arguments stand for paths that the test fills in.
struct FailureCase {
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
    const char* message;  // part of the one line on standard error
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class Refused : public testing::TestWithParam<FailureCase> {};

TEST_P(Refused, WithAClearMessageAndNoOutputFile) {
    const FailureCase& c = GetParam();
    ScratchFolder folder;
    // Copied because the parameter is const and the words are replaced in place.
    std::vector<std::string> arguments = c.arguments;
    for (std::string& word : arguments) {
        // Whole words only are replaced, so a path can stand as an argument of its own but not
        // inside a longer one.
        if (word == "PLUGIN") word = kPlugin;
        if (word == "NOT_A_PLUGIN") word = TW3_NOT_A_PLUGIN_FILE;
        if (word == "NULL_EFFECT") word = TW3_NULL_EFFECT_FILE;
    }
    // Only the case that names this file gets it. The temporary stream closes at the end of its
    // statement, so the text is on disk before the tool starts.
    if (std::find(arguments.begin(), arguments.end(), "text.so") != arguments.end()) {
        std::ofstream(folder.file("text.so")) << "not a library\n";
    }
    const ToolRun run = runTool(arguments, folder.path());
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // One newline means one line: the message must neither wrap nor be followed by usage text.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    std::vector<std::string> left = folder.entries();
    // The test put this file there itself; whatever else is left comes from the tool, a temporary
    // file included.
    std::erase(left, "text.so");
    // The streamed text is evaluated only on failure, when the list has a first entry.
    EXPECT_TRUE(left.empty()) << left.front();
}

// Exit code 2 goes with options that are wrong, missing or ask for something the plug-in cannot
// do; 1 goes with a plug-in that cannot be used or an output file that cannot be written.
INSTANTIATE_TEST_SUITE_P(
    Cases, Refused,
    testing::Values(
        FailureCase{"TempoAboveRange",
                    {"--plugin", "PLUGIN", "--tempo", "300", "out.wav"},
                    2,
                    "--tempo 300: the plug-in cannot show that value (Tempo shows values from 40 "
                    "to 240)"},
        FailureCase{"TempoBetweenSteps",
                    {"--plugin", "PLUGIN", "--tempo", "120.5", "out.wav"},
                    2,
                    "Tempo can show 120 or 121 but nothing between"},
        FailureCase{"CountBeyondMap",
                    {"--plugin", "PLUGIN", "--count", "40", "out.wav"},
                    2,
                    "Count shows values from 0 to 32"},
        FailureCase{"FlavorFinerThanDisplay",
                    {"--plugin", "PLUGIN", "--flavor", "0.1234567", "out.wav"},
                    2,
                    "Flavor can show 0.123456 or 0.123457 but nothing between"},
        FailureCase{"ParamIndexBeyondPlugin",
                    {"--plugin", "PLUGIN", "--param", "5=0.5", "out.wav"},
                    2,
                    "the plug-in has parameters 0 to 4"},
        FailureCase{"MissingPluginFile",
                    {"--plugin", "missing.so", "out.wav"},
                    1,
                    "cannot open plug-in missing.so: No such file or directory"},
        FailureCase{"TextFileAsPlugin",
                    {"--plugin", "text.so", "out.wav"},
                    1,
                    "cannot load text.so as a plug-in library"},
        FailureCase{"LibraryWithoutEntry",
                    {"--plugin", "NOT_A_PLUGIN", "out.wav"},
                    1,
                    "is not a VST 2.4 plug-in: it exports no VSTPluginMain entry"},
        FailureCase{"EntryWithoutEffect",
                    {"--plugin", "NULL_EFFECT", "out.wav"},
                    1,
                    "the plug-in's entry returned no effect"},
        FailureCase{"OutputFolderMissing",
                    {"--plugin", "PLUGIN", "no/such/folder/out.wav"},
                    1,
                    "cannot write no/such/folder/out.wav"},
        FailureCase{"UnknownEnding",
                    {"--plugin", "PLUGIN", "out.xyz"},
                    1,
                    "knows no sound file format ending in .xyz"},
        FailureCase{
            "UnknownOption", {"--plugin", "PLUGIN", "--loud", "out.wav"}, 2, "tockwhirl3-render: "},
        FailureCase{"TempoWithoutNumber",
                    {"--plugin", "PLUGIN", "--tempo", "fast", "out.wav"},
                    2,
                    "--tempo"},
        FailureCase{
            "RateOutOfRange", {"--plugin", "PLUGIN", "--rate", "0", "out.wav"}, 2, "--rate"},
        FailureCase{"BarsAndSeconds",
                    {"--plugin", "PLUGIN", "--bars", "2", "--seconds", "3", "out.wav"},
                    2,
                    "excludes"},
        FailureCase{"UnknownPrecision",
                    {"--plugin", "PLUGIN", "--precision", "half", "out.wav"},
                    2,
                    "--precision"},
        FailureCase{"ParamWithoutValue",
                    {"--plugin", "PLUGIN", "--param", "1", "out.wav"},
                    2,
                    "--param wants INDEX=VALUE"},
        FailureCase{"ParamOutsideNormalRange",
                    {"--plugin", "PLUGIN", "--param", "1=1.5", "out.wav"},
                    2,
                    "a normalised number from 0 to 1"},
        FailureCase{"NothingToDo", {"--plugin", "PLUGIN"}, 2, "nothing to do"},
        FailureCase{"MarkdownWithoutList", {"--markdown", "out.wav"}, 2, "--markdown"},
        FailureCase{"BarsOfAnEmptyCount",
                    {"--plugin", "PLUGIN", "--count", "0", "out.wav"},
                    2,
                    "this Count has no pulses per bar (use --seconds)"}),
    CaseNames());

// Spawns the tool directly instead of through runTool, because the test needs the process id while
// the render is still running.
TEST(Interrupted, LeavesNoFileBehind) {
    // A render of an hour takes seconds; stop it as soon as its temporary file shows.
    ScratchFolder folder;
    // The child keeps this process's working directory, so the output path has to name the scratch
    // folder itself.
    const std::string output = folder.file("hour.flac");
    const std::string plugin = kPlugin;
    const std::vector<std::string> words{TW3_RENDER_TOOL, "--plugin", plugin,
                                         "--seconds",     "3600",     output};
    std::vector<char*> argv;
    // The pointers lead into the strings of words, which must stay alive and unchanged until the
    // spawn. posix_spawn takes char* for historical reasons, hence the cast.
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    // The argument list ends at a null pointer, not at a count.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 is the child's standard output; its report would otherwise mix with the test's
    // own.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    // posix_spawn returns the error number itself, with 0 for success.
    ASSERT_EQ(posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    bool started = false;
    // Looks every 10 ms and up to 500 times, so it gives up after about five seconds.
    for (int wait = 0; wait < 500 && !started; ++wait) {
        started = !folder.entries().empty();
        if (!started) usleep(10000);
    }
    // Signalled and waited for before anything is asserted, so a render that never showed its file
    // does not leave a running or unreaped child behind.
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(started) << "the render never began";
    // The process must be seen to die of the signal. If the tool catches SIGTERM to clean up, a
    // normal exit afterwards, whatever its code, fails here.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    // Neither the unfinished temporary file nor hour.flac may remain.
    EXPECT_TRUE(folder.entries().empty()) << folder.entries().front();
}

TEST(Chart, DrawsOneBarWithEveryPulse) {
    ScratchFolder folder;
    const ToolRun run =
        runTool({"--plugin", kPlugin, "--count", "9", "--chart", "bar.svg"}, folder.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // A chart alone is a complete job: no sound file has to be named, and none appears.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"bar.svg"});
    const std::string svg = slurp(folder.file("bar.svg"));
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix.
    EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    // One level marker per pulse of the bar (Count 9: nine pulses, grouped 3+3+3).
    std::size_t circles = 0;
    // Each search resumes one character after the last match, so no marker is counted twice.
    for (std::size_t at = svg.find("<circle"); at != std::string::npos;
         at = svg.find("<circle", at + 1)) {
        ++circles;
    }
    EXPECT_EQ(circles, 9u);
    EXPECT_NE(svg.find("Count 9 (9 pulses)"), std::string::npos);
}

TEST(ListCounts, PrintsEveryCountWithoutAPlugin) {
    ScratchFolder folder;
    // Opening this plug-in would fail, so exit code 0 shows that listing comes before any loading.
    const ToolRun run = runTool({"--plugin", "missing.so", "--list-counts"}, folder.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The space after the grouping makes it end there; a longer one such as 3+3+3 would not match.
    EXPECT_NE(run.out.find("    6       6  3+3 "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("   32      32  8+8+8+8 "), std::string::npos) << run.out;
    // 33 patterns, Count 0 to 32, and one line more.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 34);
}

TEST(ListCounts, TheReadmeTableIsWhatTheToolPrints) {
    ScratchFolder folder;
    const ToolRun run = runTool({"--list-counts", "--markdown"}, folder.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The comparison is byte for byte, so changing the table or its layout fails until the
    // document is regenerated.
    EXPECT_EQ(run.out, slurp(std::string(TW3_DOCS_DIR) + "/count-patterns.md"))
        << "regenerate with: cmake --build <build folder> --target tw3_docs";
}

}  // namespace
}  // namespace tw3::render::test
