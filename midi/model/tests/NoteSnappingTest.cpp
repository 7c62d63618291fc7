// Quantisation of the MIDI model: starts to the nearest grid point,
// durations by the rounding mode, begin-and-end snapping, arythmic groups
// set aside, chords equalised and overlaps cut, and grids too small to be
// a tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CNoteSnapping.h"
#include "midi/model/tests/MidiTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

struct SnapFixture : MidiFixture {
  SnapFixture() : list(&document) {
    document.m_pInstruments = &list;
    track = new CMidiTrack(midi.GenID(), part, false);
    part->AppendTrack(track);
    for (int i = 0; i < 2; ++i) part->AppendNewSystem(true);
  }
  ~SnapFixture() { midi.ClearMidi(); }
  CMidiMeasure* Measure(int bar = 0) const { return Bar(bar)->GetMeasure(1); }
  CMidiNote* Note(long time, long duration, int pitch = 60, int bar = 0) {
    auto* note = new CMidiNote(midi.GenID(), pitch, 90, time, duration);
    Measure(bar)->InsertEvent(note);
    return note;
  }
  // (time, total duration) of the notes of a bar that begin a tie chain.
  std::vector<std::pair<long, long>> Notes(int bar = 0) const {
    std::vector<std::pair<long, long>> out;
    for (CMidiTrackEvent* e : Measure(bar)->GetEvents())
      if (auto* n = dynamic_cast<CMidiNote*>(e); n != nullptr && e->GetStatus() == 0x90 && !n->GetPrevTiedNote())
        out.emplace_back(n->GetTime(MIDI_TIME_PLAYED), n->GetTotalDuration(MIDI_TIME_PLAYED));
    return out;
  }
  CInstrumentList list;
  CMidiTrack* track;
};

using Notes = std::vector<std::pair<long, long>>;

TEST(NoteSnapping, NoteValuesInTicks) {
  SnapFixture f;
  EXPECT_EQ(CNoteSnapping::GetArythmicNoteDuration(&f.midi, 2, 3, QVF_EIGHTH, 0), 40);
  EXPECT_EQ(CNoteSnapping::GetArythmicNoteDuration(&f.midi, 1, 1, QVF_HUNDRED_TWENTY_EIGHTH, 0), 3);
  EXPECT_EQ(CNoteSnapping::GetNoteDuration(&f.midi, QVF_QUARTER, 2), 210);
  EXPECT_EQ(CNoteSnapping::GetNoteDuration(&f.midi, QVF_BREVE, 0), 960);
}

TEST(NoteSnapping, StartsGoToTheNearestPointAndDurationsFollowTheRoundingMode) {
  struct Case {
    int mode;
    long time, duration;
    Notes expected;  // empty: the note is removed
  } const cases[] = {
      {2, 89, 60, {{60, 60}}},  {2, 90, 60, {{60, 60}}}, {2, 91, 60, {{120, 60}}},
      {0, 0, 29, {}},           {1, 0, 29, {{0, 60}}},   {2, 0, 30, {}},
      {2, 0, 31, {{0, 60}}},    {0, 0, 119, {{0, 60}}},  {1, 0, 121, {{0, 180}}},
  };
  for (const Case& c : cases) {
    SnapFixture f;
    f.Note(c.time, c.duration);
    CNoteSnapping snap;
    snap.m_nRoundingMode = c.mode;
    snap.SnapBeginDuration(&f.midi, 60, 60);
    EXPECT_EQ(f.Notes(), c.expected) << "mode " << c.mode << " at " << c.time << " for " << c.duration;
  }
}

TEST(NoteSnapping, BeginAndEndSnapBothEndsToTheNearestPoint) {
  struct Case {
    long time, duration;
    Notes expected;
  } const cases[] = {{10, 30, {{0, 60}}}, {10, 15, {}}, {100, 130, {{120, 120}}}};
  for (const Case& c : cases) {
    SnapFixture f;
    f.Note(c.time, c.duration);
    CNoteSnapping snap;
    snap.m_nRoundingMode = 0;  // not used by begin-and-end snapping
    snap.SnapBeginEnd(f.track, 60, 60);
    EXPECT_EQ(f.Notes(), c.expected) << c.time << "+" << c.duration;
  }
}

TEST(NoteSnapping, SelectedOnlyLeavesOtherNotesAsPlayed) {
  SnapFixture f;
  CMidiNote* chosen = f.Note(89, 50);
  f.Note(200, 70, 64);
  chosen->Select();
  CNoteSnapping snap;
  snap.m_bSelectedOnly = true;
  snap.SnapBeginDuration(f.track, 60, 60);
  EXPECT_EQ(f.Notes(), (Notes{{60, 60}, {200, 70}}));
}

TEST(NoteSnapping, ANoteSnappedOverTheBarLineContinuesInTheNextBar) {
  SnapFixture f;
  f.Note(470, 100);
  CNoteSnapping snap;
  snap.SnapBeginDuration(f.track, 60, 60);
  // Start 470 rounds up to the next bar's start.
  EXPECT_EQ(f.Notes(0), Notes{});
  EXPECT_EQ(f.Notes(1), (Notes{{0, 120}}));
}

TEST(NoteSnapping, TripletsAreSetAsideWhenDetected) {
  for (bool detect : {false, true}) {
    SnapFixture f;
    // Triplet eighths on beat 1, then a played eighth pair that needs snapping.
    f.Note(0, 40);
    f.Note(40, 40, 62);
    f.Note(80, 40, 64);
    f.Note(125, 58, 65);
    f.Note(181, 62, 67);
    CNoteSnapping snap;
    snap.m_nTolerance = 60 / 3;
    snap.m_bDetectArythmicGroups = detect;
    snap.SnapBeginDuration(f.track, 60, 60);
    if (detect)
      EXPECT_EQ(f.Notes(), (Notes{{0, 40}, {40, 40}, {80, 40}, {120, 60}, {180, 60}}));
    else
      EXPECT_EQ(f.Notes(), (Notes{{0, 60}, {60, 60}, {60, 60}, {120, 60}, {180, 60}}));
  }
}

TEST(NoteSnapping, EighthsATickShortAreSnappedNotTakenForTriplets) {
  SnapFixture f;
  // Eighths and a quarter each begun a tick late (as some programs write
  // them): rounded to the triplet grid they would make a group, but each was
  // played a tick from the eighth grid.
  f.Note(1, 59);
  f.Note(61, 59, 62);
  f.Note(121, 119, 64);
  CNoteSnapping snap;
  snap.m_nTolerance = 60 / 3;
  snap.m_bDetectArythmicGroups = true;
  snap.SnapBeginDuration(f.track, 60, 60);
  EXPECT_EQ(f.Notes(), (Notes{{0, 60}, {60, 60}, {120, 120}}));
}

TEST(NoteSnapping, ATripletAfterARestIsRecognisedWithTheRest) {
  SnapFixture f;
  // A quarter, then a triplet quarter rest and two triplet quarters.
  f.Note(0, 120);
  f.Note(200, 80, 62);
  f.Note(280, 80, 64);
  CNoteSnapping snap;
  snap.m_nTolerance = 120 / 3;
  snap.m_bDetectArythmicGroups = true;
  std::vector<CNoteSnapping::ArythmicGroup> groups = snap.DetectArythmicGroups(f.Measure(), 2, 3, 120);
  // The quarter is not on the triplet grid: only the triplet is a group.
  ASSERT_EQ(groups.size(), 1u);
  const CNoteSnapping::ArythmicGroup& triplet = groups[0];
  EXPECT_EQ(triplet.start, 120);
  EXPECT_EQ(triplet.lengths, (std::vector<long>{80, 80, 80}));
  EXPECT_EQ(triplet.notes.front(), nullptr);
  EXPECT_EQ(triplet.numerator, 2);
  EXPECT_EQ(triplet.denominator, 3);
}

TEST(NoteSnapping, OverlapsAreCutAndChordsEqualised) {
  struct Case {
    bool equalise;
    int mode;
    std::vector<std::pair<long, long>> input;
    Notes expected;
  } const cases[] = {
      {false, 0, {{0, 200}, {120, 60}}, {{0, 120}, {120, 60}}},
      {true, 0, {{0, 100}, {0, 60}, {200, 60}}, {{0, 60}, {0, 60}, {200, 60}}},
      {true, 2, {{0, 100}, {0, 60}, {200, 60}}, {{0, 80}, {0, 80}, {200, 60}}},
      // Without equalising the chord is cut at the next start: the shorter
      // note grows to it.
      {false, 0, {{0, 100}, {0, 60}, {80, 60}}, {{0, 80}, {0, 80}, {80, 60}}},
      // The last chord of a bar is not changed.
      {true, 0, {{0, 100}, {0, 60}}, {{0, 100}, {0, 60}}},
  };
  for (const Case& c : cases) {
    SnapFixture f;
    int pitch = 60;
    for (auto [time, duration] : c.input) f.Note(time, duration, pitch++);
    CNoteSnapping snap;
    snap.m_nRoundingMode = c.mode;
    snap.CutOverlappingNotes(&f.midi, c.equalise);
    std::vector<std::pair<long, long>> got = f.Notes();
    std::sort(got.begin(), got.end());
    std::vector<std::pair<long, long>> expected = c.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected) << "equalise " << c.equalise << " mode " << c.mode;
  }
}

TEST(NoteSnapping, GridsBelowOneTickAreOneTick) {
  // A 128th at division 24 is 0 ticks: snapping must neither divide by
  // zero nor drop the notes.
  SnapFixture f;
  f.midi.SetDivision(24);
  f.Note(7, 5);
  const long grid = CNoteSnapping::GetNoteDuration(&f.midi, QVF_HUNDRED_TWENTY_EIGHTH, 0);
  ASSERT_EQ(grid, 0);
  CNoteSnapping snap;
  snap.m_bDetectArythmicGroups = true;
  snap.SnapBeginDuration(&f.midi, grid, grid);
  snap.SnapBeginEnd(&f.midi, grid, grid);
  EXPECT_EQ(snap.SnapDurationToGrid(5, 0), 5);
  EXPECT_EQ(f.Notes(), (Notes{{7, 5}}));
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
