#pragma once
// CFileStoreSync: copies the data folder tree of main memory to and from a backup tree (the persistent file store or a
// storage card). One instance lives in the application object; every operation runs synchronously on the
// user-interface thread.
//
// Paths are the handheld's absolute paths (a leading backslash, no drive letter). Progress goes to an optional status
// text and progress bar that the caller attaches; the windows themselves stay with the caller, which hands them over
// through the two small views below (the backup dialog adapts its static and its progress control to them).

#include <vector>

#include "platform/Collections.h"
#include "platform/String.h"
#include "platform/Time.h"
#include "platform/WinTypes.h"

// Where the file being copied is shown. SetText sets the text and repaints at once.
class CSyncStatusView {
public:
    virtual ~CSyncStatusView() = default;
    virtual void SetText(const CString& text) = 0;
};

// A progress bar: range and position.
class CSyncProgressView {
public:
    virtual ~CSyncProgressView() = default;
    virtual void SetRange(int nLower, int nUpper) = 0;
    virtual void SetPos(int nPos) = 0;
};

// One entry of a folder listing.
class CFileEntry : public CObject {
public:
    CFileEntry(const CString& strRelPath, BOOL bFolder) : m_strRelPath(strRelPath), m_bFolder(bFolder) {}
    ~CFileEntry() override = default;

    CString m_strRelPath; ///< below the listed root; a folder's path ends with a backslash
    BOOL m_bFolder;       ///< 1 folder, 0 file
};

class CFileStoreSync {
public:
    CFileStoreSync();
    virtual ~CFileStoreSync();

    CFileStoreSync(const CFileStoreSync&) = delete;
    CFileStoreSync& operator=(const CFileStoreSync&) = delete;

    // Remembers both roots and creates the backup folder tree (its result is not used).
    void SetFolders(const CString& strMainRoot, const CString& strBackupRoot);
    // Attaches where progress is shown (either may be null; not owned). A progress bar is set to position 0; a status
    // view shows the prefix at once.
    void SetStatusControls(CSyncStatusView* pStatus, const CString& strPrefix, CSyncProgressView* pProgress);

    // Incremental backup of the main root into the backup root: every file missing in the backup or differing from its
    // copy in size (low 32 bits) or last-write time is copied; nothing is deleted. Returns the number of files handled
    // (copied or found unchanged), or minus the number handled before a new file could not be copied (a failed
    // overwrite of a changed file counts as handled). The progress bar counts the folder entries visited and its range
    // is the count of the previous run (unset on the first). Detaches the status controls at its end.
    int BackupChangedFiles();
    // Copies the whole tree below strSrcRoot into strDstRoot; with bReplace off an existing target file is kept.
    // Returns the number of files copied, or minus that number when a folder cannot be created. Files that cannot be
    // copied are skipped and listed in GetFailedFiles.
    int CopyTree(const CString& strSrcRoot, const CString& strDstRoot, BOOL bReplace);
    // Deletes the backup files that have no file of the same relative path (letter case ignored) in the main tree,
    // then tries to remove each backup folder when the walk of the listing reaches the next folder: one that is empty
    // by then goes, one that still holds a subfolder or files listed after that stays. Refuses, returning -1 and
    // deleting nothing, when the main tree is missing or holds no file: a missing card or folder must never wipe the
    // backups. Otherwise returns the number of files deleted.
    int DeleteOrphans(const CString& strMainRoot, const CString& strBackupRoot);
    // How many files DeleteOrphans would delete (for the question that names the count); -1 when it would refuse.
    int CountOrphans(const CString& strMainRoot, const CString& strBackupRoot);
    // Creates every missing level of the path; TRUE when the folder exists afterwards.
    BOOL CreateFolderTree(const CString& strPath);

    // Relative paths of the files the last CopyTree or BackupChangedFiles could not copy (to report them); an existing
    // file kept because bReplace was off is not one of them.
    const CStringArray& GetFailedFiles() const { return m_FailedFiles; }
    // The system's error of the last file BackupChangedFiles could not copy (ERROR_SUCCESS when none failed).
    DWORD GetFailError() const { return m_dwFailError; }

    const CString& GetMainRoot() const { return m_strMainRoot; }
    const CString& GetBackupRoot() const { return m_strBackupRoot; }

protected:
    int BackupFolder(const CString& strRelPath);
    int BackupFile(const CString& strRelPath, const CString& strName, DWORD dwSizeLow, const FILETIME& ftLastWrite);
    void ShowFileStatus(const CString& strName);
    void EnsureBackupFolder(const CString& strRelPath);
    static BOOL PathExists(const CString& strPath);
    int ListTree(const CString& strRoot, const CString& strRelPath, std::vector<CFileEntry*>& list);
    static CString AddSlashes(const CString& strPath, BOOL bLeading, BOOL bTrailing);
    static void FreeList(std::vector<CFileEntry*>& list);

private:
    static CString FolderFor(const CString& strRoot, const CString& strRelPath);
    // Files of the backup tree with no counterpart in the main tree; FALSE when the main tree has no file.
    BOOL FindOrphans(const CString& strMainRoot, const CString& strBackupRoot, std::vector<CFileEntry*>& main,
                     std::vector<CFileEntry*>& backup, std::vector<bool>& orphan);

    CString m_strBackupRoot;
    CString m_strMainRoot;
    CSyncStatusView* m_pStatus = nullptr; ///< not owned
    CString m_strStatusPrefix;
    CSyncProgressView* m_pProgress = nullptr; ///< not owned
    int m_nEntryCount = 0; ///< entries visited by the current (at its start: the previous) incremental backup
    CStringArray m_FailedFiles;
    DWORD m_dwFailError = ERROR_SUCCESS;
};
