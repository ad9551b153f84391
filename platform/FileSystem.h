#pragma once
// Files and folders of the handheld mapped onto the Linux machine.
//
// Paths in the system's code are the handheld's: absolute, with backslashes ("\My Documents\Morvane\remote.ini"); a
// forward slash is taken as a backslash and a path without a leading backslash starts at the root, as on the handheld.
// One table (FileSystem.cpp, kFolderTable) maps them onto Linux folders under one root, DeviceRoot():
//
//   \My Documents                          -> <root>/My Documents          (main memory: data, configuration, caches)
//   \ZidevOD File Store                    -> <root>/ZidevOD File Store    (the persistent store: backups)
//   \Storage Card                          -> $MORVANE_STORAGE_CARD when set (a mounted card), else <root>/Storage Card
//   \Program Files\Mobile Morvane Logger   -> <root>/Program Files/Mobile Morvane Logger   (the program's own folder)
//   any other absolute path \a\b           -> <root>/a/b
//
// The handheld's file system ignores letter case, so every component of a path is looked up without regard to case
// (ASCII, Latin-1, Latin Extended-A and Cyrillic letters); a component that does not exist yet keeps the case it was
// given. The components "." and ".." and the characters < > : " | ? * and control characters are refused (the handheld
// has none of them), so no handheld path reaches outside its mapped folder.
//
// Storage cards: every folder directly under the root whose name begins with "Storage Card" ("Storage Card",
// "Storage Card2") is a mounted card. A search of the root reports it with FILE_ATTRIBUTE_DIRECTORY and
// FILE_ATTRIBUTE_TEMPORARY, the marks of a card on the handheld; FindFirstFlashCard/FindNextFlashCard list the cards.
// A card is "mounted" while its folder exists.
//
// The program's own path (GetModuleFileName) is "\Program Files\Mobile Morvane Logger\Mobile Morvane Logger.exe";
// MORVANE_PROGRAM_FOLDER (a handheld path, e.g. "\Storage Card\Morvane") makes the program run from another folder.
//
// Errors are reported as on the handheld: FALSE, 0xFFFFFFFF or INVALID_HANDLE_VALUE, with SetLastError
// (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ALREADY_EXISTS, ERROR_FILE_EXISTS, ERROR_NO_MORE_FILES,
// ERROR_INVALID_NAME, ERROR_DIR_NOT_EMPTY, ERROR_ACCESS_DENIED ...). Every function may be called from any thread.

#include <string>
#include <vector>

#include "platform/WinTypes.h"
#include "platform/Handle.h"
#include "platform/Time.h"

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu

#ifndef ERROR_DIRECTORY
#define ERROR_DIRECTORY 267L // the path names a file where a folder was expected
#endif

// One entry found by FindFirstFile/FindNextFile (the handheld's layout: the name follows dwOID).
struct WIN32_FIND_DATA {
    DWORD dwFileAttributes;  ///< FILE_ATTRIBUTE_DIRECTORY for folders; FILE_ATTRIBUTE_ARCHIVE for files
    FILETIME ftCreationTime; ///< Linux keeps no creation time: the last-write time
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwOID;               ///< always 0
    WCHAR cFileName[MAX_PATH]; ///< name only, no folder
};
typedef WIN32_FIND_DATA WIN32_FIND_DATAW;
typedef WIN32_FIND_DATA* LPWIN32_FIND_DATA;
typedef WIN32_FIND_DATA* LPWIN32_FIND_DATAW;

// Starts a search: lpFileName is a folder path and a last component that may hold * and ? (compared without regard to
// case; "*.*" matches every name, "name.*" also matches "name"). A last component without wildcards finds that entry
// itself. The entries are a snapshot taken now, sorted by name without regard to case; "." and ".." are never listed.
// Returns a handle for FindNextFile/FindClose and fills *lpFindData with the first entry; INVALID_HANDLE_VALUE with
// ERROR_FILE_NOT_FOUND when nothing matches (also for a path ending in a backslash), ERROR_PATH_NOT_FOUND when the
// folder does not exist.
HANDLE FindFirstFile(LPCTSTR lpFileName, LPWIN32_FIND_DATA lpFindData);
// The next entry of a search: FALSE with ERROR_NO_MORE_FILES after the last one, ERROR_INVALID_HANDLE for a handle
// that is not a search.
BOOL FindNextFile(HANDLE hFindFile, LPWIN32_FIND_DATA lpFindData);
// Ends a search (a handle of FindFirstFile or FindFirstFlashCard). FALSE with ERROR_INVALID_HANDLE for another handle.
BOOL FindClose(HANDLE hFindFile);

// Creates one folder (its parent must exist). FALSE with ERROR_ALREADY_EXISTS when the name exists (file or folder),
// ERROR_PATH_NOT_FOUND when the parent is missing. lpSecurityAttributes is ignored.
BOOL CreateDirectory(LPCTSTR lpPathName, const void* lpSecurityAttributes);
// Removes an empty folder. FALSE with ERROR_DIR_NOT_EMPTY, ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND, or
// ERROR_DIRECTORY when the path is a file.
BOOL RemoveDirectory(LPCTSTR lpPathName);
// Deletes a file. FALSE with ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND, or ERROR_ACCESS_DENIED for a folder.
BOOL DeleteFile(LPCTSTR lpFileName);
// Renames or moves a file or folder. FALSE with ERROR_ALREADY_EXISTS when the new name exists (nothing is replaced).
BOOL MoveFile(LPCTSTR lpExistingFileName, LPCTSTR lpNewFileName);
// Copies a file with its contents, permissions and last-write time. The copy is written to a temporary file beside
// the target and renamed over it, so an interrupted copy never leaves a half-written target. With bFailIfExists an
// existing target fails with ERROR_FILE_EXISTS and is left alone; without it, it is replaced, unless it is read-only
// or a folder (ERROR_ACCESS_DENIED). A missing source fails with ERROR_FILE_NOT_FOUND.
BOOL CopyFile(LPCTSTR lpExistingFileName, LPCTSTR lpNewFileName, BOOL bFailIfExists);
// FILE_ATTRIBUTE_* of a file or folder (as FindFirstFile reports them); INVALID_FILE_ATTRIBUTES with
// ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND when it does not exist.
DWORD GetFileAttributes(LPCTSTR lpFileName);
// The program's handheld path (see above) into lpFilename, nSize characters including the terminating zero. Returns the
// length copied without the zero; when the buffer is too small, the path is cut to nSize - 1 characters, nSize is
// returned and the error is ERROR_INSUFFICIENT_BUFFER. hModule is ignored (one module).
DWORD GetModuleFileName(const void* hModule, LPTSTR lpFilename, DWORD nSize);

// The storage-card library: the first mounted card (see above) into *lpFindData (cFileName is the card's folder name,
// e.g. "Storage Card") and a handle for FindNextFlashCard/FindClose; INVALID_HANDLE_VALUE with ERROR_NO_MORE_FILES when
// no card is mounted. Cards are listed in name order.
HANDLE FindFirstFlashCard(LPWIN32_FIND_DATA lpFindData);
// The next card; FALSE with ERROR_NO_MORE_FILES after the last.
BOOL FindNextFlashCard(HANDLE hFlashCard, LPWIN32_FIND_DATA lpFindData);

#define FindFirstFileW FindFirstFile
#define FindNextFileW FindNextFile
#define CreateDirectoryW CreateDirectory
#define RemoveDirectoryW RemoveDirectory
#define DeleteFileW DeleteFile
#define MoveFileW MoveFile
#define CopyFileW CopyFile
#define GetFileAttributesW GetFileAttributes
#define GetModuleFileNameW GetModuleFileName

namespace platform {

// The Linux folder that stands for the handheld's root "\" (UTF-8). MORVANE_ROOT moves it; otherwise
// $XDG_DATA_HOME/mobile-morvane-logger (or ~/.local/share/mobile-morvane-logger). Created on first use (owner-only),
// with the folders that always exist on the handheld: "My Documents", "ZidevOD File Store" and the program's folder.
std::string DeviceRoot();
// Tests point the root at a temporary folder; an empty path returns to the default.
void SetDeviceRootForTest(const std::string& path);

// The Linux path (UTF-8) of a handheld path, through the table above and the case-insensitive lookup. Empty when the
// path is null, empty or refused (see above). The file need not exist.
std::string ToLinuxPath(const wchar_t* handheldPath);
// The handheld path of a Linux path inside one of the mapped folders, empty when it lies outside all of them.
std::wstring ToHandheldPath(const std::string& linuxPath);
// Whether the handheld path names a symbolic link itself (the link, not what it points to). False when it does not
// exist or is refused.
bool IsSymbolicLink(const wchar_t* handheldPath);

// The folder names of the mounted storage cards, in name order (what FindFirstFlashCard/FindNextFlashCard list).
std::vector<std::wstring> StorageCardNames();

// For the platform's own file code: the error of a failed call on a Linux path, from errno. ENOENT becomes
// ERROR_PATH_NOT_FOUND when the path's folder is missing, else ERROR_FILE_NOT_FOUND.
DWORD FileErrorFromErrno(int err, const std::string& linuxPath);
// Linux file names are UTF-8; a byte that is not valid UTF-8 becomes the character 0xDC00 + byte and goes back to the
// same byte, so every existing name can be listed and opened again.
std::string WideToUtf8(const std::wstring& s);
std::wstring Utf8ToWide(const std::string& s);
// Writes all size bytes of data to the descriptor fd, again after EINTR and short writes. Returns 0, or the errno of
// the write that failed (ENOSPC when the device takes no more bytes); how much was written then is unknown.
int WriteAll(int fd, const void* data, size_t size);
// FILETIME (100 ns since 1601-01-01 UTC) of a Linux time in seconds and nanoseconds since 1970, and back.
FILETIME FileTimeFromUnix(long long seconds, long nanoseconds);
void FileTimeToUnix(const FILETIME& ft, long long* seconds, long* nanoseconds);

} // namespace platform
