/*
 * Copies a caption in one pass, keeping whatever follows each mark as it stands and dropping a
 * trailing mark.
 */
#include "dialogs/AccessKey.h"

namespace korvale::dialogs {

QString AccessKey::withoutMark(const QString& caption)
{
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && ++i == caption.size())
            break;
        text += caption[i];
    }
    return text;
}

} // namespace korvale::dialogs
