/*
 * Shows a decoded clip as a timed loop of masked pixmaps. open() gets a SharedClip, play() sets
 * the interval and starts the timer, each tick moves m_current on through advance(), and
 * paintEvent() draws that frame. The playing flag is kept apart from the timer, so hiding and
 * showing the control pauses and resumes it. Controls share one decoded clip through shared
 * pointers, while a weak pointer remembers the last one decoded.
 */
#include "platform/ui/AnimationControl.h"

#include <algorithm>

#include <sys/stat.h>

#include <QBitmap>
#include <QFile>
#include <QPainter>

namespace korvale::platform::ui {

// A decoded clip with its pixmaps, made on first use.
class AnimationControl::SharedClip final {
public:
    // The clip of an open file: the one decoded last when the file is that one, unchanged.
    static std::shared_ptr<const SharedClip> open(const QString& fileName);

    const AviClip& clip() const { return m_clip; }
    const std::vector<QPixmap>& pixmaps() const;

private:
    // What tells a file apart from another, or from itself once rewritten.
    struct Identity {
        // Device and inode name the file; size and both times, compared down to the nanosecond,
        // reveal a rewrite in place.
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        timespec changed{};

        bool operator==(const Identity& other) const
        {
            return device == other.device && inode == other.inode && size == other.size
                   && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec
                   && changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
        }
    };

    AviClip m_clip;
    Identity m_identity;
    mutable std::vector<QPixmap> m_pixmaps;
};

std::shared_ptr<const AnimationControl::SharedClip> AnimationControl::SharedClip::open(const QString& fileName)
{
    // Held only while some control shows it: the last control closed, the frames go.
    static std::weak_ptr<const SharedClip> last;

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    // Asking the open descriptor rather than the path ties the identity to the very file read
    // below, even if the name is given to another file meanwhile.
    struct stat status {};
    if (::fstat(file.handle(), &status) != 0)
        return nullptr;
    const Identity identity{status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
    if (auto shared = last.lock(); shared && shared->m_identity == identity)
        return shared;

    auto decoded = std::make_shared<SharedClip>();
    if (!decoded->m_clip.loadFromData(file.readAll()))
        return nullptr;
    decoded->m_identity = identity;
    last = decoded;
    return decoded;
}

const std::vector<QPixmap>& AnimationControl::SharedClip::pixmaps() const
{
    if (!m_pixmaps.empty() || !m_clip.isValid())
        return m_pixmaps;
    // One key colour serves all frames, so a later frame with a different corner pixel still has
    // the same colour made transparent.
    const QRgb key = m_clip.frame(0).pixel(0, 0);
    for (int i = 0; i < m_clip.frameCount(); ++i) {
        QPixmap pixmap = QPixmap::fromImage(m_clip.frame(i));
        pixmap.setMask(QBitmap::fromImage(m_clip.frame(i).createMaskFromColor(key, Qt::MaskInColor)));
        m_pixmaps.push_back(pixmap);
    }
    return m_pixmaps;
}

AnimationControl::AnimationControl(QWidget* parent)
    : QWidget(parent)
{
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &AnimationControl::advance);
}

AnimationControl::~AnimationControl() = default;

bool AnimationControl::open(const QString& fileName)
{
    // Closing first means a failed open leaves the control empty, not showing the old clip.
    close();
    m_clip = SharedClip::open(fileName);
    if (!m_clip)
        return false;
    update();
    return true;
}

void AnimationControl::close()
{
    stop();
    m_clip.reset();
    m_current = 0;
    update();
}

const AviClip& AnimationControl::clip() const
{
    static const AviClip none;
    return m_clip ? m_clip->clip() : none;
}

void AnimationControl::play()
{
    if (!isOpen())
        return;
    m_playing = true;
    m_current = 0;
    // Microseconds become whole milliseconds, at least 10: 66,667 gives 66, and 5,000 gives 10
    // rather than 5.
    m_timer.setInterval(std::max(10, clip().microsecondsPerFrame() / 1000));
    // A hidden control keeps its playing state but spends no timer ticks.
    if (isVisible())
        m_timer.start();
    update();
}

void AnimationControl::stop()
{
    // The flag must go too, or the next showEvent would start the timer again.
    m_playing = false;
    m_timer.stop();
}

const std::vector<QPixmap>& AnimationControl::pixmaps() const
{
    static const std::vector<QPixmap> none;
    return m_clip ? m_clip->pixmaps() : none;
}

void AnimationControl::paintEvent(QPaintEvent*)
{
    const std::vector<QPixmap>& frames = pixmaps();
    if (frames.empty())
        return;
    // The index stays in range because advance() wraps it at the frame count and close() sets it
    // back to 0.
    const QPixmap& pixmap = frames.at(static_cast<std::size_t>(m_current));
    QPainter painter(this);
    // A clip larger than the control is cropped evenly: 120 pixels in a width of 100 start at -10.
    painter.drawPixmap((width() - pixmap.width()) / 2, (height() - pixmap.height()) / 2, pixmap);
}

void AnimationControl::showEvent(QShowEvent*)
{
    // Uses the interval play() set, also when play() was called while hidden, and goes on from the
    // frame last shown.
    if (m_playing)
        m_timer.start();
}

void AnimationControl::hideEvent(QHideEvent*)
{
    m_timer.stop();
}

void AnimationControl::advance()
{
    // No clip means a count of 0, which must not reach the modulo below.
    const int frames = clip().frameCount();
    if (frames == 0)
        return;
    m_current = (m_current + 1) % frames;
    update();
}

} // namespace korvale::platform::ui
