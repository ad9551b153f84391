/*
 * Maps backslash-separated handheld paths onto Linux folders and builds the Win32-style search,
 * create, delete, move, copy and attribute calls on that mapping. A path is split into components,
 * the longest kFolderTable entry that matches its start supplies a Linux folder, and the remaining
 * components are looked up on disk without regard to case. Failures travel as errno values through
 * FileErrorFromErrno into SetLastError. A search is a sorted snapshot kept behind a handle until
 * that is closed. The shared state is the root override and the root prepared last, both changed
 * under g_rootLock.
 */
#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform {
namespace {

// ---- The root ---------------------------------------------------------------------------------------------------

std::mutex g_rootLock;
// Replaces the root chosen from the environment when not empty. Guarded by g_rootLock.
std::string g_testRoot;
std::string g_preparedRoot; // the root whose standard folders were last created

// Used only when MORVANE_PROGRAM_FOLDER is unset or empty.
const wchar_t kProgramFolder[] = L"\\Program Files\\Mobile Morvane Logger";
const wchar_t kProgramName[] = L"Mobile Morvane Logger.exe";
// A prefix, not a full name: a root folder called "Storage Card2" counts as a card too.
const wchar_t kCardPrefix[] = L"Storage Card";

// Tries MORVANE_ROOT, XDG_DATA_HOME and HOME in that order, with /tmp standing in for a missing
// HOME. The result may be relative, because RootFolder passes it through Absolute.
std::string DefaultRoot()
{
    if (const char* env = getenv("MORVANE_ROOT"); env && *env)
        return env;
    // A value that is not an absolute path is ignored, as the XDG base directory rules demand.
    if (const char* xdg = getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return std::string(xdg) + "/mobile-morvane-logger";
    const char* home = getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/share/mobile-morvane-logger";
}

// Works on the text alone: "..", "." and symbolic links stay as they are, and an empty path stays
// empty.
std::string Absolute(std::string path)
{
    if (!path.empty() && path[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd))
            path = std::string(cwd) + "/" + path;
    }
    // Callers append "/" plus a name and compare whole prefixes, so a trailing slash must go; the
    // size test keeps "/" itself.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// mkdir -p, the folders it creates owner-only.
void MakeFolders(const std::string& path)
{
    // Starts at 1 so that the leading slash does not yield an empty name: "/a/b" makes "/a", then
    // "/a/b". The result of mkdir is ignored because most of these folders usually exist already.
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/')
            mkdir(path.substr(0, i).c_str(), 0700);
    }
}

// ---- Characters -------------------------------------------------------------------------------------------------

// Upper case of the letters the handheld's file system folds (ASCII, Latin-1, Latin Extended-A, Cyrillic).
wchar_t Fold(wchar_t c)
{
    if (c < 0x80)
        return (c >= L'a' && c <= L'z') ? wchar_t(c - 32) : c;
    // 0xF7 is the division sign, which sits among the lower-case letters but has no upper case.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return wchar_t(c - 32);
    // The upper case of this letter lies outside Latin-1, so the fixed distance of 32 does not
    // apply.
    if (c == 0xFF)
        return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        // Pairs: even upper / odd lower, except 0x139..0x148 and 0x179..0x17E where odd is upper.
        bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // These characters have no case partner right beside them, so the pair rule below would
        // fold them onto an unrelated letter.
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F)
            return c;
        // For example 0x13A folds to 0x139 here, while 0x101 folds to 0x100 by the rule below.
        if (oddUpper)
            return (c % 2 == 0) ? wchar_t(c - 1) : c;
        return (c % 2 == 1) ? wchar_t(c - 1) : c;
    }
    if (c >= 0x430 && c <= 0x44F)
        return wchar_t(c - 0x20);
    if (c >= 0x450 && c <= 0x45F)
        return wchar_t(c - 0x50);
    return c;
}

// Fold turns one character into exactly one, so names of different length can never be equal.
bool EqualNoCase(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Fold(a[i]) != Fold(b[i]))
            return false;
    }
    return true;
}

bool StartsWithNoCase(const std::wstring& s, const std::wstring& prefix)
{
    return s.size() >= prefix.size() && EqualNoCase(s.substr(0, prefix.size()), prefix);
}

std::wstring FoldAll(const std::wstring& s)
{
    std::wstring out(s);
    for (wchar_t& c : out)
        c = Fold(c);
    return out;
}

// * matches any run of characters, ? any one character; letters compared without regard to case.
bool WildcardMatch(const std::wstring& name, const std::wstring& pattern)
{
    // Scans greedily with a single point to return to: starP is the last * seen and starN the name
    // position where its run ends. On a mismatch that * swallows one more character and matching
    // resumes behind it. For "abcbd" against "a*bd" the * first takes nothing, fails at "c", then
    // grows to "bc", after which "bd" fits. Earlier stars need no second try, since the latest one
    // can absorb whatever they could.
    size_t n = 0, p = 0, starP = std::wstring::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == L'?' || Fold(pattern[p]) == Fold(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == L'*') {
            starP = p++;
            starN = n;
        } else if (starP != std::wstring::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up, so what remains of the pattern may only be stars, which match nothing.
    while (p < pattern.size() && pattern[p] == L'*')
        ++p;
    return p == pattern.size();
}

// The handheld's pattern rules: a pattern ending in ".*" also matches the name without an extension, so "*.*"
// matches every name.
bool PatternMatch(const std::wstring& name, const std::wstring& pattern)
{
    if (WildcardMatch(name, pattern))
        return true;
    // "README" fails "*.*" above for want of a dot, but passes here against "*".
    return pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, L".*") == 0 &&
           WildcardMatch(name, pattern.substr(0, pattern.size() - 2));
}

// Wildcards are let through only for the last part of a search path. The separators are not in the
// list because callers split at them first.
bool BadNameChar(wchar_t c, bool allowWildcards)
{
    if (c < 0x20)
        return true;
    if (allowWildcards && (c == L'*' || c == L'?'))
        return false;
    return wcschr(L"<>:\"|?*", c) != nullptr;
}

// The components of a handheld path; false when one is refused.
bool SplitPath(const std::wstring& path, std::vector<std::wstring>& parts)
{
    // Empty components are dropped, so "\A\\B\" gives A and B, and "\" gives no parts at all,
    // which stands for the root. After a refusal parts holds only the components before the bad
    // one, so callers must test the result.
    parts.clear();
    std::wstring cur;
    auto flush = [&]() {
        if (cur.empty())
            return true;
        // Without this refusal a component could step up out of the Linux folder that the path is
        // mapped to.
        if (cur == L"." || cur == L"..")
            return false;
        parts.push_back(cur);
        cur.clear();
        return true;
    };
    for (wchar_t c : path) {
        if (c == L'\\' || c == L'/') {
            if (!flush())
                return false;
        } else if (BadNameChar(c, false)) {
            return false;
        } else {
            cur.push_back(c);
        }
    }
    return flush();
}

// ---- The folder table ---------------------------------------------------------------------------------------------

std::string RootFolder();

// The target is a function rather than a stored string because the root and the card's location
// can change while the process runs.
struct MappedFolder {
    const wchar_t* handheld; // components joined by backslashes, without the leading one; "" is the root
    std::string (*target)();
};

// Serves both to map paths (FindMapping, ToHandheldPath) and to list the root (ListFolder). The ""
// entry must stay: FindMapping dereferences its best match, and only an empty prefix fits every
// path.
const MappedFolder kFolderTable[] = {
    {L"Storage Card",
     [] {
         // The card may live anywhere. Without the variable it is a subfolder of the root that
         // RootFolder does not create, so no card shows up until that folder exists.
         const char* card = getenv("MORVANE_STORAGE_CARD");
         return (card && *card) ? Absolute(card) : RootFolder() + "/Storage Card";
     }},
    {L"My Documents", [] { return RootFolder() + "/My Documents"; }},
    {L"ZidevOD File Store", [] { return RootFolder() + "/ZidevOD File Store"; }},
    {L"Program Files\\Mobile Morvane Logger", [] { return RootFolder() + "/Program Files/Mobile Morvane Logger"; }},
    {L"", [] { return RootFolder(); }},
};

// Chooses the root anew on each call, so a changed environment takes effect, but creates the
// standard folders only when the root differs from the one prepared last.
std::string RootFolder()
{
    std::string root;
    {
        // The lock covers only the choice of the root; the mkdir calls below run without it.
        std::lock_guard<std::mutex> guard(g_rootLock);
        root = g_testRoot.empty() ? Absolute(DefaultRoot()) : g_testRoot;
        if (root == g_preparedRoot)
            return root;
        g_preparedRoot = root;
    }
    MakeFolders(root);
    MakeFolders(root + "/My Documents");
    MakeFolders(root + "/ZidevOD File Store");
    MakeFolders(root + "/Program Files/Mobile Morvane Logger");
    return root;
}

// The table entry that holds parts (the longest matching one) and how many components it takes.
const MappedFolder& FindMapping(const std::vector<std::wstring>& parts, size_t* taken)
{
    // "\Program Files\Mobile Morvane Logger\a.txt" takes two components from its own entry, while
    // "\Program Files" alone falls to the root entry with none taken.
    const MappedFolder* best = nullptr;
    size_t bestLen = 0;
    for (const MappedFolder& m : kFolderTable) {
        std::vector<std::wstring> prefix;
        SplitPath(m.handheld, prefix);
        // The test of best lets the root entry in with its length of 0 when nothing has matched
        // yet.
        if (prefix.size() > parts.size() || (best && prefix.size() <= bestLen))
            continue;
        bool match = true;
        for (size_t i = 0; i < prefix.size() && match; ++i)
            match = EqualNoCase(prefix[i], parts[i]);
        if (match) {
            best = &m;
            bestLen = prefix.size();
        }
    }
    *taken = bestLen;
    return *best; // the root entry matches every path
}

// The real name of an existing entry of folder dir that equals name without regard to case, else name as given.
// Returns false when dir has no such entry.
bool ResolveComponent(const std::string& dir, const std::wstring& name, std::string* out)
{
    // The exact spelling is tried first, which saves reading the folder and settles the choice
    // when several entries differ only in case. lstat makes a broken link count as an existing
    // entry.
    std::string given = WideToUtf8(name);
    struct stat st;
    if (lstat((dir + "/" + given).c_str(), &st) == 0) {
        *out = given;
        return true;
    }
    *out = given;
    DIR* d = opendir(dir.c_str());
    if (!d)
        return false;
    bool found = false;
    std::string best;
    while (dirent* e = readdir(d)) {
        std::string entry = e->d_name;
        if (entry == "." || entry == "..")
            continue;
        // Taking the smallest name makes the choice independent of the order readdir delivers: of
        // "Log.txt" and "LOG.txt", a request for "log.txt" gets "LOG.txt".
        if (EqualNoCase(Utf8ToWide(entry), name) && (!found || entry < best)) {
            best = entry;
            found = true;
        }
    }
    closedir(d);
    if (found)
        *out = best;
    return found;
}

// The result need not exist. Callers that create something rely on getting the existing folders in
// their real spelling followed by the new name as given.
std::string LinuxPathOfParts(const std::vector<std::wstring>& parts)
{
    size_t taken = 0;
    const MappedFolder& m = FindMapping(parts, &taken);
    std::string path = m.target();
    // Once a component is missing nothing below it can exist, so the rest is appended as given
    // without further lookups.
    bool resolving = true;
    for (size_t i = taken; i < parts.size(); ++i) {
        std::string real;
        if (resolving)
            resolving = ResolveComponent(path, parts[i], &real);
        else
            real = WideToUtf8(parts[i]);
        path += "/" + real;
    }
    return path;
}

bool IsCardName(const std::wstring& name)
{
    return StartsWithNoCase(name, kCardPrefix);
}

// ---- Entries and searches ---------------------------------------------------------------------------------------

struct Entry {
    std::wstring name;
    std::string linuxPath;
};

// Read-only reflects the owner's write bit alone, not whether this process may write. The
// temporary flag on a folder is how the handheld marks a storage card.
DWORD AttributesOf(const struct stat& st, bool isCard)
{
    if (S_ISDIR(st.st_mode))
        return FILE_ATTRIBUTE_DIRECTORY | (isCard ? FILE_ATTRIBUTE_TEMPORARY : 0u);
    DWORD a = FILE_ATTRIBUTE_ARCHIVE;
    if (!(st.st_mode & S_IWUSR))
        a |= FILE_ATTRIBUTE_READONLY;
    return a;
}

void FillFindData(const Entry& e, const struct stat& st, bool isCard, WIN32_FIND_DATA* fd)
{
    // Leaves the size of a folder at 0 and the rest of the name buffer cleared.
    memset(fd, 0, sizeof *fd);
    fd->dwFileAttributes = AttributesOf(st, isCard);
    fd->ftLastWriteTime = FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    // struct stat carries no creation time, so the last write time stands in for it.
    fd->ftCreationTime = fd->ftLastWriteTime;
    fd->ftLastAccessTime = FileTimeFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    if (!S_ISDIR(st.st_mode)) {
        // The size is split into two 32-bit halves: 0x140000000 bytes (5 GiB) give low 0x40000000
        // and high 1.
        unsigned long long size = static_cast<unsigned long long>(st.st_size);
        fd->nFileSizeLow = static_cast<DWORD>(size);
        fd->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    }
    // A name too long for the buffer is cut to MAX_PATH - 1 characters so that the terminator
    // always fits.
    size_t n = std::min(e.name.size(), static_cast<size_t>(MAX_PATH - 1));
    wmemcpy(fd->cFileName, e.name.data(), n);
    fd->cFileName[n] = 0;
}

struct Found {
    Entry entry;
    struct stat st;
    bool isCard;
};

// What a search handle refers to: the complete result with each entry's status, and the index of
// the entry to hand out next. Entries that appear, change or vanish after the search started are
// not noticed.
class FindObject : public KernelObject {
public:
    std::vector<Found> found;
    size_t next = 0;
};

// The entries of a handheld folder: its Linux folder's entries and, at the root, the mapped folders that live
// elsewhere (a storage card mounted outside the root), which hide a local entry of the same name.
bool ListFolder(const std::vector<std::wstring>& dirParts, std::vector<Entry>& out)
{
    out.clear();
    std::string linuxDir = LinuxPathOfParts(dirParts);
    std::vector<Entry> moved;
    // Only prefixes of one component can appear directly in the root; deeper ones are reached
    // through their parent folder.
    if (dirParts.empty()) {
        for (const MappedFolder& m : kFolderTable) {
            std::vector<std::wstring> prefix;
            SplitPath(m.handheld, prefix);
            if (prefix.size() != 1)
                continue;
            std::string target = m.target();
            // A folder at its default place is found by readdir below, so adding it here would
            // list it twice. With MORVANE_STORAGE_CARD set to /media/card the targets differ and
            // the card is added by hand.
            if (target != linuxDir + "/" + WideToUtf8(prefix[0]))
                moved.push_back({prefix[0], target});
        }
    }
    DIR* d = opendir(linuxDir.c_str());
    if (!d)
        return false;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        Entry entry{Utf8ToWide(name), linuxDir + "/" + name};
        bool hidden =
            std::any_of(moved.begin(), moved.end(), [&](const Entry& m) { return EqualNoCase(m.name, entry.name); });
        if (!hidden)
            out.push_back(entry);
    }
    closedir(d);
    for (const Entry& m : moved) {
        struct stat st;
        // A moved folder is listed only while its target is there, so a card that is not mounted
        // does not appear.
        if (stat(m.linuxPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            out.push_back(m);
    }
    return true;
}

// Matching entries, with their status (broken links left out), sorted by name without regard to case.
std::vector<Found> Search(const std::vector<std::wstring>& dirParts, const std::wstring& pattern, bool* folderExists)
{
    std::vector<Found> result;
    std::vector<Entry> entries;
    *folderExists = ListFolder(dirParts, entries);
    for (const Entry& e : entries) {
        if (!PatternMatch(e.name, pattern))
            continue;
        Found f{e, {}, false};
        // stat follows links, so a link is reported with the size, times and kind of its target.
        if (stat(e.linuxPath.c_str(), &f.st) != 0)
            continue;
        // The name makes a card only directly in the root, and only for a folder.
        f.isCard = dirParts.empty() && S_ISDIR(f.st.st_mode) && IsCardName(e.name);
        result.push_back(f);
    }
    std::sort(result.begin(), result.end(), [](const Found& a, const Found& b) {
        std::wstring fa = FoldAll(a.entry.name), fb = FoldAll(b.entry.name);
        // The exact names break ties between entries that differ only in case, which keeps the
        // order the same from one search to the next.
        return fa != fb ? fa < fb : a.entry.name < b.entry.name;
    });
    return result;
}

// The list must not be empty. Its first entry is delivered at once, which is why the next index
// starts at 1.
HANDLE StartSearch(std::vector<Found> found, LPWIN32_FIND_DATA fd)
{
    FillFindData(found[0].entry, found[0].st, found[0].isCard, fd);
    auto object = std::make_shared<FindObject>();
    object->found = std::move(found);
    object->next = 1;
    return RegisterHandle(object);
}

// The Linux path of a handheld path, with ERROR_INVALID_NAME set when it is refused.
bool Resolve(LPCTSTR path, std::string* linuxPath)
{
    *linuxPath = path ? ToLinuxPath(path) : std::string();
    // ToLinuxPath answers an empty string both for an empty path and for a refused one, so the two
    // share ERROR_INVALID_NAME; only a null pointer is told apart.
    if (linuxPath->empty()) {
        SetLastError(path ? ERROR_INVALID_NAME : ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

// Always returns FALSE so that callers can return its result directly. The path is needed to tell
// a missing file from a missing folder.
BOOL Fail(int err, const std::string& linuxPath)
{
    SetLastError(FileErrorFromErrno(err, linuxPath));
    return FALSE;
}

// "/a/b" gives "/a", while "/a" gives "/".
std::string ParentOf(const std::string& linuxPath)
{
    size_t slash = linuxPath.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : linuxPath.substr(0, slash);
}

// rename that never replaces: EEXIST when "to" exists. File systems without RENAME_NOREPLACE (a FAT card) fall back
// to a test before the rename.
int RenameNoReplace(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // These errors mean that the flag is not supported. Any other is a real failure and stays in
    // errno for the caller.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return -1;
    struct stat st;
    // lstat also sees a broken link at the target, which rename would otherwise replace.
    if (lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return rename(from.c_str(), to.c_str());
}

// Normalizes the folder before adding the program's name: "apps/logger/" becomes "\apps\logger",
// with one leading backslash and none at the end.
std::wstring ProgramPath()
{
    const char* folder = getenv("MORVANE_PROGRAM_FOLDER");
    std::wstring path = (folder && *folder) ? Utf8ToWide(folder) : std::wstring(kProgramFolder);
    for (wchar_t& c : path) {
        if (c == L'/')
            c = L'\\';
    }
    if (path.empty() || path[0] != L'\\')
        path.insert(path.begin(), L'\\');
    while (path.size() > 1 && path.back() == L'\\')
        path.pop_back();
    return path + L"\\" + kProgramName;
}

} // namespace

// ---- Public helpers -----------------------------------------------------------------------------------------------

std::string DeviceRoot()
{
    // Creates the standard folders as a side effect when this root has not been prepared yet.
    return RootFolder();
}

void SetDeviceRootForTest(const std::string& path)
{
    std::lock_guard<std::mutex> guard(g_rootLock);
    g_testRoot = path.empty() ? std::string() : Absolute(path);
    // Forces the next RootFolder call to create the standard folders again, even when the same
    // path is set once more after a test deleted its contents.
    g_preparedRoot.clear();
}

// An empty result means a null, empty or refused path. There is no current folder: "a.txt" and
// "\a.txt" both start at the root.
std::string ToLinuxPath(const wchar_t* handheldPath)
{
    if (!handheldPath || !*handheldPath)
        return std::string();
    std::vector<std::wstring> parts;
    if (!SplitPath(handheldPath, parts))
        return std::string();
    return LinuxPathOfParts(parts);
}

// lstat examines the last component itself, while links in the folders before it are followed. A
// missing entry gives false.
bool IsSymbolicLink(const wchar_t* handheldPath)
{
    const std::string path = ToLinuxPath(handheldPath);
    struct stat st;
    return !path.empty() && lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The reverse of ToLinuxPath: the longest target folder that contains the path wins, so a file
// below the root's "My Documents" is matched to that entry rather than to the root. A path outside
// all targets gives an empty string.
std::wstring ToHandheldPath(const std::string& linuxPath)
{
    std::string path = Absolute(linuxPath);
    const MappedFolder* best = nullptr;
    size_t bestLen = 0;
    for (const MappedFolder& m : kFolderTable) {
        std::string target = m.target();
        // The character after the prefix must be a slash, or "/data/root2" would count as lying
        // inside "/data/root".
        bool inside = path == target || (path.size() > target.size() && path.compare(0, target.size(), target) == 0 &&
                                         path[target.size()] == '/');
        if (inside && (!best || target.size() > bestLen)) {
            best = &m;
            bestLen = target.size();
        }
    }
    if (!best)
        return std::wstring();
    std::wstring out = L"\\" + std::wstring(best->handheld);
    std::wstring rest = Utf8ToWide(path.substr(bestLen));
    for (wchar_t& c : rest) {
        if (c == L'/')
            c = L'\\';
    }
    // For the root entry the rest already begins with a backslash, so joining the two would double
    // it.
    if (out == L"\\" && !rest.empty())
        return rest;
    return out + rest;
}

std::vector<std::wstring> StorageCardNames()
{
    std::vector<std::wstring> names;
    bool exists = false;
    for (const Found& f : Search({}, std::wstring(kCardPrefix) + L"*", &exists)) {
        // The pattern also lets plain files with such a name through; isCard is set for folders
        // only.
        if (f.isCard)
            names.push_back(f.entry.name);
    }
    return names;
}

DWORD FileErrorFromErrno(int err, const std::string& linuxPath)
{
    // ENOENT does not say which component is missing, so the parent is examined: Win32 callers
    // expect different errors for a missing file and a missing folder.
    if (err == ENOENT) {
        struct stat st;
        std::string parent = ParentOf(linuxPath);
        if (stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return ERROR_PATH_NOT_FOUND;
        return ERROR_FILE_NOT_FOUND;
    }
    if (err == ENOTDIR)
        return ERROR_PATH_NOT_FOUND;
    if (err == EISDIR)
        return ERROR_ACCESS_DENIED;
    return ErrorFromErrno(err);
}

// Together with Utf8ToWide this carries names that are not valid UTF-8 through wide strings
// unchanged: a stray byte 0xE9 becomes 0xDCE9 there and 0xE9 again here, so the file can still be
// opened. The test for these values must come before the surrogate check, which would replace
// them.
std::string WideToUtf8(const std::wstring& s)
{
    std::string out;
    out.reserve(s.size());
    for (wchar_t wc : s) {
        uint32_t c = static_cast<uint32_t>(wc);
        if (c >= 0xDC80 && c <= 0xDCFF) {
            out.push_back(static_cast<char>(c - 0xDC00)); // a byte kept from a name that was not UTF-8
        } else if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            // Surrogates outside the escape range have no UTF-8 form and become the replacement
            // character. wchar_t holds a whole code point on Linux, so pairs are not joined.
            if (c >= 0xD800 && c <= 0xDFFF)
                c = 0xFFFD;
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x110000) {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out += "\xEF\xBF\xBD";
        }
    }
    return out;
}

std::wstring Utf8ToWide(const std::string& s)
{
    std::wstring out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        // The high bits of the first byte give the length of the sequence; 0 marks a byte that
        // cannot start one, such as a stray continuation byte.
        size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        uint32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        // Also catches a sequence cut off by the end of the string before its missing bytes are
        // read.
        bool ok = len > 0 && i + len <= s.size();
        for (size_t k = 1; ok && k < len; ++k) {
            unsigned char cb = static_cast<unsigned char>(s[i + k]);
            ok = (cb & 0xC0) == 0x80;
            c = (c << 6) | (cb & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are not valid UTF-8 either.
        static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        // The bytes C0 AF would decode to 0x2F, a slash, but a two-byte form must reach 0x80, so
        // both bytes are kept as escapes instead.
        if (ok && (c < kMin[len] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF))
            ok = false;
        if (!ok) {
            // Only bytes from 0x80 up get here, so the result stays within 0xDC80 to 0xDCFF, the
            // range that WideToUtf8 turns back. Just one byte is consumed, so a valid character
            // right behind it is still read properly.
            out.push_back(static_cast<wchar_t>(0xDC00 + b));
            ++i;
        } else {
            out.push_back(static_cast<wchar_t>(c));
            i += len;
        }
    }
    return out;
}

// Returns 0 or an errno value, not -1. A short write is continued from where it stopped.
int WriteAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t w = write(fd, p, size);
        if (w < 0 && errno == EINTR)
            continue;
        // A write that takes nothing without an error would repeat forever, so it is reported as a
        // full disk.
        if (w <= 0)
            return w < 0 ? errno : ENOSPC;
        p += w;
        size -= static_cast<size_t>(w);
    }
    return 0;
}

// Counts in units of 100 ns: a time of 1 s and 250 ns lies 10,000,002 ticks after the Unix epoch.
// Times before 1601 cannot be expressed and become 0.
FILETIME FileTimeFromUnix(long long seconds, long nanoseconds)
{
    const long long kEpochDiff = 11644473600LL; // seconds from 1601-01-01 to 1970-01-01
    long long ticks = (seconds + kEpochDiff) * 10000000LL + nanoseconds / 100;
    if (ticks < 0)
        ticks = 0;
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(static_cast<unsigned long long>(ticks));
    ft.dwHighDateTime = static_cast<DWORD>(static_cast<unsigned long long>(ticks) >> 32);
    return ft;
}

// Reverses FileTimeFromUnix to a precision of 100 ns, so 250 ns come back as 200.
void FileTimeToUnix(const FILETIME& ft, long long* seconds, long* nanoseconds)
{
    long long ticks =
        static_cast<long long>((static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
    *seconds = ticks / 10000000LL - 11644473600LL;
    *nanoseconds = static_cast<long>(ticks % 10000000LL) * 100;
}

} // namespace platform

using platform::Found;

// ---- The Win32 file functions -------------------------------------------------------------------------------------

HANDLE FindFirstFile(LPCTSTR lpFileName, LPWIN32_FIND_DATA lpFindData)
{
    if (!lpFileName || !lpFindData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::wstring path(lpFileName);
    size_t slash = path.find_last_of(L"\\/");
    // Without a separator the folder is empty, which SplitPath takes as the root: "*.txt" searches
    // there. Wildcards are accepted only behind the last separator, since SplitPath refuses them
    // in the folder part.
    std::wstring folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
    std::wstring pattern = slash == std::wstring::npos ? path : path.substr(slash + 1);
    std::vector<std::wstring> dirParts;
    bool patternOk =
        std::none_of(pattern.begin(), pattern.end(), [](wchar_t c) { return platform::BadNameChar(c, true); });
    if (!platform::SplitPath(folder, dirParts) || !patternOk) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    // A path that ends in a separator names no entry to look for.
    if (pattern.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    bool folderExists = false;
    std::vector<Found> found = platform::Search(dirParts, pattern, &folderExists);
    if (found.empty()) {
        SetLastError(folderExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    return platform::StartSearch(std::move(found), lpFindData);
}

BOOL FindNextFile(HANDLE hFindFile, LPWIN32_FIND_DATA lpFindData)
{
    auto search = platform::LookupHandleAs<platform::FindObject>(hFindFile);
    if (!search)
        return FALSE;
    if (!lpFindData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The index stays at the end, so further calls keep giving the same answer.
    if (search->next >= search->found.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    const Found& f = search->found[search->next++];
    platform::FillFindData(f.entry, f.st, f.isCard, lpFindData);
    return TRUE;
}

BOOL FindClose(HANDLE hFindFile)
{
    // The handle must belong to a search; without this test any other kind of handle passed here
    // by mistake would be closed.
    if (!platform::LookupHandleAs<platform::FindObject>(hFindFile))
        return FALSE;
    return CloseHandle(hFindFile);
}

BOOL CreateDirectory(LPCTSTR lpPathName, const void*)
{
    std::string path;
    if (!platform::Resolve(lpPathName, &path))
        return FALSE;
    // Makes the last folder only; a missing parent comes back as ERROR_PATH_NOT_FOUND. A folder
    // that exists in another spelling was resolved to its real name, so mkdir fails instead of
    // creating a twin that differs in case.
    if (mkdir(path.c_str(), 0777) != 0)
        return platform::Fail(errno, path);
    return TRUE;
}

BOOL RemoveDirectory(LPCTSTR lpPathName)
{
    std::string path;
    if (!platform::Resolve(lpPathName, &path))
        return FALSE;
    struct stat st;
    // lstat keeps a link to a folder from passing as a folder, so it ends in ERROR_DIRECTORY.
    if (lstat(path.c_str(), &st) != 0)
        return platform::Fail(errno, path);
    if (!S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return FALSE;
    }
    // POSIX lets rmdir report a folder that is not empty with either error; they are merged so
    // that callers see one result.
    if (rmdir(path.c_str()) != 0)
        return platform::Fail(errno == EEXIST ? ENOTEMPTY : errno, path);
    return TRUE;
}

BOOL DeleteFile(LPCTSTR lpFileName)
{
    std::string path;
    if (!platform::Resolve(lpFileName, &path))
        return FALSE;
    struct stat st;
    // Looks at the entry itself, so a link is deleted rather than its target, and a broken link
    // can be deleted too.
    if (lstat(path.c_str(), &st) != 0)
        return platform::Fail(errno, path);
    if (S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (unlink(path.c_str()) != 0)
        return platform::Fail(errno, path);
    return TRUE;
}

BOOL MoveFile(LPCTSTR lpExistingFileName, LPCTSTR lpNewFileName)
{
    std::string from, to;
    if (!platform::Resolve(lpExistingFileName, &from) || !platform::Resolve(lpNewFileName, &to))
        return FALSE;
    struct stat st;
    if (lstat(from.c_str(), &st) != 0)
        return platform::Fail(errno, from);
    // A rename that only changes the case of the name resolves to the same entry: let it through.
    bool sameEntry = false;
    struct stat st2;
    // The same device and inode mean that both paths lead to one entry. Anything else at the
    // target stops the move, since it must not replace an existing file.
    if (lstat(to.c_str(), &st2) == 0) {
        sameEntry = st.st_dev == st2.st_dev && st.st_ino == st2.st_ino;
        if (!sameEntry) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
    }
    if (sameEntry) {
        // Keep the new spelling: "to" resolved to the old name, so build it from the new path's last component.
        std::wstring newPath(lpNewFileName);
        size_t slash = newPath.find_last_of(L"\\/");
        to = platform::ParentOf(from) + "/" +
             platform::WideToUtf8(newPath.substr(slash == std::wstring::npos ? 0 : slash + 1));
        // Moving "\log.txt" to "\LOG.txt" first resolves both to "log.txt"; the rebuilt name
        // carries the new spelling. Plain rename is used because on a card that ignores case the
        // new name already counts as existing.
        if (rename(from.c_str(), to.c_str()) != 0)
            return platform::Fail(errno, to);
        return TRUE;
    }
    if (platform::RenameNoReplace(from, to) != 0) {
        // The target can still appear between the check above and the rename, which must give the
        // same error.
        if (errno == EEXIST) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        return platform::Fail(errno, to);
    }
    return TRUE;
}

// Copies into a temporary file beside the target and renames it when complete, so the target name
// shows either its former content or the whole copy, and a failed copy leaves an existing target
// as it was.
BOOL CopyFile(LPCTSTR lpExistingFileName, LPCTSTR lpNewFileName, BOOL bFailIfExists)
{
    std::string from, to;
    if (!platform::Resolve(lpExistingFileName, &from) || !platform::Resolve(lpNewFileName, &to))
        return FALSE;
    int src = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (src < 0)
        return platform::Fail(errno, from);
    struct stat st;
    // Linux lets a folder be opened for reading, so it has to be turned away here.
    if (fstat(src, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(src);
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    struct stat target;
    if (stat(to.c_str(), &target) == 0) {
        if (bFailIfExists) {
            close(src);
            SetLastError(ERROR_FILE_EXISTS);
            return FALSE;
        }
        // rename needs rights on the folder only and would replace a read-only file, so the file's
        // own write bit is tested first.
        if (S_ISDIR(target.st_mode) || !(target.st_mode & S_IWUSR)) {
            close(src);
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
    }
    // Must be in the target's folder because rename cannot cross file systems. mkostemp overwrites
    // the X characters in place, hence the writable pointer.
    std::string temp = platform::ParentOf(to) + "/.copy-XXXXXX";
    int dst = mkostemp(&temp[0], O_CLOEXEC);
    if (dst < 0) {
        // Saved first because close may change errno.
        int err = errno;
        close(src);
        return platform::Fail(err, to);
    }
    char buffer[65536];
    bool ok = true;
    int err = 0;
    for (;;) {
        ssize_t n = read(src, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n < 0) {
                ok = false;
                err = errno;
            }
            break;
        }
        if (int writeErr = platform::WriteAll(dst, buffer, static_cast<size_t>(n))) {
            ok = false;
            err = writeErr;
            break;
        }
    }
    close(src);
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    // mkostemp creates the file with owner access only, so the source's mode is applied. The times
    // come after the last write, which would otherwise set a new modification time.
    if (ok && (fchmod(dst, st.st_mode & 07777) != 0 || futimens(dst, times) != 0)) {
        ok = false;
        err = errno;
    }
    // close can report a write error that was held back, so its result counts; an earlier error is
    // kept as the cause.
    if (close(dst) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok) {
        // With bFailIfExists a target that appeared in the meantime is not replaced either.
        int r = bFailIfExists ? platform::RenameNoReplace(temp, to) : rename(temp.c_str(), to.c_str());
        if (r != 0) {
            ok = false;
            err = errno;
        }
    }
    if (!ok) {
        unlink(temp.c_str());
        // Gives a target that appeared during the copy the same error as the bFailIfExists test
        // above.
        if (err == EEXIST) {
            SetLastError(ERROR_FILE_EXISTS);
            return FALSE;
        }
        return platform::Fail(err, to);
    }
    return TRUE;
}

DWORD GetFileAttributes(LPCTSTR lpFileName)
{
    // Splits the path here instead of calling Resolve because the card test needs the components.
    std::vector<std::wstring> parts;
    if (!lpFileName || !*lpFileName) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    if (!platform::SplitPath(lpFileName, parts)) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_FILE_ATTRIBUTES;
    }
    std::string path = platform::LinuxPathOfParts(parts);
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        SetLastError(platform::FileErrorFromErrno(errno, path));
        return INVALID_FILE_ATTRIBUTES;
    }
    // Only the card's own folder gets the flag, not what lies inside it; "\" has no components and
    // is a plain folder.
    bool isCard = parts.size() == 1 && S_ISDIR(st.st_mode) && platform::IsCardName(parts[0]);
    return platform::AttributesOf(st, isCard);
}

DWORD GetModuleFileName(const void*, LPTSTR lpFilename, DWORD nSize)
{
    if (!lpFilename || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::wstring path = platform::ProgramPath();
    // nSize counts characters including the terminator. With nSize 10 a longer path is cut to 9
    // characters and 10 is returned, whereas a path that fits returns its length, which is less
    // than nSize.
    if (path.size() + 1 > nSize) {
        wmemcpy(lpFilename, path.data(), nSize - 1);
        lpFilename[nSize - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    wmemcpy(lpFilename, path.data(), path.size());
    lpFilename[path.size()] = 0;
    return static_cast<DWORD>(path.size());
}

HANDLE FindFirstFlashCard(LPWIN32_FIND_DATA lpFindData)
{
    if (!lpFindData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    bool exists = false;
    std::vector<Found> found = platform::Search({}, std::wstring(platform::kCardPrefix) + L"*", &exists);
    // Files that merely carry a card's name are dropped before the snapshot is stored, so the
    // calls that follow need no test of their own.
    found.erase(std::remove_if(found.begin(), found.end(), [](const Found& f) { return !f.isCard; }), found.end());
    if (found.empty()) {
        // Having no card ends in ERROR_NO_MORE_FILES, not in the ERROR_FILE_NOT_FOUND that
        // FindFirstFile gives for an empty result.
        SetLastError(ERROR_NO_MORE_FILES);
        return INVALID_HANDLE_VALUE;
    }
    return platform::StartSearch(std::move(found), lpFindData);
}

BOOL FindNextFlashCard(HANDLE hFlashCard, LPWIN32_FIND_DATA lpFindData)
{
    // Both kinds of search store the same FindObject, so FindClose also ends a card search.
    return FindNextFile(hFlashCard, lpFindData);
}
