// The stack protector's guard, given its random value before the protector's
// support library (libssp) sets it up: that library asks a cryptographic
// service provider for one at the load of each file, which loads and unloads
// three system libraries (under Wine several milliseconds of every start, once
// for the program and again for each plug-in). The system's own generator
// needs no library that is not loaded already. Built into every shipped file
// (kr220_dist_target), not into the framework library, which links only what
// a file calls.
#include <windows.h>
#include <ntsecapi.h>

// libssp's guard; its own set-up leaves a guard that is not 0 as it is.
extern "C" void* __stack_chk_guard;

namespace {

// Runs before every constructor of the default priority, libssp's among them.
// It changes the guard, so it must not check it itself.
__attribute__((constructor(101), no_stack_protector)) void SeedStackGuard()
{
    void* guard = nullptr;
    if (RtlGenRandom(&guard, sizeof guard) && guard)
        __stack_chk_guard = guard;
}

} // namespace
