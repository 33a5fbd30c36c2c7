#pragma once

#include <QAccessibleWidget>

namespace korvale::sequencer {

/// The main window as assistive technology reads it: a frame, whose sequences' test and action
/// lists hold only the rows in use (each name and its state picture, top to bottom), whose state
/// pictures are images whatever they show, and whose menu items are named without the blanks
/// around their captions.
class MainWindowAccessible final : public QAccessibleWidget {
public:
    explicit MainWindowAccessible(QWidget* window);

    /// Makes Qt's accessibility use these interfaces for the main window and its parts, once per process.
    static void install();
};

} // namespace korvale::sequencer
