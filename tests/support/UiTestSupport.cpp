#include "tests/support/UiTestSupport.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace korvale::uitest {

void installTestPalette()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette = QApplication::style()->standardPalette();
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

} // namespace korvale::uitest
