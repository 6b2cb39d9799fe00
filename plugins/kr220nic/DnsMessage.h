// The one DNS exchange the "DNS server" test needs: a query for the root
// zone's name servers, and a strict reading of the reply. Only whether the
// server answered matters, not what it answered.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// A query for the NS records of the root zone, recursion desired.
std::vector<uint8_t> RootNameServerQuery(uint16_t id);

enum class DnsReply {
    NotAnAnswer,   // too short, another id, not a reply, or malformed anywhere
    Answered,      // a well-formed reply to our query, whatever its answer
    Refused,       // a well-formed reply that says REFUSED or SERVFAIL
};

// Reads a reply to RootNameServerQuery(id) of exactly size bytes; nothing
// past them is read.
DnsReply ReadDnsReply(const uint8_t* data, size_t size, uint16_t id);
