#include "ApplyPriorities.h"
#include "PriorityList.h"
#include "PriorityStore.h"
#include "RegistryKey.h"
#include <cstdio>
#include <map>
#include <set>

int g_showPriority = 0;

namespace {

// The value name prefixes of one protocol, and its count of entries in the key.
struct ParameterNames {
    uint32_t protocol;
    const char* start;
    const char* end;
    const char* priority;
    int count;
};

bool IsParameterValue(const std::string& name)
{
    for (const char* family : { "COSIPX", "COSUDP", "COSTCP" }) {
        if (name.find(family) != std::string::npos)
            return true;
    }
    return false;
}

std::string NumberedName(const char* prefix, int number)
{
    char name[128];
    snprintf(name, sizeof name, "%s%02d", prefix, number);
    return name;
}

// A number as the platform's drivers read it: a REG_DWORD on NT 4.0 and
// earlier, else decimal text with its NUL.
CRegistryKey::Value ParameterValue(int32_t number, const CosPlatform& platform)
{
    if (platform.IsOldNt())
        return { REG_DWORD, std::string(reinterpret_cast<const char*>(&number), sizeof number) };
    std::string text = std::to_string(number);
    return { REG_SZ, std::string(text.c_str(), text.size() + 1) };
}

} // namespace

std::vector<CosTableRecord> BuildCosTable()
{
    std::vector<CosTableRecord> table;
    for (PriorityEntry* entry = PriorityList; entry && table.size() < COS_TABLE_RECORDS - 1; entry = entry->next)
        table.push_back({ entry->protocol, entry->rangeStart, entry->rangeEnd, static_cast<uint32_t>(entry->priority) });
    table.push_back({ COS_TABLE_END, 0, 0, 0 });
    return table;
}

std::vector<DriverParameter> DriverParameters()
{
    ParameterNames families[] = {
        { COS_PROTO_TCP, "COSTCPStart", "COSTCPEnd", "COSTCPPriority", 0 },
        { COS_PROTO_UDP, "COSUDPStart", "COSUDPEnd", "COSUDPPriority", 0 },
        { COS_PROTO_IPX, "COSIPXStart", "COSIPXEnd", "COSIPXPriority", 0 },
    };
    std::vector<DriverParameter> parameters;
    for (PriorityEntry* entry = PriorityList; entry; entry = entry->next) {
        for (ParameterNames& names : families) {
            if (entry->protocol != names.protocol)
                continue;
            int number = names.count++;
            parameters.push_back({ NumberedName(names.start, number), static_cast<int32_t>(entry->rangeStart) });
            parameters.push_back({ NumberedName(names.end, number), static_cast<int32_t>(entry->rangeEnd) });
            parameters.push_back({ NumberedName(names.priority, number), entry->priority });
        }
    }
    parameters.push_back({ "COSEnabled", PriorityEnabled ? 1 : 0 });
    return parameters;
}

void WriteDriverParameters(const std::string& path, const CosPlatform& platform)
{
    CRegistryKey key;
    if (!key.Create(HKEY_LOCAL_MACHINE, path.c_str()))
        return;
    std::vector<DriverParameter> parameters = DriverParameters();
    std::map<std::string, CRegistryKey::Value> before = key.Values();

    // Every parameter value of an earlier apply goes, and every new one is
    // there afterwards. A value written again is overwritten rather than
    // deleted first, and one that already holds its data is left alone: the
    // result is the same, with far fewer registry calls.
    std::set<std::string> written;
    for (const DriverParameter& parameter : parameters)
        written.insert(parameter.name);
    for (const auto& [name, value] : before) {
        if (IsParameterValue(name) && !written.count(name))
            RegDeleteValueA(key, name.c_str());
    }

    for (const DriverParameter& parameter : parameters) {
        CRegistryKey::Value value = ParameterValue(parameter.value, platform);
        auto old = before.find(parameter.name);
        if (old != before.end() && old->second.type == value.type && old->second.data == value.data)
            continue;
        RegSetValueExA(key, parameter.name.c_str(), 0, value.type, reinterpret_cast<const BYTE*>(value.data.data()),
                       static_cast<DWORD>(value.data.size()));
    }
}

void ApplyPriorities()
{
    CDriverControl driver;
    if (g_showPriority) {
        // Prioritisation stays off while the parameters change.
        driver.SetEnabled(false);
        CosPlatform platform = CosPlatform::Current();
        StorePriorities();
        NormalizePriorities();
        for (int index = 0;; ++index) {
            std::string path = GetCosKeyPath(index);
            if (path.empty())
                break;
            WriteDriverParameters(path, platform);
        }
    }
    std::vector<CosTableRecord> table = BuildCosTable();
    driver.SetTable(table.data(), static_cast<int>(table.size()));
    FreePriorities();
    driver.SetEnabled(PriorityEnabled != 0);
}
