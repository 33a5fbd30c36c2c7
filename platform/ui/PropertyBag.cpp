/*
 * Keeps a control's stored values as a list of name and value pairs and reads them back in the
 * type the caller asks for. The typed readers start from readProperty, where an invalid QVariant
 * stands for an absent name. The whole number, byte, Boolean and colour readers share toNumber,
 * which turns numbers, Booleans and texts into one qint64 that each reader then narrows. In those
 * readers a value that cannot be converted gives the caller's default.
 */
#include "platform/ui/PropertyBag.h"

#include <cmath>

#include <QColor>
#include <QImage>

namespace korvale::platform::ui {

namespace {

// Val's reading of a text: "&H" hexadecimal (a trailing "&" marks a Long), else decimal.
bool parseNumber(QString text, qint64& result)
{
    text = text.trimmed();
    // Chopped ahead of both branches, so "&HFF&" is parsed as hexadecimal FF.
    if (text.endsWith(QLatin1Char('&')))
        text.chop(1);
    bool ok = false;
    if (text.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
        // "&H8000000F" becomes a negative number here, and readColour's cast to 32 bits gives the
        // same bit pattern back.
        const quint64 value = text.mid(2).toULongLong(&ok, 16);
        // Hexadecimal Long literals are 32-bit patterns: &HFFFFFFFF is -1.
        result = static_cast<qint64>(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
        return ok;
    }
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        result = -1;
        return true;
    }
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        result = 0;
        return true;
    }
    // The whole text has to be a number. By default nearbyint rounds halves to even, so "2.5"
    // gives 2 and "3.5" gives 4.
    const double value = text.toDouble(&ok);
    if (ok)
        result = static_cast<qint64>(std::nearbyint(value));
    return ok;
}

bool toNumber(const QVariant& value, qint64& result)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        // True is -1 as in parseNumber, so a stored Boolean and the text "True" read alike.
        result = value.toBool() ? -1 : 0;
        return true;
    case QMetaType::QString:
        return parseNumber(value.toString(), result);
    case QMetaType::QByteArray:
        return parseNumber(QString::fromLatin1(value.toByteArray()), result);
    case QMetaType::Double:
    case QMetaType::Float:
        result = static_cast<qint64>(std::nearbyint(value.toDouble()));
        return true;
    default:
        break;
    }
    // Integer types land here, and so do types QVariant cannot convert, for which ok ends up
    // false.
    bool ok = false;
    result = value.toLongLong(&ok);
    return ok;
}

} // namespace

PropertyBag::PropertyBag(std::initializer_list<std::pair<QString, QVariant>> entries)
{
    // With no default passed nothing is skipped, and a name repeated in another case overwrites
    // the earlier value.
    for (const auto& [name, value] : entries)
        writeProperty(name, value);
}

qsizetype PropertyBag::indexOf(const QString& name) const
{
    // writeProperty searches here before it appends, so names stay unique regardless of case.
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant PropertyBag::readProperty(const QString& name, const QVariant& defaultValue) const
{
    const qsizetype index = indexOf(name);
    return index < 0 ? defaultValue : m_entries[index].second;
}

void PropertyBag::writeProperty(const QString& name, const QVariant& value, const QVariant& defaultValue)
{
    if (defaultValue.isValid() && value == defaultValue)
        return;
    const qsizetype index = indexOf(name);
    if (index < 0)
        m_entries.append({name, value});
    else
        m_entries[index].second = value;
}

QString PropertyBag::readText(const QString& name, const QString& defaultValue) const
{
    const QVariant value = readProperty(name);
    if (!value.isValid())
        return defaultValue;
    // QVariant itself would spell these in lower case, "true" and "false".
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return value.toString();
}

std::int32_t PropertyBag::readLong(const QString& name, std::int32_t defaultValue) const
{
    qint64 number = 0;
    const QVariant value = readProperty(name);
    if (!value.isValid() || !toNumber(value, number))
        return defaultValue;
    return static_cast<std::int32_t>(number);
}

std::uint8_t PropertyBag::readByte(const QString& name, std::uint8_t defaultValue) const
{
    qint64 number = 0;
    const QVariant value = readProperty(name);
    if (!value.isValid() || !toNumber(value, number))
        return defaultValue;
    // The mask turns -1 into 255, so a stored True reads as 255, while 256 reads as 0.
    return static_cast<std::uint8_t>(number & 0xFF);
}

bool PropertyBag::readBoolean(const QString& name, bool defaultValue) const
{
    qint64 number = 0;
    const QVariant value = readProperty(name);
    if (!value.isValid() || !toNumber(value, number))
        return defaultValue;
    return number != 0;
}

std::uint32_t PropertyBag::readColour(const QString& name, std::uint32_t defaultValue) const
{
    const QVariant value = readProperty(name);
    if (!value.isValid())
        return defaultValue;
    if (value.typeId() == QMetaType::QColor) {
        // Red goes into the low byte: pure red gives 0x0000FF and pure blue 0xFF0000. Alpha is
        // dropped.
        const QColor color = value.value<QColor>();
        return static_cast<std::uint32_t>(color.red()) | (static_cast<std::uint32_t>(color.green()) << 8)
               | (static_cast<std::uint32_t>(color.blue()) << 16);
    }
    qint64 number = 0;
    if (!toNumber(value, number))
        return defaultValue;
    return static_cast<std::uint32_t>(number);
}

Picture PropertyBag::readPicture(const QString& name) const
{
    const QVariant value = readProperty(name);
    // Picture is a custom type without a constant in QMetaType::Type, so the meta types are
    // compared instead of the ids.
    if (value.metaType() == QMetaType::fromType<Picture>())
        return value.value<Picture>();
    if (value.typeId() == QMetaType::QImage)
        return Picture::fromBitmap(value.value<QImage>());
    if (value.typeId() == QMetaType::QString)
        return Picture::load(value.toString());
    return {};
}

QFont PropertyBag::readFont(const QString& name, const QFont& defaultValue) const
{
    const QVariant value = readProperty(name);
    if (value.typeId() == QMetaType::QFont)
        return value.value<QFont>();
    if (value.typeId() == QMetaType::QString) {
        QFont font;
        // Text that fromString rejects falls through to the default.
        if (font.fromString(value.toString()))
            return font;
    }
    return defaultValue;
}

bool PropertyBag::contains(const QString& name) const
{
    return indexOf(name) >= 0;
}

QStringList PropertyBag::names() const
{
    QStringList result;
    result.reserve(m_entries.size());
    for (const auto& entry : m_entries)
        result.append(entry.first);
    return result;
}

} // namespace korvale::platform::ui
