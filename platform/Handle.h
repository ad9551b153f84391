#pragma once
// Kernel handles: serial ports, threads, named mutexes and file searches are objects in one process-wide table,
// addressed by HANDLE values that are never pointers. A stale or foreign handle fails with ERROR_INVALID_HANDLE; it
// never crashes.

#include <memory>

#include "platform/WinTypes.h"

typedef void* HANDLE;
typedef HANDLE* LPHANDLE;
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)

// Accepted by the creating functions for their signatures; its contents are ignored.
typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

namespace platform {

// One object behind a handle. Subclasses override what they support; by default Close succeeds and Wait fails
// (WAIT_FAILED with ERROR_INVALID_HANDLE).
class KernelObject {
public:
    virtual ~KernelObject();
    // Called once by CloseHandle, before the table drops its reference. FALSE (with SetLastError) reports a failure;
    // the handle is gone from the table either way.
    virtual BOOL Close();
    // WaitForSingleObject: WAIT_OBJECT_0 when signalled within ms of the platform clock (INFINITE waits for ever),
    // WAIT_TIMEOUT otherwise.
    virtual DWORD Wait(DWORD ms);
};

// Enters an object into the table and returns its new handle (never 0 or INVALID_HANDLE_VALUE).
HANDLE RegisterHandle(std::shared_ptr<KernelObject> object);
// The object of a handle, or null (with ERROR_INVALID_HANDLE set) when the handle is not in the table.
std::shared_ptr<KernelObject> LookupHandle(HANDLE h);

// The object of a handle when it is of type T, else null with ERROR_INVALID_HANDLE set.
template <typename T> std::shared_ptr<T> LookupHandleAs(HANDLE h)
{
    std::shared_ptr<T> p = std::dynamic_pointer_cast<T>(LookupHandle(h));
    if (!p)
        SetLastError(ERROR_INVALID_HANDLE);
    return p;
}

} // namespace platform

// Closes any handle of the table. FALSE with ERROR_INVALID_HANDLE for a handle that is not open.
BOOL CloseHandle(HANDLE h);
// Waits at most dwMilliseconds of the platform clock (INFINITE: for ever) for a thread to end, the one kind of object
// that can be waited on: WAIT_OBJECT_0 when it has ended, WAIT_TIMEOUT when time ran out. WAIT_FAILED with
// ERROR_INVALID_HANDLE for a handle that is not open or names another kind of object (a port, a mutex, a search).
DWORD WaitForSingleObject(HANDLE h, DWORD dwMilliseconds);
