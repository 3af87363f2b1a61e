// The progress line of long renders: on a terminal only, rewritten in place, cleared at the end.
// And the one atomic writer that the sound file and the chart share.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/tools/tool_test_support.h"
#include "tools/atomic_file.h"
#include "tools/render_progress.h"

namespace tw3::render {
namespace {

using test::ScratchFolder;

// Counts the frames that reach it.
class CountingSink final : public RenderSink {
public:
    // Frames are added up, not samples: a block of 500 floats holds 250 stereo frames. Both
    // overloads feed one total, so either precision can be checked the same way.
    void write(const float*, int64_t frames) override { received += frames; }
    void write(const double*, int64_t frames) override { received += frames; }
    int64_t received = 0;
};

// Reads back everything written to the stream. The flush and rewind are required between writing
// and reading the same stream, and c stays an int so that EOF differs from every byte value.
std::string contentsOf(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) text += static_cast<char>(c);
    return text;
}

TEST(RenderProgress, ShowsTheShareDoneOnATerminalAndClearsIt) {
    // A temporary file takes the terminal's place, because the sink writes to whatever stream it
    // is given.
    std::FILE* terminal = std::tmpfile();
    ASSERT_NE(terminal, nullptr);
    CountingSink counted;
    const std::vector<float> block(2 * 250);
    {
        // With no delay the line shows from the first write on. Four writes of 250 out of 1000
        // frames give steps of 25 %.
        ProgressSink progress(counted, 1000, terminal, std::chrono::milliseconds(0));
        for (int i = 0; i < 4; ++i) progress.write(block.data(), 250);
    }
    EXPECT_EQ(counted.received, 1000);
    // The final blanks between two carriage returns come from the sink's end, so the text is read
    // only after the inner scope closes.
    EXPECT_EQ(contentsOf(terminal),
              "\rRendering:  25 %\rRendering:  50 %\rRendering:  75 %"
              "\rRendering: 100 %\r                    \r");
    std::fclose(terminal);
}

TEST(RenderProgress, ShowsNothingWithoutATerminalOrForAQuickRender) {
    std::FILE* terminal = std::tmpfile();
    ASSERT_NE(terminal, nullptr);
    CountingSink counted;
    const std::vector<double> block(2 * 500);
    {
        // A null stream means no terminal; the second sink has one, but its hour of delay never
        // passes.
        ProgressSink quiet(counted, 1000, nullptr, std::chrono::milliseconds(0));
        quiet.write(block.data(), 500);
        ProgressSink quick(counted, 1000, terminal, std::chrono::hours(1));
        quick.write(block.data(), 500);
    }
    // Each sink passes its 500 frames on even though it shows nothing.
    EXPECT_EQ(counted.received, 1000);
    EXPECT_EQ(contentsOf(terminal), "");
    std::fclose(terminal);
}

TEST(RenderProgress, ToolWritesNoProgressWhenStandardErrorIsNoTerminal) {
    // Long enough that a terminal would see the line.
    ScratchFolder folder;
    const test::ToolRun run =
        test::runTool({"--plugin", TW3_PLUGIN_FILE, "--seconds", "900", "out.wav"}, folder.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // runTool captures standard error, so it is no terminal, and a successful run must leave it
    // empty.
    EXPECT_EQ(run.err, "");
}

TEST(AtomicFile, NamesTheFileOnlyOnCommit) {
    ScratchFolder folder;
    {
        // Goes out of scope without a commit, as when a render fails halfway.
        AtomicFile unfinished(folder.file("bar.svg"));
        unfinished.write("<svg");
        // While being written, the content sits in the target's folder under another name, so a
        // reader never finds a half-written bar.svg.
        ASSERT_EQ(folder.entries().size(), 1u);
        EXPECT_NE(folder.entries().front(), "bar.svg");
    }
    // Destruction without a commit removes the temporary file.
    EXPECT_TRUE(folder.entries().empty());
    {
        AtomicFile finished(folder.file("bar.svg"));
        finished.write("<svg/>");
        finished.commit();
    }
    // The commit leaves the final name alone in the folder, with no temporary file beside it.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"bar.svg"});
    EXPECT_EQ(test::slurp(folder.file("bar.svg")), "<svg/>");
}

}  // namespace
}  // namespace tw3::render
