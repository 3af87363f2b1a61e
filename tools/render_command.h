#pragma once

// The tool's work once its command line is parsed: load the plug-in, apply the settings, render
// the sound file, draw the chart, and report each step.

#include "tools/render_options.h"

namespace tw3::render {

// Returns the exit status: 0, kExitBadArguments for settings the plug-in refuses, 1 otherwise.
int runRender(const RenderOptions& options);

}  // namespace tw3::render
