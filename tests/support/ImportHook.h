// Points this test program's own imports of a system function (or those of
// a library it loaded) at another function, so that a test can make the
// system refuse a call at the moment it chooses, or count the calls (the
// program code the tests link calls through these imports).
#pragma once
#include <windows.h>

// Replaces every import of the named function in this program's import
// table; returns the function it pointed at before, or null when the
// program does not import it.
void* RedirectImport(const char* functionName, void* replacement);
// The same in the import table of the loaded module.
void* RedirectImport(HMODULE module, const char* functionName, void* replacement);

template <class Function> Function RedirectImport(const char* functionName, Function replacement)
{
    return reinterpret_cast<Function>(RedirectImport(functionName, reinterpret_cast<void*>(replacement)));
}

template <class Function> Function RedirectImport(HMODULE module, const char* functionName, Function replacement)
{
    return reinterpret_cast<Function>(RedirectImport(module, functionName, reinterpret_cast<void*>(replacement)));
}
