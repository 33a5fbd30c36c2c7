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

namespace korvale::hovertest {

// The test font, palette and pixel helpers every widget test shares.
using namespace uitest;

/// A form (a top-level widget, not shown) with one hover button loaded from a bag at run time.
class ButtonForm {
public:
    explicit ButtonForm(const platform::ui::PropertyBag& bag = {}, QSize size = QSize(100, 25));
    virtual ~ButtonForm();

    QWidget& form() { return *m_form; }
    hoverbutton::HoverCommand& button() { return *m_button; }
    /// Adds another button to a container of the form, loaded from a bag.
    hoverbutton::HoverCommand* addButton(QWidget* container, const QString& name, const platform::ui::PropertyBag& bag,
                                         QRect geometry);

private:
    std::unique_ptr<QWidget> m_form;
    hoverbutton::HoverCommand* m_button = nullptr;
};

/// A new object of the class a program identifier is registered for, made by its library's class
/// factory as a host makes a companion object that is no control; nullptr when none serves it.
QObject* createRegisteredObject(const QString& progId, QObject* parent);

/// A bag with the extent of a size and the test font, as a window definition stores a button.
platform::ui::PropertyBag bagFor(QSize size, std::initializer_list<std::pair<QString, QVariant>> extra = {});

/// A button's state as its paint and input routines see it.
inline const hoverbutton::HoverCommandPrivate& internals(const hoverbutton::HoverCommand& button)
{
    return *hoverbutton::HoverCommandPrivate::get(&button);
}

} // namespace korvale::hovertest
