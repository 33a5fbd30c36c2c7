/*
 * Builds what the hover button tests share: a form that is never shown with a button loaded from a
 * property bag, and objects made the way a host makes them. The form's first button and later ones
 * both go through addButton. createRegisteredObject instead follows the registration from program
 * identifier to class, library and class factory.
 */
#include "tests/hoverbutton/HoverTestSupport.h"

#include <dlfcn.h>

#include <QFile>

#include "platform/ui/ClassFactory.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/ScaleUnits.h"

using namespace korvale;

namespace korvale::hovertest {

using platform::ui::PropertyBag;
using platform::ui::ScaleUnits;

ButtonForm::ButtonForm(const PropertyBag& bag, QSize size)
    : m_form(std::make_unique<QWidget>())
{
    m_form->resize(300, 200);
    m_form->setAutoFillBackground(true);
    // An empty bag is replaced by bagFor's extent and font; a bag with entries is used as it
    // stands, and size then sets only the geometry.
    m_button = addButton(m_form.get(), QStringLiteral("hovTest"), bag.count() ? bag : bagFor(size),
                         QRect(QPoint(10, 10), size));
}

ButtonForm::~ButtonForm() = default;

QObject* createRegisteredObject(const QString& progId, QObject* parent)
{
    using namespace platform::ui;
    const QString classId = ControlFactory::classIdOf(progId);
    const QString path = ControlFactory::serverPathOf(classId);
    if (path.isEmpty())
        return nullptr;
    // Left loaded, as a host leaves its control libraries: their meta-types stay registered.
    void* library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    auto getClassObject = reinterpret_cast<DllGetClassObjectFunction>(dlsym(library, "DllGetClassObject"));
    void* factory = nullptr;
    // The && order matters: a library without the entry point is never called, and a refused class
    // or interface leaves the factory unused.
    if (!getClassObject || getClassObject(classId.toLatin1().constData(), ClassFactory::interfaceId, &factory) != hrOk)
        return nullptr;
    return static_cast<ClassFactory*>(factory)->createInstance(parent);
}

hoverbutton::HoverCommand* ButtonForm::addButton(QWidget* container, const QString& name, const PropertyBag& bag,
                                                 QRect geometry)
{
    // The container owns the button as its Qt parent, so the returned pointer must not outlive it.
    auto* button = new hoverbutton::HoverCommand(container);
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

} // namespace korvale::hovertest
