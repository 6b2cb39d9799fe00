// The General page's facts as the page shows them, top to bottom: the
// summary index each comes from, the frame drawn around it, the label beside
// it, the name a report gives it and the key of the console's JSON. The value
// of summary index 9 only empties the page's notice line, and indices from 11
// on are not shown; neither is listed.
#pragma once
#include <cstddef>

struct GeneralFact {
    const char* group;    // the frame's title; "" for none
    int index;            // the summary index
    const char* label;    // as the page shows it; "" for the unlabelled line
    const char* name;     // the label without its colon, or a name for the unlabelled line
    const char* key;      // lowerCamelCase
};

constexpr size_t GENERAL_FACT_COUNT = 10;
extern const GeneralFact GENERAL_FACTS[GENERAL_FACT_COUNT];

// The summary indices of the facts that name an adapter to the system.
constexpr int INSTANCE_ID_INDEX = 0;
constexpr int MAC_ADDRESS_INDEX = 3;
constexpr int BUS_POSITION_INDEX = 4;
