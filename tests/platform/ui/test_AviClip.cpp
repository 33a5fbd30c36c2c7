// The animation clip reader and player: the project's own clip, uncompressed and RLE8 clips the
// writer makes, delta frames, and files that are no clip.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "platform/ui/AnimationControl.h"
#include "platform/ui/AviClip.h"
#include "sequencer/findclip/AviWriter.h"
#include "tests/support/TempPrefix.h"

using namespace korvale;

using platform::ui::AnimationControl;

void PrintTo(sequencer::AviWriter::Compression compression, std::ostream* out)
{
    *out << (compression == sequencer::AviWriter::Compression::None ? "uncompressed" : "RLE8");
}

using platform::ui::AviClip;

namespace {

// Colours are written as 0xRRGGBB without alpha; frames hold indexes into this list.
const std::vector<std::uint32_t> kPalette = {0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF};

// Frames of 5 x 3 pixels whose content moves with the frame number; the odd width exercises row padding.
std::vector<sequencer::AviWriter::Frame> movingFrames()
{
    std::vector<sequencer::AviWriter::Frame> frames;
    for (int f = 0; f < 3; ++f) {
        sequencer::AviWriter::Frame frame(15, 0);
        // Pixel i of frame f gets index (i + f) % 4: frame 0 starts 0 1 2 3 0 and frame 1 starts 1
        // 2 3 0 1. Neighbouring frames therefore differ in every pixel, and a mixed-up frame or
        // row shows.
        for (int i = 0; i < 15; ++i)
            frame[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i + f) % 4);
        frames.push_back(frame);
    }
    return frames;
}

QByteArray bytesOf(const std::vector<std::uint8_t>& data)
{
    // This constructor copies the bytes, so the result may outlive a temporary vector.
    return QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
}

QRgb colourOf(std::uint8_t index)
{
    // Adds full opacity, because pixel() returns the alpha as well: index 3 becomes 0xFF0000FF.
    return 0xFF000000 | kPalette[index];
}

class AviClipRoundTrip : public testing::TestWithParam<sequencer::AviWriter::Compression> {};

TEST_P(AviClipRoundTrip, givesBackEveryFrameAsWritten)
{
    // Kept apart from the file, so the decoded pixels are compared with the input and not with
    // another decoding.
    const auto frames = movingFrames();
    AviClip clip;
    ASSERT_TRUE(clip.loadFromData(bytesOf(sequencer::AviWriter::write(5, 3, kPalette, frames, 50'000, GetParam()))))
        << clip.errorString().toStdString();
    ASSERT_EQ(clip.frameCount(), 3);
    EXPECT_EQ(clip.frameSize(), QSize(5, 3));
    EXPECT_EQ(clip.microsecondsPerFrame(), 50'000);
    // Pixel (x, y) is element y * 5 + x, with the top row first; (2, 1) is element 7. AVI bitmaps
    // are normally stored bottom row first, so a clip read upside down fails here.
    for (int f = 0; f < 3; ++f)
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(clip.frame(f).pixel(x, y),
                          colourOf(frames[static_cast<std::size_t>(f)][static_cast<std::size_t>(y * 5 + x)]))
                    << "frame " << f << " at " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Compressions, AviClipRoundTrip,
                         testing::Values(sequencer::AviWriter::Compression::None,
                                         sequencer::AviWriter::Compression::Rle8),
                         [](const testing::TestParamInfo<sequencer::AviWriter::Compression>& caseInfo) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names.
                             return caseInfo.param == sequencer::AviWriter::Compression::None ? "uncompressed" : "rle8";
                         });

TEST(AviClip, rle8DeltaFramesKeepThePixelsTheyDoNotReach)
{
    // A single 4 x 2 frame filled with index 1, so any pixel of another colour later on comes from
    // the delta.
    const std::vector<sequencer::AviWriter::Frame> frames = {sequencer::AviWriter::Frame(4 * 2, 1)};
    std::vector<std::uint8_t> file =
        sequencer::AviWriter::write(4, 2, kPalette, frames, 100'000, sequencer::AviWriter::Compression::Rle8);
    // Makes sure that an unpatched clip of this size loads before the patched one is tried.
    AviClip full;
    ASSERT_TRUE(full.loadFromData(bytesOf(file)));

    // A second frame: skip two pixels right, paint one, end of bitmap.
    const std::vector<std::uint8_t> delta = {0, 2, 2, 0, 1, 3, 0, 1};
    std::vector<std::uint8_t> twoFrames = sequencer::AviWriter::write(4, 2, kPalette, {frames[0], frames[0]}, 100'000,
                                                                      sequencer::AviWriter::Compression::Rle8);
    // Replace the second frame's chunk (the last "00dc" before idx1) by the delta frame.
    const std::string bytes(twoFrames.begin(), twoFrames.end());
    // Searches backwards from idx1, because the index after it repeats the "00dc" tags for its own
    // entries.
    const auto second = bytes.rfind("00dc", bytes.find("idx1"));
    ASSERT_NE(second, std::string::npos);
    // Reads just the lowest byte of the four-byte size, which is enough for a frame as small as 4
    // x 2.
    const std::uint32_t oldSize = static_cast<std::uint8_t>(bytes[second + 4]);
    std::string patched = bytes.substr(0, second + 4);
    // The size is stored lowest byte first. The delta has 8 bytes, an even number, so no padding
    // byte has to follow it.
    patched += std::string{static_cast<char>(delta.size()), 0, 0, 0};
    patched += std::string(delta.begin(), delta.end());
    // Skips the old tag and size (8 bytes), the old data, and the padding byte that follows data
    // of odd length.
    patched += bytes.substr(second + 8 + oldSize + (oldSize & 1));
    // The RIFF and movi sizes are not adjusted; the reader clips chunks to what is there.
    AviClip clip;
    ASSERT_TRUE(clip.loadFromData(QByteArray::fromStdString(patched))) << clip.errorString().toStdString();
    ASSERT_EQ(clip.frameCount(), 2);
    // Bottom row (stored first), x = 2 is painted; everything else stays as in frame one.
    EXPECT_EQ(clip.frame(1).pixel(2, 1), colourOf(3));
    // The delta jumps over this pixel and never reaches the top row checked below, so both keep
    // index 1 from frame one.
    EXPECT_EQ(clip.frame(1).pixel(1, 1), colourOf(1));
    EXPECT_EQ(clip.frame(1).pixel(2, 0), colourOf(1));
}

TEST(AviClip, theProjectsFindClipIsAnRle8LoopOfTwelveFrames)
{
    AviClip clip;
    ASSERT_TRUE(clip.load(QString::fromStdString((testsupport::binDir() / "Find.avi").string())))
        << clip.errorString().toStdString();
    EXPECT_EQ(clip.frameCount(), 12);
    EXPECT_EQ(clip.frameSize(), QSize(16, 16));
    // Guards against a clip that has the right number of frames but shows the same picture
    // throughout.
    EXPECT_NE(clip.frame(0), clip.frame(3));
}

TEST(AviClip, refusesWhatIsNoPlayableClip)
{
    const auto good =
        sequencer::AviWriter::write(5, 3, kPalette, movingFrames(), 50'000, sequencer::AviWriter::Compression::Rle8);
    const QByteArray whole = bytesOf(good);
    AviClip clip;
    EXPECT_FALSE(clip.loadFromData(QByteArray()));
    // A proper RIFF header of another kind. The length is given because the text contains zero
    // bytes, at which it would otherwise end.
    EXPECT_FALSE(clip.loadFromData(QByteArray("RIFF\x04\x00\x00\x00WAVE", 12)));
    EXPECT_FALSE(clip.loadFromData(whole.left(200))); // header without frames
    QByteArray otherCodec = whole;
    // The chunk's tag and size take 8 bytes, and biCompression lies 16 bytes into the bitmap
    // header behind them. Changing its first byte names a format that is neither uncompressed nor
    // RLE8.
    const qsizetype strf = otherCodec.indexOf("strf");
    otherCodec[strf + 8 + 16] = 'M'; // biCompression of the stream format
    EXPECT_FALSE(clip.loadFromData(otherCodec));
    // None of the refused inputs may leave the clip looking usable.
    EXPECT_FALSE(clip.isValid());
    EXPECT_FALSE(clip.load(QStringLiteral("/nonexistent/Find.avi")));
}

TEST(AnimationControl, playsTheClipInALoopOnlyWhileShown)
{
    AnimationControl control;
    control.resize(17, 17);
    // A failed open must not keep the same control from opening a good file next.
    EXPECT_FALSE(control.open(QStringLiteral("/nonexistent/Find.avi")));
    ASSERT_TRUE(control.open(QString::fromStdString((testsupport::binDir() / "Find.avi").string())));
    control.show();
    control.play();
    EXPECT_TRUE(control.isPlaying());
    // Ends the loop below after five seconds if playback stands still, so the test fails instead
    // of hanging.
    QDeadlineTimer deadline(5000);
    int frames = 0;
    int last = control.currentFrame();
    // Counts changes of the frame, not passes of the loop. The clip has 12 frames, so 13 changes
    // are possible only if it starts over. Events are handled by hand, as no event loop runs here.
    while (frames < 13 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (control.currentFrame() != last) {
            last = control.currentFrame();
            ++frames;
        }
        QThread::msleep(2);
    }
    EXPECT_GE(frames, 13) << "the clip did not loop";
    control.hide();
    const int hiddenAt = control.currentFrame();
    // Lets time pass and then handles pending events, so that a step still due after hiding would
    // show up in the next check.
    QThread::msleep(250);
    QCoreApplication::processEvents();
    EXPECT_EQ(control.currentFrame(), hiddenAt);
    // Hiding only holds the picture still; the control goes on counting as playing until it is
    // closed.
    EXPECT_TRUE(control.isPlaying());
    control.close();
    EXPECT_FALSE(control.isOpen());
    EXPECT_FALSE(control.isPlaying());
}

TEST(AnimationControl, sharesTheFramesOfAnUnchangedFileAndReadsAChangedOneAgain)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("clip.avi"));
    // Writes a clip with the wanted number of frames to the same path and returns true only if
    // every byte was written. The QFile closes when the lambda returns, so the next open sees the
    // complete file.
    const auto write = [&path](int frameCount) {
        std::vector<sequencer::AviWriter::Frame> frames = movingFrames();
        // Asking for 2 cuts the three moving frames down; asking for more would repeat the first
        // one.
        frames.resize(static_cast<std::size_t>(frameCount), frames.front());
        const auto bytes =
            sequencer::AviWriter::write(5, 3, kPalette, frames, 50'000, sequencer::AviWriter::Compression::Rle8);
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
               && file.write(bytesOf(bytes)) == qint64(bytes.size());
    };

    ASSERT_TRUE(write(3));
    AnimationControl first;
    AnimationControl second;
    ASSERT_TRUE(first.open(path));
    ASSERT_TRUE(second.open(path));
    // Compares addresses, not contents: both controls must use one and the same clip object.
    EXPECT_EQ(&first.clip(), &second.clip());

    // Rewritten in place (same name, other content): the next control reads it anew.
    ASSERT_TRUE(write(2));
    AnimationControl third;
    ASSERT_TRUE(third.open(path));
    EXPECT_EQ(third.clip().frameCount(), 2);
    // A control that is already open keeps its three frames, so the new reading must not change
    // the shared clip in place.
    EXPECT_EQ(first.clip().frameCount(), 3);

    // Gone: nothing is served from what was read before.
    ASSERT_TRUE(QFile::remove(path));
    AnimationControl fourth;
    EXPECT_FALSE(fourth.open(path));
    EXPECT_FALSE(fourth.isOpen());
    // The clip can still be asked for after a failed open and then has no frames.
    EXPECT_EQ(fourth.clip().frameCount(), 0);
}

} // namespace
