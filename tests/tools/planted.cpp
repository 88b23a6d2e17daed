// A DLL of no use: tests place it beside an executable to prove it is never loaded.
extern "C" __declspec(dllexport) int planted() { return 42; }
