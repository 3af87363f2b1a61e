// A plug-in DLL gone wrong: its two entry names lead to two different functions.
extern "C" int VSTPluginMain();
extern "C" int vstMain();

extern "C" int VSTPluginMain() { return 1; }
extern "C" int vstMain() { return 2; }
