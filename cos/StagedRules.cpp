/*
 * Packs a rule into a single binary value of the CoS key before its subkey is touched, and unpacks
 * what is left there on a later load. StoreRuleWhole stages, writes the subkey, then drops the
 * staged value. FinishStagedRules completes leftovers through the same WriteRuleSubkey, while
 * ReadStagedRules just reports them and writes nothing. What passes from one call to the next lies
 * in the registry.
 */
#include "StagedRules.h"
#include <cstring>

const char* const STORED_FIELD_NAMES[STORED_FIELDS] = { "Enabled", "Protocol", "RangeStart", "RangeEnd", "Priority" };

namespace {

// Values of the CoS key named like this hold a staged rule: its five values,
// then its name with the NUL. No driver parameter is named so.
const char STAGED_PREFIX[] = "StagedRule";
const size_t FIELDS_SIZE = sizeof(RuleFields::values);

std::string StagedValueName(int slot)
{
    return STAGED_PREFIX + std::to_string(slot);
}

// A rule named Web gives 24 bytes: 20 for the five values, then three letters and the NUL.
std::string StagedData(const std::string& name, const RuleFields& fields)
{
    std::string data(reinterpret_cast<const char*>(fields.values), FIELDS_SIZE);
    data.append(name.c_str(), name.size() + 1);
    return data;
}

// A staged value's rule; false for data that is none.
bool ParseStagedData(const std::string& data, std::string& name, RuleFields& fields)
{
    // The shortest valid data is 22 bytes: the values, one letter and the NUL. The closing NUL is
    // checked before the name is read as a C string.
    if (data.size() < FIELDS_SIZE + 2 || data.back() != '\0')
        return false;
    name = data.c_str() + FIELDS_SIZE;
    // A NUL inside the name makes it shorter than the data's length implies, so such data is
    // refused.
    if (name.empty() || name.size() != data.size() - FIELDS_SIZE - 1)
        return false;
    memcpy(fields.values, data.data(), FIELDS_SIZE);
    return true;
}

bool IsStagedValueName(const std::string& name)
{
    return name.compare(0, strlen(STAGED_PREFIX), STAGED_PREFIX) == 0;
}

enum class Written { Whole, Nothing, Partly };

Written WriteRuleSubkey(const CRegistryKey& cos, const std::string& name, const RuleFields& fields, LONG* error)
{
    CRegistryKey key;
    if (!key.Create(cos, name.c_str())) {
        *error = key.LastResult();
        return Written::Nothing;
    }
    for (int i = 0; i < STORED_FIELDS; ++i) {
        if (!key.WriteDword(STORED_FIELD_NAMES[i], fields.values[i])) {
            *error = key.LastResult();
            // A failure at the first value leaves the old five in place; from the second on, old
            // and new are mixed.
            return i == 0 ? Written::Nothing : Written::Partly;
        }
    }
    return Written::Whole;
}

} // namespace

bool StoreRuleWhole(const CRegistryKey& cos, int slot, const std::string& name, const RuleFields& fields,
                    CosFailures& failures)
{
    const std::string what = "store the rule \"" + name + "\"";
    const std::string staged = StagedValueName(slot);
    // Without a staged copy the subkey is left untouched, because a write cut short could not be
    // completed later.
    if (!cos.WriteValue(staged.c_str(), REG_BINARY, StagedData(name, fields))) {
        failures.Add(what, static_cast<DWORD>(cos.LastResult()));
        return false;
    }
    LONG error = ERROR_SUCCESS;
    Written written = WriteRuleSubkey(cos, name, fields, &error);
    if (written != Written::Whole)
        failures.Add(what, static_cast<DWORD>(error));
    // What is half-written stays staged, for the next load to finish.
    if (written != Written::Partly)
        cos.DeleteValue(staged.c_str());
    return written == Written::Whole;
}

std::map<std::string, RuleFields> ReadStagedRules(const CRegistryKey& cos)
{
    std::map<std::string, RuleFields> rules;
    for (const auto& [valueName, value] : cos.Values()) {
        std::string name;
        RuleFields fields;
        if (IsStagedValueName(valueName) && value.type == REG_BINARY && ParseStagedData(value.data, name, fields))
            rules[name] = fields;
    }
    return rules;
}

void FinishStagedRules(const CRegistryKey& cos)
{
    // Values() returns a copy, so deleting values in the loop does not disturb the walk.
    for (const auto& [valueName, value] : cos.Values()) {
        if (!IsStagedValueName(valueName))
            continue;
        std::string name;
        RuleFields fields;
        LONG error = ERROR_SUCCESS;
        bool isRule = value.type == REG_BINARY && ParseStagedData(value.data, name, fields);
        // A rule that cannot be finished now stays staged for a later load.
        if (!isRule || WriteRuleSubkey(cos, name, fields, &error) == Written::Whole)
            cos.DeleteValue(valueName.c_str());
    }
}
