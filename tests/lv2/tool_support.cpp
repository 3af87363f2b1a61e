/*
 * Lets tests run command-line tools on the built bundle. useBuiltBundle changes this process's
 * environment, which programs inherit, so it has to come before the runProgram calls that need the
 * bundle.
 */
#include "tests/lv2/tool_support.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#include "lv2_harness/lv2_host.h"

namespace tw3::lv2test {

using namespace tw3::lv2host;

void useBuiltBundle(const ScratchFolder& folder) {
    const std::filesystem::path search = folder.path() / "lv2";
    std::filesystem::create_directories(search);
    std::filesystem::path bundle = bundlePath();
    // A path ending in a slash has an empty filename, which would leave the link without a name.
    if (bundle.filename().empty()) bundle = bundle.parent_path();
    // A relative target would be resolved from the link's own folder.
    std::filesystem::create_directory_symlink(std::filesystem::absolute(bundle),
                                              search / bundle.filename());
    const std::string path = search.string() + ":/usr/lib/lv2";
    setenv("LV2_PATH", path.c_str(), 1);
}

ProgramResult runProgram(const std::string& commandLine) {
    ProgramResult result;
    FILE* pipe = popen((commandLine + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    const int status = pclose(pipe);
    // A program ended by a signal keeps the status -1.
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            // Closes the quotes, adds an escaped quote and reopens them: it's becomes 'it'\''s'.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

}  // namespace tw3::lv2test
