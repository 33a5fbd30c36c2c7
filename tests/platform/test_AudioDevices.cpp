/*
 * Each test writes an ALSA configuration and then asks AudioDevices for names, counts and single
 * devices. A hint's description supplies the name, and its IOID ending the direction. The
 * configuration object has to exist before the first query and stay alive until the last one;
 * rewrite() changes the devices in the middle of a test.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/AudioDevices.h"
#include "platform/PrivateProfile.h"
#include "tests/support/AlsaTestConfig.h"
#include "tests/support/TempPrefix.h"

using namespace korvale;

// The devices come from an ALSA configuration of the test's own (testsupport::AlsaTestConfig):
// ALSA_CONFIG_PATH replaces alsa-lib 1.2.8's whole configuration, so the hints are exactly the
// devices written there, whatever sound hardware and plug-ins the machine has.

namespace {

using platform::AudioDevices;
using testsupport::AlsaTestConfig;
using Names = std::vector<std::string>;

TEST(AudioDevices, outputAndInputDevicesFollowHintDirectionAndOrder)
{
    AlsaTestConfig config;
    // "default" has no direction, so it counts for both.
    EXPECT_EQ(AudioDevices::outputNames(), (Names{"Test Default", "Test Output Device"}));
    EXPECT_EQ(AudioDevices::inputNames(), (Names{"Test Default", "Test Input Device"}));
    EXPECT_EQ(AudioDevices::outputCount(), 2);
    EXPECT_EQ(AudioDevices::inputCount(), 2);
    // The shared default takes index 0 in both lists, so index 1 is the first place where output
    // and input differ.
    EXPECT_EQ(AudioDevices::outputName(1), "Test Output Device");
    EXPECT_EQ(AudioDevices::inputName(1), "Test Input Device");
}

TEST(AudioDevices, mapperIsTheDefaultDeviceAndUnknownIndexesAreEmpty)
{
    // The default is listed second on purpose: index -1 has to find it by its role, while index 0
    // gives the first device in the list.
    AlsaTestConfig config("pcm.first { type null hint { show on description \"First Device|IOIDOutput\" } }\n"
                          "pcm.!default { type null hint { show on description \"System Default\" } }\n");
    EXPECT_EQ(AudioDevices::outputName(-1), "System Default");
    EXPECT_EQ(AudioDevices::inputName(-1), "System Default");
    EXPECT_EQ(AudioDevices::outputName(0), "First Device");
    // Two output devices make 2 the first index past the end, and -2 shows that -1 is the only
    // negative index with a meaning.
    for (const int index : {2, 100, -2}) {
        EXPECT_EQ(AudioDevices::outputName(index), "") << index;
        EXPECT_EQ(AudioDevices::inputName(index), "") << index;
    }

    // One device is still there, but none is called default, so -1 gives an empty name and does
    // not fall back to the first device.
    config.rewrite("pcm.only { type null hint { show on description \"Only Device\" } }\n");
    EXPECT_EQ(AudioDevices::outputName(-1), "");
}

TEST(AudioDevices, namesAreTheFirstLineCutTo31CharactersAndComeBackFromASettingsFileAsTheyAre)
{
    // The limit counts characters, not bytes: the umlauts in the third name take two bytes each,
    // so its 31 characters fill 33 bytes. A name of exactly 31 stays whole. In the last one the
    // cut falls after the blank at place 31, which is dropped, leaving 30 characters.
    AlsaTestConfig config(
        "pcm.long { type null hint { show on description \"Speakers (Realtek High Definition Audio)|IOIDOutput\" } }\n"
        "pcm.lines { type null hint { show on description \"USB Headset, USB Audio\nFront speakers|IOIDOutput\" } }\n"
        "pcm.wide { type null hint { show on description \"Räumlicher Klang für Konferenzzimmer|IOIDOutput\" } }\n"
        "pcm.exact { type null hint { show on description \"Exactly thirty-one characters!!|IOIDOutput\" } }\n"
        // ALSA's own null device: its cut ends in a blank.
        "pcm.discard { type null hint { show on description \"Discard all samples (playback) or generate zero "
        "samples (capture)|IOIDOutput\" } }\n");
    const Names names = AudioDevices::outputNames();
    EXPECT_EQ(names, (Names{
                         "Speakers (Realtek High Definiti",
                         "USB Headset, USB Audio",
                         "Räumlicher Klang für Konferenzz", // 31 characters, 33 bytes
                         "Exactly thirty-one characters!!",
                         "Discard all samples (playback)",
                     }));
    // The editor stores a name and the agent looks for the name the settings read gives back.
    testsupport::TempPrefix prefix;
    const std::filesystem::path settings = prefix.path() / "Settings.ini";
    // Every name goes to the same key, so each read has to return the value just written, not the
    // one from the pass before.
    for (const std::string& name : names) {
        ASSERT_TRUE(platform::PrivateProfile::writeString("Tests", "Device", name, settings));
        EXPECT_EQ(platform::PrivateProfile::readString("Tests", "Device", "", settings), name);
    }
}

TEST(AudioDevices, devicesAreEnumeratedAnewOnEveryCall)
{
    AlsaTestConfig config("pcm.!default { type null hint { show on description \"Test Default\" } }\n");
    // This first query comes before the rewrite, so a list remembered from it would lack the
    // devices added next.
    EXPECT_EQ(AudioDevices::inputCount(), 1);
    config.rewrite(std::string(AlsaTestConfig::StandardDevices)
                   + "pcm.late_in { type null hint { show on description \"Late Microphone|IOIDInput\" } }\n");
    EXPECT_EQ(AudioDevices::inputNames(), (Names{"Test Default", "Test Input Device", "Late Microphone"}));
}

TEST(AudioDevices, noDevicesGiveNoNames)
{
    // The device is defined but has no hint, so it is not listed.
    AlsaTestConfig config("pcm.null { type null }\n");
    EXPECT_EQ(AudioDevices::outputCount(), 0);
    EXPECT_EQ(AudioDevices::inputCount(), 0);
    EXPECT_EQ(AudioDevices::outputName(0), "");
    EXPECT_EQ(AudioDevices::outputName(-1), "");
}

} // namespace
