// Compiled for 32-bit Linux only, without a C++ library (-m32 -ffreestanding -fsyntax-only):
// every struct's size, alignment and offsets as that ABI lays them out, checked by the headers'
// pins. The native and Windows builds check theirs wherever the headers are included.
#include "clap_entry.h"
#include "clap_extensions.h"

#if !defined(CLAP_LAYOUT_LINUX32)
#error "this file checks the 32-bit Linux layout: compile it with -m32"
#endif
