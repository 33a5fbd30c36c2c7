#include "hoverbutton/HoverCommand.h"
#include "platform/ui/DeviceContext.h"
#include "tests/hoverbutton/HoverTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>

using Lumbra::HoverCommand;
using platform::ui::DeviceContext;
using platform::ui::Picture;
using namespace hovertest;

namespace {

Picture bitmapOf(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return Picture::fromBitmap(image);
}

class HoverCommandLayout : public testing::Test {
protected:
    HoverCommandLayout()
        : m_image(DeviceContext::createBitmap(200, 60))
        , m_dc(&m_image)
    {
    }

    HoverCommand& button() { return m_form.button(); }
    QString wrap(const QString& text, int maxWidth) { return button().WrapText(text, maxWidth, &m_dc, QStringLiteral(" -")); }
    void layout(QPoint& picture, QPoint& caption) { button().CalcLayout(&m_dc, picture, caption); }
    int lineHeight() const { return QFontMetrics(testFont()).height(); }

    ButtonForm m_form{bagFor(QSize(100, 25), {{QStringLiteral("Margin"), 0}, {QStringLiteral("BorderStyle"), 0}})};
    QImage m_image;
    DeviceContext m_dc;
};

} // namespace

TEST(HoverCommandWrap, nextBreakFindsTheFirstBreakCharacterButNeverTheLastCharacter)
{
    const QString breaks = QStringLiteral(" -");
    EXPECT_EQ(HoverCommand::NextBreak(1, QStringLiteral("ab cd-ef"), breaks), 3);
    EXPECT_EQ(HoverCommand::NextBreak(4, QStringLiteral("ab cd-ef"), breaks), 6);
    EXPECT_EQ(HoverCommand::NextBreak(7, QStringLiteral("ab cd-ef"), breaks), 0);
    EXPECT_EQ(HoverCommand::NextBreak(1, QStringLiteral("abc "), breaks), 0);
    EXPECT_EQ(HoverCommand::NextBreak(1, QString(), breaks), 0);
    EXPECT_EQ(HoverCommand::NextBreak(1, QStringLiteral(" abc"), breaks), 1);
}

TEST_F(HoverCommandLayout, wrapsTwoWordsAfterTheBlankThatStaysOnTheUpperLine)
{
    const int width = textWidth(QStringLiteral("Start")) + 2;
    EXPECT_EQ(wrap(QStringLiteral("Start tests"), width), QStringLiteral("Start \r\ntests"));
}

TEST_F(HoverCommandLayout, keepsAPieceExactlyAsWideAsTheFreeWidthOnItsLine)
{
    EXPECT_EQ(wrap(QStringLiteral("Run all"), textWidth(QStringLiteral("Run all"))), QStringLiteral("Run all"));
    EXPECT_EQ(wrap(QStringLiteral("Run all"), textWidth(QStringLiteral("Run all")) - 1), QStringLiteral("Run \r\nall"));
}

TEST_F(HoverCommandLayout, breaksAfterADash)
{
    const int width = textWidth(QStringLiteral("Auto-")) + 1;
    EXPECT_EQ(wrap(QStringLiteral("Auto-logon"), width), QStringLiteral("Auto-\r\nlogon"));
}

TEST_F(HoverCommandLayout, leavesAWordThatCannotBreakOnOneLine)
{
    EXPECT_EQ(wrap(QStringLiteral("Configuration"), 20), QStringLiteral("Configuration"));
    EXPECT_EQ(wrap(QStringLiteral(" Configuration"), 20), QStringLiteral(" Configuration"));
    EXPECT_EQ(wrap(QStringLiteral("Configuration "), 20), QStringLiteral("Configuration "));
}

TEST_F(HoverCommandLayout, wrapsEveryWordOntoItsOwnLineInANarrowWidth)
{
    EXPECT_EQ(wrap(QStringLiteral("Run the tests"), textWidth(QStringLiteral("tests"))),
              QStringLiteral("Run \r\nthe \r\ntests"));
}

TEST_F(HoverCommandLayout, returnsTheTextUnchangedWithoutRoomOrContext)
{
    EXPECT_EQ(wrap(QStringLiteral("Run the tests"), 0), QStringLiteral("Run the tests"));
    EXPECT_EQ(button().WrapText(QStringLiteral("Run the tests"), 10, nullptr, QStringLiteral(" -")),
              QStringLiteral("Run the tests"));
}

TEST_F(HoverCommandLayout, measuresTheWidestLineAndTheSumOfLineHeightsAmpersandsIncluded)
{
    const QSize size = button().MeasureText(&m_dc, QStringLiteral("&Go \r\nsomewhere"));
    EXPECT_EQ(size.width(), std::max(textWidth(QStringLiteral("&Go ")), textWidth(QStringLiteral("somewhere"))));
    EXPECT_EQ(size.height(), 2 * lineHeight());
    EXPECT_EQ(button().MeasureText(&m_dc, QString()), QSize(0, 0));
}

TEST_F(HoverCommandLayout, placesPictureAndCaptionAsOneCentredBlock)
{
    button().setCaption(QStringLiteral("Go"));
    button().setPicture(bitmapOf(16, 16));
    button().setAlignPictureH(HoverCommand::hcaCentre);
    button().setAlignTextH(HoverCommand::hcaCentre);
    button().setTextSpacing(3);
    const int cw = textWidth(QStringLiteral("Go"));

    QPoint picture;
    QPoint caption;
    layout(picture, caption);
    const int expectedPictureX = static_cast<int>(std::nearbyint((100 - (16 + 3 + cw)) / 2.0));
    EXPECT_EQ(picture.x(), expectedPictureX);
    EXPECT_EQ(caption.x(), expectedPictureX + 16 + 3);
    EXPECT_EQ(picture.y(), (25 - 16) / 2);
}

TEST_F(HoverCommandLayout, centresAFortyPixelCaptionBesideASixteenPixelPictureAtTwentyAndThirtyNine)
{
    // A caption exactly 40 pixels wide: the block (59) centred in 100 starts at 20.5, rounded to even.
    QString caption = QStringLiteral("i");
    while (textWidth(caption) < 40)
        caption += QLatin1Char('i');
    if (textWidth(caption) != 40)
        GTEST_SKIP() << "the test font has no run of 'i' exactly 40 pixels wide";
    button().setCaption(caption);
    button().setPicture(bitmapOf(16, 16));
    button().setAlignPictureH(HoverCommand::hcaCentre);
    button().setAlignTextH(HoverCommand::hcaCentre);
    button().setTextSpacing(3);

    QPoint picturePos;
    QPoint captionPos;
    layout(picturePos, captionPos);
    EXPECT_EQ(picturePos.x(), 20);
    EXPECT_EQ(captionPos.x(), 39);
}

TEST_F(HoverCommandLayout, centresTheCaptionOnTheWholeWidthWhenThePictureIsLeftAligned)
{
    button().setCaption(QStringLiteral("Go"));
    button().setPicture(bitmapOf(16, 16));
    button().setAlignPictureH(HoverCommand::hcaLeft);
    button().setAlignTextH(HoverCommand::hcaCentre);
    QPoint picture;
    QPoint caption;
    layout(picture, caption);
    EXPECT_EQ(picture.x(), 0);
    EXPECT_EQ(caption.x(), static_cast<int>(std::nearbyint((100 - textWidth(QStringLiteral("Go"))) / 2.0)));
}

TEST_F(HoverCommandLayout, stacksPictureAboveCaptionWhenVerticalAlignmentsAgree)
{
    button().setCaption(QStringLiteral("Go"));
    button().setPicture(bitmapOf(16, 16));
    button().setOrientation(HoverCommand::hcoVertical);
    button().resize(100, 60);
    QPoint picture;
    QPoint caption;
    layout(picture, caption);
    const int block = 16 + 3 + lineHeight();
    EXPECT_EQ(picture.y(), static_cast<int>(std::nearbyint((60 - block) / 2.0)));
    EXPECT_EQ(caption.y(), picture.y() + 16 + 3);
}

TEST_F(HoverCommandLayout, aDropMenuMovesTheCentredCaptionTenPixelsLeftWhateverItsWidth)
{
    button().setCaption(QStringLiteral("Go"));
    button().setAlignTextH(HoverCommand::hcaCentre);
    QPoint picture;
    QPoint plain;
    layout(picture, plain);
    for (const int arrowWidth : {12, 30}) {
        auto* menu = new Lumbra::cHovBtnDropMenu;
        menu->DropArrowWidth = arrowWidth;
        button().setDropMenu(menu);
        QPoint withMenu;
        layout(picture, withMenu);
        EXPECT_NEAR(withMenu.x(), plain.x() - 10, 1) << arrowWidth;
        EXPECT_EQ(withMenu.x(), static_cast<int>(std::nearbyint((80 - textWidth(QStringLiteral("Go"))) / 2.0)));
    }
}

TEST_F(HoverCommandLayout, anEmptyCaptionSitsAtHalfTheHeight)
{
    button().setCaption(QString());
    QPoint picture;
    QPoint caption;
    layout(picture, caption);
    EXPECT_EQ(caption.y(), 12); // 25 / 2 = 12.5, rounded to even
    EXPECT_TRUE(button().WrappedCaption().isEmpty());
}

TEST_F(HoverCommandLayout, aNegativeMarginStartsOutsideTheBorder)
{
    button().setBorderStyle(HoverCommand::hcsThinBorder);
    button().setMargin(-2);
    button().setPicture(bitmapOf(16, 16));
    button().setAlignPictureV(HoverCommand::hcaTop);
    QPoint picture;
    QPoint caption;
    layout(picture, caption);
    EXPECT_EQ(picture, QPoint(-1, -1));
}

TEST_F(HoverCommandLayout, wrapsTheCaptionToTheWidthLeftBesideThePicture)
{
    // Free width: 100 - 2 * 5 - (16 + 3) = 71 pixels.
    button().setMargin(5);
    button().setPicture(bitmapOf(16, 16));
    QString words = QStringLiteral("Go");
    while (textWidth(words + QStringLiteral(" Go")) <= 71)
        words += QStringLiteral(" Go");
    button().setCaption(words + QStringLiteral(" Go"));
    QPoint picture;
    QPoint caption;
    layout(picture, caption);
    EXPECT_EQ(button().WrappedCaption(), words + QStringLiteral(" \r\nGo"));
}

TEST_F(HoverCommandLayout, pressedContentsMoveOnePixelUnlessTheBorderIsFlat)
{
    button().setCaption(QStringLiteral("Go"));
    button().setPicture(bitmapOf(16, 16));
    QPoint picture;
    QPoint caption;
    layout(picture, caption);

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&button(), &press);
    ASSERT_EQ(button().MouseState(), HoverCommand::hcdown);
    QPoint downPicture;
    QPoint downCaption;
    layout(downPicture, downCaption);
    EXPECT_EQ(downPicture, picture + QPoint(1, 1));
    EXPECT_EQ(downCaption, caption + QPoint(1, 1));

    button().setBorderStyle(HoverCommand::hcsFlatBorder);
    layout(downPicture, downCaption);
    EXPECT_EQ(downPicture, picture);
}

TEST_F(HoverCommandLayout, aCheckedCheckBoxPlacesItsDownPicture)
{
    button().setStyleProperty(HoverCommand::hcCheckbox);
    button().setPicture(bitmapOf(16, 16));
    button().setDownPicture(bitmapOf(24, 20));
    button().setAlignPictureH(HoverCommand::hcaRight);
    button().setValue(true);
    QPoint picture;
    QPoint caption;
    layout(picture, caption);
    // Right aligned: W - pw - m, moved by the down offset of a checked box.
    EXPECT_EQ(picture.x(), 100 - 24 - 0 + 1);
    EXPECT_EQ(picture.y(), (25 - 20) / 2 + 1);
}
