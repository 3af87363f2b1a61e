#pragma once

// Where the rendered frames go: a sound file written through libsndfile, or raw samples on
// standard output. A file appears under its name only once it is complete: the frames go to a
// temporary file in the same folder, which commit() renames; without commit() it is removed.

#include <cstdint>
#include <stdexcept>
#include <string>

#include <sndfile.h>

#include "tools/hosted_effect.h"

namespace tw3::render {

class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The libsndfile format for a file name: the container from its ending (WAV without one), and
// the sample format from the precision where the container can hold floats: 32-bit float for
// single, 64-bit float for double precision; otherwise 24-bit integer PCM (FLAC), or the
// container's own coding (Ogg). Throws OutputError for an ending libsndfile cannot write.
int soundFileFormat(const std::string& path, Precision precision, int channels, int sampleRate);

class SoundFileWriter {
public:
    // `path` "-" writes raw interleaved samples in the machine's byte order to standard output.
    SoundFileWriter(const std::string& path, int sampleRate, int channels, Precision precision);
    ~SoundFileWriter();
    SoundFileWriter(const SoundFileWriter&) = delete;
    SoundFileWriter& operator=(const SoundFileWriter&) = delete;

    void write(const float* interleaved, int64_t frames);
    void write(const double* interleaved, int64_t frames);
    // Finishes the file and gives it its name.
    void commit();

    bool toStandardOutput() const { return path_ == "-"; }

private:
    void discard();

    std::string path_;
    std::string temporaryPath_;
    int channels_;
    SNDFILE* file_ = nullptr;
    bool committed_ = false;
};

}  // namespace tw3::render
