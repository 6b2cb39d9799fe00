#include "Summary.h"
#include "Text.h"
#include <cstdio>
#include <ipifcons.h>

namespace {

enum SummaryItem {
    ITEM_INSTANCE_ID,
    ITEM_DESCRIPTION,
    ITEM_ADAPTER_VERSION,
    ITEM_MAC_ADDRESS,
};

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

std::string TypeText(IFTYPE type)
{
    for (const TypeName& known : TYPE_NAMES) {
        if (known.type == type)
            return known.name;
    }
    char text[32];
    snprintf(text, sizeof text, "Interface type %lu", static_cast<unsigned long>(type));
    return text;
}

std::string SpeedText(ULONG64 bitsPerSecond)
{
    // Zero and all ones are how the system says it does not know.
    if (bitsPerSecond == 0 || bitsPerSecond == ~0ULL)
        return std::string();
    char text[40];
    if (bitsPerSecond >= 1000000)
        snprintf(text, sizeof text, "%llu Mbit/s", bitsPerSecond / 1000000);
    else
        snprintf(text, sizeof text, "%llu kbit/s", bitsPerSecond / 1000);
    return text;
}

std::string AdapterVersionText(const AdapterEntry& adapter)
{
    std::string text = TypeText(adapter.type);
    std::string speed = SpeedText(adapter.linkSpeed);
    if (!speed.empty())
        text += ", " + speed;
    if (adapter.mtu != 0 && adapter.mtu != ~0UL)
        text += ", MTU " + std::to_string(adapter.mtu);
    return text;
}

std::string MacText(const AdapterEntry& adapter)
{
    if (adapter.macLength == 0)
        return NOT_AVAILABLE;
    std::string text;
    for (ULONG i = 0; i < adapter.macLength; ++i) {
        char byte[4];
        snprintf(byte, sizeof byte, i ? ":%02X" : "%02X", adapter.mac[i]);
        text += byte;
    }
    return text;
}

std::string KnownOrNotAvailable(const std::string& text)
{
    return text.empty() ? std::string(NOT_AVAILABLE) : text;
}

} // namespace

std::string SummaryValue(const AdapterEntry& adapter, int item)
{
    switch (item) {
    case ITEM_INSTANCE_ID:
        return KnownOrNotAvailable(adapter.instanceId);
    case ITEM_DESCRIPTION:
        return KnownOrNotAvailable(adapter.description);
    case ITEM_ADAPTER_VERSION:
        return AdapterVersionText(adapter);
    case ITEM_MAC_ADDRESS:
        return MacText(adapter);
    default:
        // Bus position, memory window and driver file are not known to IP Helper.
        return NOT_AVAILABLE;
    }
}
