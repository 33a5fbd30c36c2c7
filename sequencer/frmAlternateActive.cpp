/*
 * Shows a small red strip with a fixed sentence near the top right of the primary screen. The
 * constructor does all the set-up, placing included, so the owner just shows the window and later
 * destroys it. From then on a one-second timer keeps raising it, and each showing is announced to
 * assistive technology as an alert.
 */
#include "sequencer/frmAlternateActive.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "dialogs/ControlTable.h"
#include "dialogs/WindowLook.h"
#include "platform/ui/AccessibleFactory.h"
#include "platform/ui/TwipsGeometry.h"

namespace korvale::sequencer {

namespace {
constexpr int kClientWidthTwips = 4260;
constexpr int kClientHeightTwips = 390;
constexpr int kRightMarginTwips = 1500;
constexpr const char* kNoticeText = "Alternate Configuration is Active!";

// The notice is an alert to assistive technology, named by its sentence, so a screen reader
// announces it as it appears.
class AlternateNoticeAccessible final : public QAccessibleWidget {
public:
    explicit AlternateNoticeAccessible(QWidget* notice)
        : QAccessibleWidget(notice, QAccessible::AlertMessage)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        // The name alone is replaced; other texts come from the widget as usual.
        if (t == QAccessible::Name)
            return QString::fromLatin1(kNoticeText);
        return QAccessibleWidget::text(t);
    }
};

} // namespace

frmAlternateActive::frmAlternateActive(QWidget* parent)
    : QWidget(parent,
              Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::WindowDoesNotAcceptFocus)
{
    using platform::ui::TwipsGeometry;
    setObjectName(QStringLiteral("frmAlternateActive"));
    // Together with the no-focus flag above and the policy below, this keeps the user's typing in
    // whatever window had it when the notice appears.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    dialogs::WindowLook::setBackground(this, Qt::red);
    setFixedSize(TwipsGeometry::toPixels(kClientWidthTwips), TwipsGeometry::toPixels(kClientHeightTwips));

    platform::ui::installAccessibleFactory<frmAlternateActive, AlternateNoticeAccessible>();

    using Kind = dialogs::ControlTable::Kind;
    // clang-format off
    const dialogs::ControlTable::Control controls[] = {
        // member                            kind         container caption       left top width height  more
        {KORVALE_MEMBER(lblAlternateWarning), Kind::Label, nullptr,  kNoticeText,  60,  60, 4515, 315,    {.textColour = 0xFFFFFF, .points = 12, .bold = true}},
    };
    // clang-format on
    dialogs::ControlTable::create(this, controls, dialogs::ControlTable::Naming::None);

    tmrTopmost.setInterval(1000);
    connect(&tmrTopmost, &QTimer::timeout, this, &frmAlternateActive::tmrTopmost_Timer);
    tmrTopmost.start();
    // Comes after setFixedSize(), because the position is worked out from the final width.
    Form_Load();
}

frmAlternateActive::~frmAlternateActive() = default;

void frmAlternateActive::Form_Load()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The whole screen is measured, task bar included. On a screen 1920 pixels wide starting at 0,
    // a strip of 284 with a margin of 100 would go to 1920 - 284 - 100 = 1536.
    const QRect area = screen->geometry();
    const int margin = platform::ui::TwipsGeometry::toPixels(kRightMarginTwips);
    move(area.x() + area.width() - width() - margin, area.y());
}

void frmAlternateActive::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Sent after the base class has handled the event, and again each time the notice is shown.
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void frmAlternateActive::tmrTopmost_Timer()
{
    // Windows that became top-most after us would otherwise cover the notice.
    if (isVisible())
        raise();
    // Counts each tick, whether or not the notice was visible and raised.
    ++m_topmostCount;
}

} // namespace korvale::sequencer
