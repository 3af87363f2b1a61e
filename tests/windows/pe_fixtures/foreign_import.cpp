// A plug-in DLL gone wrong: it needs a DLL of its own beside it.
extern "C" __attribute__((dllimport)) int fixtureHelper();
extern "C" int VSTPluginMain();

extern "C" int VSTPluginMain() { return fixtureHelper(); }
