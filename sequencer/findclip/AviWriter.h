#pragma once

#include <cstdint>
#include <vector>

namespace korvale::sequencer {

/// Writes small 8-bit paletted AVI clips, uncompressed or RLE8, as the animation control plays them.
class AviWriter final {
public:
    /// How the frames are stored.
    enum class Compression { None, Rle8 };

    /// One frame: width x height palette indices, top row first.
    using Frame = std::vector<std::uint8_t>;

    /// The bytes of an AVI file of frames; palette entries are 0xRRGGBB (at most 256).
    static std::vector<std::uint8_t> write(int width, int height, const std::vector<std::uint32_t>& palette,
                                           const std::vector<Frame>& frames, int microsecondsPerFrame,
                                           Compression compression);

    /// One frame RLE8-encoded: bottom row first, encoded and absolute runs, end-of-line codes and
    /// the end-of-bitmap code.
    static std::vector<std::uint8_t> encodeRle8(const Frame& frame, int width, int height);
};

} // namespace korvale::sequencer
