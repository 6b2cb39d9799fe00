// What a fuzz target sets of the stand-in platform: the ANSI code page, the
// environment, the system's version, the process id, and the in-memory
// registry (its contents, whether the user may write it, and each change it
// is about to make, which the target may refuse).
#pragma once
#include <windows.h>
#include <functional>
#include <memory>
#include <string>

namespace standin {

// Back to the defaults: code page 1252, no environment variables, Windows 7,
// process 1000, an empty registry that the user may write, no gate, values
// listed in the order they were first written.
void Reset();

// The system's ANSI code page: 1252 (the default) or a double-byte one, 932,
// 936, 949 or 950. In a double-byte code page only IsDBCSLeadByte knows its
// lead bytes; the conversions to and from Unicode know 1252 only.
void SetAnsiCodePage(UINT codePage);

// A variable that ExpandEnvironmentStringsA replaces.
void SetEnvironmentVariable(const std::string& name, const std::string& value);

// The system GetVersionExA tells (Windows 7 unless told): its platform
// (VER_PLATFORM_WIN32_NT or VER_PLATFORM_WIN32_WINDOWS) and major version.
void SetWindowsVersion(DWORD platformId, DWORD majorVersion);

// The id GetCurrentProcessId gives, for code that runs as several processes.
void SetProcessId(DWORD id);

namespace registry {

// One change the registry is about to make, with the full path of the key
// it changes ("HKEY_LOCAL_MACHINE\SOFTWARE\...") in the ANSI code page.
struct Change {
    enum class Kind { SetValue, DeleteValue, CreateKey, DeleteKey } kind;
    std::string keyPath;   // the key whose value changes, or the key made or deleted
    std::string name;      // the value's name; empty for a key
};

// Called before every change; a result other than ERROR_SUCCESS refuses the
// change with that error, and nothing changes. Null: every change is made.
void SetChangeGate(std::function<LONG(const Change&)> gate);

// Whether the user may write HKEY_LOCAL_MACHINE: without the right, opening
// or creating a key there with any right to change it is ERROR_ACCESS_DENIED.
void SetWritable(bool writable);

// Values are listed (RegEnumValueA) in the order they were first written, as
// the registry happens to list them, or in the reverse order: the registry
// promises no order, so nothing may depend on it.
void SetValuesListedNewestFirst(bool newestFirst);

// The whole registry at one moment; Restore makes it so again. Handles
// opened before a Restore name keys that are no longer there.
class Snapshot {
public:
    struct Tree;
    std::shared_ptr<const Tree> tree;
};
Snapshot Save();
void Restore(const Snapshot& snapshot);

// Setting up what a test starts from, past the gate and the user's rights:
// the key at path under HKEY_LOCAL_MACHINE (made with the keys above it),
// with its name in Unicode, as no 8-bit call could make it.
bool PutKey(const std::wstring& path);
bool PutValue(const std::wstring& keyPath, const std::wstring& name, DWORD type, const std::string& data);

// How many changes were made since Reset, and how many times the values of
// a key were listed (RegEnumValueA asked for the first one).
unsigned long ChangeCount();
unsigned long ValueListingCount();

} // namespace registry
} // namespace standin
