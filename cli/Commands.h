// The three commands. Each works on the chosen adapters, prints text or one
// JSON document, and returns the program's exit code.
#pragma once
#include "ListedAdapters.h"
#include "Output.h"
#include <vector>

using AdapterChoice = std::vector<const ListedAdapter*>;

int ListAdapters(const AdapterChoice& adapters, const Options& options);
int ShowStatus(const AdapterChoice& adapters, const Options& options);
int RunTests(const AdapterChoice& adapters, const Options& options);

// Shared by the commands.

// "Adapter 0: <name> (<plug-in>)", the first line of each adapter's block.
std::string AdapterHeading(const ListedAdapter& adapter);
// The adapter's index, name and plug-in, and "error": null.
Json AdapterJson(const ListedAdapter& adapter);
// Makes the adapter the selected one in its plug-in. On a plug-in error the
// text goes to standard error and into the adapter's JSON, and false is returned.
bool SelectForCommand(const ListedAdapter& adapter, Json& adapterJson);
// Tells of a plug-in error on standard error and in the adapter's JSON.
void ReportPluginError(const ListedAdapter& adapter, const std::string& text, Json& adapterJson);
