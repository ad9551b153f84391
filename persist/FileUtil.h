#pragma once
// Small file helpers shared by the persistence classes: whole-file reads, checked writes, atomic replacement, safe
// names, free names and the calendar check of stored dates. Paths are the handheld's ("\My Documents\..."); the
// platform maps them onto the Linux machine.

#include <vector>

#include "platform/File.h"
#include "platform/String.h"
#include "platform/WinTypes.h"

namespace persist {

// Reads the whole open file from its start into out. FALSE when the length or a read fails.
BOOL ReadWholeFile(CFile& file, std::vector<BYTE>& out);
// Writes n bytes; FALSE when the file layer reports an error.
BOOL WriteAll(CFile& file, const void* p, UINT n);
// Flushes and closes; FALSE when either fails. The file is closed in every case.
BOOL CloseChecked(CFile& file);

// Creates a new, empty temporary file beside strPath (strPath + ".tmp", else ".tmp1" ... ".tmp99"), open for writing
// and for this object only; its path goes to strTmpPath. FALSE when none of those names can be created.
BOOL CreateTempBeside(const CString& strPath, CFile& file, CString& strTmpPath);
// Renames strFrom over strTo (replacing it). FALSE when the rename fails; strFrom is then left in place.
BOOL ReplaceFile(const CString& strFrom, const CString& strTo);
// Deletes a file; FALSE when it does not go.
BOOL RemoveFile(const CString& strPath);
// TRUE when a file or folder of that path exists.
BOOL PathExists(const CString& strPath);

// A name part that came from a logger (serial number, model prefix, label) made safe for a file name or a search
// pattern: only letters, digits, "-" and "_" are kept.
CString SafeNamePart(const CString& text);
// A file name typed by the user: FALSE when it is empty or holds a path separator ("\" or "/"), "..", a wildcard
// ("*" or "?") or a control character.
BOOL IsSafeTypedFileName(const CString& name);
// strPath when no file of that name exists; otherwise the first of name_1.ext, name_2.ext, ... name_99999.ext that is
// free (strPath itself when all are taken).
CString FreeFileName(const CString& strPath);

// Calendar check of a stored date and time: years 1970 to 2099, months 1-12, the month's days (29 February in years
// divisible by 4), hours 0-23, minutes and seconds 0-59.
BOOL ValidDateTime(int year, int month, int day, int hour, int minute, int second);

} // namespace persist
