/*
 * Builds an AVI clip in memory. Each frame is stored first, bottom row first, either RLE8-coded or
 * as padded raw rows; the headers, frame chunks and index are then written around that data, since
 * the headers carry the size of the largest stored frame. Buffer appends bytes and nests chunks:
 * begin() leaves a gap for the size and end() fills it, so chunks have to be closed innermost
 * first.
 */
#include "sequencer/findclip/AviWriter.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace korvale::sequencer {

namespace {

class Buffer final {
public:
    void u8(std::uint8_t value) { m_bytes.push_back(value); }
    // Low byte first, as RIFF requires, whatever the host's byte order: 0x1234 goes out as 34 12.
    void u16(std::uint16_t value)
    {
        u8(static_cast<std::uint8_t>(value));
        u8(static_cast<std::uint8_t>(value >> 8));
    }
    void u32(std::uint32_t value)
    {
        u16(static_cast<std::uint16_t>(value));
        u16(static_cast<std::uint16_t>(value >> 16));
    }
    // Reads four characters from id, so a shorter name carries a trailing space, as "AVI " does.
    void fourCC(const char* id) { m_bytes.insert(m_bytes.end(), id, id + 4); }
    void bytes(const std::vector<std::uint8_t>& data) { m_bytes.insert(m_bytes.end(), data.begin(), data.end()); }

    /// Starts a chunk (or a list when listType is given); returns where its size goes.
    std::size_t begin(const char* id, const char* listType = nullptr)
    {
        fourCC(id);
        const std::size_t sizeAt = m_bytes.size();
        u32(0);
        if (listType)
            fourCC(listType);
        return sizeAt;
    }
    // Fills in the size of what follows the size field: with the field at 4 and 20 bytes written,
    // 20 - 4 - 4 = 12. A list's type counts towards its size.
    void end(std::size_t sizeAt)
    {
        const auto size = static_cast<std::uint32_t>(m_bytes.size() - sizeAt - 4);
        for (int i = 0; i < 4; ++i)
            m_bytes[sizeAt + i] = static_cast<std::uint8_t>(size >> (8 * i));
        // Chunks start at even offsets. The pad byte is left out of this chunk's own size, but an
        // enclosing list, closed later, counts it.
        if (size & 1)
            u8(0);
    }
    std::size_t size() const { return m_bytes.size(); }
    std::vector<std::uint8_t> take() { return std::move(m_bytes); }

private:
    std::vector<std::uint8_t> m_bytes;
};

int rowStride(int width)
{
    // Rounds up to a multiple of four, the row alignment of a DIB: 16 stays 16, 17 becomes 20.
    return (width + 3) & ~3;
}

} // namespace

// Takes each row from left to right as runs of three or more and stretches of literals: 5 5 5 5 7
// 8 becomes 04 05, 01 07, 01 08 and then the end code. The frame must hold width * height bytes,
// as rows are addressed by pointer.
std::vector<std::uint8_t> AviWriter::encodeRle8(const Frame& frame, int width, int height)
{
    std::vector<std::uint8_t> out;
    for (int row = height - 1; row >= 0; --row) {
        const std::uint8_t* line = frame.data() + static_cast<std::size_t>(row) * width;
        int x = 0;
        while (x < width) {
            int run = 1;
            while (x + run < width && run < 255 && line[x + run] == line[x])
                ++run;
            // A pair is left to the literals below, where it can join its neighbours instead of
            // breaking up an absolute run.
            if (run >= 3) {
                out.push_back(static_cast<std::uint8_t>(run));
                out.push_back(line[x]);
                x += run;
                continue;
            }
            // Gather literals until a run of three begins.
            int literal = 0;
            while (x + literal < width && literal < 255) {
                const int at = x + literal;
                // This cannot stop at the first pixel, since a run of three there was taken above;
                // so literal is at least 1 and x moves on.
                if (at + 2 < width && line[at] == line[at + 1] && line[at] == line[at + 2])
                    break;
                ++literal;
            }
            // After a zero byte the values 0, 1 and 2 mean end of line, end of bitmap and delta,
            // so an absolute run needs at least three pixels. One or two go out as runs of length
            // one.
            if (literal >= 3) {
                out.push_back(0);
                out.push_back(static_cast<std::uint8_t>(literal));
                out.insert(out.end(), line + x, line + x + literal);
                // Absolute runs are padded to an even length, and the pad is not counted: 1 2 3
                // becomes 00 03 01 02 03 00.
                if (literal & 1)
                    out.push_back(0);
            } else {
                for (int i = 0; i < literal; ++i) {
                    out.push_back(1);
                    out.push_back(line[x + i]);
                }
            }
            x += literal;
        }
        out.push_back(0);
        // Row 0, the top one, is written last and so gets the end-of-bitmap code in place of
        // end-of-line.
        out.push_back(row == 0 ? 1 : 0);
    }
    return out;
}

std::vector<std::uint8_t> AviWriter::write(int width, int height, const std::vector<std::uint32_t>& palette,
                                           const std::vector<Frame>& frames, int microsecondsPerFrame,
                                           Compression compression)
{
    const bool rle = compression == Compression::Rle8;
    std::vector<std::vector<std::uint8_t>> stored;
    for (const Frame& frame : frames) {
        if (rle) {
            stored.push_back(encodeRle8(frame, width, height));
        } else {
            // Zero-filled, so the padding at the end of each row needs no writing of its own.
            std::vector<std::uint8_t> dib(static_cast<std::size_t>(rowStride(width)) * height, 0);
            for (int row = 0; row < height; ++row)
                std::copy_n(frame.data() + static_cast<std::size_t>(row) * width, width,
                            dib.data() + static_cast<std::size_t>(height - 1 - row) * rowStride(width));
            stored.push_back(std::move(dib));
        }
    }
    std::size_t largest = 0;
    for (const auto& data : stored)
        largest = std::max(largest, data.size());
    const auto frameCount = static_cast<std::uint32_t>(frames.size());
    // Entries past 256 are dropped: an 8-bit pixel cannot refer to them.
    const auto colours = static_cast<std::uint32_t>(std::min<std::size_t>(palette.size(), 256));

    Buffer avi;
    const std::size_t riff = avi.begin("RIFF", "AVI ");
    const std::size_t hdrl = avi.begin("LIST", "hdrl");
    const std::size_t avih = avi.begin("avih");
    avi.u32(static_cast<std::uint32_t>(microsecondsPerFrame));
    avi.u32(0);    // max bytes per second
    avi.u32(0);    // padding granularity
    avi.u32(0x10); // has index
    avi.u32(frameCount);
    avi.u32(0); // initial frames
    avi.u32(1); // streams
    avi.u32(static_cast<std::uint32_t>(largest));
    avi.u32(static_cast<std::uint32_t>(width));
    avi.u32(static_cast<std::uint32_t>(height));
    for (int i = 0; i < 4; ++i)
        avi.u32(0);
    avi.end(avih);

    const std::size_t strl = avi.begin("LIST", "strl");
    const std::size_t strh = avi.begin("strh");
    avi.fourCC("vids");
    avi.u32(rle ? 1 : 0);                                      // handler
    avi.u32(0);                                                // flags
    avi.u16(0);                                                // priority
    avi.u16(0);                                                // language
    avi.u32(0);                                                // initial frames
    // Rate divided by scale is the frame rate: 100'000 microseconds per frame gives 1'000'000 /
    // 100'000 = 10 frames a second.
    avi.u32(static_cast<std::uint32_t>(microsecondsPerFrame)); // scale
    avi.u32(1'000'000);                                        // rate
    avi.u32(0);                                                // start
    avi.u32(frameCount);
    avi.u32(static_cast<std::uint32_t>(largest));
    avi.u32(0xFFFFFFFF); // quality
    avi.u32(0);          // sample size
    avi.u16(0);
    avi.u16(0);
    avi.u16(static_cast<std::uint16_t>(width));
    avi.u16(static_cast<std::uint16_t>(height));
    avi.end(strh);
    const std::size_t strf = avi.begin("strf");
    avi.u32(40);
    avi.u32(static_cast<std::uint32_t>(width));
    avi.u32(static_cast<std::uint32_t>(height));
    avi.u16(1);
    avi.u16(8);
    avi.u32(rle ? 1 : 0);
    avi.u32(rle ? 0 : static_cast<std::uint32_t>(rowStride(width) * height));
    avi.u32(0);
    avi.u32(0);
    avi.u32(colours);
    avi.u32(0);
    for (std::uint32_t i = 0; i < colours; ++i) {
        const std::uint32_t rgb = palette[i];
        // Palette entries are stored blue, green, red, zero: 0x5070B0 becomes B0 70 50 00.
        avi.u8(static_cast<std::uint8_t>(rgb));
        avi.u8(static_cast<std::uint8_t>(rgb >> 8));
        avi.u8(static_cast<std::uint8_t>(rgb >> 16));
        avi.u8(0);
    }
    avi.end(strf);
    avi.end(strl);
    avi.end(hdrl);

    const std::size_t movi = avi.begin("LIST", "movi");
    // Index offsets count from the list type "movi", which follows the four-byte size field, so
    // the first frame's offset is 4.
    const std::size_t moviStart = movi + 4;
    std::vector<std::uint32_t> offsets;
    const char* id = rle ? "00dc" : "00db";
    for (const auto& data : stored) {
        offsets.push_back(static_cast<std::uint32_t>(avi.size() - moviStart));
        const std::size_t chunk = avi.begin(id);
        avi.bytes(data);
        avi.end(chunk);
    }
    avi.end(movi);

    const std::size_t idx1 = avi.begin("idx1");
    for (std::size_t i = 0; i < stored.size(); ++i) {
        avi.fourCC(id);
        avi.u32(0x10); // key frame
        avi.u32(offsets[i]);
        // The data size alone, without the chunk's eight-byte header.
        avi.u32(static_cast<std::uint32_t>(stored[i].size()));
    }
    avi.end(idx1);
    avi.end(riff);
    return avi.take();
}

} // namespace korvale::sequencer
