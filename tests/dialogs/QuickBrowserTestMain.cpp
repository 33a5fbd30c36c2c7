#include "tests/support/UiTestMain.h"

using namespace korvale;

// The quick browser's window is a web engine view.
const uitest::MainSetup setup({.testLook = false, .webEngine = true});
