#pragma once

#include <cstdint>

#include <QIcon>
#include <QString>

class QWidget;

namespace korvale::dialogs::modGoodInputBox {

/// Asks for one line of text in a new frmGoodInputBox and returns once the user has closed it:
/// True when cancelled (Result then empty), False when accepted (Result the text). MaxLength 0 is
/// no limit; PasswordChar's first character masks the text; BackColor is an OLE colour.
bool GoodInputBox(const QString& Prompt, const QString& Title, const QString& Default, std::int32_t MaxLength,
                  QString& Result, QWidget* OwnerForm, const QString& PasswordChar, bool Modal, std::uint32_t BackColor,
                  const QIcon& Icon = {});

} // namespace korvale::dialogs::modGoodInputBox
