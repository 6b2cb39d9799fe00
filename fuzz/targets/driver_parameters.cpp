// OK's driver parameters: every key of the driver family (found as the
// platform finds it) ends up holding exactly the parameter values of the
// rules, as the driver reads them (names ignoring case), beside its other
// values, untouched; the parameter stamps save reading a key only while it
// still holds what the last OK wrote, whatever the stored stamps say, and
// whatever an outside writer, a refused write or a cut-short OK did between.
//
// The input: a byte of flags (the platform in bits 0-1: Windows 7, NT 4.0,
// Windows 98, Windows 10; bit 2: prioritisation on; bit 3: a stored stamps
// value follows), a count of adapter keys (at most 6), each with its name, a
// byte of its kind (bit 0: of the driver's family; bit 1, on NT 4.0: the
// driver's own service key; bit 2: the section stored as binary), elsewhere
// than on NT 4.0 its InfSection text (after "ZRL58XX" for the family's), and
// up to 8 values (a name chosen or given, a type, the data); the stamps
// value's text; a count of rules (at most 16, as in rule_merge); the change
// of the first OK that is refused (0: none) and the one it is cut short at
// (0: none); then up to 4 outside changes, each an adapter, a value name, a
// byte of what is done (bit 0: to the stamps instead; bit 1: deleted, else
// written with the type in bits 2-4) and the data.
#include "ApplyPriorities.h"
#include "CosKeys.h"
#include "FuzzInput.h"
#include "FuzzRules.h"
#include "ParameterStamps.h"
#include "PriorityList.h"
#include "RegistryView.h"
#include "StandIn.h"
#include <cstring>
#include <set>

namespace {

const char NET_CLASS_KEY[] = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}";
const char WIN9X_NET_CLASS_KEY[] = "SYSTEM\\CurrentControlSet\\Services\\Class\\Net";
const char SERVICES_KEY[] = "SYSTEM\\CurrentControlSet\\Services";
const char PROGRAM_KEY[] = "SOFTWARE\\kr220dia";

// Value names a key may hold before: the parameters' own, in their case and
// in others, and values of the adapter that have nothing to do with them.
const char* const VALUE_NAMES[] = {
    "COSTCPStart00", "COSTCPEnd00", "COSTCPPriority00", "COSUDPStart00", "COSUDPEnd01", "COSIPXPriority02",
    "COSTCPStart07", "COSEnabled",  "DriverDesc",       "NetworkAddress", "xCOSUDPStart00",
};

struct Adapter {
    std::string path;   // under HKEY_LOCAL_MACHINE: its parameter key where it is the driver's
    bool isDriver;
};

// A value of the parameters' families: its name holds one of theirs, in
// their letter case (another case is someone else's value, and stays).
bool IsParameterName(const std::string& name)
{
    for (const char* family : { "COSTCP", "COSUDP", "COSIPX" }) {
        if (name.find(family) != std::string::npos)
            return true;
    }
    return false;
}

// The value as the platform's drivers read it.
StoredValue ParameterValue(const DriverParameter& parameter, const CosPlatform& platform)
{
    if (platform.IsOldNt())
        return { parameter.name, REG_DWORD, std::string(reinterpret_cast<const char*>(&parameter.value), 4) };
    std::string text = std::to_string(parameter.value);
    return { parameter.name, REG_SZ, std::string(text.c_str(), text.size() + 1) };
}

// The key holds the parameters, each of its own type and data, and of the
// parameters' names nothing else; its other values are as they were.
void CheckParameterKey(const std::string& path, const std::map<std::string, StoredValue>& before,
                       const std::vector<DriverParameter>& parameters, const CosPlatform& platform, const char* when)
{
    std::map<std::string, StoredValue> now = ReadKeyValues(path);
    std::set<std::string> written;
    for (const DriverParameter& parameter : parameters) {
        std::string folded = FoldedName(parameter.name);
        written.insert(folded);
        auto value = now.find(folded);
        StoredValue expected = ParameterValue(parameter, platform);
        FUZZ_CHECK(value != now.end() && value->second.type == expected.type && value->second.data == expected.data,
                   "%s: %s\\%s does not hold the parameter's value", when, path.c_str(), parameter.name.c_str());
    }
    for (const auto& [folded, value] : now) {
        if (written.count(folded))
            continue;
        FUZZ_CHECK(!IsParameterName(value.name), "%s: %s\\%s is a parameter no rule makes", when, path.c_str(),
                   value.name.c_str());
        auto old = before.find(folded);
        FUZZ_CHECK(old != before.end() && old->second == value, "%s: %s\\%s changed", when, path.c_str(),
                   value.name.c_str());
    }
    for (const auto& [folded, value] : before)
        FUZZ_CHECK(IsParameterName(value.name) || now.count(folded), "%s: %s\\%s went", when, path.c_str(),
                   value.name.c_str());
}

// One OK's writing of the parameters, as the apply does it.
CosFailures ApplyParameters(const CosPlatform& platform, const std::vector<DriverParameter>& parameters)
{
    CosFailures failures;
    CParameterStamps stamps;
    stamps.Load();
    for (const std::string& path : CosKeyPaths())
        WriteDriverParameters(path, platform, parameters, failures, &stamps);
    stamps.Store();
    return failures;
}

std::vector<Adapter> MakeAdapterKeys(CFuzzInput& input, const CosPlatform& platform)
{
    std::vector<Adapter> adapters;
    size_t count = input.Byte() % 7;
    for (size_t i = 0; i < count; ++i) {
        std::string name = input.Text();
        uint8_t kind = input.Byte();
        bool isDriver = kind & 1;
        if (name.empty() || name.find('\\') != std::string::npos || name.find('\0') != std::string::npos)
            name = "000" + std::to_string(i);
        Adapter adapter;
        if (platform.IsOldNt()) {
            // A driver instance service: the driver's name and more.
            name = (isDriver ? "zrl58xx" : (kind & 2 ? "zrl58xx" : "e1000")) + (isDriver ? name : "");
            adapter = { std::string(SERVICES_KEY) + "\\" + name + "\\Parameters", isDriver };
        } else {
            bool win9x = platform.platformId == VER_PLATFORM_WIN32_WINDOWS;
            const char* classKey = win9x ? WIN9X_NET_CLASS_KEY : NET_CLASS_KEY;
            std::string key = std::string(classKey) + "\\" + name;
            std::string section = isDriver ? "ZRL58XX" + input.Text() : input.Text();
            standin::registry::PutValue(Wide(key), L"InfSection", kind & 4 ? REG_BINARY : REG_SZ, section + '\0');
            // The family's section is "ZRL58XX" and anything; it is read into
            // 256 bytes, so a longer one is no family's.
            adapter = { key, section.compare(0, 7, "ZRL58XX") == 0 && section.size() < 256 };
        }
        standin::registry::PutKey(Wide(adapter.path));
        for (size_t values = input.Byte() % 9; values > 0; --values) {
            uint8_t choice = input.Byte();
            std::string valueName = choice < 2 * std::size(VALUE_NAMES)
                                        ? VALUE_NAMES[choice % std::size(VALUE_NAMES)]
                                        : input.Text();
            // A name in another letter case is the same value's.
            if (choice >= std::size(VALUE_NAMES) && choice < 2 * std::size(VALUE_NAMES))
                for (char& c : valueName)
                    c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
            // The calls of Win32 end a name at its NUL.
            valueName = valueName.substr(0, valueName.find('\0'));
            DWORD type = input.Byte() % 12;
            standin::registry::PutValue(Wide(adapter.path), Wide(valueName), type, input.Text());
        }
        // Two adapters of one name are one key, as the later one made it.
        bool known = false;
        for (Adapter& other : adapters) {
            if (FoldedName(other.path) == FoldedName(adapter.path)) {
                other.isDriver = adapter.isDriver;
                known = true;
            }
        }
        if (!known)
            adapters.push_back(adapter);
    }
    return adapters;
}

std::vector<DriverParameter> ParametersOf(CFuzzInput& input, int32_t enabled)
{
    CPriorityRules rules;
    for (size_t count = input.Byte() % 17; count > 0; --count) {
        rules.LinkNewPriority(RuleFrom(input, count));
    }
    PriorityEntry* driverForm = rules.NormalizedCopy();
    std::vector<DriverParameter> parameters = DriverParameters(driverForm, enabled);
    FreePriorityChain(driverForm);
    return parameters;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzInput input(data, size);
    standin::Reset();
    uint8_t flags = input.Byte();
    const CosPlatform PLATFORMS[] = { { VER_PLATFORM_WIN32_NT, 6 }, { VER_PLATFORM_WIN32_NT, 4 },
                                      { VER_PLATFORM_WIN32_WINDOWS, 4 }, { VER_PLATFORM_WIN32_NT, 10 } };
    CosPlatform platform = PLATFORMS[flags & 3];
    standin::SetWindowsVersion(platform.platformId, platform.majorVersion);
    standin::registry::PutKey(L"SOFTWARE\\Dravanta\\CoS");

    std::vector<Adapter> adapters = MakeAdapterKeys(input, platform);
    if (flags & 8)
        standin::registry::PutValue(Wide(PROGRAM_KEY), L"ParameterStamps", REG_MULTI_SZ, input.Text());
    std::vector<DriverParameter> parameters = ParametersOf(input, flags & 4 ? 1 : 0);

    // The driver's keys are found, every one of them, and only they.
    std::set<std::string> found;
    for (const std::string& path : CosKeyPaths())
        found.insert(FoldedName(path));
    for (const Adapter& adapter : adapters)
        FUZZ_CHECK(found.count(FoldedName(adapter.path)) == (adapter.isDriver ? 1u : 0u), "%s was %s",
                   adapter.path.c_str(), adapter.isDriver ? "not found" : "taken for the driver's");

    // The driver's keys by path, with their values before; the others'
    // keys must stay exactly as they are.
    std::map<std::string, std::map<std::string, StoredValue>> before, others;
    for (const Adapter& adapter : adapters)
        (adapter.isDriver ? before : others)[adapter.path] = ReadKeyValues(adapter.path);
    before["SOFTWARE\\Dravanta\\CoS"] = {};
    auto checkOthers = [&](const char* when) {
        for (const auto& [path, values] : others)
            FUZZ_CHECK(ReadKeyValues(path) == values, "%s: %s, no key of the driver's, changed", when, path.c_str());
    };

    // The first OK, with one change refused and cut short at another, as
    // the input says.
    unsigned long refused = input.Byte(), cut = input.Byte(), changes = 0;
    standin::registry::SetChangeGate([&](const standin::registry::Change&) -> LONG {
        ++changes;
        if ((cut && changes >= cut) || changes == refused)
            return ERROR_ACCESS_DENIED;
        return ERROR_SUCCESS;
    });
    CosFailures failures = ApplyParameters(platform, parameters);
    standin::registry::SetChangeGate(nullptr);
    if (failures.Empty() && !(cut && changes >= cut)) {
        for (const auto& [path, values] : before)
            CheckParameterKey(path, values, parameters, platform, "after an OK");
    }
    checkOthers("after an OK");

    // What others change meanwhile, in a key the OK wrote or in its stamps.
    for (size_t count = input.Byte() % 5; count > 0 && !adapters.empty(); --count) {
        const Adapter& adapter = adapters[input.Byte() % adapters.size()];
        std::string valueName = VALUE_NAMES[input.Byte() % std::size(VALUE_NAMES)];
        uint8_t change = input.Byte();
        std::string target = change & 1 ? PROGRAM_KEY : adapter.path;
        if (change & 1)
            valueName = "ParameterStamps";
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, target.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr) != ERROR_SUCCESS)
            continue;
        std::string value = input.Text();
        if (change & 2) {
            RegDeleteValueA(key, valueName.c_str());
        } else {
            RegSetValueExA(key, valueName.c_str(), 0, change >> 2 & 7, reinterpret_cast<const BYTE*>(value.data()),
                           static_cast<DWORD>(value.size()));
        }
        RegCloseKey(key);
        if (!adapter.isDriver)
            others[adapter.path] = ReadKeyValues(adapter.path);
    }
    for (const Adapter& adapter : adapters) {
        if (!adapter.isDriver)
            continue;
        // Values that others wrote between the OKs stay as the others left them.
        std::map<std::string, StoredValue> now = ReadKeyValues(adapter.path);
        for (auto& [folded, value] : now) {
            if (!IsParameterName(value.name))
                before[adapter.path][folded] = value;
        }
        for (auto old = before[adapter.path].begin(); old != before[adapter.path].end();) {
            auto kept = now.find(old->first);
            bool gone = !IsParameterName(old->second.name) &&
                        (kept == now.end() || IsParameterName(kept->second.name));
            old = gone ? before[adapter.path].erase(old) : ++old;
        }
    }

    // The next OK puts everything right, whatever came before.
    failures = ApplyParameters(platform, parameters);
    FUZZ_CHECK(failures.Empty(), "an OK with every write allowed failed: %s", failures.steps[0].what.c_str());
    for (const auto& [path, values] : before)
        CheckParameterKey(path, values, parameters, platform, "after the next OK");
    checkOthers("after the next OK");

    // And an OK after it has nothing to write, nor any key to read.
    unsigned long changesBefore = standin::registry::ChangeCount();
    unsigned long listingsBefore = standin::registry::ValueListingCount();
    failures = ApplyParameters(platform, parameters);
    FUZZ_CHECK(failures.Empty(), "an OK with every write allowed failed");
    FUZZ_CHECK(standin::registry::ChangeCount() == changesBefore, "an OK with nothing new made %lu changes",
               standin::registry::ChangeCount() - changesBefore);
    FUZZ_CHECK(standin::registry::ValueListingCount() == listingsBefore,
               "an OK with nothing new read %lu keys' values though their stamps held",
               standin::registry::ValueListingCount() - listingsBefore);
    for (const auto& [path, values] : before)
        CheckParameterKey(path, values, parameters, platform, "after an OK with nothing new");
    return 0;
}
