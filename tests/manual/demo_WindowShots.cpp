// Saves a picture of every window of the program, each drawn by itself in a fixed state, into the
// folder given as the first argument: two builds' pictures compared byte for byte show whether a
// change to how the windows are built moved a pixel. Run on an X display of its own.
#include <filesystem>
#include <functional>
#include <memory>

#include <QApplication>
#include <QTimer>

#include "dialogs/SqlConnectionDialog.h"
#include "dialogs/frmAbout.h"
#include "dialogs/frmAction.h"
#include "dialogs/frmAutoLogon.h"
#include "dialogs/frmChangePassword.h"
#include "dialogs/frmDatePicker.h"
#include "dialogs/frmGoodInputBox.h"
#include "dialogs/frmOptions.h"
#include "dialogs/frmTestsAndActions.h"
#include "foundation/utillib/SqlServerConnection.h"
#include "platform/ui/FontSetup.h"
#include "sequencer/MainWindowPictures.h"
#include "sequencer/frmAlternateActive.h"
#include "sequencer/frmMain.h"
#include "tests/sequencer/SequencerTestSupport.h"

using namespace korvale;

namespace {

// Lets the window finish laying out and painting before its picture is taken.
void settle()
{
    // One pass may not be enough, since handling one event can post others, such as a new layout
    // or a repaint. Each pass returns as soon as nothing is pending and takes in new events for 10
    // ms at most, so this is no fixed wait.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// grab() renders the widget itself instead of copying the screen, so another window lying over it
// does not get into the picture. PNG keeps every pixel as drawn, which a byte comparison needs.
void save(QWidget& window, const std::filesystem::path& folder, const char* name)
{
    settle();
    window.grab().save(QString::fromStdString((folder / (std::string(name) + ".png")).string()));
}

// For windows that can be shown without blocking. Each is hidden again after its picture, so it is
// not left on the display while the next one is drawn.
void shown(QWidget& window, const std::filesystem::path& folder, const char* name)
{
    window.move(0, 0);
    window.show();
    save(window, folder, name);
    window.hide();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    // A time of 0 stops the text cursor from blinking; otherwise a picture with a focused text
    // field would depend on the moment it was taken.
    QApplication::setCursorFlashTime(0);
    platform::ui::FontSetup::addWineFonts(platform::ui::FontSetup::wineFontFolder());

    // Declared outside the block below, so the installation outlives the main window and the
    // dialogs.
    seqtest::Installation installation(seqtest::Installation::Options{.withAgent = false, .withClip = false});
    installation.settings().SetUseAlternateSequence(true);
    installation.addTest(true, 0, "127.0.0.1");
    installation.addTest(true, 3, "5");
    installation.addTest(false, 2, "C:\\");
    installation.addAction(true, "First action");
    installation.addAction(false, "Alternate action");
    {
        // Made only after the settings, tests and actions above have been entered, so that Load()
        // runs with the same content each time.
        std::unique_ptr<sequencer::frmMain> window = installation.makeWindow();
        window->Load();
        save(*window, folder, "frmMain");

        dialogs::frmAbout::Surroundings about;
        // Fixed values instead of the build's own, so that two builds do not differ in this
        // picture merely by their version.
        about.version = {"Brenmark Korvale", "Starts programs", "Copyright (C) Brenmark", 1, 0, 0, 17};
        about.programFolder = installation.programFolderWindows();
        about.programName = "Korvale";
        about.sweep = sequencer::MainWindowPictures::banner(73);
        about.logo = sequencer::MainWindowPictures::makerLogo(125, 73);
        auto* aboutWindow = new dialogs::frmAbout(about);
        shown(*aboutWindow, folder, "frmAbout");
        aboutWindow->close();

        dialogs::frmTestsAndActions editor;
        shown(editor, folder, "frmTestsAndActions");
        dialogs::frmAction action;
        shown(action, folder, "frmAction");
        dialogs::frmOptions options(nullptr, [] { return false; });
        shown(options, folder, "frmOptions");
        dialogs::frmChangePassword password;
        shown(password, folder, "frmChangePassword");
        dialogs::frmAutoLogon logon;
        shown(logon, folder, "frmAutoLogon");
        dialogs::frmGoodInputBox input;
        shown(input, folder, "frmGoodInputBox");
        foundation::bkUtilLib::SqlServerConnection connection;
        // The connection is declared first and so is destroyed after the dialog that was given it.
        dialogs::SqlConnectionDialog sqlConnection(connection, nullptr);
        shown(sqlConnection, folder, "SqlConnectionDialog");

        sequencer::frmAlternateActive notice;
        shown(notice, folder, "frmAlternateActive");

        dialogs::frmDatePicker picker;
        // Each mode has a file name of its own, so the three pictures do not overwrite one
        // another.
        const struct {
            const char* name;
            bool time;
            bool hours;
        } modes[] = {
            {"frmDatePicker", false, false}, {"frmDatePicker-time", true, false}, {"frmDatePicker-hours", true, true}};
        for (const auto& mode : modes) {
            // The timer is set before SelectDate() so that the picture is taken while that call
            // has the picker up; hiding the picker then ends the turn. The lambda holds mode by
            // reference and therefore has to run within the same turn of the loop.
            QTimer::singleShot(300, &picker, [&] {
                save(picker, folder, mode.name);
                picker.hide();
            });
            picker.move(0, 0);
            // A fixed date and time, the same for all three modes, keeps the current day out of
            // the pictures.
            picker.SelectDate({43905, 37800.0F}, mode.time, mode.hours, false);
        }
        window->close();
    }
    return 0;
}
