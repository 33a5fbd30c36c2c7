/*
 * Draws and measures push-button bevels and tool-bar separators through QStyle, behind integer
 * theme handles. openThemeData() records a class and a window under a new handle; the drawing and
 * measuring functions look that entry up, turn the numeric state into a style option and pass it
 * to the window's style; closeThemeData() drops the entry. An unknown handle, or a part that does
 * not belong to the handle's class, draws nothing and measures as zero margins or an empty size.
 */
#include "platform/ui/VisualStyles.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include "platform/ui/DeviceContext.h"

namespace korvale::platform::ui {

namespace {

enum class ThemeClass { Button, Toolbar };

struct OpenTheme {
    ThemeClass themeClass;
    // Becomes null when the widget is destroyed, so a handle may outlive its window; styleFor()
    // then falls back to the application's style.
    QPointer<QWidget> window;
};

// Handles live on the GUI thread only, as the widgets they belong to.
QHash<VisualStyles::Handle, OpenTheme>& openThemes()
{
    static QHash<VisualStyles::Handle, OpenTheme> themes;
    return themes;
}

// The last handle given out. It is incremented before use, so the first handle is 1 and 0 stays
// free to mean no handle.
VisualStyles::Handle nextHandle = 0;

// The result points into the hash and holds only until the next insert or remove, so use it within
// one call and do not store it.
const OpenTheme* find(VisualStyles::Handle theme)
{
    const auto& themes = openThemes();
    const auto it = themes.constFind(theme);
    return it == themes.cend() ? nullptr : &it.value();
}

QStyle* styleFor(const OpenTheme& theme)
{
    return theme.window ? theme.window->style() : QApplication::style();
}

// Push-button states 1 normal, 2 hot, 3 pressed, 4 disabled, 5 defaulted as a style option.
QStyleOptionButton pushButtonOption(const QRect& rect, int state)
{
    QStyleOptionButton option;
    option.rect = rect;
    option.palette = QApplication::palette();
    option.state = QStyle::State_Enabled | QStyle::State_Raised;
    switch (state) {
    case 2:
        option.state |= QStyle::State_MouseOver;
        break;
    case 3:
        // Assigned, not or-ed: a pressed bevel must lose the State_Raised set above.
        option.state = QStyle::State_Enabled | QStyle::State_Sunken;
        break;
    case 4:
        // Dropping State_Enabled is not enough, because the option's palette keeps its own colour
        // group, which is switched on the next line.
        option.state = QStyle::State_Raised;
        option.palette.setCurrentColorGroup(QPalette::Disabled);
        break;
    case 5:
        option.features |= QStyleOptionButton::DefaultButton | QStyleOptionButton::AutoDefaultButton;
        break;
    default:
        break;
    }
    return option;
}

QStyleOption separatorOption(const QRect& rect, int state)
{
    QStyleOption option;
    option.rect = rect;
    option.palette = QApplication::palette();
    // A separator of a horizontal tool bar is a vertical line.
    option.state = QStyle::State_Horizontal;
    // Any state but 4, unknown numbers included, counts as enabled.
    if (state != 4)
        option.state |= QStyle::State_Enabled;
    if (state == 2)
        option.state |= QStyle::State_MouseOver;
    if (state == 3)
        option.state |= QStyle::State_Sunken;
    return option;
}

} // namespace

VisualStyles::Handle VisualStyles::openThemeData(QWidget* window, const QString& classList)
{
    const QStringList classes = classList.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // The first known name wins: "Window; toolbar" skips "Window", trims and matches "toolbar"
    // without regard to case, and gives a Toolbar handle.
    for (const QString& name : classes) {
        const QString trimmed = name.trimmed();
        ThemeClass themeClass;
        if (trimmed.compare(QLatin1String("Button"), Qt::CaseInsensitive) == 0)
            themeClass = ThemeClass::Button;
        else if (trimmed.compare(QLatin1String("Toolbar"), Qt::CaseInsensitive) == 0)
            themeClass = ThemeClass::Toolbar;
        else
            continue;
        // Each successful call adds an entry, even for the same window and class, so each handle
        // needs its own closeThemeData().
        const Handle handle = ++nextHandle;
        openThemes().insert(handle, OpenTheme{themeClass, window});
        return handle;
    }
    return 0;
}

bool VisualStyles::closeThemeData(Handle theme)
{
    return openThemes().remove(theme) > 0;
}

int VisualStyles::openHandleCount()
{
    return static_cast<int>(openThemes().size());
}

void VisualStyles::drawThemeBackground(Handle theme, DeviceContext& dc, int part, int state, const QRect& rect,
                                       const QRect* clip)
{
    const OpenTheme* open = find(theme);
    if (!open || !dc.image())
        return;
    QPainter painter(dc.image());
    if (clip)
        painter.setClipRect(*clip);
    QStyle* style = styleFor(*open);
    if (open->themeClass == ThemeClass::Button && part == ButtonPushButton) {
        const QStyleOptionButton option = pushButtonOption(rect, state);
        style->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, nullptr);
    } else if (open->themeClass == ThemeClass::Toolbar && part == ToolbarSeparator) {
        const QStyleOption option = separatorOption(rect, state);
        style->drawPrimitive(QStyle::PE_IndicatorToolBarSeparator, &option, &painter, nullptr);
    }
}

VisualStyles::Margins VisualStyles::themeMargins(Handle theme, int part, int state, int propertyId)
{
    const OpenTheme* open = find(theme);
    if (!open || open->themeClass != ThemeClass::Button || part != ButtonPushButton || propertyId != ContentMargins)
        return {};
    // The style's contents rectangle of a large button, as offsets from its edges.
    const QRect reference(0, 0, 200, 100);
    const QStyleOptionButton option = pushButtonOption(reference, state);
    const QRect contents = styleFor(*open)->subElementRect(QStyle::SE_PushButtonContents, &option, nullptr);
    if (!contents.isValid())
        return {};
    // QRect's right() and bottom() are inclusive, 199 and 99 here, so edges are compared with
    // edges: contents from x = 4 to x = 195 give left 4 and right 199 - 195 = 4.
    return {contents.left() - reference.left(), reference.right() - contents.right(), contents.top() - reference.top(),
            reference.bottom() - contents.bottom()};
}

QSize VisualStyles::themePartSize(Handle theme, int part, int /*state*/, int /*sizeType*/)
{
    const OpenTheme* open = find(theme);
    if (!open || open->themeClass != ThemeClass::Toolbar || part != ToolbarSeparator)
        return {};
    // The style has one extent for a separator, its thickness, which serves as both width and
    // height.
    const int extent = styleFor(*open)->pixelMetric(QStyle::PM_ToolBarSeparatorExtent, nullptr, nullptr);
    return {extent, extent};
}

} // namespace korvale::platform::ui
