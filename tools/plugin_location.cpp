/*
 * Builds an ordered list of folders and returns the first regular file in them that has the
 * plug-in's file name, so an earlier folder wins. The program's own surroundings come first, then
 * VST_PATH, the home folder and the system folders.
 */
#include "tools/plugin_location.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tw3::render {

std::vector<std::string> pluginSearchFolders() {
    std::vector<std::string> folders;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    // If the link cannot be read, the two folders relative to the program are left out and the
    // search goes on.
    if (!error) {
        folders.push_back(self.parent_path().string());
        // An installed package: bin/ beside lib/vst/.
        folders.push_back((self.parent_path().parent_path() / "lib" / "vst").string());
    }

    if (const char* vstPath = std::getenv("VST_PATH"); vstPath != nullptr) {
        const std::string list = vstPath;
        std::size_t start = 0;
        while (start <= list.size()) {
            const std::size_t colon = list.find(':', start);
            const std::size_t end = colon == std::string::npos ? list.size() : colon;
            // Empty entries are dropped: "/a::/b:" gives "/a" and "/b".
            if (end > start) folders.push_back(list.substr(start, end - start));
            if (colon == std::string::npos) break;
            start = colon + 1;
        }
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        folders.push_back(std::string(home) + "/.vst");
    }
    folders.push_back("/usr/local/lib/vst");
    folders.push_back("/usr/lib/vst");
    return folders;
}

std::string findDefaultPlugin() {
    for (const std::string& folder : pluginSearchFolders()) {
        const std::string candidate = folder + "/" + kPluginFileName;
        // With an error code, a missing or unreadable folder counts as no match instead of
        // throwing.
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error)) return candidate;
    }
    return {};
}

}  // namespace tw3::render
