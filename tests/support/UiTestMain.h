#pragma once

namespace korvale::uitest {

/// What a widget-test program's main sets up beyond the QApplication every one gets.
struct MainOptions {
    /// The test font and palette that the pixel checks assume; off, the program runs with Qt's own.
    bool testLook = true;
    /// Qt WebEngine's needs: shared GL contexts before the application exists, drawing in software.
    bool webEngine = false;
};

/// A program whose main needs other options declares one of these at namespace scope.
class MainSetup final {
public:
    explicit MainSetup(const MainOptions& options);
};

} // namespace korvale::uitest
