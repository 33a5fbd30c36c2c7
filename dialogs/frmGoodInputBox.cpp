/*
 * Asks one question in a small window: a wrapped prompt above a text box, with Cancel and OK
 * below. setPrompt and setMaxLength prepare it, and Form_Activate stacks the controls under the
 * prompt and fits the window, again at each activation. The answer stays in the window for the
 * caller to read after it hides: Tag holds the text and the hidden label CancelL holds "0" for OK
 * or "1" for cancelled. The hidden label TLength keeps the length limit, so that it can be applied
 * again later.
 */
#include "dialogs/frmGoodInputBox.h"

#include <cmath>
#include <initializer_list>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include "dialogs/ControlTable.h"
#include "dialogs/HoverCommandHost.h"
#include "dialogs/WindowLook.h"
#include "platform/ui/DialogFocus.h"
#include "platform/ui/TwipsGeometry.h"

namespace korvale::dialogs {

using platform::ui::TwipsGeometry;

namespace {

// In twips. The entry boxes run from 180 to 3255, which leaves 195 at the right.
constexpr int kClientWidth = 3450;
// Vertical space in twips between prompt, entry box and buttons, and below the buttons.
constexpr int kGap = 120;

} // namespace

// The entry boxes share one place and Text1 alone starts visible. CancelL starts as "1", so a
// window that is closed before OK is pressed reads as cancelled.
frmGoodInputBox::frmGoodInputBox(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                         | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmGoodInputBox"));
    setFont(WindowLook::tahoma());
    WindowLook::makeWhite(this);

    using Kind = ControlTable::Kind;
    // clang-format off
    const ControlTable::Control controls[] = {
        // member                         kind                container caption  left  top   width  height  more
        {KORVALE_MEMBER(lblCaption),      Kind::WrappedLabel, nullptr,  nullptr, 180,  120,  3075,  195},
        {KORVALE_MEMBER(Text1),           Kind::TextBox,      nullptr,  nullptr, 180,  1200, 3075,  345,    {.family = "Arial", .points = 9.75}},
        // The lists take the text box's place when the caller asks for a list.
        {KORVALE_MEMBER(comboCombo),      Kind::DropDown,     nullptr,  nullptr, 180,  1200, 3075,  315,    {.hidden = true, .editable = true}},
        {KORVALE_MEMBER(comboList),       Kind::DropDown,     nullptr,  nullptr, 180,  1200, 3075,  315,    {.hidden = true}},
        {KORVALE_MEMBER(comboSortedList), Kind::DropDown,     nullptr,  nullptr, 180,  1200, 3075,  315,    {.hidden = true}},
        {KORVALE_MEMBER(listMulti),       Kind::List,         nullptr,  nullptr, 180,  1200, 3075,  315,    {.hidden = true, .multiSelect = true}},
        {KORVALE_MEMBER(listMultiNonSel), Kind::List,         nullptr,  nullptr, 180,  1200, 3075,  315,    {.hidden = true}},
        {KORVALE_MEMBER(CancelL),         Kind::Label,        nullptr,  "1",     0,    0,    0,     0,      {.hidden = true}},
        {KORVALE_MEMBER(TLength),         Kind::Label,        nullptr,  nullptr, 0,    0,    0,     0,      {.hidden = true}},
        {KORVALE_MEMBER(cmdCancel),       Kind::Button,       nullptr,  "Cancel", 180, 1605, 1215,  375,    {.cancelButton = true}},
        {KORVALE_MEMBER(cmdOk),           Kind::Button,       nullptr,  "OK",    2040, 1605, 1215,  375,    {.defaultButton = true}},
    };
    // clang-format on
    ControlTable::create(this, controls, ControlTable::Naming::None);
    Text1->installEventFilter(this);

    HoverCommandHost::onClick(cmdOk, this, [this] { cmdOk_Click(); });
    HoverCommandHost::onClick(cmdCancel, this, [this] { cmdCancel_Click(); });

    // Entry box first, then Cancel, then OK.
    if (cmdCancel && cmdOk) {
        setTabOrder(Text1, cmdCancel);
        setTabOrder(cmdCancel, cmdOk);
    }

    // Loading selects the text mode.
    ReturnText = true;
    platform::ui::DialogFocus::install(this);
    // 1605 + 375 + 120 = 2100 twips fits the buttons where the table puts them; Form_Activate
    // replaces this height once the prompt is known.
    setFixedSize(TwipsGeometry::toPixels(kClientWidth), TwipsGeometry::toPixels(1605 + 375 + kGap));
}

frmGoodInputBox::~frmGoodInputBox() = default;

// The text must be set before the label is measured, and the layout must follow the measuring,
// since the controls below hang on the label's height.
void frmGoodInputBox::setPrompt(const QString& prompt)
{
    lblCaption->setText(prompt);
    // Whichever box asks, a screen reader reads it by the prompt above it.
    for (QWidget* entry :
         std::initializer_list<QWidget*>{Text1, comboCombo, comboList, comboSortedList, listMulti, listMultiNonSel})
        entry->setAccessibleName(prompt);
    lblCaption->setBuddy(Text1);
    // The label's height follows its wrapped text.
    const int pixels = std::max(lblCaption->heightForWidth(lblCaption->width()), lblCaption->fontMetrics().height());
    // Converts at 15 twips to a pixel: a prompt 39 pixels high becomes 585 twips. An empty prompt
    // still gets the height of one line.
    TwipsGeometry::setHeight(lblCaption, pixels * 15);
    Form_Activate();
}

void frmGoodInputBox::setMaxLength(int maxLength)
{
    TLength->setText(QString::number(maxLength));
    applyMaxLength();
}

// Text in TLength that is not a number reads as 0, which means no limit. With a limit of 8 and a
// 12-character text, the box's maximum becomes 12 and the property holds 8, which eventFilter
// enforces until the text fits.
void frmGoodInputBox::applyMaxLength()
{
    const int limit = TLength->text().toInt();
    // A limit restricts typing only: a longer text already in the box stays whole.
    const QString text = Text1->text();
    // QLineEdit cuts a text longer than its new maximum, hence the larger of the two. 32767 is
    // QLineEdit's own default.
    Text1->setMaxLength(limit > 0 ? std::max(limit, static_cast<int>(text.size())) : 32767);
    // The property exists just while the text is over the limit. Setting an invalid QVariant
    // removes it, and eventFilter relies on that in its isValid() tests.
    if (limit > 0 && text.size() > limit)
        Text1->setProperty("korvaleTypingLimit", limit);
    else
        Text1->setProperty("korvaleTypingLimit", QVariant());
}

// Can run repeatedly, because the positions are worked out afresh from the prompt label. A prompt
// 195 high at top 120 puts the entry boxes at 435, the buttons at 435 + 345 + 120 = 900, and makes
// the window 900 + 375 + 120 = 1395 twips high.
void frmGoodInputBox::Form_Activate()
{
    const QRect caption = TwipsGeometry::rect(lblCaption);
    const int top = caption.top() + caption.height() + kGap;
    for (QWidget* control : {static_cast<QWidget*>(Text1), static_cast<QWidget*>(comboCombo),
                             static_cast<QWidget*>(comboList), static_cast<QWidget*>(comboSortedList),
                             static_cast<QWidget*>(listMulti), static_cast<QWidget*>(listMultiNonSel)})
        TwipsGeometry::setTop(control, top);
    const QRect text = TwipsGeometry::rect(Text1);
    const int buttonTop = text.top() + text.height() + kGap;
    int buttonHeight = 375;
    for (QWidget* button : {cmdCancel, cmdOk}) {
        if (!button)
            continue;
        TwipsGeometry::setTop(button, buttonTop);
        buttonHeight = TwipsGeometry::rect(button).height();
    }
    // Applied again here so that a text placed in the box after setMaxLength is measured too.
    // setPrompt also comes through here before the window is shown, so the focus moves only when
    // the box is visible.
    if (ReturnText) {
        applyMaxLength();
        if (Text1->isVisible())
            Text1->setFocus(Qt::OtherFocusReason);
    }
    setFixedSize(TwipsGeometry::toPixels(kClientWidth), TwipsGeometry::toPixels(buttonTop + buttonHeight + kGap));
    // Takes off one override cursor, so the question is not asked under a busy cursor; with none
    // set it does nothing.
    QApplication::restoreOverrideCursor();
}

bool frmGoodInputBox::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        Form_Activate();
    return QDialog::event(event);
}

bool frmGoodInputBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Text1) {
        if (event->type() == QEvent::FocusIn) {
            // Typing replaces the whole text; the selection is set once the focus has settled.
            QTimer::singleShot(0, Text1, [box = Text1] { box->selectAll(); });
        } else if (event->type() == QEvent::KeyPress) {
            // Over a limit the default broke, only deleting is possible until the text fits.
            const QVariant limit = Text1->property("korvaleTypingLimit");
            const auto* key = static_cast<QKeyEvent*>(event);
            // Selected characters are not counted, since typing replaces them: with limit 8 and 12
            // characters, selecting 5 leaves 7 and the key passes. Backspace produces no printable
            // character, so it gets through.
            if (limit.isValid() && !key->text().isEmpty() && key->text().at(0).isPrint()
                && Text1->text().size() - Text1->selectedText().size() >= limit.toInt())
                return true;
            // Tested before the key takes effect, so the real maximum returns on a key press after
            // the one that shortened the text.
            if (limit.isValid() && Text1->text().size() <= limit.toInt())
                applyMaxLength();
        }
    }
    return QDialog::eventFilter(watched, event);
}

// CancelL is what tells an accepted empty text from a cancelled question, as Tag is empty in both
// cases.
void frmGoodInputBox::cmdOk_Click()
{
    CancelL->setText(QStringLiteral("0"));
    Tag = Text1->text();
    hide();
}

void frmGoodInputBox::cmdCancel_Click()
{
    CancelL->setText(QStringLiteral("1"));
    Tag.clear();
    hide();
}

void frmGoodInputBox::closeEvent(QCloseEvent* event)
{
    // The close box only hides the window: the question counts as cancelled.
    event->ignore();
    // CancelL and Tag are left as they are; CancelL is still "1" unless OK was pressed before.
    hide();
}

void frmGoodInputBox::reject()
{
    // Esc reaches the Cancel button through its extender; anything else that rejects hides the window.
    hide();
}

} // namespace korvale::dialogs
