// Live conversion: after every edit of a seeded sequence (chords added and
// removed, notes added, pitches and velocities changed, ties made and
// undone), the mirror that the score kept up to date note by note equals a
// full conversion of the edited score; so does it after bars and staves
// are inserted, removed and swapped, and after those steps are undone and
// redone.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <vector>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "midi/model/CScore2Midi.h"
#include "midi/model/CMidiSystem.h"
#include "score-model/tests/AtomRoundTrip.h"
#include "midi/model/tests/ConversionSupport.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CTieChunkData.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// The description's lines in order, so that notes of one time compare
// whatever order they arrived in.
std::string Sorted(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

// Every measure of every staff of every part works out its time positions.
void SetupAllTimes(CScore& score) {
  for (int part = 0; part < score.GetNumOfParts(); ++part) {
    CSystemManager* grid = score.GetPart(part)->GetSystemManager();
    for (int bar = 0; bar < grid->GetNumOfSystems(); ++bar)
      for (int staff = 0; staff < grid->GetNumOfStaffs(); ++staff)
        if (CMeasure* measure = grid->GetSystemRef(static_cast<unsigned long>(bar))->GetMeasureRef(staff))
          measure->SetupTimePositions(false);
  }
}

// The mirror's grid, then its notes in sorted order.
std::string Mirror(const CMidi& midi) { return DescribeGrid(midi) + Sorted(DescribeNotes(midi)); }

// Saves the score, loads it into a fresh document and converts that whole;
// answers the description of the converted mirror.
std::string FullConversion(CScore& score, std::string (*describe)(const CMidi&) = DescribeNotes) {
  CQVFSaver saver{CString("")};
  score.Save(saver, false);
  char* data = nullptr;
  const int length = saver.CopyBuffer(data);
  CQVFSaver raw{CString("")};
  for (int i = 0; i < length; ++i) raw.AddValue(static_cast<unsigned char>(data[i]), 1);
  delete[] data;
  CQVFLoader loader(&raw, nullptr);
  loader.SetPosition(0);
  ConversionDocument document;
  CScore copy;
  document.m_pScore = &copy;
  EXPECT_TRUE(copy.CreateScore(&document, loader));
  SetupAllTimes(copy);
  CMidi midi;
  document.m_pMidi = &midi;
  copy.CreateCorrespondingMidi(&midi, false);
  std::string text = describe(midi);
  midi.ClearMidi();
  return text;
}

std::vector<CVerticalEventChunk*> Events(ScoreBench& b) {
  std::vector<CVerticalEventChunk*> events;
  for (int bar = 0; bar < b.Grid()->GetNumOfSystems(); ++bar)
    for (CMeasureChunk* chunk : b.Measure(bar)->GetChunks())
      if (auto* event = dynamic_cast<CVerticalEventChunk*>(chunk)) events.push_back(event);
  return events;
}

std::vector<CNoteChunk*> Notes(ScoreBench& b) {
  std::vector<CNoteChunk*> notes;
  for (CVerticalEventChunk* event : Events(b))
    for (CDurationChunk* stem = event->GetNextStem(nullptr); stem != nullptr; stem = event->GetNextStem(stem))
      for (CNoteBaseChunk* note = stem->GetFirstNote(); note != nullptr; note = stem->GetNextNote(note))
        notes.push_back(static_cast<CNoteChunk*>(note));
  return notes;
}

// The bench's live mirror equals a full conversion of its score. A reload
// gives every staff its track-name chunk; the staves made here get theirs
// first, so that both sides hold the same events.
void ExpectTheMirrorOfAFullConversion(RouteBench& b, const std::string& what) {
  GiveStavesTheirNameChunks(b.score);
  SetupAllTimes(b.score);
  SCOPED_TRACE(what);
  EXPECT_EQ(Mirror(b.midi), FullConversion(b.score, Mirror));
}

}  // namespace

TEST(IncrementalConversion, EveryEditLeavesTheMirrorOfAFullConversion) {
  ScoreBench b(3);
  for (int bar = 0; bar < 3; ++bar) b.FillQuarters(bar, 2);
  b.Link();
  ASSERT_EQ(Sorted(DescribeNotes(b.midi)), Sorted(FullConversion(b.score)));

  std::mt19937 random(20261214);
  auto pick = [&random](size_t count) { return static_cast<size_t>(random() % count); };
  const QVF_DURATION values[] = {QVF_EIGHTH, QVF_QUARTER, QVF_HALF};
  int edits[6] = {0, 0, 0, 0, 0, 0};
  for (int step = 0; step < 40; ++step) {
    const int kind = static_cast<int>(random() % 6);
    std::vector<CNoteChunk*> notes = Notes(b);
    std::vector<CVerticalEventChunk*> events = Events(b);
    std::string what;
    if (kind == 0 || events.empty()) {
      const int bar = static_cast<int>(pick(3));
      const int beats = static_cast<int>(b.Measure(bar)->GetChunks().size());
      b.Chord(bar, std::min(beats, 7) * kQuarterPos / 2 + 100, values[pick(3)], {kC + static_cast<int>(pick(7))});
      what = "a chord added to bar " + std::to_string(bar);
    } else if (kind == 1) {
      CVerticalEventChunk* event = events[pick(events.size())];
      event->RemoveSelfFromMeasure(event->GetMeasure(), true, nullptr);
      what = "a chord removed";
    } else if (kind == 2 && !notes.empty()) {
      notes[pick(notes.size())]->ChangePitchDirect(NOTE_CLASS_OWN | (kC + static_cast<int>(pick(7))), false);
      what = "a pitch changed";
    } else if (kind == 3 && !notes.empty()) {
      notes[pick(notes.size())]->SetBaseVelocityDirect(40 + static_cast<int>(pick(80)));
      what = "a velocity changed";
    } else if (kind == 4 && !notes.empty()) {
      auto* stem = dynamic_cast<CStemChunk*>(notes[pick(notes.size())]->GetParent());
      if (stem != nullptr) b.AddNote(stem, kC + static_cast<int>(pick(7)));
      what = "a note added to a chord";
    } else if (kind == 5 && notes.size() > 1) {
      // Tie a note to a note of the next event of the staff, or undo a tie.
      const size_t i = pick(notes.size());
      CNoteChunk* note = notes[i];
      if (CTieChunkData* tie = note->GetTieOut()) {
        CNoteChunk* second = tie->GetSecondNote();
        tie->DeassociateDirect(second);
        tie->DeassociateDirect(note);
        what = "a tie undone";
      } else {
        CVerticalEventChunk* own = note->GetStem() != nullptr ? note->GetStem()->GetVerticalEvent() : nullptr;
        CVerticalEventChunk* next = own != nullptr ? own->GetNextVE(false, true) : nullptr;
        auto* stem = next != nullptr ? dynamic_cast<CStemChunk*>(next->GetNextStem(nullptr)) : nullptr;
        auto* target = stem != nullptr ? static_cast<CNoteChunk*>(stem->GetFirstNote()) : nullptr;
        if (target != nullptr && target->GetTieIn() == nullptr) {
          auto* tie = new CTieChunkData(b.NewID());
          tie->InsertSelf(b.Staff());
          tie->AssociateDirect(note);
          tie->AssociateDirect(target);
          tie->CheckMeasures();
          what = "a tie made";
        }
      }
    }
    if (what.empty()) continue;
    ++edits[kind];
    // Only chords coming and going move other events in time: the other
    // edits must reach the mirror by themselves.
    if (kind <= 1) b.SetupTimes();
    SCOPED_TRACE("step " + std::to_string(step) + ": " + what);
    ASSERT_EQ(Sorted(DescribeNotes(b.midi)), Sorted(FullConversion(b.score)));
  }
  // The sequence tried every kind of edit.
  for (int kind = 0; kind < 6; ++kind) EXPECT_GT(edits[kind], 0) << "edit kind " << kind;
}

TEST(IncrementalConversion, BarsAndStavesKeepTheMirrorOfAFullConversionThroughUndoAndRedo) {
  RouteBench b(3, false);
  b.FillQuarters(0, 2);
  b.Chord(2, 0, QVF_HALF, {kC, kE});
  b.Link();
  CSystemManager* grid = b.Grid();
  auto check = [&](const std::string& what) { ExpectTheMirrorOfAFullConversion(b, what); };
  check("linked");

  // Each step is one undoable action; after each the mirror is checked.
  CStaff* staff = b.Staff();
  struct Step {
    const char* what;
    std::function<void()> edit;
  };
  const std::vector<Step> steps = {
      {"a bar inserted in front of bar 1", [&] { grid->InsertNewSystem(&b.op, 1, true); }},
      {"a bar appended", [&] { grid->InsertNewSystem(&b.op, 4, false); }},
      {"a staff inserted below", [&] { grid->InsertNewStaff(&b.op, 0, 1); }},
      {"an ossia staff inserted above", [&] { grid->InsertNewStaff(&b.op, 1, 0); }},
      // The later bar first: its MIDI measure is made while the track
      // lacks both. (Bar 0 holds the clef and stays out of the swap.)
      {"the measures of bars 4 and 3 swapped",
       [&] { b.ScoreBar(4)->SwapMeasures(&b.op, staff, b.ScoreBar(4), staff, b.ScoreBar(3)); }},
      {"the ossia staff removed", [&] { grid->GetStaffRef(0)->Remove(&b.op); }},
      {"the new staff removed", [&] { grid->GetStaffRef(1)->Remove(&b.op); }},
      {"a bar with notes removed", [&] { b.ScoreBar(4)->Remove(&b.op); }},
      {"a part inserted in front", [&] { b.score.InsertPart(&b.op, 0); }},
      {"a staff inserted into the new part",
       [&] { b.score.GetPart(0)->GetSystemManager()->InsertNewStaff(&b.op, 0, 1); }},
      {"the new part deleted", [&] { b.score.DeletePart(b.score.GetPart(0), &b.op); }},
  };
  for (const Step& step : steps) {
    b.Do(step.edit);
    check(std::string("done: ") + step.what);
  }
  for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
    ASSERT_TRUE(b.undo.Undo());
    check(std::string("undone: ") + step->what);
  }
  EXPECT_EQ(b.MidiPart()->GetNumSystems(), 3);
  EXPECT_EQ(b.MidiPart()->GetNumTracks(false), 2);
  for (const Step& step : steps) {
    ASSERT_TRUE(b.undo.Redo());
    check(std::string("redone: ") + step.what);
  }
  EXPECT_EQ(b.MidiPart()->GetNumSystems(), 4);
  // The inserted bar's measure takes notes like any other.
  b.FillQuarters(1, 3);
  check("notes written into the inserted bar");
  const auto& events = b.MidiMeasure(1)->GetEvents();
  EXPECT_EQ(std::count_if(events.begin(), events.end(),
                          [](CMidiTrackEvent* event) { return dynamic_cast<CMidiNote*>(event) != nullptr; }),
            3);
  // A bar made by position comes with its measures, made before its MIDI
  // bar: they are converted with it.
  grid->InsertNewSystem(2, 1000, BarlineType(1));
  check("a bar made by position");
  EXPECT_EQ(b.MidiMeasure(2)->GetCorrespondingScoreMeasure(), b.Measure(2));
}

// A clef that moves with its measure in a swap changes the pitches of the
// notes it now governs, on both sides of its old and new place: the mirror
// still equals a full conversion, after the swap and after its undo.
TEST(IncrementalConversion, ASwapThatMovesAClefKeepsTheMirrorOfAFullConversion) {
  RouteBench b(4, false);
  for (int bar = 1; bar < 4; ++bar) b.FillQuarters(bar, 2);
  ASSERT_TRUE(COpClefIns::DoIt(b.Measure(1), 0, b.NewID()));
  CClefChunk* bass = b.Measure(1)->GetBeginingClef();
  ASSERT_NE(bass, nullptr);
  bass->SetClefTypeDirect(CLEF_BASS);
  b.Staff()->RecalculateClefInfo();
  b.Link();
  auto check = [&](const std::string& what) { ExpectTheMirrorOfAFullConversion(b, what); };
  check("linked");
  CStaff* staff = b.Staff();
  b.Do([&] { b.ScoreBar(1)->SwapMeasures(&b.op, staff, b.ScoreBar(1), staff, b.ScoreBar(3)); });
  check("swapped");
  ASSERT_TRUE(b.undo.Undo());
  check("undone");
  ASSERT_TRUE(b.undo.Redo());
  check("redone");
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
