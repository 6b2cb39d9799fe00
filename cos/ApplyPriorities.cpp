#include "ApplyPriorities.h"
#include "PriorityList.h"
#include "PriorityStore.h"
#include "RegistryKey.h"
#include <cstdio>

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

void WriteNumber(const CRegistryKey& key, const std::string& name, int32_t value, const CosPlatform& platform)
{
    if (platform.IsOldNt())
        key.WriteDword(name.c_str(), static_cast<DWORD>(value));
    else
        key.WriteString(name.c_str(), std::to_string(value));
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

void WriteDriverParameters(const std::string& path, const CosPlatform& platform)
{
    CRegistryKey key;
    if (!key.Create(HKEY_LOCAL_MACHINE, path.c_str()))
        return;
    for (const std::string& name : key.ValueNames()) {
        if (IsParameterValue(name))
            RegDeleteValueA(key, name.c_str());
    }

    ParameterNames families[] = {
        { COS_PROTO_TCP, "COSTCPStart", "COSTCPEnd", "COSTCPPriority", 0 },
        { COS_PROTO_UDP, "COSUDPStart", "COSUDPEnd", "COSUDPPriority", 0 },
        { COS_PROTO_IPX, "COSIPXStart", "COSIPXEnd", "COSIPXPriority", 0 },
    };
    for (PriorityEntry* entry = PriorityList; entry; entry = entry->next) {
        for (ParameterNames& names : families) {
            if (entry->protocol != names.protocol)
                continue;
            int number = names.count++;
            WriteNumber(key, NumberedName(names.start, number), static_cast<int32_t>(entry->rangeStart), platform);
            WriteNumber(key, NumberedName(names.end, number), static_cast<int32_t>(entry->rangeEnd), platform);
            WriteNumber(key, NumberedName(names.priority, number), entry->priority, platform);
        }
    }
    WriteNumber(key, "COSEnabled", PriorityEnabled ? 1 : 0, platform);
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
