#include "platform/Thread.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/VirtualTime.h"

namespace platform {

// The state of one thread started by AfxBeginThread, shared by its handle, its CWinThread and the thread itself.
class ThreadObject : public KernelObject {
public:
    DWORD Wait(DWORD ms) override
    {
        std::unique_lock<std::mutex> guard(lock);
        return WaitOnCondition(ended, guard, ms, [this] { return isEnded; }) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
    }

    std::mutex lock;
    std::condition_variable ended;
    bool isEnded = false;          ///< the procedure returned, or TerminateThread was called
    DWORD exitCode = STILL_ACTIVE; ///< valid once isEnded
    CWinThread* owner = nullptr;   ///< null once the CWinThread has been deleted
};

} // namespace platform

namespace {

std::atomic<DWORD> g_nextThreadId{0x100};
thread_local DWORD t_threadId = 0;

DWORD NewThreadId()
{
    return g_nextThreadId.fetch_add(4);
}

void RunThread(std::shared_ptr<platform::ThreadObject> object, AFX_THREADPROC proc, LPVOID param, DWORD id,
               std::shared_ptr<platform::vtime::ThreadSlot> slot)
{
    t_threadId = id;
    platform::vtime::EnterThread(std::move(slot));
    UINT result = proc(param);
    CWinThread* autoDelete = nullptr;
    {
        std::lock_guard<std::mutex> guard(object->lock);
        if (!object->isEnded) { // a terminated thread keeps the code TerminateThread gave it
            object->isEnded = true;
            object->exitCode = result;
        }
        // Read under the lock: a CWinThread without auto-delete may be deleted by its owner at any time.
        if (object->owner && object->owner->m_bAutoDelete)
            autoDelete = object->owner;
        object->ended.notify_all();
    }
    delete autoDelete; // its destructor takes the lock, so not while holding it
    platform::vtime::LeaveThread();
}

} // namespace

CWinThread::CWinThread() = default;

CWinThread::~CWinThread()
{
    if (m_pObject) {
        std::lock_guard<std::mutex> guard(m_pObject->lock);
        m_pObject->owner = nullptr;
    }
    if (m_hThread)
        CloseHandle(m_hThread);
}

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int, UINT, DWORD, void*)
{
    if (!pfnThreadProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* thread = new CWinThread;
    auto object = std::make_shared<platform::ThreadObject>();
    object->owner = thread;
    thread->m_pObject = object;
    thread->m_nThreadID = NewThreadId();
    thread->m_hThread = platform::RegisterHandle(object);
    // Under shared virtual time the thread counts from now on: the clock does not move before it has run.
    std::shared_ptr<platform::vtime::ThreadSlot> slot = platform::vtime::CountNewThread("a thread of AfxBeginThread");
    try {
        // Every field is set before the thread exists; waits go through the handle, so the thread is never joined.
        std::thread(RunThread, object, pfnThreadProc, pParam, thread->m_nThreadID, slot).detach();
    } catch (const std::system_error&) {
        platform::vtime::LeaveThread(slot);
        delete thread;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return thread;
}

BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode)
{
    auto object = platform::LookupHandleAs<platform::ThreadObject>(hThread);
    if (!object)
        return FALSE;
    if (!lpExitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(object->lock);
    *lpExitCode = object->isEnded ? object->exitCode : STILL_ACTIVE;
    return TRUE;
}

BOOL TerminateThread(HANDLE hThread, DWORD dwExitCode)
{
    auto object = platform::LookupHandleAs<platform::ThreadObject>(hThread);
    if (!object)
        return FALSE;
    std::lock_guard<std::mutex> guard(object->lock);
    if (!object->isEnded) {
        object->isEnded = true;
        object->exitCode = dwExitCode;
        object->ended.notify_all();
    }
    return TRUE;
}

DWORD GetCurrentThreadId()
{
    if (t_threadId == 0)
        t_threadId = NewThreadId();
    return t_threadId;
}

// --- Named mutex ---

namespace {

struct MutexRegistry {
    std::mutex lock;
    std::map<std::wstring, std::weak_ptr<struct NamedLock>> names;
};

MutexRegistry& Registry()
{
    static MutexRegistry* registry = new MutexRegistry; // never destroyed: handles may be closed during exit
    return *registry;
}

// One name as this process has opened it. fd is the locked lock file when this process holds the name, else -1.
struct NamedLock {
    int fd = -1;
    ~NamedLock()
    {
        // Under the registry lock, so that a CreateMutex of the same name never sees the file still locked by us.
        std::lock_guard<std::mutex> guard(Registry().lock);
        if (fd >= 0)
            close(fd); // releases the flock
    }
};

class MutexObject : public platform::KernelObject {
public:
    explicit MutexObject(std::shared_ptr<NamedLock> l) : named(std::move(l)) {}
    std::shared_ptr<NamedLock> named; ///< null for a private mutex
};

// The lock file's name for a mutex name: letters, digits, '-' and '_' as they are, anything else as %XXXXXX (its
// code point), so that no name can reach outside the lock folder.
std::string LockFileName(const std::wstring& name)
{
    std::string out;
    for (wchar_t c : name) {
        if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'-' ||
            c == L'_') {
            out += static_cast<char>(c);
        } else {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%%%06X", static_cast<unsigned>(c) & 0xFFFFFFu);
            out += buf;
        }
    }
    return out + ".lock";
}

// Opens and tries to lock the lock file of name. Returns the locked descriptor, -1 when another process holds it
// (errno 0), or -1 with errno set when the file cannot be used.
int TryLockName(const std::wstring& name)
{
    std::string folder = platform::DeviceRoot() + "/.locks";
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return -1;
    std::string path = folder + "/" + LockFileName(name);
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return -1;
    int rc;
    do {
        rc = flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0)
        return fd;
    int err = errno;
    close(fd);
    errno = err == EWOULDBLOCK ? 0 : err;
    return -1;
}

} // namespace

HANDLE CreateMutex(void*, BOOL, LPCTSTR lpName)
{
    if (!lpName || !*lpName) {
        HANDLE h = platform::RegisterHandle(std::make_shared<MutexObject>(nullptr));
        SetLastError(ERROR_SUCCESS);
        return h;
    }
    std::wstring name(lpName);
    std::shared_ptr<NamedLock> named;
    DWORD result = ERROR_SUCCESS;
    {
        MutexRegistry& r = Registry();
        std::lock_guard<std::mutex> guard(r.lock);
        named = r.names[name].lock();
        if (named) {
            result = ERROR_ALREADY_EXISTS; // this process has it open already
        } else {
            int fd = TryLockName(name);
            if (fd < 0 && errno != 0) {
                DWORD err = ErrorFromErrno(errno);
                SetLastError(err);
                return nullptr;
            }
            if (fd < 0)
                result = ERROR_ALREADY_EXISTS; // held by another process
            named = std::make_shared<NamedLock>();
            named->fd = fd;
            r.names[name] = named;
        }
    }
    // The registry lock is released before any reference is dropped (NamedLock's destructor takes it).
    HANDLE h = platform::RegisterHandle(std::make_shared<MutexObject>(std::move(named)));
    SetLastError(result);
    return h;
}
