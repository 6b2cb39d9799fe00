// The system libraries that plug-ins import, loaded ahead on a helper thread.
// The plug-ins themselves are loaded and called on the user-interface thread
// only; when that thread loads one, the libraries it imports are mapped
// already, and their loading no longer stands between the start and the
// first sight of the dialog.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

// The names of the libraries a program file imports, as its import table
// holds them, read from the file without loading it; empty when the file
// cannot be read or is not a program file.
std::vector<std::string> ReadImportedLibraries(const char* path);

// Starts a thread that loads, from the system folder by full path, every
// library there that a plug-in of the ";"-separated list imports and that is
// not loaded yet. Nothing else is loaded on it: no plug-in, nor a library
// beside one. Returns the thread, which the caller closes; null when nothing
// was left to load (or no thread could be started).
HANDLE StartLoadingPluginImports(const char* pluginList);
