// Lyric lines and MIDI pitch lists of a measure, the measure-wide commands
// (velocity and tempo normalisation, voices, copy marks, clean-up) and the
// staff-wide operations built on them.
#include <gtest/gtest.h>

#include <cstring>

#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CTempoMarkChunk.h"
#include "score-model/structure/CLyricDictionaryData.h"
#include "score-model/tests/NotationTestSupport.h"

namespace {

class MeasureCommands : public ::testing::Test {
 protected:
  CMeasure* M(int bar = 0) const { return n.Measure(bar); }
  CVerticalEventChunk* EventWithLyrics(int pos, std::initializer_list<std::pair<const char*, char>> verses) {
    CVerticalEventChunk* event = n.AddEvent(0, pos);
    n.AddStem(event, QVF_QUARTER, {0x8004});
    int verse = 0;
    for (auto [text, separator] : verses) {
      event->SetLyricLineDirect(CLyricSyllabe(CString(text), separator, verse), verse);
      ++verse;
    }
    return event;
  }

  NotationBench n;
};

TEST_F(MeasureCommands, LyricLinesArePreparedWordByWordForTheDictionary) {
  EXPECT_EQ(0, (M()->RecalculateNumLyricLines(), M()->GetNumLyricLines()));
  EXPECT_TRUE(M()->IsLyricLineEmpty(0)) << "a measure without events";
  CVerticalEventChunk* a = EventWithLyrics(1000, {{"Glo", '-'}, {"Sing", ' '}});
  CVerticalEventChunk* b = EventWithLyrics(9000, {{"ri a", '-'}, {"-", '-'}});
  CVerticalEventChunk* c = EventWithLyrics(17000, {{"_", '_'}, {"lo|ud", ' '}, {"third", ' '}});
  CVerticalEventChunk* d = EventWithLyrics(25000, {{"in", ' '}});
  M()->RecalculateNumLyricLines();
  EXPECT_EQ(3, M()->GetNumLyricLines());
  EXPECT_FALSE(M()->IsLyricLineEmpty(2));

  std::vector<CLyricDictionaryData> lines;
  M()->PrepareLyricToVerification(lines);
  ASSERT_EQ(4u, lines.size()) << "three verses at most grow the lines to four";
  EXPECT_EQ(CString("Glo|ria|in "), lines[0].m_strText);
  EXPECT_EQ((std::list<CVerticalEventChunk*>{a, b, d}), lines[0].m_VEs) << "the bare extender adds nothing";
  EXPECT_EQ(CString("Sing loud "), lines[1].m_strText);
  EXPECT_EQ((std::list<CVerticalEventChunk*>{a, c}), lines[1].m_VEs) << "the bare hyphen adds nothing";
  EXPECT_EQ(CString("third "), lines[2].m_strText);
  EXPECT_TRUE(lines[3].m_VEs.empty());
}

TEST_F(MeasureCommands, PitchListsGroupTheNotesOfEachEvent) {
  M()->InsertBeginingClef(nullptr, n.NewID());
  CStemChunk* low = n.Chord(0, 1000, QVF_QUARTER, {0x8000, 0x8004});
  CStemChunk* eighth = n.AddStem(low->GetVerticalEvent(), QVF_EIGHTH, {0x8004});
  n.Chord(0, 9000, QVF_HALF, {0x8002});
  n.Staff()->RecalculateClefInfo();
  std::list<NoteMidiPitch> notes;
  M()->CreateNoteMidiPitchList(notes);
  ASSERT_EQ(4u, notes.size());
  for (const NoteMidiPitch& entry : notes) ASSERT_TRUE(entry.m_nMidiPitch >= 0 && entry.m_nMidiPitch < 128);
  char used[128];
  std::memset(used, 0, sizeof used);
  M()->GetAllMIDIPitches(used);
  int count = 0;
  for (const NoteMidiPitch& entry : notes) EXPECT_EQ(1, used[entry.m_nMidiPitch]);
  for (char u : used) count += u;
  EXPECT_EQ(3, count) << "two notes share one pitch";

  std::list<MidiPitchesList> lists;
  M()->GeneratePitchesList(lists);
  ASSERT_EQ(2u, lists.size());
  const MidiPitchesList& first = lists.front();
  ASSERT_EQ(2u, first.m_Entities.size());
  EXPECT_LT(first.m_Entities.front().m_nMidiPitch, first.m_Entities.back().m_nMidiPitch);
  ASSERT_EQ(2u, first.m_Entities.back().m_Notes.size());
  EXPECT_EQ(eighth, first.m_Entities.back().m_Notes.front()->GetParent()) << "the shorter value first";
}

TEST_F(MeasureCommands, VelocitiesArePulledTowardsTheMiddle) {
  CVerticalEventChunk* soft = n.Chord(0, 1000, QVF_QUARTER, {0x8000})->GetVerticalEvent();
  CVerticalEventChunk* loud = n.Chord(0, 9000, QVF_QUARTER, {0x8002})->GetVerticalEvent();
  soft->SetVelocity(nullptr, 40);
  loud->SetVelocity(nullptr, 100);
  EXPECT_FALSE(M()->NormalizeVelocity(&n.bench.m_Operator, 1.0)) << "only 0 < f < 1";
  n.bench.ExpectRoundTrip("normalised", [&](CScoreOperator& op) { EXPECT_TRUE(M()->NormalizeVelocity(&op, 0.5)); });
  EXPECT_EQ(55, soft->GetVelocity());
  EXPECT_EQ(86, loud->GetVelocity());
  soft->SetVelocity(nullptr, 70);
  loud->SetVelocity(nullptr, 70);
  EXPECT_FALSE(M()->NormalizeVelocity(&n.bench.m_Operator, 0.5)) << "equal velocities";
  EXPECT_TRUE(M()->ClearVelocity(nullptr));
  EXPECT_EQ(85, soft->GetVelocity());
  EXPECT_FALSE(M()->ClearVelocity(nullptr));
}

TEST_F(MeasureCommands, TemposAreNormalisedWithinThirtyAndTwoHundred) {
  struct Case {
    std::vector<long> before;
    std::vector<long> after;
    bool changed;
  } cases[] = {
      {{120}, {120}, false},
      {{240}, {200}, true},
      {{60, 180}, {90, 151}, true},
  };
  for (const Case& c : cases) {
    NotationBench fresh;
    std::vector<CTempoMarkChunk*> marks;
    int pos = 1000;
    for (long bpm : c.before) {
      auto* mark = new CTempoMarkChunk(fresh.NewID());
      mark->SetLogicalPos(pos += 4000);
      mark->InsertSelfToMeasure(fresh.Measure(0));
      mark->OpSetBPM(nullptr, bpm);
      marks.push_back(mark);
    }
    EXPECT_EQ(c.changed, fresh.Measure(0)->NormalizeTempo(nullptr, 0.5)) << c.before[0];
    for (size_t i = 0; i < marks.size(); ++i) EXPECT_EQ(c.after[i], marks[i]->GetBPM()) << c.before[0];
  }
}

TEST_F(MeasureCommands, RemovingAVoiceOutsideTheStaffChangesNothing) {
  n.Chord(0, 1000, QVF_QUARTER, {0x8000});
  NotationBench other;
  std::vector<char> before = n.bench.Bytes();
  n.Staff()->RemoveVoice(&n.bench.m_Operator, other.Measure(0), nullptr, 0);
  n.Staff()->RemoveVoice(&n.bench.m_Operator, nullptr, other.Measure(1), 0);
  EXPECT_EQ("", Difference(before, n.bench.Bytes()));
}

TEST_F(MeasureCommands, IncompleteAndVoicelessEventsAreCleanedUp) {
  CVerticalEventChunk* empty = n.AddEvent(0, 1000);
  n.Chord(0, 9000, QVF_QUARTER, {0x8000});
  CStemChunk* noteless = n.Chord(0, 17000, QVF_QUARTER, {});
  ASSERT_TRUE(M()->ContainsChunk(empty));
  n.bench.ExpectRoundTrip("tablature clean-up",
                          [&](CScoreOperator& op) { M()->Tabulature_RemoveIncorrectChunks(&op); });
  EXPECT_EQ(2, M()->GetNumVEs());
  EXPECT_TRUE(M()->ContainsChunk(noteless->GetVerticalEvent())) << "an event with a voice stays";
}

TEST_F(MeasureCommands, StaffWideHandOnsCollectTheMeasuresAnswers) {
  M()->InsertBeginingClef(nullptr, n.NewID());
  n.Chord(0, 1000, QVF_QUARTER, {0x8000});
  n.Chord(2, 1000, QVF_QUARTER, {0x8004});
  n.Staff()->RecalculateClefInfo();
  char used[128];
  std::memset(used, 0, sizeof used);
  n.Staff()->GetAllMIDIPitches(used);
  int count = 0;
  for (char u : used) count += u;
  EXPECT_EQ(2, count);
  std::vector<std::list<MidiPitchesList>> lists;
  n.Staff()->GeneratePitchesList(lists);
  ASSERT_EQ(3u, lists.size());
  EXPECT_EQ(1u, lists[0].size());
  EXPECT_TRUE(lists[1].empty());
  EXPECT_TRUE(n.Staff()->ContainsVoice(0));
  EXPECT_FALSE(n.Staff()->ContainsVoice(2));
  EXPECT_EQ(0x7fffffff, n.Staff()->GetMinPitchexForChunks(CTempoMarkChunk::kType, false));
}

TEST_F(MeasureCommands, KeySignaturesUnifyOnTheFirstShownMeasure) {
  n.bench.ExpectRoundTrip("unified", [&](CScoreOperator& op) {
    n.Staff()->UnifyKeySignatures_BasedOnFirstMeasure(&op);
  });
  CKeySignatureChunk* key = M()->GetKeySignature();
  ASSERT_NE(nullptr, key);
  EXPECT_EQ(0, key->GetCount());
  EXPECT_EQ(128, key->GetKind());
  EXPECT_TRUE(key->IsFirst(M()));
  EXPECT_EQ(key, n.Measure(2)->GetKeySignature());

  n.bench.Do([&](CScoreOperator& op) {
    CKeySignatureChunk* second = CKeySignatureChunk::InsertKeySignature(&op, op.GetNewID(), n.Measure(1));
    second->Set(&op, 0, 128, true);
    n.Staff()->CheckKeySignatures();
  });
  ASSERT_NE(key, n.Measure(1)->GetKeySignature());
  n.bench.ExpectRoundTrip("duplicates", [&](CScoreOperator& op) { n.Staff()->RemoveDuplicateSignatures(&op); });
  EXPECT_EQ(key, n.Measure(1)->GetKeySignature()) << "the same key again is dropped";
}

TEST_F(MeasureCommands, ClefsUnifyOnTheFirstShownMeasure) {
  M()->InsertBeginingClef(nullptr, n.NewID())->SetClefTypeDirect(CLEF_BASS);
  n.Measure(1)->InsertBeginingClef(nullptr, n.NewID());
  n.Staff()->RecalculateClefInfo();
  n.bench.ExpectRoundTrip("unified", [&](CScoreOperator& op) {
    n.Staff()->UnifyClefSigns_BasedOnFirstMeasure(&op, true);
  });
  int clefs = 0;
  for (int b = 0; b < 3; ++b)
    for (CMeasureChunk* chunk : n.Measure(b)->GetChunks()) clefs += chunk->GetType() == CClefChunk::kType;
  EXPECT_EQ(1, clefs);
  EXPECT_EQ(CLEF_BASS, n.Measure(2)->GetBeginingClef()->GetClefType());
}

}  // namespace

TEST_F(MeasureCommands, TheNextStemWithAPitchIsFoundAfterTheNotesOwnStem) {
  CVerticalEventChunk* chord = n.AddEvent(0, 4000);
  CStemChunk* first = n.AddStem(chord, QVF_QUARTER, {0x8002, 0x8004});
  CStemChunk* secondVoice = n.AddStem(chord, QVF_QUARTER, {0x8004});
  CStemChunk* later = n.Chord(0, 12000, QVF_QUARTER, {0x8002});
  CNoteChunk* start = first->FindNote(OwnPitch(0x8002));
  ASSERT_NE(start, nullptr);
  // The same event's later voice comes first; its own stem never answers.
  EXPECT_EQ(M()->GetNextNoteChunkOnPitch(start, OwnPitch(0x8004)), secondVoice->FindNote(OwnPitch(0x8004)));
  EXPECT_EQ(M()->GetNextNoteChunkOnPitch(start, OwnPitch(0x8002)), later->FindNote(OwnPitch(0x8002)));
  EXPECT_EQ(M()->GetNextNoteChunkOnPitch(later->FindNote(OwnPitch(0x8002)), OwnPitch(0x8002)), nullptr);
  std::list<CVerticalEventChunk*> events;
  M()->AddVesToList(events);
  EXPECT_EQ(events, (std::list<CVerticalEventChunk*>{chord, later->GetVerticalEvent()}));
}

TEST_F(MeasureCommands, AMultiMeasureRestIsRemovedAsOneUndoableStep) {
  M()->GetSystem()->SetMultiRestDirect(4);
  n.bench.ExpectRoundTrip("no more rest", [&](CScoreOperator& op) { M()->RemoveMultiMeasureRest(&op); });
  EXPECT_EQ(M()->GetSystem()->GetMultiRest(), 0);
}
