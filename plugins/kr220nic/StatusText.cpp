/*
 * Words single facts of an adapter: link, speed, type, MAC address, counts and rates, and
 * recognises self-assigned addresses. Each function depends only on its arguments, with one
 * constant table for type names. Speeds and rates share one concern: the unit is chosen after
 * allowing for rounding, so that "1000.0" of a smaller unit is not shown.
 */
#include "StatusText.h"
#include <cctype>
#include <cstdio>
#include <ipifcons.h>

namespace {

struct TypeName {
    IFTYPE type;
    const char* name;
};

const TypeName TYPE_NAMES[] = {
    { IF_TYPE_ETHERNET_CSMACD, "Ethernet" },
    { IF_TYPE_IEEE80211, "Wireless LAN" },
    { IF_TYPE_SOFTWARE_LOOPBACK, "Loopback" },
    { IF_TYPE_PPP, "PPP" },
    { IF_TYPE_TUNNEL, "Tunnel" },
    { IF_TYPE_ISO88025_TOKENRING, "Token Ring" },
    { IF_TYPE_ATM, "ATM" },
    { IF_TYPE_IEEE1394, "IEEE 1394" },
    { IF_TYPE_OTHER, "Other" },
};

// value / unit to one decimal; the decimal left out where it is 0, unless
// decimalAlways (Windows writes "1.0 Gbps" but "100 Mbps").
std::string Scaled(ULONG64 value, ULONG64 unit, const char* name, bool decimalAlways)
{
    // Adding half a unit before dividing rounds to the nearest tenth: 866,700,000 in units of
    // 1,000,000 gives 8667 tenths, hence "866.7 Mbps". The product value * 10 must fit in 64 bits.
    ULONG64 tenths = (value * 10 + unit / 2) / unit;
    char text[48];
    if (!decimalAlways && tenths % 10 == 0)
        snprintf(text, sizeof text, "%llu %s", tenths / 10, name);
    else
        snprintf(text, sizeof text, "%llu.%llu %s", tenths / 10, tenths % 10, name);
    return text;
}

} // namespace

LinkCondition LinkConditionOf(NET_IF_ADMIN_STATUS admin, IF_OPER_STATUS oper, NET_IF_MEDIA_CONNECT_STATE media)
{
    // The order decides the answer. A disabled adapter is not operational either, so testing oper
    // first would call it not connected. An unknown media state does not count against an adapter
    // that is up.
    if (admin == NET_IF_ADMIN_STATUS_DOWN)
        return LinkCondition::Disabled;
    if (oper == IfOperStatusNotPresent)
        return LinkCondition::NotPresent;
    if (media == MediaConnectStateDisconnected || oper != IfOperStatusUp)
        return LinkCondition::NotConnected;
    return LinkCondition::Connected;
}

std::string LinkText(LinkCondition link)
{
    switch (link) {
    case LinkCondition::Connected:
        return "Connected";
    case LinkCondition::NotConnected:
        return "Not connected";
    case LinkCondition::Disabled:
        return "Disabled";
    case LinkCondition::NotPresent:
        break;
    }
    return "Not present";
}

std::string SpeedText(ULONG64 bitsPerSecond)
{
    const ULONG64 kilo = 1000, mega = 1000000, giga = 1000000000;
    if (bitsPerSecond == 0)
        return std::string();
    // A value that rounds up to the next unit is given in that unit.
    if (bitsPerSecond * 10 + mega / 2 >= giga * 10)
        return Scaled(bitsPerSecond, giga, "Gbps", true);
    if (bitsPerSecond * 10 + kilo / 2 >= mega * 10)
        return Scaled(bitsPerSecond, mega, "Mbps", false);
    if (bitsPerSecond >= kilo)
        return Scaled(bitsPerSecond, kilo, "Kbps", false);
    return std::to_string(bitsPerSecond) + " bps";
}

std::string SpeedLine(ULONG64 receive, ULONG64 transmit)
{
    std::string in = SpeedText(receive);
    std::string out = SpeedText(transmit);
    // Must come before the comparison, since two empty texts are equal too. Comparing texts rather
    // than numbers shows speeds that differ only below the rounding once.
    if (in.empty() && out.empty())
        return "Not available";
    if (in == out)
        return in;
    return "Receive " + (in.empty() ? std::string("not available") : in) + ", transmit " +
           (out.empty() ? std::string("not available") : out);
}

std::string TypeText(IFTYPE type)
{
    for (const TypeName& known : TYPE_NAMES) {
        if (known.type == type)
            return known.name;
    }
    // A type outside the table is shown by its number, so it can still be looked up.
    char text[32];
    snprintf(text, sizeof text, "Interface type %lu", static_cast<unsigned long>(type));
    return text;
}

std::string MacText(const BYTE* mac, ULONG length)
{
    std::string text;
    for (ULONG i = 0; i < length; ++i) {
        // Room for a colon, two hex digits and the null. The first byte gets no colon.
        char byte[4];
        snprintf(byte, sizeof byte, i ? ":%02X" : "%02X", mac[i]);
        text += byte;
    }
    return text;
}

std::string CountText(ULONG64 count)
{
    std::string digits = std::to_string(count);
    std::string text;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: for 1234567 before the 2
        // (six left) and the 5 (three left). The test i > 0 keeps 123 from becoming ",123".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

std::string RateText(double bytesPerSecond)
{
    char text[48];
    if (bytesPerSecond < 0)
        bytesPerSecond = 0;
    // The limits are where rounding would reach 1000: 999.5 would print as "1000 B/s" and becomes
    // "1.0 KB/s" instead. Units step by 1024, so 12,595 gives "12.3 KB/s".
    if (bytesPerSecond < 999.5)
        snprintf(text, sizeof text, "%.0f B/s", bytesPerSecond);
    else if (bytesPerSecond < 999.95 * 1024)
        snprintf(text, sizeof text, "%.1f KB/s", bytesPerSecond / 1024);
    else
        snprintf(text, sizeof text, "%.1f MB/s", bytesPerSecond / (1024 * 1024));
    return text;
}

bool IsAutomaticPrivate(const std::string& address)
{
    if (address.rfind("169.254.", 0) == 0)
        return true;
    // fe80::/10: fe8x, fe9x, feax and febx.
    if (address.size() < 5 || address.find(':') == std::string::npos)
        return false;
    std::string head;
    for (size_t i = 0; i < 4; ++i)
        head += static_cast<char>(tolower(static_cast<unsigned char>(address[i])));
    // The first group must have exactly four digits: "fe80::1/64" passes, "fec0::1" fails on its
    // third digit, and "fe8::1" fails because its fourth character is a colon.
    return head.compare(0, 2, "fe") == 0 && std::string("89ab").find(head[2]) != std::string::npos &&
           address[4] == ':' && isxdigit(static_cast<unsigned char>(head[3]));
}

bool OnlyAutomaticPrivate(const std::vector<std::string>& addresses)
{
    // Without this an adapter with no address would pass the loop and be given the advice.
    if (addresses.empty())
        return false;
    for (const std::string& address : addresses) {
        if (!IsAutomaticPrivate(address))
            return false;
    }
    return true;
}
