// LumControlIfCmd: checks a command against what the driver takes and records
// it. Returns 0 when the command was taken, else a system error code.
#include "CommandRecord.h"
#include "PriorityList.h"
#include <cstdio>
#include <cstring>

namespace {

// Matches exactly one protocol bit, so a combination such as TCP with UDP (3) gives null. SetTable
// relies on this to reject entries that were not split by protocol.
const char* ProtocolName(uint32_t protocol)
{
    switch (protocol) {
    case COS_PROTO_TCP: return "TCP";
    case COS_PROTO_UDP: return "UDP";
    case COS_PROTO_IPX: return "IPX";
    default: return nullptr;
    }
}

std::string Describe(const CosTableRecord& record)
{
    char text[96];
    const char* protocol = ProtocolName(record.protocol);
    snprintf(text, sizeof text, " {%s %u-%u priority %u}", protocol ? protocol : "?", record.rangeStart,
             record.rangeEnd, record.priority);
    return text;
}

// Logs the reason and hands the code back, so a check can refuse and return in one statement.
int Refuse(const std::string& call, const char* why, int code)
{
    AppendLogLine(call + ": refused, " + why);
    return code;
}

// KR220CTL_REFUSE names a command ("SET_TABLE" or "SET_ENABLED") that this
// stand-in refuses whatever it holds, as a driver that is busy or broken does.
bool RefusedOnRequest(const char* command)
{
    char refused[32] = "";
    // A value too long for the buffer returns its needed size instead, which the length test
    // treats as no request.
    DWORD length = GetEnvironmentVariableA("KR220CTL_REFUSE", refused, sizeof refused);
    return length > 0 && length < sizeof refused && strcmp(refused, command) == 0;
}

int SetEnabled(const void* buffer, uint32_t length)
{
    // The length must be checked before the buffer is read as a 4-byte number.
    if (length != sizeof(int32_t))
        return Refuse("SET_ENABLED length " + std::to_string(length), "not 4 bytes", ERROR_INVALID_PARAMETER);
    int32_t value = *static_cast<const int32_t*>(buffer);
    std::string call = "SET_ENABLED " + std::to_string(value);
    if (value != 0 && value != 1)
        return Refuse(call, "neither 0 nor 1", ERROR_INVALID_DATA);
    // Asked-for refusals come after the real checks, so a bad value is still reported for its own
    // fault.
    if (RefusedOnRequest("SET_ENABLED"))
        return Refuse(call, "as KR220CTL_REFUSE asks", ERROR_GEN_FAILURE);
    RecordEnabled(value);
    AppendLogLine(call + ": accepted");
    return 0;
}

// A table is whole 16-byte records, at most 256, the last of them and only the
// last the terminator.
int SetTable(const void* buffer, uint32_t length)
{
    std::string call = "SET_TABLE length " + std::to_string(length);
    // Zero passes the remainder test, so it is excluded by name; otherwise the terminator would be
    // looked for at index -1.
    if (length == 0 || length % sizeof(CosTableRecord) != 0)
        return Refuse(call, "not whole 16-byte records", ERROR_INVALID_PARAMETER);
    int records = static_cast<int>(length / sizeof(CosTableRecord));
    if (records > COS_TABLE_RECORDS)
        return Refuse(call, "more than 256 records", ERROR_INVALID_PARAMETER);

    const auto* table = static_cast<const CosTableRecord*>(buffer);
    // 64 bytes are 4 records, so 3 entries and the terminator. A lone terminator of 16 bytes is a
    // valid empty table: the loop is skipped and 0 entries are recorded.
    int entries = records - 1;
    if (table[entries].protocol != COS_TABLE_END)
        return Refuse(call, "no terminator at its end", ERROR_INVALID_DATA);
    std::string described;
    for (int i = 0; i < entries; ++i) {
        const CosTableRecord& record = table[i];
        if (!ProtocolName(record.protocol))
            return Refuse(call, "an entry without exactly one protocol", ERROR_INVALID_DATA);
        // Start is bounded through end: it may not exceed end, and end may not exceed 65535.
        if (record.rangeStart > record.rangeEnd || record.rangeEnd > COS_PORT_MAX || record.priority > COS_PRIORITY_MAX)
            return Refuse(call, "an entry out of range", ERROR_INVALID_DATA);
        described += Describe(record);
    }
    if (RefusedOnRequest("SET_TABLE"))
        return Refuse(call, "as KR220CTL_REFUSE asks", ERROR_GEN_FAILURE);
    // Recording waits until every entry has passed, so a refused table leaves the last accepted
    // one in the registry.
    RecordTable(table, entries);
    AppendLogLine("SET_TABLE " + std::to_string(entries) + " entries" + described + ": accepted");
    return 0;
}

} // namespace

// Checks the arguments common to both commands, then passes the buffer to the command's own
// function, which validates, records and logs. The length is taken through a pointer but only read
// here.
extern "C" int __cdecl LumControlIfCmd(int32_t adapter, int32_t command, void* buffer, uint32_t* length,
                                       int32_t mode, int32_t reserved)
{
    // Nothing may be thrown back into the caller's module.
    try {
        // The null tests come before the switch because both commands dereference length there.
        if (adapter != -1 || mode != 2 || reserved != 0 || !buffer || !length)
            return Refuse("call", "unexpected arguments", ERROR_INVALID_PARAMETER);
        switch (command) {
        case COS_CMD_SET_ENABLED: return SetEnabled(buffer, *length);
        case COS_CMD_SET_TABLE: return SetTable(buffer, *length);
        default: return Refuse("command " + std::to_string(command), "unknown", ERROR_INVALID_FUNCTION);
        }
    } catch (...) {
        // Building the log strings can throw when memory runs out; whatever was thrown, the caller
        // gets this one code.
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}
