/*
 * Turns the bytes of an AVI file into a list of RGB32 images. loadFromData() walks the nested RIFF
 * chunks with RiffReader, takes format and palette from the first usable video stream, collects
 * that stream's frame chunks and decodes them in file order, since an RLE8 frame may build on the
 * one before. Results stay in locals until the last frame has decoded, and failures go through
 * fail(), so a load leaves the clip either complete or empty.
 */
#include "platform/ui/AviClip.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>

#include <QFile>

namespace korvale::platform::ui {

namespace {

// These are the values of the compression field in the bitmap header that loadFromData() compares.
constexpr std::uint32_t kCompressionRgb = 0;
constexpr std::uint32_t kCompressionRle8 = 1;
// Animation clips are small; these bounds keep a damaged or hostile file from exhausting memory.
constexpr int kMaxDimension = 4096;
// Counts the pixels of all frames together. At 640 by 480, or 307,200 pixels a frame, 218 frames
// pass and 219 are refused.
constexpr qint64 kMaxDecodedPixels = 64 * 1024 * 1024;

// Byte offsets into the file data; end is one past the last byte.
struct Span {
    qsizetype begin = 0;
    qsizetype end = 0;
};

struct Chunk {
    QByteArray id;
    QByteArray listType; // for LIST and RIFF chunks
    Span body;           // the data (after the list type for lists)
};

// Reads little-endian fields from bytes it only borrows, so the byte array must outlive the
// reader.
class RiffReader final {
public:
    explicit RiffReader(const QByteArray& data)
        : m_data(data)
    {
    }

    // A field past the end of the data reads as 0. The bytes are widened before shifting because a
    // top byte of 128 or more would not fit a signed int.
    std::uint32_t u32(qsizetype at) const
    {
        if (at < 0 || at + 4 > m_data.size())
            return 0;
        const auto* p = reinterpret_cast<const unsigned char*>(m_data.constData() + at);
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    }
    std::uint16_t u16(qsizetype at) const
    {
        if (at < 0 || at + 2 > m_data.size())
            return 0;
        const auto* p = reinterpret_cast<const unsigned char*>(m_data.constData() + at);
        return static_cast<std::uint16_t>(p[0] | p[1] << 8);
    }
    std::int32_t i32(qsizetype at) const { return static_cast<std::int32_t>(u32(at)); }
    QByteArray fourCC(qsizetype at) const { return at + 4 <= m_data.size() ? m_data.mid(at, 4) : QByteArray(); }
    // Does no range check, unlike the readers above: callers compare the offset with the end of
    // their span first.
    const unsigned char* bytes(qsizetype at) const
    {
        return reinterpret_cast<const unsigned char*>(m_data.constData() + at);
    }

    /// The chunks inside span, each clipped to it.
    std::vector<Chunk> chunks(Span span) const
    {
        std::vector<Chunk> result;
        qsizetype at = span.begin;
        while (at + 8 <= span.end) {
            Chunk chunk;
            chunk.id = fourCC(at);
            // Held in 64 bits so that adding a size near 4 GiB to an offset cannot wrap where
            // qsizetype has 32 bits.
            const qint64 size = u32(at + 4);
            const qsizetype dataBegin = at + 8;
            const qsizetype dataEnd = static_cast<qsizetype>(std::min<qint64>(dataBegin + size, span.end));
            chunk.body = {dataBegin, dataEnd};
            // The list type is counted in the chunk's size, so only the start of the body moves;
            // the step to the next chunk still uses the full size.
            if ((chunk.id == "LIST" || chunk.id == "RIFF") && dataEnd - dataBegin >= 4) {
                chunk.listType = fourCC(dataBegin);
                chunk.body.begin = dataBegin + 4;
            }
            result.push_back(chunk);
            // Chunks start on even offsets: with data at 20 and a size of 5 the next header is at
            // 26. A size reaching beyond the span ends the walk, with the clipped chunk already
            // kept.
            const qint64 next = dataBegin + size + (size & 1);
            if (next <= at || next > span.end)
                break;
            at = static_cast<qsizetype>(next);
        }
        return result;
    }

private:
    const QByteArray& m_data;
};

struct VideoFormat {
    int width = 0;
    int height = 0; // positive
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = 0;
    QList<QRgb> palette;
};

// Pixel data may name an index the palette does not have, as when the file's table is cut short;
// such pixels come out black.
QRgb paletteColor(const QList<QRgb>& palette, int index)
{
    return index < palette.size() ? palette.at(index) : qRgb(0, 0, 0);
}

bool decodeUncompressed(const RiffReader& riff, Span body, const VideoFormat& format, QImage& image)
{
    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits take 15 bytes, and (120 + 31) /
    // 32 * 4 gives 16. This one length check covers the unchecked reads in the loops below.
    const qint64 stride = ((qint64(format.width) * format.bitCount + 31) / 32) * 4;
    if (body.end - body.begin < stride * format.height)
        return false;
    for (int row = 0; row < format.height; ++row) {
        // Without topDown the first stored row is the bottom one: of 240 rows, row 0 goes to y
        // 239.
        const int y = format.topDown ? row : format.height - 1 - row;
        const unsigned char* source = riff.bytes(body.begin + stride * row);
        auto* target = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < format.width; ++x) {
            switch (format.bitCount) {
            case 8:
                target[x] = paletteColor(format.palette, source[x]);
                break;
            case 16: {
                // Five bits each for red, green and blue, with the top bit unused. Scaling by 255
                // / 31 makes 31 a full 255 and 16 become 131.
                const int value = source[2 * x] | source[2 * x + 1] << 8;
                target[x] =
                    qRgb(((value >> 10) & 31) * 255 / 31, ((value >> 5) & 31) * 255 / 31, (value & 31) * 255 / 31);
                break;
            }
            case 24:
                target[x] = qRgb(source[3 * x + 2], source[3 * x + 1], source[3 * x]);
                break;
            // Only 32 bits is left here, as loadFromData() lets no other depth through; the fourth
            // byte is ignored.
            default:
                target[x] = qRgb(source[4 * x + 2], source[4 * x + 1], source[4 * x]);
                break;
            }
        }
    }
    return true;
}

// RLE8 frames may be deltas: pixels a frame does not reach keep the previous frame's index.
bool decodeRle8(const RiffReader& riff, Span body, const VideoFormat& format, std::vector<unsigned char>& indices)
{
    const int width = format.width;
    const int height = format.height;
    int x = 0;
    int y = 0; // counted from the bottom row, as the bitmap stores it
    auto put = [&](unsigned char value) {
        // Pixels outside the frame are dropped but still move x, so a run that is too long never
        // spills into the next row.
        if (x < width && y < height)
            indices[static_cast<std::size_t>(height - 1 - y) * width + x] = value;
        ++x;
    };
    qsizetype at = body.begin;
    while (at + 2 <= body.end) {
        const unsigned char count = *riff.bytes(at);
        const unsigned char value = *riff.bytes(at + 1);
        at += 2;
        // An encoded run: the bytes 3, 7 write three pixels of index 7. A count of 0 makes the
        // second byte an escape code instead.
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                put(value);
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            ++y;
            break;
        case 1: // end of bitmap
            return true;
        case 2: // delta
            if (at + 2 > body.end)
                return false;
            // Moves right and up without writing, which leaves the skipped pixels as the previous
            // frame had them.
            x += *riff.bytes(at);
            y += *riff.bytes(at + 1);
            at += 2;
            break;
        default: { // absolute run, padded to a whole word
            // Only the pixels must be present, not the padding byte: a run of 3 takes 4 bytes, and
            // if the last is missing the loop simply ends.
            if (at + value > body.end)
                return false;
            for (int i = 0; i < value; ++i)
                put(*riff.bytes(at + i));
            at += value + (value & 1);
            break;
        }
        }
        // y may equal height, since an end of line after the top row comes before the end of
        // bitmap; put() writes nothing there.
        if (y > height)
            return false;
    }
    return true;
}

} // namespace

bool AviClip::load(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot open %1").arg(fileName));
    return loadFromData(file.readAll());
}

void AviClip::clear()
{
    m_frames.clear();
    m_size = {};
    m_microsecondsPerFrame = 0;
}

// Clears before setting the reason and returns false, so callers can leave with one statement and
// no frames remain.
bool AviClip::fail(const QString& why)
{
    clear();
    m_error = why;
    return false;
}

bool AviClip::loadFromData(const QByteArray& data)
{
    clear();
    m_error.clear();
    const RiffReader riff(data);
    if (data.size() < 12 || riff.fourCC(0) != "RIFF" || riff.fourCC(8) != "AVI ")
        return fail(QStringLiteral("not an AVI file"));
    // The size field counts from byte 8. Taking the smaller end ignores bytes after the RIFF chunk
    // and lets a file cut short be read as far as it goes.
    const qsizetype riffEnd = static_cast<qsizetype>(std::min<qint64>(8 + qint64(riff.u32(4)), data.size()));

    int microsecondsPerFrame = 0;
    int videoStream = -1;
    VideoFormat format;
    std::uint32_t scale = 0;
    std::uint32_t rate = 0;
    Span movi{-1, -1};

    for (const Chunk& top : riff.chunks({12, riffEnd})) {
        if (top.id == "LIST" && top.listType == "hdrl") {
            int streamIndex = 0;
            for (const Chunk& header : riff.chunks(top.body)) {
                if (header.id == "avih" && header.body.end - header.body.begin >= 40) {
                    microsecondsPerFrame =
                        static_cast<int>(std::min<std::uint32_t>(riff.u32(header.body.begin), 10'000'000));
                } else if (header.id == "LIST" && header.listType == "strl") {
                    // Once a video stream is chosen, later ones are only counted. The count
                    // matters because frame chunks are named by stream number.
                    if (videoStream < 0) {
                        bool isVideo = false;
                        for (const Chunk& part : riff.chunks(header.body)) {
                            if (part.id == "strh" && part.body.end - part.body.begin >= 28) {
                                // The strf test below relies on this flag, so a format is accepted
                                // only after its stream's header. Scale and rate left by an
                                // earlier audio stream are overwritten here.
                                isVideo = riff.fourCC(part.body.begin) == "vids";
                                scale = riff.u32(part.body.begin + 20);
                                rate = riff.u32(part.body.begin + 24);
                            } else if (part.id == "strf" && isVideo && part.body.end - part.body.begin >= 40) {
                                const qsizetype bi = part.body.begin;
                                // A negative height means rows stored top first: -240 becomes 240
                                // rows with topDown set.
                                const std::int32_t height = riff.i32(bi + 8);
                                format.width = riff.i32(bi + 4);
                                format.height = height < 0 ? -height : height;
                                format.topDown = height < 0;
                                format.bitCount = riff.u16(bi + 14);
                                format.compression = riff.u32(bi + 16);
                                const std::uint32_t headerSize = riff.u32(bi);
                                std::uint32_t colors = riff.u32(bi + 32);
                                // Zero stands for a full table, so 8 bits give 256 entries. The
                                // depth test also keeps the shift small.
                                if (colors == 0 && format.bitCount <= 8)
                                    colors = 1u << format.bitCount;
                                colors = std::min<std::uint32_t>(colors, 256);
                                for (std::uint32_t i = 0; i < colors; ++i) {
                                    // The table begins after the header's own stated length, which
                                    // may be more than 40 bytes; it is worked out in 64 bits so
                                    // that a huge length fails the bounds test instead of
                                    // wrapping.
                                    const qint64 entry = qint64(bi) + headerSize + 4 * qint64(i);
                                    if (entry + 4 > part.body.end)
                                        break;
                                    const unsigned char* c = riff.bytes(static_cast<qsizetype>(entry));
                                    format.palette.append(qRgb(c[2], c[1], c[0]));
                                }
                                videoStream = streamIndex;
                            }
                        }
                    }
                    ++streamIndex;
                }
            }
        } else if (top.id == "LIST" && top.listType == "movi" && movi.begin < 0) {
            movi = top.body;
        }
    }

    if (videoStream < 0)
        return fail(QStringLiteral("no video stream"));
    if (format.width <= 0 || format.height <= 0 || format.width > kMaxDimension || format.height > kMaxDimension)
        return fail(QStringLiteral("unusable frame size"));
    // RLE8 counts its rows from the bottom, so a top-down clip is not accepted in that form.
    const bool rle8 = format.compression == kCompressionRle8 && format.bitCount == 8 && !format.topDown;
    const bool plain =
        format.compression == kCompressionRgb
        && (format.bitCount == 8 || format.bitCount == 16 || format.bitCount == 24 || format.bitCount == 32);
    if (!rle8 && !plain)
        return fail(QStringLiteral("neither uncompressed nor RLE8"));
    if (movi.begin < 0)
        return fail(QStringLiteral("no frames"));

    // Falls back on the stream's own timing when the main header gives none: scale 1 and rate 25
    // make 40,000 microseconds. If that gives nothing either, about 15 frames a second is used.
    if (microsecondsPerFrame <= 0 && rate > 0)
        microsecondsPerFrame = static_cast<int>(std::min<qint64>(qint64(scale) * 1'000'000 / rate, 10'000'000));
    if (microsecondsPerFrame <= 0)
        microsecondsPerFrame = 66'667;

    char prefix[3];
    std::snprintf(prefix, sizeof prefix, "%02d", videoStream % 100);
    // Stream 1 gives "01db" and "01dc". Both names are taken whatever the format, because the
    // stream header decides how a frame is decoded.
    const QByteArray uncompressedId = QByteArray(prefix) + "db";
    const QByteArray compressedId = QByteArray(prefix) + "dc";

    std::vector<Chunk> frames;
    // Frames may sit in 'rec ' lists inside movi; walk them in file order.
    std::function<void(Span)> collect = [&](Span span) {
        for (const Chunk& chunk : riff.chunks(span)) {
            if (chunk.id == "LIST")
                collect(chunk.body);
            else if (chunk.id == uncompressedId || chunk.id == compressedId)
                frames.push_back(chunk);
        }
    };
    collect(movi);
    if (frames.empty())
        return fail(QStringLiteral("no frames"));
    // Checked before the decoding loop, as a chunk of a few bytes still costs a whole image.
    if (qint64(frames.size()) * format.width * format.height > kMaxDecodedPixels)
        return fail(QStringLiteral("clip too large"));

    // Carried from frame to frame for RLE8. It starts at index 0 and the picture below in that
    // index's colour, so an empty first chunk looks the same as an untouched frame.
    std::vector<unsigned char> indices(static_cast<std::size_t>(format.width) * format.height, 0);
    QImage current(format.width, format.height, QImage::Format_RGB32);
    current.fill(rle8 ? paletteColor(format.palette, 0) : qRgb(0, 0, 0));
    std::vector<QImage> decoded;
    decoded.reserve(frames.size());
    for (const Chunk& chunk : frames) {
        // An empty chunk repeats the previous frame.
        if (chunk.body.end > chunk.body.begin) {
            if (rle8) {
                if (!decodeRle8(riff, chunk.body, format, indices))
                    return fail(QStringLiteral("damaged RLE8 frame"));
                // A new image for each frame leaves those already in the list alone. Repeated
                // frames cost little, as QImage copies share their pixels until one is written.
                QImage image(format.width, format.height, QImage::Format_RGB32);
                for (int y = 0; y < format.height; ++y) {
                    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                    for (int x = 0; x < format.width; ++x)
                        line[x] = paletteColor(format.palette, indices[static_cast<std::size_t>(y) * format.width + x]);
                }
                current = image;
            } else {
                QImage image(format.width, format.height, QImage::Format_RGB32);
                if (!decodeUncompressed(riff, chunk.body, format, image))
                    return fail(QStringLiteral("short uncompressed frame"));
                current = image;
            }
        }
        decoded.push_back(current);
    }

    // Reached only when every frame has decoded, so the members never hold part of a clip.
    m_frames = std::move(decoded);
    m_size = QSize(format.width, format.height);
    m_microsecondsPerFrame = microsecondsPerFrame;
    return true;
}

} // namespace korvale::platform::ui
