#pragma once
// The user-interface side of the platform in one include: windows and messages, dialogs, controls, menus,
// resources, painting and the handheld's shell. Link platform_ui.

#include "platform/Messages.h"
#include "platform/Window.h"
#include "platform/Dialog.h"
#include "platform/Controls.h"
#include "platform/Menu.h"
#include "platform/Resources.h"
#include "platform/Gdi.h"
#include "platform/Shell.h"
