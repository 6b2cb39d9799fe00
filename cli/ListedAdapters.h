// The adapters the command works on: every adapter that the dialog's plug-ins
// report, or the one that --adapter names. The command's CAdapterSet owns
// them.
#pragma once
#include "CommandLine.h"
#include <string>
#include <vector>

class CAdapterSet;
class CNicCard;

struct ListedAdapter {
    int index;            // as listed, which is its place in the dialog's adapter list
    CNicCard* card;       // owned by the command's CAdapterSet
    std::string name;
    std::string plugin;   // the plug-in's file name as the list gives it
};

class CListedAdapters {
public:
    // Loads the plug-ins that the dialog kr220dia.exe loads into adapters
    // and lists what they report.
    explicit CListedAdapters(CAdapterSet& adapters);
    CListedAdapters(const CListedAdapters&) = delete;
    CListedAdapters& operator=(const CListedAdapters&) = delete;

    const std::vector<ListedAdapter>& All() const { return m_adapters; }
    // The plug-in list that was read.
    const std::string& PluginList() const { return m_pluginList; }

    // The adapters that options ask for. False, with the reason, when
    // --adapter names none of them or more than one.
    bool Choose(const Options& options, std::vector<const ListedAdapter*>& chosen, std::string& reason) const;

private:
    std::vector<ListedAdapter> m_adapters;
    std::string m_pluginList;
};
