/*
 * Builds a numbered list from what the plug-ins report, then picks from it by index or by name.
 * The chosen pointers refer to elements of m_adapters, so they hold only while this object lives
 * and its list is unchanged.
 */
#include "ListedAdapters.h"
#include "AdapterSet.h"
#include "NicCard.h"
#include <algorithm>
#include <cstring>

namespace {

// The dialog's program file name without its extension, which names the
// registry key its plug-in list is read from.
const char DIALOG_BASE_NAME[] = "kr220dia";

bool IsIndex(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

CListedAdapters::CListedAdapters(CAdapterSet& adapters)
{
    m_pluginList = GetNicDllListOf(DIALOG_BASE_NAME);
    adapters.Enumerate(m_pluginList.c_str(), [this](CNicCard& card, const char* name) {
        // The size before the insertion serves as the index, so numbering starts at 0 and matches
        // the position in the vector.
        m_adapters.push_back({ static_cast<int>(m_adapters.size()), &card, name, card.m_dll->m_fileName->GetString() });
    });
}

bool CListedAdapters::Choose(const Options& options, std::vector<const ListedAdapter*>& chosen, std::string& reason) const
{
    chosen.clear();
    if (!options.adapterGiven) {
        for (const ListedAdapter& adapter : m_adapters)
            chosen.push_back(&adapter);
        return true;
    }
    std::string count = std::to_string(m_adapters.size()) + (m_adapters.size() == 1 ? " adapter" : " adapters");
    // Text made only of digits is always an index; an adapter whose name is "7" cannot be picked
    // by that name.
    if (IsIndex(options.adapter)) {
        // Leading zeros change nothing; more digits than any table holds is
        // simply too large.
        std::string digits = options.adapter.substr(std::min(options.adapter.find_first_not_of('0'),
                                                             options.adapter.size() - 1));
        // "007" becomes "7", and "000" keeps its last digit, "0". Five or more digits yield the
        // list's size, which fails the range check below, and stoul never meets a number it cannot
        // hold.
        size_t index = digits.size() <= 4 ? std::stoul(digits) : m_adapters.size();
        if (index < m_adapters.size()) {
            chosen.push_back(&m_adapters[index]);
            return true;
        }
        reason = "there is no adapter " + options.adapter + ": " + count + " found, numbered from 0 (see "
                 "the list command)";
        return false;
    }
    // Case is ignored, and all matches are gathered so that a name shared by two adapters is
    // refused rather than settled by order.
    for (const ListedAdapter& adapter : m_adapters) {
        if (_stricmp(adapter.name.c_str(), options.adapter.c_str()) == 0)
            chosen.push_back(&adapter);
    }
    if (chosen.size() == 1)
        return true;
    if (chosen.empty())
        reason = "no adapter is named \"" + options.adapter + "\" (" + count + " found; see the list command)";
    else
        reason = std::to_string(chosen.size()) + " adapters are named \"" + options.adapter + "\"; give its index";
    // The reason above needs the number of matches, so the list is emptied only now; a failed
    // choice leaves it empty.
    chosen.clear();
    return false;
}
