// Only in the tests' copy of the plug-in (KR220FAIL.DLL): allocations that
// can be made to fail, so that a test can see that no export lets the
// failure out.
#include <windows.h>
#include <cstdlib>
#include <new>

namespace {
volatile LONG g_failAllocations = 0;
}

extern "C" void __cdecl FailAllocations(int fail)
{
    InterlockedExchange(&g_failAllocations, fail ? 1 : 0);
}

void* operator new(size_t size)
{
    if (g_failAllocations)
        throw std::bad_alloc();
    if (void* block = malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept
{
    free(block);
}

void operator delete(void* block, size_t) noexcept
{
    free(block);
}
