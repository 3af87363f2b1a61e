#pragma once

// A file that appears under its name only once it is complete. The bytes go to a temporary file
// beside it, under a name no one can guess (mkstemp), which commit() renames into place; without
// commit() the temporary file is removed, and an interrupt (SIGINT, SIGTERM, SIGHUP) removes it
// too.

#include <stdexcept>
#include <string>

namespace tw3::render {

class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AtomicFile {
public:
    // Creates the temporary file; throws OutputError when it cannot.
    explicit AtomicFile(const std::string& path);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    const std::string& path() const { return finalPath; }
    // The temporary file, open for writing, until commit().
    int descriptor() const { return fd; }

    // Writes all of `bytes`; throws OutputError when it cannot.
    void write(const std::string& bytes);
    // Closes the temporary file and gives it its name; throws OutputError when it cannot, and
    // leaves nothing behind then.
    void commit();

private:
    void discard();

    std::string finalPath;
    std::string temporaryPath;
    int fd = -1;
};

}  // namespace tw3::render
