#pragma once

#include <vector>

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace korvale::platform::ui {

/// The video of an AVI file as the animation control plays it: the first video stream, its frames
/// uncompressed (8-bit with a palette, 16, 24 or 32 bits) or RLE8-compressed, decoded once.
class AviClip final {
public:
    /// Reads an AVI file; false (leaving an empty clip) when it is not one the control can play.
    bool load(const QString& fileName);
    /// Reads an AVI from memory, with the same rules as load().
    bool loadFromData(const QByteArray& data);
    /// Drops every frame.
    void clear();

    /// True when the clip holds at least one frame.
    bool isValid() const { return !m_frames.empty(); }
    /// The number of frames.
    int frameCount() const { return static_cast<int>(m_frames.size()); }
    /// The size of every frame in pixels.
    QSize frameSize() const { return m_size; }
    /// The time each frame is shown, in microseconds.
    int microsecondsPerFrame() const { return m_microsecondsPerFrame; }
    /// Frame index (0-based), as 32-bit RGB.
    const QImage& frame(int index) const { return m_frames.at(static_cast<std::size_t>(index)); }
    /// Why the last load failed.
    QString errorString() const { return m_error; }

private:
    bool fail(const QString& why);

    std::vector<QImage> m_frames;
    QSize m_size;
    int m_microsecondsPerFrame = 0;
    QString m_error;
};

} // namespace korvale::platform::ui
