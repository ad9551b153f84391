// The two resource sets as the program gets them: the program's own set registered at start-up, the taller set loaded
// by name from libVQLoggerResDLL.so, lookups falling back from the library to the program's set, the embedded bytes
// equal to the files under res/, and what every template and icon of the sets must satisfy.

#include <dlfcn.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Gdi.h"
#include "platform/Resources.h"
#include "platform/Shell.h"
#include "platform/Window.h"
#include "res/ProgramResources.h"

namespace {

using platform::DialogControlTemplate;
using platform::DialogTemplate;
using platform::ImageResource;

std::vector<BYTE> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Width and height from a PNG's header; false when the bytes are no PNG.
bool PngSize(const std::vector<BYTE>& png, int* pcx, int* pcy)
{
    static const BYTE kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (png.size() < 24 || !std::equal(kSignature, kSignature + 8, png.begin()) ||
        std::string(png.begin() + 12, png.begin() + 16) != "IHDR")
        return false;
    auto be32 = [&](size_t at) { return int(png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]); };
    *pcx = be32(16);
    *pcy = be32(20);
    return true;
}

const DialogControlTemplate* FindControl(const DialogTemplate& dlg, int id)
{
    for (const DialogControlTemplate& c : dlg.controls)
        if (c.id == id)
            return &c;
    return nullptr;
}

// The library, loaded once for the whole suite the way the program loads it (by its handheld name).
class ResourceSetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_hLib = LoadLibrary(L"VQLoggerResDLL.dll"); }
    static void TearDownTestSuite()
    {
        if (s_hLib)
            FreeLibrary(s_hLib);
        s_hLib = nullptr;
    }
    void TearDown() override { AfxSetResourceHandle(AfxGetInstanceHandle()); }

    static std::shared_ptr<const platform::ResourceSet> Program()
    {
        return platform::ResourceSetOf(AfxGetInstanceHandle());
    }
    static std::shared_ptr<const platform::ResourceSet> Library() { return platform::ResourceSetOf(s_hLib); }

    static HMODULE s_hLib;
};
HMODULE ResourceSetTest::s_hLib = nullptr;

TEST_F(ResourceSetTest, BothSets_Load)
{
    ASSERT_NE(Program(), nullptr) << "the program's set did not register (or did not parse: see standard error)";
    ASSERT_NE(s_hLib, nullptr) << "LoadLibrary failed, error " << GetLastError();
    ASSERT_NE(Library(), nullptr);
    EXPECT_GT(Program()->DialogCount(), 0u);
}

// The timed notice is written once and reaches both sets unchanged.
TEST_F(ResourceSetTest, TimedMessageBox_SameInBothSets)
{
    ASSERT_NE(Program(), nullptr);
    ASSERT_NE(Library(), nullptr);
    for (const auto& set : {Program(), Library()}) {
        const DialogTemplate* dlg = set->FindDialog(136u);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->caption, CString(L"Message"));
        EXPECT_EQ(dlg->cx, 135);
        EXPECT_EQ(dlg->cy, 60);
        EXPECT_EQ(dlg->fontName, CString(L"MS Sans Serif"));
        EXPECT_EQ(dlg->fontSize, 8);
        EXPECT_EQ(dlg->style & (WS_POPUP | WS_CAPTION | WS_SYSMENU), DWORD(WS_POPUP | WS_CAPTION | WS_SYSMENU));
        ASSERT_EQ(dlg->controls.size(), 2u);

        const DialogControlTemplate* text = FindControl(*dlg, 1051);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->className.CompareNoCase(WC_STATIC), 0);
        EXPECT_EQ(text->text, CString(L"Line 1\nLine 2\nLine 3"));
        EXPECT_EQ(text->style & SS_TYPEMASK, DWORD(SS_CENTER));
        EXPECT_EQ((std::vector<int>{text->x, text->y, text->cx, text->cy}), (std::vector<int>{7, 4, 121, 33}));

        const DialogControlTemplate* cancel = FindControl(*dlg, IDCANCEL);
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->className.CompareNoCase(WC_BUTTON), 0);
        EXPECT_EQ(cancel->text, CString(L"Cancel"));
        EXPECT_TRUE(cancel->style & WS_TABSTOP);
        EXPECT_EQ((std::vector<int>{cancel->x, cancel->y, cancel->cx, cancel->cy}), (std::vector<int>{44, 43, 50, 14}));
    }
}

// The progress window is one of the templates the library lays out taller; its controls keep their ids.
TEST_F(ResourceSetTest, ProgressTask_LibraryLayoutIsTaller)
{
    ASSERT_NE(Program(), nullptr);
    ASSERT_NE(Library(), nullptr);
    const DialogTemplate* small = Program()->FindDialog(131u);
    const DialogTemplate* tall = Library()->FindDialog(131u);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(tall, nullptr);
    EXPECT_EQ((std::vector<int>{small->cx, small->cy}), (std::vector<int>{135, 119}));
    EXPECT_EQ((std::vector<int>{tall->cx, tall->cy}), (std::vector<int>{157, 145}));
    EXPECT_FALSE(small->style & WS_VISIBLE) << "created hidden; the caller shows it";
    const DialogControlTemplate* list = FindControl(*tall, 1005);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->className.CompareNoCase(WC_LISTVIEW), 0);
    EXPECT_EQ(list->style & LVS_TYPEMASK, DWORD(LVS_REPORT));
    EXPECT_EQ((std::vector<int>{list->x, list->y, list->cx, list->cy}), (std::vector<int>{7, 7, 143, 80}));
    for (int id : {1005, 1006, 1008, IDCANCEL}) {
        EXPECT_NE(FindControl(*small, id), nullptr) << id;
        EXPECT_NE(FindControl(*tall, id), nullptr) << id;
    }
}

// The backup dialog's status lines and progress bar start hidden: the busy layout shows them in the Close button's
// place, and the drop-down lists accept typed text.
TEST_F(ResourceSetTest, DataBackup_BusyControlsStartHidden)
{
    ASSERT_NE(Program(), nullptr);
    const DialogTemplate* dlg = Program()->FindDialog(270u);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->caption, CString(L"VQ Logger Data Backup"));
    EXPECT_EQ((std::vector<int>{dlg->cx, dlg->cy, dlg->fontSize}), (std::vector<int>{139, 155, 9}));
    for (int id : {1319, 1318}) {
        ASSERT_NE(FindControl(*dlg, id), nullptr) << id;
        EXPECT_FALSE(FindControl(*dlg, id)->style & WS_VISIBLE) << id;
    }
    for (int id : {1311, 1312}) {
        ASSERT_NE(FindControl(*dlg, id), nullptr) << id;
        EXPECT_EQ(FindControl(*dlg, id)->style & 3u, DWORD(CBS_DROPDOWN)) << id;
    }
    for (int id : {1317, 1314, 1315, 1313, 1320, 1316, 1322, IDOK}) {
        ASSERT_NE(FindControl(*dlg, id), nullptr) << id;
        EXPECT_TRUE(FindControl(*dlg, id)->style & WS_VISIBLE) << id;
    }
}

// The file list keeps the order of the file search.
TEST_F(ResourceSetTest, FileBrowse_ListIsUnsorted)
{
    ASSERT_NE(Program(), nullptr);
    const DialogTemplate* dlg = Program()->FindDialog(151u);
    ASSERT_NE(dlg, nullptr);
    const DialogControlTemplate* list = FindControl(*dlg, 1050);
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->style & LBS_SORT);
    EXPECT_TRUE(list->style & LBS_NOTIFY);
    EXPECT_EQ(Program()->FindDialog(151u)->controls.front().text,
              CString(L"Select file from list\n(  \\My Documents\\Morvane\\CfgFiles  )"));
}

TEST_F(ResourceSetTest, Strings_FromEitherSet)
{
    ASSERT_NE(s_hLib, nullptr);
    CString text;
    EXPECT_TRUE(AfxLoadString(104, text));
    EXPECT_EQ(text, CString(L"Operation in Progress, Please Wait..."));

    TCHAR buffer[64] = {};
    EXPECT_EQ(LoadString(s_hLib, 107, buffer, 64), 4);
    EXPECT_EQ(CString(buffer), CString(L"Zoom"));

    AfxSetResourceHandle(s_hLib);
    EXPECT_TRUE(AfxLoadString(105, text));
    EXPECT_EQ(text, CString(L"Cursor"));
    EXPECT_FALSE(AfxLoadString(9999, text));
}

// The state icons of the task list: 16 pixels in the program's set, 32 in the library's, drawn where they should be.
TEST_F(ResourceSetTest, TaskIcons_DecodeAtTheSetsSize)
{
    ASSERT_NE(s_hLib, nullptr);
    struct Case {
        HINSTANCE hResources;
        int size;
    };
    for (const Case& c : {Case{AfxGetInstanceHandle(), 16}, Case{s_hLib, 32}}) {
        AfxSetResourceHandle(c.hResources);
        for (UINT id : {133u, 132u, 139u}) {
            SCOPED_TRACE(testing::Message() << "icon " << id << " at " << c.size);
            HICON hIcon = LoadIconResource(id, c.size, c.size);
            ASSERT_NE(hIcon, nullptr);

            // Drawn at its own size on white: its middle is coloured (green or red), a pixel just past its size
            // stays white.
            CDC dc;
            ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
            CBitmap bitmap;
            ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 64, 64));
            CBitmap* pOld = dc.SelectObject(&bitmap);
            dc.FillSolidRect(0, 0, 64, 64, RGB(255, 255, 255));
            EXPECT_TRUE(dc.DrawIcon(0, 0, hIcon));
            const COLORREF middle = dc.GetPixel(c.size / 2, c.size / 2);
            const int r = GetRValue(middle), g = GetGValue(middle), b = GetBValue(middle);
            EXPECT_TRUE(id == 139u ? (r > 150 && g < 120 && b < 120) : (g > 120 && r < 150 && b < 150))
                << "middle pixel " << std::hex << middle;
            EXPECT_EQ(dc.GetPixel(c.size + 1, c.size / 2), RGB(255, 255, 255));
            EXPECT_EQ(dc.GetPixel(c.size / 2, c.size + 1), RGB(255, 255, 255));
            dc.SelectObject(pOld);
            DestroyIcon(hIcon);
        }
    }
}

// Every icon image of both sets is a square PNG; the state icons come at each set's size, the exit icon at three.
TEST_F(ResourceSetTest, IconImages_AreSquarePngsOfTheirSizes)
{
    ASSERT_NE(Program(), nullptr);
    ASSERT_NE(Library(), nullptr);
    struct Case {
        std::shared_ptr<const platform::ResourceSet> set;
        UINT id;
        std::vector<int> sizes;
    };
    const std::vector<Case> cases = {
        {Program(), 133, {16}}, {Program(), 132, {16}}, {Program(), 139, {16}}, {Program(), 135, {24, 32, 48}},
        {Library(), 133, {32}}, {Library(), 132, {32}}, {Library(), 139, {32}}, {Library(), 135, {24, 32, 48}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "icon " << c.id << (c.set == Program() ? " (program)" : " (library)"));
        const ImageResource* image = c.set->FindImage(c.id);
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(image->isIcon);
        std::vector<int> sizes;
        for (const std::vector<BYTE>& png : image->images) {
            int cx = 0, cy = 0;
            ASSERT_TRUE(PngSize(png, &cx, &cy));
            EXPECT_EQ(cx, cy);
            sizes.push_back(cx);
        }
        EXPECT_EQ(sizes, c.sizes);
    }
}

// A lookup that the chosen set cannot answer comes from the program's own set.
TEST_F(ResourceSetTest, MissingInChosenSet_FallsBackToProgramSet)
{
    ASSERT_NE(Program(), nullptr);
    auto partial = std::make_shared<platform::ResourceSet>();
    std::string error;
    ASSERT_TRUE(
        partial->LoadScript("131 DIALOG 0, 0, 100, 50\nCAPTION \"Partial\"\nBEGIN\nEND\n", "partial.rc", &error))
        << error;
    const HINSTANCE hPartial = reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(0x7e57));
    platform::InstallResourceSet(hPartial, partial);
    AfxSetResourceHandle(hPartial);

    const DialogTemplate* own = platform::FindDialogTemplate(131u);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->caption, CString(L"Partial"));
    const DialogTemplate* fallback = platform::FindDialogTemplate(136u);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->caption, CString(L"Message"));
    CString text;
    EXPECT_TRUE(AfxLoadString(104, text));
    EXPECT_NE(platform::FindImageResource(133u), nullptr);

    AfxSetResourceHandle(AfxGetInstanceHandle());
    platform::InstallResourceSet(hPartial, nullptr);
}

// With the library chosen, its own layouts answer first.
TEST_F(ResourceSetTest, LibraryChosen_ItsLayoutsAnswer)
{
    ASSERT_NE(s_hLib, nullptr);
    AfxSetResourceHandle(s_hLib);
    const DialogTemplate* dlg = platform::FindDialogTemplate(131u);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->cy, 145);
    AfxSetResourceHandle(AfxGetInstanceHandle());
    dlg = platform::FindDialogTemplate(131u);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->cy, 119);
}

// Both sets carry the same resources under the same ids.
TEST_F(ResourceSetTest, BothSets_CarryTheSameIds)
{
    ASSERT_NE(Program(), nullptr);
    ASSERT_NE(Library(), nullptr);
    EXPECT_EQ(Program()->DialogCount(), Library()->DialogCount());
    for (UINT id = 0; id <= 0xFFFF; ++id) {
        CString a, b;
        EXPECT_EQ(Program()->FindDialog(id) != nullptr, Library()->FindDialog(id) != nullptr) << "dialog " << id;
        EXPECT_EQ(Program()->FindMenu(id) != nullptr, Library()->FindMenu(id) != nullptr) << "menu " << id;
        EXPECT_EQ(Program()->FindImage(id) != nullptr, Library()->FindImage(id) != nullptr) << "image " << id;
        EXPECT_EQ(Program()->FindString(id, &a), Library()->FindString(id, &b)) << "string " << id;
        const DialogTemplate* p = Program()->FindDialog(id);
        const DialogTemplate* l = Library()->FindDialog(id);
        if (p && l) {
            std::set<int> pIds, lIds;
            for (const DialogControlTemplate& c : p->controls)
                pIds.insert(c.id);
            for (const DialogControlTemplate& c : l->controls)
                lIds.insert(c.id);
            EXPECT_TRUE(std::includes(lIds.begin(), lIds.end(), pIds.begin(), pIds.end()))
                << "dialog " << id << ": the taller layout lacks a control of the program's";
        }
    }
}

// Every control of every template lies inside its dialog, and no id (but the texts' -1) appears twice.
TEST_F(ResourceSetTest, AllTemplates_ControlsInsideTheirDialogAndIdsUnique)
{
    ASSERT_NE(Program(), nullptr);
    ASSERT_NE(Library(), nullptr);
    for (const auto& set : {Program(), Library()}) {
        for (UINT id = 0; id <= 0xFFFF; ++id) {
            const DialogTemplate* dlg = set->FindDialog(id);
            if (!dlg)
                continue;
            std::set<int> seen;
            for (const DialogControlTemplate& c : dlg->controls) {
                SCOPED_TRACE(testing::Message() << "dialog " << id << ", control " << c.id);
                // A combo box's height is that of its open list, which may reach past the dialog.
                const bool isCombo = c.className.CompareNoCase(WC_COMBOBOX) == 0;
                EXPECT_GE(c.x, 0);
                EXPECT_GE(c.y, 0);
                EXPECT_LE(c.x + c.cx, dlg->cx);
                if (!isCombo) {
                    EXPECT_LE(c.y + c.cy, dlg->cy);
                }
                if (c.id != -1 && c.id != 0xFFFF) {
                    EXPECT_TRUE(seen.insert(c.id).second) << "id used twice";
                }
            }
        }
    }
}

// The embedded sets hold the files under res/ byte for byte, scripts in the order common, then the set's own.
TEST(ResourceBundleTest, EmbeddedBytes_EqualTheFiles)
{
    void* hLib = dlopen(MORVANE_RES_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(hLib, nullptr) << dlerror();
    auto entry = reinterpret_cast<MorvaneResourceEntryFn>(dlsym(hLib, MORVANE_RESOURCE_ENTRY));
    ASSERT_NE(entry, nullptr);

    struct Case {
        const MorvaneResourceBundle* bundle;
        std::string ownFolder;
    };
    for (const Case& c : {Case{res::ProgramResourceBundle(), "program/"}, Case{entry(), "tall/"}}) {
        SCOPED_TRACE(c.ownFolder);
        ASSERT_NE(c.bundle, nullptr);
        EXPECT_EQ(c.bundle->version, MORVANE_RESOURCE_VERSION);
        ASSERT_GT(c.bundle->scriptCount, 0u);
        ASSERT_NE(c.bundle->scriptNames, nullptr);
        bool inOwn = false;
        for (unsigned long i = 0; i < c.bundle->scriptCount; ++i) {
            const std::string name = c.bundle->scriptNames[i];
            SCOPED_TRACE(name);
            const bool own = name.rfind(c.ownFolder, 0) == 0;
            EXPECT_TRUE(own || name.rfind("common/", 0) == 0);
            EXPECT_FALSE(inOwn && !own) << "a common script after the set's own";
            inOwn = inOwn || own;
            const std::vector<BYTE> file = ReadFile(std::string(MORVANE_RES_DIR) + "/" + name);
            ASSERT_FALSE(file.empty());
            EXPECT_EQ(std::string(c.bundle->scripts[i]), std::string(file.begin(), file.end()));
        }
        ASSERT_GT(c.bundle->fileCount, 0u);
        for (unsigned long i = 0; i < c.bundle->fileCount; ++i) {
            const MorvaneResourceFile& f = c.bundle->files[i];
            SCOPED_TRACE(f.name);
            const std::vector<BYTE> file = ReadFile(std::string(MORVANE_RES_DIR) + "/" + f.name);
            ASSERT_EQ(f.size, file.size());
            EXPECT_TRUE(std::equal(file.begin(), file.end(), f.data));
        }
    }
    dlclose(hLib);
}

// The start-up's rule (the library when the full-screen height is 270 to 714 pixels) picks the taller set on the
// 480 x 640 screen and the program's own on the 240 x 320 screen.
TEST(ResourceScreenTest, FullScreenHeight_SelectsTheSetOfTheScreen)
{
    struct Case {
        int cx, cy;
        bool library;
    };
    for (const Case& c : {Case{480, 640, true}, Case{240, 320, false}}) {
        ASSERT_TRUE(platform::SetScreenSize(c.cx, c.cy));
        const int h = GetSystemMetrics(SM_CYFULLSCREEN);
        EXPECT_EQ(h > 269 && h <= 714, c.library) << c.cx << " x " << c.cy << ": full-screen height " << h;
    }
    platform::SetScreenSize(480, 640);
}

} // namespace
