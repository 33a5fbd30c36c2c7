#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/ui/Picture.h"
#include "platform/ui/korvale_hosting_export.h"

namespace korvale::platform::ui {

/// A control's stored property set: named values, names matched without regard to case and kept
/// in the order first written. Writing a value equal to its default leaves it out.
class KORVALE_HOSTING_EXPORT PropertyBag final {
public:
    PropertyBag() = default;
    /// A bag holding the given entries, in order.
    PropertyBag(std::initializer_list<std::pair<QString, QVariant>> entries);

    /// ReadProperty: the stored value under a name, or the default when the bag lacks it.
    QVariant readProperty(const QString& name, const QVariant& defaultValue = {}) const;
    /// WriteProperty: stores the value unless it equals the default (an invalid default never does).
    void writeProperty(const QString& name, const QVariant& value, const QVariant& defaultValue = {});

    /// Text: stored text, or a number in its decimal form.
    QString readText(const QString& name, const QString& defaultValue) const;
    /// A whole number: a stored number, a Boolean (True is -1) or a text as Val reads it.
    std::int32_t readLong(const QString& name, std::int32_t defaultValue) const;
    /// A byte: a whole number taken modulo 256.
    std::uint8_t readByte(const QString& name, std::uint8_t defaultValue) const;
    /// A Boolean: a stored Boolean, a non-zero number, or "True"/"False" and numeric text.
    bool readBoolean(const QString& name, bool defaultValue) const;
    /// A colour (OLE_COLOR): a stored number, a QColor, or text such as "&H8000000F&" or decimal.
    std::uint32_t readColour(const QString& name, std::uint32_t defaultValue) const;
    /// A picture: a stored picture, an image (a bitmap) or a file name; no picture when absent.
    Picture readPicture(const QString& name) const;
    /// A font: a stored font or its QFont::toString() text.
    QFont readFont(const QString& name, const QFont& defaultValue) const;

    /// True when the bag holds a value under the name.
    bool contains(const QString& name) const;
    /// Names in the order first written, spelled as first written.
    QStringList names() const;
    /// Number of entries.
    qsizetype count() const { return m_entries.size(); }

private:
    qsizetype indexOf(const QString& name) const;

    QList<std::pair<QString, QVariant>> m_entries;
};

} // namespace korvale::platform::ui
