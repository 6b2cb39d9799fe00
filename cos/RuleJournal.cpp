#include "RuleJournal.h"
#include <algorithm>
#include <cstdio>
#include <cstring>

const char* const STORED_FIELD_NAMES[STORED_FIELDS] = { "Enabled", "Protocol", "RangeStart", "RangeEnd", "Priority" };

namespace {

// A staged entry is a value of the CoS key named "StagedRule", then when it
// was staged: the time, the process and the process's count, in fixed-width
// hexadecimal. Older versions named theirs "StagedRule0", "StagedRule1", ...;
// those count as staged before any of today's. The data is the rule's five
// values, then its name with the NUL. No driver parameter is named so.
const char STAGED_PREFIX[] = "StagedRule";
const size_t PREFIX_LENGTH = sizeof STAGED_PREFIX - 1;
const size_t FIELDS_SIZE = sizeof(RuleFields::values);
const size_t OLD_COUNT_DIGITS = 9;

std::string StagedValueName(const StagedOrder& order)
{
    char suffix[40];
    snprintf(suffix, sizeof suffix, "%08lX%08lX-%08lX-%08lX", static_cast<unsigned long>(order.time >> 32),
             static_cast<unsigned long>(order.time & 0xFFFFFFFFu), static_cast<unsigned long>(order.process),
             static_cast<unsigned long>(order.count));
    return STAGED_PREFIX + std::string(suffix);
}

bool ParseHex(const std::string& text, size_t at, size_t digits, ULONGLONG* value)
{
    if (at + digits > text.size())
        return false;
    *value = 0;
    for (size_t i = at; i < at + digits; ++i) {
        char c = text[i];
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0)
            return false;
        *value = *value * 16 + static_cast<ULONGLONG>(digit);
    }
    return true;
}

// When the entry named so was staged; false for a value that is no entry.
bool ParseStagedValueName(const std::string& valueName, StagedOrder& order)
{
    if (valueName.compare(0, PREFIX_LENGTH, STAGED_PREFIX) != 0)
        return false;
    std::string suffix = valueName.substr(PREFIX_LENGTH);
    if (!suffix.empty() && suffix.size() <= OLD_COUNT_DIGITS &&
        std::all_of(suffix.begin(), suffix.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        order = { 0, 0, static_cast<DWORD>(strtoul(suffix.c_str(), nullptr, 10)) };
        return true;
    }
    ULONGLONG time = 0, process = 0, count = 0;
    if (suffix.size() != 34 || suffix[16] != '-' || suffix[25] != '-' || !ParseHex(suffix, 0, 16, &time) ||
        !ParseHex(suffix, 17, 8, &process) || !ParseHex(suffix, 26, 8, &count))
        return false;
    order = { time, static_cast<DWORD>(process), static_cast<DWORD>(count) };
    return true;
}

// A new order for this process, later than every one it gave before.
StagedOrder NextOrder()
{
    static ULONGLONG lastTime = 0;
    static DWORD count = 0;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULONGLONG time = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    lastTime = std::max(lastTime, time);
    return { lastTime, GetCurrentProcessId(), ++count };
}

std::string StagedData(const std::string& name, const RuleFields& fields)
{
    std::string data(reinterpret_cast<const char*>(fields.values), FIELDS_SIZE);
    data.append(name.c_str(), name.size() + 1);
    return data;
}

// A staged value's rule: only one the page could have stored.
bool DecodeStagedData(const CRegistryKey::Value& value, std::string& name, RuleFields& fields)
{
    const std::string& data = value.data;
    if (value.type != REG_BINARY || data.size() < FIELDS_SIZE + 2 || data.back() != '\0')
        return false;
    std::string decoded(data, FIELDS_SIZE, data.size() - FIELDS_SIZE - 1);
    RuleFields decodedFields;
    memcpy(decodedFields.values, data.data(), FIELDS_SIZE);
    if (decoded.find('\0') != std::string::npos || !IsValidRuleName(decoded) || !IsLoadableRule(decodedFields))
        return false;
    name = decoded;
    fields = decodedFields;
    return true;
}

enum class Written { Whole, Nothing, Partly };

// Writes the five values into the rule's subkey. Nothing means the subkey is
// as it was: one that this call made and could not fill is removed again.
Written WriteRuleSubkey(const CRegistryKey& cos, const std::string& name, const RuleFields& fields, LONG* error)
{
    CRegistryKey key;
    bool createdNew = false;
    if (!key.Create(cos, name.c_str(), &createdNew)) {
        *error = key.LastResult();
        return Written::Nothing;
    }
    for (int i = 0; i < STORED_FIELDS; ++i) {
        if (key.WriteDword(STORED_FIELD_NAMES[i], fields.values[i]))
            continue;
        *error = key.LastResult();
        if (i > 0)
            return Written::Partly;
        key.Close();
        return !createdNew || cos.DeleteSubkeyTree(name.c_str()) ? Written::Nothing : Written::Partly;
    }
    return Written::Whole;
}

} // namespace

bool IsLoadableRule(const RuleFields& fields)
{
    uint32_t enabled = fields.values[0], protocol = fields.values[1], start = fields.values[2],
             end = fields.values[3], priority = fields.values[4];
    return enabled <= 1 && (protocol & ~COS_PROTO_ALL) == 0 && start <= COS_PORT_MAX && end <= COS_PORT_MAX &&
           start <= end && priority <= COS_PRIORITY_MAX;
}

bool IsValidRuleName(const std::string& name)
{
    if (name.empty() || name.size() >= static_cast<size_t>(COS_NAME_SIZE) || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return false;
    std::string roundTrip;
    return ToCodePage(FromCodePage(name.c_str()), roundTrip) && roundTrip == name;
}

bool StagedOrder::operator<(const StagedOrder& other) const
{
    if (time != other.time)
        return time < other.time;
    if (process != other.process)
        return process < other.process;
    return count < other.count;
}

std::vector<StagedRule>& CRuleJournal::Entries()
{
    if (m_read)
        return m_entries;
    m_read = true;
    for (const auto& [valueName, value] : m_cos.Values()) {
        StagedRule entry;
        if (ParseStagedValueName(valueName, entry.order) && DecodeStagedData(value, entry.name, entry.fields)) {
            entry.valueName = valueName;
            m_entries.push_back(entry);
        }
    }
    std::sort(m_entries.begin(), m_entries.end(),
              [](const StagedRule& a, const StagedRule& b) { return a.order < b.order; });
    return m_entries;
}

std::map<std::wstring, StagedRule> CRuleJournal::Pending()
{
    std::map<std::wstring, StagedRule> pending;
    for (const StagedRule& entry : Entries())
        pending[FoldedSubkeyName(entry.name.c_str())] = entry;   // oldest first: the newest stays
    return pending;
}

void CRuleJournal::RetireUpTo(const std::wstring& foldedName, const StagedOrder& order)
{
    std::vector<StagedRule>& entries = Entries();
    for (auto entry = entries.begin(); entry != entries.end();) {
        bool retired = !(order < entry->order) && FoldedSubkeyName(entry->name.c_str()) == foldedName &&
                       m_cos.DeleteValue(entry->valueName.c_str());
        entry = retired ? entries.erase(entry) : entry + 1;
    }
}

bool CRuleJournal::StoreWhole(const std::string& name, const RuleFields& fields, CosFailures& failures)
{
    const std::string what = "store the rule \"" + name + "\"";
    Entries();   // read before this entry is staged, so it is listed once
    const StagedOrder order = NextOrder();
    const std::string staged = StagedValueName(order);
    if (!m_cos.WriteValue(staged.c_str(), REG_BINARY, StagedData(name, fields))) {
        failures.Add(what, static_cast<DWORD>(m_cos.LastResult()));
        return false;
    }
    m_entries.push_back({ staged, order, name, fields });
    LONG error = ERROR_SUCCESS;
    Written written = WriteRuleSubkey(m_cos, name, fields, &error);
    if (written != Written::Whole)
        failures.Add(what, static_cast<DWORD>(error));
    if (written == Written::Whole)
        RetireUpTo(FoldedSubkeyName(name.c_str()), order);
    else if (written == Written::Nothing && m_cos.DeleteValue(staged.c_str()))
        m_entries.pop_back();
    // What is half-written stays staged, for the next load to finish.
    return written == Written::Whole;
}

void CRuleJournal::RetireRemovedRule(const std::string& name)
{
    RetireUpTo(FoldedSubkeyName(name.c_str()), NextOrder());
}

void CRuleJournal::FinishPending()
{
    const std::map<std::wstring, StagedRule> pending = Pending();
    for (const auto& [foldedName, entry] : pending) {
        LONG error = ERROR_SUCCESS;
        if (WriteRuleSubkey(m_cos, entry.name, entry.fields, &error) == Written::Whole)
            RetireUpTo(foldedName, entry.order);
    }
}
