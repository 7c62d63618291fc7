// The platform factory chooses MIDI endpoints, audio output and scanner in
// one place; tests select the in-process facilities and drive them.
#include <gtest/gtest.h>

#include "platform/system/PlatformFactory.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

using plat::PlatformFactory;

// The factory is handed over by pointer, so TearDown must put the system's back before the member
// is destroyed. GoogleTest makes a new fixture for each test, so no messages or pages carry over.
class PlatformFactoryTest : public ::testing::Test {
 protected:
  void SetUp() override { PlatformFactory::setCurrent(&inProcess); }
  void TearDown() override { PlatformFactory::setCurrent(nullptr); }
  plat::InProcessPlatform inProcess;
};

// Uses plain TEST and not the fixture, which would already have replaced the system's factory.
TEST(PlatformFactory, TheSystemsFactoryUnlessReplaced) {
  PlatformFactory* system = PlatformFactory::current();
  ASSERT_NE(system, nullptr);
  EXPECT_NE(system->midiEndpoints(), nullptr);
  EXPECT_NE(system->audioOutput(), nullptr);
  EXPECT_NE(system->scanner(), nullptr);
  EXPECT_NE(system->clipboard(), nullptr);
  plat::InProcessPlatform replacement;
  PlatformFactory::setCurrent(&replacement);
  EXPECT_EQ(PlatformFactory::current(), &replacement);
  EXPECT_EQ(PlatformFactory::current()->midiEndpoints(), replacement.midiEndpoints());
  // Null doesn't leave the program without a factory: it brings back the same system object as
  // before.
  PlatformFactory::setCurrent(nullptr);
  EXPECT_EQ(PlatformFactory::current(), system);
}

TEST_F(PlatformFactoryTest, MidiSentIsKeptAndFedMessagesReachTheReceiver) {
  plat::MidiEndpoints* midi = PlatformFactory::current()->midiEndpoints();
  ASSERT_EQ(midi->destinationNames().size(), 1u);
  ASSERT_EQ(midi->sourceNames().size(), 1u);
  const uint8_t noteOn[] = {0x90, 60, 100};
  EXPECT_TRUE(midi->send(0, noteOn, sizeof noteOn));
  // There is one destination, so only index 0 is valid. These two and the empty message below are
  // refused and must leave nothing in sentMessages.
  EXPECT_FALSE(midi->send(1, noteOn, sizeof noteOn));
  EXPECT_FALSE(midi->send(-1, noteOn, sizeof noteOn));
  EXPECT_FALSE(midi->send(0, noteOn, 0));
  EXPECT_EQ(inProcess.midiEndpoints()->sentMessages(), (std::vector<std::vector<uint8_t>>{{0x90, 60, 100}}));

  EXPECT_FALSE(inProcess.midiEndpoints()->feedSource({0x80, 60, 0}));  // nobody listens yet
  std::vector<std::pair<int, std::vector<uint8_t>>> received;
  midi->setReceiver([&](int source, const uint8_t* bytes, size_t length) {
    // The bytes are copied so that they can be checked after feedSource has returned. The receiver
    // refers to a local vector, which is why it is removed before the test ends.
    received.emplace_back(source, std::vector<uint8_t>(bytes, bytes + length));
  });
  EXPECT_TRUE(inProcess.midiEndpoints()->feedSource({0x80, 60, 0}));
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].first, 0);
  EXPECT_EQ(received[0].second, (std::vector<uint8_t>{0x80, 60, 0}));
  midi->setReceiver(nullptr);
  EXPECT_FALSE(inProcess.midiEndpoints()->feedSource({0x80, 60, 0}));
}

TEST_F(PlatformFactoryTest, AudioIsRenderedWhenPulledAndSilentWhenStopped) {
  plat::AudioOutput* audio = PlatformFactory::current()->audioOutput();
  EXPECT_EQ(audio->channels(), 2);
  EXPECT_FALSE(audio->start(nullptr));
  EXPECT_FALSE(audio->isRunning());
  float next = 0;
  ASSERT_TRUE(audio->start([&](float* samples, size_t frames) {
    // Samples of the two channels are interleaved, so a frame takes two of them. The counter runs
    // on between calls: pulling 2 frames gives 0 to 3, and 1 more gives 4 and 5, with nothing
    // skipped or rendered twice.
    for (size_t i = 0; i < frames * 2; ++i) samples[i] = next++;
  }));
  EXPECT_TRUE(audio->isRunning());
  EXPECT_EQ(inProcess.audioOutput()->pull(2), (std::vector<float>{0, 1, 2, 3}));
  EXPECT_EQ(inProcess.audioOutput()->pull(1), (std::vector<float>{4, 5}));
  audio->stop();
  EXPECT_FALSE(audio->isRunning());
  // A stopped output still hands back a full frame, made of zeros, and doesn't call the renderer.
  EXPECT_EQ(inProcess.audioOutput()->pull(1), (std::vector<float>{0, 0}));
}

TEST_F(PlatformFactoryTest, TheScannerGivesTheFedPagesInOrder) {
  plat::Scanner* scanner = PlatformFactory::current()->scanner();
  ASSERT_EQ(scanner->deviceNames().size(), 1u);
  plat::ScannedPage page;
  EXPECT_FALSE(scanner->scanPage(0, &page));  // an empty feeder
  inProcess.scanner()->feed({2, 1, 300, {0, 255}});
  inProcess.scanner()->feed({1, 1, 150, {128}});
  // Device 1 doesn't exist, and asking it must not use up a page: the next scan still gets the
  // first one fed, at 300 dpi.
  EXPECT_FALSE(scanner->scanPage(1, &page));
  ASSERT_TRUE(scanner->scanPage(0, &page));
  EXPECT_EQ(page.width, 2);
  EXPECT_EQ(page.dpi, 300);
  EXPECT_EQ(page.grey, (std::vector<uint8_t>{0, 255}));
  ASSERT_TRUE(scanner->scanPage(0, &page));
  EXPECT_EQ(page.dpi, 150);
  EXPECT_FALSE(scanner->scanPage(0, &page));
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
