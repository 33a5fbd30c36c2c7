/*
 * Stateless value helpers: colours are resolved through the platform's system colours, text and
 * numbers are handled here.
 */
#include "hoverbutton/Module1.h"

#include "platform/ui/SystemColors.h"

namespace korvale::hoverbutton {

std::uint32_t Module1::TranslateColour(std::uint32_t Colour)
{
    return platform::ui::SystemColors::resolve(Colour);
}

QString Module1::StripNulls(const QString& Text)
{
    const qsizetype nul = Text.indexOf(QChar(u'\0'));
    // A leading NUL gives an empty string.
    return nul < 0 ? Text : Text.left(nul);
}

std::int32_t Module1::MaxLong(std::int32_t a, std::int32_t b)
{
    return a > b ? a : b;
}

} // namespace korvale::hoverbutton
