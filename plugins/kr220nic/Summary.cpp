/*
 * Gives the text of one summary item for one adapter. Items about the adapter come straight from
 * its AdapterEntry; items about its device and driver are asked of CAdapterDevices through
 * DeviceFactsOf. SummaryValue picks the source by item number and decides whether an empty answer
 * becomes NOT_AVAILABLE or stays empty.
 */
#include "Summary.h"
#include "AdapterDevices.h"
#include "NicState.h"
#include "StatusText.h"
#include "Text.h"
#include <cstdio>

namespace {

// The values are the item numbers callers pass, counted from 0, so the order is fixed and must
// match SUMMARY_ITEM_COUNT.
enum SummaryItem {
    ITEM_INSTANCE_ID,
    ITEM_DESCRIPTION,
    ITEM_ADAPTER_VERSION,
    ITEM_MAC_ADDRESS,
    ITEM_BUS_SLOT_FUNC,
    ITEM_MEMORY_ADDRESS,
    ITEM_IMAGE_PATH,
    ITEM_DRIVER_VERSION,
    ITEM_LAST_MODIFIED,
    ITEM_NOTICE,
    ITEM_DRIVER_LINE,
};

// Within this namespace this hides the function of the same name in StatusText.h, which words
// speeds differently. Division drops the remainder: 866,700,000 gives "866 Mbit/s".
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

// Unknown parts are left out with their commas: "Ethernet, 1000 Mbit/s, MTU 1500" shrinks to
// "Ethernet" when speed and MTU are unknown.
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
    // The leading :: picks the formatter from StatusText.h; this function hides that name here.
    return ::MacText(adapter.mac, adapter.macLength);
}

std::string KnownOrNotAvailable(const std::string& text)
{
    return text.empty() ? std::string(NOT_AVAILABLE) : text;
}

DeviceFacts DeviceFactsOf(const AdapterEntry& adapter)
{
    return CAdapterDevices::Get().FactsOf(adapter.instanceId, CNicState::Get().GetInstanceIds());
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
    case ITEM_BUS_SLOT_FUNC:
        return KnownOrNotAvailable(DeviceFactsOf(adapter).busSlotFunc);
    case ITEM_MEMORY_ADDRESS:
        return KnownOrNotAvailable(DeviceFactsOf(adapter).memoryRange);
    case ITEM_IMAGE_PATH:
        // The host's buffer is short for many paths: the file name stays whole.
        return KnownOrNotAvailable(ShortenPath(DeviceFactsOf(adapter).imagePath, static_cast<size_t>(NIC_TEXT_SIZE - 1)));
    case ITEM_DRIVER_VERSION:
        return KnownOrNotAvailable(DeviceFactsOf(adapter).driverVersion);
    case ITEM_LAST_MODIFIED:
        return KnownOrNotAvailable(DeviceFactsOf(adapter).lastModified);
    // Passed on as it is, so an empty driver line stays empty. ITEM_NOTICE has no case and shares
    // the empty default with unknown numbers.
    case ITEM_DRIVER_LINE:
        return DeviceFactsOf(adapter).driverLine;
    default:
        return std::string();
    }
}
