/*
 * One static table holds the texts, and each loop ends at the entry whose valueName is null.
 * Loading swaps in malloc copies of registry values and clears isDefault, which later tells the
 * code that a text must be freed. A pointer from a lookup goes stale once a load or a free
 * replaces that entry's copy.
 */
#include "Branding.h"
#include "ModulePath.h"
#include "RegistryKey.h"
#include <cstdlib>
#include <cstring>

BrandingString BrandingTable[] = {
    { "Properties Name", "Vexo Tavrolin Properties", 1, "Vexo Tavrolin Properties" },
    { "Logo Text", "Vexo", 1, "Vexo" },
    { "Icon Name", "Tavrolin", 1, "Tavrolin" },
    { "Company URL", "http://www.vexo-networks.com/", 1, "http://www.vexo-networks.com/" },
    { "Title", "Tavrolin Information and Diagnostics", 1, "Tavrolin Information and Diagnostics" },
    { "LegalCopyright", "Copyright (C) 2000 Vexo Networks Inc.", 1, "Copyright (C) 2000 Vexo Networks Inc." },
    { nullptr, nullptr, 1, nullptr },
};

LPCSTR BrandingText(LPCSTR valueName)
{
    for (BrandingString* entry = BrandingTable; entry->valueName; ++entry) {
        if (strcmp(entry->valueName, valueName) == 0)
            return entry->text;
    }
    return "";
}

void LoadBranding()
{
    CString programKey = ProgramKeyPath();
    if (programKey.IsEmpty())
        return;
    for (BrandingString* entry = BrandingTable; entry->valueName; ++entry) {
        CString path = programKey;
        path += "\\";
        path += entry->valueName;
        CString value;
        if (ReadRegistryString(HKEY_LOCAL_MACHINE, path, value) != ERROR_SUCCESS)
            continue;
        // The extra byte takes the terminating null. The copy is made before the old text is
        // freed, so a failed allocation leaves the entry as it was.
        char* copy = static_cast<char*>(malloc(static_cast<size_t>(value.GetLength()) + 1));
        if (!copy)
            continue;
        memcpy(copy, value.GetString(), static_cast<size_t>(value.GetLength()) + 1);
        // Only a copy from an earlier load may be freed; the defaults are string literals.
        if (!entry->isDefault)
            free(const_cast<char*>(entry->text));
        entry->text = copy;
        entry->isDefault = 0;
    }
}

void FreeBranding()
{
    for (BrandingString* entry = BrandingTable; entry->valueName; ++entry) {
        if (entry->isDefault)
            continue;
        free(const_cast<char*>(entry->text));
        entry->text = entry->defaultText;
        entry->isDefault = 1;
    }
}
