/*
 * Asks the user a question in a modal QMessageBox and translates between the program's flag and
 * answer values and Qt's. A call to show first records the prompt, then either returns an answer
 * set in advance or builds the box, dresses its buttons and runs it. The pending answer and the
 * last prompt are shared by the whole process, so they carry over from one call to the next until
 * reset. After install, messages sent through platform::MessageBox take the same path.
 */
#include "platform/ui/MessageBoxQt.h"

#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QPolygon>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOption>

#include "platform/MessageBox.h"
#include "platform/ui/FontSetup.h"
#include "platform/ui/TwipsGeometry.h"

namespace korvale::platform::ui {

namespace {

std::optional<int>& nextAnswer()
{
    static std::optional<int> answer;
    return answer;
}

std::optional<MessageBoxQt::Prompt>& lastPromptSlot()
{
    static std::optional<MessageBoxQt::Prompt> prompt;
    return prompt;
}

QMessageBox::Icon iconOf(int flags)
{
    // The mask keeps bits 4 to 6, where the icon kind is held, so the button bits do not disturb
    // the match.
    switch (flags & 0x70) {
    case MessageBox::Critical:
        return QMessageBox::Critical;
    case MessageBox::Question:
        return QMessageBox::Question;
    case MessageBox::Exclamation:
        return QMessageBox::Warning;
    case MessageBox::Information:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// The windows' buttons: 1215 x 375 twips.
constexpr int kButtonWidthTwips = 1215;
constexpr int kButtonHeightTwips = 375;

// A message box's buttons drawn as the windows' hover buttons are: the style's bevel, and the focus
// as a dotted frame two pixels inside the edge, every other pixel inverted.
class WindowButtonStyle final : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        // Other elements and buttons without the focus go to the base style unchanged.
        if (element != CE_PushButton || !button || !(button->state & State_HasFocus)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        // The bevel keeps its look with the focus: the dotted frame alone shows it.
        QStyleOptionButton plain(*button);
        plain.state &= ~State_HasFocus;
        QProxyStyle::drawControl(element, &plain, painter, widget);
        drawDottedFrame(painter, button->rect.adjusted(2, 2, -2, -2));
    }

private:
    static void drawDottedFrame(QPainter* painter, const QRect& rect)
    {
        // Pixels whose x + y is even are taken: from a corner at (2, 2), the next dots along the
        // top are (4, 2) and (6, 2). The second loop leaves out the top and bottom rows, since a
        // corner drawn twice would be inverted back.
        QPolygon dots;
        for (int x = rect.left(); x <= rect.right(); ++x)
            for (int y : {rect.top(), rect.bottom()})
                if ((x + y) % 2 == 0)
                    dots << QPoint(x, y);
        for (int y = rect.top() + 1; y < rect.bottom(); ++y)
            for (int x : {rect.left(), rect.right()})
                if ((x + y) % 2 == 0)
                    dots << QPoint(x, y);
        painter->save();
        // XOR with white inverts what is underneath, so the dots show on light and dark bevels.
        painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter->setPen(QPen(Qt::white, 0));
        painter->drawPoints(dots);
        painter->restore();
    }
};

// Dresses a box in the windows' one look: their font, their white, their buttons.
void dressInWindowLook(QMessageBox& box)
{
    box.setFont(FontSetup::windowFont());
    QPalette white = box.palette();
    white.setColor(QPalette::Window, Qt::white);
    box.setPalette(white);
    box.setAutoFillBackground(true);
    // QWidget::setStyle does not take ownership, so the box is made the parent and deletes the
    // style with itself.
    auto* style = new WindowButtonStyle;
    style->setParent(&box);
    const QSize buttonSize(TwipsGeometry::toPixels(kButtonWidthTwips), TwipsGeometry::toPixels(kButtonHeightTwips));
    for (QAbstractButton* button : box.buttons()) {
        button->setStyle(style);
        button->setFont(FontSetup::windowFont());
        button->setIcon({}); // the windows' buttons are captions alone
        button->setMinimumSize(buttonSize);
        button->setFixedHeight(buttonSize.height());
    }
}

} // namespace

int MessageBoxQt::show(QWidget* parent, const QString& text, int flags, const QString& title)
{
    const QString caption = title.isEmpty() ? QString::fromStdString(MessageBox::defaultTitle()) : title;
    // Recorded before the pending answer is looked at, so lastPrompt also reports prompts that
    // were never shown.
    lastPromptSlot() = Prompt{text, flags, caption};
    // The exchange empties the slot, so one set answer serves one prompt and the next box is shown
    // again.
    if (auto answer = std::exchange(nextAnswer(), std::nullopt))
        return *answer;

    QMessageBox box(iconOf(flags), caption, text, QMessageBox::NoButton, parent);
    // The low three bits choose the buttons; a value other than YesNo or OkCancel gives OK alone.
    const int buttons = flags & 7;
    if (buttons == MessageBox::YesNo) {
        box.addButton(QMessageBox::Yes);
        box.addButton(QMessageBox::No);
    } else if (buttons == MessageBox::OkCancel) {
        box.addButton(QMessageBox::Ok);
        box.addButton(QMessageBox::Cancel);
    } else {
        box.addButton(QMessageBox::Ok);
    }
    // Must follow the addButton calls, because it styles just the buttons the box already has.
    dressInWindowLook(box);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return MessageBox::Yes;
    case QMessageBox::No:
        return MessageBox::No;
    case QMessageBox::Cancel:
        return MessageBox::Cancel;
    default:
        return MessageBox::Ok;
    }
}

void MessageBoxQt::install()
{
    // A string_view need not end in a null character, so the sizes are passed along. The parent is
    // whichever window is active when the message comes.
    MessageBox::setPresenter([](std::string_view text, int flags, std::string_view title) {
        return show(QApplication::activeWindow(), QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                    flags, QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
    });
}

void MessageBoxQt::setNextAnswer(int answer)
{
    nextAnswer() = answer;
}

std::optional<MessageBoxQt::Prompt> MessageBoxQt::lastPrompt()
{
    return lastPromptSlot();
}

void MessageBoxQt::reset()
{
    nextAnswer().reset();
    lastPromptSlot().reset();
}

} // namespace korvale::platform::ui
