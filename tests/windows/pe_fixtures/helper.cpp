// A DLL that Windows does not have, for the foreign-import fixture to need.
extern "C" __declspec(dllexport) int fixtureHelper();

extern "C" int fixtureHelper() { return 3; }
