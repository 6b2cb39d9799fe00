// Branding texts: built-in defaults that an installation may override with
// string values under HKEY_LOCAL_MACHINE\SOFTWARE\<program base name>.
#pragma once
#include "String.h"
#include <windows.h>

struct BrandingString {
    LPCSTR valueName;     // registry value name; null in the end marker
    LPCSTR text;          // the current text: the default or a registry copy
    int isDefault;        // 1 while text is the built-in default
    LPCSTR defaultText;   // the built-in default
};

// In order: "Properties Name", "Logo Text", "Icon Name", "Company URL",
// "Title", "LegalCopyright", then the end marker.
extern BrandingString BrandingTable[];

// The current text of the entry named valueName; empty when there is none.
LPCSTR BrandingText(LPCSTR valueName);

// Replaces defaults with the registry's values, where present.
void LoadBranding();
// Releases the registry copies; every entry shows its default again.
void FreeBranding();
