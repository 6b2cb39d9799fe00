// KR220NIC.DLL's DNS query and its strict reading of replies: a reply counts
// only when it is whole and answers our query; nothing past the received
// bytes is read (each reply sits at the very end of its own heap block).
#include "DnsMessage.h"
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The two bytes differ, so an id written or read in the wrong byte order fails the tests.
const uint16_t ID = 0x4B52;

using Bytes = std::vector<uint8_t>;

// Builds the 12-byte DNS header, each 16-bit field with its high byte first. The counts are
// written as given and not checked against what follows, which lets the cases below claim records
// they do not carry.
Bytes Header(uint16_t id, uint16_t flags, uint16_t questions, uint16_t answers, uint16_t authorities = 0,
             uint16_t additionals = 0)
{
    return { static_cast<uint8_t>(id >> 8),          static_cast<uint8_t>(id),
             static_cast<uint8_t>(flags >> 8),       static_cast<uint8_t>(flags),
             static_cast<uint8_t>(questions >> 8),   static_cast<uint8_t>(questions),
             static_cast<uint8_t>(answers >> 8),     static_cast<uint8_t>(answers),
             static_cast<uint8_t>(authorities >> 8), static_cast<uint8_t>(authorities),
             static_cast<uint8_t>(additionals >> 8), static_cast<uint8_t>(additionals) };
}

// The left operand is a copy, so joining pieces leaves the shared constants unchanged.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The root name is a single zero byte, followed by type 2 (NS) and class 1 (IN). Placed after the
// header, the question starts at offset 12 and the first answer at 17; the compression pointers in
// the cases rely on these offsets.
const Bytes ROOT_NS_QUESTION = { 0, 0, 2, 0, 1 };
// One NS record of the root: "a.root-servers.net", its name written whole.
const Bytes ROOT_NS_RECORD = Bytes { 0, 0, 2, 0, 1, 0, 0, 0x0E, 0x10, 0, 20 } +
                             Bytes { 1, 'a', 12, 'r', 'o', 'o', 't', '-', 's', 'e', 'r', 'v', 'e', 'r', 's',
                                     3, 'n', 'e', 't', 0 };
const uint16_t REPLY = 0x8180;   // reply, recursion desired and available, NOERROR

// Reads data from a block of exactly its size, so that a read past it
// touches memory the block does not own.
DnsReply Read(const Bytes& data)
{
    std::unique_ptr<uint8_t[]> exact(new uint8_t[data.size() ? data.size() : 1]);
    // An empty reply is passed as null with length 0, and memcpy is skipped because an empty
    // vector's data() may be null.
    if (!data.empty())
        memcpy(exact.get(), data.data(), data.size());
    return ReadDnsReply(data.empty() ? nullptr : exact.get(), data.size(), ID);
}

} // namespace

TEST(DnsMessage, TheQueryAsksForTheRootZonesNameServers)
{
    // The id, flags 0x0100 (recursion desired), a count of one question and three zero counts come
    // first, then the same five bytes as ROOT_NS_QUESTION: 17 bytes in all. The extra parentheses
    // keep the macro from splitting the list at its commas.
    EXPECT_EQ((Bytes { 0x4B, 0x52, 0x01, 0x00, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1 }), RootNameServerQuery(ID));
}

TEST(DnsMessage, OnlyAWholeReplyToOurQueryCounts)
{
    // The length is 12 + 5 + 31 = 48 bytes. Cases below cut this reply to 11 bytes, one short of a
    // header, take 3 of its 20 data bytes away, or add one byte at the end.
    const Bytes answered = Header(ID, REPLY, 1, 1) + ROOT_NS_QUESTION + ROOT_NS_RECORD;
    // An answer whose own name is 305 bytes: longer than any name may be.
    Bytes longName = Header(ID, REPLY, 1, 1) + ROOT_NS_QUESTION;
    // Each turn adds a length byte and 60 characters, 61 bytes in all. Four labels make 244, still
    // within 255; the fifth goes past it.
    for (int label = 0; label < 5; ++label) {
        longName.push_back(60);
        longName.insert(longName.end(), 60, 'x');
    }
    // A closing zero, type, class, time to live and an empty data field complete the record, so
    // the name's length is the only thing left to reject.
    longName = longName + Bytes { 0, 0, 2, 0, 1, 0, 0, 0, 1, 0, 0 };

    // The low four flag bits hold the result code: 3 (no such name) still counts as Answered,
    // while 2 and 5 give Refused. A pointer keeps its target in the low 14 bits: 0xC0, 17 at
    // offset 17 names itself, and with the label "a" before it the pointer sits at 19 and leads
    // back to 17 for ever. 0xFF, 0xFF means offset 16383, far past the end. 0x41 has the top bits
    // 01, neither a plain label nor a pointer.
    struct Case {
        const char* what;
        Bytes reply;
        DnsReply expected;
    } cases[] = {
        { "an answer", answered, DnsReply::Answered },
        { "no such name, with nothing after the question", Header(ID, 0x8183, 1, 0) + ROOT_NS_QUESTION,
          DnsReply::Answered },
        { "an answer whose name points back to the question's",
          Header(ID, REPLY, 1, 1) + ROOT_NS_QUESTION + Bytes { 0xC0, 12, 0, 2, 0, 1, 0, 0, 0, 1, 0, 2, 0xC0, 12 },
          DnsReply::Answered },
        { "REFUSED", Header(ID, 0x8185, 1, 0) + ROOT_NS_QUESTION, DnsReply::Refused },
        { "SERVFAIL", Header(ID, 0x8182, 1, 0) + ROOT_NS_QUESTION, DnsReply::Refused },
        { "nothing", Bytes(), DnsReply::NotAnAnswer },
        { "shorter than a header", Bytes(answered.begin(), answered.begin() + 11), DnsReply::NotAnAnswer },
        { "a header alone", Header(ID, REPLY, 1, 0), DnsReply::NotAnAnswer },
        { "another id", Header(ID + 1, REPLY, 1, 1) + ROOT_NS_QUESTION + ROOT_NS_RECORD, DnsReply::NotAnAnswer },
        { "a query, not a reply", Header(ID, 0x0100, 1, 0) + ROOT_NS_QUESTION, DnsReply::NotAnAnswer },
        { "another opcode", Header(ID, 0x8900, 1, 0) + ROOT_NS_QUESTION, DnsReply::NotAnAnswer },
        { "no question", Header(ID, REPLY, 0, 0), DnsReply::NotAnAnswer },
        { "another question", Header(ID, REPLY, 1, 0) + Bytes { 3, 'c', 'o', 'm', 0, 0, 2, 0, 1 },
          DnsReply::NotAnAnswer },
        { "another type asked", Header(ID, REPLY, 1, 0) + Bytes { 0, 0, 1, 0, 1 }, DnsReply::NotAnAnswer },
        { "cut in the answer's data", Bytes(answered.begin(), answered.end() - 3), DnsReply::NotAnAnswer },
        { "cut in a name", Header(ID, REPLY, 1, 1) + ROOT_NS_QUESTION + Bytes { 5, 'a', 'b' }, DnsReply::NotAnAnswer },
        { "a label running past the end", Header(ID, REPLY, 1, 1) + ROOT_NS_QUESTION + Bytes { 63, 'a' },
          DnsReply::NotAnAnswer },
        { "a pointer cut in half", Header(ID, REPLY, 1, 1) + ROOT_NS_QUESTION + Bytes { 0xC0 },
          DnsReply::NotAnAnswer },
        { "a pointer to itself",
          Header(ID, REPLY, 1, 1) + ROOT_NS_QUESTION + Bytes { 0xC0, 17, 0, 2, 0, 1, 0, 0, 0, 1, 0, 0 },
          DnsReply::NotAnAnswer },
        { "pointers in a loop",
          Header(ID, REPLY, 1, 1) + ROOT_NS_QUESTION + Bytes { 1, 'a', 0xC0, 17, 0, 2, 0, 1, 0, 0, 0, 1, 0, 0 },
          DnsReply::NotAnAnswer },
        { "a pointer past the end",
          Header(ID, REPLY, 1, 1) + ROOT_NS_QUESTION + Bytes { 0xFF, 0xFF, 0, 2, 0, 1, 0, 0, 0, 1, 0, 0 },
          DnsReply::NotAnAnswer },
        { "a reserved label type", Header(ID, REPLY, 1, 1) + ROOT_NS_QUESTION + Bytes { 0x41, 'a', 0 },
          DnsReply::NotAnAnswer },
        { "a name longer than 255 bytes", longName, DnsReply::NotAnAnswer },
        { "more answers counted than sent", Header(ID, REPLY, 1, 2) + ROOT_NS_QUESTION + ROOT_NS_RECORD,
          DnsReply::NotAnAnswer },
        { "authority records counted, none sent", Header(ID, REPLY, 1, 1, 0xFFFF) + ROOT_NS_QUESTION + ROOT_NS_RECORD,
          DnsReply::NotAnAnswer },
        { "data length past the end",
          Header(ID, REPLY, 1, 1) + ROOT_NS_QUESTION + Bytes { 0, 0, 2, 0, 1, 0, 0, 0, 1, 0xFF, 0xFF, 0 },
          DnsReply::NotAnAnswer },
        { "bytes after the last record", answered + Bytes { 0 }, DnsReply::NotAnAnswer },
    };
    // The case's description is printed on a mismatch, as the byte lists alone would not tell
    // which rule failed.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Read(c.reply)) << c.what;
}
