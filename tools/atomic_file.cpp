/*
 * Collects output in a hidden temporary file and renames it in commit(). Two members record what
 * is still to be undone: fd is -1 once closed, and temporaryPath is empty once no temporary file
 * is left. discard() goes by these, so it can run twice and does nothing after a commit.
 */
#include "tools/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/interrupt_cleanup.h"

namespace tw3::render {
namespace {

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

AtomicFile::AtomicFile(const std::string& path) : finalPath(path) {
    // Beside the final file, so that the rename cannot cross devices; hidden while it grows.
    const std::string base = path.substr(path.find_last_of('/') + 1);
    // out/a.svg gives out/.a.svg.XXXXXX, and mkstemp replaces the X's in place, hence the writable
    // copy.
    const std::string pattern = directoryOf(path) + "/." + base + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd = mkstemp(name.data());
    if (fd < 0) throw OutputError("cannot write " + path + ": " + std::strerror(errno));
    temporaryPath = name.data();
    removeOnInterrupt(temporaryPath.c_str());
    // mkstemp makes the file private; the result should get the usual permissions.
    const mode_t mask = umask(0);
    // The mask can only be read by setting it, so it is put back at once; 022 gives mode 0644.
    umask(mask);
    fchmod(fd, 0666 & ~mask);
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::discard() {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
    if (!temporaryPath.empty()) {
        unlink(temporaryPath.c_str());
        removeOnInterrupt(nullptr);
        temporaryPath.clear();
    }
}

void AtomicFile::write(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0)
            throw OutputError("cannot write " + finalPath + ": " + std::strerror(errno));
        done += static_cast<std::size_t>(written);
    }
}

void AtomicFile::commit() {
    const int closed = close(fd);
    // Cleared before any discard(), which would otherwise close the descriptor again.
    fd = -1;
    if (closed != 0 || std::rename(temporaryPath.c_str(), finalPath.c_str()) != 0) {
        // Read before discard(), whose unlink may change errno.
        const std::string reason = std::strerror(errno);
        discard();
        throw OutputError("cannot write " + finalPath + ": " + reason);
    }
    removeOnInterrupt(nullptr);
    temporaryPath.clear();
}

}  // namespace tw3::render
