#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include <QAccessible>
#include <QWidget>

#include "foundation/utillib/bkUtilLib.h"
#include "tests/support/TestFiles.h"

namespace korvale::dialogtest {

/// A left click in the middle of target, delivered through its window as a user's would be.
void click(QWidget* target);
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
