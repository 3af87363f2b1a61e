#pragma once

// Where the rendered frames go: a sound file written through libsndfile, or raw samples on
// standard output. A file appears under its name only once it is complete (AtomicFile).

#include <cstdint>
#include <optional>
#include <string>

#include <sndfile.h>

#include "tools/atomic_file.h"
#include "tools/hosted_effect.h"
#include "tools/render_sink.h"

namespace tw3::render {

// The libsndfile format for a file name: the container from its ending (WAV without one), and
// the sample format from the precision where the container can hold floats: 32-bit float for
// single, 64-bit float for double precision; otherwise 24-bit integer PCM (FLAC), or the
// container's own coding (Ogg). Throws OutputError for an ending libsndfile cannot write.
int soundFileFormat(const std::string& path, Precision precision, int channels, int sampleRate);

class SoundFileWriter final : public RenderSink {
public:
    // `path` "-" writes raw interleaved samples in the machine's byte order to standard output.
    SoundFileWriter(const std::string& path, int sampleRate, int channels, Precision precision);
    ~SoundFileWriter() override;
    SoundFileWriter(const SoundFileWriter&) = delete;
    SoundFileWriter& operator=(const SoundFileWriter&) = delete;

    void write(const float* interleaved, int64_t frames) override;
    void write(const double* interleaved, int64_t frames) override;
    // Finishes the file and gives it its name.
    void commit();

    bool toStandardOutput() const { return outputPath == "-"; }

private:
    void closeSoundFile();

    std::string outputPath;
    int channelCount;
    std::optional<AtomicFile> target;  // none for standard output
    SNDFILE* file = nullptr;
};

}  // namespace tw3::render
