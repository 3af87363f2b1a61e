// The writer names a file only once it is complete.

#include <gtest/gtest.h>

#include <vector>

#include "tests/tools/tool_test_support.h"
#include "tools/sound_file_writer.h"

namespace tw3::render {
namespace {

using test::ScratchFolder;

// Checks a sound file writer in a scratch folder. Frames written stay in a temporary file until
// commit() gives it the wanted name, and destruction without commit() removes them. Each writer
// lives in an inner block, so its destructor has run before the test looks at the final state. The
// last test covers how a path's ending and the precision choose the libsndfile format.
TEST(SoundFileWriter, LeavesNothingBehindWithoutCommit) {
    ScratchFolder folder;
    {
        SoundFileWriter writer(folder.file("unfinished.wav"), 48000, 2, Precision::Single);
        // write() counts frames, not samples: 256 frames of two channels take 512 floats.
        const std::vector<float> frames(2 * 256, 0.25f);
        writer.write(frames.data(), 256);
        // The frames so far sit in a hidden temporary file, not under the name.
        ASSERT_EQ(folder.entries().size(), 1u);
        EXPECT_NE(folder.entries().front(), "unfinished.wav");
    }
    EXPECT_TRUE(folder.entries().empty());
}

TEST(SoundFileWriter, CommitGivesTheCompleteFileItsName) {
    ScratchFolder folder;
    const std::vector<double> frames{0.5, -0.5, 0.25, -0.25, 1.0, -1.0};
    {
        SoundFileWriter writer(folder.file("done.wav"), 44100, 2, Precision::Double);
        writer.write(frames.data(), 3);
        writer.commit();
    }
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"done.wav"});
    const test::SoundFile sound = test::readSoundFile(folder.file("done.wav"));
    EXPECT_EQ(sound.info.frames, 3);
    // The file stores doubles and is read as doubles, so the samples must match exactly.
    EXPECT_EQ(sound.samples, frames);
}

TEST(SoundFileWriter, ReplacesAnOlderFileOnlyOnCommit) {
    ScratchFolder folder;
    const std::vector<float> frames(2 * 10, 0.5f);
    {
        SoundFileWriter first(folder.file("take.wav"), 48000, 2, Precision::Single);
        first.write(frames.data(), 10);
        first.commit();
    }
    {
        SoundFileWriter second(folder.file("take.wav"), 48000, 2, Precision::Single);
        second.write(frames.data(), 4);
    }
    // The second writer went away uncommitted with 4 frames, so the first one's 10 are still
    // there.
    EXPECT_EQ(test::readSoundFile(folder.file("take.wav")).info.frames, 10);
}

TEST(SoundFileFormat, FollowsTheEndingAndThePrecision) {
    EXPECT_EQ(soundFileFormat("a.wav", Precision::Single, 2, 48000),
              SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    EXPECT_EQ(soundFileFormat("a.WAV", Precision::Double, 2, 48000),
              SF_FORMAT_WAV | SF_FORMAT_DOUBLE);
    EXPECT_EQ(soundFileFormat("noending", Precision::Single, 2, 48000),
              SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    // The dot in the folder name is not the ending. FLAC holds integers only, so double precision
    // becomes 24-bit PCM.
    EXPECT_EQ(soundFileFormat("dir.v1/a.flac", Precision::Double, 2, 48000),
              SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
    EXPECT_EQ(soundFileFormat("a.ogg", Precision::Single, 2, 48000),
              SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    EXPECT_THROW(soundFileFormat("a.mp9", Precision::Single, 2, 48000), OutputError);
}

}  // namespace
}  // namespace tw3::render
