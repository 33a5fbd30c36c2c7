/*
 * Words a failed settings save for the user, writes it to the daily log between line breaks, and
 * then shows it in a message box.
 */
#include "dialogs/SettingsSaveFailure.h"

#include <string>

#include <QString>

#include "foundation/modKorvale.h"
#include "platform/MessageBox.h"
#include "platform/ui/MessageBoxQt.h"

namespace korvale::dialogs {

QString SettingsSaveFailure::message(const platform::ProfileBatch::Failure& failure)
{
    // Both values go into one arg call, which replaces the markers in a single pass; a file name
    // containing %2 is therefore left as it is.
    return QStringLiteral("Your settings could not be saved to %1: %2.")
        .arg(QString::fromStdString(failure.file.string()), QString::fromStdString(failure.error.message()));
}

void SettingsSaveFailure::report(QWidget* owner, const platform::ProfileBatch::Failure& failure,
                                 std::string_view change)
{
    const QString text = message(failure);
    foundation::modKorvale::WriteToLogFile("\r\n");
    foundation::modKorvale::WriteToLogFile(std::string(change) + " Not Saved: " + text.toStdString());
    foundation::modKorvale::WriteToLogFile("\r\n");
    platform::ui::MessageBoxQt::show(owner, text, platform::MessageBox::OkOnly | platform::MessageBox::Exclamation);
}

} // namespace korvale::dialogs
