/*
 * Lists the adapter facts that the support report walks row by row, looking up each value by the
 * row's summary index.
 */
#include "GeneralFacts.h"

// The row's place alone sets the order of output: index 3, the MAC address, comes after indices 4
// and 5.
const GeneralFact GENERAL_FACTS[GENERAL_FACT_COUNT] = {
    { "", 0, "Adapter Instance ID:", "Adapter Instance ID", "instanceId" },
    { "", 1, "Description:", "Description", "description" },
    { "Driver Information", 6, "Image Path:", "Image Path", "imagePath" },
    { "Driver Information", 7, "Version:", "Version", "driverVersion" },
    { "Driver Information", 8, "Last modified:", "Last modified", "lastModified" },
    // The unlabelled line below "Last modified:", the driver's copyright.
    { "Driver Information", 10, "", "Copyright", "copyright" },
    { "Adapter Information", 4, "Bus/Slot/Func:", "Bus/Slot/Func", "busSlotFunc" },
    { "Adapter Information", 5, "Memory Address:", "Memory Address", "memoryAddress" },
    { "Adapter Information", 3, "MAC Address:", "MAC Address", "macAddress" },
    { "Adapter Information", 2, "Adapter Version:", "Adapter Version", "adapterVersion" },
};
