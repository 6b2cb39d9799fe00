// An in-memory registry that keeps the registry's documented rules: key and
// value names compare ignoring case (as the system upper-cases them); a key
// name is at most 255 characters and holds no backslash, a value name at most
// 16,383; a value keeps the type and the exact bytes it was written with,
// whatever they are; a missing key or value reads as ERROR_FILE_NOT_FOUND; a
// short buffer gets ERROR_MORE_DATA with the size needed; subkeys are listed
// in the order of their upper-cased names; a handle opened to read cannot
// write; a key with subkeys cannot be deleted alone; a change stamps the
// key's last write time (and, for a subkey made or deleted, its parent's).
// The 8-bit calls convert names through code page 1252; value data is kept
// as those calls write it.
#include "StandIn.h"
#include "StandInState.h"
#include "TextTables.h"
#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace standin::registry {
namespace {

const size_t MAX_KEY_NAME = 255;
const size_t MAX_VALUE_NAME = 16383;
const REGSAM CHANGE_RIGHTS = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER;

struct Value {
    std::wstring name;
    DWORD type;
    std::string data;
};

struct Key {
    std::wstring name;
    std::wstring path;                                       // full, from the root's name
    std::map<std::wstring, std::shared_ptr<Key>> subkeys;    // by upper-cased name: the listing order
    std::vector<Value> values;                               // in the order first written
    ULONGLONG lastWrite = 0;
    bool deleted = false;
};

struct Handle : HKEY__ {
    std::shared_ptr<Key> key;
    REGSAM access;
};

struct Registry {
    std::shared_ptr<Key> localMachine, currentUser;
    std::set<Handle*> handles;
    std::function<LONG(const Change&)> gate;
    bool writable = true;
    bool newestFirst = false;
    ULONGLONG clock = 0x01DD0000'00000000ull;   // a FILETIME in 2027
    unsigned long changes = 0;
    unsigned long valueListings = 0;
};

Registry& Reg()
{
    static Registry registry;
    return registry;
}

std::shared_ptr<Key> NewRoot(const wchar_t* name)
{
    auto root = std::make_shared<Key>();
    root->name = root->path = name;
    return root;
}

std::wstring Fold(const std::wstring& name)
{
    return UpperCase(name);
}

// The key a handle names, with the rights it was opened with; null for a
// handle that is not open.
std::shared_ptr<Key> Resolve(HKEY handle, REGSAM* access)
{
    Registry& reg = Reg();
    if (handle == HKEY_LOCAL_MACHINE || handle == HKEY_CURRENT_USER) {
        bool machine = handle == HKEY_LOCAL_MACHINE;
        *access = machine && !reg.writable ? KEY_READ : KEY_ALL_ACCESS;
        return machine ? reg.localMachine : reg.currentUser;
    }
    auto* open = static_cast<Handle*>(handle);
    if (!handle || !reg.handles.count(open))
        return nullptr;
    *access = open->access;
    return open->key;
}

// The key a call on this handle works on, as every call checks it: an open
// handle, a reserved argument left unset (where the call has one), a key not
// deleted since, and the rights needed (none for 0). The handle's rights go
// to access.
LONG UsableKey(HKEY handle, REGSAM needed, std::shared_ptr<Key>& key, REGSAM* access = nullptr,
               bool reservedSet = false)
{
    REGSAM rights = 0;
    key = Resolve(handle, &rights);
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (reservedSet)
        return ERROR_INVALID_PARAMETER;
    if (key->deleted)
        return ERROR_KEY_DELETED;
    if ((rights & needed) != needed)
        return ERROR_ACCESS_DENIED;
    if (access)
        *access = rights;
    return ERROR_SUCCESS;
}

FILETIME AsFileTime(ULONGLONG time)
{
    return { static_cast<DWORD>(time), static_cast<DWORD>(time >> 32) };
}

bool IsUnderLocalMachine(const Key& key)
{
    const std::wstring& root = Reg().localMachine->path;
    return key.path.compare(0, root.size(), root) == 0;
}

// Whether the user may open this key with these rights.
bool MayOpen(const Key& key, REGSAM access)
{
    return (access & CHANGE_RIGHTS) == 0 || Reg().writable || !IsUnderLocalMachine(key);
}

HKEY NewHandle(const std::shared_ptr<Key>& key, REGSAM access)
{
    auto* handle = new Handle();
    handle->key = key;
    handle->access = access;
    Reg().handles.insert(handle);
    return handle;
}

// Asks the gate; every change that it lets through stamps the clock.
LONG Admit(Change::Kind kind, const Key& key, const std::wstring& name)
{
    Registry& reg = Reg();
    if (reg.gate) {
        LONG refused = reg.gate({ kind, ToCodePage(key.path), ToCodePage(name) });
        if (refused != ERROR_SUCCESS)
            return refused;
    }
    Tick();
    ++reg.changes;
    return ERROR_SUCCESS;
}

// The names of a path, or false when it is no path: one that starts with a
// backslash, has an empty name inside, or a name longer than the limit.
LONG SplitPath(LPCSTR path, std::vector<std::wstring>& names)
{
    names.clear();
    if (!path || !*path)
        return ERROR_SUCCESS;
    std::wstring wide = FromCodePage(path);
    if (wide[0] == L'\\')
        return ERROR_BAD_PATHNAME;
    size_t at = 0;
    while (at <= wide.size()) {
        size_t end = wide.find(L'\\', at);
        if (end == std::wstring::npos)
            end = wide.size();
        std::wstring name = wide.substr(at, end - at);
        // A single backslash at the end names the key before it.
        if (name.empty() && end == wide.size() && !names.empty())
            break;
        if (name.empty())
            return ERROR_BAD_PATHNAME;
        if (name.size() > MAX_KEY_NAME)
            return ERROR_INVALID_PARAMETER;
        names.push_back(name);
        at = end + 1;
    }
    return ERROR_SUCCESS;
}

std::shared_ptr<Key> Child(const Key& key, const std::wstring& name)
{
    auto found = key.subkeys.find(Fold(name));
    return found == key.subkeys.end() ? nullptr : found->second;
}

Value* FindValue(Key& key, const std::wstring& name)
{
    std::wstring folded = Fold(name);
    for (Value& value : key.values) {
        if (Fold(value.name) == folded)
            return &value;
    }
    return nullptr;
}

// Gives the value of this name the type and data, keeping the letter case
// of the name it was first written with.
void StoreValue(Key& key, const std::wstring& name, DWORD type, const std::string& data)
{
    if (Value* value = FindValue(key, name))
        *value = { value->name, type, data };
    else
        key.values.push_back({ name, type, data });
}

std::wstring ValueName(LPCSTR name)
{
    return name ? FromCodePage(name) : std::wstring();
}

// The values in the order RegEnumValueA lists them.
std::vector<const Value*> Listed(const Key& key)
{
    std::vector<const Value*> listed;
    for (const Value& value : key.values)
        listed.push_back(&value);
    if (Reg().newestFirst)
        std::reverse(listed.begin(), listed.end());
    return listed;
}

// Writes a value's data as RegQueryValueExA and RegEnumValueA do.
LONG CopyData(const Value& value, LPDWORD type, LPBYTE data, LPDWORD size)
{
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    if (type)
        *type = value.type;
    if (!size)
        return ERROR_SUCCESS;
    DWORD room = *size;
    *size = static_cast<DWORD>(value.data.size());
    if (!data)
        return ERROR_SUCCESS;
    if (room < value.data.size())
        return ERROR_MORE_DATA;
    memcpy(data, value.data.data(), value.data.size());
    return ERROR_SUCCESS;
}

// Deletes a key and everything under it, the deepest keys first, each one
// a change of its own.
LONG DeleteKeyTree(Key& parent, std::shared_ptr<Key> key)
{
    while (!key->subkeys.empty()) {
        LONG result = DeleteKeyTree(*key, key->subkeys.begin()->second);
        if (result != ERROR_SUCCESS)
            return result;
    }
    LONG result = Admit(Change::Kind::DeleteKey, *key, L"");
    if (result != ERROR_SUCCESS)
        return result;
    key->deleted = true;
    parent.subkeys.erase(Fold(key->name));
    parent.lastWrite = Reg().clock;
    return ERROR_SUCCESS;
}

std::shared_ptr<Key> CopyTree(const Key& key)
{
    auto copy = std::make_shared<Key>(key);
    for (auto& [folded, subkey] : copy->subkeys)
        subkey = CopyTree(*subkey);
    return copy;
}

} // namespace

ULONGLONG Tick()
{
    return ++Reg().clock;
}

struct Snapshot::Tree {
    std::shared_ptr<Key> localMachine, currentUser;
};

void ResetRegistry()
{
    Registry& reg = Reg();
    for (Handle* handle : reg.handles)
        delete handle;
    reg = Registry();
    reg.localMachine = NewRoot(L"HKEY_LOCAL_MACHINE");
    reg.currentUser = NewRoot(L"HKEY_CURRENT_USER");
}

void SetChangeGate(std::function<LONG(const Change&)> gate)
{
    Reg().gate = std::move(gate);
}

void SetWritable(bool writable)
{
    Reg().writable = writable;
}

void SetValuesListedNewestFirst(bool newestFirst)
{
    Reg().newestFirst = newestFirst;
}

Snapshot Save()
{
    auto tree = std::make_shared<Snapshot::Tree>();
    tree->localMachine = CopyTree(*Reg().localMachine);
    tree->currentUser = CopyTree(*Reg().currentUser);
    return { tree };
}

void Restore(const Snapshot& snapshot)
{
    Registry& reg = Reg();
    for (Handle* handle : reg.handles)
        delete handle;
    reg.handles.clear();
    reg.localMachine = CopyTree(*snapshot.tree->localMachine);
    reg.currentUser = CopyTree(*snapshot.tree->currentUser);
}

namespace {

// The key at this path under HKEY_LOCAL_MACHINE, made with the keys above it
// where missing; null for a path with an empty or too long name.
std::shared_ptr<Key> MadeKey(const std::wstring& path)
{
    std::shared_ptr<Key> key = Reg().localMachine;
    size_t at = 0;
    while (at < path.size()) {
        size_t end = std::min(path.find(L'\\', at), path.size());
        std::wstring name = path.substr(at, end - at);
        if (name.empty() || name.size() > MAX_KEY_NAME)
            return nullptr;
        std::shared_ptr<Key> child = Child(*key, name);
        if (!child) {
            child = std::make_shared<Key>();
            child->name = name;
            child->path = key->path + L"\\" + name;
            child->lastWrite = Reg().clock;
            key->subkeys[Fold(name)] = child;
        }
        key = child;
        at = end + 1;
    }
    return key;
}

} // namespace

bool PutKey(const std::wstring& path)
{
    return MadeKey(path) != nullptr;
}

bool PutValue(const std::wstring& keyPath, const std::wstring& name, DWORD type, const std::string& data)
{
    std::shared_ptr<Key> key = MadeKey(keyPath);
    if (!key || name.size() > MAX_VALUE_NAME)
        return false;
    StoreValue(*key, name, type, data);
    return true;
}

unsigned long ChangeCount()
{
    return Reg().changes;
}

unsigned long ValueListingCount()
{
    return Reg().valueListings;
}

} // namespace standin::registry

using namespace standin;
using namespace standin::registry;

LONG RegOpenKeyExA(HKEY parent, LPCSTR subKey, DWORD, REGSAM access, PHKEY result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::shared_ptr<Key> key;
    if (LONG unusable = UsableKey(parent, 0, key))
        return unusable;
    std::vector<std::wstring> names;
    if (LONG bad = SplitPath(subKey, names))
        return bad;
    for (const std::wstring& name : names) {
        key = Child(*key, name);
        if (!key)
            return ERROR_FILE_NOT_FOUND;
    }
    if (!MayOpen(*key, access))
        return ERROR_ACCESS_DENIED;
    *result = NewHandle(key, access);
    return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY parent, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM access, LPSECURITY_ATTRIBUTES,
                     PHKEY result, LPDWORD disposition)
{
    if (!result || !subKey)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    REGSAM parentAccess = 0;
    std::shared_ptr<Key> key;
    if (LONG unusable = UsableKey(parent, 0, key, &parentAccess))
        return unusable;
    std::vector<std::wstring> names;
    if (LONG bad = SplitPath(subKey, names))
        return bad;
    bool created = false;
    bool mayCreateHere = (parentAccess & KEY_CREATE_SUB_KEY) != 0;
    for (const std::wstring& name : names) {
        std::shared_ptr<Key> child = Child(*key, name);
        if (!child) {
            if (!mayCreateHere || !MayOpen(*key, KEY_CREATE_SUB_KEY))
                return ERROR_ACCESS_DENIED;
            auto made = std::make_shared<Key>();
            made->name = name;
            made->path = key->path + L"\\" + name;
            if (LONG refused = Admit(Change::Kind::CreateKey, *made, L""))
                return refused;
            made->lastWrite = key->lastWrite = Reg().clock;
            key->subkeys[Fold(name)] = made;
            child = made;
            created = true;
        }
        key = child;
        // The keys further down are made by this call as their owner.
        mayCreateHere = true;
    }
    if (!MayOpen(*key, access))
        return ERROR_ACCESS_DENIED;
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = NewHandle(key, access);
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY handle)
{
    if (handle == HKEY_LOCAL_MACHINE || handle == HKEY_CURRENT_USER)
        return ERROR_SUCCESS;
    auto* open = static_cast<Handle*>(handle);
    if (!Reg().handles.erase(open))
        return ERROR_INVALID_HANDLE;
    delete open;
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY handle, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size)
{
    std::shared_ptr<Key> key;
    if (LONG unusable = UsableKey(handle, KEY_QUERY_VALUE, key, nullptr, reserved != nullptr))
        return unusable;
    Value* value = FindValue(*key, ValueName(valueName));
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    return CopyData(*value, type, data, size);
}

LONG RegSetValueExA(HKEY handle, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    std::shared_ptr<Key> key;
    if (LONG unusable = UsableKey(handle, KEY_SET_VALUE, key))
        return unusable;
    std::wstring name = ValueName(valueName);
    if (name.size() > MAX_VALUE_NAME || (size && !data))
        return ERROR_INVALID_PARAMETER;
    if (LONG refused = Admit(Change::Kind::SetValue, *key, name))
        return refused;
    StoreValue(*key, name, type, std::string(reinterpret_cast<const char*>(data), data ? size : 0));
    key->lastWrite = Reg().clock;
    return ERROR_SUCCESS;
}

LONG RegDeleteValueA(HKEY handle, LPCSTR valueName)
{
    std::shared_ptr<Key> key;
    if (LONG unusable = UsableKey(handle, KEY_SET_VALUE, key))
        return unusable;
    std::wstring name = ValueName(valueName);
    Value* value = FindValue(*key, name);
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    if (LONG refused = Admit(Change::Kind::DeleteValue, *key, value->name))
        return refused;
    key->values.erase(key->values.begin() + (value - key->values.data()));
    key->lastWrite = Reg().clock;
    return ERROR_SUCCESS;
}

namespace {

// The subkey a delete names, opened with the rights the delete needs.
LONG FindSubkeyToDelete(HKEY handle, LPCSTR subKey, std::shared_ptr<Key>& parent, std::shared_ptr<Key>& key)
{
    if (LONG unusable = UsableKey(handle, 0, key))
        return unusable;
    std::vector<std::wstring> names;
    if (LONG bad = SplitPath(subKey, names))
        return bad;
    parent = nullptr;
    for (const std::wstring& name : names) {
        parent = key;
        key = Child(*key, name);
        if (!key)
            return ERROR_FILE_NOT_FOUND;
    }
    if (!MayOpen(*key, DELETE))
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

} // namespace

LONG RegDeleteKeyA(HKEY handle, LPCSTR subKey)
{
    if (!subKey || !*subKey)
        return ERROR_INVALID_PARAMETER;
    std::shared_ptr<Key> parent, key;
    if (LONG result = FindSubkeyToDelete(handle, subKey, parent, key))
        return result;
    if (!key->subkeys.empty())
        return ERROR_ACCESS_DENIED;
    return DeleteKeyTree(*parent, key);
}

// With a subkey, that subkey and everything under it; without one, the
// key's subkeys and values, the key itself staying.
LONG RegDeleteTreeA(HKEY handle, LPCSTR subKey)
{
    std::shared_ptr<Key> parent, key;
    if (LONG result = FindSubkeyToDelete(handle, subKey, parent, key))
        return result;
    if (parent)
        return DeleteKeyTree(*parent, key);
    while (!key->subkeys.empty()) {
        if (LONG result = DeleteKeyTree(*key, key->subkeys.begin()->second))
            return result;
    }
    while (!key->values.empty()) {
        if (LONG refused = Admit(Change::Kind::DeleteValue, *key, key->values.back().name))
            return refused;
        key->values.pop_back();
        key->lastWrite = Reg().clock;
    }
    return ERROR_SUCCESS;
}

namespace {

template <class Char>
LONG EnumKey(HKEY handle, DWORD index, Char* name, LPDWORD nameSize, PFILETIME lastWrite)
{
    std::shared_ptr<Key> key;
    if (LONG unusable = UsableKey(handle, KEY_ENUMERATE_SUB_KEYS, key))
        return unusable;
    if (!name || !nameSize)
        return ERROR_INVALID_PARAMETER;
    if (index >= key->subkeys.size())
        return ERROR_NO_MORE_ITEMS;
    auto entry = key->subkeys.begin();
    std::advance(entry, index);
    std::basic_string<Char> text;
    if constexpr (sizeof(Char) == 1)
        text = ToCodePage(entry->second->name);
    else
        text = entry->second->name;
    if (*nameSize < text.size() + 1)
        return ERROR_MORE_DATA;
    std::copy(text.begin(), text.end(), name);
    name[text.size()] = 0;
    *nameSize = static_cast<DWORD>(text.size());
    if (lastWrite)
        *lastWrite = AsFileTime(entry->second->lastWrite);
    return ERROR_SUCCESS;
}

} // namespace

LONG RegEnumKeyExA(HKEY handle, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved, LPSTR, LPDWORD,
                   PFILETIME lastWrite)
{
    return reserved ? ERROR_INVALID_PARAMETER : EnumKey(handle, index, name, nameSize, lastWrite);
}

LONG RegEnumKeyExW(HKEY handle, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD reserved, LPWSTR, LPDWORD,
                   PFILETIME lastWrite)
{
    return reserved ? ERROR_INVALID_PARAMETER : EnumKey(handle, index, name, nameSize, lastWrite);
}

LONG RegEnumValueA(HKEY handle, DWORD index, LPSTR valueName, LPDWORD valueNameSize, LPDWORD reserved, LPDWORD type,
                   LPBYTE data, LPDWORD dataSize)
{
    std::shared_ptr<Key> key;
    if (LONG unusable = UsableKey(handle, KEY_QUERY_VALUE, key))
        return unusable;
    if (reserved || !valueName || !valueNameSize || (data && !dataSize))
        return ERROR_INVALID_PARAMETER;
    if (index == 0)
        ++Reg().valueListings;
    std::vector<const Value*> listed = Listed(*key);
    if (index >= listed.size())
        return ERROR_NO_MORE_ITEMS;
    const Value& value = *listed[index];
    std::string name = ToCodePage(value.name);
    if (*valueNameSize < name.size() + 1)
        return ERROR_MORE_DATA;
    if (data && *dataSize < value.data.size()) {
        *dataSize = static_cast<DWORD>(value.data.size());
        return ERROR_MORE_DATA;
    }
    memcpy(valueName, name.c_str(), name.size() + 1);
    *valueNameSize = static_cast<DWORD>(name.size());
    return CopyData(value, type, data, dataSize);
}

LONG RegQueryInfoKeyA(HKEY handle, LPSTR className, LPDWORD classSize, LPDWORD reserved, LPDWORD subKeys,
                      LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength,
                      LPDWORD maxValueLength, LPDWORD securityDescriptorSize, PFILETIME lastWrite)
{
    std::shared_ptr<Key> key;
    if (LONG unusable = UsableKey(handle, KEY_QUERY_VALUE, key, nullptr, reserved != nullptr))
        return unusable;
    if (className && classSize && *classSize)
        className[0] = '\0';
    if (classSize)
        *classSize = 0;
    if (subKeys)
        *subKeys = static_cast<DWORD>(key->subkeys.size());
    if (maxSubKeyLength) {
        size_t longest = 0;
        for (const auto& [folded, subkey] : key->subkeys)
            longest = std::max(longest, subkey->name.size());
        *maxSubKeyLength = static_cast<DWORD>(longest);
    }
    if (maxClassLength)
        *maxClassLength = 0;
    if (values)
        *values = static_cast<DWORD>(key->values.size());
    size_t longestName = 0, largestData = 0;
    for (const Value& value : key->values) {
        longestName = std::max(longestName, value.name.size());
        largestData = std::max(largestData, value.data.size());
    }
    if (maxValueNameLength)
        *maxValueNameLength = static_cast<DWORD>(longestName);
    if (maxValueLength)
        *maxValueLength = static_cast<DWORD>(largestData);
    if (securityDescriptorSize)
        *securityDescriptorSize = 0;
    if (lastWrite)
        *lastWrite = AsFileTime(key->lastWrite);
    return ERROR_SUCCESS;
}
