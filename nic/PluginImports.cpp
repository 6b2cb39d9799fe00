/*
 * Works out which system libraries the listed plug-ins import and loads those not yet loaded on a
 * helper thread. CProgramFileView maps a plug-in file and follows its headers to the import names;
 * AddUnloadedSystemImports filters these into one list; StartLoadingPluginImports hands that list
 * to LoadLibraries, which owns it from then on. A file that cannot be mapped or parsed simply adds
 * no names.
 */
#include "PluginImports.h"
#include "LibraryLoader.h"
#include "NicDll.h"
#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// A program file mapped for reading, its headers checked against its size.
class CProgramFileView {
public:
    explicit CProgramFileView(const char* path)
    {
        HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return;
        LARGE_INTEGER size = {};
        HANDLE mapping = nullptr;
        if (GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < (1 << 30))
            mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
        // The mapping keeps the file open, and below the view keeps the mapping, so both handles
        // can be closed early.
        CloseHandle(file);
        if (!mapping)
            return;
        m_base = static_cast<const BYTE*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
        CloseHandle(mapping);
        if (!m_base)
            return;
        m_size = static_cast<size_t>(size.QuadPart);
        ReadHeaders();
    }
    ~CProgramFileView()
    {
        if (m_base)
            UnmapViewOfFile(m_base);
    }
    CProgramFileView(const CProgramFileView&) = delete;
    CProgramFileView& operator=(const CProgramFileView&) = delete;

    std::vector<std::string> ImportNames() const
    {
        std::vector<std::string> names;
        if (!m_imports || m_imports->VirtualAddress == 0)
            return names;
        size_t offset = OffsetOf(m_imports->VirtualAddress);
        // The table ends at a descriptor without a name; At gives null if the file ends first, so
        // a table lacking that end still stops the loop.
        for (const IMAGE_IMPORT_DESCRIPTOR* entry; (entry = At<IMAGE_IMPORT_DESCRIPTOR>(offset)) && entry->Name;
             offset += sizeof *entry) {
            std::string name = TextAt(OffsetOf(entry->Name));
            if (!name.empty())
                names.push_back(name);
        }
        return names;
    }

private:
    // Finds the import directory and the section table.
    void ReadHeaders()
    {
        const auto* dos = At<IMAGE_DOS_HEADER>(0);
        // e_lfanew is signed; a negative value would become a huge offset once converted to
        // size_t.
        if (!dos || dos->e_magic != IMAGE_DOS_SIGNATURE || dos->e_lfanew < 0)
            return;
        size_t nt = static_cast<size_t>(dos->e_lfanew);
        const auto* signature = At<DWORD>(nt);
        const auto* header = At<IMAGE_FILE_HEADER>(nt + sizeof(DWORD));
        if (!signature || *signature != IMAGE_NT_SIGNATURE || !header)
            return;
        size_t optional = nt + sizeof(DWORD) + sizeof(IMAGE_FILE_HEADER);
        // Checks the whole section table at once, so OffsetOf can index it without further checks;
        // the count is stored only after this succeeds.
        m_sections = At<IMAGE_SECTION_HEADER>(optional + header->SizeOfOptionalHeader, header->NumberOfSections);
        if (!m_sections)
            return;
        m_sectionCount = header->NumberOfSections;
        m_imports = ImportDirectory(optional, header->SizeOfOptionalHeader);
    }

    template <class T> const T* At(size_t offset, size_t count = 1) const
    {
        // Dividing the room left avoids the overflow that count * sizeof(T) could have: in a file
        // of 1000 bytes a 40-byte T fits at offset 960 (40 / 40 = 1) but not at 961 (39 / 40 = 0).
        if (!m_base || offset > m_size || count > (m_size - offset) / sizeof(T))
            return nullptr;
        return reinterpret_cast<const T*>(m_base + offset);
    }

    const IMAGE_DATA_DIRECTORY* ImportDirectory(size_t optional, size_t optionalSize) const
    {
        // The 32-bit and 64-bit headers place the data directories at different offsets, so the
        // file's magic number picks the type, whatever the program's own bitness.
        const auto* magic = At<WORD>(optional);
        if (magic && *magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC && optionalSize >= sizeof(IMAGE_OPTIONAL_HEADER64)) {
            const auto* header = At<IMAGE_OPTIONAL_HEADER64>(optional);
            if (header && header->NumberOfRvaAndSizes > IMAGE_DIRECTORY_ENTRY_IMPORT)
                return &header->DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        }
        if (magic && *magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC && optionalSize >= sizeof(IMAGE_OPTIONAL_HEADER32)) {
            const auto* header = At<IMAGE_OPTIONAL_HEADER32>(optional);
            if (header && header->NumberOfRvaAndSizes > IMAGE_DIRECTORY_ENTRY_IMPORT)
                return &header->DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        }
        return nullptr;
    }

    // Where an address of the loaded image lies in the file; past the end
    // when no section holds it.
    size_t OffsetOf(DWORD address) const
    {
        for (size_t i = 0; i < m_sectionCount; ++i) {
            const IMAGE_SECTION_HEADER& section = m_sections[i];
            // With VirtualAddress 0x2000, SizeOfRawData 0x600 and PointerToRawData 0x800, address
            // 0x2010 lies at 0x810. Comparing the difference avoids overflow in VirtualAddress +
            // SizeOfRawData.
            if (address >= section.VirtualAddress && address - section.VirtualAddress < section.SizeOfRawData)
                return section.PointerToRawData + (address - section.VirtualAddress);
        }
        // At and TextAt both reject this offset, so an unmatched address ends as null or an empty
        // string.
        return m_size;
    }

    std::string TextAt(size_t offset) const
    {
        if (offset >= m_size)
            return std::string();
        const char* text = reinterpret_cast<const char*>(m_base + offset);
        size_t length = strnlen(text, std::min<size_t>(m_size - offset, MAX_PATH));
        // A name that reaches the end of the file with no zero is dropped; one longer than
        // MAX_PATH is cut there.
        return length < m_size - offset ? std::string(text, length) : std::string();
    }

    // m_sections and m_imports point into this view and are valid only while it is mapped.
    const BYTE* m_base = nullptr;
    size_t m_size = 0;
    const IMAGE_SECTION_HEADER* m_sections = nullptr;
    size_t m_sectionCount = 0;
    const IMAGE_DATA_DIRECTORY* m_imports = nullptr;
};

bool IsInSystemFolder(const std::string& name)
{
    char folder[MAX_PATH];
    UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return false;
    std::string path = std::string(folder, length) + "\\" + name;
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The system libraries a plug-in imports that are not loaded yet: bare names
// of files in the system folder only.
void AddUnloadedSystemImports(const std::string& plugin, std::vector<std::string>& names)
{
    for (const std::string& name : ReadImportedLibraries(plugin.c_str())) {
        // The bare-name test comes first because IsInSystemFolder appends the name to the folder
        // as it is. The list gathers over the plug-ins, so a name that two of them import is added
        // once.
        if (name.find_first_of("\\/:") == std::string::npos && !GetModuleHandleA(name.c_str()) &&
            IsInSystemFolder(name) && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
}

DWORD WINAPI LoadLibraries(void* parameter)
{
    // They stay loaded: the plug-in that imports them keeps them anyway.
    std::unique_ptr<std::vector<std::string>> names(static_cast<std::vector<std::string>*>(parameter));
    for (const std::string& name : *names)
        LoadSystemLibrary(name.c_str());
    return 0;
}

} // namespace

std::vector<std::string> ReadImportedLibraries(const char* path)
{
    // The view is unmapped at the end of this statement; the names are copies and outlive it.
    return CProgramFileView(path).ImportNames();
}

HANDLE StartLoadingPluginImports(const char* pluginList)
{
    // The plug-ins are found and their import tables read on this thread
    // (a thread costs more than that where nothing is left to load); the
    // list is read up to its first empty element, as the loading does.
    auto names = std::make_unique<std::vector<std::string>>();
    // The list "A.DLL;;B.DLL" gives A.DLL, then stops at the second ';' without reaching B.DLL.
    for (const char* element = pluginList; element && *element && *element != ';';) {
        const char* separator = strchr(element, ';');
        size_t length = separator ? static_cast<size_t>(separator - element) : strlen(element);
        CString plugin = FindOwnLibrary(std::string(element, length).c_str());
        if (!plugin.IsEmpty())
            AddUnloadedSystemImports(plugin.GetString(), *names);
        element = separator ? separator + 1 : nullptr;
    }
    if (names->empty())
        return nullptr;
    // The new thread deletes the list; when none could be started, it is deleted here.
    auto* list = names.release();
    HANDLE thread = CreateThread(nullptr, 0, &LoadLibraries, list, 0, nullptr);
    if (!thread)
        delete list;
    return thread;
}
