// The built-in synthesiser, listened to offline: notes sound where they are
// played and stop after their release; programs change the sound. Also:
// a machine without a MIDI sequencer still plays through it.
#include <sys/stat.h>

#include <cmath>

#include "playback/CMidiDev.h"
#include "playback/tests/DeviceFixture.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

class RenderTest : public DeviceTest {
 protected:
  HMIDIOUT out = nullptr;
  std::vector<int16_t> left;  // the left channel of everything rendered
  void SetUp() override {
    DeviceTest::SetUp();
    ASSERT_EQ(0u, midiOutOpen(&out, UINT(-1), 0, 0, 0));
  }
  void TearDown() override {
    midiOutClose(out);
    DeviceTest::TearDown();
  }
  void Render(double seconds) {
    const int frames = int(seconds * Synth()->SampleRate());
    std::vector<int16_t> stereo(size_t(frames) * 2);
    ASSERT_TRUE(Synth()->Render(stereo.data(), frames));
    for (int i = 0; i < frames; ++i) left.push_back(stereo[size_t(i) * 2]);
  }
  double Rms(double from, double to) {
    const int rate = Synth()->SampleRate();
    const size_t a = size_t(from * rate), b = std::min(left.size(), size_t(to * rate));
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += double(left[i]) * left[i];
    return b > a ? std::sqrt(sum / double(b - a)) : 0;
  }
  // Magnitudes of the first harmonics of f0, normalised to length 1.
  std::vector<double> Harmonics(double from, double to, double f0) {
    const int rate = Synth()->SampleRate();
    const size_t a = size_t(from * rate), b = size_t(to * rate);
    std::vector<double> h;
    double norm = 0;
    for (int k = 1; k <= 10; ++k) {
      double re = 0, im = 0;
      for (size_t i = a; i < b; ++i) {
        const double phase = 2 * M_PI * k * f0 * double(i) / rate;
        re += left[i] * std::cos(phase);
        im += left[i] * std::sin(phase);
      }
      h.push_back(std::hypot(re, im));
      norm += h.back() * h.back();
    }
    for (double& v : h) v /= std::sqrt(norm);
    return h;
  }
};

}  // namespace

TEST_F(RenderTest, NoteSoundsWhereItIsPlayedAndStopsAfterItsRelease) {
  Render(0.5);
  midiOutShortMsg(out, 0x00643C90);  // note on, middle C
  Render(0.5);
  midiOutShortMsg(out, 0x00003C90);  // note on with velocity 0 ends it
  Render(3.0);
  double loudest = 0, at = 0;
  for (double t = 0; t + 0.05 <= 4.0; t += 0.05) {
    const double r = Rms(t, t + 0.05);
    if (r > loudest) {
      loudest = r;
      at = t;
    }
  }
  EXPECT_GT(loudest, 300.0);
  EXPECT_GE(at, 0.5);
  EXPECT_LT(at, 1.0);
  EXPECT_LT(Rms(0, 0.5), 2.0);  // dither only
  EXPECT_LT(Rms(3.5, 4.0), loudest / 100);
}

TEST_F(RenderTest, AllNotesOffControllerSilences) {
  midiOutShortMsg(out, 0x00643C90);
  midiOutShortMsg(out, 0x00644090);
  Render(0.3);
  midiOutShortMsg(out, 0x00007BB0);  // controller 123
  Render(3.0);
  EXPECT_GT(Rms(0, 0.3), 300.0);
  EXPECT_LT(Rms(2.8, 3.3), Rms(0, 0.3) / 100);
}

TEST_F(RenderTest, ProgramChangeChangesTheSpectrum) {
  const double f0 = 261.63;  // middle C
  auto play = [&](DWORD program) {
    midiOutShortMsg(out, 0x000000C0 | program << 8);
    midiOutShortMsg(out, 0x00643C90);
    Render(0.6);
    midiOutShortMsg(out, 0x00003C80);
    Render(2.0);
  };
  play(0);   // piano
  play(80);  // square lead
  play(0);   // piano again
  const std::vector<double> piano = Harmonics(0.1, 0.5, f0), square = Harmonics(2.7, 3.1, f0),
                            again = Harmonics(5.3, 5.7, f0);
  double differs = 0, same = 0;
  for (size_t k = 0; k < piano.size(); ++k) {
    differs += std::fabs(piano[k] - square[k]);
    same += std::fabs(piano[k] - again[k]);
  }
  EXPECT_GT(differs, 0.5);
  EXPECT_LT(same, 0.1);
}

TEST_F(RenderTest, DrumChannelPlaysPercussion) {
  midiOutShortMsg(out, 0x00642699);  // channel 10: snare (38)
  Render(0.3);
  midiOutShortMsg(out, 0x00642690);  // channel 1: a melodic note of the same number
  Render(0.3);
  EXPECT_GT(Rms(0, 0.3), 100.0);
  EXPECT_GT(Rms(0.3, 0.6), 100.0);
}

namespace {
bool HasSequencer() {
  struct stat st;
  return stat("/dev/snd/seq", &st) == 0;
}
}  // namespace

// The system's factory where the machine has no sequencer (as on CI): no
// endpoints, yet the client, its ports and playback come up (the audio
// output does not start without a sound device; the synthesiser stays quiet).
TEST(NoSequencer, EmptyPortListIsNoFailure) {
  if (HasSequencer()) GTEST_SKIP() << "this machine has an ALSA sequencer (/dev/snd/seq)";
  plat::PlatformFactory::setCurrent(nullptr);  // the system's: the ALSA sequencer
  plat::MidiEndpoints& alsa = *plat::PlatformFactory::current()->midiEndpoints();
  EXPECT_EQ(0u, alsa.DestinationCount());
  EXPECT_EQ(0u, alsa.SourceCount());
  plat::MidiObjectRef client = 0, port = 0;
  EXPECT_TRUE(alsa.CreateClient("test", &client));
  EXPECT_TRUE(alsa.CreateOutputPort(client, "out", &port));
  alsa.DisposeClient(client);

  plat::Synthesizer::SetPreferredSoundFont(kTestSoundFont);
  FakeHost host;
  IMidiTimerHost::SetCurrent(&host);
  ASSERT_TRUE(CMidiTimerDll::LoadTimerLibrary(nullptr));
  std::vector<CMidiOutDev> outs = CMidiOutDev::EnumerateDevices();
  ASSERT_EQ(1u, outs.size());
  EXPECT_STREQ("Internal Playback", outs[0].GetName());
  EXPECT_TRUE(CMidiInpDev::EnumerateDevices().empty());
  CMidiTimerDll::UnloadDLL(nullptr);
  delete CMacMIDIMgr::sm_manager;
  IMidiTimerHost::SetCurrent(nullptr);
}

// Where a sequencer exists: our own ports are not listed as endpoints, and
// a message sent to a destination leaves without error.
TEST(AlsaSequencer, ClientPortsAndSending) {
  if (!HasSequencer()) GTEST_SKIP() << "no ALSA sequencer on this machine (/dev/snd/seq is absent)";
  plat::PlatformFactory::setCurrent(nullptr);
  plat::MidiEndpoints& alsa = *plat::PlatformFactory::current()->midiEndpoints();
  const size_t before = alsa.DestinationCount();
  plat::MidiObjectRef client = 0, in = 0, out = 0;
  ASSERT_TRUE(alsa.CreateClient("OrkennaTest", &client));
  ASSERT_TRUE(alsa.CreateInputPort(client, "in", [](const plat::MidiPacketList*, void*, void*) {}, nullptr, &in));
  ASSERT_TRUE(alsa.CreateOutputPort(client, "out", &out));
  EXPECT_EQ(before, alsa.DestinationCount());
  if (before > 0) {
    alignas(8) uint8_t buffer[plat::kMidiPacketListSize];
    auto* list = reinterpret_cast<plat::MidiPacketList*>(buffer);
    const uint8_t bytes[] = {0xB0, 123, 0};
    plat::MidiPacketListAdd(list, sizeof buffer, plat::MidiPacketListInit(list), 0, 3, bytes);
    std::string name;
    EXPECT_TRUE(alsa.EndpointName(alsa.Destination(0), true, &name));
    EXPECT_TRUE(alsa.Send(out, alsa.Destination(0), list));
  }
  alsa.DisposeClient(client);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
