#pragma once

// A file that must not outlive an interrupted run: while one is registered, SIGINT, SIGTERM and
// SIGHUP remove it before the program ends as the signal would have ended it.

namespace tw3::render {

// Registers `path` (copied) as the file to remove; nullptr clears it. One file at a time.
void removeOnInterrupt(const char* path);

}  // namespace tw3::render
