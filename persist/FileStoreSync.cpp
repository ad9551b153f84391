/*
 * Mirrors one folder tree into another, by an incremental backup, a full copy and the removal of
 * backup files whose original is gone. The backup walks the main tree and copies as it goes, using
 * the roots from SetFolders, which must therefore be called first. The full copy and the orphan
 * functions take their roots as arguments and work from a complete listing made beforehand. The
 * backup and the full copy share the list of failed files, and each clears it at its start. Status
 * views are detached after every incremental backup and have to be attached again before the next.
 */
#include "persist/FileStoreSync.h"

#include <unordered_set>

#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Handle.h"
#include "platform/Time.h"

namespace {

bool IsDots(const wchar_t* name)
{
    // The terminating zero is tested too, so real names such as ".x" or "..x" do not match.
    // Without this check the recursive walks would enter the same folder again through "." or
    // climb out through "..".
    return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

bool IsFolder(const WIN32_FIND_DATA& fd)
{
    return (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A path without one trailing backslash (a listed folder for RemoveDirectory, a folder to create); "\\" stays.
CString WithoutTrailingSlash(const CString& s)
{
    if (s.GetLength() > 1 && s[s.GetLength() - 1] == L'\\')
        return s.Left(s.GetLength() - 1);
    return s;
}

// Sets the bar (when there is one) to 0..nUpper at position 0.
void StartProgress(CSyncProgressView* pProgress, int nUpper)
{
    if (!pProgress)
        return;
    pProgress->SetRange(0, nUpper);
    pProgress->SetPos(0);
}

// Letter case folded for the case-blind comparison of relative paths.
std::wstring Folded(const CString& s)
{
    // MakeUpper changes the string in place, hence the copy. "Data\a.dat" and "DATA\A.DAT" both
    // become "DATA\A.DAT" and so count as one path.
    CString u = s;
    u.MakeUpper();
    return u.Std();
}

} // namespace

CFileStoreSync::CFileStoreSync() = default;

CFileStoreSync::~CFileStoreSync() = default;

void CFileStoreSync::SetFolders(const CString& strMainRoot, const CString& strBackupRoot)
{
    // The roots are kept as given. FolderFor puts a backslash between root and relative path, so a
    // root is expected without one at its end.
    m_strMainRoot = strMainRoot;
    m_strBackupRoot = strBackupRoot;
    CreateFolderTree(m_strBackupRoot);
}

void CFileStoreSync::SetStatusControls(CSyncStatusView* pStatus, const CString& strPrefix, CSyncProgressView* pProgress)
{
    // Views attached before are simply forgotten, not reset: passing null for both leaves the last
    // text and bar position on the screen.
    m_pProgress = pProgress;
    if (m_pProgress)
        m_pProgress->SetPos(0);
    m_pStatus = pStatus;
    m_strStatusPrefix = strPrefix;
    if (m_pStatus)
        m_pStatus->SetText(m_strStatusPrefix);
}

void CFileStoreSync::ShowFileStatus(const CString& strName)
{
    if (!m_pStatus || strName.IsEmpty())
        return;
    m_pStatus->SetText(m_strStatusPrefix + strName);
    // The pause holds up the calling thread for each name shown: 200 copied files add about 10
    // seconds. Without a status view the function returns before it.
    Sleep(50); // leaves the name readable before the next one replaces it
}

BOOL CFileStoreSync::PathExists(const CString& strPath)
{
    WIN32_FIND_DATA fd;
    HANDLE h = FindFirstFile(strPath, &fd);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    FindClose(h);
    return TRUE;
}

CString CFileStoreSync::FolderFor(const CString& strRoot, const CString& strRelPath)
{
    // With root "\Card", an empty path gives "\Card", and both "\Sub" and "Sub" give "\Card\Sub".
    // The backup walk passes paths with a leading backslash, while those made by ListTree have
    // none.
    if (strRelPath.IsEmpty())
        return strRoot;
    if (strRelPath[0] == L'\\')
        return strRoot + strRelPath;
    return strRoot + L"\\" + strRelPath;
}

// ---- Incremental backup
// -----------------------------------------------------------------------------------------------

int CFileStoreSync::BackupChangedFiles()
{
    // The number of entries is not known before the walk: the bar counts up to what the previous backup visited.
    if (m_nEntryCount >= 1)
        StartProgress(m_pProgress, m_nEntryCount);
    // Cleared only after the bar has taken its range from it. If the previous run visited 120
    // entries, the bar runs to 120 while this run counts again from 0.
    m_nEntryCount = 0;
    m_FailedFiles.RemoveAll();
    m_dwFailError = ERROR_SUCCESS;
    int result = BackupFolder(CString());
    // The views belong to the caller and may be gone after this call, so no pointer to them is
    // kept.
    SetStatusControls(nullptr, CString(), nullptr);
    return result;
}

void CFileStoreSync::EnsureBackupFolder(const CString& strRelPath)
{
    CString folder = FolderFor(m_strBackupRoot, strRelPath);
    if (!PathExists(folder))
        CreateDirectory(folder, nullptr); // one level: the parent was made on the way down
}

int CFileStoreSync::BackupFolder(const CString& strRelPath)
{
    // Made before anything below it is visited: the files need the folder, and each subfolder is
    // created one level at a time and needs its parent.
    EnsureBackupFolder(strRelPath);

    int handled = 0;
    WIN32_FIND_DATA fd;
    HANDLE h = FindFirstFile(FolderFor(m_strMainRoot, strRelPath) + L"\\*.*", &fd);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    do {
        ++m_nEntryCount;
        if (IsFolder(fd)) {
            if (!IsDots(fd.cFileName)) {
                int r = BackupFolder(strRelPath + L"\\" + fd.cFileName);
                if (r < 0) {
                    FindClose(h);
                    // Both counts add up under the minus sign: a subfolder result of -3 with 5
                    // files handled here returns -8.
                    return r - handled;
                }
                handled += r;
            }
        } else {
            // The result is 1 for a copied file, 2 for one passed over and 0 for a new file that
            // could not be copied. Only 0 stops this folder; 1 and 2 each count as one file.
            int r = BackupFile(strRelPath, fd.cFileName, fd.nFileSizeLow, fd.ftLastWriteTime);
            if (r < 1) {
                FindClose(h);
                return -handled;
            }
            ++handled;
        }
        if (m_pProgress)
            m_pProgress->SetPos(m_nEntryCount);
    } while (FindNextFile(h, &fd));
    FindClose(h);
    return handled;
}

int CFileStoreSync::BackupFile(const CString& strRelPath, const CString& strName, DWORD dwSizeLow,
                               const FILETIME& ftLastWrite)
{
    const CString source = FolderFor(m_strMainRoot, strRelPath) + L"\\" + strName;
    const CString target = FolderFor(m_strBackupRoot, strRelPath) + L"\\" + strName;

    WIN32_FIND_DATA fd;
    HANDLE h = FindFirstFile(target, &fd);
    // A file that could not be copied is listed with the system's reason, for the caller to report.
    auto copy = [&](int failed) {
        if (CopyFile(source, target, FALSE))
            return 1;
        // Read directly after CopyFile, before another system call can replace the error code.
        m_dwFailError = GetLastError();
        // Mid(1) drops the leading backslash, so "\Sub" and "a.dat" are listed as "Sub\a.dat", the
        // form CopyTree uses as well.
        m_FailedFiles.Add(strRelPath.IsEmpty() ? strName : strRelPath.Mid(1) + L"\\" + strName);
        return failed;
    };
    if (h == INVALID_HANDLE_VALUE) {
        ShowFileStatus(strName);
        return copy(0);
    }
    FindClose(h);
    // This relies on CopyFile giving the copy the last-write time of its source. A copy stamped
    // with the current time would look changed on every run.
    if (fd.nFileSizeLow == dwSizeLow && CompareFileTime(&fd.ftLastWriteTime, &ftLastWrite) == 0)
        return 2; // unchanged
    // Different in size or time, in either direction: the main-memory file is the one kept. A failed overwrite is
    // passed over like an unchanged file so the rest of the backup goes on.
    ShowFileStatus(strName);
    return copy(2);
}

// ---- Folders and listings
// ---------------------------------------------------------------------------------------------

CString CFileStoreSync::AddSlashes(const CString& strPath, BOOL bLeading, BOOL bTrailing)
{
    // "Card" with both flags becomes "\Card\". An empty path becomes a single "\", because the
    // second test already sees the backslash added by the first.
    CString s = strPath;
    if (bLeading && (s.IsEmpty() || s[0] != L'\\'))
        s = L"\\" + s;
    if (bTrailing && (s.IsEmpty() || s[s.GetLength() - 1] != L'\\'))
        s += L"\\";
    return s;
}

BOOL CFileStoreSync::CreateFolderTree(const CString& strPath)
{
    const CString path = WithoutTrailingSlash(AddSlashes(strPath, TRUE, FALSE));
    if (PathExists(path))
        return TRUE;

    CString built;
    CString rest = path;
    for (;;) {
        // The search starts at 1 to pass over the leading backslash; from 0 it would find that one
        // each time and never advance. "\A\B\C" creates "\A", then "\A\B", and the last part
        // "\A\B\C" in the branch below.
        int at = rest.Find(L'\\', 1);
        if (at < 0) {
            if (rest.GetLength() > 1) {
                built += rest;
                CreateDirectory(built, nullptr);
            }
            break;
        }
        built += rest.Left(at);
        rest = rest.Mid(at);
        CreateDirectory(built, nullptr); // existing levels simply fail
    }
    return PathExists(path);
}

int CFileStoreSync::ListTree(const CString& strRoot, const CString& strRelPath, std::vector<CFileEntry*>& list)
{
    // A folder is listed before its contents, which CopyTree needs to create it before its files,
    // and DeleteOrphans to know which folder the following files belong to. The root itself is not
    // listed. The entries belong to the caller, who releases them with FreeList.
    if (!strRelPath.IsEmpty())
        list.push_back(new CFileEntry(strRelPath, TRUE));
    WIN32_FIND_DATA fd;
    HANDLE h = FindFirstFile(strRoot + strRelPath + L"*.*", &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            if (IsFolder(fd)) {
                if (!IsDots(fd.cFileName))
                    ListTree(strRoot, strRelPath + fd.cFileName + L"\\", list);
            } else {
                list.push_back(new CFileEntry(strRelPath + fd.cFileName, FALSE));
            }
        } while (FindNextFile(h, &fd));
        FindClose(h);
    }
    return static_cast<int>(list.size());
}

void CFileStoreSync::FreeList(std::vector<CFileEntry*>& list)
{
    for (CFileEntry* e : list)
        delete e;
    list.clear();
}

// ---- Full copy
// --------------------------------------------------------------------------------------------------------

int CFileStoreSync::CopyTree(const CString& strSrcRoot, const CString& strDstRoot, BOOL bReplace)
{
    const CString src = AddSlashes(strSrcRoot, TRUE, TRUE);
    const CString dst = AddSlashes(strDstRoot, TRUE, TRUE);
    CreateFolderTree(dst);
    m_FailedFiles.RemoveAll();

    std::vector<CFileEntry*> list;
    ListTree(src, CString(), list);
    StartProgress(m_pProgress, static_cast<short>(list.size()));

    int copied = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const CFileEntry& e = *list[i];
        const CString target = dst + e.m_strRelPath;
        ShowFileStatus(e.m_strRelPath);
        if (m_pProgress)
            m_pProgress->SetPos(static_cast<int>(i));
        if (e.m_bFolder) {
            if (!CreateFolderTree(target)) {
                // The entries after this one are not tried, but control still reaches FreeList
                // below the loop.
                copied = -copied;
                break;
            }
        } else if (CopyFile(src + e.m_strRelPath, target, bReplace ? FALSE : TRUE)) {
            ++copied;
        } else if (bReplace || GetLastError() != static_cast<DWORD>(ERROR_FILE_EXISTS)) {
            m_FailedFiles.Add(e.m_strRelPath); // a real failure, not a kept existing file
        }
    }
    FreeList(list);
    return copied;
}

// ---- Orphans
// ----------------------------------------------------------------------------------------------------------

BOOL CFileStoreSync::FindOrphans(const CString& strMainRoot, const CString& strBackupRoot,
                                 std::vector<CFileEntry*>& main, std::vector<CFileEntry*>& backup,
                                 std::vector<bool>& orphan)
{
    // Both lists are filled even when the result is FALSE, so the caller frees them in either
    // case.
    ListTree(strMainRoot, CString(), main);
    ListTree(strBackupRoot, CString(), backup);

    std::unordered_set<std::wstring> mainPaths;
    for (const CFileEntry* e : main)
        if (!e->m_bFolder)
            mainPaths.insert(Folded(e->m_strRelPath));
    // Runs parallel to backup, index by index. Folders keep false, so only files are counted or
    // deleted as orphans.
    orphan.assign(backup.size(), false);
    for (size_t i = 0; i < backup.size(); ++i)
        if (!backup[i]->m_bFolder && mainPaths.count(Folded(backup[i]->m_strRelPath)) == 0)
            orphan[i] = true;
    // Only files were put into the set, so a main tree made up of empty folders counts as having
    // nothing.
    return mainPaths.empty() ? FALSE : TRUE;
}

int CFileStoreSync::CountOrphans(const CString& strMainRoot, const CString& strBackupRoot)
{
    std::vector<CFileEntry*> a, b;
    std::vector<bool> orphan;
    BOOL bMainHasFiles =
        FindOrphans(AddSlashes(strMainRoot, TRUE, TRUE), AddSlashes(strBackupRoot, TRUE, TRUE), a, b, orphan);
    // The same search feeds DeleteOrphans, so the number shown and the files chosen follow one
    // rule.
    int n = 0;
    for (bool o : orphan)
        n += o ? 1 : 0;
    FreeList(a);
    FreeList(b);
    return bMainHasFiles ? n : -1;
}

int CFileStoreSync::DeleteOrphans(const CString& strMainRoot, const CString& strBackupRoot)
{
    const CString mainRoot = AddSlashes(strMainRoot, TRUE, TRUE);
    const CString backupRoot = AddSlashes(strBackupRoot, TRUE, TRUE);
    std::vector<CFileEntry*> a, b;
    std::vector<bool> orphan;
    if (!FindOrphans(mainRoot, backupRoot, a, b, orphan)) {
        // The main tree is missing or empty (a card not mounted, a folder lost): deleting now would wipe the backup.
        FreeList(a);
        FreeList(b);
        return -1;
    }

    StartProgress(m_pProgress, static_cast<int>(b.size()));
    int deleted = 0;
    // The folder whose files are being passed. For "Old\", "Old\a.dat", "Zed\" the removal of
    // "Old" is tried on reaching "Zed\", after its file was deleted. The last folder has no
    // successor and is handled after the loop. Folders are tried whether or not the main tree has
    // them.
    CString pending;
    for (size_t i = 0; i < b.size(); ++i) {
        if (m_pProgress)
            m_pProgress->SetPos(static_cast<int>(i));
        const CFileEntry& e = *b[i];
        if (e.m_bFolder) {
            if (!pending.IsEmpty())
                RemoveDirectory(WithoutTrailingSlash(backupRoot + pending)); // only an emptied folder goes
            pending = e.m_strRelPath;
        } else if (orphan[i] && DeleteFile(backupRoot + e.m_strRelPath)) {
            ++deleted;
        }
    }
    if (!pending.IsEmpty())
        RemoveDirectory(WithoutTrailingSlash(backupRoot + pending));
    FreeList(a);
    FreeList(b);
    return deleted;
}
