/*
 * Works out where a button's picture and caption go and breaks the caption into lines, from a copy
 * of the settings and without touching the control. CalcLayout first shrinks the client area by
 * the theme margins and the drop reservation, then aligns the picture, wraps and measures the
 * caption and aligns that too. If both share an alignment along the orientation's axis they are
 * joined into one block, and the theme margins and the down offset are added last. The caption
 * must be wrapped before it is placed, since its size depends on the breaks. The device context
 * serves only for measuring, and its font is put back afterwards.
 */
#include "hoverbutton/HoverCommandLayout.h"

#include <utility>

#include <QStringList>

#include "hoverbutton/Module1.h"
#include "platform/ui/DeviceContext.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/ScaleUnits.h"

namespace korvale::hoverbutton {

using platform::ui::DeviceContext;
using platform::ui::Gdi;
using platform::ui::ScaleUnits;

namespace {

const QString crlf = QStringLiteral("\r\n");
// A line may end after a space or a hyphen; the break character stays at the end of its line.
const QString wrapBreaks = QStringLiteral(" -");

// Both alignment enums count 1 start (left, top), 2 end (right, bottom), 3 centre (middle).
constexpr int alignStart = 1;
constexpr int alignEnd = 2;
constexpr int alignCentre = 3;

// The picture is centred with a truncated half, the caption with a rounded one.
enum class Halving { Truncate, Round };

int pixelsOf(int himetric)
{
    return ScaleUnits::roundHalfEven(ScaleUnits::himetricToPixels(himetric));
}

// The two ways differ on some odd values: 7 gives 3 truncated but 4 rounded, as 3.5 goes to the
// even neighbour, while 5 gives 2 both ways.
int half(int value, Halving halving)
{
    return halving == Halving::Truncate ? value / 2 : ScaleUnits::roundHalfEven(value / 2.0);
}

// Where an extent starts along one axis of length room, by an alignment; 0 for an unknown one.
int alignedStart(int align, int room, int extent, int margin, Halving halving)
{
    // With room 100, extent 30 and margin 3 the results are 3, 67 and 35. Centring ignores the
    // margin, and an extent larger than the room gives a negative start, so it overhangs both
    // ends.
    switch (align) {
    case alignStart:
        return margin;
    case alignEnd:
        return room - extent - margin;
    case alignCentre:
        return half(room - extent, halving);
    default:
        return 0;
    }
}

// Picture and caption that share an alignment along one axis form one block, picture first.
void joinBlock(int align, int room, int pictureExtent, int captionExtent, int spacing, int& picture, int& caption)
{
    // Both positions come in already aligned on their own. With room 100, picture 16, caption 40,
    // spacing 4 and margin 3: at the start the caption moves from 3 to 23, at the end the picture
    // moves from 81 to 37 with the caption at 57, and centred they land on 20 and 40.
    switch (align) {
    case alignStart:
        caption += pictureExtent + spacing;
        break;
    case alignEnd:
        picture -= captionExtent + spacing;
        break;
    case alignCentre:
        picture = half(room - (pictureExtent + spacing + captionExtent), Halving::Round);
        caption = picture + pictureExtent + spacing;
        break;
    default:
        break;
    }
}

} // namespace

HoverCommandLayout::HoverCommandLayout(Settings settings)
    : m_settings(std::move(settings))
{
}

HoverCommandLayout::Places HoverCommandLayout::CalcLayout(DeviceContext* hDC) const
{
    const Settings& s = m_settings;
    Places places;
    QPoint& P = places.PicturePos;
    QPoint& T = places.CaptionPos;

    const bool picture = !s.Picture.isNone();
    int W = s.ClientSize.width();
    int H = s.ClientSize.height();
    if (s.Themed) {
        W -= s.ContentMargins.left + s.ContentMargins.right;
        H -= s.ContentMargins.top + s.ContentMargins.bottom;
    }
    if (s.DropMenu)
        W -= DropReservation;

    // The caption's wrapping width. A room of 120 with border 1 and margin 3 leaves 112, and a 16
    // pixel picture beside the text with spacing 4 leaves 92. In vertical orientation the picture
    // takes no width. At zero or less, WrapText does not wrap.
    int F = W - 2 * (s.BorderWidth + s.Margin);
    if (picture && s.Orientation == HoverCommand::hcoHorizontal)
        F = ScaleUnits::roundHalfEven(F - (ScaleUnits::himetricToPixels(s.Picture.width()) + s.TextSpacing));

    const int m = s.BorderWidth + s.Margin;
    int pw = 0;
    int ph = 0;
    if (picture) {
        pw = pixelsOf(s.Picture.width());
        ph = pixelsOf(s.Picture.height());
        P.setY(alignedStart(s.AlignPictureV, H, ph, m, Halving::Truncate));
        P.setX(alignedStart(s.AlignPictureH, W, pw, m, Halving::Truncate));
    }

    places.WrappedCaption = WrapText(s.Caption, F, hDC, wrapBreaks);
    const QSize caption = MeasureText(hDC, places.WrappedCaption);
    const int cw = caption.width();
    const int ch = caption.height();
    T.setY(alignedStart(s.AlignTextV, H, ch, m, Halving::Round));
    T.setX(alignedStart(s.AlignTextH, W, cw, m, Halving::Round));

    if (picture) {
        // Only the axis of the orientation matters here. When the alignments on it differ, say
        // picture left and caption right, each part keeps its own place.
        if (s.Orientation == HoverCommand::hcoHorizontal && int(s.AlignTextH) == int(s.AlignPictureH))
            joinBlock(s.AlignTextH, W, pw, cw, s.TextSpacing, P.rx(), T.rx());
        else if (s.Orientation == HoverCommand::hcoVertical && int(s.AlignTextV) == int(s.AlignPictureV))
            joinBlock(s.AlignTextV, H, ph, ch, s.TextSpacing, P.ry(), T.ry());
    }

    // Alignment ran inside the content area, so its origin is added back to get control
    // coordinates.
    if (s.Themed) {
        P += QPoint(s.ContentMargins.left, s.ContentMargins.top);
        T += QPoint(s.ContentMargins.left, s.ContentMargins.top);
    }
    ApplyDownOffset(P);
    ApplyDownOffset(T);
    return places;
}

QString HoverCommandLayout::WrapText(const QString& Text, qint32 MaxWidth, DeviceContext* hDC,
                                     const QString& BreakChars) const
{
    if (!hDC || MaxWidth <= 0)
        return Text;
    const QFont previous = hDC->selectFont(m_settings.CaptionFont);

    // Positions are 1-based character positions in s, as the wrap rules count them.
    QString s = Module1::StripNulls(Text);
    qint32 lineStart = 1;
    qint32 lastBreak = 1;
    qint32 pos = NextBreak(1, s, wrapBreaks);
    while (pos != -1) {
        // The piece stops short of the break character, so a trailing space does not count towards
        // the width. A pos of 0 means no further break, and the rest of the text is measured.
        const QString piece = pos > 0 ? s.mid(lineStart - 1, pos - lineStart) : s.mid(lineStart - 1);
        // Example with room for five equal characters: in "aaa bbb ccc", "aaa" fits and "aaa bbb"
        // does not, so the break goes after position 4. The next line starts at 7, where "bbb ccc"
        // is again too wide, giving three lines.
        if (Gdi::textExtent(*hDC, piece).width() > MaxWidth) {
            const qint32 b = NextBreak(lastBreak, s, BreakChars);
            // The first word, or the only word since the last break, is too wide: it ends its line.
            if (b == pos || lastBreak == 1)
                lastBreak = pos;
            // lastBreak is 0 when a single word is too wide and no break follows it; it then stays
            // whole.
            if (lastBreak > 0)
                s = s.left(lastBreak) + crlf + s.mid(lastBreak);
            if (pos != 0) {
                // Steps over the inserted CR LF: pos is now the LF, and the new line starts just
                // after it.
                pos = lastBreak + 2;
                lineStart = pos + 1;
            }
        }
        if (pos <= 0) {
            pos = -1;
        } else {
            lastBreak = pos;
            pos = NextBreak(pos + 1, s, BreakChars);
        }
    }

    hDC->selectFont(previous);
    return s;
}

qint32 HoverCommandLayout::NextBreak(qint32 Start, const QString& Text, const QString& BreakChars)
{
    if (Text.isEmpty())
        return 0;
    const qint32 length = static_cast<qint32>(Text.size());
    // Starting from the length makes a break on the last character count as none, so no empty line
    // is added at the end: "ab cd" gives 3, "ab " gives 0.
    qint32 best = length;
    for (const QChar breakChar : BreakChars) {
        const qsizetype found = Start > length ? -1 : Text.indexOf(breakChar, qMax(Start, 1) - 1);
        const qint32 p = found < 0 ? 0 : static_cast<qint32>(found) + 1;
        if (p > 0 && p < best)
            best = p;
    }
    return best == length ? 0 : best;
}

QSize HoverCommandLayout::MeasureText(DeviceContext* hDC, const QString& Text) const
{
    if (!hDC || Text.isEmpty())
        return {0, 0};
    const QFont previous = hDC->selectFont(m_settings.CaptionFont);
    qint32 width = 0;
    qint32 height = 0;
    // The widest line sets the width and the heights add up: lines of 40 x 13 and 25 x 13 measure
    // 40 x 26.
    for (const QString& line : Text.split(crlf)) {
        const QSize extent = Gdi::textExtent(*hDC, line);
        width = Module1::MaxLong(width, extent.width());
        height += extent.height();
    }
    hDC->selectFont(previous);
    return {width, height};
}

void HoverCommandLayout::ApplyDownOffset(QPoint& Pos) const
{
    const Settings& s = m_settings;
    // A checked option or checkbox stays shifted after the pointer has gone, while a flat border
    // keeps its contents still in every state.
    if (s.MoveContentsOnDown && s.BorderStyle != HoverCommand::hcsFlatBorder
        && (s.MouseState == HoverCommand::hcdown || (s.Style != HoverCommand::hcButton && s.Value)))
        Pos += QPoint(1, 1);
}

} // namespace korvale::hoverbutton
