#include "ui/tools/CacheClear.h"

#include "platform/FileSystem.h"

namespace {

// The path with forward slashes as backslashes, without trailing backslashes, upper-cased for comparison (the
// handheld's file system ignores case).
CString Normalised(CString path)
{
    path.Replace(_T('/'), _T('\\'));
    path.Trim();
    while (path.GetLength() > 0 && path[path.GetLength() - 1] == _T('\\'))
        path = path.Left(path.GetLength() - 1);
    return path;
}

bool Inside(const CString& folder, const CString& dataFolder)
{
    CString f = folder, d = dataFolder;
    f.MakeUpper();
    d.MakeUpper();
    if (d.IsEmpty() || f.GetLength() <= d.GetLength() + 1)
        return false;
    if (f.Left(d.GetLength() + 1) != d + _T("\\"))
        return false;
    // No component may climb out again.
    return f.Find(_T("\\..")) < 0 && f.Find(_T("..\\")) < 0;
}

void ClearLevel(const CString& folder, CCacheClearResult& result, int depth)
{
    constexpr int kMaxDepth = 32; // a deeper tree is not one the program made
    if (depth > kMaxDepth)
        return;
    WIN32_FIND_DATA fd;
    HANDLE h = FindFirstFile(folder + _T("\\*"), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        const CString name = fd.cFileName;
        if (name.IsEmpty() || name[0] == _T('.'))
            continue;
        const CString path = folder + _T("\\") + name;
        if (platform::IsSymbolicLink(path))
            continue; // a link may point anywhere: it is neither followed nor removed
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            ClearLevel(path, result, depth + 1);
            continue;
        }
        if (DeleteFile(path))
            ++result.removed;
        else
            ++result.failed;
    } while (FindNextFile(h, &fd));
    FindClose(h);
}

} // namespace

CCacheClearResult ClearCacheFolder(const CString& cacheFolder, const CString& dataFolder)
{
    CCacheClearResult result;
    const CString folder = Normalised(cacheFolder);
    if (folder.IsEmpty() || !Inside(folder, Normalised(dataFolder)) || platform::IsSymbolicLink(folder)) {
        result.refused = true;
        return result;
    }
    ClearLevel(folder, result, 0);
    return result;
}
