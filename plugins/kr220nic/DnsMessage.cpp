#include "DnsMessage.h"

namespace {

const size_t HEADER_SIZE = 12;
const uint16_t TYPE_NS = 2;
const uint16_t CLASS_IN = 1;
const uint16_t FLAG_REPLY = 0x8000;
const uint16_t OPCODE_MASK = 0x7800;
const uint16_t FLAG_RECURSION_DESIRED = 0x0100;
const uint16_t RCODE_MASK = 0x000F;
const uint16_t RCODE_SERVFAIL = 2;
const uint16_t RCODE_REFUSED = 5;
const size_t MAX_NAME_LENGTH = 255;
const uint8_t POINTER_MARK = 0xC0;

// A cursor over the received bytes that never reads past them.
class CReader {
public:
    CReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool Read16(uint16_t& value)
    {
        if (m_size - m_at < 2)
            return false;
        value = static_cast<uint16_t>(m_data[m_at] << 8 | m_data[m_at + 1]);
        m_at += 2;
        return true;
    }
    bool Skip(size_t count)
    {
        if (m_size - m_at < count)
            return false;
        m_at += count;
        return true;
    }
    // Steps over a name, following compression pointers only backwards,
    // so that a loop cannot be followed; true when the name is whole and
    // no longer than the system allows. rootOnly asks that it be the root.
    bool SkipName(bool rootOnly = false)
    {
        size_t at = m_at;
        size_t end = 0;   // where the cursor goes after the name: past its first pointer or its end
        size_t length = 0;
        while (true) {
            if (at >= m_size)
                return false;
            uint8_t label = m_data[at];
            if ((label & POINTER_MARK) == POINTER_MARK) {
                if (at + 1 >= m_size)
                    return false;
                size_t target = static_cast<size_t>(label & ~POINTER_MARK) << 8 | m_data[at + 1];
                if (end == 0)
                    end = at + 2;
                if (target >= at)
                    return false;   // forwards or onto itself: a loop or garbage
                at = target;
                continue;
            }
            if (label & POINTER_MARK)
                return false;   // label types 01 and 10 are not in use
            if (label == 0) {
                m_at = end ? end : at + 1;
                return !rootOnly || length == 0;
            }
            length += label + 1u;
            if (length > MAX_NAME_LENGTH || m_size - at - 1 < label)
                return false;
            at += label + 1u;
        }
    }
    bool AtEnd() const { return m_at == m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

bool SkipRecords(CReader& reader, uint16_t count)
{
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t type, klass, ttlHigh, ttlLow, dataLength;
        if (!reader.SkipName() || !reader.Read16(type) || !reader.Read16(klass) || !reader.Read16(ttlHigh) ||
            !reader.Read16(ttlLow) || !reader.Read16(dataLength) || !reader.Skip(dataLength))
            return false;
    }
    return true;
}

} // namespace

std::vector<uint8_t> RootNameServerQuery(uint16_t id)
{
    return {
        static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id), FLAG_RECURSION_DESIRED >> 8, 0,
        0, 1,   // one question
        0, 0, 0, 0, 0, 0,
        0,      // the root's name
        0, TYPE_NS, 0, CLASS_IN,
    };
}

DnsReply ReadDnsReply(const uint8_t* data, size_t size, uint16_t id)
{
    if (!data || size < HEADER_SIZE)
        return DnsReply::NotAnAnswer;
    CReader reader(data, size);
    uint16_t replyId, flags, questions, answers, authorities, additionals;
    reader.Read16(replyId);
    reader.Read16(flags);
    reader.Read16(questions);
    reader.Read16(answers);
    reader.Read16(authorities);
    reader.Read16(additionals);
    if (replyId != id || !(flags & FLAG_REPLY) || (flags & OPCODE_MASK) != 0 || questions != 1)
        return DnsReply::NotAnAnswer;
    uint16_t type, klass;
    if (!reader.SkipName(true) || !reader.Read16(type) || !reader.Read16(klass) || type != TYPE_NS ||
        klass != CLASS_IN)
        return DnsReply::NotAnAnswer;
    if (!SkipRecords(reader, answers) || !SkipRecords(reader, authorities) || !SkipRecords(reader, additionals) ||
        !reader.AtEnd())
        return DnsReply::NotAnAnswer;
    uint16_t rcode = flags & RCODE_MASK;
    return rcode == RCODE_SERVFAIL || rcode == RCODE_REFUSED ? DnsReply::Refused : DnsReply::Answered;
}
