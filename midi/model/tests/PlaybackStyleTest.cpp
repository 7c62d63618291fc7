// Playback styles on converted scores: swing plays beamed eighth pairs
// long-short and the random style humanises start times and velocities;
// both change played values only. Styles groups share their styles and keep
// the random style last.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "midi/model/CMidiRandomStyle.h"
#include "midi/model/CScore2Midi.h"
#include "midi/model/CStyleSwing.h"
#include "midi/model/tests/ConversionSupport.h"
#include "score-model/elements/CBeamChunkData.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Played and display time and length of a score note's twin.
struct Timing {
  long time, duration, displayTime, displayDuration;
  bool operator==(const Timing&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Timing& t) {
  return out << t.time << "+" << t.duration << " (shown " << t.displayTime << "+" << t.displayDuration << ")";
}

Timing TimingOf(CStemChunk* stem) {
  CMidiNote* note = CScore2Midi::Twin<CMidiNote>(stem->GetFirstNote());
  if (note == nullptr) return {-1, -1, -1, -1};
  return {note->GetTime(MIDI_TIME_PLAYED), note->GetDuration(MIDI_TIME_PLAYED), note->GetTime(MIDI_TIME_DISPLAY),
          note->GetDuration(MIDI_TIME_DISPLAY)};
}

void Beam(ScoreBench& b, std::initializer_list<CStemChunk*> stems) {
  CBeamChunkData* beam = CBeamChunkData::CreateBeam(nullptr, b.Staff());
  for (CStemChunk* stem : stems) beam->AssociateDirect(stem);
}

// Eight eighths in bar 0 of a two-bar score.
std::vector<CStemChunk*> Eighths(ScoreBench& b, int bar = 0) {
  std::vector<CStemChunk*> stems;
  for (int i = 0; i < 8; ++i) stems.push_back(b.Chord(bar, i * kQuarterPos / 2, QVF_EIGHTH, {kC}));
  return stems;
}

}  // namespace

TEST(PlaybackStyles, SwingPlaysBeamedEighthPairsLongShortAndShowsThemStraight) {
  ScoreBench b(2);
  std::vector<CStemChunk*> e = Eighths(b);
  Beam(b, {e[0], e[1]});          // a pair
  Beam(b, {e[2], e[3], e[4], e[5]});  // two pairs under one beam
  // e[6] and e[7] are not beamed: they stay straight.
  b.Link();
  b.midi.AddStyle(new CStyleSwing);
  b.midi.OnStyleChanged();

  const Timing expected[] = {{0, 80, 0, 60},     {80, 40, 60, 60},   {120, 80, 120, 60}, {200, 40, 180, 60},
                             {240, 80, 240, 60}, {320, 40, 300, 60}, {360, 60, 360, 60}, {420, 60, 420, 60}};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(TimingOf(e[static_cast<size_t>(i)]), expected[i]) << "eighth " << i;

  // A rebuild swings again from the score's values, not from swung ones.
  b.MidiMeasure(0)->MarkForRecalculation(true);
  b.StaffTrack()->RecalculateAll(true);
  EXPECT_EQ(TimingOf(e[0]), expected[0]);
  EXPECT_EQ(TimingOf(e[1]), expected[1]);

  // Without the style the notes play straight again.
  b.midi.RemoveStyle(MIDI_GROUP_SWING);
  b.midi.OnStyleChanged();
  EXPECT_EQ(TimingOf(e[1]), (Timing{60, 60, 60, 60}));
}

TEST(PlaybackStyles, APairAcrossTheBarLineIsSwungAndTheLongNoteIsTiedOver) {
  ScoreBench b(2);
  for (int i = 0; i < 3; ++i) b.Chord(0, i * kQuarterPos, QVF_QUARTER, {kE});
  CStemChunk* single = b.Chord(0, 3 * kQuarterPos, QVF_EIGHTH, {kD});
  CStemChunk* last = b.Chord(0, 3 * kQuarterPos + kQuarterPos / 2, QVF_EIGHTH, {kC});
  CStemChunk* next = b.Chord(1, 0, QVF_EIGHTH, {kD});
  Beam(b, {last, next});  // beamed over the bar line
  b.Link();
  b.midi.AddStyle(new CStyleSwing);
  b.midi.OnStyleChanged();
  EXPECT_EQ(TimingOf(single), (Timing{360, 60, 360, 60}));
  // The long note is cut at the bar end and goes on as an automatic note of
  // the style at the start of bar 1.
  EXPECT_EQ(TimingOf(last), (Timing{420, 60, 420, 60}));
  CMidiNote* piece = CScore2Midi::Twin<CMidiNote>(last->GetFirstNote())->GetNextTiedNote();
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(piece->GetMeasure(), b.MidiMeasure(1));
  EXPECT_EQ(piece->GetTime(MIDI_TIME_PLAYED), 0);
  EXPECT_EQ(piece->GetDuration(MIDI_TIME_PLAYED), 20);
  EXPECT_EQ(piece->GetAutomaticGroup(), b.midi.GetStyles().GetStyle(MIDI_GROUP_SWING));
  EXPECT_EQ(TimingOf(next), (Timing{20, 40, 0, 60}));

  // A rebuild of both bars leaves one automatic piece, not two.
  b.MidiMeasure(0)->MarkForRecalculation(true);
  b.MidiMeasure(1)->MarkForRecalculation(true);
  b.StaffTrack()->RecalculateAll(true);
  EXPECT_EQ(TimingOf(next), (Timing{20, 40, 0, 60}));
  int automatic = 0;
  for (CMidiTrackEvent* event : b.MidiMeasure(1)->GetEvents()) automatic += event->GetAutomaticGroup() != nullptr;
  EXPECT_EQ(automatic, 1) << DescribeNotes(b.midi);
}

TEST(PlaybackStyles, RandomOffsetsFollowTheSquareOfTheDraw) {
  struct Case {
    unsigned long draw;
    long time, velocity;
  } const cases[] = {
      {0, -5, -19},                  // x = -1: the full range down
      {1UL << 30, 0, 0},             // x = 0
      {(1UL << 31) - 1, 4, 19},      // x just below 1: truncated
      {3UL << 29, 1, 4},             // x = 1/2: a quarter of the range
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CMidiRandomStyle::TimeOffset(c.draw, 5), c.time) << c.draw;
    EXPECT_EQ(CMidiRandomStyle::VelocityOffset(c.draw, 15), c.velocity) << c.draw;
  }
}

TEST(PlaybackStyles, TheRandomStyleWithOneSeedPlaysTheSameAndShowsTheScore) {
  auto run = [](unsigned int seed) {
    ScoreBench b(2);
    std::vector<CStemChunk*> stems = Eighths(b);
    b.Link();
    b.midi.AddStyle(new CMidiRandomStyle(5, 15, seed));
    b.midi.OnStyleChanged();
    std::vector<std::pair<long, int>> played;
    for (size_t i = 0; i < stems.size(); ++i) {
      CMidiNote* note = CScore2Midi::Twin<CMidiNote>(stems[i]->GetFirstNote());
      EXPECT_EQ(note->GetTime(MIDI_TIME_DISPLAY), static_cast<long>(i) * 60);
      EXPECT_EQ(note->GetVelocity(MIDI_TIME_DISPLAY), 85);
      EXPECT_LE(std::abs(note->GetTime(MIDI_TIME_PLAYED) - static_cast<long>(i) * 60), 5);
      EXPECT_LE(std::abs(note->GetVelocity(MIDI_TIME_PLAYED) - 85), 19);
      played.emplace_back(note->GetTime(MIDI_TIME_PLAYED), note->GetVelocity(MIDI_TIME_PLAYED));
    }
    return played;
  };
  const auto first = run(7);
  EXPECT_EQ(first, run(7));
  EXPECT_NE(first, run(8));
  bool moved = false;
  for (size_t i = 0; i < first.size(); ++i) moved = moved || first[i] != std::make_pair(static_cast<long>(i) * 60, 85);
  EXPECT_TRUE(moved);
}

TEST(PlaybackStyles, GroupsShareStylesAndKeepTheRandomStyleLast) {
  ScoreBench b(1);
  b.Link();
  auto* random = new CMidiRandomStyle(5, 15, 1);
  auto* swing = new CStyleSwing;
  b.midi.AddStyle(random);
  b.midi.AddStyle(swing);
  // The model, the part and the staff's track hold each style; the tempo
  // track holds none.
  EXPECT_EQ(swing->GetRefCount(), 3);
  EXPECT_TRUE(b.MidiPart()->GetTempoTrack()->GetStyles().GetStyles().empty());
  const std::list<CMidiStyle*> order = {swing, random};
  EXPECT_EQ(b.StaffTrack()->GetStyles().GetStyles(), order);
  EXPECT_EQ(b.midi.GetStyles().GetStyle(MIDI_GROUP_RANDOM), random);

  // A track inserted later takes the part's styles.
  auto* track = new CMidiTrack(b.midi.GenID(), b.MidiPart(), false);
  b.MidiPart()->AppendTrack(track);
  EXPECT_EQ(track->GetStyles().GetStyles(), order);
  EXPECT_EQ(swing->GetRefCount(), 4);

  // Removing from the model drops every holder's reference: the last drop
  // deletes the style (the sanitizer watches for a late use).
  b.midi.RemoveStyle(MIDI_GROUP_SWING);
  EXPECT_EQ(b.StaffTrack()->GetStyles().GetStyle(MIDI_GROUP_SWING), nullptr);
  EXPECT_EQ(track->GetStyles().GetStyle(MIDI_GROUP_SWING), nullptr);
  EXPECT_EQ(random->GetRefCount(), 4);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
