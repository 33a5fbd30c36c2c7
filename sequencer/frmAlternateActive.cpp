#include "sequencer/frmAlternateActive.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QScreen>

#include "platform/ui/AccessibleFactory.h"
#include "platform/ui/TwipsGeometry.h"

namespace korvale::sequencer {

namespace {
constexpr int kClientWidthTwips = 4260;
constexpr int kClientHeightTwips = 390;
constexpr int kRightMarginTwips = 1500;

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
        if (t == QAccessible::Name)
            return kNoticeText;
        return QAccessibleWidget::text(t);
    }

    static inline const QString kNoticeText = QStringLiteral("Alternate Configuration is Active!");
};

} // namespace

frmAlternateActive::frmAlternateActive(QWidget* parent)
    : QWidget(parent,
              Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::WindowDoesNotAcceptFocus)
{
    using platform::ui::TwipsGeometry;
    setObjectName(QStringLiteral("frmAlternateActive"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::red);
    setPalette(colours);
    setAutoFillBackground(true);
    setFixedSize(TwipsGeometry::toPixels(kClientWidthTwips), TwipsGeometry::toPixels(kClientHeightTwips));

    platform::ui::installAccessibleFactory<frmAlternateActive, AlternateNoticeAccessible>();

    lblAlternateWarning = new QLabel(AlternateNoticeAccessible::kNoticeText, this);
    lblAlternateWarning->setObjectName(QStringLiteral("lblAlternateWarning"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(12);
    font.setBold(true);
    lblAlternateWarning->setFont(font);
    QPalette text = lblAlternateWarning->palette();
    text.setColor(QPalette::WindowText, Qt::white);
    lblAlternateWarning->setPalette(text);
    lblAlternateWarning->setAttribute(Qt::WA_TranslucentBackground);
    TwipsGeometry::place(lblAlternateWarning, 60, 60, 4515, 315);

    tmrTopmost.setInterval(1000);
    connect(&tmrTopmost, &QTimer::timeout, this, &frmAlternateActive::tmrTopmost_Timer);
    tmrTopmost.start();
    Form_Load();
}

frmAlternateActive::~frmAlternateActive() = default;

void frmAlternateActive::Form_Load()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const int margin = platform::ui::TwipsGeometry::toPixels(kRightMarginTwips);
    move(area.x() + area.width() - width() - margin, area.y());
}

void frmAlternateActive::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void frmAlternateActive::tmrTopmost_Timer()
{
    // Windows that became top-most after us would otherwise cover the notice.
    if (isVisible())
        raise();
    ++m_topmostCount;
}

} // namespace korvale::sequencer
