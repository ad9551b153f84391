#include "res/ProgramResources.h"

namespace {

// Gives the platform the program's own set at start-up. A set that does not parse is reported by the platform on
// standard error; the program then runs without its own resources, which its tests catch.
struct ProgramResourceRegistration {
    ProgramResourceRegistration() { platform::RegisterProgramResources(res::ProgramResourceBundle()); }
};
const ProgramResourceRegistration s_registration;

} // namespace
