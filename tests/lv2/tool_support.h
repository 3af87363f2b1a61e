#pragma once

// Running the LV2 tools Debian ships against the built bundle: a search folder that holds only a
// link to the bundle, beside the installed LV2 vocabularies, and a program's output captured.
#include <filesystem>
#include <string>

#include "test_support/scratch_folder.h"

namespace tw3::lv2test {

// A fresh folder under the system's temporary folder, removed with the object.
class ScratchFolder : public ::tw3::test::ScratchFolder {
public:
    ScratchFolder() : ::tw3::test::ScratchFolder("tw3-lv2") {}
};

// Points LV2_PATH at a folder holding a link to the built bundle, then the installed LV2
// vocabularies (for class labels and units), for every program this process starts.
void useBuiltBundle(const ScratchFolder& folder);

struct ProgramResult {
    int status = -1;     // the exit status, or -1 when the program did not exit normally
    std::string output;  // standard output and standard error together
};
ProgramResult runProgram(const std::string& commandLine);

// A command-line argument quoted for the shell.
std::string shellQuoted(const std::string& text);

}  // namespace tw3::lv2test
