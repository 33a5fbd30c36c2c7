// Shows the hover button in every look and pointer state side by side: each row is one look, the
// columns hold it normal, hovered and pressed (states set with synthetic mouse events after the
// window shows). The last row is live. Run: build/bin/demo_HoverCommand [--grab picture.png]
// (--grab saves the window as a picture once the states are set, and quits).

#include <utility>
#include <vector>

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include "hoverbutton/HoverCommand.h"
#include "platform/ui/FontSetup.h"
#include "platform/ui/Picture.h"
#include "platform/ui/PropertyBag.h"
#include "platform/ui/ScaleUnits.h"

using namespace korvale;

namespace {

using hoverbutton::HoverCommand;
using platform::ui::Picture;
using platform::ui::PropertyBag;

// Used for both the fixed widget size and the extents in the bag. A load sizes the button from its
// extents, so the two have to agree.
const QSize buttonSize(110, 28);

Picture demoPicture()
{
    // The background is the colour passed as MaskColour below. Its red and blue parts are both
    // 255, so 0x00FF00FF means the same in either byte order.
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    // Antialiasing stays off, so the edge of the circle has no blended pixels that would miss the
    // mask colour and remain as a fringe.
    QPainter painter(&image);
    painter.setBrush(QColor(0, 120, 60));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(2, 2, 12, 12);
    return Picture::fromBitmap(image);
}

// One row of the window. The properties use the names of bag entries, which can differ from those
// of the button's properties: the entry is "Popup" where the property is BorderPopup. The flags
// cover what is set on the button after loading.
struct Look {
    QString title;
    std::vector<std::pair<QString, QVariant>> properties;
    bool isDefault = false;
    bool dropMenu = false;
};

// Builds the button through a load, as a stored window definition would. The parent owns the
// result.
HoverCommand* makeButton(QWidget* parent, const QString& name, const Look& look)
{
    auto* button = new HoverCommand(parent);
    button->setObjectName(name);
    button->setFixedSize(buttonSize);
    PropertyBag bag{
        {QStringLiteral("_ExtentX"), platform::ui::ScaleUnits::pixelsToHimetric(buttonSize.width())},
        {QStringLiteral("_ExtentY"), platform::ui::ScaleUnits::pixelsToHimetric(buttonSize.height())},
        {QStringLiteral("Caption"), QStringLiteral("&Start")},
        {QStringLiteral("Picture"), QVariant::fromValue(demoPicture())},
        {QStringLiteral("UseMaskColour"), true},
        {QStringLiteral("MaskColour"), 0x00FF00FFu},
        {QStringLiteral("Font"), QFont(QStringLiteral("Tahoma"), 8)},
    };
    // Entries of the look are added to the common ones, and this must happen before the load
    // below, which reads the finished bag.
    for (const auto& [property, value] : look.properties)
        bag.writeProperty(property, value);
    button->load(bag);
    button->setDefault(look.isDefault);
    if (look.dropMenu)
        button->setDropMenu(new hoverbutton::cHovBtnDropMenu);
    return button;
}

void sendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // Lies inside the 110 by 28 button, so the event counts as being over it.
    const QPointF pos(20, 12);
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, {});
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack
    // and the new state is set on return.
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Comes after the application object, which Qt's font handling needs, and before any button
    // asks for Tahoma.
    platform::ui::FontSetup::addWineFonts();

    QWidget window;
    window.setWindowTitle(QStringLiteral("HoverCommand in every state"));
    auto* grid = new QGridLayout(&window);
    const QStringList columns{QStringLiteral("Normal"), QStringLiteral("Hover"), QStringLiteral("Down")};
    for (int c = 0; c < columns.size(); ++c)
        grid->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(columns[c])), 0, c + 1);

    const std::vector<Look> looks{
        {QStringLiteral("Thin, pop-up border"), {}},
        {QStringLiteral("Thin, permanent border"), {{QStringLiteral("Popup"), false}}},
        {QStringLiteral("Thick border"), {{QStringLiteral("Popup"), false}, {QStringLiteral("BorderStyle"), 2}}},
        {QStringLiteral("Flat, blended fill"), {{QStringLiteral("Popup"), false}, {QStringLiteral("BorderStyle"), 3}}},
        {QStringLiteral("Flat, opaque fill"),
         {{QStringLiteral("Popup"), false},
          {QStringLiteral("BorderStyle"), 3},
          {QStringLiteral("BorderFillTransparency"), 255}}},
        {QStringLiteral("Visual style"), {{QStringLiteral("Popup"), false}, {QStringLiteral("XPThemed"), true}}},
        {QStringLiteral("Visual style, pop-up"), {{QStringLiteral("XPThemed"), true}}},
        {QStringLiteral("Disabled"), {{QStringLiteral("Popup"), false}, {QStringLiteral("Enabled"), false}}},
        {QStringLiteral("Default button"), {{QStringLiteral("Popup"), false}}, true},
        {QStringLiteral("Check box, checked"), {{QStringLiteral("Style"), 1}}},
        {QStringLiteral("Highlighted text"),
         {{QStringLiteral("HighlightText"), true}, {QStringLiteral("HighlightTextColour"), 0x00C00000u}}},
        {QStringLiteral("Drop menu"), {{QStringLiteral("Popup"), false}}, false, true},
        {QStringLiteral("Half transparent"),
         {{QStringLiteral("Popup"), false}, {QStringLiteral("TransparentCtl"), 128}}},
    };

    // Pairs a button with its column, which later decides the events it gets: none for 0, a move
    // for 1, a move and a press for 2.
    std::vector<std::pair<HoverCommand*, int>> forced;
    int row = 1;
    for (const Look& look : looks) {
        grid->addWidget(new QLabel(look.title), row, 0);
        for (int c = 0; c < columns.size(); ++c) {
            HoverCommand* button = makeButton(&window, QStringLiteral("hov%1_%2").arg(row).arg(c), look);
            // The value is not stored in the bag, so it is set after loading. The row is
            // recognised by its title, and renaming that title would lose the check mark.
            if (look.title.startsWith(QLatin1String("Check box")))
                button->setValue(true);
            grid->addWidget(button, row, c + 1);
            forced.emplace_back(button, c);
        }
        ++row;
    }

    grid->addWidget(new QLabel(QStringLiteral("Live (click me)")), row, 0);
    // Uses style 1, the same as the check box row, so clicking can change the value shown in the
    // status text.
    HoverCommand* live = makeButton(&window, QStringLiteral("hovLive"), {QString(), {{QStringLiteral("Style"), 1}}});
    grid->addWidget(live, row, 1);
    auto* status = new QLabel(QStringLiteral("No click yet"));
    grid->addWidget(status, row, 2, 1, 2);
    int clicks = 0;
    // The status label is the context object, so the connection ends with it. The counter is
    // captured by reference and lives in main until the event loop has returned.
    QObject::connect(live, &HoverCommand::Click, status, [&clicks, status, live] {
        status->setText(QStringLiteral("Clicks: %1, Value %2").arg(++clicks).arg(live->Value() ? "True" : "False"));
    });

    window.show();
    // The hover and down columns get their state once the window is up.
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype grabAt = arguments.indexOf(QStringLiteral("--grab"));
    // If --grab is the last argument and no file name follows, this stays empty and the window
    // simply remains open.
    const QString grabFile = grabAt >= 0 && grabAt + 1 < arguments.size() ? arguments.at(grabAt + 1) : QString();
    QTimer::singleShot(200, &window, [&forced, &window, grabFile] {
        // A pressed button first gets the move, so it is hovered when the press arrives. No
        // release follows, which keeps it down.
        for (const auto& [button, column] : forced) {
            if (column >= 1)
                sendMouse(button, QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
            if (column == 2)
                sendMouse(button, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
        }
        if (!grabFile.isEmpty()) {
            // grab renders the window itself, so the picture shows the new states even if they
            // have not reached the screen yet.
            window.grab().save(grabFile);
            QCoreApplication::quit();
        }
    });
    return app.exec();
}
