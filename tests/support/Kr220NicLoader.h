// KR220NIC.DLL loaded into the test program and driven through its exports,
// the way the program drives it.
#pragma once
#include "NicPlugin.h"
#include <cstring>
#include <string>
#include <vector>

constexpr char PLUGIN_FILE[] = "KR220NIC.DLL";
constexpr char LOOPBACK_TYPE[] = "Loopback";
constexpr int ADAPTER_VERSION_ITEM = 2;
// Bounds for the enumerations, so that a plug-in that never ends a list
// fails instead of hanging.
constexpr int CARD_LIMIT = 64;
constexpr int TEST_LIMIT = 64;

// The full path of a plug-in in the test program's folder.
inline std::string PluginPath(const char* file = PLUGIN_FILE)
{
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string program(path, length < MAX_PATH ? length : 0);
    return program.substr(0, program.find_last_of("\\/") + 1) + file;
}

template <class F>
inline void Resolve(HMODULE module, LPCSTR name, F& entry)
{
    entry = reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

struct LoadedNicPlugin {
    HMODULE module = nullptr;
    NicVersionFn Version = nullptr;
    NicCardNameFn CardName = nullptr;
    NicPictureFn Picture = nullptr;
    NicNoArgFn UnSelectCard = nullptr;
    NicIndexFn SelectCard = nullptr;
    NicGetTabFn GetNicTab = nullptr;
    NicIndexFn CardSummaryName = nullptr;
    NicSummaryValueFn CardSummaryValue = nullptr;
    NicIndexFn TestName = nullptr;
    NicIndexFn RunTest = nullptr;
    NicNoArgFn RestartNIC = nullptr;
    NicNoArgFn NumberFramesSent = nullptr;
    NicNoArgFn NumberFramesReceived = nullptr;
    NicNoArgFn LinkState = nullptr;

    bool Load(const char* file = PLUGIN_FILE)
    {
        module = LoadLibraryA(PluginPath(file).c_str());
        if (!module)
            return false;
        Resolve(module, "Version", Version);
        Resolve(module, "CardName", CardName);
        Resolve(module, "Picture", Picture);
        Resolve(module, "UnSelectCard", UnSelectCard);
        Resolve(module, "SelectCard", SelectCard);
        Resolve(module, "GetNicTab", GetNicTab);
        Resolve(module, "CardSummaryName", CardSummaryName);
        Resolve(module, "CardSummaryValue", CardSummaryValue);
        Resolve(module, "TestName", TestName);
        Resolve(module, "RunTest", RunTest);
        Resolve(module, "RestartNIC", RestartNIC);
        Resolve(module, "NumberFramesSent", NumberFramesSent);
        Resolve(module, "NumberFramesReceived", NumberFramesReceived);
        Resolve(module, "LinkState", LinkState);
        return Version && CardName && Picture && UnSelectCard && SelectCard && GetNicTab && CardSummaryName &&
               CardSummaryValue && TestName && RunTest && RestartNIC && NumberFramesSent &&
               NumberFramesReceived && LinkState;
    }

    void Unload()
    {
        if (module)
            FreeLibrary(module);
        module = nullptr;
    }

    std::string LoadText(UINT id) const
    {
        char text[512] = {};
        int length = LoadStringA(module, id, text, sizeof text);
        return std::string(text, length > 0 ? static_cast<size_t>(length) : 0);
    }

    // Adapters as CardName lists them, up to the one that ends the list.
    std::vector<std::string> CardNames() const
    {
        std::vector<std::string> names;
        for (int index = 0; index < CARD_LIMIT; ++index) {
            char name[NIC_TEXT_SIZE] = {};
            int result = CardName(index, name);
            if (result == 0)
                break;
            names.emplace_back(name, strnlen(name, sizeof name));
            if (result != 1)
                break;
        }
        return names;
    }

    int CardCount() const { return static_cast<int>(CardNames().size()); }

    // The summary value of the selected adapter; empty when none is given.
    std::string Summary(int item) const
    {
        char value[NIC_TEXT_SIZE] = {};
        if (!CardSummaryValue(item, value))
            return std::string();
        return std::string(value, strnlen(value, sizeof value));
    }

    // The first adapter whose type reads loopback, selected; -1 when none.
    int SelectLoopback() const
    {
        for (int index = 0; index < CardCount(); ++index) {
            if (SelectCard(index) == 0 && Summary(ADAPTER_VERSION_ITEM).rfind(LOOPBACK_TYPE, 0) == 0)
                return index;
        }
        return -1;
    }

    int TestCount() const
    {
        int count = 0;
        while (count < TEST_LIMIT && TestName(count) != 0)
            ++count;
        return count;
    }

    // The number of the test with this name; -1 when there is none.
    int FindTest(const std::string& name) const
    {
        for (int test = 0; test < TestCount(); ++test) {
            if (LoadText(static_cast<UINT>(TestName(test))) == name)
                return test;
        }
        return -1;
    }
};
