// The program's one application object. Linked into the program file and the
// applet file only, each of which gets its own.
#include "DiagApp.h"
#include "kr220version.h"

CDiagApp theApp;

// Marker for version-scanning tools; nothing reads it.
extern "C" __attribute__((used)) const char g_versionMarker[] = "%VER Vexo KR220 diagnostic applet V" KR220_VERSION_TEXT;
