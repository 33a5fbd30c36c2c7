// Draws the pending-test animation (a magnifying glass searching a page) and writes it as an
// RLE8 AVI clip: make_find_avi <output file>.

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>

#include "sequencer/findclip/AviWriter.h"

using namespace korvale;

namespace {

constexpr int kSize = 16;
constexpr int kFrames = 12;
constexpr int kMicrosecondsPerFrame = 100'000;

enum Colour : std::uint8_t { Background, Paper, PaperEdge, TextLine, Rim, Lens, Handle, Glint };

const std::vector<std::uint32_t> kPalette = {
    0xFFFFFF, // background, keyed out by the control
    0xF8F8F0, // paper
    0x808080, // paper edge
    0x5070B0, // text lines
    0x303030, // rim of the glass
    0xB8D8F8, // lens
    0x8B5A2B, // handle
    0xFEFEFE, // glint: just off the background colour, so the control does not key it out
};

sequencer::AviWriter::Frame drawFrame(int index)
{
    sequencer::AviWriter::Frame frame(kSize * kSize, Background);
    auto at = [&](int x, int y) -> std::uint8_t& { return frame[static_cast<std::size_t>(y) * kSize + x]; };

    // The page with its lines of text.
    for (int y = 1; y <= 14; ++y)
        for (int x = 2; x <= 11; ++x)
            at(x, y) = (x == 2 || x == 11 || y == 1 || y == 14) ? PaperEdge : Paper;
    for (int y = 3; y <= 12; y += 2)
        for (int x = 4; x <= (y % 4 == 1 ? 7 : 9); ++x)
            at(x, y) = TextLine;

    // The glass circles over the page.
    const double angle = 2 * std::numbers::pi * index / kFrames;
    const double cx = 7.0 + 2.0 * std::cos(angle);
    const double cy = 6.5 + 2.0 * std::sin(angle);
    const double lens = 3.0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const double dx = x + 0.5 - cx;
            const double dy = y + 0.5 - cy;
            const double distance = std::sqrt(dx * dx + dy * dy);
            if (distance <= lens - 0.9)
                at(x, y) = at(x, y) == TextLine ? TextLine : Lens;
            else if (distance <= lens + 0.3)
                at(x, y) = Rim;
            // The handle runs down and to the right from the rim.
            const double along = (dx + dy) / std::numbers::sqrt2;
            const double across = (dx - dy) / std::numbers::sqrt2;
            if (along > lens && along < lens + 4.0 && std::abs(across) < 0.9)
                at(x, y) = Handle;
        }
    }
    const int glintX = static_cast<int>(cx - 1.2);
    const int glintY = static_cast<int>(cy - 1.2);
    if (glintX >= 0 && glintX < kSize && glintY >= 0 && glintY < kSize)
        at(glintX, glintY) = Glint;
    return frame;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.avi>\n", argv[0]);
        return 2;
    }
    std::vector<sequencer::AviWriter::Frame> frames;
    for (int i = 0; i < kFrames; ++i)
        frames.push_back(drawFrame(i));
    const auto bytes = sequencer::AviWriter::write(kSize, kSize, kPalette, frames, kMicrosecondsPerFrame,
                                                   sequencer::AviWriter::Compression::Rle8);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return out ? 0 : 1;
}
