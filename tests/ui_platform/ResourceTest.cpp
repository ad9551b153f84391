// Resource scripts: what the parser reads, what it refuses (with the place), and the resource library.

#include "UiTestSupport.h"

#include <QBuffer>
#include <QImage>

#include "platform/Controls.h"
#include "platform/Menu.h"

using namespace uitest;
namespace td = platform::test;

namespace {

// Feeds small resource scripts to a ResourceSet and checks the dialogs, strings, menus and images
// it then defines, the error text when it refuses one, and how a library's set works together with
// the program's. Parse loads text under the name t.rc and hands back the message through pError,
// or an empty string on success, so callers compare it with "" before they look into the set.
// Without pError a refusal would go unnoticed. Tests that install a set or switch the resource
// handle undo this at their end, because that state outlives the test.
platform::ResourceSet Parse(const char* text, std::string* pError = nullptr,
                            const std::map<std::string, std::vector<BYTE>>& files = {})
{
    platform::ResourceSet set;
    std::string err;
    const BOOL ok = set.LoadScript(text, "t.rc", &err, files);
    if (pError)
        *pError = ok ? std::string() : err;
    return set;
}

} // namespace

class ResourceTest : public UiTest {};

TEST_F(ResourceTest, Dialog_StatementsGiveControlsWithDefaultStylesAndPlaces)
{
    std::string err;
    // The raw string leaves backslashes and doubled quotes as they are, so it is the parser and
    // not the C++ compiler that has to resolve them.
    auto set = Parse(R"(
#define IDC_PORT 1002
#define IDC_BASE (1000 + 0)
136 DIALOGEX 0, 0, 135, 60
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
EXSTYLE WS_EX_CAPTIONOKBTN
CAPTION "Message"
FONT 8, "MS Sans Serif", 0, 0, 0x1
BEGIN
    CTEXT "Line 1\nLine ""2""", 1051, 7, 4, 121, 33
    PUSHBUTTON "Cancel", IDCANCEL, 44, 43, 50, 14
    EDITTEXT IDC_PORT, 1, 2, 3, 4, ES_NUMBER | NOT WS_BORDER
    CONTROL "", 1005, "SysListView32", LVS_REPORT | WS_BORDER | WS_TABSTOP, 7, 7, 121, 58, WS_EX_CLIENTEDGE
    CONTROL "Hidden", IDC_BASE, BUTTON, BS_AUTOCHECKBOX | NOT WS_VISIBLE, 0, 0, 10, 10
    LTEXT "", IDC_STATIC, 0, 0, 1, 1
END
)",
                     &err);
    ASSERT_EQ(err, "");
    const platform::DialogTemplate* t = set.FindDialog(136);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->caption, CString(L"Message"));
    EXPECT_EQ(t->cx, 135);
    EXPECT_EQ(t->cy, 60);
    EXPECT_EQ(t->style, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    EXPECT_EQ(t->exStyle, WS_EX_CAPTIONOKBTN);
    EXPECT_EQ(t->fontName, CString(L"MS Sans Serif"));
    EXPECT_EQ(t->fontSize, 8);
    ASSERT_EQ(t->controls.size(), 6u);
    const auto& c = t->controls;
    EXPECT_EQ(c[0].className, CString(WC_STATIC));
    // The two characters \n have become a line break and the doubled quotes a single one.
    EXPECT_EQ(c[0].text, CString(L"Line 1\nLine \"2\""));
    // The script gives no style here: centring, WS_GROUP and visibility come with the CTEXT
    // statement.
    EXPECT_EQ(c[0].style, WS_CHILD | WS_VISIBLE | SS_CENTER | WS_GROUP);
    EXPECT_EQ(c[0].x, 7);
    EXPECT_EQ(c[0].cy, 33);
    EXPECT_EQ(c[1].id, IDCANCEL);
    EXPECT_EQ(c[1].style, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP);
    EXPECT_EQ(c[2].id, 1002);
    // EDITTEXT brings WS_BORDER and WS_TABSTOP by itself. The script adds ES_NUMBER and takes the
    // border away, so the tab stop is what remains of the two.
    EXPECT_EQ(c[2].style, WS_CHILD | WS_VISIBLE | ES_NUMBER | WS_TABSTOP) << "NOT removes a default bit";
    EXPECT_EQ(c[3].className, CString(WC_LISTVIEW));
    EXPECT_EQ(c[3].exStyle, WS_EX_CLIENTEDGE);
    // IDC_BASE is defined as (1000 + 0), so this also shows that expressions in a #define are
    // worked out.
    EXPECT_EQ(c[4].id, 1000);
    // The script names the class by the bare word BUTTON, so its case may differ from WC_BUTTON.
    EXPECT_EQ(c[4].className.CompareNoCase(WC_BUTTON), 0);
    EXPECT_EQ(c[4].style & WS_VISIBLE, 0u);
    // The script uses IDC_STATIC without defining it, and the parser knows it as -1.
    EXPECT_EQ(c[5].id, -1);
    long v = 0;
    EXPECT_TRUE(set.FindSymbol("IDC_PORT", &v));
    EXPECT_EQ(v, 1002);
}

TEST_F(ResourceTest, MenusStringsAndIcons_AreRead)
{
    // The bytes are no real pictures: the set is expected to keep them as given, without decoding
    // them while it reads the script.
    std::map<std::string, std::vector<BYTE>> files{{"a.png", {1, 2, 3}}, {"b.png", {4}}};
    std::string err;
    // String 104 is written without a comma after its number and 105 with one, and both forms must
    // be read.
    auto set = Parse(R"(
STRINGTABLE
BEGIN
    104 "Operation in Progress, Please Wait..."
    105, "Tab\there"
END
300 MENU
BEGIN
    POPUP "Options"
    BEGIN
        MENUITEM "&Wireless...", 301
        MENUITEM SEPARATOR
        MENUITEM "Advanced", 302, GRAYED, CHECKED
    END
END
133 ICON "a.png", "b.png"
140 BITMAP "b.png"
)",
                     &err, files);
    ASSERT_EQ(err, "");
    CString s;
    EXPECT_TRUE(set.FindString(104, &s));
    EXPECT_EQ(s, CString(L"Operation in Progress, Please Wait..."));
    EXPECT_TRUE(set.FindString(105, &s));
    EXPECT_EQ(s, CString(L"Tab\there"));
    // A number that is not in the table is reported as missing and not as an empty string.
    EXPECT_FALSE(set.FindString(106, &s));
    const platform::MenuTemplate* m = set.FindMenu(300);
    ASSERT_NE(m, nullptr);
    // The popup is the one item at the top level, and its three entries hang below it, the
    // separator counted among them.
    ASSERT_EQ(m->items.size(), 1u);
    ASSERT_EQ(m->items[0].items.size(), 3u);
    EXPECT_EQ(m->items[0].items[0].id, 301u);
    EXPECT_EQ(m->items[0].items[1].flags, (UINT)MF_SEPARATOR);
    // Options after the number are combined into one flag word.
    EXPECT_EQ(m->items[0].items[2].flags, (UINT)(MF_GRAYED | MF_CHECKED));
    ASSERT_NE(set.FindImage(133), nullptr);
    EXPECT_TRUE(set.FindImage(133)->isIcon);
    // One ICON statement may name several files, which become the images of a single icon.
    EXPECT_EQ(set.FindImage(133)->images.size(), 2u);
    EXPECT_EQ(set.FindImage(140)->images[0], std::vector<BYTE>{4});
}

TEST_F(ResourceTest, BadScripts_AreRefusedWithFileAndLine)
{
    struct Case {
        const char* script;
        const char* error;
    } cases[] = {
        {"1 DIALOG 0, 0, 10, 10\nBEGIN\n  PUSHBUTTON \"x\", UNKNOWN_ID, 1, 2, 3, 4\nEND\n",
         "t.rc:3: unknown name 'UNKNOWN_ID'"},
        {"1 DIALOG 0, 0, 10, 10\nBEGIN\n  LTEXT \"open, 1, 2, 3, 4\nEND\n", "t.rc:3: unterminated string"},
        {"1 DIALOG 0, 0, 10, 10\nBEGIN\n  LTEXT \"a\", 1, 2, 3, 4, 5\n", "t.rc:4: missing END"},
        {"1 DIALOG 0, 0, 10, 10\nBEGIN\n  SLIDER \"a\", 1, 2, 3, 4, 5\nEND\n",
         "t.rc:3: unknown control statement 'SLIDER'"},
        {"7 ICON \"missing.png\"\n", "t.rc:1: file 'missing.png' is not in the bundle"},
        {"7 WIDGET 1\n", "t.rc:1: unknown resource type 'WIDGET'"},
    };
    for (const Case& c : cases) {
        std::string err;
        platform::ResourceSet set;
        // Calls LoadScript directly, since Parse does not hand back the result.
        EXPECT_FALSE(set.LoadScript(c.script, "t.rc", &err));
        EXPECT_EQ(err, c.error) << c.script;
        // The dialog scripts fail after their DIALOG line has been read, so a template already
        // begun must be dropped as well.
        EXPECT_EQ(set.DialogCount(), 0u) << "nothing of a bad script is kept";
    }
}

TEST_F(ResourceTest, ResourceLibrary_LoadedByName_TakesOverAndFallsBackToTheProgramsSet)
{
    CString s;
    EXPECT_TRUE(AfxLoadString(IDS_TITLE, s));
    HMODULE lib = LoadLibrary(L"\\Windows\\UiTestResLib.dll");
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(LoadLibrary(L"NoSuchLib.dll"), nullptr);
    // From here on lookups go to the library first and fall back to the program's set.
    AfxSetResourceHandle(lib);
    EXPECT_TRUE(AfxLoadString(501, s));
    EXPECT_EQ(s, CString(L"Only in the library"));
    EXPECT_TRUE(AfxLoadString(500, s)) << "the common script is in the library too";
    EXPECT_TRUE(AfxLoadString(IDS_TITLE, s)) << "what the library lacks comes from the program's set";
    ASSERT_NE(platform::FindDialogTemplate(401), nullptr);
    EXPECT_EQ(platform::FindDialogTemplate(401)->cy, 200);
    // An icon of the nearest size, shown by a template's ICON control.
    HICON small = LoadIconResource(133, 16, 16);
    // Asks for the same icon at another size; a different handle shows that the size takes part in
    // the choice.
    HICON large = LoadIconResource(133, 32, 32);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    EXPECT_NE(small, large);
    CDialog dlg(400);
    dlg.m_bFullScreen = FALSE;
    td::OnNextModal([](CWnd* d) {
        EXPECT_NE(static_cast<CStatic*>(d->GetDlgItem(1100))->GetIcon(), nullptr);
        td::Click(d, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(FreeLibrary(lib));
    // Freeing the library that is the current resource handle puts the program's own handle back,
    // with no call to AfxSetResourceHandle.
    EXPECT_EQ(AfxGetResourceHandle(), AfxGetInstanceHandle());
    // The handle is used up by the first call, so a second one is refused.
    EXPECT_FALSE(FreeLibrary(lib));
    EXPECT_FALSE(AfxLoadString(501, s));
}

// A bundle read after a set that starts with the same scripts defines what it defines read on its own: a script is
// taken from the set read before only while it and every script before it are the same and name the same file bytes.
// Script a defines a name and an icon, script b a template under that name.
TEST_F(ResourceTest, Load_AfterASetOfTheSameLeadingScripts_DefinesWhatItDefinesReadAlone)
{
    const char* const kA = "#define IDD_ONE 300\n1 ICON \"i.png\"\n";
    const char* const kB = "IDD_ONE DIALOG 0, 0, 50, 20\nCAPTION \"One\"\nBEGIN\nEND\n";
    const char* const kNames[] = {"common/a.rc", "common/b.rc"};
    const MorvaneResourceFile kIcon{"i.png", (const unsigned char*)"\x01\x02\x03", 3};
    // The bundle refers to the caller's arrays, so scripts and icon must live as long as it is in
    // use. The 2 and the 1 are the numbers of scripts and of files.
    auto bundle = [&](const char* const* scripts, const MorvaneResourceFile* icon) {
        return MorvaneResourceBundle{MORVANE_RESOURCE_VERSION, scripts, kNames, 2, icon, 1};
    };
    const char* const first[] = {kA, kB};
    platform::ResourceSet before;
    std::string err;
    ASSERT_TRUE(before.Load(bundle(first, &kIcon), &err)) << err;

    // Script b keeps its text, but the name it uses now means 301. Taking over the earlier
    // template would leave it under 300.
    const char* const otherName[] = {"#define IDD_ONE 301\n1 ICON \"i.png\"\n", kB};
    const char* const otherCaption[] = {kA, "IDD_ONE DIALOG 0, 0, 50, 20\nCAPTION \"Two\"\nBEGIN\nEND\n"};
    // Same name and same length as kIcon with a different last byte, so comparing names or sizes
    // alone would miss the change.
    const MorvaneResourceFile otherIcon{"i.png", (const unsigned char*)"\x01\x02\x04", 3};
    struct Case {
        const char* what;
        const char* const* scripts;
        const MorvaneResourceFile* icon;
        UINT dialog;
        const wchar_t* caption;
        bool shared; ///< the template is the one read before
    };
    const Case cases[] = {
        {"the same scripts", first, &kIcon, 300, L"One", true},
        {"another icon file", first, &otherIcon, 300, L"One", false},
        {"the name defined otherwise before an unchanged script", otherName, &kIcon, 301, L"One", false},
        {"the template changed", otherCaption, &kIcon, 300, L"Two", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MorvaneResourceBundle b = bundle(c.scripts, c.icon);
        // One set is read on its own as the reference, the other with the earlier set at hand;
        // both must pass the same checks.
        platform::ResourceSet alone, after;
        ASSERT_TRUE(alone.Load(b, &err)) << err;
        ASSERT_TRUE(after.Load(b, &err, &before)) << err;
        for (const platform::ResourceSet* set : {&alone, &after}) {
            // With 301 expected, 300 must be absent, and the other way round, so a template left
            // over from the earlier set would show up.
            EXPECT_EQ(set->FindDialog(c.dialog == 300 ? 301 : 300), nullptr);
            const platform::DialogTemplate* t = set->FindDialog(c.dialog);
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->caption, CString(c.caption));
            ASSERT_NE(set->FindImage(1), nullptr);
            EXPECT_EQ(set->FindImage(1)->images.at(0), std::vector<BYTE>(c.icon->data, c.icon->data + c.icon->size));
        }
        // Compares addresses, not contents: an equal pointer means that the template was taken
        // over and not read again. With the other icon file, script b is unchanged but follows a
        // script that is not, so it must be read anew.
        EXPECT_EQ(c.shared, after.FindDialog(c.dialog) == before.FindDialog(300));
    }
}

// A template's picture shows at the size its file gives, drawn when its dialog is painted; a file that is no image
// leaves its static without a picture.
TEST_F(ResourceTest, TemplateBitmap_ShownAtItsFilesSize_AFileThatIsNoImageGivesNone)
{
    QImage picture(24, 16, QImage::Format_RGB32);
    picture.fill(QColor(0, 128, 255));
    QByteArray png;
    QBuffer buffer(&png);
    // PNG keeps colours exactly, so the pixel checks below can ask for equality. The file exists
    // in memory only.
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
    std::string err;
    auto set =
        std::make_shared<platform::ResourceSet>(Parse(R"(
150 BITMAP "pic.png"
151 BITMAP "bad.png"
410 DIALOG 0, 0, 100, 60
STYLE WS_POPUP | WS_VISIBLE
FONT 8, "MS Sans Serif"
BEGIN
    CONTROL "#150", 1120, "Static", SS_BITMAP, 4, 4, 40, 30
    CONTROL "#151", 1121, "Static", SS_BITMAP, 50, 4, 40, 30
END
)",
                                                      &err,
                                                      {{"pic.png", std::vector<BYTE>(png.begin(), png.end())},
                                                       {"bad.png", std::vector<BYTE>{'n', 'o', 't', 'a', 'n', 'i'}}}));
    ASSERT_EQ(err, "");
    // An arbitrary number that serves as the key under which the set is installed and then
    // selected; no library is loaded for it.
    const HINSTANCE module = reinterpret_cast<HINSTANCE>(0x5150);
    platform::InstallResourceSet(module, set);
    AfxSetResourceHandle(module);
    CDialog dlg(410);
    ASSERT_TRUE(dlg.Create(410, nullptr));
    auto* shown = static_cast<CStatic*>(dlg.GetDlgItem(1120));
    auto* bad = static_cast<CStatic*>(dlg.GetDlgItem(1121));
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(bad, nullptr);
    // The picture is 24 by 16, so (20, 12) lies inside it, while x = 30 in the next check is past
    // its right edge at the same height.
    EXPECT_EQ(td::GrabPixel(shown, 20, 12), RGB(0, 128, 255));
    EXPECT_NE(td::GrabPixel(shown, 30, 12), RGB(0, 128, 255)) << "nothing beyond the picture's width";
    BITMAP bm{};
    ASSERT_NE(shown->GetBitmap(), nullptr);
    // GetObject returns the number of bytes it filled in, so this confirms that bm is complete
    // before its fields are read.
    ASSERT_EQ(GetObject(shown->GetBitmap(), sizeof bm, &bm), (int)sizeof bm);
    EXPECT_EQ(bm.bmWidth, 24);
    EXPECT_EQ(bm.bmHeight, 16);
    EXPECT_EQ(bad->GetBitmap(), nullptr);
    dlg.DestroyWindow();
    // The handle goes back to the program before the set is removed, so the current handle does
    // not point to a set that is gone.
    AfxSetResourceHandle(AfxGetInstanceHandle());
    platform::InstallResourceSet(module, nullptr);
}

TEST_F(ResourceTest, MenuFromResources_TrackPopupReturnsTheScriptedCommand)
{
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDM_OPTIONS));
    CMenu* popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetMenuItemCount(), 3);
    EXPECT_EQ(popup->GetMenuItemID(0), (UINT)IDM_WIRELESS);
    // The return value is the state before the call, which shows that the script's GRAYED had been
    // applied.
    EXPECT_EQ(popup->EnableMenuItem(IDM_ADVANCED, MF_ENABLED), (UINT)MF_GRAYED);
    td::AnswerNextMenu(IDM_WIRELESS);
    // TPM_RETURNCMD makes the call return the chosen command instead of posting it, so no owner
    // window is needed. The one prepared answer is used up here, and the next call gets 0.
    EXPECT_EQ(popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, 10, 10, nullptr), (BOOL)IDM_WIRELESS);
    EXPECT_EQ(popup->TrackPopupMenu(TPM_RETURNCMD, 10, 10, nullptr), 0) << "no answer dismisses the menu";
    ASSERT_EQ(td::MenusShown().size(), 2u);
    // The ampersand that marks the access key is gone from the text, and a separator is recorded
    // as a dash.
    EXPECT_EQ(td::MenusShown()[0], (std::vector<CString>{L"Wireless...", L"-", L"Advanced"}));
    // Built in code.
    CMenu built;
    ASSERT_TRUE(built.CreatePopupMenu());
    built.AppendMenu(MF_STRING, 10, L"One");
    built.AppendMenu(MF_STRING | MF_GRAYED, 11, L"Two");
    EXPECT_EQ(built.GetMenuItemCount(), 2);
    CString text;
    // MF_BYCOMMAND makes 11 a command number; as a position it would lie beyond the two items.
    built.GetMenuString(11, text, MF_BYCOMMAND);
    EXPECT_EQ(text, CString(L"Two"));
    // Copied first, because DestroyMenu detaches the handle from the object.
    const HMENU h = built.m_hMenu;
    built.DestroyMenu();
    EXPECT_FALSE(IsMenu(h));
}
