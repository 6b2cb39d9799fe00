#include "CosFixture.h"
#include <cstring>
#include <sddl.h>
#include <cstdio>
#include <fstream>

std::ostream& operator<<(std::ostream& out, const RegValue& value)
{
    return out << (value.type == REG_DWORD ? "REG_DWORD " : value.type == REG_SZ ? "REG_SZ " : "type ")
               << value.data;
}

PriorityEntry Rule(const char* name, uint32_t protocol, uint32_t start, uint32_t end, int32_t priority, int32_t enabled)
{
    PriorityEntry entry = {};
    strcpy(entry.name, name);
    entry.protocol = protocol;
    entry.rangeStart = start;
    entry.rangeEnd = end;
    entry.priority = priority;
    entry.enabled = enabled;
    return entry;
}

PriorityEntry* FindRule(CPriorityRules& rules, const char* name)
{
    for (PriorityEntry* entry = rules.Entries(); entry; entry = entry->next) {
        if (strcmp(entry->name, name) == 0)
            return entry;
    }
    return nullptr;
}

// Returns the values whose name contains filter, with case respected; an empty filter matches
// every name.
std::map<std::string, RegValue> ReadValues(const std::string& path, const std::string& filter)
{
    std::map<std::string, RegValue> values;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return values;
    for (DWORD index = 0;; ++index) {
        char name[256];
        BYTE data[512];
        // Both lengths are overwritten by each call, so they are set anew in every round. One byte
        // of data is held back so that the zero added below fits even after 511 bytes.
        DWORD nameLength = sizeof name, dataSize = sizeof data - 1, type = 0;
        if (RegEnumValueA(key, index, name, &nameLength, nullptr, &type, data, &dataSize) != ERROR_SUCCESS)
            break;
        if (std::string(name).find(filter) == std::string::npos)
            continue;
        std::string text;
        if (type == REG_DWORD) {
            DWORD number;
            memcpy(&number, data, sizeof number);
            text = std::to_string(number);
        } else {
            // The registry may hold a string without its closing zero, so one is added before the
            // bytes are read as text.
            data[dataSize] = 0;
            text = reinterpret_cast<const char*>(data);
        }
        values[name] = { type, text };
    }
    RegCloseKey(key);
    return values;
}

// Lists one level only; the keys below a subkey are not visited.
std::vector<std::string> ReadSubkeys(const std::string& path)
{
    std::vector<std::string> names;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return names;
    char name[256];
    for (DWORD index = 0; RegEnumKeyA(key, index, name, sizeof name) == ERROR_SUCCESS; ++index)
        names.push_back(name);
    RegCloseKey(key);
    return names;
}

void SetDwordAt(const std::string& path, const char* name, DWORD value)
{
    HKEY key;
    // This opens the key if it exists and creates it otherwise, with any missing parents. On
    // failure nothing is written and the caller is not told.
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

void SetStringAt(const std::string& path, const char* name, const std::string& value)
{
    HKEY key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    // The size counts the closing zero, as REG_SZ data should include it.
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
}

bool MakeVolatileCosKey()
{
    // The volatile option takes effect only when a key is created; an existing key would just be
    // opened and stay permanent. So the old one is removed first, with all its rules.
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, COS_KEY_PATH);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, COS_KEY_PATH);
    HKEY cos;
    // Windows refuses a permanent subkey below a volatile key, so a program that creates a rule
    // here in the ordinary way gets an error. The same holds for StoreRule.
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, COS_KEY_PATH, 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &cos, nullptr) != ERROR_SUCCESS)
        return false;
    RegCloseKey(cos);
    return true;
}

ULONGLONG LastWriteTime(const std::string& path)
{
    HKEY key;
    FILETIME time = {};
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
        RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         &time);
        RegCloseKey(key);
    }
    // The high half is widened before the shift, since moving a 32-bit value by 32 is undefined.
    // The result counts units of 100 ns, and is 0 if the key cannot be opened.
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

void StoreRule(const std::string& name, DWORD enabled, DWORD protocol, DWORD start, DWORD end, DWORD priority)
{
    std::string path = std::string(COS_KEY_PATH) + "\\" + name;
    // The first write creates the rule's subkey if needed. Each value is a separate write, so a
    // reader in between could see an incomplete rule.
    SetDwordAt(path, "Enabled", enabled);
    SetDwordAt(path, "Protocol", protocol);
    SetDwordAt(path, "RangeStart", start);
    SetDwordAt(path, "RangeEnd", end);
    SetDwordAt(path, "Priority", priority);
}

ReadOnlyKey::ReadOnlyKey(const std::string& path) : m_path(path)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, READ_CONTROL | WRITE_DAC, &key) != ERROR_SUCCESS)
        return;
    DWORD size = 0;
    // Called without a buffer, this only reports the size needed to save the present access list.
    RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, nullptr, &size);
    m_saved.resize(size);
    PSECURITY_DESCRIPTOR readOnly = nullptr;
    // The old list must be saved before the new one is set. The new list lets everyone read the
    // key, and its second entry keeps the right to change the list, without which the destructor
    // could not restore it.
    if (size > 0 && RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, m_saved.data(), &size) == ERROR_SUCCESS &&
        ConvertStringSecurityDescriptorToSecurityDescriptorA("D:P(A;CI;KR;;;WD)(A;;WD;;;WD)", SDDL_REVISION_1,
                                                             &readOnly, nullptr)) {
        m_applied = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, readOnly) == ERROR_SUCCESS;
        LocalFree(readOnly);
    }
    RegCloseKey(key);
}

ReadOnlyKey::~ReadOnlyKey()
{
    HKEY key;
    // If the list was never replaced there is nothing to put back, and m_saved may not hold a
    // usable descriptor.
    if (!m_applied || RegOpenKeyExA(HKEY_LOCAL_MACHINE, m_path.c_str(), 0, WRITE_DAC, &key) != ERROR_SUCCESS)
        return;
    RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, m_saved.data());
    RegCloseKey(key);
}

namespace {
// Lets the free function DriverLogLines find the log without a fixture object.
std::string g_logFile;
}

std::vector<std::string> DriverLogLines()
{
    std::vector<std::string> lines;
    std::ifstream in(g_logFile);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> DriverTable()
{
    std::vector<std::string> rows;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\kr220ctl", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return rows;
    std::vector<uint32_t> table(4 * 256);
    DWORD size = static_cast<DWORD>(table.size() * 4);
    if (RegQueryValueExA(key, "Table", nullptr, nullptr, reinterpret_cast<BYTE*>(table.data()), &size) == ERROR_SUCCESS) {
        // After the query, size is the number of bytes stored. With 32 bytes there are 8 numbers
        // and so two rows; an incomplete row at the end is left out.
        for (DWORD i = 0; i + 4 <= size / 4; i += 4) {
            char row[80];
            snprintf(row, sizeof row, "%u %u %u %u", table[i], table[i + 1], table[i + 2], table[i + 3]);
            // A row that starts with 0xFFFFFFFF is reported as "end" without its other numbers,
            // and reading continues with any rows behind it.
            rows.push_back(table[i] == 0xFFFFFFFFu ? "end" : row);
        }
    }
    RegCloseKey(key);
    return rows;
}

int DriverEnabled()
{
    std::map<std::string, RegValue> values = ReadValues("SOFTWARE\\kr220ctl", "Enabled");
    // The filter also lets through longer names that contain "Enabled", so the exact name is
    // looked up here. The result is -1 when it is absent, which differs from a stored 0.
    auto found = values.find("Enabled");
    return found == values.end() ? -1 : std::stoi(found->second.data);
}

CosFixture::CosFixture()
    : m_cosKey(COS_KEY_PATH), m_programKey("SOFTWARE\\" + ProgramBaseName()), m_driverRecord("SOFTWARE\\kr220ctl")
{
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    m_logFile = std::string(folder) + "kr220ctl_" + ProgramBaseName() + ".log";
    // An old log is removed so that lines from an earlier test are not taken for this one's.
    DeleteFileA(m_logFile.c_str());
    g_logFile = m_logFile;
    // Processes started after this point inherit the variable along with the rest of the
    // environment.
    SetEnvironmentVariableA("KR220CTL_LOG", m_logFile.c_str());
}

CosFixture::~CosFixture()
{
    SetEnvironmentVariableA("KR220CTL_LOG", nullptr);
    DeleteFileA(m_logFile.c_str());
}

bool HasRuleNamed(const CPriorityRules& rules, const char* name)
{
    for (const PriorityEntry* entry = rules.Entries(); entry; entry = entry->next) {
        // The comparison respects case, and an empty list gives false.
        if (strcmp(entry->name, name) == 0)
            return true;
    }
    return false;
}
