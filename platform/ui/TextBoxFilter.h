#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

namespace korvale::platform::ui {

/// The typing rules of a Windows edit box on a QLineEdit. Its typing limit holds for what the user
/// types, pastes or drops, while text the program sets stays whole (QLineEdit's own maximum length
/// cuts that too); a box for a number takes digits only, from every way text comes in, and every
/// key that moves, deletes or leaves the box still works.
class TextBoxFilter final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextBoxFilter)

public:
    enum class Accept { Anything, Digits };

    /// Windows' typing limit of an edit box that sets none.
    static constexpr int DefaultTypingLimit = 32767;

    /// Gives box the rules; the filter lives as the box's child.
    static TextBoxFilter* attach(QLineEdit* box, Accept accept, int typingLimit = DefaultTypingLimit);

    /// Whether typed text may go in: digits only for a number box.
    bool accepts(const QString& typed) const;
    /// What an edit of the user's leaves: its digits for a number box.
    QString kept(const QString& edited) const;
    /// The box's text before the edit being checked.
    const QString& textBefore() const { return m_before; }
    int typingLimit() const { return m_limit; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TextBoxFilter(QLineEdit* box, Accept accept, int typingLimit);

    QLineEdit* m_box;
    Accept m_accept;
    int m_limit;
    QString m_before;
};

} // namespace korvale::platform::ui
