// What a DLL of ours does when FreeLibrary unloads it while the process and
// the calling thread live on (a Control Panel host, the program that loads
// and unloads plug-ins at each opening).
#pragma once
#include <windows.h>

// Releases what this module's statically linked C and C++ runtime would
// otherwise leave behind at every unload:
// - the state it keeps for the calling thread, made the first time a thread
//   uses it (a function's static, a once-only initialisation) and released
//   only when the thread ends: an event and a thread handle;
// - the reserve that the C++ runtime allocates at load for throwing
//   exceptions when memory runs out (about 19 KB in the 32-bit build, 73 KB
//   in the 64-bit one).
// Call from DllMain on DLL_PROCESS_DETACH when FreeLibrary unloads the module
// (its reserved argument null), as the last thing the module does.
void ReleaseRuntimeOnUnload();
