// The entry point of libVQLoggerResDLL.so, the taller (480 x 640) resource set. The library carries the set's data
// and this one function and links nothing of the platform: the loader (LoadLibrary) looks the function up by the
// name MORVANE_RESOURCE_ENTRY and reads the bundle it returns. Everything else in the library is hidden.

#include <type_traits>

#include "platform/Resources.h"

namespace res {
const MorvaneResourceBundle* LibraryResourceBundle(); // the generated data
} // namespace res

// The loader's symbol name is also the name of the bundle's struct, so the function gets a C++ name of its own and
// the symbol name through an assembler label.
extern "C" __attribute__((visibility("default"))) const MorvaneResourceBundle*
MorvaneGetResourceBundle(void) __asm__(MORVANE_RESOURCE_ENTRY);

static_assert(std::is_same_v<decltype(&MorvaneGetResourceBundle), MorvaneResourceEntryFn>,
              "the exported function must have the loader's entry type");

// The taller set; never null, lives as long as the library stays loaded. Any thread.
const MorvaneResourceBundle* MorvaneGetResourceBundle(void)
{
    return res::LibraryResourceBundle();
}
