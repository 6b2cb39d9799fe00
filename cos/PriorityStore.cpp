#include "PriorityStore.h"
#include "PriorityList.h"
#include "RegistryKey.h"
#include <array>
#include <cstring>
#include <string>
#include <vector>

const char COS_KEY_PATH[] = "SOFTWARE\\Dravanta\\CoS";

namespace {

// A rule's stored values, in the order they are read and written.
std::array<std::pair<const char*, uint32_t*>, 5> StoredFields(PriorityEntry& rule)
{
    return { {
        { "Enabled", reinterpret_cast<uint32_t*>(&rule.enabled) },
        { "Protocol", &rule.protocol },
        { "RangeStart", &rule.rangeStart },
        { "RangeEnd", &rule.rangeEnd },
        { "Priority", reinterpret_cast<uint32_t*>(&rule.priority) },
    } };
}

// A field whose value is missing or unreadable keeps the 0 of a new rule.
void ReadStoredFields(HKEY cosKey, PriorityEntry& rule)
{
    CRegistryKey key;
    if (!key.Open(cosKey, rule.name))
        return;
    for (auto [name, field] : StoredFields(rule)) {
        DWORD value = 0;
        if (key.ReadDword(name, &value))
            *field = value;
    }
}

void AddBuiltInRules()
{
    for (const PriorityEntry* builtIn = BuiltInPriorities; builtIn->name[0]; ++builtIn) {
        if (!IsPriorityNameUsed(builtIn->name)) {
            LinkNewPriority(*builtIn);
            continue;
        }
        for (PriorityEntry* entry = PriorityList; entry; entry = entry->next) {
            if (strcmp(entry->name, builtIn->name) == 0) {
                entry->builtIn = 1;
                break;
            }
        }
    }
}

} // namespace

void LoadPriorities()
{
    CRegistryKey cos;
    if (!cos.Create(HKEY_LOCAL_MACHINE, COS_KEY_PATH))
        return;

    // A subkey whose name does not fit a rule name is skipped; the others load.
    for (const std::string& name : cos.SubkeyNames()) {
        if (name.size() >= COS_NAME_SIZE)
            continue;
        PriorityEntry rule = {};
        memcpy(rule.name, name.c_str(), name.size() + 1);
        ReadStoredFields(cos, rule);
        rule.builtIn = 0;
        LinkNewPriority(rule);
    }
    AddBuiltInRules();

    DWORD enabled = 0;
    if (cos.ReadDword("PriorityEnabled", &enabled))
        PriorityEnabled = static_cast<int32_t>(enabled);
}

bool StorePriorities()
{
    CRegistryKey cos;
    if (!cos.Create(HKEY_LOCAL_MACHINE, COS_KEY_PATH))
        return false;

    for (const std::string& name : cos.SubkeyNames())
        RegDeleteKeyA(cos, name.c_str());
    cos.WriteDword("PriorityEnabled", static_cast<DWORD>(PriorityEnabled));

    for (PriorityEntry* entry = PriorityList; entry; entry = entry->next) {
        CRegistryKey rule;
        if (!rule.Create(cos, entry->name))
            continue;
        for (auto [name, field] : StoredFields(*entry))
            rule.WriteDword(name, *field);
    }
    return true;
}
