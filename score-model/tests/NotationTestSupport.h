// What the stem, note, beam and spanner tests share: a score of one staff
// and three bars in a document with an undo history, and helpers that put
// vertical events, stems and notes into its measures directly.
#pragma once

#include <gtest/gtest.h>

#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/IMidiTwinMeasure.h"
#include "file-formats/native/CQVFLoader.h"
#include "score-base/midi-link/CMidiSyncObject.h"
#include "score-model/tests/AtomRoundTrip.h"

// A stand-in for a measure's MIDI twin that counts how often the score asks
// it to recalculate its events.
class CountingTwinMeasure : public CMidiSyncObject, public IMidiTwinMeasure {
 public:
  void MarkForRecalculation() override { ++marks; }
  void MarkNeighbourForRecalculation(bool) override {}
  void RecalculateAll(bool) override {}
  void RemoveAllEventsForScore(CScoreOperator*) override {}
  void DropForScore() override {}
  void SetRepeatLastMeasure(bool) override {}
  int marks = 0;
};

// A pitch on the own staff: step 0x8000 is the bottom line.
inline int OwnPitch(int step) { return NOTE_CLASS_OWN | step; }

class NotationBench {
 public:
  NotationBench() {
    CSystemManager* grid = bench.Grid();
    grid->InsertNewSystem(1, 1000, BarlineType(0));
    grid->InsertNewSystem(2, 1000, BarlineType(0));
  }
  NotationBench(const NotationBench&) = delete;
  NotationBench& operator=(const NotationBench&) = delete;

  CStaff* Staff() const { return bench.Grid()->GetStaffRef(0); }
  CMeasure* Measure(int bar) const { return bench.Grid()->GetSystemRef(bar)->GetMeasureRef(0); }
  unsigned int NewID() { return bench.m_Document.m_Generator.GetNewID(); }

  CVerticalEventChunk* AddEvent(int bar, int pos) {
    auto* event = new CVerticalEventChunk(NewID());
    event->SetLogicalPos(pos);
    event->InsertSelfToMeasure(Measure(bar));
    return event;
  }
  // A stem of the note value in the event's first free voice with notes at
  // the given steps of the own staff.
  CStemChunk* AddStem(CVerticalEventChunk* event, QVF_DURATION duration, std::initializer_list<int> steps) {
    auto* stem = new CStemChunk(NewID(), duration, 0);
    EXPECT_TRUE(stem->InsertSelfToVE(event));
    for (int step : steps) AddNote(stem, step);
    return stem;
  }
  CNoteChunk* AddNote(CStemChunk* stem, int step, QVF_ACCIDENTAL accidental = ACC_NONE) {
    auto* note = static_cast<CNoteChunk*>(stem->CreateNote(NewID()));
    note->ChangePitchDirect(OwnPitch(step), true);
    note->SetAccidentalDirect(accidental);
    return note;
  }
  // An event with one stem at (bar, pos).
  CStemChunk* Chord(int bar, int pos, QVF_DURATION duration, std::initializer_list<int> steps) {
    return AddStem(AddEvent(bar, pos), duration, steps);
  }

  EditBench bench;
};

// Loads a whole file into a fresh score, as the document does.
inline bool LoadScoreFile(const std::vector<char>& bytes, CScore& score, IScoreDocument& doc) {
  CQVFSaver raw{CString("")};
  for (char c : bytes) raw.AddValue(static_cast<unsigned char>(c), 1);
  CQVFLoader loader(&raw, nullptr);
  loader.SetPosition(0);
  return score.CreateScore(&doc, loader);
}

// The file's bytes (the score writes its own header).
inline std::vector<char> ScoreFileBytes(CScore& score) {
  CQVFSaver saver{CString("")};
  score.Save(saver, false);
  char* data = nullptr;
  const int length = saver.CopyBuffer(data);
  std::vector<char> bytes(data, data + (length > 0 ? length : 0));
  delete[] data;
  return bytes;
}

// Saves the score, loads it into a fresh document and saves it again: the
// file keeps its length (loading renumbers the objects in file order), and
// a further load and save gives the same bytes. The first loaded score is
// left in out.
inline void ExpectReloadsByteForByte(CScore& score, CScore& out, IScoreDocument& doc) {
  GiveStavesTheirNameChunks(score);
  const std::vector<char> saved = ScoreFileBytes(score);
  ASSERT_TRUE(LoadScoreFile(saved, out, doc));
  const std::vector<char> again = ScoreFileBytes(out);
  EXPECT_EQ(saved.size(), again.size());
  struct Doc : IScoreDocument {
    CScore* GetScore() const override { return nullptr; }
    CMidi* GetMidi() const override { return nullptr; }
    bool HasScore() const override { return false; }
    void SetModifiedFlag(BOOL) override {}
    void ActionAutoSave() override {}
    CScoreIdGenerator* GetIDGen() override { return &generator; }
    CScoreIdGenerator generator;
  } third;
  CScore thirdScore;
  ASSERT_TRUE(LoadScoreFile(again, thirdScore, third));
  EXPECT_EQ("", Difference(again, ScoreFileBytes(thirdScore)));
}

// A score loaded into a fresh document of its own (identifiers are
// renumbered on loading, so the first reload sets the numbering).
struct ReloadedScore {
  EditTestDocument doc;
  CScore score;
  bool ok = false;
  explicit ReloadedScore(const std::vector<char>& bytes) {
    doc.m_pScore = &score;
    ok = LoadScoreFile(bytes, score, doc);
  }
  CStaff* Staff(int i = 0) const { return score.GetPart(0)->GetSystemManager()->GetStaffRef(i); }
};

// Saves the score, loads it, saves that, loads it again and expects the
// last two saves to be the same bytes.
inline void ExpectReloadKeepsTheBytes(CScore& score) {
  GiveStavesTheirNameChunks(score);
  ReloadedScore first(ScoreFileBytes(score));
  ASSERT_TRUE(first.ok);
  const std::vector<char> bytes = ScoreFileBytes(first.score);
  ReloadedScore second(bytes);
  ASSERT_TRUE(second.ok);
  EXPECT_EQ(Difference(bytes, ScoreFileBytes(second.score)), "");
}
