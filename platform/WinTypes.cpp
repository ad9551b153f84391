/*
 * Keeps one error number per thread and translates errno values into such numbers; the way back to
 * text searches the same switch, so a case changed there changes the texts too.
 */
#include "platform/WinTypes.h"

#include <cerrno>
#include <cstring>

namespace {
thread_local DWORD t_lastError = 0;
}

DWORD GetLastError()
{
    return t_lastError;
}

void SetLastError(DWORD dwError)
{
    t_lastError = dwError;
}

// Only translates: GetLastError reports the result once the caller hands it to SetLastError.
DWORD ErrorFromErrno(int err)
{
    switch (err) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case ENOSPC:
        return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case EBUSY:
        return ERROR_BUSY;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case EROFS:
        return ERROR_WRITE_PROTECT;
    case ENAMETOOLONG:
        return ERROR_INVALID_NAME;
    case ENXIO:
    case ENODEV:
        return ERROR_DEV_NOT_EXIST;
    case EIO:
        return ERROR_IO_DEVICE;
    case EPIPE:
        return ERROR_BROKEN_PIPE;
    case ETIMEDOUT:
        return ERROR_TIMEOUT;
    default:
        return ERROR_GEN_FAILURE;
    }
}

std::string SystemErrorText(DWORD error)
{
    // The first errno value that maps to this error number, in the system's own words.
    for (int err = 1; err < 256; ++err) {
        // Where errno values share a number the lowest one gives the words: ERROR_ACCESS_DENIED
        // reads as EPERM (1 on Linux), not EACCES (13). ERROR_GEN_FAILURE is kept out because the
        // first unlisted errno would match it.
        if (ErrorFromErrno(err) == error && error != ERROR_GEN_FAILURE) {
            return std::strerror(err);
        }
    }
    // ERROR_SUCCESS ends here too, as "error 0", since the search starts at 1.
    return "error " + std::to_string(error);
}
