// The module handles of framework/ModuleState.cpp, which also holds the
// application object and the resource calls the fuzzed sources never reach.
// The module's file name comes from the stand-in's GetModuleFileNameA.
#include "ModuleState.h"

HINSTANCE AfxGetInstanceHandle()
{
    static HINSTANCE__ module;
    return &module;
}

HINSTANCE AfxGetResourceHandle()
{
    return AfxGetInstanceHandle();
}
