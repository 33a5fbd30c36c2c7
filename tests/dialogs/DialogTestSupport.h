#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include <QAccessible>
#include <QWidget>

class QComboBox;

#include "dialogs/SqlConnectionDialog.h"
#include "dialogs/frmAbout.h"
#include "dialogs/frmTestsAndActions.h"
#include "foundation/utillib/bkUtilLib.h"
#include "tests/support/TestFiles.h"

namespace korvale::dialogtest {

/// A left click in the middle of target, delivered through its window as a user's would be.
void click(QWidget* target);
/// Opens the drop-down list, presses key in its open list and lets the events run; false when the
/// list did not open.
bool keyInOpenList(QComboBox* list, Qt::Key key);
/// What assistive technology reads as the control's text t ("" for no interface).
QString spokenText(QObject* control, QAccessible::Text t = QAccessible::Name);
/// A hover button's own Enabled property, which its window sets.
bool buttonEnabled(const QWidget* button);
using testsupport::readFile;
using testsupport::writeFile;
/// Every regular file below a folder with its bytes, lock files left out.
std::map<std::filesystem::path, std::string> filesUnder(const std::filesystem::path& folder);

/// A folder chooser that answers with a set path and remembers where it was asked to start.
class FakeChooser final : public foundation::bkUtilLib::DialogBackend {
public:
    std::string answer;
    std::string startedAt;
    std::string title;
    std::string browseForFolder(void*, std::string_view t, std::string_view start) override;
    std::string chooseFile(void*, std::string_view, std::string_view, std::int32_t, std::string_view) override;
};

} // namespace korvale::dialogtest

namespace korvale::dialogs {

/// Reaches the About window's sound for tests.
class frmAboutProbe final {
public:
    static std::string soundFile(const frmAbout& window) { return window.soundFile(); }
    static const platform::SoundPlayer& sound(const frmAbout& window) { return window.m_sound; }
};

/// Reaches the editor's action tables, connection objects and test rows for tests.
class frmTestsAndActionsProbe final {
public:
    /// The primary action table (element 0 holds no action).
    static const std::vector<foundation::ActionEntry>& primaryActions(const frmTestsAndActions& window)
    {
        return window.PrimaryActions;
    }
    static foundation::bkUtilLib::SqlServerConnection& sqlConnection(frmTestsAndActions& window, int index)
    {
        return window.sqlConnection(index);
    }
    /// The controls the editor found for one test kind of sequence index among its table's rows.
    static ControlTable::TestRow test(const frmTestsAndActions& window, int index,
                                      foundation::modKorvale::TestKind kind)
    {
        return window.testOf(index, kind);
    }
};

/// Shortens the connection test's wait for tests.
class SqlConnectionDialogProbe final {
public:
    static void setProbeSeconds(SqlConnectionDialog& dialog, int seconds) { dialog.probeSeconds = seconds; }
};

} // namespace korvale::dialogs
