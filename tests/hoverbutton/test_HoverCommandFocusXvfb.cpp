// The hover buttons of a real window on an X display of the test's own, given the focus by the X
// server and xdotool's real key and pointer events (not synthesized Qt events): the button that
// gets the focus as its window opens shows the emphasis, and the default button drops its own.
#include <csignal>
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>

#include "hoverbutton/HoverCommand.h"
#include "hoverbutton/HoverCommandPrivate.h"
#include "tests/agent/XvfbDisplay.h"

using namespace korvale;

using hoverbutton::HoverCommand;
using hoverbutton::HoverCommandPrivate;

namespace {

agenttest::XvfbDisplay* display = nullptr;

bool waitFor(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 5000)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

HoverCommand* addButton(QWidget* form, const QString& caption, QRect geometry)
{
    auto* button = new HoverCommand(form);
    button->initNew();
    button->setCaption(caption);
    button->setShowFocusRect(true);
    button->setObjectName(caption);
    button->setGeometry(geometry);
    return button;
}

bool emphasised(const HoverCommand* button)
{
    return HoverCommandPrivate::get(button)->HasEmphasis();
}

std::string xdotool(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "xdotool");
    return display->run(arguments).value_or("");
}

TEST(HoverCommandFocusXvfb, theButtonFocusedAsTheWindowOpensTakesTheEmphasisFromTheDefaultButton)
{
    if (!display->available() || !agenttest::XvfbDisplay::findProgram("xdotool"))
        GTEST_SKIP() << "needs Xvfb and xdotool";
    QDialog form;
    form.setWindowTitle(QStringLiteral("Focus test"));
    form.resize(240, 80);
    HoverCommand* other = addButton(&form, QStringLiteral("Other"), QRect(10, 10, 100, 30));
    HoverCommand* ok = addButton(&form, QStringLiteral("OK"), QRect(120, 10, 100, 30));
    ok->setDefault(true);
    form.show();
    const std::string window = std::to_string(form.winId());

    // The X server gives the window the focus; Qt hands it to the first button of the tab chain.
    xdotool({"windowfocus", "--sync", window});
    ASSERT_TRUE(waitFor([&] { return other->hasFocus(); }));
    EXPECT_TRUE(waitFor([&] { return emphasised(other); }));
    EXPECT_FALSE(emphasised(ok));
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(other)->state().focused);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(ok)->state().defaultButton);

    xdotool({"key", "--window", window, "Tab"});
    ASSERT_TRUE(waitFor([&] { return ok->hasFocus(); }));
    EXPECT_TRUE(emphasised(ok));
    EXPECT_FALSE(emphasised(other));

    xdotool({"mousemove", "--window", window, "40", "25", "click", "1"});
    ASSERT_TRUE(waitFor([&] { return other->hasFocus(); }));
    EXPECT_TRUE(emphasised(other));
    EXPECT_FALSE(emphasised(ok));
}

} // namespace

// The X display must exist before the QApplication connects to it.
int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    testing::InitGoogleTest(&argc, argv);
    agenttest::XvfbDisplay xvfb;
    display = &xvfb;
    if (xvfb.available()) {
        setenv("DISPLAY", xvfb.name().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    } else {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication application(argc, argv);
    const int result = RUN_ALL_TESTS();
    display = nullptr;
    return result;
}
