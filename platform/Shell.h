#pragma once
// The handheld's screen, its soft input panel and the shell library's calls.
//
// The screen is the handheld's portrait screen: 480 x 640 pixels by default, 240 x 320 when the environment variable
// MORVANE_SCREEN says "240x320" (read once, when the screen is first asked about) or a test sets it. The shell's
// bars take 26 pixels at the top (task bar) and 26 at the bottom (menu bar) on the small screen, twice that on the
// large one; the rest is the full-screen work area that dialogs fill. The screen's resolution follows (96 or 192 dots
// per inch, given to the painting layer).
//
// The shell library's calls do nothing on Linux beyond what the program can see (the input panel's state); each call
// is recorded, so tests can check what was asked. Threads: any thread may read the screen; the other calls belong to
// the user-interface thread.

#include <vector>

#include "platform/Messages.h"
#include "platform/String.h"

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50

// The metric in pixels; 0 for an index not listed above.
int GetSystemMetrics(int nIndex);

// Soft input panel.
#define SIPF_OFF 0x00000000u
#define SIPF_ON 0x00000001u
// Shows (SIPF_ON) or hides (SIPF_OFF) the input panel; TRUE. The state is kept for platform::IsInputPanelShown.
BOOL SipShowIM(DWORD dwFlag);

// Shell full-screen states.
#define SHFS_SHOWTASKBAR 0x0001u
#define SHFS_HIDETASKBAR 0x0002u
#define SHFS_SHOWSIPBUTTON 0x0004u
#define SHFS_HIDESIPBUTTON 0x0008u
#define SHFS_SHOWSTARTICON 0x0010u
#define SHFS_HIDESTARTICON 0x0020u
BOOL SHFullScreen(HWND hwndRequester, DWORD dwState);

#define SHIDIF_DONEBUTTON 0x0001u
#define SHIDIF_SIZEDLG 0x0002u
#define SHIDIF_SIZEDLGFULLSCREEN 0x0004u
#define SHIDIF_SIPDOWN 0x0008u
#define SHIDIF_FULLSCREENNOMENUBAR 0x0010u
#define SHIDIM_FLAGS 0x0001u
struct SHINITDLGINFO {
    DWORD dwMask;
    HWND hDlg;
    DWORD dwFlags;
};
BOOL SHInitDialog(SHINITDLGINFO* pshidi);

// A call of the shell library by ordinal, as the program imports some of them: recorded with its arguments; returns
// 0 (nothing to do on Linux).
DWORD_PTR CallShellOrdinal(int nOrdinal, DWORD_PTR arg1 = 0, DWORD_PTR arg2 = 0, DWORD_PTR arg3 = 0);

// Runs a document or link with the shell (the "open" verb): recorded only; returns FALSE, nothing is started.
BOOL ShellOpen(LPCTSTR lpszFile);

namespace platform {

// Sets the screen (240 x 320 or 480 x 640; other portrait sizes are accepted as given) and the painting layer's
// resolution. FALSE for sizes below 1. Tests; the program takes the environment's choice.
BOOL SetScreenSize(int cx, int cy);
// The screen in pixels.
SIZE GetScreenSize();
// The full-screen work area in screen pixels: the whole screen (the handheld's bars are not drawn on Linux).
RECT GetWorkArea();
// The input panel's state after the last SipShowIM.
BOOL IsInputPanelShown();

// One recorded call of the shell side: its name ("SipShowIM", "SHFullScreen", "SHInitDialog", "Ordinal", "Open") and
// its arguments (an ordinal's number first).
struct ShellCall {
    CString name;
    std::vector<DWORD_PTR> args;
    CString text; ///< ShellOpen's file
};
std::vector<ShellCall> GetShellCalls();
void ClearShellCalls();

} // namespace platform
