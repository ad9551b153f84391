#pragma once
// A request to end the program from outside (SIGTERM, SIGINT: a terminal's Ctrl-C, a service manager) handed to the
// program as a window message, so it ends the way its own exit path does instead of being killed half-way.
//
// Threads: any thread may install; the message is posted (PostMessage) from a watcher thread of the platform.

#include "platform/Messages.h"

namespace platform {

// From now on the first SIGTERM or SIGINT posts `message` (wParam 0, lParam the signal number) to hWnd; a second one
// ends the process at once with the system's default action (an exit that hangs can still be interrupted). A later
// call replaces the target; a null target (the window does not exist yet) keeps a signal that comes meanwhile until
// a target is given. FALSE when the handlers could not be installed.
BOOL PostOnTerminationSignal(HWND hWnd, UINT message);

// A file-size limit (ulimit -f) no longer kills the process when a write reaches it: the signal it sends is ignored,
// so the write fails with EFBIG and the program reports the file it could not write, as it does for a full disk.
void IgnoreFileSizeSignal();

// Whether a termination signal came (its message was or will be posted).
bool TerminationSignalled();

// How many modal loops run on the user-interface thread now: dialogs run modally (DoModal) and message boxes.
int RunningModalLoops();

// Ends the process at once with `code`, without closing the windows that are open or running the code that waits
// for them: for an exit whose settings are saved and whose worker has stopped while a dialog or box is still open.
[[noreturn]] void EndProcessNow(int code);

} // namespace platform
