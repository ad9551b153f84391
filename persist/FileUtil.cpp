/*
 * Provides file and name helpers that keep no state between calls and mostly report failure
 * through their return value. Several form a chain for replacing a file without exposing a
 * half-written one: create a temporary file beside it, write, close with a check, then rename it
 * over the target. The name helpers filter text before it becomes part of a path and find a name
 * not yet in use.
 */
#include "persist/FileUtil.h"

#include <filesystem>
#include <system_error>

#include "platform/FileSystem.h"
#include "platform/Handle.h"

namespace persist {

BOOL ReadWholeFile(CFile& file, std::vector<BYTE>& out)
{
    out.clear();
    const ULONGLONG len = file.GetLength();
    if (len > 0x7FFFFFFFull)
        return FALSE; // an INI file of gigabytes is not ours
    out.resize(static_cast<size_t>(len));
    file.SeekToBegin();
    size_t got = 0;
    // A read may deliver fewer bytes than asked for, so it is repeated until the buffer is full or
    // nothing more comes. The resize below then cuts off the part not filled.
    while (got < out.size()) {
        UINT n = file.Read(out.data() + got, static_cast<UINT>(out.size() - got));
        if (n == 0)
            break;
        got += n;
    }
    out.resize(got);
    return file.HasError() ? FALSE : TRUE;
}

BOOL WriteAll(CFile& file, const void* p, UINT n)
{
    if (n == 0)
        return TRUE;
    return file.Write(p, n);
}

BOOL CloseChecked(CFile& file)
{
    if (!file.IsOpen())
        return FALSE;
    BOOL bOk = file.HasError() ? FALSE : TRUE;
    // Flush and Close stand left of &&, so both run even after an earlier error and the file does
    // not stay open.
    bOk = file.Flush() && bOk;
    bOk = file.Close() && bOk;
    return bOk;
}

BOOL CreateTempBeside(const CString& strPath, CFile& file, CString& strTmpPath)
{
    for (int i = 0; i < 100; ++i) {
        CString candidate;
        if (i == 0)
            candidate = strPath + L".tmp";
        else
            candidate.Format(L"%s.tmp%d", strPath, i);
        // modeCreate would empty an existing file, so a name in use is passed over. A name that
        // fails to open also leads to the next one.
        if (PathExists(candidate))
            continue;
        if (file.Open(candidate, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive)) {
            strTmpPath = candidate;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL ReplaceFile(const CString& strFrom, const CString& strTo)
{
    const std::string from = platform::ToLinuxPath(strFrom);
    const std::string to = platform::ToLinuxPath(strTo);
    if (from.empty() || to.empty())
        return FALSE;
    // With an error code passed in, rename reports failure there instead of throwing. It cannot
    // cross file systems, which a temporary file in the target's own folder avoids.
    std::error_code ec;
    std::filesystem::rename(from, to, ec); // atomic: readers see the old file or the new one, never a mix
    return ec ? FALSE : TRUE;
}

BOOL RemoveFile(const CString& strPath)
{
    return DeleteFile(strPath);
}

BOOL PathExists(const CString& strPath)
{
    return GetFileAttributes(strPath) != INVALID_FILE_ATTRIBUTES ? TRUE : FALSE;
}

CString SafeNamePart(const CString& text)
{
    CString out;
    for (int i = 0; i < text.GetLength(); ++i) {
        const wchar_t c = text[i];
        // Only ASCII letters pass, so accented ones are dropped. Different texts can give the same
        // result: "a b" and "ab" both become "ab".
        if ((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'-' || c == L'_')
            out.AppendChar(c);
    }
    return out;
}

BOOL IsSafeTypedFileName(const CString& name)
{
    if (name.IsEmpty() || name.Find(L"..") >= 0)
        return FALSE;
    for (int i = 0; i < name.GetLength(); ++i) {
        const wchar_t c = name[i];
        if (c < 0x20 || c == 0x7F || c == L'\\' || c == L'/' || c == L'*' || c == L'?')
            return FALSE;
    }
    return TRUE;
}

CString FreeFileName(const CString& strPath)
{
    if (!PathExists(strPath))
        return strPath;
    // The extension is what follows the last "." of the last path component.
    int slash = strPath.ReverseFind(L'\\');
    // A dot before the last backslash belongs to a folder: "\a.b\log" has no extension and becomes
    // "\a.b\log_1", while "\a\x.csv" becomes "\a\x_1.csv".
    int dot = strPath.ReverseFind(L'.');
    CString stem = strPath, ext;
    if (dot > slash) {
        stem = strPath.Left(dot);
        ext = strPath.Mid(dot);
    }
    for (int i = 1; i < 100000; ++i) {
        CString candidate;
        candidate.Format(L"%s_%d%s", stem, i, ext);
        if (!PathExists(candidate))
            return candidate;
    }
    return strPath;
}

BOOL ValidDateTime(int year, int month, int day, int hour, int minute, int second)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1970 || year > 2099 || month < 1 || month > 12)
        return FALSE;
    int days = kDays[month - 1];
    // Division by 4 is enough within 1970 to 2099: 2000 is a leap year, and the exceptions 1900
    // and 2100 lie outside. A wider year range would need the century rule.
    if (month == 2 && year % 4 == 0)
        days = 29;
    if (day < 1 || day > days)
        return FALSE;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return FALSE;
    return TRUE;
}

} // namespace persist
