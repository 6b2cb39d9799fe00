// The plug-in's reading of a DNS reply: whatever comes back from the server
// is read within its bytes only, and a reply counts only when it is whole.
// The input is the reply; its own first two bytes are the id asked for.
#include "DnsMessage.h"
#include "FuzzInput.h"
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The reply in a heap block of exactly its size, so that a read past it is
// caught.
DnsReply ReadExactly(const std::vector<uint8_t>& reply, uint16_t id)
{
    std::unique_ptr<uint8_t[]> exact(new uint8_t[reply.size()]);
    if (!reply.empty())
        memcpy(exact.get(), reply.data(), reply.size());
    return ReadDnsReply(reply.empty() ? nullptr : exact.get(), reply.size(), id);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> reply(data, data + size);
    uint16_t id = size >= 2 ? static_cast<uint16_t>(data[0] << 8 | data[1]) : 0;
    DnsReply read = ReadExactly(reply, id);
    FUZZ_CHECK(ReadExactly(reply, id) == read, "the same reply read twice gave two answers");
    FUZZ_CHECK(ReadExactly(reply, static_cast<uint16_t>(id + 1)) == DnsReply::NotAnAnswer,
               "a reply to another query's id counted");
    if (read != DnsReply::NotAnAnswer) {
        // The records fill the reply exactly: a byte less or more is no reply.
        std::vector<uint8_t> shorter(reply.begin(), reply.end() - 1);
        FUZZ_CHECK(ReadExactly(shorter, id) == DnsReply::NotAnAnswer, "a reply one byte short counted");
        for (uint8_t extra : { uint8_t(0), uint8_t(0xC0), reply.back() }) {
            std::vector<uint8_t> longer = reply;
            longer.push_back(extra);
            FUZZ_CHECK(ReadExactly(longer, id) == DnsReply::NotAnAnswer, "a reply with a byte 0x%02X too many counted",
                       extra);
        }
    }

    // Our own query, turned into a reply with nothing in it, is a whole answer.
    std::vector<uint8_t> echoed = RootNameServerQuery(id);
    echoed[2] |= 0x80;
    FUZZ_CHECK(ReadExactly(echoed, id) == DnsReply::Answered, "the query echoed as a reply did not count");
    return 0;
}
