#include "platform/ui/TextBoxFilter.h"

#include <algorithm>
#include <limits>

#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>

namespace korvale::platform::ui {

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Keys with control characters (Tab, Backspace, Delete, Enter, Esc, Ctrl+V) do their own work.
bool isTyping(const QKeyEvent& key)
{
    if (key.text().isEmpty() || (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    for (const QChar c : key.text())
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

// Checks the user's edits (typing, paste, drop, input methods); the text the program sets, which
// QLineEdit reports as not modified, passes as it is.
class EditValidator final : public QValidator {
public:
    EditValidator(QLineEdit* box, const TextBoxFilter* filter)
        : QValidator(box),
          m_box(box),
          m_filter(filter)
    {
    }

    State validate(QString& input, int& pos) const override
    {
        if (!m_box->isModified())
            return Acceptable;
        const QString kept = m_filter->kept(input);
        // Over the limit and longer than before: refused whole, as a typed character would be.
        const qsizetype limit = m_filter->typingLimit();
        if (limit > 0 && kept.size() > limit && kept.size() > m_filter->textBefore().size())
            return Invalid;
        if (kept != input) {
            qsizetype removedBefore = 0;
            for (qsizetype i = 0; i < pos && i < input.size(); ++i)
                removedBefore += isDigit(input.at(i)) ? 0 : 1;
            pos -= static_cast<int>(removedBefore);
            input = kept;
        }
        return Acceptable;
    }

private:
    QLineEdit* m_box;
    const TextBoxFilter* m_filter;
};

} // namespace

TextBoxFilter::TextBoxFilter(QLineEdit* box, Accept accept, int typingLimit)
    : QObject(box),
      m_box(box),
      m_accept(accept),
      m_limit(typingLimit),
      m_before(box->text())
{
    // The limit is ours: QLineEdit's would cut the program's text as well.
    box->setMaxLength(std::numeric_limits<int>::max());
    box->setValidator(new EditValidator(box, this));
    box->installEventFilter(this);
    connect(box, &QLineEdit::textChanged, this, [this](const QString& text) { m_before = text; });
}

TextBoxFilter* TextBoxFilter::attach(QLineEdit* box, Accept accept, int typingLimit)
{
    return box ? new TextBoxFilter(box, accept, typingLimit) : nullptr;
}

bool TextBoxFilter::accepts(const QString& typed) const
{
    if (m_accept == Accept::Anything)
        return true;
    return std::all_of(typed.begin(), typed.end(), isDigit);
}

QString TextBoxFilter::kept(const QString& edited) const
{
    if (m_accept == Accept::Anything)
        return edited;
    QString digits;
    for (const QChar c : edited)
        if (isDigit(c))
            digits += c;
    return digits;
}

bool TextBoxFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_box || event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!isTyping(*key))
        return false;
    // A refused character leaves the text and its selection as they were; the limit is the
    // validator's, which sees every way text comes in.
    return !accepts(key->text());
}

} // namespace korvale::platform::ui
