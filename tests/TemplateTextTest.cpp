// Every label, button, check box, radio button and group box of every dialog
// template in the shipped files shows its text whole: the text measured with
// the font the control really uses, wrapped as the control wraps it, fits the
// room the control draws it in. And the faces the templates and the caption
// buttons ask for are the faces the system gives.
#include "TestSupport.h"
#include <commctrl.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// One dialog template of one file.
struct Template {
    std::string file;
    HMODULE module;
    WORD id;
};

bool IsProgramFile(const std::string& name)
{
    size_t dot = name.find_last_of('.');
    if (dot == std::string::npos)
        return false;
    std::string extension = name.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return extension == "exe" || extension == "dll" || extension == "cpl";
}

BOOL CALLBACK CollectDialogId(HMODULE module, LPCSTR, LPSTR name, LONG_PTR l)
{
    // The program's dialogs all have numeric ids.
    if (IS_INTRESOURCE(name))
        reinterpret_cast<std::vector<Template>*>(l)->push_back({ "", module, static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)) });
    return TRUE;
}

// Every dialog template of every program file in dist/<target>. The files
// are loaded as data only, so no plug-in code runs.
class ShippedTemplates {
public:
    ShippedTemplates()
    {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((DistFolder() + "*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            return;
        do {
            if (!IsProgramFile(found.cFileName))
                continue;
            HMODULE module = LoadLibraryExA((DistFolder() + found.cFileName).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
            if (!module)
                continue;
            m_modules.push_back(module);
            size_t before = m_templates.size();
            EnumResourceNamesA(module, MAKEINTRESOURCEA(5) /* RT_DIALOG */, &CollectDialogId,
                               reinterpret_cast<LONG_PTR>(&m_templates));
            for (size_t i = before; i < m_templates.size(); ++i)
                m_templates[i].file = found.cFileName;
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    ~ShippedTemplates()
    {
        for (HMODULE module : m_modules)
            FreeLibrary(module);
    }
    const std::vector<Template>& All() const { return m_templates; }

private:
    std::vector<HMODULE> m_modules;
    std::vector<Template> m_templates;
};

const BYTE* TemplateBytes(const Template& t)
{
    HRSRC resource = FindResourceA(t.module, MAKEINTRESOURCEA(t.id), MAKEINTRESOURCEA(5) /* RT_DIALOG */);
    return resource ? static_cast<const BYTE*>(LockResource(LoadResource(t.module, resource))) : nullptr;
}

// Steps over a menu or class field: empty, an ordinal, or a wide string.
const WORD* SkipNameOrOrdinal(const WORD* field)
{
    if (*field == 0)
        return field + 1;
    if (*field == 0xFFFF)
        return field + 2;
    while (*field)
        ++field;
    return field + 1;
}

std::string Narrow(const wchar_t* text)
{
    char narrow[256] = "";
    WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr);
    return narrow;
}

// The face the template names in its FONT statement ("" without one).
std::string TemplateFace(const BYTE* bytes)
{
    const WORD* words = reinterpret_cast<const WORD*>(bytes);
    bool extended = words[0] == 1 && words[1] == 0xFFFF;
    DWORD style = extended ? *reinterpret_cast<const DWORD*>(bytes + 12) : *reinterpret_cast<const DWORD*>(bytes);
    if (!(style & DS_SETFONT))
        return "";
    const WORD* field = reinterpret_cast<const WORD*>(bytes + (extended ? 26 : 18));
    field = SkipNameOrOrdinal(field);   // menu
    field = SkipNameOrOrdinal(field);   // class
    while (*field)                      // caption
        ++field;
    ++field;
    field += extended ? 3 : 1;          // point size (and weight, italic, charset)
    return Narrow(reinterpret_cast<const wchar_t*>(field));
}

// Whether the system gave the face that was asked for. "MS Shell Dlg" and
// its like stand for a real face named in the registry; the system may
// report either name for them, but never a third face it fell back to.
bool IsFaceAskedFor(const std::string& given, const std::string& asked)
{
    if (_stricmp(given.c_str(), asked.c_str()) == 0)
        return true;
    char substitute[LF_FACESIZE] = "";
    DWORD size = sizeof substitute;
    return RegGetValueA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes",
                        asked.c_str(), RRF_RT_REG_SZ, nullptr, substitute, &size) == ERROR_SUCCESS &&
           _stricmp(given.c_str(), substitute) == 0;
}

std::string FaceOf(HFONT font)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    char face[LF_FACESIZE] = "";
    GetTextFaceA(dc, sizeof face, face);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return face;
}

std::string FaceOf(const char* requested)
{
    LOGFONTA wanted = {};
    wanted.lfHeight = -11;
    wanted.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(wanted.lfFaceName, requested, LF_FACESIZE);
    HFONT font = CreateFontIndirectA(&wanted);
    std::string face = FaceOf(font);
    DeleteObject(font);
    return face;
}

INT_PTR CALLBACK PlainDialogProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

// Where a control draws its text and how it wraps it; empty text room for
// controls that show no text of their own (frames, pictures, owner drawing).
struct TextRoom {
    RECT rect = {};
    UINT format = 0;
    bool hasText = false;
};

UINT StaticFormat(DWORD style)
{
    UINT format = DT_EXPANDTABS;
    switch (style & SS_TYPEMASK) {
    case SS_LEFT: format |= DT_LEFT | DT_WORDBREAK; break;
    case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE: format = DT_LEFT | DT_SINGLELINE; break;
    case SS_LEFTNOWORDWRAP: format |= DT_LEFT; break;
    default: return 0;
    }
    if (style & SS_NOPREFIX)
        format |= DT_NOPREFIX;
    if (style & SS_EDITCONTROL)
        format |= DT_EDITCONTROL;
    return format;
}

TextRoom RoomOf(HWND control, HDC dc)
{
    TextRoom room;
    char className[32] = "";
    GetClassNameA(control, className, sizeof className);
    DWORD style = static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE));
    GetClientRect(control, &room.rect);

    if (_stricmp(className, "Static") == 0) {
        room.format = StaticFormat(style);
        // Ellipsis styles cut their text on purpose.
        room.hasText = room.format != 0 && !(style & SS_ELLIPSISMASK);
        return room;
    }
    if (_stricmp(className, "Button") != 0 || (style & (BS_BITMAP | BS_ICON)))
        return room;

    room.format = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
    TEXTMETRICA metrics;
    GetTextMetricsA(dc, &metrics);
    switch (style & BS_TYPEMASK) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
        // Inside the button's raised edge and the focus frame's margin.
        InflateRect(&room.rect, -2 * GetSystemMetrics(SM_CXEDGE), -2 * GetSystemMetrics(SM_CYEDGE));
        break;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        // The box and the gap of half a character before the text.
        room.rect.right -= MulDiv(13, GetDeviceCaps(dc, LOGPIXELSX), 96) + metrics.tmAveCharWidth / 2;
        break;
    case BS_GROUPBOX:
        // The caption sits in the top line, within the frame's corners.
        InflateRect(&room.rect, -7, 0);
        room.format = DT_SINGLELINE;
        break;
    default:
        return room;
    }
    room.hasText = true;
    return room;
}

std::string Describe(HWND control, const std::string& text)
{
    std::ostringstream out;
    out << "control " << GetDlgCtrlID(control) << " \"" << text << "\"";
    return out.str();
}

// Checks every control of one created dialog; returns how many it measured.
int CheckControlTexts(HWND dialog)
{
    int measured = 0;
    for (HWND control = GetWindow(dialog, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
        std::string text = WindowText(control);
        if (text.empty())
            continue;
        HFONT font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
        HDC dc = GetDC(control);
        HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
        TextRoom room = RoomOf(control, dc);
        if (room.hasText) {
            ++measured;
            RECT needed = { 0, 0, room.rect.right - room.rect.left, 0 };
            DrawTextA(dc, text.c_str(), -1, &needed, room.format | DT_CALCRECT);
            int roomWidth = room.rect.right - room.rect.left;
            int roomHeight = room.rect.bottom - room.rect.top;
            EXPECT_LE(needed.right - needed.left, roomWidth) << Describe(control, text) << ": too wide";
            EXPECT_LE(needed.bottom - needed.top, roomHeight) << Describe(control, text) << ": too high";
        }
        SelectObject(dc, old);
        ReleaseDC(control, dc);
    }
    return measured;
}

class TemplateTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Classes the templates may name.
        INITCOMMONCONTROLSEX classes = { sizeof(classes), ICC_WIN95_CLASSES };
        InitCommonControlsEx(&classes);
        m_richEdit = LoadLibraryA("riched32.dll");
        RECT rect = { 0, 0, 800, 800 };
        ASSERT_TRUE(m_host.CreateEx(0, "STATIC", "host", WS_POPUP, rect, nullptr, 0));
    }
    void TearDown() override
    {
        m_host.DestroyWindow();
        if (m_richEdit)
            FreeLibrary(m_richEdit);
    }

    // The template made into a window, as child of a host for page templates.
    HWND Create(const Template& t)
    {
        const BYTE* bytes = TemplateBytes(t);
        if (!bytes)
            return nullptr;
        return CreateDialogIndirectParamA(GetModuleHandleA(nullptr), reinterpret_cast<LPCDLGTEMPLATEA>(bytes),
                                          m_host.m_hWnd, &PlainDialogProc, 0);
    }

    ShippedTemplates m_templates;
    HMODULE m_richEdit = nullptr;
    CWnd m_host;
};

} // namespace

TEST_F(TemplateTextTest, EveryTemplateTextFitsItsControl)
{
    int measured = 0;
    for (const Template& t : m_templates.All()) {
        SCOPED_TRACE(t.file + " dialog " + std::to_string(t.id));
        HWND dialog = Create(t);
        ASSERT_NE(nullptr, dialog);
        measured += CheckControlTexts(dialog);
        DestroyWindow(dialog);
    }
    // The program's, the real plug-in's and the simulated plug-in's templates.
    std::vector<std::string> files;
    for (const Template& t : m_templates.All())
        files.push_back(t.file);
    for (const char* file : { "kr220dia.exe", "kr220dia.cpl", "KR220NIC.DLL", "SIMNIC.DLL" })
        EXPECT_NE(files.end(), std::find(files.begin(), files.end(), file)) << file << " has no dialog templates";
    EXPECT_GT(measured, 0);
}

TEST_F(TemplateTextTest, TemplatesGetTheFaceTheyName)
{
    for (const Template& t : m_templates.All()) {
        SCOPED_TRACE(t.file + " dialog " + std::to_string(t.id));
        std::string face = TemplateFace(TemplateBytes(t));
        if (face.empty())
            continue;
        HWND dialog = Create(t);
        ASSERT_NE(nullptr, dialog);
        HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
        EXPECT_PRED2(IsFaceAskedFor, FaceOf(font), face);
        DestroyWindow(dialog);
    }
}

TEST(SystemFontTest, WindowsOwnFacesAreThere)
{
    // The dialog face, the shell's dialog face, and the face of the caption
    // buttons' glyphs: none may fall back to another face.
    for (const char* face : { "MS Sans Serif", "MS Shell Dlg", "Tahoma", "Marlett" })
        EXPECT_PRED2(IsFaceAskedFor, FaceOf(face), face);
}
