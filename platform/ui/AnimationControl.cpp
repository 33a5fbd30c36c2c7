#include "platform/ui/AnimationControl.h"

#include <algorithm>

#include <QBitmap>
#include <QPainter>

namespace platform::ui {

AnimationControl::AnimationControl(QWidget* parent)
    : QWidget(parent)
{
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &AnimationControl::advance);
}

AnimationControl::~AnimationControl() = default;

bool AnimationControl::open(const QString& fileName)
{
    close();
    if (!m_clip.load(fileName))
        return false;
    preparePixmaps();
    update();
    return true;
}

void AnimationControl::close()
{
    stop();
    m_clip.clear();
    m_pixmaps.clear();
    m_current = 0;
    update();
}

void AnimationControl::play()
{
    if (!isOpen())
        return;
    m_playing = true;
    m_current = 0;
    m_timer.setInterval(std::max(10, m_clip.microsecondsPerFrame() / 1000));
    // A hidden control keeps its playing state but spends no timer ticks.
    if (isVisible())
        m_timer.start();
    update();
}

void AnimationControl::stop()
{
    m_playing = false;
    m_timer.stop();
}

void AnimationControl::paintEvent(QPaintEvent*)
{
    if (m_pixmaps.empty())
        return;
    const QPixmap& pixmap = m_pixmaps.at(static_cast<std::size_t>(m_current));
    QPainter painter(this);
    painter.drawPixmap((width() - pixmap.width()) / 2, (height() - pixmap.height()) / 2, pixmap);
}

void AnimationControl::showEvent(QShowEvent*)
{
    if (m_playing)
        m_timer.start();
}

void AnimationControl::hideEvent(QHideEvent*)
{
    m_timer.stop();
}

void AnimationControl::advance()
{
    if (m_clip.frameCount() == 0)
        return;
    m_current = (m_current + 1) % m_clip.frameCount();
    update();
}

void AnimationControl::preparePixmaps()
{
    m_pixmaps.clear();
    if (!m_clip.isValid())
        return;
    const QRgb key = m_clip.frame(0).pixel(0, 0);
    for (int i = 0; i < m_clip.frameCount(); ++i) {
        QPixmap pixmap = QPixmap::fromImage(m_clip.frame(i));
        pixmap.setMask(QBitmap::fromImage(m_clip.frame(i).createMaskFromColor(key, Qt::MaskInColor)));
        m_pixmaps.push_back(pixmap);
    }
}

} // namespace platform::ui
