#pragma once

#include <QRect>
#include <QString>

class QWidget;

namespace platform::ui {
class UserControl;
}

namespace korvale::dialogs {

/// The auxiliary windows' push button: a hover button with a thick border, a centred Tahoma 8.25
/// caption on white and visual styles, created by program identifier and placed in twips;
/// nullptr when the control library cannot be loaded.
platform::ui::UserControl* createDialogButton(QWidget* parent, const QString& name, const QString& caption,
                                              const QRect& twips);

} // namespace korvale::dialogs
