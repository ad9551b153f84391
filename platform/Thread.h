#pragma once
// Threads and the named mutex: AfxBeginThread and CWinThread, waits on thread handles, exit codes, TerminateThread,
// GetCurrentThreadId, CreateMutex.

#include <memory>

#include "platform/WinTypes.h"
#include "platform/Handle.h"

namespace platform {
class ThreadObject;
}

typedef UINT (*AFX_THREADPROC)(LPVOID);

#define STILL_ACTIVE 0x00000103u ///< GetExitCodeThread of a thread that has not ended
#define THREAD_PRIORITY_NORMAL 3 ///< the handheld's normal priority (0 highest .. 7 idle)

// The framework's thread object. The thread's handle works with WaitForSingleObject (signalled when the thread has
// ended), GetExitCodeThread and TerminateThread.
//
// With m_bAutoDelete set (the default) the object deletes itself when the thread procedure returns, and its
// destructor closes m_hThread: a caller that keeps the handle must read it right after AfxBeginThread; waits and
// queries on it after the thread has ended fail safely with ERROR_INVALID_HANDLE (WAIT_FAILED), they never touch freed
// memory. With m_bAutoDelete cleared the owner deletes the object, which may happen while the thread runs.
class CWinThread {
public:
    CWinThread();
    virtual ~CWinThread();
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    BOOL m_bAutoDelete = TRUE;

private:
    friend CWinThread* AfxBeginThread(AFX_THREADPROC, LPVOID, int, UINT, DWORD, void*);
    std::shared_ptr<platform::ThreadObject> m_pObject; // the thread's state, shared with the running thread
};

// Starts pfnThreadProc(pParam) on a new thread at once and returns its thread object, or null when no thread could be
// started. Priority, stack size, creation flags and security attributes are accepted and not used (Linux threads run
// at one priority here; stack size stays the system's). Any thread may call it.
CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority = THREAD_PRIORITY_NORMAL,
                           UINT nStackSize = 0, DWORD dwCreateFlags = 0, void* lpSecurityAttrs = nullptr);

// The exit code: the procedure's result once it has returned, the code given to TerminateThread, or STILL_ACTIVE while
// it runs. FALSE with ERROR_INVALID_HANDLE for a handle that is not an open thread handle.
BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);

// A running thread cannot be stopped safely from outside, so this marks the thread ended: its handle becomes
// signalled, its exit code becomes dwExitCode and its later result is dropped. The thread itself runs on, unseen,
// until its procedure returns (then its auto-delete happens as usual); whatever it still uses must stay alive, so
// callers ask it to stop first and terminate only as the last resort. TRUE also for a thread that has already
// ended (its exit code is kept). FALSE with ERROR_INVALID_HANDLE for a bad handle.
BOOL TerminateThread(HANDLE hThread, DWORD dwExitCode);

// A number for the calling thread, unique in the process for its life (never 0).
DWORD GetCurrentThreadId();

// The named mutex keeps a second instance of the program from running. A name is held by one handle set in one
// process among all processes of the user: the first CreateMutex of a name takes it (GetLastError() ==
// ERROR_SUCCESS); while it is held, CreateMutex of that name, from this process or another, still returns a handle
// but sets ERROR_ALREADY_EXISTS. The name is freed when the last handle of the holding process is closed or the process
// ends (even by a crash or a kill). Held with a lock file under the device root (platform::DeviceRoot()/.locks).
// Returns null with the error set when the lock file cannot be made. A null name makes a private mutex that never
// exists already. Ownership, waits and ReleaseMutex are not supported: the handle only marks the instance.
HANDLE CreateMutex(void* lpMutexAttributes, BOOL bInitialOwner, LPCTSTR lpName);
