#pragma once

#include <QFont>
#include <QImage>
#include <QPalette>
#include <QString>

#include "platform/ui/PropertyBag.h"

class QColor;
class QLineEdit;
class QWidget;

namespace korvale::dialogs {

/// The look the program's windows share: their font, white backgrounds, the browse buttons'
/// folder picture and the captioned hover buttons' properties.
class WindowLook final {
public:
    WindowLook() = delete;

    /// A font of family at points, bold when asked.
    static QFont font(const char* family, double points, bool bold = false);
    /// Tahoma at points (8.25, the windows' own size, unless told), bold when asked.
    static QFont tahoma(double points = 8.25, bool bold = false);
    /// Fills a widget's background with colour.
    static void setBackground(QWidget* widget, const QColor& colour);
    /// Whether the text boxes and lists inside a white widget turn white too, even disabled.
    enum class Boxes { AsTheyAre, White };

    /// Makes a widget paint itself white, as the settings windows are.
    static void makeWhite(QWidget* widget, Boxes boxes = Boxes::AsTheyAre);
    /// Gives a text box or list the grey face of a disabled box, whatever its enabled colour.
    static void greyWhenDisabled(QWidget* box);
    /// Makes a password box show each character it holds as an asterisk.
    static void maskWithAsterisks(QLineEdit* box);
    /// Sets one colour of a widget's palette.
    static void setColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour);
    /// The folder picture of the browse buttons, 16 x 16 pixels.
    static QImage folderPicture();
    /// A captioned hover button's properties: the common ones in Tahoma, the text unspaced and unmargined.
    static platform::ui::PropertyBag buttonProperties(const QString& caption);
    /// Puts the folder picture on a button, left of its caption.
    static void addFolderPicture(platform::ui::PropertyBag& bag);
};

} // namespace korvale::dialogs
