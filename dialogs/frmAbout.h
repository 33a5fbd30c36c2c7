#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <QDialog>
#include <QPixmap>

#include "dialogs/DesktopOpener.h"
#include "foundation/VersionInfo.h"
#include "platform/SoundPlayer.h"

class QFrame;
class QLabel;

namespace korvale::platform::ui {
class UserControl;
}

namespace korvale::dialogs {

class CommandLabel;

/// The About window: the program's name, version, copyright and description from its own version
/// information under the main window's banner pictures, the system-information button, the
/// support links, and the sound a click on the banner plays when the program folder holds one.
class frmAbout final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmAbout)

public:
    /// What the window takes from the program and its main window.
    struct Surroundings {
        foundation::VersionInfo version;
        std::string programFolder;       ///< Windows path of the folder that may hold the sound file
        std::string programName;         ///< the executable's name without extension: the sound is <name>.abt
        QPixmap sweep;                   ///< the main window's banner sweep
        QPixmap logo;                    ///< the main window's maker logo
        DesktopOpener* opener = nullptr; ///< opens the links and reports its failures; the window's own when none
    };

    /// The support addresses the links show.
    static constexpr const char* SupportWebAddress = "www.brenmark.example/support";
    static constexpr const char* SupportEmailAddress = "support@brenmark.example";

    /// Loads the window (modeless, centred on its owner); closing it unloads it.
    explicit frmAbout(Surroundings surroundings, QWidget* owner = nullptr);
    ~frmAbout() override;

    /// Starts the system-information program, or says that it is unavailable.
    void StartSysInfo();
    /// Reads a registry value as text into KeyVal; false (and KeyVal empty) when it cannot be read.
    bool GetKeyValue(std::int32_t KeyRoot, const std::string& KeyName, const std::string& SubKeyRef,
                     std::string& KeyVal) const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    friend class frmAboutProbe; // tests reach the sound through it

    // The window's controls, reached by tests through their object names.
    CommandLabel* picLogo = nullptr;
    QLabel* imgSweepNormal = nullptr;
    QLabel* imgLogo = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblCopyright = nullptr;
    QLabel* picGraphic = nullptr;
    QLabel* lblDescription = nullptr;
    CommandLabel* lblSupportWeb = nullptr;
    CommandLabel* lblSupportEmail = nullptr;
    QLabel* lblDisclaimer = nullptr;
    std::array<QFrame*, 2> Line1{};
    platform::ui::UserControl* cmdOK = nullptr;
    platform::ui::UserControl* cmdSysInfo = nullptr;

    /// The Windows path of the sound the window plays: <program folder>\\<program name>.abt.
    std::string soundFile() const;
    void createControls();
    void Form_Load();
    void picLogo_Click();
    void lblSupportEmail_Click();
    void lblSupportWeb_Click();
    void openAddress(const std::string& address, DesktopOpener::Kind kind);

    Surroundings m_surroundings;
    platform::SoundPlayer m_sound;
};

} // namespace korvale::dialogs
