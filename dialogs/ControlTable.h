#pragma once

#include <span>

#include <QFont>
#include <QImage>
#include <QString>

#include "platform/ui/PropertyBag.h"

class QWidget;

namespace korvale::dialogs {

/// The small settings windows built from a table of their controls, each placed in twips in the
/// window or in a named frame; hover buttons come from their property sets.
class ControlTable final {
public:
    ControlTable() = delete;

    enum class Kind { Frame, Label, CentredLabel, CheckBox, TextBox, PasswordBox, Button, PictureButton };

    /// One control as the window definition places it.
    struct Control {
        const char* name;
        Kind kind;
        const char* container; // a frame's name; nullptr: the window
        const char* caption;
        int left;
        int top;
        int width;
        int height;
    };

    /// Creates the controls in table order (which is their tab order) in window.
    static void create(QWidget* window, std::span<const Control> controls);
    /// Makes a widget paint itself white, as the settings windows are.
    static void makeWhite(QWidget* widget);
    /// The windows' Tahoma 8.25.
    static QFont tahoma();
    /// The folder picture of the browse buttons, 16 x 16 pixels.
    static QImage folderPicture();
    /// A captioned hover button's properties: the common ones in Tahoma, the text unspaced.
    static platform::ui::PropertyBag buttonProperties(const QString& caption);
    /// Puts the folder picture on a button, left of its caption.
    static void addFolderPicture(platform::ui::PropertyBag& bag);
};

} // namespace korvale::dialogs
