/*
 * Shows the program's version details, support links and banner in a modeless window. The
 * constructor creates the controls, then Form_Load fills them from the Surroundings it was given,
 * which stay in the window for later clicks. Clicks on the links go through openAddress, a click
 * on the banner plays the sound file if there is one, and the system-information button looks up
 * its program in the registry.
 */
#include "dialogs/frmAbout.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>

#include "dialogs/CommandLabel.h"
#include "dialogs/ControlTable.h"
#include "dialogs/HoverCommandHost.h"
#include "dialogs/WindowLook.h"
#include "foundation/utillib/bkUtilLib.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/WinPath.h"
#include "platform/ui/DialogFocus.h"
#include "platform/ui/MessageBoxQt.h"
#include "platform/ui/TwipsGeometry.h"
#include "platform/ui/UserControl.h"

namespace korvale::dialogs {

using platform::ui::TwipsGeometry;

namespace {

constexpr int kClientWidthTwips = 5760;
constexpr int kClientHeightTwips = 4935;
constexpr const char* kDisclaimer =
    "Warning: this computer program is protected by copyright law and international treaties. "
    "Unauthorized reproduction or distribution of this program, or any portion of it, may result in "
    "severe civil and criminal penalties, and will be prosecuted to the maximum extent possible under law.";

} // namespace

frmAbout::frmAbout(Surroundings surroundings, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                         | Qt::MSWindowsFixedSizeDialogHint),
      m_surroundings(std::move(surroundings))
{
    setObjectName(QStringLiteral("frmAbout"));
    // Closing deletes the window, so it must be created with new, and a caller's plain pointer is
    // invalid after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setFont(WindowLook::tahoma());
    setFixedSize(TwipsGeometry::toPixels(kClientWidthTwips), TwipsGeometry::toPixels(kClientHeightTwips));
    createControls();
    platform::ui::DialogFocus::install(this);
    // Needs the controls from createControls, whose pictures and texts it sets.
    Form_Load();
}

frmAbout::~frmAbout()
{
    // Covers a window that is destroyed without being closed, for example together with its owner.
    m_sound.stop();
}

// Builds the controls from a table in twips. A row that names a container is placed relative to
// it, so lblDescription at 60, 60 lies inside picGraphic. The two Line1 rows form an etched rule:
// the grey line starts at 3705 and is 15 high, so the white one follows directly at 3720.
void frmAbout::createControls()
{
    using Kind = ControlTable::Kind;
    // clang-format off
    const ControlTable::Control controls[] = {
        // member or name                 kind                 container     caption              left  top   width height  more
        {KORVALE_MEMBER(picLogo),         Kind::Link,          nullptr,      nullptr,             60,   60,   5610, 1140,   {.name = "Banner"}},
        {KORVALE_MEMBER(imgSweepNormal),  Kind::Image,         "picLogo",    nullptr,             0,    0,    6645, 1095},
        {KORVALE_MEMBER(imgLogo),         Kind::Image,         "picLogo",    nullptr,             3660, 0,    1875, 1095},
        {KORVALE_MEMBER(lblVersion),      Kind::CentredLabel,  nullptr,      nullptr,             120,  1320, 5505, 240,    {.textColour = 0}},
        {KORVALE_MEMBER(lblCopyright),    Kind::CentredLabel,  nullptr,      nullptr,             120,  1680, 5505, 225,    {.textColour = 0}},
        {KORVALE_MEMBER(picGraphic),      Kind::PictureBox,    nullptr,      nullptr,             120,  2040, 5535, 1575},
        {KORVALE_MEMBER(lblDescription),  Kind::WrappedLabel,  "picGraphic", nullptr,             60,   60,   5355, 915,    {.textColour = 0}},
        {"lblSupportDesc",                Kind::Label,         "picGraphic", "Support Website:",  1140, 1020, 0,    0,      {.textColour = 0}},
        {KORVALE_MEMBER(lblSupportWeb),   Kind::Link,          "picGraphic", SupportWebAddress,   2460, 1020, 0,    0},
        {"lblSupportEmailDesc",           Kind::Label,         "picGraphic", "Support e-mail:",   1140, 1260, 0,    0,      {.textColour = 0}},
        {KORVALE_MEMBER(lblSupportEmail), Kind::Link,          "picGraphic", SupportEmailAddress, 2460, 1260, 0,    0},
        {KORVALE_ELEMENT(Line1, 1),       Kind::Line,          nullptr,      nullptr,             120,  3705, 5520, 15,     {.colour = 0x808080}},
        {KORVALE_ELEMENT(Line1, 0),       Kind::Line,          nullptr,      nullptr,             120,  3720, 5520, 30,     {.colour = 0xFFFFFF}},
        {KORVALE_MEMBER(lblDisclaimer),   Kind::WrappedLabel,  nullptr,      kDisclaimer,         120,  3840, 3990, 0,      {.textColour = 0}},
        {KORVALE_MEMBER(cmdOK),           Kind::Button,        nullptr,      "OK",                4260, 3900, 1215, 375,    {.defaultButton = true}},
        {KORVALE_MEMBER(cmdSysInfo),      Kind::Button,        nullptr,      "System Info",       4260, 4380, 1215, 375},
    };
    // clang-format on
    ControlTable::create(this, controls, ControlTable::Naming::Caption);

    connect(picLogo, &CommandLabel::Click, this, &frmAbout::picLogo_Click);
    connect(lblSupportWeb, &CommandLabel::Click, this, &frmAbout::lblSupportWeb_Click);
    connect(lblSupportEmail, &CommandLabel::Click, this, &frmAbout::lblSupportEmail_Click);
    // The pictures lie on the banner. Letting the mouse through makes picLogo receive the clicks
    // and show its cursor over the whole area.
    imgSweepNormal->setAttribute(Qt::WA_TransparentForMouseEvents);
    imgLogo->setAttribute(Qt::WA_TransparentForMouseEvents);
    HoverCommandHost::onClick(cmdOK, this, [this] { close(); });
    HoverCommandHost::onClick(cmdSysInfo, this, [this] { StartSysInfo(); });
}

void frmAbout::Form_Load()
{
    imgSweepNormal->setPixmap(m_surroundings.sweep);
    // The picture's real size replaces the one from the table. It has to be set before the move
    // below, which uses the width.
    imgSweepNormal->resize(m_surroundings.sweep.size());
    imgLogo->setPixmap(m_surroundings.logo);
    imgLogo->resize(m_surroundings.logo.size());
    // Both pictures end at the banner's right edge.
    imgSweepNormal->move(picLogo->width() - imgSweepNormal->width(), imgSweepNormal->y());
    // On a banner 374 pixels wide, a logo of 125 pixels lands at x = 249. A picture wider than the
    // banner gets a negative x and loses its left part.
    imgLogo->move(picLogo->width() - imgLogo->width(), imgLogo->y());

    const foundation::VersionInfo& version = m_surroundings.version;
    setWindowTitle(QStringLiteral("About ") + QString::fromStdString(version.ProductName));
    lblVersion->setText(QString::fromStdString(version.versionLine()));
    lblCopyright->setText(QString::fromStdString(version.LegalCopyright));
    lblDescription->setText(QString::fromStdString(version.FileDescription));
    lblVersion->setAccessibleName(lblVersion->text());

    // The hand cursor promises a sound, so it appears only when the file has content.
    // picLogo_Click repeats the test, since the file can come or go while the window is open.
    if (foundation::bkUtilLib::folderHelper().FileLength(soundFile()) > 0)
        picLogo->setCursor(Qt::PointingHandCursor);
    else
        picLogo->unsetCursor();
}

std::string frmAbout::soundFile() const
{
    // The folder is expected without a closing backslash: "C:\Korvale" and "Korvale" give
    // "C:\Korvale\Korvale.abt".
    return m_surroundings.programFolder + "\\" + m_surroundings.programName + ".abt";
}

void frmAbout::picLogo_Click()
{
    // The length is asked for with the Windows path, but the player gets the path converted for
    // the host.
    if (foundation::bkUtilLib::folderHelper().FileLength(soundFile()) > 0)
        m_sound.play(platform::WinPath::hostPath(soundFile()));
}

// Opens a link with the opener from the Surroundings. When none was given, the first click creates
// one, which is kept for later clicks.
void frmAbout::openAddress(const std::string& address, DesktopOpener::Kind kind)
{
    // Like every other link of the program: a desktop that cannot open it says so in a message.
    if (!m_surroundings.opener)
        m_surroundings.opener = new DesktopOpener(this, QString::fromStdString(m_surroundings.version.ProductName));
    setCursor(Qt::WaitCursor);
    m_surroundings.opener->open(address, kind);
    // Drops the window's own cursor again, so it returns to the inherited one.
    unsetCursor();
}

void frmAbout::lblSupportEmail_Click()
{
    // The subject is the product name, a space and the version line as displayed: "Korvale" and
    // "Version 3.2" give "Korvale Version 3.2".
    openAddress("mailto:" + lblSupportEmail->text().toStdString() + "?subject=" + m_surroundings.version.ProductName
                    + " " + lblVersion->text().toStdString(),
                DesktopOpener::Kind::MailProgram);
}

void frmAbout::lblSupportWeb_Click()
{
    // The label shows the address without a scheme, so it is added here.
    openAddress("http://" + lblSupportWeb->text().toStdString(), DesktopOpener::Kind::WebBrowser);
}

void frmAbout::StartSysInfo()
{
    auto& folders = foundation::bkUtilLib::folderHelper();
    setCursor(Qt::WaitCursor);
    std::string path;
    // This value is taken as the program's complete path. It is not checked for existence; a
    // failed launch leads to the message below.
    bool found = GetKeyValue(foundation::bkUtilLib::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO",
                             "PATH", path);
    // The second place is tried only when the first has no value. It holds just a folder, so the
    // program's name is appended, and only after the file has been seen to exist.
    if (!found
        && GetKeyValue(foundation::bkUtilLib::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools Location",
                       "MSINFO", path)
        && folders.FileExists(path + "\\MSINFO32.EXE")) {
        path += "\\MSINFO32.EXE";
        found = true;
    }
    // The test of found matters: if the folder was read but the program is not in it, path still
    // holds the bare folder.
    const bool started = found && platform::Process::launch(path, "") > 0;
    // Restored before the message, so the wait cursor does not stay while the user reads it.
    unsetCursor();
    if (!started)
        platform::ui::MessageBoxQt::show(this, QStringLiteral("System Information Is Unavailable At This Time"),
                                         platform::MessageBox::OkOnly);
}

bool frmAbout::GetKeyValue(std::int32_t KeyRoot, const std::string& KeyName, const std::string& SubKeyRef,
                           std::string& KeyVal) const
{
    // Root keys have their top bit set, so HKEY_LOCAL_MACHINE (0x80000002) is negative as a signed
    // 32-bit number. Going through the unsigned type prevents sign extension if the target is
    // wider.
    const auto root = static_cast<platform::RootKey>(static_cast<std::uint32_t>(KeyRoot));
    if (auto text = platform::Registry::readString(root, KeyName, SubKeyRef)) {
        KeyVal = *text;
        return true;
    }
    // A value that cannot be read as text is tried as a number and returned in decimal, so a DWORD
    // of 0x10 becomes "16".
    if (auto number = platform::Registry::readDword(root, KeyName, SubKeyRef)) {
        KeyVal = std::to_string(*number);
        return true;
    }
    KeyVal.clear();
    return false;
}

void frmAbout::closeEvent(QCloseEvent* event)
{
    // Deletion on close comes later through the event loop, so the sound is stopped here rather
    // than left to the destructor.
    m_sound.stop();
    QDialog::closeEvent(event);
}

} // namespace korvale::dialogs
