#include "tests/support/UiTestMain.h"

using namespace korvale;

// The quick browser's window is a web engine view.
const uitest::MainSetup setup({.testLook = false, .webEngine = true});

#ifdef __SANITIZE_ADDRESS__
// The web engine's own code frees some of its objects with another size than it made them with,
// and leaves some at exit; the sanitizers' other checks stay on for this program. Its stacks pass
// through libraries built without frame pointers, so they are walked in full to reach the engine.
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0:fast_unwind_on_malloc=0";
}

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt6WebEngineCore.so\n";
}
#endif
