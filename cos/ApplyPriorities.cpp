#include "ApplyPriorities.h"
#include "ParameterStamps.h"
#include "PriorityStore.h"
#include "RegistryKey.h"
#include <cstdio>
#include <map>
#include <set>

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

std::vector<CosTableRecord> BuildCosTable(const PriorityEntry* driverForm)
{
    std::vector<CosTableRecord> table;
    for (const PriorityEntry* entry = driverForm; entry && table.size() < COS_TABLE_RECORDS - 1; entry = entry->next)
        table.push_back({ entry->protocol, entry->rangeStart, entry->rangeEnd, static_cast<uint32_t>(entry->priority) });
    table.push_back({ COS_TABLE_END, 0, 0, 0 });
    return table;
}

size_t DriverEntryCount(const CPriorityRules& rules)
{
    PriorityEntry* driverForm = rules.NormalizedCopy();
    size_t count = 0;
    for (const PriorityEntry* entry = driverForm; entry; entry = entry->next)
        ++count;
    FreePriorityChain(driverForm);
    return count;
}

std::vector<DriverParameter> DriverParameters(const PriorityEntry* driverForm, int32_t priorityEnabled)
{
    ParameterNames families[] = {
        { COS_PROTO_TCP, "COSTCPStart", "COSTCPEnd", "COSTCPPriority", 0 },
        { COS_PROTO_UDP, "COSUDPStart", "COSUDPEnd", "COSUDPPriority", 0 },
        { COS_PROTO_IPX, "COSIPXStart", "COSIPXEnd", "COSIPXPriority", 0 },
    };
    std::vector<DriverParameter> parameters;
    for (const PriorityEntry* entry = driverForm; entry; entry = entry->next) {
        for (ParameterNames& names : families) {
            if (entry->protocol != names.protocol)
                continue;
            int number = names.count++;
            parameters.push_back({ NumberedName(names.start, number), static_cast<int32_t>(entry->rangeStart) });
            parameters.push_back({ NumberedName(names.end, number), static_cast<int32_t>(entry->rangeEnd) });
            parameters.push_back({ NumberedName(names.priority, number), entry->priority });
        }
    }
    parameters.push_back({ "COSEnabled", priorityEnabled ? 1 : 0 });
    return parameters;
}

void WriteDriverParameters(const std::string& path, const CosPlatform& platform,
                           const std::vector<DriverParameter>& parameters, CosFailures& failures,
                           CParameterStamps* stamps)
{
    CRegistryKey key;
    if (!key.Create(HKEY_LOCAL_MACHINE, path.c_str())) {
        failures.Add("open the key HKEY_LOCAL_MACHINE\\" + path, static_cast<DWORD>(key.LastResult()));
        return;
    }
    ULONGLONG digest = DigestOf(parameters, platform);
    if (stamps && stamps->Holds(path, key, digest))
        return;
    std::map<std::string, CRegistryKey::Value> before = key.Values();

    // Every parameter value of an earlier apply goes, and every new one is
    // there afterwards. A value written again is overwritten rather than
    // deleted first, and one that already holds its data is left alone: the
    // result is the same, with far fewer registry calls.
    std::set<std::string> written;
    for (const DriverParameter& parameter : parameters)
        written.insert(parameter.name);
    // The first refusal's reason is the one told: later writes may succeed.
    LONG refusal = ERROR_SUCCESS;
    auto noteRefusal = [&] {
        if (refusal == ERROR_SUCCESS)
            refusal = key.LastResult();
    };
    for (const auto& [name, value] : before) {
        if (IsParameterValue(name) && !written.count(name) && !key.DeleteValue(name.c_str()))
            noteRefusal();
    }
    for (const DriverParameter& parameter : parameters) {
        CRegistryKey::Value value = ParameterValue(parameter.value, platform);
        auto old = before.find(parameter.name);
        if (old != before.end() && old->second.type == value.type && old->second.data == value.data)
            continue;
        if (!key.WriteValue(parameter.name.c_str(), value.type, value.data))
            noteRefusal();
    }
    bool whole = refusal == ERROR_SUCCESS;
    if (!whole)
        failures.Add("write the driver parameters into HKEY_LOCAL_MACHINE\\" + path, static_cast<DWORD>(refusal));
    if (stamps && whole)
        stamps->Note(path, key, digest);
    else if (stamps)
        stamps->Forget(path);
}

namespace {

// Every key is read and compared only when its stamp does not show its values.
void WriteEveryParameterKey(const CosPlatform& platform, const std::vector<DriverParameter>& parameters,
                            CosFailures& failures)
{
    CParameterStamps stamps;
    stamps.Load();
    for (const std::string& path : CosKeyPaths())
        WriteDriverParameters(path, platform, parameters, failures, &stamps);
    stamps.Store();
}

void NoteRefusal(int result, const char* what, CosFailures& failures)
{
    if (result != 0)
        failures.Add(what, static_cast<DWORD>(result));
}

} // namespace

CosFailures ApplyPriorities(CPriorityRules& rules)
{
    CosFailures failures;
    CDriverControl driver;
    PriorityEntry* driverForm = nullptr;
    if (rules.PageShown() && rules.CanStore()) {
        // Prioritisation stays off while the parameters change.
        NoteRefusal(driver.SetEnabled(false), "switch prioritisation off in the driver", failures);
        CosPlatform platform = CosPlatform::Current();
        failures.stored = StorePriorities(rules, failures);
        driverForm = rules.NormalizedCopy();
        std::vector<DriverParameter> parameters = DriverParameters(driverForm, rules.Enabled());
        WriteEveryParameterKey(platform, parameters, failures);
    } else if (rules.PageShown()) {
        // A user who may not change the rules saw them unchangeable: the
        // driver gets them as they are stored, never an empty table.
        driverForm = rules.NormalizedCopy();
    }
    // Where the user saw the rules, a missing control library is told:
    // the rules may be stored, but the driver does not have them.
    if (rules.PageShown() && !driver.IsLoaded())
        failures.Add(std::string("load the driver's control library ") + DRIVER_CONTROL_LIBRARY, driver.LoadError());
    std::vector<CosTableRecord> table = BuildCosTable(driverForm);
    for (const PriorityEntry* entry = driverForm; entry; entry = entry->next)
        ++failures.ruleEntries;
    failures.givenEntries = table.size() - 1;   // without the terminator
    FreePriorityChain(driverForm);
    int tableResult = driver.SetTable(table.data(), static_cast<int>(table.size()));
    NoteRefusal(tableResult, "give the priority rules to the driver", failures);
    failures.tableRefused = tableResult != 0;

    // A driver that refused the rules is left with prioritisation off.
    bool on = rules.Enabled() != 0 && !failures.tableRefused;
    NoteRefusal(driver.SetEnabled(on), on ? "switch prioritisation on in the driver" : "switch prioritisation off in the driver",
                failures);
    return failures;
}
