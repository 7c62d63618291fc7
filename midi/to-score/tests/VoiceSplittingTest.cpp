// Voice splitting: chords take the lowest free voice, repeated pitches move
// on, a full voice limit leaves a note without voice, and chord notes
// spread into voices the measure uses but that are silent then.
#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <vector>

#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/tests/MidiTestSupport.h"
#include "midi/to-score/CMidi2Score.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

struct VoicesFixture : MidiFixture {
  VoicesFixture() : list(&document) {
    document.m_pInstruments = &list;
    track = new CMidiTrack(midi.GenID(), part, false);
    part->AppendTrack(track);
    part->AppendNewSystem(true);
  }
  ~VoicesFixture() {
    midi.ClearMidi();
    CMidi2Score::m_nVoiceLimit = 3;
  }
  CMidiMeasure* Measure() const { return Bar(0)->GetMeasure(1); }
  // Notes as (time, duration, pitch), inserted in this order.
  void Notes(const std::vector<std::tuple<long, long, int>>& notes) {
    for (auto [time, duration, pitch] : notes) Measure()->InsertEvent(new CMidiNote(midi.GenID(), pitch, 90, time, duration));
  }
  // Voice by (time, pitch); a repeated pitch at one time lists its voices.
  std::map<std::pair<long, int>, std::vector<int>> Voices() const {
    std::map<std::pair<long, int>, std::vector<int>> out;
    for (CMidiTrackEvent* e : Measure()->GetEvents())
      if (auto* n = dynamic_cast<CMidiNote*>(e); n != nullptr && e->GetStatus() == 0x90)
        out[{n->GetTime(MIDI_TIME_PLAYED), n->GetPitch()}].push_back(n->GetVoice());
    return out;
  }
  CInstrumentList list;
  CMidiTrack* track;
};

using Voices = std::map<std::pair<long, int>, std::vector<int>>;

TEST(MidiVoiceSplitting, ChordsTakeTheLowestFreeVoiceUpToTheLimit) {
  struct Case {
    const char* what;
    int limit;
    std::vector<std::tuple<long, long, int>> notes;
    Voices expected;
  } const cases[] = {
      {"three overlapping lines",
       3,
       {{0, 480, 60}, {120, 240, 64}, {240, 240, 67}},
       {{{0, 60}, {0}}, {{120, 64}, {1}}, {{240, 67}, {2}}}},
      {"a repeated pitch in a chord", 3, {{0, 240, 60}, {0, 240, 64}, {0, 240, 60}}, {{{0, 60}, {0, 1}}, {{0, 64}, {0}}}},
      {"limit 0: an overlapping note gets no voice",
       0,
       {{0, 240, 60}, {120, 120, 64}, {240, 240, 67}},
       {{{0, 60}, {0}}, {{120, 64}, {-1}}, {{240, 67}, {0}}}},
      {"limit 1: a third line finds no voice",
       1,
       {{0, 480, 60}, {120, 240, 64}, {240, 240, 67}},
       {{{0, 60}, {0}}, {{120, 64}, {1}}, {{240, 67}, {-1}}}},
  };
  for (const Case& c : cases) {
    VoicesFixture f;
    CMidi2Score::m_nVoiceLimit = c.limit;
    f.Notes(c.notes);
    CMidi2Score::CalculateVoices(f.track);
    EXPECT_EQ(f.Voices(), c.expected) << c.what;
  }
}

TEST(MidiVoiceSplitting, AChordSpreadsIntoAVoiceThatIsSilentForItsLength) {
  VoicesFixture f;
  // A melody throughout; a second line only in the second half.
  f.Notes({{0, 120, 60}, {0, 120, 67}, {120, 120, 62}, {240, 120, 64}, {240, 240, 48}, {360, 120, 65}});
  CMidi2Score::CalculateVoices(f.track);
  Voices voices = f.Voices();
  EXPECT_EQ(voices[std::make_pair(0L, 60)], std::vector<int>({0}));
  EXPECT_EQ(voices[std::make_pair(0L, 67)], std::vector<int>({1}));
  EXPECT_EQ(voices[std::make_pair(120L, 62)], std::vector<int>({0}));
  EXPECT_EQ(voices[std::make_pair(240L, 64)], std::vector<int>({0}));
  EXPECT_EQ(voices[std::make_pair(240L, 48)], std::vector<int>({1}));
  EXPECT_EQ(voices[std::make_pair(360L, 65)], std::vector<int>({0}));
  EXPECT_TRUE(f.Measure()->HasVoice(0));
  EXPECT_TRUE(f.Measure()->HasVoice(1));
  EXPECT_FALSE(f.Measure()->HasVoice(2));
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
