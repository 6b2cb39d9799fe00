#include "ProcessCounts.h"
#include "TestSupport.h"
#include <winternl.h>
#include <cstring>
#include <vector>

namespace {

// Kernel handles are multiples of 4; those below this are probed.
const ULONG_PTR HANDLE_PROBE_END = 0x40000;
// GDI and USER handles carry a table index in their low word.
const ULONG_PTR INDEX_PROBE_END = 0x10000;
// USER handles: the first index's handle, and the step between indices.
const ULONG_PTR FIRST_USER_HANDLE = 0x20;

long CountHandles()
{
    DWORD count = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &count) && count > 0)
        return static_cast<long>(count);
    return OpenHandleCount();
}

long CountGdiObjects()
{
    // Zero means either failure or no objects at all, so both lead to the probe below.
    if (DWORD count = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS))
        return static_cast<long>(count);
    long probed = 0;
    // Index 0 is left out because it would be the null handle.
    for (ULONG_PTR index = 1; index < INDEX_PROBE_END; ++index) {
        if (GetObjectType(reinterpret_cast<HGDIOBJ>(index)))
            ++probed;
    }
    return probed;
}

// A USER object of this process behind a handle: a window, a menu, an icon or a cursor.
bool IsOwnUserObject(HANDLE handle)
{
    // Window handles are valid across processes, so the owner has to be compared; another
    // process's window must not count here.
    if (IsWindow(static_cast<HWND>(handle))) {
        DWORD owner = 0;
        GetWindowThreadProcessId(static_cast<HWND>(handle), &owner);
        return owner == GetCurrentProcessId();
    }
    if (IsMenu(static_cast<HMENU>(handle)))
        return true;
    ICONINFO icon;
    if (!GetIconInfo(static_cast<HICON>(handle), &icon))
        return false;
    // GetIconInfo makes new bitmaps that the caller owns. Without these deletions, each probe
    // would leave GDI objects behind and raise the next GDI count.
    if (icon.hbmMask)
        DeleteObject(icon.hbmMask);
    if (icon.hbmColor)
        DeleteObject(icon.hbmColor);
    return true;
}

long CountUserObjects()
{
    if (DWORD count = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS))
        return static_cast<long>(count);
    long probed = 0;
    // Handles step by 2 from the first one: index 0 gives 0x20, index 3 gives 0x26.
    for (ULONG_PTR index = 0; index < INDEX_PROBE_END / 2; ++index) {
        if (IsOwnUserObject(reinterpret_cast<HANDLE>(FIRST_USER_HANDLE + index * 2)))
            ++probed;
    }
    return probed;
}

// The text of one NtQueryObject answer (type or name), or "" where it has none.
std::string QueryObjectText(HANDLE handle, OBJECT_INFORMATION_CLASS what)
{
    std::vector<unsigned char> buffer(4096);
    ULONG length = 0;
    // Any nonzero status gives "", including a text too long for the 4096-byte buffer.
    if (NtQueryObject(handle, what, buffer.data(), static_cast<ULONG>(buffer.size()), &length) != 0)
        return "";
    // Both answers start with the UNICODE_STRING of the text.
    const auto* text = reinterpret_cast<const UNICODE_STRING*>(buffer.data());
    if (!text->Buffer || text->Length == 0)
        return "";
    // Length is in bytes without a terminator: "Thread" has 12, so 6 characters. Passing it
    // explicitly keeps a terminating null out of the result.
    int wideLength = text->Length / sizeof(WCHAR);
    int size = WideCharToMultiByte(CP_UTF8, 0, text->Buffer, wideLength, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text->Buffer, wideLength, &narrow[0], size, nullptr, nullptr);
    return narrow;
}

// Whether a thread still runs, and the module its start address lies in
// (gone when the module was unloaded since).
std::string DescribeThread(HANDLE thread)
{
    DWORD exitCode = 0;
    // A failed query also reads as "ended".
    std::string text = GetExitCodeThread(thread, &exitCode) && exitCode == STILL_ACTIVE ? "running" : "ended";
    PVOID start = nullptr;
    const auto startAddressClass = static_cast<THREADINFOCLASS>(9);   // ThreadQuerySetWin32StartAddress
    if (NtQueryInformationThread(thread, startAddressClass, &start, sizeof start, nullptr) == 0 && start) {
        HMODULE module = nullptr;
        char path[MAX_PATH] = "";
        // The flags make the call take an address instead of a name and leave the module's
        // reference count alone; otherwise describing a thread would keep its module loaded.
        if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                               static_cast<LPCSTR>(start), &module) &&
            GetModuleFileNameA(module, path, MAX_PATH)) {
            const char* name = strrchr(path, '\\');
            text += std::string(", starts in ") + (name ? name + 1 : path);
        } else {
            text += ", starts in no loaded module";
        }
    }
    return "(" + text + ")";
}

} // namespace

// Keyed by handle value, so two results can be compared; a value closed and reused keeps its key,
// and only the text may differ.
std::map<HANDLE, std::string> DescribeHandles()
{
    std::map<HANDLE, std::string> handles;
    DWORD flags;
    for (ULONG_PTR value = 4; value < HANDLE_PROBE_END; value += 4) {
        HANDLE handle = reinterpret_cast<HANDLE>(value);
        // Fails for values that are not open handles, which skips the gaps.
        if (!GetHandleInformation(handle, &flags))
            continue;
        std::string type = QueryObjectText(handle, ObjectTypeInformation);
        std::string name = QueryObjectText(handle, ObjectNameInformation);
        std::string text = type.empty() ? "(type unknown)" : type;
        if (!name.empty())
            text += " " + name;
        if (type == "Thread")
            text += " " + DescribeThread(handle);
        handles[handle] = text;
    }
    return handles;
}

ProcessCounts MeasureProcess()
{
    ProcessCounts counts;
    counts.handles = CountHandles();
    counts.gdiObjects = CountGdiObjects();
    counts.userObjects = CountUserObjects();
    counts.privateBytes = PrivateBytes();
    return counts;
}
