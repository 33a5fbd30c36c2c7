#pragma once

#include <memory>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QWidget>

#include "hoverbutton/HoverCommand.h"
#include "hoverbutton/HoverCommandPrivate.h"
#include "platform/ui/PropertyBag.h"
#include "tests/support/UiTestSupport.h"

namespace hovertest {

// The test font, palette and pixel helpers every widget test shares.
using namespace uitest;

/// A form (a top-level widget, not shown) with one hover button loaded from a bag at run time.
class ButtonForm {
public:
    explicit ButtonForm(const platform::ui::PropertyBag& bag = {}, QSize size = QSize(100, 25));
    virtual ~ButtonForm();

    QWidget& form() { return *m_form; }
    Lumbra::HoverCommand& button() { return *m_button; }
    /// Adds another button to a container of the form, loaded from a bag.
    Lumbra::HoverCommand* addButton(QWidget* container, const QString& name, const platform::ui::PropertyBag& bag,
                                    QRect geometry);

private:
    std::unique_ptr<QWidget> m_form;
    Lumbra::HoverCommand* m_button = nullptr;
};

/// A bag with the extent of a size and the test font, as a window definition stores a button.
platform::ui::PropertyBag bagFor(QSize size, std::initializer_list<std::pair<QString, QVariant>> extra = {});

/// A button's state as its paint and input routines see it.
inline const Lumbra::HoverCommandPrivate& internals(const Lumbra::HoverCommand& button)
{
    return *Lumbra::HoverCommandPrivate::get(&button);
}

} // namespace hovertest
