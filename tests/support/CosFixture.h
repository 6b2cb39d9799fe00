// A fixture for tests of the rules' store and of applying them: a fresh CoS
// key, a fresh record of the stand-in driver and its log file, and the rules
// of one opening, before and after each test.
#pragma once
#include "ApplyPriorities.h"
#include "PriorityList.h"
#include "PriorityStore.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <map>

// A registry value as read back: its type and its data as text (a REG_DWORD
// as its decimal number, a REG_SZ as its text).
struct RegValue {
    DWORD type;
    std::string data;
    bool operator==(const RegValue&) const = default;
};
std::ostream& operator<<(std::ostream& out, const RegValue& value);

// Every value of HKLM\path, by name; those whose name contains filter only.
std::map<std::string, RegValue> ReadValues(const std::string& path, const std::string& filter = "");
// The names of the subkeys of HKLM\path.
std::vector<std::string> ReadSubkeys(const std::string& path);
// Writes one value at HKLM\path, creating the key.
void SetDwordAt(const std::string& path, const char* name, DWORD value);
void SetStringAt(const std::string& path, const char* name, const std::string& value);
// Makes the CoS key anew as a volatile key, under which no lasting subkey
// can be created: a registry that refuses the rules' writes. True when made.
bool MakeVolatileCosKey();
// The last write time of HKLM\path; 0 when the key cannot be read.
ULONGLONG LastWriteTime(const std::string& path);
// True when a rule of exactly this name (byte for byte) is in the rules' list.
bool HasRuleNamed(const CPriorityRules& rules, const char* name);
// A rule record as the page makes it.
PriorityEntry Rule(const char* name, uint32_t protocol, uint32_t start, uint32_t end, int32_t priority, int32_t enabled);
// The first rule of exactly this name in the list, or null.
PriorityEntry* FindRule(CPriorityRules& rules, const char* name);
// Stores a rule subkey under the CoS key.
void StoreRule(const std::string& name, DWORD enabled, DWORD protocol, DWORD start, DWORD end, DWORD priority);

// Gives HKLM\path a security descriptor that grants everyone read access
// only, as a standard user sees HKLM (and the right to change it back, for
// the clean-up); the key's own descriptor comes back when the object goes.
class ReadOnlyKey {
public:
    explicit ReadOnlyKey(const std::string& path);
    ~ReadOnlyKey();
    ReadOnlyKey(const ReadOnlyKey&) = delete;
    ReadOnlyKey& operator=(const ReadOnlyKey&) = delete;
    bool Applied() const { return m_applied; }

private:
    std::string m_path;
    std::vector<BYTE> m_saved;
    bool m_applied = false;
};

// The lines the stand-in driver wrote to its log file.
std::vector<std::string> DriverLogLines();
// The table the stand-in driver accepted last, as "protocol start end priority" rows.
std::vector<std::string> DriverTable();
// The switch the stand-in driver accepted last; -1 when none.
int DriverEnabled();

class CosFixture : public ::testing::Test {
protected:
    CosFixture();
    ~CosFixture() override;

    CPriorityRules m_rules;
    ScratchRegistryKey m_cosKey;
    ScratchRegistryKey m_programKey;   // where OK keeps what it last wrote
    ScratchRegistryKey m_driverRecord;
    std::string m_logFile;
};
