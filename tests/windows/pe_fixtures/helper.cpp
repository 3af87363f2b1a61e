// A DLL that Windows does not have, for the foreign-import fixture to need.
extern "C" __attribute__((dllexport)) int fixtureHelper();

extern "C" int fixtureHelper() { return 3; }
