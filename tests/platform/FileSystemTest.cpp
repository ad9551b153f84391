/*
 * Checks the file API that takes handheld paths such as \My Documents\Morvane and works on Linux
 * files below one root folder. FileSystemTest makes a temporary root, and
 * platform::SetDeviceRootForTest points the path mapping at it. Tests then create files by Linux
 * path, act on them through the handheld path, and look at the return value, GetLastError and the
 * Linux folder. The root and the two environment variables are global to the process, so SetUp and
 * TearDown both set them back, and the tests cannot run at the same time in one process.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/FileSystem.h"

namespace fs = std::filesystem;

namespace {

class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name into tmpl, so this must be a writable array, and m_root
        // is copied from it after the call.
        char tmpl[] = "/tmp/morvane-fs-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_root = tmpl;
        // Values inherited from the environment would move the card or program folder away from
        // where the tests expect it.
        unsetenv("MORVANE_STORAGE_CARD");
        unsetenv("MORVANE_PROGRAM_FOLDER");
        platform::SetDeviceRootForTest(m_root);
    }
    void TearDown() override
    {
        // The mapping lets go of the root before the folder is deleted, and variables set by a
        // test do not reach the next one.
        platform::SetDeviceRootForTest("");
        unsetenv("MORVANE_STORAGE_CARD");
        unsetenv("MORVANE_PROGRAM_FOLDER");
        fs::remove_all(m_root);
    }
    // Creates a file (and its folders) under the root, with the given bytes.
    std::string MakeFile(const std::string& rel, const std::string& bytes = "x")
    {
        std::string path = m_root + "/" + rel;
        fs::create_directories(fs::path(path).parent_path());
        // The temporary stream is destroyed at the end of this statement, so the bytes are written
        // out before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // The names a search lists, in order; empty with the error in *error when it fails.
    std::vector<std::wstring> Names(const wchar_t* pattern, DWORD* error = nullptr)
    {
        std::vector<std::wstring> names;
        WIN32_FIND_DATA fd;
        HANDLE h = FindFirstFile(pattern, &fd);
        if (h == INVALID_HANDLE_VALUE) {
            if (error)
                *error = GetLastError();
            return names;
        }
        // FindFirstFile has already delivered the first entry, so it is stored before FindNextFile
        // is asked for another.
        do
            names.push_back(fd.cFileName);
        while (FindNextFile(h, &fd));
        // Tells a finished search from one that broke off with another error; it is read before
        // FindClose can change it.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
        EXPECT_TRUE(FindClose(h));
        return names;
    }

    std::string m_root;
};

TEST_F(FileSystemTest, ToLinuxPath_HandheldFolders_MapUnderTheRoot)
{
    MakeFile("Temp/keep"); // makes the case of an existing folder visible below
    // Apart from the plain folders, the rows show that forward slashes, a missing leading slash,
    // doubled slashes and a trailing one give the same form. Only Temp exists, so \temp takes its
    // case while the other names keep the case given.
    struct Case {
        const wchar_t* handheld;
        std::string linuxRel;
    } cases[] = {
        {L"\\My Documents\\Morvane\\remote.ini", "/My Documents/Morvane/remote.ini"},
        {L"\\ZidevOD File Store\\Morvane", "/ZidevOD File Store/Morvane"},
        {L"\\Storage Card\\Morvane\\a.csv", "/Storage Card/Morvane/a.csv"},
        {L"\\Program Files\\Mobile Morvane Logger\\x.dll", "/Program Files/Mobile Morvane Logger/x.dll"},
        {L"\\temp\\file.txt", "/Temp/file.txt"},
        {L"/My Documents/Morvane", "/My Documents/Morvane"},
        {L"My Documents\\Morvane\\", "/My Documents/Morvane"},
        {L"\\\\My Documents\\\\Morvane", "/My Documents/Morvane"},
        {L"\\", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::ToLinuxPath(c.handheld), m_root + c.linuxRel) << platform::WideToUtf8(c.handheld);
}

// A refused path maps to an empty string: dot and dot-dot components, a colon, star, bar or line
// break in a name, and an empty or null path.
TEST_F(FileSystemTest, ToLinuxPath_EscapesAndBadNames_Refused)
{
    const wchar_t* refused[] = {L"",
                                L"\\My Documents\\..\\..\\etc\\passwd",
                                L"\\..",
                                L"\\My Documents\\.\\x",
                                L"\\My Documents\\a:b",
                                L"\\My Documents\\a*b",
                                L"\\My Documents\\a\nb",
                                L"\\My Documents\\a|b"};
    for (const wchar_t* path : refused)
        EXPECT_EQ(platform::ToLinuxPath(path), "") << platform::WideToUtf8(path);
    EXPECT_EQ(platform::ToLinuxPath(nullptr), "");
    // The file calls share the check, so no folder is created outside the root and the caller gets
    // ERROR_INVALID_NAME.
    EXPECT_EQ(CreateDirectory(L"\\My Documents\\..\\..\\escape", nullptr), FALSE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
}

TEST_F(FileSystemTest, ToLinuxPath_ExistingComponents_ResolvedWithoutRegardToCase)
{
    std::string real = MakeFile("My Documents/Morvane/CfgFiles/Site.CFG");
    EXPECT_EQ(platform::ToLinuxPath(L"\\MY DOCUMENTS\\morvane\\cfgfiles\\site.cfg"), real);
    // A new name keeps its own case inside the existing folders.
    EXPECT_EQ(platform::ToLinuxPath(L"\\my documents\\MORVANE\\New.txt"), m_root + "/My Documents/Morvane/New.txt");
    // Folded letters beyond ASCII.
    std::string accented = MakeFile("My Documents/Été.txt");
    EXPECT_EQ(platform::ToLinuxPath(L"\\My Documents\\\u00c9T\u00c9.TXT"), accented);
    EXPECT_EQ(GetFileAttributes(L"\\my documents\\morvane\\CFGFILES"), FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(FileSystemTest, ToHandheldPath_InverseOfTheTable)
{
    EXPECT_EQ(platform::ToHandheldPath(m_root + "/My Documents/Morvane/a.csv"), L"\\My Documents\\Morvane\\a.csv");
    EXPECT_EQ(platform::ToHandheldPath(m_root + "/Temp"), L"\\Temp");
    EXPECT_EQ(platform::ToHandheldPath(m_root), L"\\");
    EXPECT_EQ(platform::ToHandheldPath("/etc/passwd"), L"");
    EXPECT_EQ(platform::ToHandheldPath(m_root + "x/y"), L""); // a sibling folder that shares the root's prefix
}

TEST_F(FileSystemTest, FindFirstFile_Patterns_CaseInsensitiveAndSorted)
{
    MakeFile("My Documents/Morvane/Data1.CSV", "12345");
    MakeFile("My Documents/Morvane/data2.csv");
    MakeFile("My Documents/Morvane/notes.txt");
    MakeFile("My Documents/Morvane/README");
    MakeFile("My Documents/Morvane/a.b.c");
    fs::create_directories(m_root + "/My Documents/Morvane/Sub");
    using List = std::vector<std::wstring>;
    // Sorting ignores case: by plain character codes, Data1.CSV and README would come before
    // a.b.c.
    const List all = {L"a.b.c", L"Data1.CSV", L"data2.csv", L"notes.txt", L"README", L"Sub"};
    // The pattern *.* and a pattern ending in .* also match names without an extension, so
    // readme.* finds README. The question mark stands for one character here, and *.b.c matches
    // across more than one dot.
    struct Case {
        const wchar_t* pattern;
        List expected;
    } cases[] = {
        {L"*.csv", {L"Data1.CSV", L"data2.csv"}},
        {L"*.*", all},
        {L"*", all},
        {L"DATA?.Csv", {L"Data1.CSV", L"data2.csv"}},
        {L"data1.*", {L"Data1.CSV"}},
        {L"readme.*", {L"README"}},
        {L"*.b.c", {L"a.b.c"}},
        {L"n?tes.txt", {L"notes.txt"}},
        {L"sub", {L"Sub"}},
    };
    for (const Case& c : cases) {
        std::wstring path = std::wstring(L"\\My Documents\\morvane\\") + c.pattern;
        EXPECT_EQ(Names(path.c_str()), c.expected) << platform::WideToUtf8(c.pattern);
    }

    WIN32_FIND_DATA fd;
    HANDLE h = FindFirstFile(L"\\My Documents\\Morvane\\data1.csv", &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(fd.nFileSizeLow, 5u);
    EXPECT_EQ(fd.nFileSizeHigh, 0u);
    EXPECT_EQ(fd.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
    FindClose(h);
    h = FindFirstFile(L"\\My Documents\\Morvane\\Sub", &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(fd.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY); // exactly 16: the cache clearing relies on it
    FindClose(h);
}

TEST_F(FileSystemTest, FindFirstFile_NothingFound_ReportsWhy)
{
    MakeFile("My Documents/Morvane/a.txt");
    // The cases separate a folder without a match, a folder that does not exist, an empty name
    // after the last slash, and a refused path. FindFirstFile returns the same invalid handle for
    // all four, so the error code is what tells them apart.
    struct Case {
        const wchar_t* path;
        DWORD error;
    } cases[] = {
        {L"\\My Documents\\Morvane\\*.csv", ERROR_FILE_NOT_FOUND},
        {L"\\My Documents\\Missing\\*.*", ERROR_PATH_NOT_FOUND},
        {L"\\My Documents\\Morvane\\", ERROR_FILE_NOT_FOUND},
        {L"\\My Documents\\..\\*", ERROR_INVALID_NAME},
    };
    for (const Case& c : cases) {
        DWORD error = 0;
        EXPECT_TRUE(Names(c.path, &error).empty());
        EXPECT_EQ(error, c.error) << platform::WideToUtf8(c.path);
    }
    WIN32_FIND_DATA fd;
    // This handle was not given out by a search. It must be refused, not followed as a pointer.
    EXPECT_FALSE(FindNextFile(reinterpret_cast<HANDLE>(0x12345), &fd));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(FindClose(reinterpret_cast<HANDLE>(0x12345)));
}

TEST_F(FileSystemTest, FindFirstFile_ReportsLastWriteTime)
{
    std::string path = MakeFile("My Documents/t.txt");
    struct timespec times[2] = {{1577934245, 500000000}, {1577934245, 500000000}}; // 2020-01-02 03:04:05.5 UTC
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    WIN32_FIND_DATA fd;
    HANDLE h = FindFirstFile(L"\\My Documents\\t.txt", &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FindClose(h);
    // A FILETIME counts 100 ns steps from 1601. The Unix time 1577934245.5 plus 11644473600
    // seconds is 13222407845.5, and times 10^7 that gives the value below.
    unsigned long long ticks =
        (static_cast<unsigned long long>(fd.ftLastWriteTime.dwHighDateTime) << 32) | fd.ftLastWriteTime.dwLowDateTime;
    EXPECT_EQ(ticks, 132224078455000000ull);
}

TEST_F(FileSystemTest, CopyFile_KeepsModificationTimeAndHonoursFailIfExists)
{
    std::string src = MakeFile("My Documents/Morvane/a.csv", "new contents");
    // The nanoseconds are a multiple of 100, so the time survives as FILETIME without loss.
    struct timespec times[2] = {{1600000000, 123456700}, {1600000000, 123456700}};
    ASSERT_EQ(utimensat(AT_FDCWD, src.c_str(), times, 0), 0);
    fs::create_directories(m_root + "/ZidevOD File Store/Morvane");

    ASSERT_TRUE(CopyFile(L"\\My Documents\\Morvane\\a.csv", L"\\ZidevOD File Store\\Morvane\\a.csv", TRUE));
    std::string dst = m_root + "/ZidevOD File Store/Morvane/a.csv";
    struct stat st;
    ASSERT_EQ(stat(dst.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1600000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 123456700);

    // The backup compares last-write times: source and copy must report the same FILETIME.
    WIN32_FIND_DATA a, b;
    // The handle is closed at once; the search data has already been filled for the first match.
    FindClose(FindFirstFile(L"\\My Documents\\Morvane\\a.csv", &a));
    FindClose(FindFirstFile(L"\\ZidevOD File Store\\Morvane\\a.csv", &b));
    EXPECT_EQ(a.ftLastWriteTime.dwLowDateTime, b.ftLastWriteTime.dwLowDateTime);
    EXPECT_EQ(a.ftLastWriteTime.dwHighDateTime, b.ftLastWriteTime.dwHighDateTime);

    // Same target again, now with other contents: with TRUE the call must fail and leave the old
    // bytes alone.
    MakeFile("ZidevOD File Store/Morvane/a.csv", "old");
    EXPECT_FALSE(CopyFile(L"\\My Documents\\Morvane\\a.csv", L"\\ZidevOD File Store\\Morvane\\a.csv", TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    std::ifstream kept(dst);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old");

    // The target is spelled in capitals. It must replace the existing a.csv instead of adding
    // A.CSV beside it, which the listing at the end confirms.
    EXPECT_TRUE(CopyFile(L"\\My Documents\\Morvane\\a.csv", L"\\ZidevOD File Store\\Morvane\\A.CSV", FALSE));
    std::ifstream replaced(dst);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(replaced), {}), "new contents");

    EXPECT_FALSE(CopyFile(L"\\My Documents\\Morvane\\none.csv", L"\\ZidevOD File Store\\Morvane\\n.csv", FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(CopyFile(L"\\My Documents\\Morvane\\a.csv", L"\\Nowhere\\a.csv", FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    // No temporary copy is left behind.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(m_root + "/ZidevOD File Store/Morvane"))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"a.csv"});
}

TEST_F(FileSystemTest, FolderAndFileOperations_FailWithTheHandheldsErrors)
{
    MakeFile("My Documents/Full/f.txt");
    MakeFile("My Documents/b.txt", "b");
    ASSERT_TRUE(CreateDirectory(L"\\My Documents\\New", nullptr));
    struct Case {
        const char* what;
        std::function<BOOL()> call;
        DWORD error;
    } cases[] = {
        {"create existing", [] { return CreateDirectory(L"\\my documents\\new", nullptr); }, ERROR_ALREADY_EXISTS},
        {"create without parent", [] { return CreateDirectory(L"\\My Documents\\No\\New", nullptr); },
         ERROR_PATH_NOT_FOUND},
        {"remove non-empty", [] { return RemoveDirectory(L"\\My Documents\\Full"); }, ERROR_DIR_NOT_EMPTY},
        {"remove a file", [] { return RemoveDirectory(L"\\My Documents\\b.txt"); }, ERROR_DIRECTORY},
        {"delete missing", [] { return DeleteFile(L"\\My Documents\\none.txt"); }, ERROR_FILE_NOT_FOUND},
        {"delete in missing folder", [] { return DeleteFile(L"\\My Documents\\No\\none.txt"); }, ERROR_PATH_NOT_FOUND},
        {"delete a folder", [] { return DeleteFile(L"\\My Documents\\Full"); }, ERROR_ACCESS_DENIED},
        {"move onto existing", [] { return MoveFile(L"\\My Documents\\Full\\f.txt", L"\\My Documents\\B.TXT"); },
         ERROR_ALREADY_EXISTS},
    };
    for (const Case& c : cases) {
        // Cleared just before the call, which is why the rows hold functions: a code left by an
        // earlier row cannot pass for this one.
        SetLastError(0);
        EXPECT_FALSE(c.call()) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    EXPECT_TRUE(fs::exists(m_root + "/My Documents/Full/f.txt"));

    // The parent folder decides the code: it exists here, so the file is missing; in the next call
    // the folder No is missing, so the path is.
    EXPECT_EQ(GetFileAttributes(L"\\My Documents\\none.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetFileAttributes(L"\\My Documents\\No\\none.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    // Order matters: moving f.txt away empties Full, which RemoveDirectory refused before, and the
    // moved file is then deleted under its new name.
    EXPECT_TRUE(MoveFile(L"\\My Documents\\Full\\f.txt", L"\\My Documents\\New\\g.txt"));
    EXPECT_TRUE(RemoveDirectory(L"\\My Documents\\FULL"));
    EXPECT_TRUE(DeleteFile(L"\\my documents\\new\\G.TXT"));
    EXPECT_EQ(GetFileAttributes(L"\\My Documents\\Full"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(FileSystemTest, StorageCards_FolderAtTheRootOrMovedByEnvironment)
{
    WIN32_FIND_DATA fd;
    EXPECT_EQ(FindFirstFlashCard(&fd), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    DWORD error = 0;
    EXPECT_TRUE(Names(L"\\Storage Card*", &error).empty());

    fs::create_directories(m_root + "/Storage Card2");
    char tmpl[] = "/tmp/morvane-card-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string card = tmpl;
    // From here on \Storage Card leads to the folder in card. The folder of that name under the
    // root is passed over, while Storage Card2 is still found there.
    setenv("MORVANE_STORAGE_CARD", card.c_str(), 1);
    fs::create_directories(m_root + "/Storage Card"); // hidden by the mounted card

    EXPECT_EQ(platform::ToLinuxPath(L"\\Storage Card\\Morvane\\a.csv"), card + "/Morvane/a.csv");
    HANDLE h = FindFirstFile(L"\\Storage Card*", &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(fd.cFileName, L"Storage Card");
    // A card is a folder that also has the temporary attribute; \My Documents below must have the
    // directory bit alone.
    EXPECT_EQ(fd.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_TEMPORARY);
    ASSERT_TRUE(FindNextFile(h, &fd));
    EXPECT_STREQ(fd.cFileName, L"Storage Card2");
    EXPECT_FALSE(FindNextFile(h, &fd));
    FindClose(h);
    EXPECT_EQ(platform::StorageCardNames(), (std::vector<std::wstring>{L"Storage Card", L"Storage Card2"}));
    h = FindFirstFlashCard(&fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(fd.cFileName, L"Storage Card");
    EXPECT_TRUE(FindNextFlashCard(h, &fd));
    EXPECT_FALSE(FindNextFlashCard(h, &fd));
    EXPECT_TRUE(FindClose(h));
    EXPECT_EQ(GetFileAttributes(L"\\My Documents"), FILE_ATTRIBUTE_DIRECTORY); // main memory is no card
    EXPECT_TRUE(CreateDirectory(L"\\Storage Card\\Morvane", nullptr));
    EXPECT_TRUE(fs::is_directory(card + "/Morvane"));
    // The card lies outside m_root, so TearDown does not remove it.
    fs::remove_all(card);
}

TEST_F(FileSystemTest, GetModuleFileName_ProgramFolderAndSmallBuffer)
{
    wchar_t buf[MAX_PATH];
    DWORD n = GetModuleFileName(nullptr, buf, MAX_PATH);
    EXPECT_STREQ(buf, L"\\Program Files\\Mobile Morvane Logger\\Mobile Morvane Logger.exe");
    EXPECT_EQ(n, wcslen(buf));

    // The variable is given with forward slashes and a trailing one; the result has backslashes
    // and no doubled separator.
    setenv("MORVANE_PROGRAM_FOLDER", "/Storage Card/Morvane/", 1);
    GetModuleFileName(nullptr, buf, MAX_PATH);
    EXPECT_STREQ(buf, L"\\Storage Card\\Morvane\\Mobile Morvane Logger.exe");

    wchar_t small[8];
    // Too small a buffer gets seven characters and a null, and the return value is the buffer
    // size, 8, not the full length.
    EXPECT_EQ(GetModuleFileName(nullptr, small, 8), 8u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_STREQ(small, L"\\Storag");
}

TEST_F(FileSystemTest, NonUtf8LinuxName_ListedAndFoundAgain)
{
    // 0xff cannot occur in valid UTF-8. The literal is split because \xff followed by d and a
    // would be read as one longer hex escape.
    MakeFile("My Documents/\xff"
             "data.csv",
             "abc");
    WIN32_FIND_DATA fd;
    HANDLE h = FindFirstFile(L"\\My Documents\\*.csv", &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FindClose(h);
    // The listed name, whatever stands in it for the bad byte, must lead back to the same file.
    std::wstring path = std::wstring(L"\\My Documents\\") + fd.cFileName;
    EXPECT_EQ(GetFileAttributes(path.c_str()), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_TRUE(DeleteFile(path.c_str()));
}

} // namespace
