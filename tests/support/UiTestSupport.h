#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QString>

namespace korvale::uitest {

/// The palette the tests run with: every role that the system colours use has its own colour.
namespace colours {
inline const QColor face(0xD4, 0xD0, 0xC8);      // button face (15)
inline const QColor light(0xFF, 0xFF, 0xFF);     // button highlight (20)
inline const QColor midlight(0xE8, 0xE4, 0xDC);  // 3-D light (22)
inline const QColor dark(0x80, 0x80, 0x80);      // button shadow (16)
inline const QColor shadow(0x40, 0x40, 0x40);    // 3-D dark shadow (21)
inline const QColor text(0x10, 0x20, 0x30);      // button text (18)
inline const QColor highlight(0x31, 0x6A, 0xC5); // highlight (13)
inline const QColor window(0x00, 0x00, 0xC0);    // form background
} // namespace colours

/// Sets the application palette and style the pixel checks assume.
void installTestPalette();
/// DejaVu Sans at 12 pixels without antialiasing, loaded by the test program itself.
QFont testFont();
/// The width of a text in the test font, as the controls measure it.
int textWidth(const QString& text);
/// The colour of a pixel of an image.
QColor pixelAt(const QImage& image, int x, int y);
/// Loads the test font and installs it with the test palette; call once a QApplication exists.
void setUpApplication();

/// The one object of window named name, its own controls only (not those of a window it owns);
/// throws, failing the test with the name, when there is none, more than one, or one of another type.
QObject& control(const QObject& window, const QString& name, const QMetaObject& type);

/// The control of window that its table names name, as a T.
template <typename T>
T* child(const QObject& window, const QString& name)
{
    return static_cast<T*>(&control(window, name, T::staticMetaObject));
}
template <typename T>
T* child(const QObject& window, const char* name)
{
    return child<T>(window, QString::fromLatin1(name));
}
/// Element index of the control array name: the control named name(index).
template <typename T>
T* child(const QObject& window, const char* name, int index)
{
    return child<T>(window, QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index));
}

} // namespace korvale::uitest
