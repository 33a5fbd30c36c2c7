#include "tests/hoverbutton/HoverTestSupport.h"

#include "platform/ui/ScaleUnits.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace hovertest {

using platform::ui::PropertyBag;
using platform::ui::ScaleUnits;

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
    // Whole glyph pixels in the text colour make the caption checkable by colour.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

int textWidth(const QString& text)
{
    return QFontMetrics(testFont()).horizontalAdvance(text);
}

ButtonForm::ButtonForm(const PropertyBag& bag, QSize size)
    : m_form(std::make_unique<QWidget>())
{
    m_form->resize(300, 200);
    m_form->setAutoFillBackground(true);
    m_button = addButton(m_form.get(), QStringLiteral("hovTest"), bag.count() ? bag : bagFor(size), QRect(QPoint(10, 10), size));
}

ButtonForm::~ButtonForm() = default;

Lumbra::HoverCommand* ButtonForm::addButton(QWidget* container, const QString& name, const PropertyBag& bag,
                                            QRect geometry)
{
    auto* button = new Lumbra::HoverCommand(container);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->load(bag);
    return button;
}

PropertyBag bagFor(QSize size, std::initializer_list<std::pair<QString, QVariant>> extra)
{
    PropertyBag bag{
        {QStringLiteral("_ExtentX"), ScaleUnits::pixelsToHimetric(size.width())},
        {QStringLiteral("_ExtentY"), ScaleUnits::pixelsToHimetric(size.height())},
        {QStringLiteral("Font"), testFont()},
    };
    for (const auto& [name, value] : extra)
        bag.writeProperty(name, value);
    return bag;
}

QColor pixelAt(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y);
}

} // namespace hovertest
