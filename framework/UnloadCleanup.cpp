#include "UnloadCleanup.h"

// The C++ runtime's own release of its exception reserve, made for leak
// checkers; its header does not declare it.
namespace __gnu_cxx {
void __freeres();
}

namespace {

// Runs this module's thread-detach callbacks for the calling thread, as its
// end would: that is where the runtime releases what it keeps per thread.
void RunThreadDetachCallbacks()
{
    // This module: the one this function was linked into.
    HMODULE module = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&RunThreadDetachCallbacks), &module))
        return;
    auto* image = reinterpret_cast<BYTE*>(module);
    const auto* dosHeader = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dosHeader->e_lfanew);
    const IMAGE_DATA_DIRECTORY& tlsEntry = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_TLS];
    if (tlsEntry.VirtualAddress == 0)
        return;
    const auto* tls = reinterpret_cast<const IMAGE_TLS_DIRECTORY*>(image + tlsEntry.VirtualAddress);
    // AddressOfCallBacks holds an address, already relocated: a list of
    // callbacks that ends with a null one.
    for (auto* callback = reinterpret_cast<PIMAGE_TLS_CALLBACK*>(tls->AddressOfCallBacks); callback && *callback;
         ++callback)
        (*callback)(image, DLL_THREAD_DETACH, nullptr);
}

} // namespace

void ReleaseRuntimeOnUnload()
{
    RunThreadDetachCallbacks();
    __gnu_cxx::__freeres();
}
