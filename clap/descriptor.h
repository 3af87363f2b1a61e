#pragma once

// The one plug-in's descriptor, as the factory lists it and every instance points at it.

#include "clap_plugin.h"

namespace tw3::clap {

extern const clap_plugin_descriptor_t kDescriptor;

}  // namespace tw3::clap
