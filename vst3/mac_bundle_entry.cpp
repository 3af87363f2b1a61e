// The load and unload calls of a Mac host around the factory: bundleEntry with the bundle the
// host opened (a CFBundleRef, not looked at), bundleExit before it closes it. The plug-in keeps
// nothing per module, so both only say yes; hosts may call them more than once.

extern "C" {

__attribute__((visibility("default"))) bool bundleEntry(void* bundle) noexcept;
__attribute__((visibility("default"))) bool bundleExit() noexcept;

bool bundleEntry(void*) noexcept { return true; }
bool bundleExit() noexcept { return true; }

}  // extern "C"
