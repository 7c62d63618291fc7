// Two-note tremolos: the time the two stems take, the stems' links, the
// pieces and layout, the strokes drawn, removal with undo, paste, staff
// correction and the record in a saved score.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "file-formats/native/CQVFSaver.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/atoms/COpLongChunkProperty.h"
#include "score-model/elements/CLongTremoloChunkData.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/ILaidOutStaff.h"
#include "score-model/structure/CPasteAssociationsMap.h"
#include "score-model/tests/NotationTestSupport.h"
#include "score-model/tests/ScoreTestSupport.h"
#include "score-model/tests/VoiceTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Turns each draw call into a line of text and keeps the lines in call order, so one vector
// comparison covers the color, the stroke geometry and the restore, as well as any call too many
// or too few.
class TremoloDC : public CScoreDC {
 public:
  // The third argument has no name and stays out of the text, so a change in it does not show in
  // the comparison.
  void SetDefaultColor(unsigned long flags, int voice, unsigned long) override {
    calls.push_back("color " + std::to_string(flags) + " voice " + std::to_string(voice));
  }
  void RestoreColor(int) override { calls.push_back("restore"); }
  // Every argument enters the text, and the final flag becomes the word "down" or "up".
  void DrawLongTremolo(int count, int length, int rise, int x, int clipL, int clipR, int pos, bool down) override {
    calls.push_back("tremolo " + std::to_string(count) + " length " + std::to_string(length) + " rise " +
                    std::to_string(rise) + " x" + std::to_string(x) + " clip " + std::to_string(clipL) + ".." +
                    std::to_string(clipR) + " at " + std::to_string(pos) + (down ? " down" : " up"));
  }
  std::vector<std::string> calls;
};

// Each test starts from a fresh bench with the two stems not yet joined. The stem pointers only
// refer into the bench's score, so a test that removes a stem must stop using its pointer.
class LongTremolos : public ::testing::Test {
 protected:
  // Two half notes in voice 0 of bar 0.
  void SetUp() override {
    first = n.Chord(0, 0, QVF_HALF, {0x8002});
    second = n.Chord(0, 16384, QVF_HALF, {0x8004});
  }
  // With an operator the join belongs to that operator's edit; with null it is made directly. The
  // check is an EXPECT because a fatal gtest assertion cannot be used in a function that returns a
  // value, so null can reach the caller.
  CLongTremoloChunkData* Join(CScoreOperator* op) {
    CLongTremoloChunkData* tremolo = CLongTremoloChunkData::CreateTremolo(op, first, second);
    EXPECT_NE(tremolo, nullptr);
    return tremolo;
  }

  // Rectangles are handed round as integer indexes into this pool. It is declared before the bench
  // and is therefore destroyed after it.
  CRectManager<CStaffRect> pool;
  NotationBench n;
  CStemChunk* first = nullptr;
  CStemChunk* second = nullptr;
};

// Compares the pair with the length of a plain half note: joined, each stem counts for half of it
// and the second starts that much later; after removal both values return to the full length.
TEST_F(LongTremolos, TwoHalfNotesTakeTheTimeOfOne) {
  const int half = CDurationChunk::GetLogTimeDur(QVF_HALF, 0);
  CMeasure* measure = n.Measure(0);
  CLongTremoloChunkData* tremolo = nullptr;
  n.bench.Do([&](CScoreOperator& op) { tremolo = Join(&op); });
  ASSERT_NE(tremolo, nullptr);
  // The pass over the bar runs after the join and again after the removal, before the stems' time
  // positions are read.
  measure->SetupTimePositions(false);
  EXPECT_EQ(first->GetLogTimeDur(true), half / 2);
  EXPECT_EQ(second->GetLogTimeDur(true), half / 2);
  EXPECT_EQ(second->GetTimePos() - first->GetTimePos(), static_cast<unsigned int>(half / 2));
  EXPECT_TRUE(first->IsFirstInTremolo());
  EXPECT_FALSE(second->IsFirstInTremolo());
  EXPECT_EQ(first->GetTremoloPair(), second);
  EXPECT_EQ(second->GetTremoloPair(), first);
  EXPECT_EQ(tremolo->GetVoice(), first->GetVoice());
  // The pair keeps one note value and one dot count.
  first->SetNumDotsDirect(1);
  EXPECT_EQ(second->GetNumDots(), 1);
  // The dot is taken off again because the lengths after the removal are compared with an undotted
  // half, and a dot would make them one and a half times as long.
  first->SetNumDotsDirect(0);

  // The identifier is read while the tremolo is still on the staff; after the removal the test
  // asks the staff for it by number and leaves the old pointer alone.
  const unsigned int id = tremolo->GetID();
  n.bench.Do([&](CScoreOperator& op) { EXPECT_TRUE(tremolo->Remove(&op, nullptr)); });
  measure->SetupTimePositions(false);
  EXPECT_EQ(first->GetLogTimeDur(true), half);
  EXPECT_EQ(second->GetTimePos() - first->GetTimePos(), static_cast<unsigned int>(half));
  EXPECT_EQ(first->GetTremoloPair(), nullptr);
  EXPECT_EQ(n.Staff()->FindLongChunkByID(id), nullptr);
}

// Covers the path with a null operator: type, staff, both ends and the link back from the stem
// must be in place at once, with a stroke count of 1 before anything sets it.
TEST_F(LongTremolos, WithoutAnUndoHistoryBothStemsAreJoinedDirectly) {
  CLongTremoloChunkData* tremolo = Join(nullptr);
  ASSERT_NE(tremolo, nullptr);
  EXPECT_EQ(tremolo->GetType(), MakeTypeCode("tre-"));
  EXPECT_EQ(tremolo->GetStaff(), n.Staff());
  EXPECT_EQ(tremolo->GetFirstStem(), first);
  EXPECT_EQ(tremolo->GetLastStem(), second);
  EXPECT_EQ(first->GetLongTremolo(), tremolo);
  EXPECT_EQ(tremolo->GetNum(), 1);
  EXPECT_FALSE(tremolo->IsHidden());
  // Only the second stem is hidden here, which shows that one hidden stem is enough to hide the
  // tremolo.
  second->SetHiddenDirect(true);
  EXPECT_TRUE(tremolo->IsHidden());
  // A stem that goes lets go of the tremolo, which is then of no use.
  second->RemoveSelf(true);
  second = nullptr;
  EXPECT_EQ(tremolo->GetLastStem(), nullptr);
  EXPECT_FALSE(tremolo->IsUsefull());
  // With one end gone, the measure check leaves the tremolo no pieces, so there is nothing to lay
  // out or draw.
  tremolo->CheckMeasures();
  EXPECT_TRUE(tremolo->GetPieces().empty());
}

// Follows one tremolo from stroke count to drawing: the measure check leaves one piece in the bar,
// the recalculation sets the stem ends, the piece puts a rectangle in the pool, and drawing reads
// that rectangle.
TEST_F(LongTremolos, StrokesAreDrawnFromTheFirstStemsEnd) {
  CLongTremoloChunkData* tremolo = Join(nullptr);
  tremolo->SetNumDirect(3);
  tremolo->CheckMeasures();
  tremolo->RecalculateSelf();
  ASSERT_EQ(tremolo->GetPieces().size(), 1u);
  EXPECT_FALSE(tremolo->IsInverted());
  EXPECT_EQ(tremolo->GetFirstEnd(), first->GetUpEnd(true));
  EXPECT_EQ(tremolo->GetSecondEnd(), second->GetUpEnd(true));
  auto* piece = static_cast<CLongTremoloChunk*>(tremolo->GetPieces().front());
  std::list<int> rects;
  // The list receives pool indexes, not rectangles. The 100 passed here is the horizontal offset
  // that both the left and right edges must include.
  piece->CalculateChunkRectangles(&pool, 100, 200, rects, 0);
  ASSERT_EQ(rects.size(), 1u);
  CStaffRect* rect = pool.GetAt(rects.front());
  EXPECT_EQ(rect->GetRect(), CRect(100 + piece->GetBeginX(), 0x800F00, 100 + piece->GetEndX(), 0x801000));
  TremoloDC dc;
  piece->Draw(&dc, rect, 8, true);
  const CRect& r = rect->GetRect();
  // The strokes are laid out over the whole tremolo and clipped to the piece. A piece whose left
  // edge is 300 with a length before it of 120 would start the strokes at 180 and show them from
  // 300 on.
  const int rise = second->GetUpEnd(true) - first->GetUpEnd(true);
  EXPECT_EQ(dc.calls,
            (std::vector<std::string>{
                "color 8 voice " + std::to_string(first->GetVoice()),
                "tremolo 3 length " + std::to_string(tremolo->GetTotalLength()) + " rise " + std::to_string(rise) +
                    " x" + std::to_string(r.left - piece->GetLengthBefore()) + " clip " + std::to_string(r.left) +
                    ".." + std::to_string(r.right) + " at " + std::to_string(first->GetUpEnd(true)) + " up",
                "restore"}));
  EXPECT_EQ(piece->GetMainCommand(rect), 0u);
}

TEST_F(LongTremolos, DeletingAndUndoingRestoresTheStrokes) {
  CLongTremoloChunkData* tremolo = nullptr;
  n.bench.Do([&](CScoreOperator& op) {
    tremolo = Join(&op);
    tremolo->SetProperty(&op, LONG_PROPERTY_TREMOLO_STROKES, 3);
  });
  ASSERT_NE(tremolo, nullptr);
  const unsigned int id = tremolo->GetID();
  // The count goes from 3 to 2, and the round trip leaves the change applied: the tremolo brought
  // back further down is expected to have 2 strokes.
  n.bench.ExpectAtomRoundTrip("strokes",
                              [&] { return new COpLongChunkProperty(tremolo, LONG_PROPERTY_TREMOLO_STROKES, 2); });
  n.bench.ExpectRoundTrip("removal", [&](CScoreOperator& op) {
    // The tremolo is found by its identifier on each run, so the edit does not depend on a pointer
    // from before an undo. A failed ASSERT here leaves only the lambda, not the test.
    auto* t = static_cast<CLongTremoloChunkData*>(n.Staff()->FindLongChunkByID(id));
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->Remove(&op, nullptr));
  });
  EXPECT_EQ(n.Staff()->FindLongChunkByID(id), nullptr);
  EXPECT_FALSE(first->HasLongTremolo());
  // The round trip ended with the removal in force, so this undo is what brings the tremolo back,
  // tied to the same two stem objects as before.
  ASSERT_TRUE(n.bench.m_Undo.Undo());
  auto* back = dynamic_cast<CLongTremoloChunkData*>(n.Staff()->FindLongChunkByID(id));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetNum(), 2);
  EXPECT_EQ(back->GetFirstStem(), first);
  EXPECT_EQ(back->GetLastStem(), second);
  EXPECT_EQ(second->GetLongTremolo(), back);
  // Two quarters in another bar, 8192 apart, give the creation check stems that have no tremolo
  // yet.
  CStemChunk* a = n.Chord(1, 0, QVF_QUARTER, {0x8002});
  CStemChunk* b = n.Chord(1, 8192, QVF_QUARTER, {0x8003});
  n.bench.ExpectRoundTrip("creation", [&](CScoreOperator& op) {
    EXPECT_NE(CLongTremoloChunkData::CreateTremolo(&op, a, b), nullptr);
  });
}

// The copy finds its ends through the map, which leads from each original stem's identifier to the
// stem pasted for it. Two strokes are used because a new tremolo starts with 1, so the count must
// really be copied.
TEST_F(LongTremolos, APasteJoinsThePastedStems) {
  CLongTremoloChunkData* tremolo = Join(nullptr);
  tremolo->SetNumDirect(2);
  CStemChunk* a = n.Chord(1, 0, QVF_HALF, {0x8001});
  CStemChunk* b = n.Chord(1, 16384, QVF_HALF, {0x8003});
  CPasteAssociationsMap map;
  map.insert(first->GetID(), a);
  map.insert(second->GetID(), b);
  n.bench.ExpectRoundTrip("paste", [&](CScoreOperator& op) { tremolo->PasteCopyOfSelf(n.Staff(), &op, &map, 0, 0); });
  // The copy is reached through the pasted stem's own link, which also proves that the link was
  // made.
  auto* copy = dynamic_cast<CLongTremoloChunkData*>(a->GetLongTremolo());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, tremolo);
  EXPECT_EQ(copy->GetNum(), 2);
  EXPECT_EQ(copy->GetLastStem(), b);
}

// Moves the second stem to an event on another staff, then expects the staff correction to remove
// the tremolo and clear the first stem's link.
TEST_F(LongTremolos, StemsOnTwoStavesLoseTheirTremolo) {
  CStaff* own = n.Staff();
  CSystemManager* grid = n.bench.Grid();
  grid->InsertNewStaff(0u, 0, 1);
  grid->CreateMissingMeasures(1);
  CMeasure* other = grid->GetSystemRef(0)->GetMeasureRef(0);
  // The new staff may come before or after the old one in the system, so whichever of the two
  // measures is not on the original staff is taken.
  if (other != nullptr && other->GetStaff() == own) other = grid->GetSystemRef(0)->GetMeasureRef(1);
  ASSERT_NE(other, nullptr);
  ASSERT_NE(other->GetStaff(), own);
  CLongTremoloChunkData* tremolo = Join(nullptr);
  auto* event = new CVerticalEventChunk(n.NewID());
  event->InsertSelfToMeasure(other);
  n.bench.Do([&](CScoreOperator& op) { second->ChangeVe(&op, event); });
  // Confirms that the stems really are on different staves; otherwise the correction below would
  // be tested on a pair it has no reason to part.
  ASSERT_NE(second->GetParentMeasure()->GetStaff(), first->GetParentMeasure()->GetStaff());
  const unsigned int id = tremolo->GetID();
  n.bench.Do([&](CScoreOperator& op) { tremolo->CorrectStaffAttachment(&op); });
  EXPECT_EQ(own->FindLongChunkByID(id), nullptr);
  EXPECT_FALSE(first->HasLongTremolo());
}

// A stem that names a tremolo which names other stems (a damaged file)
// forgets it once loading finishes: the tremolo would not let go of the stem
// when destroyed, and the stem would point at it afterwards.
TEST_F(LongTremolos, AStemForgetsATremoloThatDoesNotNameIt) {
  CLongTremoloChunkData* tremolo = Join(nullptr);
  // The stream holds only the first stem's event and then the tremolo's record; the second stem is
  // left out.
  std::vector<char> bytes = SavedBytes(*first->GetVerticalEvent());
  std::vector<char> record = RecordBytes(*tremolo);
  // The body ends with the first and second stems' identifiers and the
  // strokes; the first becomes an identifier nothing has.
  const size_t firstAt = record.size() - 9;
  // The last nine bytes are two identifiers of four bytes and one byte of strokes, so these four
  // writes, 0x7F down to 0x7C, replace the first identifier alone.
  for (int i = 0; i < 4; ++i) record[firstAt + i] = static_cast<char>(0x7F - i);
  bytes.insert(bytes.end(), record.begin(), record.end());

  LoadedStream loaded;
  LoadStream(bytes, loaded);
  ASSERT_TRUE(loaded.ok);
  auto* stem = loaded.First<CStemChunk>(CStemChunk::kType);
  ASSERT_NE(stem, nullptr);
  EXPECT_EQ(stem->GetLongTremolo(), nullptr);
  // The tremolo goes first, then the stem: neither reaches the other.
  for (CScoreObject*& object : loaded.objects)
    if (object != nullptr && object->GetType() == CLongTremoloChunkData::kType) {
      // The loop variable is a reference to the slot, so clearing it keeps the deleted tremolo
      // from being met again through the list.
      delete object;
      object = nullptr;
    }
}

// A second tremolo naming the same stems (a damaged file): the stems name
// the first, so the second forgets them once loading finishes; held, they
// would be reached after their events destroyed them (ASan sees it).
TEST_F(LongTremolos, ATremoloForgetsStemsThatDoNotNameIt) {
  CLongTremoloChunkData* tremolo = Join(nullptr);
  std::vector<char> bytes = SavedBytes(*first->GetVerticalEvent());
  const std::vector<char> other = SavedBytes(*second->GetVerticalEvent());
  bytes.insert(bytes.end(), other.begin(), other.end());
  std::vector<char> record = RecordBytes(*tremolo);
  bytes.insert(bytes.end(), record.begin(), record.end());
  // The copy under an identifier of its own (the frame's last byte).
  record[9] = static_cast<char>(record[9] + 1);
  // The stream now holds both events, the tremolo and its twin, in that order; the twins differ
  // only in their identifier.
  bytes.insert(bytes.end(), record.begin(), record.end());

  LoadedStream loaded;
  LoadStream(bytes, loaded, false);
  ASSERT_TRUE(loaded.ok);
  int holding = 0;
  for (CScoreObject* object : loaded.objects) {
    if (object->GetType() != CLongTremoloChunkData::kType) continue;
    auto* t = static_cast<CLongTremoloChunkData*>(object);
    for (CStemChunk* stem : {t->GetFirstStem(), t->GetPair(t->GetFirstStem())})
      if (stem != nullptr) {
        EXPECT_EQ(stem->GetLongTremolo(), t);
        ++holding;
      }
  }
  // One tremolo keeps both stems and the other keeps none, which makes two. Four would mean that
  // both still held the pair.
  EXPECT_EQ(holding, 2);
  // The events go first (with their stems and notes), then the tremolos.
  std::vector<CScoreObject*> events, tremolos;
  for (CScoreObject* object : loaded.objects) {
    if (object->GetType() == CVerticalEventChunk::kType) events.push_back(object);
    if (object->GetType() == CLongTremoloChunkData::kType) tremolos.push_back(object);
  }
  // Clearing the list drops the pointers without deleting anything, so the two loops below alone
  // decide the order of destruction.
  loaded.objects.clear();
  for (CScoreObject* object : events) delete object;
  for (CScoreObject* object : tremolos) delete object;
}

// A count of 200 needs the full unsigned range of the record's single stroke byte; read as a
// signed byte it would come back as -56.
TEST_F(LongTremolos, ATremoloReloadsByteForByteAndSeedsTheStreamFuzzer) {
  Join(nullptr)->SetNumDirect(200);
  EditTestDocument doc;
  CScore loaded;
  doc.m_pScore = &loaded;
  ExpectReloadsByteForByte(n.bench.m_Score, loaded, doc);
  CStaff* staff = loaded.GetPart(0)->GetSystemManager()->GetStaffRef(0);
  CMeasure* measure = loaded.GetPart(0)->GetSystemManager()->GetSystemRef(0)->GetMeasureRef(0);
  auto* event = static_cast<CVerticalEventChunk*>(measure->GetFirstChunk(CVerticalEventChunk::kType));
  auto* stem = dynamic_cast<CStemChunk*>(event->GetStem(0));
  ASSERT_NE(stem, nullptr);
  auto* tremolo = dynamic_cast<CLongTremoloChunkData*>(stem->GetLongTremolo());
  ASSERT_NE(tremolo, nullptr);
  EXPECT_EQ(tremolo->GetStaff(), staff);
  EXPECT_EQ(tremolo->GetNum(), 200);
  EXPECT_EQ(tremolo->GetFirstStem(), stem);
  ASSERT_NE(tremolo->GetLastStem(), nullptr);
  EXPECT_EQ(tremolo->GetLastStem()->GetLongTremolo(), tremolo);
  EXPECT_EQ(tremolo->GetPieces().size(), 1u);
  // The seed is saved from a reloaded copy, so its bytes come from a score that has itself been
  // through a file.
  ReloadedScore copy(ScoreFileBytes(n.bench.m_Score));
  ASSERT_TRUE(copy.ok);
  const std::vector<char> seed = ScoreFileBytes(copy.score);
  std::ofstream(std::string(ORKENNA_BINARY_DIR) + "/qvf-seed-tremolos.qvf", std::ios::binary)
      .write(seed.data(), static_cast<std::streamsize>(seed.size()));
}

// A stem's record names its notes before its links. Chords of one note, of
// as many notes as a stem holds aside while its links are read, and of more,
// come back from a file with every note, in order, and with their tremolo.
TEST(LongTremoloReload, ChordsOfAnySizeKeepTheirNotesAndTheirTremolo) {
  // Eight is the number of notes held aside and nine the first beyond it, so both sides of that
  // limit are tried. Each size gets its own bench.
  for (int count : {1, 8, 9, 12}) {
    SCOPED_TRACE(::testing::Message() << count << " notes");
    CRectManager<CStaffRect> pool;
    NotationBench n;
    CStemChunk* first = n.Chord(0, 0, QVF_HALF, {});
    CStemChunk* second = n.Chord(0, 16384, QVF_HALF, {0x8004});
    for (int i = 0; i < count; ++i) n.AddNote(first, 0x8001 + i);
    ASSERT_NE(CLongTremoloChunkData::CreateTremolo(nullptr, first, second), nullptr);
    ReloadedScore copy(ScoreFileBytes(n.bench.m_Score));
    ASSERT_TRUE(copy.ok);
    CMeasure* measure = copy.score.GetPart(0)->GetSystemManager()->GetSystemRef(0)->GetMeasureRef(0);
    auto* event = static_cast<CVerticalEventChunk*>(measure->GetFirstChunk(CVerticalEventChunk::kType));
    ASSERT_NE(event, nullptr);
    auto* stem = dynamic_cast<CStemChunk*>(event->GetStem(0));
    ASSERT_NE(stem, nullptr);
    std::vector<int> pitches;
    for (const CNoteChunk* note : stem->GetNotes().GetList()) {
      EXPECT_EQ(note->GetParent(), stem);
      pitches.push_back(note->GetPitch());
    }
    std::vector<int> expected;
    for (int i = 0; i < count; ++i) expected.push_back(OwnPitch(0x8001 + i));
    // Comparing whole vectors catches a lost, repeated or reordered note, while the parent check
    // in the loop shows that each note belongs to the reloaded stem.
    EXPECT_EQ(pitches, expected);
    auto* tremolo = dynamic_cast<CLongTremoloChunkData*>(stem->GetLongTremolo());
    ASSERT_NE(tremolo, nullptr);
    EXPECT_EQ(tremolo->GetFirstStem(), stem);
    ASSERT_NE(tremolo->GetLastStem(), nullptr);
    EXPECT_EQ(tremolo->GetLastStem()->GetLongTremolo(), tremolo);
  }
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
