// The applet file in the system's own Control Panel hosts, each a second
// process: started from a command line it opens the main dialog and ends
// cleanly when that is closed; registered under the Control Panel's Cpls key
// it is listed in the Control Panel window with its name and icon.
#include "ChildProcess.h"
#include "TestSupport.h"
#include "resource.h"
#include <algorithm>
#include <commctrl.h>
#include <gtest/gtest.h>

namespace {

const char CPLS_KEY[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Control Panel\\Cpls";

// Gives the full path, so that the host started is the one in the system folder and not a program
// of the same name found elsewhere.
std::string SystemProgram(const char* name)
{
    char folder[MAX_PATH] = "";
    GetSystemDirectoryA(folder, MAX_PATH);
    return std::string(folder) + "\\" + name;
}

std::string AppletFile()
{
    return DistFolder() + "kr220dia.cpl";
}

// Used as a filter while waiting for a window: other dialogs can have the same class, and the
// title tells the main one.
bool IsMainDialog(HWND window)
{
    return WindowText(window) == "Tavrolin Information and Diagnostics";
}

// Looks at direct children only, which suits the Control Panel window, whose list is fetched the
// same way later.
bool HasListView(HWND window)
{
    return FindWindowExA(window, nullptr, WC_LISTVIEWA, nullptr) != nullptr;
}

// The applet registered for the Control Panel of the current user for the
// time of a test; a registration made before (scripts/control-panel.sh) is
// put back afterwards.
class CplsRegistration {
public:
    // The old value has to be read before the new one is written over it. If there is none,
    // m_before stays empty and m_hadValue tells the destructor to delete.
    explicit CplsRegistration(const std::string& file)
    {
        char before[MAX_PATH] = "";
        DWORD size = sizeof before;
        m_hadValue = RegGetValueA(HKEY_CURRENT_USER, CPLS_KEY, VALUE, RRF_RT_REG_SZ, nullptr, before, &size) ==
                     ERROR_SUCCESS;
        m_before = before;
        Set(file);
    }
    // Also runs when an ASSERT leaves the test early. Without an earlier registration only the
    // value is deleted; the key and other applets' values stay.
    ~CplsRegistration()
    {
        if (m_hadValue)
            Set(m_before);
        else
            RegDeleteKeyValueA(HKEY_CURRENT_USER, CPLS_KEY, VALUE);
    }

private:
    static void Set(const std::string& file)
    {
        // Creates the key if it does not exist yet. The size includes the closing null, as the
        // registry expects for a string.
        RegSetKeyValueA(HKEY_CURRENT_USER, CPLS_KEY, VALUE, REG_SZ, file.c_str(), static_cast<DWORD>(file.size() + 1));
    }

    static constexpr const char* VALUE = "kr220dia";
    bool m_hadValue = false;
    std::string m_before;
};

// A block of memory in another process, for the list view messages whose
// parameter points to a record.
class RemoteMemory {
public:
    // The process handle is borrowed and has to stay open as long as this object. A failed
    // allocation leaves the address null, so callers check Address() before use.
    RemoteMemory(HANDLE process, size_t size)
        : m_process(process), m_address(VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE))
    {
    }
    ~RemoteMemory()
    {
        if (m_address)
            VirtualFreeEx(m_process, m_address, 0, MEM_RELEASE);
    }
    // Valid in the other process only: it may be put into messages and records, but must not be
    // dereferenced here.
    BYTE* Address() const { return static_cast<BYTE*>(m_address); }
    bool Write(const void* data, size_t size, size_t offset = 0)
    {
        return WriteProcessMemory(m_process, Address() + offset, data, size, nullptr);
    }
    bool Read(void* data, size_t size, size_t offset = 0) const
    {
        return ReadProcessMemory(m_process, Address() + offset, data, size, nullptr);
    }

private:
    HANDLE m_process;
    void* m_address;
};

// One item of a list view of another process, as the user sees it.
struct ShownItem {
    std::string text;
    RECT iconRect;   // screen coordinates
};

// Windows does not carry the records of these messages across processes, so a pointer to local
// memory would be meaningless to the list view. Records are written into its process, filled in
// there and read back. Returns an empty list if no memory could be had there.
std::vector<ShownItem> ListViewItems(HANDLE process, HWND listView)
{
    std::vector<ShownItem> items;
    RemoteMemory memory(process, 4096);
    if (!memory.Address())
        return items;
    // The record sits at the start of the block and the text behind it: 1024 plus 256 characters
    // of two bytes ends at 1536, well within the 4096.
    const size_t textOffset = 1024;
    int count = static_cast<int>(SendMessageA(listView, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        LVITEMW item = {};
        item.pszText = reinterpret_cast<LPWSTR>(memory.Address() + textOffset);
        item.cchTextMax = 256;
        // Written anew for each item, because the rectangle below uses the same place and
        // overwrites the record.
        memory.Write(&item, sizeof item);
        SendMessageW(listView, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(memory.Address()));
        wchar_t text[256] = L"";
        // Reads one character less than the buffer holds, so the last one stays null and the text
        // is always terminated.
        memory.Read(text, sizeof text - sizeof(wchar_t), textOffset);

        // The left field is input here: it says which part of the item is wanted. The reply then
        // overwrites it with a coordinate.
        RECT rect = { LVIR_ICON, 0, 0, 0 };
        memory.Write(&rect, sizeof rect);
        SendMessageW(listView, LVM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(memory.Address()));
        memory.Read(&rect, sizeof rect);
        // Converts the two corners, from the list view's coordinates to those of the screen.
        MapWindowPoints(listView, nullptr, reinterpret_cast<POINT*>(&rect), 2);

        char narrow[256] = "";
        WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr);
        items.push_back({ narrow, rect });
    }
    return items;
}

// The pixels of a rectangle of the screen, or of an image drawn in memory.
class Pixels {
public:
    Pixels(int width, int height) : m_width(width), m_height(height), m_data(static_cast<size_t>(width * height)) {}

    static Pixels OfScreen(const RECT& rect)
    {
        Pixels pixels(rect.right - rect.left, rect.bottom - rect.top);
        HDC screen = GetDC(nullptr);
        // Copies what is visible, so a window lying over the rectangle would be in the picture.
        pixels.Draw(screen, [&](HDC dc) { BitBlt(dc, 0, 0, pixels.m_width, pixels.m_height, screen, rect.left, rect.top, SRCCOPY); });
        ReleaseDC(nullptr, screen);
        return pixels;
    }

    static Pixels OfIcon(HICON icon, int size, COLORREF background)
    {
        Pixels pixels(size, size);
        HDC screen = GetDC(nullptr);
        pixels.Draw(screen, [&](HDC dc) {
            HBRUSH brush = CreateSolidBrush(background);
            RECT all = { 0, 0, size, size };
            // The background goes in first: the transparent parts of the icon leave it showing, as
            // they do in the list view.
            FillRect(dc, &all, brush);
            DeleteObject(brush);
            DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
        });
        ReleaseDC(nullptr, screen);
        return pixels;
    }

    // The largest share of pixels of image that match this picture, over
    // every place image can take inside it.
    double BestMatchOf(const Pixels& image) const
    {
        int best = 0;
        // A picture of 48 by 48 has 17 times 17 places for an image of 32 by 32. An image larger
        // than the picture has none, and the result is 0.
        for (int top = 0; top + image.m_height <= m_height; ++top) {
            for (int left = 0; left + image.m_width <= m_width; ++left) {
                int matching = 0;
                for (int y = 0; y < image.m_height; ++y)
                    for (int x = 0; x < image.m_width; ++x)
                        matching += Near(At(left + x, top + y), image.At(x, y));
                best = std::max(best, matching);
            }
        }
        return static_cast<double>(best) / (image.m_width * image.m_height);
    }

private:
    template <class Drawing> void Draw(HDC reference, Drawing drawing)
    {
        HDC dc = CreateCompatibleDC(reference);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = m_width;
        // A negative height stores the top row first, so that At can find row y at y times the
        // width.
        info.bmiHeader.biHeight = -m_height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(dc, bitmap);
        drawing(dc);
        // GDI may hold drawing calls back; they have to be carried out before the bits are read
        // directly.
        GdiFlush();
        const DWORD* first = static_cast<const DWORD*>(bits);
        // The bits belong to the bitmap, so they are copied before it is deleted.
        m_data.assign(first, first + m_width * m_height);
        // A bitmap cannot be deleted while it is selected into a device context.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // Drops the top byte, which holds no colour and may differ between a screen copy and a drawn
    // icon.
    DWORD At(int x, int y) const { return m_data[static_cast<size_t>(y * m_width + x)] & 0xFFFFFF; }
    static bool Near(DWORD a, DWORD b)
    {
        for (int shift : { 0, 8, 16 }) {
            // Each colour may differ by up to 8: 0x80 and 0x88 match, 0x80 and 0x89 do not.
            if (abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 8)
                return false;
        }
        return true;
    }

    int m_width;
    int m_height;
    std::vector<DWORD> m_data;
};

class ControlPanelTest : public ::testing::Test {
protected:
    ScratchRegistryKey m_key { "SOFTWARE\\kr220dia" };
};

} // namespace

TEST_F(ControlPanelTest, StartingTheAppletFromACommandLineOpensTheDialog)
{
    SimScenarioFile scenario("SIMNIC", "adapter=Opened by the host\n");
    m_key.SetString("nicdlls", "SIMNIC.DLL");
    struct Case {
        const char* host;
        std::string arguments;
    } cases[] = {
        { "control.exe", "\"" + AppletFile() + "\"" },
        { "rundll32.exe", "shell32.dll,Control_RunDLL \"" + AppletFile() + "\"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        ChildProcess host(SystemProgram(c.host), c.arguments);
        ASSERT_TRUE(host.Started());
        HWND dialog = host.WaitForWindow(DIALOG_CLASS, &IsMainDialog);
        ASSERT_NE(nullptr, dialog) << "the main dialog did not open";
        HWND list = FindWindowExA(dialog, nullptr, "ListBox", nullptr);
        // The adapter's name proves that the applet inside the host read the plug-in list and the
        // scenario.
        EXPECT_EQ((std::vector<std::string> { "Opened by the host" }), ListBoxItems(list));

        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        EXPECT_EQ(0u, host.WaitForExit(30000));
    }
}

TEST_F(ControlPanelTest, ControlPanelListsTheAppletWithItsNameAndIconAndOpensIt)
{
    // Has to be in place before the Control Panel starts. It is destroyed after panel, as it is
    // declared first.
    CplsRegistration registration(AppletFile());
    ChildProcess panel(SystemProgram("control.exe"));
    ASSERT_TRUE(panel.Started());
    HWND window = panel.WaitForWindow("", &HasListView);
    ASSERT_NE(nullptr, window) << "the Control Panel did not open";
    HWND listView = FindWindowExA(window, nullptr, WC_LISTVIEWA, nullptr);

    // The panel fills its list while it starts; wait for our item.
    std::vector<ShownItem> items;
    const ShownItem* ours = nullptr;
    // The signed difference keeps the time limit right when the tick count wraps. Once ours is set
    // the loop ends without refilling items, into which it points.
    for (DWORD end = GetTickCount() + 30000; !ours && static_cast<LONG>(end - GetTickCount()) > 0; Sleep(200)) {
        items = ListViewItems(panel.Handle(), listView);
        for (const ShownItem& item : items) {
            if (item.text == "Tavrolin")
                ours = &item;
        }
    }
    ASSERT_NE(nullptr, ours) << "no item \"Tavrolin\" among " << items.size() << " items";

    // The item shows the applet's icon.
    HMODULE applet = LoadLibraryExA(AppletFile().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, applet);
    const int size = GetSystemMetrics(SM_CXICON);
    HICON icon = static_cast<HICON>(LoadImageA(applet, MAKEINTRESOURCEA(IDI_APPLET), IMAGE_ICON, size, size, 0));
    ASSERT_NE(nullptr, icon);
    COLORREF background = static_cast<COLORREF>(SendMessageA(listView, LVM_GETBKCOLOR, 0, 0));
    // Without a colour of its own the list view is compared against the system's window colour.
    if (background == CLR_NONE)
        background = GetSysColor(COLOR_WINDOW);
    // Lets outstanding painting finish before the screen is copied.
    UpdateWindow(listView);
    Pixels shown = Pixels::OfScreen(ours->iconRect);
    // For an icon of 32 by 32 this takes at least 973 of 1024 pixels.
    EXPECT_GT(shown.BestMatchOf(Pixels::OfIcon(icon, size, background)), 0.95);
    DestroyIcon(icon);
    FreeLibrary(applet);

    // A double click on the item opens the main dialog, in a process that
    // the Control Panel starts for the applet.
    SetCursorPos((ours->iconRect.left + ours->iconRect.right) / 2, (ours->iconRect.top + ours->iconRect.bottom) / 2);
    // Real mouse input goes to whatever window lies under the cursor, so the item must be visible
    // there. Both clicks follow at once, within the double-click time.
    for (int click = 0; click < 2; ++click) {
        mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
        mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    }
    HWND dialog = WaitForWindowOfAnyProcess(DIALOG_CLASS, &IsMainDialog);
    ASSERT_NE(nullptr, dialog) << "a double click on the item did not open the main dialog";
    DWORD appletProcessId = 0;
    GetWindowThreadProcessId(dialog, &appletProcessId);
    // Attached before the dialog is told to close; afterwards the process might be gone and its
    // exit code with it.
    ChildProcess appletProcess(appletProcessId);
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(0u, appletProcess.WaitForExit(30000));

    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(0u, panel.WaitForExit(30000));
}
