/*
 * Sends interleaved frames either as raw samples to standard output or through libsndfile into the
 * descriptor of an AtomicFile. The path decides which at construction, and every later call asks
 * toStandardOutput() first, because in that case no libsndfile handle or target is set up. After
 * the last write, commit has to be called: it closes the sound file first and commits the target
 * after that. Destroying the writer without it only closes the handle.
 */
#include "tools/sound_file_writer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tw3::render {
namespace {

std::string lowerCase(std::string text) {
    // Taken as unsigned char because std::tolower is undefined for negative values, which a plain
    // char can hold in non-ASCII names.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The ending after the last dot of the file name, lower case; empty without one.
std::string fileEnding(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "takes.v2/click" has no ending, while
    // "takes.v2/click.FLAC" gives "flac".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return lowerCase(path.substr(dot + 1));
}

// The container libsndfile writes for an ending, by its own list of major formats.
int majorFormatFor(const std::string& ending) {
    // These spellings are settled before libsndfile's list is asked; a name without an ending
    // becomes WAV.
    if (ending.empty() || ending == "wav") return SF_FORMAT_WAV;
    if (ending == "aif") return SF_FORMAT_AIFF;
    if (ending == "ogg" || ending == "oga") return SF_FORMAT_OGG;
    int count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof(count));
    for (int i = 0; i < count; ++i) {
        SF_FORMAT_INFO info{};
        // The field serves both ways: it goes in as an index into the list and comes back as the
        // format code.
        info.format = i;
        sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof(info));
        if (info.extension != nullptr && lowerCase(info.extension) == ending) return info.format;
    }
    // Zero tells soundFileFormat that the ending is unknown.
    return 0;
}

}  // namespace

int soundFileFormat(const std::string& path, Precision precision, int channels, int sampleRate) {
    const std::string ending = fileEnding(path);
    const int major = majorFormatFor(ending);
    if (major == 0) {
        throw OutputError("cannot write " + path + ": libsndfile knows no sound file format " +
                          "ending in ." + ending);
    }
    const int floatSubtype = precision == Precision::Double ? SF_FORMAT_DOUBLE : SF_FORMAT_FLOAT;
    SF_INFO probe{};
    probe.channels = channels;
    probe.samplerate = sampleRate;
    // In order of preference; the first one the container accepts at this rate and channel count
    // wins. WAV takes the float type, FLAC has none and gets 24-bit, and Ogg goes on to Vorbis.
    const int subtypes[] = {floatSubtype, SF_FORMAT_PCM_24, SF_FORMAT_VORBIS, SF_FORMAT_PCM_16};
    for (const int subtype : subtypes) {
        probe.format = major | subtype;
        if (sf_format_check(&probe) != 0) return probe.format;
    }
    throw OutputError("cannot write " + path + ": its format takes none of float, 24-bit or " +
                      "16-bit samples at " + std::to_string(sampleRate) + " Hz");
}

SoundFileWriter::SoundFileWriter(const std::string& path, int sampleRate, int channels,
                                 Precision precision)
    : outputPath(path), channelCount(channels) {
    if (toStandardOutput()) return;

    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    // Chosen before the target is created, so an ending that cannot be written throws without
    // touching the disk.
    info.format = soundFileFormat(path, precision, channels, sampleRate);

    target.emplace(path);
    // The descriptor stays the AtomicFile's: libsndfile leaves it open when it closes.
    file = sf_open_fd(target->descriptor(), SFM_WRITE, &info, SF_FALSE);
    if (file == nullptr) {
        // With no handle, a null argument asks libsndfile for the error of the failed open. The
        // text is copied before the target is dropped.
        const std::string reason = sf_strerror(nullptr);
        target.reset();
        throw OutputError("cannot write " + path + ": " + reason);
    }
    // Clip instead of wrapping when float samples go into an integer format.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

// Runs before the members are destroyed, so the target's descriptor is still open while sf_close
// finishes with it.
SoundFileWriter::~SoundFileWriter() { closeSoundFile(); }

void SoundFileWriter::closeSoundFile() {
    if (file != nullptr) {
        sf_close(file);
        file = nullptr;
    }
}

void SoundFileWriter::write(const float* interleaved, int64_t frames) {
    // fwrite counts single samples, the libsndfile call below counts frames: 512 stereo frames are
    // 1024 samples here.
    const auto samples = static_cast<std::size_t>(frames) * static_cast<std::size_t>(channelCount);
    if (toStandardOutput()) {
        if (std::fwrite(interleaved, sizeof(float), samples, stdout) != samples) {
            throw OutputError("cannot write samples to standard output");
        }
        return;
    }
    if (sf_writef_float(file, interleaved, frames) != frames) {
        throw OutputError("cannot write " + outputPath + ": " + sf_strerror(file));
    }
}

void SoundFileWriter::write(const double* interleaved, int64_t frames) {
    const auto samples = static_cast<std::size_t>(frames) * static_cast<std::size_t>(channelCount);
    if (toStandardOutput()) {
        if (std::fwrite(interleaved, sizeof(double), samples, stdout) != samples) {
            throw OutputError("cannot write samples to standard output");
        }
        return;
    }
    // Takes doubles whatever the file stores; libsndfile converts them to the chosen sample type.
    // A count below the one asked for is treated as a failure.
    if (sf_writef_double(file, interleaved, frames) != frames) {
        throw OutputError("cannot write " + outputPath + ": " + sf_strerror(file));
    }
}

void SoundFileWriter::commit() {
    if (toStandardOutput()) {
        // Samples may still sit in the stdio buffer, so a full disk or closed pipe may show up
        // only at this flush.
        if (std::fflush(stdout) != 0) throw OutputError("cannot write to standard output");
        return;
    }
    // sf_close writes the header's final lengths; an error there leaves a broken file, which the
    // AtomicFile then removes.
    const int closed = sf_close(file);
    // Cleared before the result is examined, so that the destructor does not close the same handle
    // again after a throw.
    file = nullptr;
    if (closed != 0) {
        target.reset();
        throw OutputError("cannot finish " + outputPath + ": " + sf_error_number(closed));
    }
    // Comes after the close, when libsndfile has written everything to the descriptor.
    target->commit();
}

}  // namespace tw3::render
