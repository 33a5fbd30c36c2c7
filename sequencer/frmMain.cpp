/*
 * Runs the start-up sequence from the main window: it loads the settings, opens a local port,
 * starts one agent per enabled test, and launches a sequence's actions once its tests have
 * reported success. RunState holds the tests, the actions and the rules; the window feeds it
 * reports, timer ticks and the time, acts on its answers, and redraws the rows through
 * RefreshStatus(). A new run goes through TerminateTests(), LoadConfiguration(), RefreshStatus()
 * and TriggerTestSequence(), in that order. Events are still handled while an action is waited
 * for, so handlers can be entered in the middle of a sequence; m_actionSequenceRunning holds them
 * off. Settings exists from Load() to Unload(), and several commands test it to see whether the
 * window is loaded.
 */
#include "sequencer/frmMain.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <set>
#include <span>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QWindowStateChangeEvent>

#include "dialogs/CommandLabel.h"
#include "dialogs/DesktopOpener.h"
#include "dialogs/ProgramIcon.h"
#include "dialogs/WindowLook.h"
#include "dialogs/frmAbout.h"
#include "dialogs/frmDatePicker.h"
#include "dialogs/frmOptions.h"
#include "dialogs/frmTestsAndActions.h"
#include "dialogs/modGoodInputBox.h"
#include "foundation/AgentCommandLine.h"
#include "foundation/AgentReport.h"
#include "foundation/CSettings.h"
#include "foundation/bkGeneral.h"
#include "foundation/modCrypt.h"
#include "foundation/modDebug.h"
#include "foundation/modKorvale.h"
#include "foundation/utillib/bkUtilLib.h"
#include "platform/Environment.h"
#include "platform/MessageBox.h"
#include "platform/ParentLink.h"
#include "platform/Process.h"
#include "platform/WinPath.h"
#include "platform/ui/AnimationControl.h"
#include "platform/ui/EventSink.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/MessageBoxQt.h"
#include "platform/ui/NotificationIcon.h"
#include "platform/ui/Picture.h"
#include "platform/ui/PropertyBag.h"
#include "platform/ui/ScaleUnits.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/TwipsGeometry.h"
#include "platform/ui/UserControl.h"
#include "sequencer/MainWindowAccessible.h"
#include "sequencer/MainWindowPictures.h"
#include "sequencer/ReplyServer.h"
#include "sequencer/ReportConnections.h"
#include "sequencer/frmAlternateActive.h"
#include "sequencer/pictures/greentick.xpm"
#include "sequencer/pictures/redcross.xpm"
#include "sequencer/pictures/yellowquestion.xpm"

namespace korvale::sequencer {

using foundation::modDebug::DebugLog;
using foundation::modKorvale::WriteToLogFile;
using platform::ui::TwipsGeometry;

// The product name of the build's version information.
const char* const frmMain::ProgramTitle = KORVALE_PRODUCT_NAME;

namespace {

constexpr const char* kAgentFile = "bkKorvaleTester.exe";
// OpenReplyPort() tries the ports upwards from here to the last one, the highest TCP port number.
constexpr std::int32_t kFirstReplyPort = 8925;
constexpr std::int32_t kLastReplyPort = 65535;
constexpr int kMarginTwips = 60;
constexpr int kRowGapTwips = 90;

QString fromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

// Cuts off the milliseconds, so 12:00:05.730 becomes 12:00:05.000. The countdown's start time and
// its later ticks both use this clock, so they differ by whole seconds.
QDateTime nowInWholeSeconds()
{
    QDateTime now = QDateTime::currentDateTime();
    return now.addMSecs(-now.time().msec());
}

} // namespace

// Builds the window and its connections without reading any settings. The timers are set up but
// not started, the port is not yet open and the notification icon is not yet added: Load() and the
// run it starts do that.
frmMain::frmMain(Surroundings surroundings, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_surroundings(std::move(surroundings))
{
    setObjectName(QStringLiteral("frmMain"));
    MainWindowAccessible::install();
    setWindowTitle(QString::fromLatin1(ProgramTitle));
    // Minimised, a window is known by its icon text: the same caption.
    setWindowIconText(windowTitle());
    setWindowIcon(dialogs::ProgramIcon::icon());
    dialogs::WindowLook::makeWhite(this);
    setFont(dialogs::WindowLook::tahoma());

    imgLst16 = std::make_unique<platform::ui::ImageList>(QSize(16, 16), 0xC0C0C0);
    imgLst16->add(QStringLiteral("GREENTICK"), QImage(greentick_xpm));
    imgLst16->add(QStringLiteral("YELLOWQUESTION"), QImage(yellowquestion_xpm));
    imgLst16->add(QStringLiteral("REDCROSS"), QImage(redcross_xpm));

    // The menus first: the panel's labels and buttons run their items.
    createMenus();
    createControls();

    tmrCheckTestProcesses.setInterval(1000);
    connect(&tmrCheckTestProcesses, &QTimer::timeout, this, &frmMain::tmrCheckTestProcesses_Timer);
    tmrStartAlternateAction.setInterval(500);
    connect(&tmrStartAlternateAction, &QTimer::timeout, this, &frmMain::tmrStartAlternateAction_Timer);

    sckReply = new ReportConnections(this);
    sckReplyListener = &sckReply->listener();
    connect(sckReply, &ReportConnections::reportArrived, this, &frmMain::sckReply_DataArrival);
    // A refused connection is just logged; it changes neither the run nor the rows.
    connect(sckReplyListener, &ReplyServer::connectionRefused, this, [](quint16 peerPort, ReplyServer::Refusal reason) {
        const char* why = reason == ReplyServer::Refusal::OtherUser    ? "not this user's"
                          : reason == ReplyServer::Refusal::NotAnAgent ? "not from an agent of this run"
                                                                       : "too many open report connections";
        DebugLog("Report connection from port " + std::to_string(peerPort) + " refused: " + why, 5,
                 foundation::modDebug::KeepIndent);
    });

    TrayIcon = new platform::ui::NotificationIcon(this, m_surroundings.notificationArea);
    connect(TrayIcon, &platform::ui::NotificationIcon::mouseMessage, this, &frmMain::IconMouseMessage);
    connect(TrayIcon, &platform::ui::NotificationIcon::areaAvailabilityChanged, this,
            &frmMain::notificationAreaChanged);

    // A first width that takes in both frames; LoadConfiguration() replaces it according to the
    // settings. QRect::right() is left + width - 1, hence the + 1.
    setClientWidth(TwipsGeometry::rect(fraAlternate).right() + 1 + kMarginTwips);
}

frmMain::~frmMain()
{
    // Covers a window destroyed without having been closed; after a normal close this call returns
    // at once.
    Unload();
    // Takes back the wait function that Load() installed.
    foundation::bkUtilLib::tools().SetWaitPump({});
}

// ---------------------------------------------------------------------------------------------
// Building the window

void frmMain::setClientWidth(int twips)
{
    // Remembered in twips because LoadConfiguration() places the button and the status frame from
    // it; going back from pixels could bring in rounding.
    m_clientWidthTwips = twips;
    setFixedSize(TwipsGeometry::toPixels(twips), TwipsGeometry::toPixels(ClientHeightTwips));
    // The banner and its strip are docked to the top, so they follow the window's width.
    TwipsGeometry::setWidth(picSweep, twips);
    TwipsGeometry::setWidth(picSweepUnder, twips);
    picSweep_Resize();
}

void frmMain::setStatusText(const QString& text)
{
    lblStatus->setText(text);
    // The status line keeps its width and grows or shrinks to the lines its text needs.
    const int lines = std::max(lblStatus->heightForWidth(lblStatus->width()), lblStatus->fontMetrics().height());
    // Despite its name, lines is a height in pixels, hence the factor. The font height is the
    // lower limit, so an empty text still leaves room for one line.
    TwipsGeometry::setHeight(lblStatus, lines * platform::ui::ScaleUnits::twipsPerPixel);
}

std::string frmMain::programFile(const char* fileName) const
{
    // Joined with a backslash whatever the platform; code that needs a path of the host converts
    // it through WinPath, as Load() does for the clip.
    return m_surroundings.programFolder + "\\" + fileName;
}

// ---------------------------------------------------------------------------------------------
// Start-up and shutdown

bool frmMain::Load()
{
    // The steps depend on each other: the settings name the log folder, the folder is made before
    // the first log line, the configuration fixes the window's size before it is centred, and the
    // port must be open before a run starts, since each agent is given its number. False means
    // that no port could be opened and the window has already been unloaded and closed.
    foundation::bkUtilLib::Application application;
    application.Title = ProgramTitle;
    application.EXEName = "Korvale";
    application.Path = m_surroundings.programFolder;
    foundation::modDebug::InitDebugMode(application, m_surroundings.commandLine);
    // An action that is waited for keeps the window answering meanwhile.
    foundation::bkUtilLib::tools().SetWaitPump([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); });

    Settings = std::make_unique<foundation::CSettings>();
    auto& folders = foundation::bkUtilLib::folderHelper();
    const std::string logFolder = Settings->LogLocation();
    if (!folders.FolderExists(logFolder))
        folders.CreateFolder(logFolder, 0);

    WriteToLogFile("*************************");
    WriteToLogFile("Korvale is starting up");

    TrayIcon->add(windowIcon(), QString::fromLatin1(ProgramTitle));

    if (foundation::bkGeneral::HasUpdateInfoChanged(programFile("UPDATES.RTF"), foundation::CSettings::KeyPath))
        UpdateInformation();

    // Animations are all or nothing: if the clip fails to open in one control, the flag goes back
    // to false and RefreshStatus() shows a question mark for pending tests in all rows.
    if (folders.FileExists(programFile("Find.avi"))) {
        AnimationsAvailable = true;
        const QString clip = QString::fromStdString(platform::WinPath::hostPath(programFile("Find.avi")).string());
        for (std::size_t i = 0; i < aniPrimaryTestActive.size(); ++i) {
            if (!aniPrimaryTestActive[i]->open(clip) || !aniSecondaryTestActive[i]->open(clip)) {
                AnimationsAvailable = false;
                break;
            }
        }
    }

    LoadConfiguration();
    RefreshStatus();

    if (!OpenReplyPort()) {
        platform::ui::MessageBoxQt::show(this, QStringLiteral("Unable to open listen port to receive test replies!"),
                                         platform::MessageBox::Critical, QString::fromLatin1(ProgramTitle));
        // Unloaded before closing; the closeEvent() that follows finds m_unloaded set and has
        // nothing left to undo.
        Unload();
        close();
        return false;
    }

    setStatusText({});
    // rect() already has its final size here, because LoadConfiguration() has run. Without a
    // primary screen the window stays where the system puts it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    // The window opens on the first control of its tab order.
    if (!focusWidget())
        focusNextPrevChild(true);
    TriggerTestSequence();
    return true;
}

void frmMain::UpdateInformation()
{
    // A file of length 0 is neither opened nor recorded. Otherwise its date is stored under the
    // same key that Load() passes to HasUpdateInfoChanged(), which decides whether to show the
    // file at start-up.
    const std::string path = programFile("UPDATES.RTF");
    if (foundation::bkUtilLib::folderHelper().FileLength(path) > 0) {
        desktopOpener().open(path, dialogs::DesktopOpener::Kind::DocumentViewer);
        foundation::bkGeneral::StoreUpdateInfoDate(path, foundation::CSettings::KeyPath);
    }
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // The actions being started finish first; the window closes right after them.
    if (m_actionSequenceRunning) {
        // Read at the end of TriggerActionSequence(), which then closes the window again.
        m_closeRequested = true;
        event->ignore();
        return;
    }
    Unload();
    event->accept();
}

void frmMain::Unload()
{
    // The work is done once, and not at all for a window that was never loaded. It is reached from
    // closeEvent(), from the destructor and from a failed Load().
    if (m_unloaded || !Settings)
        return;
    // Set before the work starts, so that anything below that leads back here returns straight
    // away.
    m_unloaded = true;
    DebugLog("Start frmMain.Unload", 5, foundation::modDebug::EntryLine);
    // Needs the listener and the log, so it comes before both are finished with.
    TerminateTests();
    tmrCheckTestProcesses.stop();

    sckReply->closeAll();

    DebugLog("Remove Shell Notification Icon", -1, foundation::modDebug::KeepIndent);
    TrayIcon->remove();

    DebugLog("Write Log Entries", -1, foundation::modDebug::KeepIndent);
    WriteToLogFile("Korvale is shutting down");
    WriteToLogFile("*************************\r\n");

    // From here on the commands that test Settings do nothing, such as Run Tests or viewing a log
    // file.
    Settings.reset();

    // Windows such as the date picker are closed too. This one is left out because its own close
    // is handled by the caller.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != this && window->isVisible())
            window->close();

    DebugLog("End frmMain.Unload", 5, foundation::modDebug::ExitLine);
    Q_EMIT unloaded();
}

void frmMain::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isMinimized())
        return;
    // Hidden once the state change is through (showMinimized() shows the window after it);
    // without a notification area the window stays in the task bar, or nothing could bring it back.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Both conditions are tested when the queued call runs: by then the window may have
            // been restored, or the icon may have gone.
            if (isMinimized() && TrayIcon->isShown())
                hide();
        },
        Qt::QueuedConnection);
}

// The tests of m_unloaded and Settings keep a closed window, or one not yet loaded, from appearing
// because the notification area changed.
void frmMain::notificationAreaChanged(bool available)
{
    // The icon that held the hidden window went away: give the window back to the task bar.
    if (!available && isHidden() && !m_unloaded && Settings)
        showMinimized();
}

void frmMain::IconMouseMessage(int message)
{
    switch (message) {
    // bringToFront() sets a state instead of toggling it, so getting both kinds of message for one
    // double click does no harm.
    case platform::ui::NotificationIcon::LeftButtonUp:
    case platform::ui::NotificationIcon::LeftButtonDoubleClick:
        bringToFront();
        break;
    case platform::ui::NotificationIcon::RightButtonUp:
        raise();
        activateWindow();
        mnuFile->popup(QCursor::pos());
        break;
    default:
        break;
    }
}

void frmMain::bringToFront()
{
    // Unloaded, there is nothing to show; a modal window of the program keeps the main window where it is.
    if (m_unloaded || QApplication::activeModalWidget())
        return;
    // Takes away the minimised flag alone and leaves the other window states as they are.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees an event before picSweep does, so at the first paint the pictures are in
    // place when the label draws itself. The event is then passed on and not swallowed.
    if (watched == picSweep && event->type() == QEvent::Resize)
        picSweep_Resize();
    else if (watched == picSweep && event->type() == QEvent::Paint)
        drawBannerPictures();
    return QWidget::eventFilter(watched, event);
}

// The banner and the maker's logo, drawn once: at the banner's first paint, or when the About
// window asks for them first. Nobody sees them before the window is painted, so the start does
// not wait for them.
void frmMain::drawBannerPictures()
{
    // The banner's pixmap doubles as the mark that both pictures have been drawn.
    if (!picSweep->pixmap().isNull())
        return;
    picSweep->setPixmap(MainWindowPictures::banner(picSweep->height()));
    imgLogo->setPixmap(MainWindowPictures::makerLogo(imgLogo->width(), imgLogo->height()));
}

void frmMain::picSweep_Resize()
{
    // The banner's width as placed in twips; from its pixels when something else sized it.
    const QRect banner = TwipsGeometry::rect(picSweep);
    const int width = TwipsGeometry::toPixels(banner.width()) == picSweep->width()
                          ? banner.width()
                          : picSweep->width() * platform::ui::ScaleUnits::twipsPerPixel;
    // Puts the logo's right edge 120 twips beyond the banner's: with a banner of 6000 and a logo
    // of 1500 the left is 4620 and the right edge 6120.
    TwipsGeometry::setLeft(imgLogo, width - TwipsGeometry::rect(imgLogo).width() + 120);
}

// ---------------------------------------------------------------------------------------------
// Commands

void frmMain::mnuRestore_Click()
{
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
}

void frmMain::mnuExit_Click()
{
    close();
}

void frmMain::mnuRunTests_Click()
{
    // The run's tests are over while its actions start (the item is disabled then), and a window
    // that is not loaded has nothing to run.
    if (m_actionSequenceRunning || !Settings)
        return;
    // An error-free action sequence leaves the window minimised, and possibly hidden, so it is
    // brought back to show the new run.
    if (!isVisible() || isMinimized()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
    }
    // Ends the agents of the previous run and stops a running countdown before the tables they
    // belong to are rebuilt.
    TerminateTests();
    LoadConfiguration();
    RefreshStatus();
    TriggerTestSequence();
}

void frmMain::mnuOptionsTestsActions_Click()
{
    if (!CheckSettingsPassword())
        return;
    // Only once the password has passed: until then a report can still complete a sequence.
    TerminateTests();
    dialogs::frmTestsAndActions editor(this);
    editor.setWindowModality(Qt::WindowModal);
    editor.exec();
    // The rows are rebuilt when something changed, but no run is started: the tests ended above
    // stay ended until the user runs them again.
    if (editor.ChangesMade) {
        LoadConfiguration();
        RefreshStatus();
    }
}

void frmMain::mnuProgramSettings_Click()
{
    if (!CheckSettingsPassword())
        return;
    TerminateTests();
    // No run may start while the settings it reads are being changed.
    SettingsDialogOpen = true;
    {
        // The inner block destroys the settings window before the flag is cleared, so its
        // destructor still runs with runs held off. Nothing is reloaded afterwards; the next Run
        // Tests command reads the new settings.
        dialogs::frmOptions options(this);
        options.setWindowModality(Qt::WindowModal);
        options.exec();
    }
    SettingsDialogOpen = false;
}

// True lets the caller go on, which is also the answer when no password is in use. Cancelling
// returns false silently, while a wrong entry shows a message first; the caller then leaves the
// running tests alone.
bool frmMain::CheckSettingsPassword()
{
    if (!Settings || !Settings->UsePassword())
        return true;
    QString answer;
    const bool cancelled = dialogs::modGoodInputBox::GoodInputBox(QStringLiteral("Please enter the Password:"),
                                                                  QStringLiteral("Settings Password"), {}, 0, answer,
                                                                  this, QStringLiteral("*"), true, 0x8000000F);
    if (cancelled)
        return false;
    // The stored value is a digest, so the entry is hashed as UTF-8 bytes and the two digests are
    // compared.
    if (foundation::modCrypt::MD5(answer.toStdString()) != Settings->Password()) {
        platform::ui::MessageBoxQt::show(this, QStringLiteral("The password you entered was incorrect!"),
                                         platform::MessageBox::Critical, QString::fromLatin1(ProgramTitle));
        return false;
    }
    return true;
}

void frmMain::mnuLogToday_Click()
{
    auto& dates = foundation::bkUtilLib::dateTimeHelper();
    ViewLogFile(dates.DateToRecord(dates.CurrentDateTime(0)).Day);
}

void frmMain::mnuLogOther_Click()
{
    auto& dates = foundation::bkUtilLib::dateTimeHelper();
    const foundation::bkUtilLib::DateTimeRecord Start = dates.DateToRecord(dates.CurrentDateTime(0));
    // Made at first use and then kept, so its visibility tells whether an earlier call is still
    // waiting inside SelectDate().
    if (!m_datePicker)
        m_datePicker = std::make_unique<dialogs::frmDatePicker>();
    if (m_datePicker->isVisible()) {
        // One picker at a time: the command that opened it still waits for it.
        m_datePicker->raise();
        m_datePicker->activateWindow();
        return;
    }
    // The picker is modeless: reports, timers and the other commands go on while it waits.
    const foundation::bkUtilLib::DateTimeRecord Chosen = m_datePicker->SelectDate(Start, false, false, false);
    if (!m_datePicker->bCancelled)
        ViewLogFile(Chosen.Day);
}

void frmMain::ViewLogFile(std::int32_t Day)
{
    // Events are handled while the date picker waits, so the window may have been unloaded by the
    // time a day is chosen.
    if (!Settings)
        return;
    // Day counts from 30 December 1899, the zero of Automation dates. Day 2 is therefore 1 January
    // 1900, and its log would be 19000101.log.
    const QDate date = QDate(1899, 12, 30).addDays(Day);
    const std::string path =
        Settings->LogLocation() + "\\" + date.toString(QStringLiteral("yyyyMMdd")).toStdString() + ".log";
    if (foundation::bkUtilLib::folderHelper().FileExists(path)) {
        desktopOpener().openWith("notepad.exe", path, dialogs::DesktopOpener::Kind::TextEditor);
        return;
    }
    // The C library's short date of the locale: every other date here follows its rules too.
    std::tm day{};
    // std::tm counts years from 1900 and months from 0, while QDate uses the full year and months
    // from 1.
    day.tm_year = date.year() - 1900;
    day.tm_mon = date.month() - 1;
    day.tm_mday = date.day();
    char shortDate[64];
    // strftime() returns 0 when the text does not fit and leaves the buffer's contents undefined.
    // Passing the length on makes the date empty in that case instead of reading the buffer.
    const std::size_t length = std::strftime(shortDate, sizeof shortDate, "%x", &day);
    platform::ui::MessageBoxQt::show(this,
                                     QStringLiteral("No log file exists for ")
                                         + QString::fromLocal8Bit(shortDate, static_cast<qsizetype>(length)),
                                     platform::MessageBox::Information, QString::fromLatin1(ProgramTitle));
}

void frmMain::mnuUpdateInfo_Click()
{
    UpdateInformation();
}

void frmMain::mnuHelpContents_Click()
{
    desktopOpener().open(programFile("korvale.chm"), dialogs::DesktopOpener::Kind::HelpViewer);
}

void frmMain::mnuHelpAbout_Click()
{
    if (!m_about) {
        // The pixmaps handed over below come from the two labels and would be null if the window
        // had not been painted yet.
        drawBannerPictures();
        dialogs::frmAbout::Surroundings about;
        about.version = m_surroundings.version;
        about.programFolder = m_surroundings.programFolder;
        about.programName = platform::Environment::programName();
        about.sweep = picSweep->pixmap();
        about.logo = imgLogo->pixmap();
        // A pointer to the window's own opener, so programs started from the About window are also
        // covered by childrenEnded().
        about.opener = &desktopOpener();
        m_about = new dialogs::frmAbout(std::move(about), this);
    }
    // Opened again while it is open, it only comes forward.
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

void frmMain::mnuHelpSearch_Click()
{
    // The desktop's help viewers take no request for their search pane: the help opens as it is.
    mnuHelpContents_Click();
}

void frmMain::lblBRKWebsite_Click()
{
    // The menu's corner at the label's, in the window's coordinates.
    const QPoint corner(lblBRKWebsite->x(), lblBRKWebsite->y() + picLeft->y());
    mnuBrenmark->popup(mapToGlobal(corner));
}

void frmMain::openWebPage(const std::string& address)
{
    desktopOpener().open(address, dialogs::DesktopOpener::Kind::WebBrowser);
}

dialogs::DesktopOpener& frmMain::desktopOpener()
{
    // Created at first use with this window as its argument, and the same one is returned from
    // then on.
    if (!m_desktopOpener)
        m_desktopOpener = new dialogs::DesktopOpener(this);
    return *m_desktopOpener;
}

void frmMain::childrenEnded()
{
    // Without an opener no program was started through it, so there is nothing to pass on.
    if (m_desktopOpener)
        m_desktopOpener->childrenEnded();
}

void frmMain::mnuForum_Click()
{
    openWebPage(std::string(HomePageAddress) + "/forum");
}

void frmMain::mnuBrenmarkSupportWebsite_Click()
{
    openWebPage(std::string(HomePageAddress) + "/support/");
}

void frmMain::mnuBrenmarkWebsite_Click()
{
    openWebPage(HomePageAddress);
}

// ---------------------------------------------------------------------------------------------
// Configuration and display

void frmMain::LoadConfiguration()
{
    // Reads the settings into m_run and lays the window out for one frame or two; Settings must
    // exist. The order counts: the client width fixes the button's place, the button limits the
    // status frame, and the frame gives the status line its width. It does not draw the rows, so
    // callers follow it with RefreshStatus().
    WriteToLogFile("Load Test/Action Configuration");
    m_run.load(*Settings);

    const QRect primaryFrame = TwipsGeometry::rect(fraPrimary);
    const QRect alternateFrame = TwipsGeometry::rect(fraAlternate);
    const bool useAlternate = Settings->UseAlternateSequence();
    // The window ends one margin to the right of the last frame in use, which hides the space of
    // an unused alternate frame.
    if (useAlternate) {
        setClientWidth(alternateFrame.left() + alternateFrame.width() + kMarginTwips);
        fraAlternate->show();
    } else {
        setClientWidth(primaryFrame.left() + primaryFrame.width() + kMarginTwips);
        fraAlternate->hide();
    }

    // Without a button the fixed width stands in for it, so the status frame still gets a sensible
    // size.
    const int goWidth = hovGo ? TwipsGeometry::rect(hovGo).width() : 1095;
    // With a client width of 6000, a margin of 60 and a button of 1095 this gives 4845. A status
    // frame starting at 60 then becomes 4845 - 60 - 60 = 4725 wide, one margin short of the
    // button.
    const int goLeft = m_clientWidthTwips - kMarginTwips - goWidth;
    if (hovGo)
        TwipsGeometry::setLeft(hovGo, goLeft);
    QRect status = TwipsGeometry::rect(fraStatus);
    status.setWidth(goLeft - kMarginTwips - status.left());
    TwipsGeometry::place(fraStatus, status);

    const QRect line = TwipsGeometry::rect(lblStatus);
    // Keeps the line's left margin on both sides: a frame of 4725 and a left of 120 give a width
    // of 4485 and again a left of 120.
    const int width = static_cast<int>(std::lround(status.width() - 2.0 * line.left()));
    const int left = static_cast<int>(std::lround((status.width() - width) / 2.0));
    // The height given here lasts until the next setStatusText(), which fits it to the text.
    TwipsGeometry::place(lblStatus, left, useAlternate ? 480 : 360, width, useAlternate ? 300 : 540);

    WriteToLogFile("Configuration Loaded\r\n");
}

namespace {

// An action row's picture told to a screen reader: its state as name and description; an unused
// row has neither.
void setActionState(QLabel* picture, const foundation::ActionEntry* action)
{
    // Failed is asked before Launched, in the same order as the pictures in RefreshStatus(), so
    // the spoken state agrees with the one shown.
    QString state;
    if (action)
        state = action->Failed     ? QStringLiteral("Action Failed")
                : action->Launched ? QStringLiteral("Action Started Successfully")
                                   : QStringLiteral("Action Waiting");
    picture->setAccessibleName(state);
    picture->setAccessibleDescription(state);
}

} // namespace

// Redraws all rows from m_run and keeps no state of its own, so it can be called after any change.
// Tests are drawn first, then the used rows are stacked, then the actions fill their rows from the
// top.
void frmMain::RefreshStatus()
{
    const QPixmap greenTick = imgLst16->picture(QStringLiteral("GREENTICK"));
    const QPixmap yellowQuestion = imgLst16->picture(QStringLiteral("YELLOWQUESTION"));
    const QPixmap redCross = imgLst16->picture(QStringLiteral("REDCROSS"));

    for (const TestEntry& entry : m_run.tests()) {
        // Keeps the index within the seven rows whatever the entry holds: a test type of 9 would
        // use row 6.
        const auto k = static_cast<std::size_t>(std::clamp(entry.TestType, 0, 6));
        QLabel* label = (entry.IsPrimary ? lblPrimaryTest : lblAlternateTest)[k];
        QLabel* picture = (entry.IsPrimary ? imgPrimaryTestSuccess : imgAlternateTestSuccess)[k];
        platform::ui::AnimationControl* animation =
            (entry.IsPrimary ? aniPrimaryTestActive : aniSecondaryTestActive)[k];
        // The emptied label is also what takes the row out of the stacking further down.
        if (!entry.Enabled) {
            label->clear();
            label->setToolTip({});
            picture->clear();
            picture->setToolTip({});
            picture->setAccessibleName({});
            animation->hide();
            continue;
        }
        label->setText(fromStd(entry.Name));
        label->setToolTip(fromStd(entry.Data));
        // An unfinished test shows the moving clip when there is one; the question mark is its
        // substitute when the clip is missing or did not open.
        if (entry.Finished || !AnimationsAvailable) {
            if (entry.Finished && entry.Failed) {
                picture->setPixmap(redCross);
                picture->setToolTip(QStringLiteral("Test Failed"));
            } else if (entry.Finished) {
                picture->setPixmap(greenTick);
                picture->setToolTip(QStringLiteral("Test Completed Successfully"));
            } else {
                picture->setPixmap(yellowQuestion);
                picture->setToolTip(QStringLiteral("Test Pending"));
            }
            // A screen reader reads the picture by the state it shows.
            picture->setAccessibleName(picture->toolTip());
            picture->show();
            animation->hide();
        } else {
            animation->play();
            animation->show();
            picture->hide();
        }
    }

    // The rows in use stand one below the other, in test-type order, without gaps.
    for (bool primary : {true, false}) {
        // Each sequence is stacked on its own. With labels 240 high and a gap of 90, the used rows
        // start at 90, 420 and 750, whichever test types they are.
        double top = kRowGapTwips;
        for (std::size_t k = 0; k < 7; ++k) {
            QLabel* label = (primary ? lblPrimaryTest : lblAlternateTest)[k];
            if (label->text().isEmpty())
                continue;
            const int rowTop = static_cast<int>(top);
            TwipsGeometry::setTop(label, rowTop);
            TwipsGeometry::setTop((primary ? imgPrimaryTestSuccess : imgAlternateTestSuccess)[k], rowTop);
            TwipsGeometry::setTop((primary ? aniPrimaryTestActive : aniSecondaryTestActive)[k], rowTop);
            top = std::round(top + TwipsGeometry::rect(label).height() + kRowGapTwips);
        }
    }

    std::size_t primaryRow = 0;
    std::size_t alternateRow = 0;
    const std::vector<foundation::ActionEntry>& actions = m_run.actions();
    // Starts at 1 because element 0 carries no action.
    for (std::size_t i = 1; i < actions.size(); ++i) {
        const foundation::ActionEntry& action = actions[i];
        std::size_t& row = action.IsPrimary ? primaryRow : alternateRow;
        // Actions beyond the available rows are still counted and launched, but have no line of
        // their own. The counter may then pass the row count, and the clearing loops below simply
        // do not run.
        if (row < lblPrimaryAction.size()) {
            (action.IsPrimary ? lblPrimaryAction : lblAlternateAction)[row]->setText(fromStd(action.Name));
            QLabel* picture = (action.IsPrimary ? imgPrimaryActionSuccess : imgAlternateActionSuccess)[row];
            // Failed goes first because an action whose launch failed is marked launched as well.
            if (action.Failed)
                picture->setPixmap(redCross);
            else if (action.Launched)
                picture->setPixmap(greenTick);
            else
                picture->clear();
            setActionState(picture, &action);
        }
        ++row;
    }
    // Clears the rows left over from a longer list, so a reload does not leave old names behind.
    for (; primaryRow < lblPrimaryAction.size(); ++primaryRow) {
        lblPrimaryAction[primaryRow]->clear();
        imgPrimaryActionSuccess[primaryRow]->clear();
        setActionState(imgPrimaryActionSuccess[primaryRow], nullptr);
    }
    for (; alternateRow < lblAlternateAction.size(); ++alternateRow) {
        lblAlternateAction[alternateRow]->clear();
        imgAlternateActionSuccess[alternateRow]->clear();
        setActionState(imgAlternateActionSuccess[alternateRow], nullptr);
    }

    // The slot is looked up by its name at run time, so renaming it would not show up as a compile
    // error here.
    if (hovGo)
        QMetaObject::invokeMethod(hovGo, "Refresh");
}

// ---------------------------------------------------------------------------------------------
// Test run and reports

bool frmMain::OpenReplyPort()
{
    // Closed first, so the search starts afresh on each call. It listens on the loopback address
    // alone, and ReplyPort ends up as the number that agents are told: if 8925 is taken, 8926 is
    // tried next.
    sckReplyListener->close();
    ReplyPort = kFirstReplyPort;
    for (;;) {
        if (sckReplyListener->listen(QHostAddress::LocalHost, static_cast<quint16>(ReplyPort)))
            return true;
        // Tested before counting up, so the port stays within the 16 bits it is cast to.
        if (ReplyPort >= kLastReplyPort)
            return false;
        ++ReplyPort;
    }
}

void frmMain::TriggerTestSequence()
{
    if (SettingsDialogOpen)
        return;
    // From here the watch marks tests whose agent has gone. TriggerActionSequence() and Unload()
    // stop it again.
    tmrCheckTestProcesses.start();
    setStatusText(QStringLiteral("Checking Primary")
                  + (Settings->UseAlternateSequence() ? QStringLiteral(" and Alternate") : QString())
                  + QStringLiteral(" tests"));

    const std::string agent = programFile(kAgentFile);
    // Called once per enabled test. Process id 0 means the launch failed and is turned into an
    // empty result, which is how RunState is told of it.
    m_run.startTests([&](const TestEntry& entry) -> std::optional<std::int32_t> {
        const std::string commandLine = foundation::AgentCommandLine::compose(
            {ReplyPort, static_cast<foundation::modKorvale::TestKind>(entry.TestType), entry.IsPrimary, entry.Data});
        // Started as Tools.LaunchProcess starts it, and told who its parent is: it ends with Korvale,
        // even when Korvale is killed.
        platform::SpawnOptions options;
        options.environment.push_back(platform::ParentLink::environmentEntry());
        const int processId = platform::Process::launch(agent, commandLine, options);
        if (processId == 0)
            return std::nullopt;
        return processId;
    });
    // Only this run's agents may report from now on.
    sckReplyListener->setReporters(m_run.agentProcessIds());
}

void frmMain::sckReply_DataArrival(const foundation::AgentReport::Report& report)
{
    // The tests of a run whose actions are being started are over: their agents were ended.
    if (m_actionSequenceRunning)
        return;

    // The row is redrawn before the completion rule is asked, so the last tick shows before any
    // action starts. This handler is the one place that asks the rule: a run whose agents end
    // without reporting starts no actions.
    if (m_run.markSucceeded(report.testType, report.primary))
        RefreshStatus();

    switch (m_run.completeSequence(report.primary, *Settings, nowInWholeSeconds())) {
    case RunState::Next::StartPrimaryActions:
        // The primary sequence wins even while the alternate countdown is running.
        tmrStartAlternateAction.stop();
        TriggerActionSequence(true);
        break;
    case RunState::Next::StartAlternateCountdown:
        // If the alternate sequence completes again, the timer restarts along with the start time.
        tmrStartAlternateAction.start();
        break;
    case RunState::Next::Nothing:
        break;
    }
}

void frmMain::tmrCheckTestProcesses_Timer()
{
    // Nothing is redrawn here; a test marked as failed gets its cross at the next RefreshStatus().
    m_run.checkTestProcesses(foundation::bkGeneral::IsProcessRunning);
}

void frmMain::tmrStartAlternateAction_Timer()
{
    // The timer ticks twice a second while the countdown shows whole seconds, so the number on
    // display lags by about half a second at most.
    const RunState::Countdown countdown = m_run.alternateCountdown(nowInWholeSeconds());
    setStatusText(QStringLiteral("Alternate Sequence Start in %1 seconds").arg(countdown.seconds));
    if (countdown.expired) {
        // Stopped before the actions start, since waiting for one handles events and a further
        // tick could otherwise arrive in the middle.
        tmrStartAlternateAction.stop();
        TriggerActionSequence(false);
    }
}

// ---------------------------------------------------------------------------------------------
// Actions and the end of the tests

void frmMain::TriggerActionSequence(bool bPrimary)
{
    // One run at a time: the window keeps answering while a run waits for an action.
    if (m_actionSequenceRunning)
        return;
    const std::string sequence = bPrimary ? "Primary" : "Alternate";
    DebugLog("Start frmMain:TriggerActionSequence", 10, foundation::modDebug::EntryLine);
    WriteToLogFile("Starting " + sequence + " action sequence");
    // Stopped before the agents are ended, or the watch would take the tests just cut short for
    // failed ones.
    tmrCheckTestProcesses.stop();
    // Also clears the status line and removes an earlier notice, so it has to come before both are
    // set below.
    TerminateTests();
    mnuOptions->setEnabled(false);
    mnuRunTests->setEnabled(false);
    // Must be set before the first launch. While an action is waited for, it makes closeEvent()
    // postpone closing, and makes report and Run Tests handlers return.
    m_actionSequenceRunning = true;

    if (bPrimary) {
        setStatusText(QStringLiteral("Primary Sequence Started"));
    } else {
        setStatusText(QStringLiteral("Alternate Sequence Started"));
        // The notice outlives this function: it stays up until the next TerminateTests() or the
        // end of the window.
        m_alternateNotice = std::make_unique<frmAlternateActive>();
        m_alternateNotice->show();
    }

    auto& tools = foundation::bkUtilLib::tools();
    // The rows are redrawn after each launch, so progress shows while later actions are still to
    // come. One failure makes the result true for the whole sequence.
    const bool errors = m_run.launchActions(
        bPrimary,
        [&](const foundation::ActionEntry& action) {
            // Filled by the call and not used afterwards; a return value of 0 is what counts as a
            // failed launch.
            foundation::bkUtilLib::ProcessInformation information;
            return tools.LaunchProcess(action.Data, action.CommandLine, 0, action.WaitFor, 0, true, information, 1000)
                   != 0;
        },
        [this] { RefreshStatus(); });

    m_actionSequenceRunning = false;
    mnuOptions->setEnabled(true);
    mnuRunTests->setEnabled(true);
    if (!errors) {
        // With errors the window stays up, so the red crosses remain in view. Otherwise it is
        // minimised, and changeEvent() hides it when the notification icon is there.
        if (isVisible())
            setWindowState(windowState() | Qt::WindowMinimized);
        WriteToLogFile(sequence + " action sequence finished");
    } else {
        WriteToLogFile(sequence + " action sequence finished WITH ERRORS");
    }
    DebugLog("Finish frmMain:TriggerActionSequence", 10, foundation::modDebug::ExitLine);

    // Closed from the event loop: this run may have started inside a report connection's handler.
    if (m_closeRequested)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

// Ends the agents by their program file and not by the ids in RunState, so ones left from an
// earlier run are found as well. It also cancels the countdown, clears the status line and removes
// the alternate notice. The process watch keeps running; callers that need it stopped do so
// themselves.
void frmMain::TerminateTests()
{
    DebugLog("Start TerminateTests", 5, foundation::modDebug::EntryLine);
    const std::string agent = programFile(kAgentFile);
    // Each agent is tried once: one that will not end must not hold the loop for ever.
    std::set<int> tried;
    // Gives the next agent not yet tried, or 0 when none is left. If 410 will not end and 512 is
    // also running, the first search keeps returning 410, and the full list then yields 512. After
    // that both are in tried and the loop ends.
    const auto nextAgent = [&]() -> int {
        const int id = foundation::bkUtilLib::tools().FindProcessByExe(m_surroundings.programFolder, kAgentFile, 0);
        // Also true for 0, which is never put into tried, so finding no agent ends the loop here.
        if (!tried.contains(id))
            return id;
        // The first one found would not end: look past it.
        for (int other : platform::Process::findAllByExe(platform::WinPath::executableHostPath(agent)))
            if (!tried.contains(other))
                return other;
        return 0;
    };
    for (int id = nextAgent(); id != 0; id = nextAgent()) {
        DebugLog("Terminate Test Process " + std::to_string(id), -1, foundation::modDebug::KeepIndent);
        platform::Process::terminate(id);
        tried.insert(id);
    }
    // No process is named as a reporter until TriggerTestSequence() passes on the ids of the next
    // run.
    sckReplyListener->setReporters({});
    tmrStartAlternateAction.stop();
    setStatusText({});
    DebugLog("Unload frmAlternateActive", -1, foundation::modDebug::KeepIndent);
    m_alternateNotice.reset();
    DebugLog("End TerminateTests", 5, foundation::modDebug::ExitLine);
}

int frmMain::replyConnectionCount() const
{
    return sckReply->acceptedCount();
}

int frmMain::openReplyConnectionCount() const
{
    return sckReply->openCount();
}

int frmMain::replyElementCount() const
{
    return sckReply->elementCount();
}

// Null until an alternate action sequence has started, and again after the next TerminateTests().
// The window keeps ownership.
frmAlternateActive* frmMain::alternateNotice() const
{
    return m_alternateNotice.get();
}

} // namespace korvale::sequencer
