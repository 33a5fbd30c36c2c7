/*
 * Gives widget tests a fixed look and finds controls by object name. Once a QApplication exists,
 * setUpApplication loads the font file, makes testFont the application font and applies the
 * palette; textWidth measures with that same font. A lookup goes through control, which lets
 * collect walk the object tree below the window and then returns the single match or throws
 * std::logic_error.
 */
#include "tests/support/UiTestSupport.h"

#include <stdexcept>

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMenu>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace korvale::uitest {

void installTestPalette()
{
    // The style is set first because the next line takes its standard palette as the base;
    // QApplication owns the created style.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette = QApplication::style()->standardPalette();
    // The Disabled group keeps Fusion's own colours.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Button, colours::face);
        palette.setColor(group, QPalette::Light, colours::light);
        palette.setColor(group, QPalette::Midlight, colours::midlight);
        palette.setColor(group, QPalette::Dark, colours::dark);
        palette.setColor(group, QPalette::Shadow, colours::shadow);
        palette.setColor(group, QPalette::ButtonText, colours::text);
        palette.setColor(group, QPalette::Highlight, colours::highlight);
        palette.setColor(group, QPalette::Window, colours::window);
    }
    QApplication::setPalette(palette);
}

QFont testFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    // Whole glyph pixels in the text colour make a caption checkable by colour.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

int textWidth(const QString& text)
{
    return QFontMetrics(testFont()).horizontalAdvance(text);
}

QColor pixelAt(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y);
}

void setUpApplication()
{
    QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    QApplication::setFont(testFont());
    installTestPalette();
}

namespace {

// Another window's controls are not this window's: a window it owns (a dialog made with it as
// parent) is left out, while its menus, which are windows too, belong to it.
void collect(const QObject& parent, const QString& name, QList<QObject*>& found)
{
    for (QObject* object : parent.children()) {
        if (object->objectName() == name)
            found.append(object);
        auto* widget = qobject_cast<QWidget*>(object);
        // Only the descent stops at an owned window: its own name was already compared above, so a
        // dialog can be found by name while its children can't.
        if (!widget || !widget->isWindow() || qobject_cast<QMenu*>(widget))
            collect(*object, name, found);
    }
}

} // namespace

QObject& control(const QObject& window, const QString& name, const QMetaObject& type)
{
    QList<QObject*> found;
    // The search starts at the children, so the window's own name never matches.
    collect(window, name, found);
    const QString where =
        window.objectName().isEmpty() ? QString::fromLatin1(window.metaObject()->className()) : window.objectName();
    if (found.isEmpty())
        throw std::logic_error(QStringLiteral("%1 has no control named %2").arg(where, name).toStdString());
    if (found.size() > 1)
        throw std::logic_error(
            QStringLiteral("%1 has %2 controls named %3").arg(where).arg(found.size()).arg(name).toStdString());
    // The cast also accepts derived classes, so a QLineEdit passes as a QWidget; child relies on
    // this check for its static_cast.
    if (!type.cast(found.front()))
        throw std::logic_error(QStringLiteral("%1's %2 is a %3, not a %4")
                                   .arg(where, name, QLatin1String(found.front()->metaObject()->className()),
                                        QLatin1String(type.className()))
                                   .toStdString());
    return *found.front();
}

} // namespace korvale::uitest
