/*
 * Helpers that give the commands one form for headings, JSON entries and plug-in errors. An entry
 * starts with a null error, and a failed selection is caught here and recorded in it, so a command
 * can go on to its next adapter.
 */
#include "Commands.h"
#include "DiagErr.h"
#include "NicCard.h"
#include "Output.h"

std::string AdapterHeading(const ListedAdapter& adapter)
{
    return "Adapter " + std::to_string(adapter.index) + ": " + adapter.name + " (" + adapter.plugin + ")";
}

Json AdapterJson(const ListedAdapter& adapter)
{
    return {
        { "index", adapter.index },
        { "name", Utf8(adapter.name) },
        { "plugin", Utf8(adapter.plugin) },
        { "error", nullptr },
    };
}

void ReportPluginError(const ListedAdapter& adapter, const std::string& text, Json& adapterJson)
{
    PrintError("adapter " + std::to_string(adapter.index) + " (" + adapter.name + "): " + text);
    // The first error of an adapter is the one that counts.
    if (adapterJson["error"].is_null())
        adapterJson["error"] = Utf8(text);
}

bool SelectForCommand(const ListedAdapter& adapter, Json& adapterJson)
{
    try {
        adapter.card->Select();
        return true;
    } catch (CDiagErr* e) {
        // The text is taken first, since the exception object must not be used after Delete.
        std::string text = ExceptionLine(e);
        e->Delete();
        ReportPluginError(adapter, text, adapterJson);
        return false;
    }
}
