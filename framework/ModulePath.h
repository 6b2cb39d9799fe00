// Where a module's file is: the one place that reads a module's path. A
// module is the program, the applet file or a plug-in.
#pragma once
#include "String.h"
#include <windows.h>

// The full path of the module's file, however long; empty when it cannot be read.
CString ModuleFilePath(HMODULE module);

// The folder of the module's file, with its trailing backslash; empty when unknown.
CString ModuleFolder(HMODULE module);

// Writes the base name of the module that holds the program's resources (no
// folder, nothing from the first dot on), at most limit characters; returns
// its length, 0 when the file name cannot be read.
int ModuleBaseName(LPSTR destination, int limit);

// The base name of the given module's file; empty when it cannot be read.
CString ModuleBaseNameOf(HMODULE module);

// The program's own key under HKEY_LOCAL_MACHINE: "SOFTWARE\" and the
// program's base name (of the program file, or of the applet file the
// program runs as); empty when the base name cannot be read.
CString ProgramKeyPath();
// The same for a program of the given base name.
CString ProgramKeyPathOf(LPCSTR programBaseName);
