#pragma once
// The platform core in one include: what the system's code expects of the handheld's runtime and class library.

#include "platform/WinTypes.h"
#include "platform/Geometry.h"
#include "platform/Handle.h"
#include "platform/String.h"
#include "platform/Collections.h"
#include "platform/Clock.h"
#include "platform/Time.h"
#include "platform/Thread.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "platform/SerialPort.h"
#include "platform/MessageBox.h"
