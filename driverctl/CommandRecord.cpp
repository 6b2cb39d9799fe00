/*
 * Keeps accepted settings as values under one registry key and appends lines to an optional log
 * file; failures are dropped silently, as no function here returns a result.
 */
#include "CommandRecord.h"
#include <cstdio>
#include <cstdlib>

const char DRIVER_RECORD_KEY[] = "SOFTWARE\\kr220ctl";

namespace {

void WriteValue(const char* name, DWORD type, const void* data, DWORD size)
{
    HKEY key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, DRIVER_RECORD_KEY, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
}

} // namespace

void RecordTable(const CosTableRecord* records, int entries)
{
    DWORD count = static_cast<DWORD>(entries);
    // The terminator is stored but not counted: for 3 entries, Table holds 4 records and
    // TableEntries is 3.
    WriteValue("Table", REG_BINARY, records, static_cast<DWORD>(sizeof(CosTableRecord) * (count + 1)));
    WriteValue("TableEntries", REG_DWORD, &count, sizeof count);
}

void RecordEnabled(int32_t value)
{
    WriteValue("Enabled", REG_DWORD, &value, sizeof value);
}

void AppendLogLine(const std::string& line)
{
    char path[MAX_PATH];
    DWORD length = GetEnvironmentVariableA("KR220CTL_LOG", path, sizeof path);
    // The length is 0 when the variable is unset, and at least the buffer size when the path does
    // not fit.
    if (length == 0 || length >= sizeof path)
        return;
    if (FILE* log = fopen(path, "a")) {
        fprintf(log, "%s\n", line.c_str());
        fclose(log);
    }
}
