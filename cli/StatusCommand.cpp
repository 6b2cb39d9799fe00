// status: each chosen adapter's link state and frame counts, as the
// notification-area icon shows them (icon and tip).
#include "CardFacts.h"
#include "Commands.h"
#include "ExitCodes.h"
#include "Output.h"

// Builds a JSON entry for each adapter in either mode but prints text lines only when JSON is off,
// so the document is not mixed with them.
int ShowStatus(const AdapterChoice& adapters, const Options& options)
{
    int exitCode = EXIT_CODE_PASSED;
    Json list = Json::array();
    for (const ListedAdapter* adapter : adapters) {
        Json entry = AdapterJson(*adapter);
        if (!options.json)
            PrintLine(AdapterHeading(*adapter));
        if (SelectForCommand(*adapter, entry)) {
            CardStatus status = ReadCardStatus(*adapter->card);
            std::string counts = FrameCountsText(status).GetString();
            entry["link"] = status.link;
            entry["framesSent"] = status.framesSent;
            entry["framesReceived"] = status.framesReceived;
            entry["tip"] = counts;
            if (!options.json)
                PrintLine(std::string(status.link ? "  link up, " : "  link down, ") + counts);
        } else {
            // The four keys are still written, as null, so a reader finds the same fields whether
            // or not the adapter could be selected.
            for (const char* key : { "link", "framesSent", "framesReceived", "tip" })
                entry[key] = nullptr;
            // One adapter that cannot be selected decides the exit code of the whole run; later
            // successes do not reset it.
            exitCode = EXIT_CODE_PLUGIN_ERROR;
            if (!options.json)
                PrintLine("  (plug-in error)");
        }
        list.push_back(entry);
    }
    if (options.json)
        PrintJson({ { "command", "status" }, { "adapters", list }, { "exitCode", exitCode } });
    return exitCode;
}
