// mobile-morvane-logger: the program. The one application object; the platform's start-up runs its InitInstance,
// which shows the main window until the user leaves through the Exit tab.
//
// On a desktop the window is the handheld's screen (480 x 640, or 240 x 320 with MORVANE_SCREEN=240x320) on Qt's
// xcb or wayland platform; without a display, QT_QPA_PLATFORM=offscreen runs it headless.

#include "platform/Window.h"

#include "app/MainApp.h"

namespace {
CMainApp theProgram;
}

int main(int argc, char** argv)
{
    return AfxWinMain(argc, argv);
}
