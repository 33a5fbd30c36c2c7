#include "tests/support/UiTestMain.h"

using namespace korvale;

// The main window's tests run with Qt's own font and palette, as the program does.
const uitest::MainSetup setup({.testLook = false});
