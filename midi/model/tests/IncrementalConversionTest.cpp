// Live conversion: after every edit of a seeded sequence (chords added and
// removed, notes added, pitches and velocities changed, ties made and
// undone), the mirror that the score kept up to date note by note equals a
// full conversion of the edited score.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <vector>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "midi/model/CScore2Midi.h"
#include "midi/model/tests/ConversionSupport.h"
#include "score-model/elements/CTieChunkData.h"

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

// Saves the score, loads it into a fresh document and converts that whole.
std::string FullConversion(CScore& score) {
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
  CSystemManager* grid = copy.GetPart(0)->GetSystemManager();
  for (int bar = 0; bar < grid->GetNumOfSystems(); ++bar)
    grid->GetSystemRef(static_cast<unsigned long>(bar))->GetMeasureRef(0)->SetupTimePositions(false);
  CMidi midi;
  document.m_pMidi = &midi;
  copy.CreateCorrespondingMidi(&midi, false);
  std::string text = DescribeNotes(midi);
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
