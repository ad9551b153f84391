#pragma once
// Resources: dialog templates, menus, the string table, icons and bitmaps, read at run time from resource scripts.
//
// A resource set is one or more script texts (a small .rc-like language, below) and the image files they name. The
// program's own set is built into the executable (platform::RegisterProgramResources, called from a static object of
// the executable); the taller set is built into the shared library libVQLoggerResDLL.so, which exports one C function
// MORVANE_RESOURCE_ENTRY returning its bundle. LoadLibrary(L"VQLoggerResDLL.dll") loads that library by name (dlopen
// of "libVQLoggerResDLL.so" beside the executable, then on the library path); AfxSetResourceHandle with its handle
// makes it the source of every later lookup. A lookup that the chosen set cannot answer falls back to the program's
// own set, so resources common to both are written once (in the program's set, or in a script both bundles carry).
//
// The script language (one statement per line; "//" and ";" start comments; numbers decimal or 0x hex; a name defined
// with #define may stand for a number anywhere; style expressions join names and numbers with "|" and may use
// "NOT name" to remove a default bit):
//
//   #define IDC_PORT 1002
//   136 DIALOG 0, 0, 135, 60            (DIALOGEX is accepted; the four numbers are x, y, cx, cy in dialog units)
//   STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
//   EXSTYLE 0
//   CAPTION "Message"
//   FONT 8, "MS Sans Serif"
//   BEGIN
//       CTEXT "Line 1\nLine 2", 1051, 7, 4, 121, 33
//       PUSHBUTTON "Cancel", IDCANCEL, 44, 43, 50, 14, WS_TABSTOP
//       CONTROL "", 1005, "SysListView32", LVS_REPORT | WS_BORDER | WS_TABSTOP, 7, 7, 121, 58
//   END
//
// Control statements: LTEXT CTEXT RTEXT (static), PUSHBUTTON DEFPUSHBUTTON CHECKBOX AUTOCHECKBOX RADIOBUTTON
// AUTORADIOBUTTON STATE3 AUTO3STATE GROUPBOX (button), EDITTEXT, COMBOBOX, LISTBOX, SCROLLBAR, ICON, and CONTROL
// "text", id, "class", style, x, y, cx, cy [, exstyle]. The text-less ones (EDITTEXT, COMBOBOX, LISTBOX, SCROLLBAR)
// start with the id. Each may end with ", style" (added to the statement's default style) and ", exstyle".
// Strings use C escapes (\n \r \t \\ \" and \xHH; "" is a quote).
//
//   STRINGTABLE
//   BEGIN
//       104 "Operation in Progress, Please Wait..."
//   END
//
//   200 MENU
//   BEGIN
//       POPUP "Options"
//       BEGIN
//           MENUITEM "&Options...", 1234
//           MENUITEM SEPARATOR
//           MENUITEM "Wireless", 1235, GRAYED
//       END
//   END
//
//   133 ICON "icons/tick16.png", "icons/tick32.png"   (an icon may carry several sizes; the file names are looked up in
//   140 BITMAP "bitmaps/logo.png"                       the bundle's file table)
//
// Threads: loading happens on the user-interface thread at start-up; the loaded sets are read-only afterwards and may
// be read from any thread.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Messages.h"
#include "platform/String.h"
#include "platform/WinTypes.h"

// ---- The bundle a resource set is read from (plain C, so the resource library carries no code of the platform) -----
extern "C" {
struct MorvaneResourceFile {
    const char* name;          ///< as scripts name it ("icons/tick16.png")
    const unsigned char* data; ///< the file's bytes
    unsigned long size;
};
struct MorvaneResourceBundle {
    unsigned long version;          ///< MORVANE_RESOURCE_VERSION
    const char* const* scripts;     ///< UTF-8 script texts, read in order (#defines carry over)
    const char* const* scriptNames; ///< a name per script for error messages (may be null)
    unsigned long scriptCount;
    const MorvaneResourceFile* files; ///< image files named by the scripts
    unsigned long fileCount;
};
typedef const MorvaneResourceBundle* (*MorvaneResourceEntryFn)(void);
}
#define MORVANE_RESOURCE_VERSION 1ul
#define MORVANE_RESOURCE_ENTRY "MorvaneGetResourceBundle" ///< the exported symbol of the resource library

namespace platform {

// The window-class names of the template controls, as CONTROL statements give them (compared without case).
#define WC_BUTTON L"Button"
#define WC_EDIT L"Edit"
#define WC_STATIC L"Static"
#define WC_COMBOBOX L"ComboBox"
#define WC_LISTBOX L"ListBox"
#define WC_SCROLLBAR L"ScrollBar"
#define WC_LISTVIEW L"SysListView32"
#define WC_TABCONTROL L"SysTabControl32"
#define PROGRESS_CLASS L"msctls_progress32"
#define UPDOWN_CLASS L"msctls_updown32"
#define TRACKBAR_CLASS L"msctls_trackbar32"

struct DialogControlTemplate {
    CString className; ///< window class (WC_BUTTON ...); any other name makes a window the program paints
    int id = -1;       ///< control id (-1 / 0xFFFF for static texts without one)
    CString text;      ///< caption text (or the resource id of an icon as "#133")
    int x = 0, y = 0, cx = 0, cy = 0; ///< dialog units, in the dialog's client area
    DWORD style = 0;                  ///< WS_CHILD | WS_VISIBLE are part of it
    DWORD exStyle = 0;
};

struct DialogTemplate {
    UINT id = 0;
    CString caption;
    int x = 0, y = 0, cx = 0, cy = 0; ///< dialog units
    DWORD style = 0;
    DWORD exStyle = 0;
    CString fontName; ///< empty: the system font
    int fontSize = 8; ///< points
    std::vector<DialogControlTemplate> controls;
};

struct MenuItemTemplate {
    CString text; ///< "&" marks the access key; empty with MF_SEPARATOR
    UINT id = 0;
    UINT flags = 0;                      ///< MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED (platform/Menu.h)
    std::vector<MenuItemTemplate> items; ///< a popup's items
};

struct MenuTemplate {
    UINT id = 0;
    std::vector<MenuItemTemplate> items;
};

struct ImageResource {
    UINT id = 0;
    bool isIcon = false;
    std::vector<std::vector<BYTE>> images; ///< the image files (PNG/BMP bytes), one per size, in script order
};

// One loaded set. Lookups return null / FALSE for what the set lacks.
class ResourceSet {
public:
    // Reads a bundle. FALSE with *pError (file, line and what is wrong) when a script does not parse or names a file
    // the bundle lacks; nothing of a bad bundle is kept. The scripts with which the bundle starts as `shared` (a set
    // read before, or null) started (the same names and texts, naming the same image files) are taken from `shared`
    // as it read them, not read again: the resource library's set starts with the scripts the program's own set has.
    BOOL Load(const MorvaneResourceBundle& bundle, std::string* pError, const ResourceSet* shared = nullptr);
    // Reads one script text (tests; files are looked up in `files`).
    BOOL LoadScript(const std::string& script, const std::string& name, std::string* pError,
                    const std::map<std::string, std::vector<BYTE>>& files = {});

    const DialogTemplate* FindDialog(UINT id) const;
    const DialogTemplate* FindDialog(const CString& name) const;
    const MenuTemplate* FindMenu(UINT id) const;
    const ImageResource* FindImage(UINT id) const;
    BOOL FindString(UINT id, CString* pText) const;
    // The value of a #define, FALSE when the name is not defined.
    BOOL FindSymbol(const std::string& name, long* pValue) const;

    size_t DialogCount() const { return m_dialogs.size(); }

private:
    struct Script; // one script read: its text and what it defines
    void Add(std::shared_ptr<const Script> script);

    // Resources are shared with the script that defined them (and with other sets that took that script).
    std::map<UINT, std::shared_ptr<const DialogTemplate>> m_dialogs;
    std::map<std::wstring, UINT> m_dialogNames;
    std::map<UINT, std::shared_ptr<const MenuTemplate>> m_menus;
    std::map<UINT, std::shared_ptr<const ImageResource>> m_images;
    std::map<UINT, CString> m_strings;
    std::map<std::string, long, std::less<>> m_symbols;   ///< found by a name's view while scripts are read
    std::vector<std::shared_ptr<const Script>> m_scripts; ///< in the order read
};

// Gives the program's own set (call once, from a static object of the executable, or from a test). A bundle that
// does not parse is reported on standard error and leaves the program without its own resources.
void RegisterProgramResources(const MorvaneResourceBundle* pBundle);
// Installs an already loaded set as the set of a module (tests); the program's own module is AfxGetInstanceHandle().
void InstallResourceSet(HINSTANCE hModule, std::shared_ptr<const ResourceSet> set);
// The set of a module (null when the module carries none).
std::shared_ptr<const ResourceSet> ResourceSetOf(HINSTANCE hModule);

// Lookups in the current resources (AfxGetResourceHandle), falling back to the program's own set.
const DialogTemplate* FindDialogTemplate(UINT id);
const DialogTemplate* FindDialogTemplate(LPCTSTR name);
const MenuTemplate* FindMenuTemplate(UINT id);
const ImageResource* FindImageResource(UINT id);

} // namespace platform

// The string of the current resources; FALSE (and an empty text) when there is none.
BOOL AfxLoadString(UINT nID, CString& rString);
// As LoadString: copies at most nBufferMax - 1 characters; returns the count (0 when the string is missing).
int LoadString(HINSTANCE hInstance, UINT uID, LPTSTR lpBuffer, int nBufferMax);
// An icon of the current resources, the size nearest cx x cy (0: the first one); null when there is none.
HICON LoadIconResource(UINT nID, int cx = 0, int cy = 0);

// Loads a shared library by its handheld name: "VQLoggerResDLL.dll" opens libVQLoggerResDLL.so (beside the executable
// first, then on the library path); a library that exports MORVANE_RESOURCE_ENTRY brings its resource set. Returns
// null (GetLastError set) when it cannot be loaded or its resources do not parse.
HMODULE LoadLibrary(LPCTSTR lpLibFileName);
BOOL FreeLibrary(HMODULE hLibModule);
