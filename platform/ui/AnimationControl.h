#pragma once

#include <memory>
#include <vector>

#include <QTimer>
#include <QWidget>

#include "platform/ui/AviClip.h"

namespace korvale::platform::ui {

/// The animation control: plays an AVI clip (uncompressed or RLE8) in a loop, centred in the
/// control; the colour of the first frame's top-left pixel shows the background through. Controls that open the same
/// unchanged file share its frames: the file is opened each time, and decoded again only when it is another file or has
/// changed.
class AnimationControl final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AnimationControl)

public:
    explicit AnimationControl(QWidget* parent = nullptr);
    ~AnimationControl() override;

    /// Opens a clip file; false when it cannot be read or is not a clip the control plays.
    bool open(const QString& fileName);
    /// Closes the clip; the control shows nothing.
    void close();
    /// Plays the open clip from its first frame, repeating for ever.
    void play();
    /// Stops on the frame shown.
    void stop();

    /// True while a clip is open.
    bool isOpen() const { return m_clip != nullptr; }
    /// True between play() and stop() or close().
    bool isPlaying() const { return m_playing; }
    /// The frame shown (0-based).
    int currentFrame() const { return m_current; }
    /// The open clip (an empty one while none is open).
    const AviClip& clip() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class SharedClip;

    void advance();
    const std::vector<QPixmap>& pixmaps() const;

    std::shared_ptr<const SharedClip> m_clip;
    QTimer m_timer;
    int m_current = 0;
    bool m_playing = false;
};

} // namespace korvale::platform::ui
