#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "foundation/ActionEntry.h"
#include "foundation/AgentReport.h"
#include "foundation/VersionInfo.h"
#include "sequencer/RunState.h"
#include "sequencer/TestEntry.h"

class QAction;
class QGroupBox;
class QLabel;
class QMenu;

namespace korvale::foundation {
class CSettings;
} // namespace korvale::foundation

namespace korvale::dialogs {
class CommandLabel;
class DesktopOpener;
class frmAbout;
class frmDatePicker;
} // namespace korvale::dialogs

namespace korvale::platform::ui {
class AnimationControl;
class ImageList;
class NotificationIcon;
} // namespace korvale::platform::ui

namespace korvale::sequencer {

class ReplyServer;
class ReportConnections;
class frmAlternateActive;

/// Korvale's main window: loads both sequences, starts one test agent per enabled test, listens
/// for the agents' reports, shows every test and action with its state, counts down to the
/// alternate sequence, starts the actions of the sequence whose tests passed, and lives in the
/// notification area. The run's state and its rules are a RunState that the window drives.
class frmMain final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmMain)

public:
    /// What the window takes from its surroundings; a test passes its own.
    struct Surroundings {
        std::string programFolder;              ///< Windows path of the folder with the agent, Find.avi and UPDATES.RTF
        std::string commandLine;                ///< the program's arguments, for the /DEBUG switch
        std::function<bool()> notificationArea; ///< whether the desktop has a notification area; empty: ask Qt
        foundation::VersionInfo version;        ///< the program's version information, for the About window
    };

    /// The program's title: its windows', its message boxes' and its notification icon's.
    static const char* const ProgramTitle;
    /// The maker's home page; its forum and support pages are paths below it.
    static constexpr const char* HomePageAddress = "https://www.brenmark.example";

    explicit frmMain(Surroundings surroundings, QWidget* parent = nullptr);
    ~frmMain() override;

    /// The Load event: the whole start-up up to the started tests. False when the program must
    /// end at once (no report port could be opened; the window has then unloaded).
    bool Load();

    /// Starts one agent per enabled test of both sequences (nothing while the settings dialog is open).
    void TriggerTestSequence();
    /// Ends the agents and starts the actions of the primary (True) or alternate (False) sequence.
    void TriggerActionSequence(bool bPrimary);

    /// The notification icon's mouse messages (left up 0x202, double click 0x203, right up 0x205).
    void IconMouseMessage(int message);
    /// Restores the window from the notification area or the task bar and brings it to the front,
    /// as the icon's left click does (also when another start of Korvale asks for it).
    void bringToFront();

    /// Set while the program-settings dialog is open; no test run starts then.
    void setSettingsDialogOpen(bool open) { SettingsDialogOpen = open; }
    /// Whether the program-settings dialog is open.
    bool settingsDialogOpen() const { return SettingsDialogOpen; }

    // Read-only views of the run state.

    /// The 14 test entries: 0-6 primary, 7-13 alternate, each at its test type.
    const std::array<TestEntry, 14>& tests() const { return m_run.tests(); }
    /// The actions: element 0 carries none, then the primary and the alternate ones in order.
    const std::vector<foundation::ActionEntry>& actions() const { return m_run.actions(); }
    /// Every enabled primary test has reported success.
    bool primaryTestsComplete() const { return m_run.primaryTestsComplete(); }
    /// Every enabled alternate test has reported success.
    bool alternateTestsComplete() const { return m_run.alternateTestsComplete(); }
    /// When the alternate actions start once the countdown runs.
    QDateTime alternateStartTime() const { return m_run.alternateStartTime(); }
    /// The port the report listener listens on.
    std::int32_t replyPort() const { return ReplyPort; }
    /// Whether pending tests are shown with the animation.
    bool animationsAvailable() const { return AnimationsAvailable; }
    /// How many report connections were accepted since the window was made.
    int replyConnectionCount() const;
    /// How many report connections are open now.
    int openReplyConnectionCount() const;
    /// How many connection elements exist (closed ones are reused before a new one is made).
    int replyElementCount() const;
    /// The alternate notice while it is loaded, else nullptr.
    frmAlternateActive* alternateNotice() const;
    /// The notification-area icon.
    const platform::ui::NotificationIcon& notificationIcon() const { return *TrayIcon; }
    /// True while an action sequence is being started.
    bool isActionSequenceRunning() const { return m_actionSequenceRunning; }
    /// True once the Unload event has run.
    bool isUnloaded() const { return m_unloaded; }
    /// Children of the program have ended: the programs opening documents report how they ended.
    void childrenEnded();

Q_SIGNALS:
    /// The Unload event has run: the program ends.
    void unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class frmMainProbe; // tests reach the private procedures through it

    // Start-up, configuration and display
    void LoadConfiguration();
    void RefreshStatus();
    bool OpenReplyPort();
    void TerminateTests();
    void UpdateInformation();
    void Unload();
    void ViewLogFile(std::int32_t Day);

    // Events
    void sckReply_DataArrival(const foundation::AgentReport::Report& report);
    void tmrCheckTestProcesses_Timer();
    void tmrStartAlternateAction_Timer();
    void picSweep_Resize();
    void drawBannerPictures();
    void lblBRKWebsite_Click();
    void mnuRestore_Click();
    void mnuRunTests_Click();
    void mnuExit_Click();
    void mnuLogToday_Click();
    void mnuLogOther_Click();
    void mnuHelpAbout_Click();
    void mnuOptionsTestsActions_Click();
    void mnuProgramSettings_Click();
    bool CheckSettingsPassword();
    void mnuUpdateInfo_Click();
    void mnuHelpContents_Click();
    void mnuHelpSearch_Click();
    void mnuForum_Click();
    void mnuBrenmarkSupportWebsite_Click();
    void mnuBrenmarkWebsite_Click();
    void notificationAreaChanged(bool available);

    // Building the window
    static constexpr int ClientHeightTwips = 7620; // the client area's height
    void createMenus();
    void createControls();
    void openWebPage(const std::string& address);
    dialogs::DesktopOpener& desktopOpener();
    void setClientWidth(int twips);
    void setStatusText(const QString& text);
    std::string programFile(const char* fileName) const;

    // The window's controls (per-sequence arrays: index = test type or action row)
    QLabel* picSweep = nullptr;
    QLabel* imgLogo = nullptr;
    QWidget* picSweepUnder = nullptr;
    QWidget* picLeft = nullptr;
    dialogs::CommandLabel* lblBRKWebsite = nullptr;
    QGroupBox* fraPrimary = nullptr;
    QGroupBox* fraAlternate = nullptr;
    QGroupBox* fraStatus = nullptr;
    QLabel* lblStatus = nullptr;
    QWidget* hovGo = nullptr;
    std::array<QLabel*, 7> lblPrimaryTest{};
    std::array<QLabel*, 7> lblAlternateTest{};
    std::array<QLabel*, 7> imgPrimaryTestSuccess{};
    std::array<QLabel*, 7> imgAlternateTestSuccess{};
    std::array<platform::ui::AnimationControl*, 7> aniPrimaryTestActive{};
    std::array<platform::ui::AnimationControl*, 7> aniSecondaryTestActive{};
    std::array<QLabel*, 5> lblPrimaryAction{};
    std::array<QLabel*, 5> lblAlternateAction{};
    std::array<QLabel*, 5> imgPrimaryActionSuccess{};
    std::array<QLabel*, 5> imgAlternateActionSuccess{};
    std::unique_ptr<platform::ui::ImageList> imgLst16;
    QTimer tmrCheckTestProcesses;
    QTimer tmrStartAlternateAction;
    ReportConnections* sckReply = nullptr;
    ReplyServer* sckReplyListener = nullptr; // element 0 of sckReply

    // Hidden menus: the notification icon's pop-up and the commands' menus
    QMenu* mnuFile = nullptr;
    QAction* mnuRestore = nullptr;
    QAction* mnuRunTests = nullptr;
    QAction* mnuExit = nullptr;
    QMenu* mnulog = nullptr;
    QAction* mnuLogToday = nullptr;
    QAction* mnuLogOther = nullptr;
    QMenu* mnuOptions = nullptr;
    QAction* mnuOptionsTestsActions = nullptr;
    QAction* mnuProgramSettings = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuHelpContents = nullptr;
    QAction* mnuHelpSearch = nullptr;
    QAction* mnuUpdateInfo = nullptr;
    QAction* mnuHelpAbout = nullptr;
    QMenu* mnuBrenmark = nullptr;
    QAction* mnuForum = nullptr;
    QAction* mnuBrenmarkSupportWebsite = nullptr;
    QAction* mnuBrenmarkWebsite = nullptr;

    // Run state
    std::unique_ptr<foundation::CSettings> Settings;
    bool SettingsDialogOpen = false;
    RunState m_run;
    platform::ui::NotificationIcon* TrayIcon = nullptr;
    bool AnimationsAvailable = false;
    std::int32_t ReplyPort = 0;

    std::unique_ptr<frmAlternateActive> m_alternateNotice;
    std::unique_ptr<dialogs::frmDatePicker> m_datePicker; // shown without an owner, so not a child
    QPointer<dialogs::frmAbout> m_about;                  // the one About window while it is loaded
    dialogs::DesktopOpener* m_desktopOpener = nullptr;    // made by the first command that opens a file
    Surroundings m_surroundings;
    int m_clientWidthTwips = 0;
    bool m_actionSequenceRunning = false;
    bool m_closeRequested = false;
    bool m_unloaded = false;
};

} // namespace korvale::sequencer
