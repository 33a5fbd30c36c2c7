// The About window driven from its own controls: its version information, the banner's sound on a
// test ALSA device, the support links handed to a recording opener, the system-information paths.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QFocusFrame>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include "dialogs/CommandLabel.h"
#include "dialogs/DesktopOpener.h"
#include "dialogs/frmAbout.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/WinPath.h"
#include "platform/ui/MessageBoxQt.h"
#include "platform/ui/UserControl.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/platform/RecordingProgram.h"
#include "tests/support/AlsaTestConfig.h"
#include "tests/support/TempPrefix.h"
#include "tests/support/UiTestSupport.h"

using namespace korvale;
using uitest::child;

using dialogs::frmAbout;
using dialogs::frmAboutProbe;
using platform::ui::MessageBoxQt;
using testsupport::RecordingProgram;
namespace fs = std::filesystem;

namespace {

// Tests below spell these values out: the caption "About Brenmark Korvale", the text "Version
// 1.0.17" (1, one of the two zeros, and 17) and the subject of the mail link. Changing a value
// here means changing those literals too.
const foundation::VersionInfo kVersion{
    "Brenmark Korvale", "Starts programs when their resources are there", "Copyright (C) Brenmark", 1, 0, 0, 17};

// PATH holds only the test's own folder of stand-in programs while the object lives.
class OwnPath final {
public:
    // Copies the old PATH before setenv replaces it. A PATH that was not set is kept as an empty
    // string, because std::string cannot be built from a null pointer.
    explicit OwnPath(const fs::path& folder)
        : m_old(std::getenv("PATH") ? std::getenv("PATH") : "")
    {
        // Creates parent folders as well, and a folder that already exists is no error. A test
        // that puts no program in it gets a PATH on which nothing is found.
        fs::create_directories(folder);
        // The last argument makes setenv overwrite a PATH that is already set; with 0 the old
        // value would stay.
        setenv("PATH", folder.c_str(), 1);
    }
    // Runs at the end of the test body, so PATH is back before TearDown deletes the window.
    ~OwnPath() { setenv("PATH", m_old.c_str(), 1); }
    // A copy would write the old PATH back when it died, while the first object still counts on
    // its own folder.
    OwnPath(const OwnPath&) = delete;
    OwnPath& operator=(const OwnPath&) = delete;

private:
    // An own copy and not the pointer from getenv, which need not stay valid once setenv has
    // changed the variable.
    std::string m_old;
};

using dialogtest::click;

// A mono 16-bit wave file of the given samples.
std::vector<char> waveFile(const std::vector<std::int16_t>& samples, std::uint32_t rate = 8000)
{
    // Two bytes for each sample: 4000 samples give 8000 bytes of data.
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<char> file;
    // Appends bytes as they lie in memory. The numbers written through it are therefore in the
    // host's byte order, which matches the little-endian wave format on a little-endian host.
    const auto put = [&file](const void* bytes, std::size_t size) {
        file.insert(file.end(), static_cast<const char*>(bytes), static_cast<const char*>(bytes) + size);
    };
    const auto u32 = [&put](std::uint32_t value) { put(&value, 4); };
    const auto u16 = [&put](std::uint16_t value) { put(&value, 2); };
    put("RIFF", 4);
    // Counts what follows this field: 4 bytes "WAVE", 24 for the format chunk with its header, 8
    // for the data chunk's header, then the data. With 4000 samples that is 36 + 8000 = 8036, in a
    // file of 8044 bytes.
    u32(36 + dataBytes);
    // The blank belongs to the chunk's name, which has to be four characters long.
    put("WAVEfmt ", 8);
    // Length of the format chunk's body, the six fields that follow: 2 + 2 + 4 + 4 + 2 + 2 bytes.
    // A field added there changes this number and the 36 above.
    u32(16);
    // Format 1 is uncompressed PCM; the next field is the channel count.
    u16(1);
    u16(1);
    u32(rate);
    // Bytes per second: one channel of two bytes makes 16000 at the default rate of 8000.
    u32(rate * 2);
    // Bytes per sample frame, then bits per sample. Both follow from mono 16-bit and have to agree
    // with the byte rate above.
    u16(2);
    u16(16);
    put("data", 4);
    u32(dataBytes);
    put(samples.data(), dataBytes);
    return file;
}

// Gives a test its own drive C: and at most one window at a time. Files, PATH and registry values
// that a test depends on are put in place before open(), so that the window finds them from the
// start.
class frmAboutTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_folder = m_prefix.driveC("Program Files/Brenmark/Korvale");
        fs::create_directories(m_folder);
        // The message box keeps its state in static members, which outlive a test. It is reset on
        // both sides so that no answer or prompt passes from one test to another.
        MessageBoxQt::reset();
    }
    void TearDown() override
    {
        // A window that deleted itself on closing has turned the QPointer null, and deleting null
        // does nothing. One that is still there is freed here, before the temporary prefix goes.
        delete m_window.data();
        MessageBoxQt::reset();
    }

    // Builds the surroundings by hand and shows the window. It returns a reference for
    // convenience; ownership stays with m_window, so a test that opens a second window has to
    // delete the first.
    frmAbout& open()
    {
        frmAbout::Surroundings surroundings;
        surroundings.version = kVersion;
        surroundings.programFolder = platform::WinPath::windowsPath(m_folder);
        // Together with the program folder this leads to the sound file: writeSound() puts its
        // bytes into Korvale.abt in that folder.
        surroundings.programName = "Korvale";
        // Plain filled pictures are enough, since the tests check where the banner's pictures end
        // and not what they show.
        QPixmap sweep(300, 73);
        sweep.fill(Qt::blue);
        surroundings.sweep = sweep;
        QPixmap logo(125, 73);
        logo.fill(Qt::white);
        surroundings.logo = logo;
        // On the heap, because closing can delete the window; an object on the stack would then be
        // destroyed twice.
        m_window = new frmAbout(std::move(surroundings));
        m_window->show();
        m_window->activateWindow();
        // EXPECT and not ASSERT, as ASSERT returns without a value and so works only in functions
        // that return void.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.data()));
        return *m_window;
    }
    // Has to run before open() in the tests that click the banner. An empty vector still creates
    // the file, with no bytes in it.
    void writeSound(const std::vector<char>& bytes)
    {
        // The stream is a temporary: it is flushed and closed at the end of the statement, so the
        // file is complete when the method returns.
        std::ofstream(m_folder / "Korvale.abt", std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // ALSA's default device writes what it plays, raw, into a file (or a pipe) of the test's.
    std::string fileDevice(const fs::path& output) const
    {
        // The file plugin copies the stream to the given path and passes it on to the null device,
        // so no sound card is needed. Raw format adds no header, which lets a test compare the
        // output with its samples byte by byte.
        return "pcm.null { type null }\npcm.!default { type file slave.pcm \"null\" file \"" + output.string()
               + "\" format \"raw\" }\n";
    }

    // Declared first and so destroyed last of the three members, after TearDown has already
    // removed the window that works with files below it.
    testsupport::TempPrefix m_prefix;
    fs::path m_folder;
    // Becomes null by itself when the window is deleted, which is how the closing test sees that
    // the window was unloaded.
    QPointer<frmAbout> m_window;
};

TEST_F(frmAboutTest, showsItsProgramsVersionInformationAsDesigned)
{
    frmAbout& window = open();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("About Brenmark Korvale"));
    EXPECT_EQ(child<QLabel>(window, "lblVersion")->text(), QStringLiteral("Version 1.0.17"));
    EXPECT_EQ(child<QLabel>(window, "lblCopyright")->text(), QStringLiteral("Copyright (C) Brenmark"));
    EXPECT_EQ(child<QLabel>(window, "lblDescription")->text(),
              QStringLiteral("Starts programs when their resources are there"));
    EXPECT_EQ(window.size(), QSize(384, 329));
    EXPECT_FALSE(window.isModal());
    // Both banner pictures end at the banner's right edge.
    EXPECT_EQ(child<QLabel>(window, "imgSweepNormal")->geometry().right(),
              child<QLabel>(window, "picLogo")->width() - 1);
    EXPECT_EQ(child<QLabel>(window, "imgLogo")->geometry().right(), child<QLabel>(window, "picLogo")->width() - 1);
    // Asserted before the button is dereferenced below: a null pointer ends the test instead of
    // crashing the whole program.
    ASSERT_NE(child<platform::ui::UserControl>(window, "cmdOK"), nullptr);
    ASSERT_NE(child<platform::ui::UserControl>(window, "cmdSysInfo"), nullptr);
    EXPECT_TRUE(child<platform::ui::UserControl>(window, "cmdOK")->isDefault());
}

TEST_F(frmAboutTest, spaceOrEnterOnTheFocusedOkClosesTheWindow)
{
    // The first key closes the window, so the second one needs a fresh window.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        frmAbout& window = open();
        // Keyboard focus takes effect only in the active window, and activation arrives from the
        // window system some time after show().
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        child<platform::ui::UserControl>(window, "cmdOK")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(child<platform::ui::UserControl>(window, "cmdOK"), key);
        EXPECT_FALSE(window.isVisible()) << key;
        // open() overwrites m_window in the next round, so a window that was closed but not
        // deleted would be lost without this.
        delete m_window.data();
    }
}

TEST_F(frmAboutTest, aBannerClickPlaysTheSoundFileThroughTheDefaultDevice)
{
    const fs::path played = m_prefix.path() / "played.raw";
    testsupport::AlsaTestConfig alsa(fileDevice(played));
    // Half a second of sound at the default 8000 samples per second.
    std::vector<std::int16_t> samples(4000);
    // A sawtooth between -1000 and 999: sample 0 is -1000, sample 1 is -963, sample 54 is 998, and
    // sample 55 wraps round to -965. Changing values make dropped or shifted samples show up in
    // the comparison.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>((i * 37) % 2000 - 1000);
    writeSound(waveFile(samples));

    frmAbout& window = open();
    EXPECT_EQ(child<QLabel>(window, "picLogo")->cursor().shape(), Qt::PointingHandCursor);
    click(child<QLabel>(window, "picLogo"));
    // Both conditions are needed. Just after the click "not playing" could mean "not started yet";
    // the output file shows that the device was opened.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !frmAboutProbe::sound(window).isPlaying() && fs::exists(played); }, 10000));
    QTest::qWait(100);
    const std::string bytes = testsupport::readFile(played);
    // An assertion, because memcmp below reads this many bytes from both buffers and would run
    // past the samples if the file were longer.
    ASSERT_EQ(bytes.size(), samples.size() * 2);
    EXPECT_EQ(std::memcmp(bytes.data(), samples.data(), bytes.size()), 0);
}

TEST_F(frmAboutTest, anEmptySoundFileKeepsTheDefaultPointerAndPlaysNothing)
{
    const fs::path played = m_prefix.path() / "played.raw";
    testsupport::AlsaTestConfig alsa(fileDevice(played));
    writeSound({});
    frmAbout& window = open();
    // Qt sets this attribute on a widget that was given a cursor of its own, so false means that
    // the banner's pointer was never changed.
    EXPECT_FALSE(child<QLabel>(window, "picLogo")->testAttribute(Qt::WA_SetCursor));
    click(child<QLabel>(window, "picLogo"));
    // There is no event to wait for when nothing should happen; the pause gives a wrongly started
    // sound time to show itself.
    QTest::qWait(200);
    EXPECT_FALSE(frmAboutProbe::sound(window).isPlaying());
    EXPECT_FALSE(fs::exists(played));
}

TEST_F(frmAboutTest, closingTheWindowStopsThePlayingSound)
{
    // The device writes into a pipe the test reads: it plays only as fast as the test lets it.
    const fs::path pipe = m_prefix.path() / "played.fifo";
    // The pipe has to exist before the device opens the path, or the device would create an
    // ordinary file there and nothing would slow it down.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    testsupport::AlsaTestConfig alsa(fileDevice(pipe));
    // 480000 samples, or 960000 bytes: far more than passes before the reader stops, so the sound
    // is still playing when the window closes.
    const std::vector<std::int16_t> samples(8000 * 60, 1000); // a minute
    writeSound(waveFile(samples));

    // Written by the reader's thread and polled by the test's thread, hence atomic.
    std::atomic<bool> started = false;
    // Holds the reader back until the window is closed; meanwhile the pipe fills up and the player
    // cannot run to its end.
    std::promise<void> goOn;
    // Reads in a thread of its own, because opening a pipe for reading blocks until a writer opens
    // it. It starts before the click, so the test's thread stays free to run the window.
    auto reader = std::async(std::launch::async, [&, goOn = goOn.get_future()]() mutable {
        const int fd = ::open(pipe.c_str(), O_RDONLY);
        std::size_t total = 0;
        char buffer[4096];
        while (fd >= 0) {
            const ssize_t read = ::read(fd, buffer, sizeof buffer);
            // Zero means that the last writer has closed the pipe, which here is the sign that the
            // sound device was closed.
            if (read <= 0)
                break;
            total += static_cast<std::size_t>(read);
            // Stops once, after 16384 bytes or 8192 samples, about one second of sound. The flag
            // keeps later rounds from coming back here.
            if (total >= 16384 && !started) {
                started = true;
                goOn.wait();
            }
        }
        if (fd >= 0)
            ::close(fd);
        return total;
    });

    frmAbout& window = open();
    click(child<QLabel>(window, "picLogo"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 10000));
    EXPECT_TRUE(frmAboutProbe::sound(window).isPlaying());
    window.close(); // unloads the window
    // The window may be deleted within close() or later by the event loop, so both are accepted,
    // the second for up to two seconds.
    EXPECT_TRUE(m_window.isNull() || QTest::qWaitFor([&] { return m_window.isNull(); }, 2000));
    // Released only after the close: the reader now drains what the pipe still holds and then
    // meets its end.
    goOn.set_value();
    // A bounded wait, so that a device left open fails the test here instead of blocking in get().
    ASSERT_EQ(reader.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // A quarter of the sound, 240000 of 960000 bytes. This leaves room for what was buffered
    // before the stop, but not for a sound that played on.
    EXPECT_LT(reader.get(), samples.size() * 2 / 4);
}

// The support links reach the desktop's opener exactly as designed: the subject unencoded.
TEST_F(frmAboutTest, theSupportLinksOpenThroughTheShell)
{
    const fs::path desktop = m_prefix.path() / "desktop";
    OwnPath path(desktop);
    const RecordingProgram opener(desktop / "xdg-open");
    frmAbout& window = open();
    click(child<QLabel>(window, "lblSupportEmail"));
    // Waits for the first call before the second click; two programs started close together could
    // record in either order.
    ASSERT_TRUE(opener.waitForCalls(1));
    click(child<QLabel>(window, "lblSupportWeb"));
    ASSERT_TRUE(opener.waitForCalls(2));
    // Each inner list holds the arguments of one call. The address is a single argument although
    // it contains blanks, so nothing split it on the way.
    EXPECT_EQ(opener.calls(), (std::vector<std::vector<std::string>>{
                                  {"mailto:support@brenmark.example?subject=Brenmark Korvale Version 1.0.17"},
                                  {"http://www.brenmark.example/support"}}));
}

// Finds a descendant by object name and type and returns null when there is none, which the
// callers that need it check themselves.
template <typename T = QWidget>
T* control(QWidget& window, const char* name)
{
    return window.findChild<T*>(QString::fromLatin1(name));
}

struct LinkCase {
    const char* control;
    const char* name; // what a screen reader reads
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LinkCase; without it a failure would print the row's raw bytes.
void PrintTo(const LinkCase& row, std::ostream* out)
{
    *out << row.control;
}

class frmAboutLinks : public frmAboutTest, public testing::WithParamInterface<LinkCase> {};

// The banner and both links read as links by their names, and their press runs them as a click does.
TEST_P(frmAboutLinks, readAsLinksWhosePressRunsThem)
{
    frmAbout& window = open();
    auto* link = control<dialogs::CommandLabel>(window, GetParam().control);
    ASSERT_NE(link, nullptr);
    // Connected before the press, as a spy counts only signals sent after it was made.
    QSignalSpy clicks(link, &dialogs::CommandLabel::Click);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(link);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Link);
    EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromLatin1(GetParam().name));
    EXPECT_TRUE(accessible->state().focusable);
    EXPECT_EQ(accessible->childCount(), 0); // the banner's pictures are no parts of its link
    QAccessibleActionInterface* actions = accessible->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    MessageBoxQt::setNextAnswer(platform::MessageBox::Ok); // a desktop without an opener says so
    actions->doAction(QAccessibleActionInterface::pressAction());
    // Delivers calls queued for the link at once, so that a press handed on that way has reached
    // Click before the count is read.
    QCoreApplication::sendPostedEvents(link, QEvent::MetaCall);
    EXPECT_EQ(clicks.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, frmAboutLinks,
                         testing::Values(LinkCase{"picLogo", "Banner"},
                                         LinkCase{"lblSupportWeb", frmAbout::SupportWebAddress},
                                         LinkCase{"lblSupportEmail", frmAbout::SupportEmailAddress}),
                         [](const testing::TestParamInfo<LinkCase>& caseInfo) {
                             // The control's name becomes part of the test's name, so it has to be
                             // unique in the table and made of letters and digits.
                             return std::string(caseInfo.param.control);
                         });

// The two lines that divide the window read as separators, which need no name.
TEST_F(frmAboutTest, theDividingLinesReadAsSeparators)
{
    frmAbout& window = open();
    for (int i = 0; i < 2; ++i) {
        // Both lines carry the same object name, and the index tells them apart.
        QAccessibleInterface* line = QAccessible::queryAccessibleInterface(child<QWidget>(window, "Line1", i));
        ASSERT_NE(line, nullptr) << i;
        EXPECT_EQ(line->role(), QAccessible::Separator) << i;
    }
}

// Enter on a focused link follows it and leaves the window open; only elsewhere does it press OK.
TEST_F(frmAboutTest, enterOnAFocusedLinkFollowsItInsteadOfPressingOk)
{
    const fs::path desktop = m_prefix.path() / "desktop";
    OwnPath path(desktop);
    const RecordingProgram opener(desktop / "xdg-open");
    frmAbout& window = open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* web = control(window, "lblSupportWeb");
    ASSERT_NE(web, nullptr);
    web->setFocus(Qt::TabFocusReason);
    // Goes to whichever widget holds the focus, as a real key press would, and not straight to the
    // link.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(opener.waitForCalls(1));
    EXPECT_EQ(opener.calls().front(), std::vector<std::string>{"http://www.brenmark.example/support"});
    // OK is the window's default button, so an Enter that got past the link would have closed the
    // window.
    EXPECT_TRUE(window.isVisible());
}

// Tab reaches the banner and both links, and each shows the focus: the links around their text,
// the banner, whose pictures cover it, by a frame around it.
TEST_F(frmAboutTest, theBannerAndTheLinksShowTheFocus)
{
    frmAbout& window = open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* banner = control(window, "picLogo");
    auto* web = control(window, "lblSupportWeb");
    auto* graphic = control(window, "picGraphic");
    ASSERT_TRUE(banner && web && graphic);
    // Masked because wider policies such as StrongFocus contain the Tab bit together with others.
    EXPECT_EQ(banner->focusPolicy() & Qt::TabFocus, Qt::TabFocus);

    // Parks the focus on OK first, so that the two reference pictures show neither the link nor
    // the banner focused.
    control(window, "cmdOK")->setFocus(Qt::TabFocusReason);
    const QImage linkUnfocused = graphic->grab().toImage();
    const QImage windowUnfocused = window.grab().toImage();
    web->setFocus(Qt::TabFocusReason);
    EXPECT_NE(graphic->grab().toImage(), linkUnfocused) << "the link shows no focus";

    banner->setFocus(Qt::TabFocusReason);
    // Looked up only after the banner has the focus, which leaves the window free to create the
    // frame at that moment.
    auto* ring = window.findChild<QFocusFrame*>();
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isVisible());
    EXPECT_TRUE(ring->geometry().contains(banner->geometry()));
    const QImage windowFocused = window.grab().toImage();
    // The frame's dots lie just outside the banner, where the window's own background shows.
    const QRect outside = ring->geometry();
    // The row compared below has to lie above the banner; inside it the pictures would hide the
    // frame.
    ASSERT_LT(outside.top(), banner->geometry().top());
    int changed = 0;
    // right() is the last column inside the rectangle, hence <=.
    for (int x = outside.left(); x <= outside.right(); ++x)
        changed += windowFocused.pixel(x, outside.top()) != windowUnfocused.pixel(x, outside.top());
    // The frame is dotted, so only part of the row changes: a ring 300 pixels wide needs more than
    // 100 changed pixels.
    EXPECT_GT(changed, outside.width() / 3) << "the banner shows no focus";
    // The ring is no control of its own for assistive technology.
    QAccessibleInterface* windowAccessible = QAccessible::queryAccessibleInterface(&window);
    for (int i = 0; i < windowAccessible->childCount(); ++i)
        EXPECT_NE(windowAccessible->child(i)->object(), ring);
    web->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(ring->isVisible());
}

// The links open as every other address of the program does: a desktop that cannot open them
// tells the user in a message that names what is missing.
TEST_F(frmAboutTest, aLinkTheDesktopCannotOpenIsReported)
{
    const fs::path desktop = m_prefix.path() / "empty-desktop";
    // Creates the folder and leaves it empty, so no opener can be found on PATH.
    OwnPath path(desktop);
    frmAbout& window = open();
    MessageBoxQt::setNextAnswer(platform::MessageBox::Ok);
    click(control(window, "lblSupportWeb"));
    ASSERT_TRUE(MessageBoxQt::lastPrompt().has_value());
    // Takes the expected text from the function that words the failure, so a change of wording
    // does not break this test.
    EXPECT_EQ(MessageBoxQt::lastPrompt()->text,
              dialogs::DesktopOpener::failureText(QStringLiteral("http://www.brenmark.example/support"),
                                                  dialogs::DesktopOpener::Kind::WebBrowser));
    MessageBoxQt::setNextAnswer(platform::MessageBox::Ok);
    click(control(window, "lblSupportEmail"));
    ASSERT_TRUE(MessageBoxQt::lastPrompt().has_value());
    EXPECT_TRUE(MessageBoxQt::lastPrompt()->text.contains(QStringLiteral("a mail program")));
    EXPECT_TRUE(window.isVisible());
}

// One row describes what is registered and installed, and what the button then has to do. The two
// program columns are independent of the registry columns, so a row can register a program that is
// not there.
struct SysInfoCase {
    const char* name;
    const char* registeredPath;   // MSINFO's PATH; nullptr: not there
    bool locationHoldsTheProgram; // Shared Tools Location's MSINFO names a folder, with MSINFO32.EXE or not
    const char* locationFolder;   // nullptr: no Shared Tools Location value
    bool hostEquivalentInstalled; // hardinfo on PATH
    const char* started;          // which stand-in starts: "hardinfo", "MSINFO32.EXE" or nullptr (the message)
};

void PrintTo(const SysInfoCase& row, std::ostream* out)
{
    *out << row.name;
}

class frmAboutSysInfo : public frmAboutTest, public testing::WithParamInterface<SysInfoCase> {};

TEST_P(frmAboutSysInfo, startsTheSystemInformationProgramOrSaysItIsUnavailable)
{
    const SysInfoCase& row = GetParam();
    const fs::path tools = m_prefix.path() / "tools";
    OwnPath path(tools);
    // The recorder is made in both cases, so its calls can be counted in every row. When the
    // program counts as not installed, it goes to a path outside PATH.
    const RecordingProgram hardinfo(row.hostEquivalentInstalled ? tools / "hardinfo" : m_prefix.path() / "unused1");
    const fs::path location = m_prefix.driveC("Program Files/Common Files/Microsoft Shared/MSInfo");
    // Created in every row, so that locationWithoutTheProgram names a folder that exists but lacks
    // the program.
    fs::create_directories(location);
    const RecordingProgram msinfo(row.locationHoldsTheProgram ? location / "MSINFO32.EXE"
                                                              : m_prefix.path() / "unused2");
    using platform::Registry;
    using platform::RootKey;
    // A null column writes nothing, so the value is absent and not merely empty.
    if (row.registeredPath)
        Registry::writeString(RootKey::LocalMachine, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH",
                              row.registeredPath);
    if (row.locationFolder)
        Registry::writeString(RootKey::LocalMachine, "SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO",
                              row.locationFolder);

    frmAbout& window = open();
    MessageBoxQt::setNextAnswer(platform::MessageBox::Ok);
    click(child<platform::ui::UserControl>(window, "cmdSysInfo"));

    // Null becomes an empty string, which matches neither program name, so both counts below are
    // expected to be zero.
    const std::string started = row.started ? row.started : "";
    if (started == "hardinfo") {
        EXPECT_TRUE(hardinfo.waitForCalls(1));
    } else if (started == "MSINFO32.EXE") {
        EXPECT_TRUE(msinfo.waitForCalls(1));
    }
    // Also follows a start that was expected: a second program or a message that should not come
    // gets 200 ms to appear.
    QTest::qWait(200);
    EXPECT_EQ(hardinfo.calls().size(), started == "hardinfo" ? 1u : 0u);
    EXPECT_EQ(msinfo.calls().size(), started == "MSINFO32.EXE" ? 1u : 0u);
    if (row.started) {
        EXPECT_FALSE(MessageBoxQt::lastPrompt().has_value());
    } else {
        ASSERT_TRUE(MessageBoxQt::lastPrompt().has_value());
        EXPECT_EQ(MessageBoxQt::lastPrompt()->text, QStringLiteral("System Information Is Unavailable At This Time"));
        EXPECT_EQ(MessageBoxQt::lastPrompt()->flags, platform::MessageBox::OkOnly);
    }
    EXPECT_TRUE(window.isVisible());
}

constexpr const char* kSystemPath = "C:\\Windows\\System32\\msinfo32.exe";
// The same folder as the one built with driveC() in the test, in Windows spelling; the two have to
// change together.
constexpr const char* kLocation = "C:\\Program Files\\Common Files\\Microsoft Shared\\MSInfo";

// The host's program on PATH is not enough by itself: in locationWithoutTheProgram and
// notRegistered it is installed, yet the message comes. It runs only in the row where MSINFO's own
// PATH value is registered.
INSTANTIATE_TEST_SUITE_P(
    Table, frmAboutSysInfo,
    testing::Values(SysInfoCase{"registeredRunsTheHostsProgram", kSystemPath, false, nullptr, true, "hardinfo"},
                    SysInfoCase{"locationWithTheProgramRunsIt", nullptr, true, kLocation, false, "MSINFO32.EXE"},
                    SysInfoCase{"locationWithoutTheProgram", nullptr, false, kLocation, true, nullptr},
                    SysInfoCase{"notRegistered", nullptr, false, nullptr, true, nullptr},
                    // Found but not startable: the message, without trying the second value.
                    SysInfoCase{"registeredButUnstartable", kSystemPath, true, kLocation, false, nullptr}),
    [](const testing::TestParamInfo<SysInfoCase>& caseInfo) { return std::string(caseInfo.param.name); });

} // namespace
