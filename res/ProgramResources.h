#pragma once
// The program's own resource set (the 240 x 320 layouts and everything both sets share), built into the executable.
//
// Linking the `res_program` target is all a program or a test does: its registration object hands the set to the
// platform (platform::RegisterProgramResources) while static objects are built, before main runs. The library is
// linked whole (the registration object is referenced by nothing, so a plain archive link would drop it).

#include "platform/Resources.h"

namespace res {

// The embedded bundle of the program's set; never null, lives as long as the program. Any thread.
const MorvaneResourceBundle* ProgramResourceBundle();

} // namespace res
