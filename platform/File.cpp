/*
 * Implements Windows-style file objects on POSIX descriptors. Open converts the path, opens it,
 * enters the open in a process-wide sharing table and may then empty the file; Close takes the
 * entry out again. Small reads go through a read-ahead buffer, so the descriptor usually stands
 * ahead of the caller's position; Write and SetLength first undo that lead, while writes
 * themselves are not buffered. Failures set the thread's last error, and most also stay in the
 * object until the next Open. CStdioFile adds line ends and one-byte characters on top, and tests
 * can arm faults that cut reads, writes and flushes short.
 */
#include "platform/File.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <cwctype>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileSystem.h"

namespace {

// ---- Sharing between the opens of this process ------------------------------------------------------------------

struct OpenEntry {
    unsigned long long id;
    UINT access; // modeRead, modeWrite or modeReadWrite
    UINT share;  // shareExclusive .. shareDenyNone
};

// Open files keyed by device and inode, so two different paths or hard links to one file meet in
// the same list. The lock guards the map and the id counter together. Ids start at 1 because
// EnterOpen returns 0 for a refusal.
struct ShareTable {
    std::mutex lock;
    std::map<std::pair<unsigned long long, unsigned long long>, std::vector<OpenEntry>> files;
    unsigned long long nextId = 1;
};

ShareTable& Shares()
{
    static ShareTable* table = new ShareTable; // never destroyed: files may be closed during exit
    return *table;
}

bool Reads(UINT access)
{
    return access != CFile::modeWrite;
}
bool Writes(UINT access)
{
    return access != CFile::modeRead;
}
bool DeniesRead(UINT share)
{
    return share == CFile::shareExclusive || share == CFile::shareDenyRead;
}
bool DeniesWrite(UINT share)
{
    return share == CFile::shareExclusive || share == CFile::shareDenyWrite;
}

// Two opens conflict when either one wants an access the other denies, so the order of opening
// does not matter. Example: a reader with shareDenyWrite and a later writer with shareDenyNone
// conflict, because the writer writes and the reader denies it; two readers with shareDenyWrite
// get along.
bool Conflicts(const OpenEntry& a, const OpenEntry& b)
{
    return (Reads(a.access) && DeniesRead(b.share)) || (Writes(a.access) && DeniesWrite(b.share)) ||
           (Reads(b.access) && DeniesRead(a.share)) || (Writes(b.access) && DeniesWrite(a.share));
}

// Enters an open of the file (dev, ino); 0 when it conflicts with an open already there.
unsigned long long EnterOpen(const struct stat& st, UINT access, UINT share)
{
    ShareTable& t = Shares();
    std::lock_guard<std::mutex> guard(t.lock);
    // The subscript creates an empty list for a file not seen before. A refusal needs an existing
    // entry to conflict with, so the early return cannot leave an empty list behind.
    auto& opens = t.files[{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)}];
    OpenEntry entry{t.nextId, access, share};
    for (const OpenEntry& other : opens) {
        if (Conflicts(entry, other))
            return 0;
    }
    ++t.nextId;
    opens.push_back(entry);
    return entry.id;
}

// Searches all files for the id, since the caller keeps just that number and not the device and
// inode. An unknown id changes nothing.
void LeaveOpen(unsigned long long id)
{
    ShareTable& t = Shares();
    std::lock_guard<std::mutex> guard(t.lock);
    for (auto it = t.files.begin(); it != t.files.end(); ++it) {
        auto& opens = it->second;
        auto pos = std::find_if(opens.begin(), opens.end(), [id](const OpenEntry& e) { return e.id == id; });
        if (pos != opens.end()) {
            opens.erase(pos);
            if (opens.empty())
                t.files.erase(it);
            // Returning at once matters: the erase above may have invalidated the loop's iterator.
            return;
        }
    }
}

// ---- The read and write faults of the tests ---------------------------------------------------------------------

struct FileFault {
    std::mutex lock;
    std::wstring pathPart; // lower case; empty: off
    unsigned long long allowBytes = 0;
    int err = 0;
};

FileFault& Fault()
{
    static FileFault* fault = new FileFault;
    return *fault;
}

// Kept apart from the write fault so that a test can arm either one alone, each with its own
// allowance.
FileFault& ReadFault()
{
    static FileFault* fault = new FileFault;
    return *fault;
}
std::atomic<bool> g_readFaultArmed{false}; // lets every read skip the fault's lock while no test armed it

// Applied to the armed path part and to the path tested against it, which makes the match
// independent of case.
std::wstring Lower(const std::wstring& s)
{
    std::wstring out(s);
    for (wchar_t& c : out)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return out;
}

// How many of nCount bytes a write to path may put into the file; *pErr the error for the rest (0: no fault).
UINT AllowedByFault(const CString& path, UINT nCount, int* pErr)
{
    *pErr = 0;
    FileFault& f = Fault();
    std::lock_guard<std::mutex> guard(f.lock);
    if (f.pathPart.empty() || Lower(path.GetString()).find(f.pathPart) == std::wstring::npos)
        return nCount;
    // The allowance is shared by all writes to matching paths and runs down across calls. With 10
    // bytes allowed, a write of 6 passes and leaves 4; the next write of 6 gets 4 bytes into the
    // file and then the error.
    if (f.allowBytes >= nCount) {
        f.allowBytes -= nCount;
        return nCount;
    }
    const UINT allowed = static_cast<UINT>(f.allowBytes);
    f.allowBytes = 0;
    *pErr = f.err;
    return allowed;
}

// How many of nCount bytes a read of path may take (taken from the allowance); 0 with *pErr set when it is refused.
size_t AllowedByReadFault(const CString& path, size_t nCount, int* pErr)
{
    *pErr = 0;
    // The relaxed load is enough because the flag guards no data: the fault's fields are read
    // under its lock below, where an empty pathPart is tested again.
    if (!g_readFaultArmed.load(std::memory_order_relaxed))
        return nCount;
    FileFault& f = ReadFault();
    std::lock_guard<std::mutex> guard(f.lock);
    if (f.pathPart.empty() || Lower(path.GetString()).find(f.pathPart) == std::wstring::npos)
        return nCount;
    // Unlike a write, a read that crosses the limit is shortened without an error, and the next
    // one fails. With 10 bytes allowed, a request for 100 is cut to 10 and the following request
    // is refused.
    if (f.allowBytes == 0) {
        *pErr = f.err;
        return 0;
    }
    const size_t allowed = static_cast<size_t>(std::min<unsigned long long>(f.allowBytes, nCount));
    // Charged by the bytes asked for, not those delivered, so filling the read-ahead of a short
    // file can use up more than the file holds.
    f.allowBytes -= allowed;
    return allowed;
}

// The error a flush to the medium of path meets: the fault's, once its allowance is spent; 0 otherwise.
int FlushFault(const CString& path)
{
    FileFault& f = Fault();
    std::lock_guard<std::mutex> guard(f.lock);
    if (f.pathPart.empty() || f.allowBytes > 0 || Lower(path.GetString()).find(f.pathPart) == std::wstring::npos)
        return 0;
    return f.err;
}

// strerror_r in either of its forms: the GNU one returns the text, the XSI one fills the buffer.
[[maybe_unused]] const char* ErrnoText(const char* gnuResult, const char*)
{
    return gnuResult;
}
[[maybe_unused]] const char* ErrnoText(int xsiResult, const char* buffer)
{
    return xsiResult == 0 ? buffer : "Unknown error";
}

// Size limit, full medium and exhausted quota all count as a full disk for writes; other values
// take the general mapping.
DWORD WriteErrorFromErrno(int err)
{
    return (err == EFBIG || err == ENOSPC || err == EDQUOT) ? ERROR_DISK_FULL : ErrorFromErrno(err);
}

// Translates the error code into the cause that Open stores in the caller's CFileException. Codes
// without a case of their own become genericException, and the exact code remains in m_lOsError.
int CauseOf(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
        return CFileException::fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return CFileException::badPath;
    case ERROR_TOO_MANY_OPEN_FILES:
        return CFileException::tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return CFileException::accessDenied;
    case ERROR_SHARING_VIOLATION:
        return CFileException::sharingViolation;
    case ERROR_DISK_FULL:
        return CFileException::diskFull;
    default:
        return CFileException::genericException;
    }
}

} // namespace

namespace {
// Arms (or, with an empty pathPart, disarms) a fault; true when it is armed.
bool ArmFault(FileFault& f, const std::wstring& pathPart, unsigned long long allowBytes, int errnoValue)
{
    std::lock_guard<std::mutex> guard(f.lock);
    f.pathPart = Lower(pathPart);
    f.allowBytes = allowBytes;
    f.err = errnoValue;
    return !f.pathPart.empty();
}
} // namespace

void platform::SetFileWriteFaultForTest(const std::wstring& pathPart, unsigned long long allowBytes, int errnoValue)
{
    ArmFault(Fault(), pathPart, allowBytes, errnoValue);
}

void platform::SetFileReadFaultForTest(const std::wstring& pathPart, unsigned long long allowBytes, int errnoValue)
{
    // The flag is stored after the fault's fields are filled in, so a read that sees it set finds
    // the fault complete. Disarming stores false the same way.
    g_readFaultArmed.store(ArmFault(ReadFault(), pathPart, allowBytes, errnoValue));
}

// ---- CFile ------------------------------------------------------------------------------------------------------

CFile::CFile() = default;

CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags)
{
    // The qualified call is not dispatched virtually, as a derived part does not exist yet. No
    // CFileException is passed, so a failed open is reported through the last error alone.
    CFile::Open(lpszFileName, nOpenFlags, nullptr);
}

CFile::~CFile()
{
    if (m_fd >= 0)
        CFile::Abort();
}

BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    if (m_fd >= 0)
        Abort();
    // Errors kept from an earlier file are cleared here, so they stay readable after Close until
    // the object is opened again.
    m_dwError = 0;
    m_nWriteErrno = 0;
    m_strFilePath = lpszFileName ? lpszFileName : L"";
    auto fail = [&](DWORD error) {
        SetLastError(error);
        if (pError) {
            pError->m_cause = CauseOf(error);
            pError->m_lOsError = static_cast<LONG>(error);
            pError->m_strFileName = m_strFilePath;
        }
        return FALSE;
    };

    std::string path = lpszFileName ? platform::ToLinuxPath(lpszFileName) : std::string();
    if (path.empty())
        return fail(ERROR_INVALID_NAME);
    UINT access = nOpenFlags & 3u;
    UINT share = nOpenFlags & 0x70u;
    // The two low bits hold one of three access modes, and 3 is none of them.
    if (access == 3u)
        return fail(ERROR_INVALID_PARAMETER);
    // An open that names no share mode is treated as exclusive, so a second open of the same file
    // in this process is refused until it closes.
    if (share == shareCompat)
        share = shareExclusive;
    int flags = O_CLOEXEC | (access == modeRead ? O_RDONLY : access == modeWrite ? O_WRONLY : O_RDWR);
    if (nOpenFlags & modeCreate)
        flags |= O_CREAT;
    int fd = open(path.c_str(), flags, 0666);
    if (fd < 0)
        return fail(platform::FileErrorFromErrno(errno, path));
    struct stat st;
    // A directory can be opened read-only without an error from open, so it has to be recognised
    // and refused here.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return fail(ERROR_ACCESS_DENIED);
    }
    unsigned long long id = EnterOpen(st, access, share);
    if (id == 0) {
        close(fd);
        return fail(ERROR_SHARING_VIOLATION);
    }
    // Emptying comes after the sharing test, so a refused open never cuts another opener's file.
    if ((nOpenFlags & modeCreate) && !(nOpenFlags & modeNoTruncate) && st.st_size != 0) {
        // ftruncate needs a descriptor open for writing, so a file created with read access is
        // emptied through its path instead.
        int r = access == modeRead ? truncate(path.c_str(), 0) : ftruncate(fd, 0);
        if (r != 0) {
            // errno is converted before the cleanup, because close may overwrite it.
            DWORD error = ErrorFromErrno(errno);
            LeaveOpen(id);
            close(fd);
            return fail(error);
        }
    }
    // The members take over the descriptor and the sharing id once nothing can fail any more; each
    // failure above has already closed and released what it held.
    m_fd = fd;
    m_nAccess = access;
    m_shareId = id;
    m_nBufPos = m_nBufLen = 0;
    m_llFdPos = 0;
    return TRUE;
}

// m_dwError keeps the first error since Open, so the original cause survives follow-on failures,
// while the thread's last error follows the latest one.
void CFile::SetError(DWORD dwError)
{
    if (m_dwError == 0)
        m_dwError = dwError;
    SetLastError(dwError);
}

void CFile::SetWriteError(int err)
{
    if (m_nWriteErrno == 0)
        m_nWriteErrno = err;
    SetError(WriteErrorFromErrno(err));
}

// Text of the first read or write failure kept in m_nWriteErrno, or an empty string when there was
// none. Refusals such as reading a write-only file set no errno and so give no text.
CString CFile::GetErrorText() const
{
    if (m_nWriteErrno == 0)
        return CString();
    char buffer[256] = {};
    return CString(platform::Utf8ToWide(ErrnoText(strerror_r(m_nWriteErrno, buffer, sizeof buffer), buffer)).c_str());
}

// Shares m_nWriteErrno with the write side, so GetErrorText covers reads too. The mapping differs:
// ENOSPC and its like are not singled out as a full disk here.
void CFile::SetReadError(int err)
{
    if (m_nWriteErrno == 0)
        m_nWriteErrno = err;
    SetError(ErrorFromErrno(err));
}

// Does one read from the descriptor, repeated when a signal interrupts it. Returns the byte count,
// which may be less than asked for, 0 at the end of the file, or -1 with the error recorded. It
// moves m_llFdPos but leaves the buffer indexes to the caller.
long CFile::ReadSome(void* lpBuf, size_t nCount)
{
    int faultErr = 0;
    const size_t allowed = AllowedByReadFault(m_strFilePath, nCount, &faultErr);
    if (faultErr != 0) {
        SetReadError(faultErr);
        return -1;
    }
    for (;;) {
        const ssize_t r = read(m_fd, lpBuf, allowed);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            SetReadError(errno);
            return -1;
        }
        // A negative m_llFdPos means the position is unknown; adding to it would turn it into a
        // wrong but plausible offset.
        if (m_llFdPos >= 0)
            m_llFdPos += r;
        return static_cast<long>(r);
    }
}

// Refills the read-ahead and hands out its first byte, hence the position of 1. It replaces the
// whole buffer, so unread bytes must be gone before it is called. End of file, an error and a file
// not open for reading all give -1.
int CFile::FillAndReadByte()
{
    if (m_fd < 0 || m_nAccess == modeWrite)
        return -1;
    const long r = ReadSome(m_readBuf, sizeof m_readBuf);
    if (r <= 0)
        return -1;
    m_nBufLen = static_cast<UINT>(r);
    m_nBufPos = 1;
    return m_readBuf[0];
}

// Appends bytes to out up to the stop byte, which is consumed but not stored; a null out just
// skips them. Returns 1 when the stop byte was found, 0 when the data ended after some bytes, -1
// when there were none, and 2 when out reached nMax first. nMax counts what out already held. With
// an empty out, nMax 3 and "abcd", it stores "abc", leaves "d" unread and returns 2.
int CFile::ReadUntil(unsigned char stop, std::string* out, size_t nMax)
{
    bool any = false;
    for (;;) {
        if (m_nBufPos < m_nBufLen) {
            any = true;
            const unsigned char* from = m_readBuf + m_nBufPos;
            const auto* hit = static_cast<const unsigned char*>(std::memchr(from, stop, m_nBufLen - m_nBufPos));
            const unsigned char* to = hit ? hit : m_readBuf + m_nBufLen;
            if (out) {
                const size_t room = nMax > out->size() ? nMax - out->size() : 0;
                if (static_cast<size_t>(to - from) > room) {
                    out->append(reinterpret_cast<const char*>(from), room);
                    m_nBufPos += static_cast<UINT>(room);
                    return 2;
                }
                out->append(reinterpret_cast<const char*>(from), static_cast<size_t>(to - from));
            }
            m_nBufPos = static_cast<UINT>(to - m_readBuf);
            if (hit) {
                ++m_nBufPos;
                return 1;
            }
        }
        if (FillAndReadByte() < 0)
            return any ? 0 : -1;
        m_nBufPos = 0; // the byte just read is looked at with the rest
    }
}

// Moves the descriptor back to the caller's position and empties the buffer. With 100 bytes
// buffered and 30 consumed it seeks back 70. When everything was consumed the two positions
// already agree and no seek is needed. A failed seek marks the position as unknown.
void CFile::DropReadBuffer()
{
    if (m_nBufPos < m_nBufLen) {
        const off_t r = lseek(m_fd, -static_cast<off_t>(m_nBufLen - m_nBufPos), SEEK_CUR);
        m_llFdPos = r < 0 ? -1 : static_cast<long long>(r);
    }
    m_nBufPos = m_nBufLen = 0;
}

// Serves buffered bytes first, then refills until nCount bytes are delivered or the file ends or
// fails. The result can therefore be short, and 0 alone does not tell the end of the file from an
// error; the recorded error does.
UINT CFile::Read(void* lpBuf, UINT nCount)
{
    if (m_fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (m_nAccess == modeWrite) {
        SetError(ERROR_ACCESS_DENIED);
        return 0;
    }
    unsigned char* out = static_cast<unsigned char*>(lpBuf);
    UINT done = 0;
    while (done < nCount) {
        if (m_nBufPos < m_nBufLen) {
            UINT n = std::min(nCount - done, m_nBufLen - m_nBufPos);
            std::copy(m_readBuf + m_nBufPos, m_readBuf + m_nBufPos + n, out + done);
            m_nBufPos += n;
            done += n;
            continue;
        }
        UINT want = nCount - done;
        // This point is reached with the buffer used up, so a request at least as large as the
        // buffer can go straight to the caller's memory without an extra copy.
        bool direct = want >= sizeof m_readBuf;
        const long r = direct ? ReadSome(out + done, want) : ReadSome(m_readBuf, sizeof m_readBuf);
        if (r <= 0)
            break;
        if (direct) {
            // Seek takes the buffer's start as m_llFdPos minus m_nBufLen; keeping the old length
            // would make it serve bytes from the wrong offset.
            m_nBufPos = m_nBufLen = 0; // the read-ahead no longer ends at the descriptor's position
            done += static_cast<UINT>(r);
        } else {
            m_nBufPos = 0;
            m_nBufLen = static_cast<UINT>(r);
        }
    }
    return done;
}

BOOL CFile::Write(const void* lpBuf, UINT nCount)
{
    if (m_fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (m_nAccess == modeRead) {
        SetError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Without this the bytes would land after the read-ahead instead of at the caller's position,
    // and the buffer could keep outdated contents.
    DropReadBuffer();
    int faultErr = 0;
    const UINT allowed = AllowedByFault(m_strFilePath, nCount, &faultErr);
    if (int err = platform::WriteAll(m_fd, lpBuf, allowed)) {
        m_llFdPos = -1; // some of the bytes may have been written
        SetWriteError(err);
        return FALSE;
    }
    if (m_llFdPos >= 0)
        m_llFdPos += allowed;
    // The permitted part has been written and counted by now, so an injected failure leaves a
    // partly written file, as a full disk would.
    if (faultErr != 0) {
        SetWriteError(faultErr);
        return FALSE;
    }
    return TRUE;
}

// Returns the new position from the start of the file, or all bits set on failure. A refused
// target leaves the position as it was. These failures go to the last error and not into
// m_dwError.
ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    if (m_fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return static_cast<ULONGLONG>(-1);
    }
    long long base = nFrom == begin     ? 0
                     : nFrom == current ? static_cast<long long>(GetPosition())
                                        : static_cast<long long>(GetLength());
    long long target = base + lOff;
    if (target < 0 || nFrom > end) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return static_cast<ULONGLONG>(-1);
    }
    // A target within the read-ahead moves in it: the bytes there are the file's, no need to read them again.
    const long long bufStart = m_llFdPos - static_cast<long long>(m_nBufLen);
    // The buffer covers the m_nBufLen bytes before m_llFdPos, consumed ones included, so short
    // steps backwards also hit it. With m_llFdPos 100 and 40 bytes buffered, target 75 gives index
    // 15; target 100 gives index 40, an exhausted buffer that the next read refills.
    if (m_llFdPos >= 0 && m_nBufLen > 0 && target >= bufStart && target <= m_llFdPos) {
        m_nBufPos = static_cast<UINT>(target - bufStart);
        return static_cast<ULONGLONG>(target);
    }
    m_nBufPos = m_nBufLen = 0;
    off_t r = lseek(m_fd, static_cast<off_t>(target), SEEK_SET);
    if (r < 0) {
        m_llFdPos = -1;
        SetLastError(ErrorFromErrno(errno));
        return static_cast<ULONGLONG>(-1);
    }
    m_llFdPos = static_cast<long long>(r);
    return static_cast<ULONGLONG>(r);
}

// Asks the system each time, so growth through another descriptor is seen. A closed file and a
// failed query both give 0.
ULONGLONG CFile::GetLength() const
{
    struct stat st;
    if (m_fd < 0 || fstat(m_fd, &st) != 0)
        return 0;
    return static_cast<ULONGLONG>(st.st_size);
}

BOOL CFile::SetLength(ULONGLONG dwNewLen)
{
    if (m_fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The buffer may hold bytes beyond the new end. ftruncate itself does not move the descriptor,
    // so m_llFdPos stays valid.
    DropReadBuffer();
    if (ftruncate(m_fd, static_cast<off_t>(dwNewLen)) != 0) {
        SetWriteError(errno);
        return FALSE;
    }
    return TRUE;
}

ULONGLONG CFile::GetPosition() const
{
    if (m_fd < 0)
        return 0;
    // The caller's position is the descriptor's less the bytes read ahead but not yet consumed: at
    // 100 with 40 buffered and 15 consumed it is 75.
    if (m_llFdPos >= 0)
        return static_cast<ULONGLONG>(m_llFdPos) - (m_nBufLen - m_nBufPos);
    // Reached when an earlier failure made the tracked position unknown; the system is asked
    // instead.
    off_t pos = lseek(m_fd, 0, SEEK_CUR);
    if (pos < 0)
        return 0;
    return static_cast<ULONGLONG>(pos) - (m_nBufLen - m_nBufPos);
}

BOOL CFile::Flush()
{
    if (m_fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Writes are already with the system, so this waits for the medium; a read-only file has
    // nothing to sync. EINVAL is let pass because fsync gives it for files that do not support
    // syncing.
    if (m_nAccess != modeRead && fsync(m_fd) != 0 && errno != EINVAL) {
        SetWriteError(errno);
        return FALSE;
    }
    if (int err = m_nAccess != modeRead ? FlushFault(m_strFilePath) : 0) {
        SetWriteError(err);
        return FALSE;
    }
    return TRUE;
}

BOOL CFile::Close()
{
    if (m_fd < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    LeaveOpen(m_shareId);
    // The members are reset before the result is tested, so the object counts as closed even when
    // close reports an error. On Linux the descriptor is released in that case too, and closing it
    // again could hit another thread's new file.
    int r = close(m_fd);
    m_fd = -1;
    m_shareId = 0;
    m_nBufPos = m_nBufLen = 0;
    m_llFdPos = -1;
    if (r != 0 && errno != EINTR) {
        SetWriteError(errno);
        return FALSE;
    }
    return TRUE;
}

// Closes without disturbing the thread's last error, so cleanup after a failure does not hide its
// code. Does nothing on a closed file.
void CFile::Abort()
{
    if (m_fd < 0)
        return;
    DWORD saved = GetLastError();
    CFile::Close();
    SetLastError(saved);
}

CString CFile::GetFileName() const
{
    // ReverseFind gives -1 when a separator is absent, so a bare name yields index 0 and is
    // returned whole.
    int slash = std::max(m_strFilePath.ReverseFind(L'\\'), m_strFilePath.ReverseFind(L'/'));
    return m_strFilePath.Mid(slash + 1);
}

CString CFile::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind(L'.');
    // Cuts at the last dot: "a.tar.gz" becomes "a.tar", and a name whose single dot comes first
    // gives an empty title.
    return dot < 0 ? name : name.Left(dot);
}

BOOL CFile::Remove(LPCTSTR lpszFileName)
{
    return DeleteFile(lpszFileName);
}

BOOL CFile::Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName)
{
    return MoveFile(lpszOldName, lpszNewName);
}

// ---- CStdioFile -------------------------------------------------------------------------------------------------

CStdioFile::CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags)
{
    CStdioFile::Open(lpszFileName, nOpenFlags, nullptr);
}

BOOL CStdioFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    // Text mode is the default, and typeBinary wins if both flags are given. Both are stripped
    // before the base class sees the flags.
    m_bText = (nOpenFlags & typeBinary) ? FALSE : TRUE;
    return CFile::Open(lpszFileName, nOpenFlags & ~static_cast<UINT>(typeText | typeBinary), pError);
}

// Reads one line without its line end and widens each byte to one character, with no UTF-8
// decoding. An empty line returns TRUE with an empty string, and a last line without '\n' is still
// delivered; FALSE means no byte could be read.
BOOL CStdioFile::ReadString(CString& rString)
{
    std::wstring line;
    bool any = false;
    bool ended = false;
    for (int b; (b = ReadByte()) >= 0;) {
        any = true;
        if (b == '\n') {
            ended = true;
            break;
        }
        line.push_back(static_cast<wchar_t>(b));
    }
    // A '\r' goes only when a '\n' followed it, so one at the very end of the file is kept.
    if (ended && m_bText && !line.empty() && line.back() == L'\r')
        line.pop_back();
    rString = CString(line);
    return any ? TRUE : FALSE;
}

// Reads at most nMax - 1 characters and, unlike the CString form, keeps the '\n'. In text mode
// "ab\r\n" arrives as "ab\n". A longer line is continued by the next call.
LPTSTR CStdioFile::ReadString(LPTSTR lpsz, UINT nMax)
{
    if (!lpsz || nMax == 0)
        return nullptr;
    UINT n = 0;
    bool any = false;
    while (n + 1 < nMax) {
        int b = ReadByte();
        if (b < 0)
            break;
        any = true;
        if (b == '\r' && m_bText) {
            // Looking one byte ahead decides whether the '\r' belongs to a line end. If not, it
            // stays as a character and the byte after it is put back for the next turn.
            int next = ReadByte();
            if (next == '\n')
                b = '\n';
            else if (next >= 0)
                UnreadByte();
        }
        lpsz[n++] = static_cast<wchar_t>(b);
        if (b == '\n')
            break;
    }
    lpsz[n] = 0;
    return any ? lpsz : nullptr;
}

// Converts the whole string first and hands it to Write in one call. Each character becomes one
// byte, and in text mode '\n' gets a '\r' before it, so "a\n" is written as three bytes. A null
// string counts as success.
BOOL CStdioFile::WriteString(LPCTSTR lpsz)
{
    if (!lpsz)
        return TRUE;
    std::string bytes;
    for (const wchar_t* p = lpsz; *p; ++p) {
        if (*p == L'\n' && m_bText)
            bytes.push_back('\r');
        bytes.push_back(platform::NarrowChar(*p));
    }
    return Write(bytes.data(), static_cast<UINT>(bytes.size()));
}
