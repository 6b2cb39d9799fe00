// The adapters the command works on: every adapter that the dialog's plug-ins
// report, or the one that --adapter names.
#pragma once
#include "CommandLine.h"
#include <string>
#include <vector>

class CNicCard;

struct ListedAdapter {
    int index;            // as listed, which is its place in the dialog's adapter list
    CNicCard* card;       // owned by g_cards
    std::string name;
    std::string plugin;   // the plug-in's file name as the list gives it
};

class CAdapterSet {
public:
    // Loads the plug-ins that the dialog kr220dia.exe loads and lists their adapters.
    CAdapterSet();
    // Releases the adapters, then the plug-ins.
    ~CAdapterSet();
    CAdapterSet(const CAdapterSet&) = delete;
    CAdapterSet& operator=(const CAdapterSet&) = delete;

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
