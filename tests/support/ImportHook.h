// Points this test program's own imports of a system function at another
// function, so that a test can make the system refuse a call at the moment
// it chooses (the program code the tests link calls through these imports).
#pragma once

// Replaces every import of the named function in this program's import
// table; returns the function it pointed at before, or null when the
// program does not import it.
void* RedirectImport(const char* functionName, void* replacement);

template <class Function> Function RedirectImport(const char* functionName, Function replacement)
{
    return reinterpret_cast<Function>(RedirectImport(functionName, reinterpret_cast<void*>(replacement)));
}
