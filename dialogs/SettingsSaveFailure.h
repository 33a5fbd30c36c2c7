#pragma once

#include <string_view>

#include <QString>

#include "platform/ProfileBatch.h"

class QWidget;

namespace korvale::dialogs {

/// What a settings window does when its OK could not store the settings: it tells the user which
/// file could not be written and why, and the daily log says the change was not saved. The
/// window then stays open with everything the user typed.
class SettingsSaveFailure final {
public:
    SettingsSaveFailure() = delete;

    /// The message shown for a failure.
    static QString message(const platform::ProfileBatch::Failure& failure);
    /// Shows the message (exclamation, the program's title) and logs "<change> Not Saved".
    static void report(QWidget* owner, const platform::ProfileBatch::Failure& failure, std::string_view change);
};

} // namespace korvale::dialogs
