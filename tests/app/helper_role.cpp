// This test program doubles as the stand-in programs of support/setup_helpers.h: copied as
// winget.exe or corvane-helper.exe it runs that role before any test is set up.
#include "support/setup_helpers.h"

namespace {
const bool g_ran_as_helper = RunHelperRoleIfAsked();
}  // namespace
