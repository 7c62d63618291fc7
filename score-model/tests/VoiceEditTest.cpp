// Undoable changes of vertical events and their voice chunks, in a score:
// each atom done, undone and redone gives the saved bytes of before and
// after; the operator forms record what they should (dots kept within 0..6,
// a tie chain following a voice change, lyric lines shifting in order).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "score-model/atoms/COpDurationChunkChangeVe.h"
#include "score-model/atoms/COpDurationChunkPermanentVoice.h"
#include "score-model/atoms/COpDurationChunkVoice.h"
#include "score-model/atoms/COpHideDurationChunk.h"
#include "score-model/atoms/COpStemParamChg.h"
#include "score-model/atoms/COpVeGrace.h"
#include "score-model/atoms/COpVeLyric.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CVisitingVe.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CSystem.h"
#include "score-model/tests/AtomRoundTrip.h"
#include "score-model/tests/ScoreTestSupport.h"
#include "services/CProgressInterface.h"
#include "score-model/tests/VoiceTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Builds one measure holding two events, the first with voices in slots 0 and 1 and the second
// with one in slot 0, and runs undoable changes on them. Changes made through the operator land on
// the undo stack, while the Direct setters and calls given a null operator only prepare a state.
// The tests therefore undo exactly the steps they recorded and compare slots, fields or saved
// bytes. The last test saves the whole score, loads it into fresh documents and then damages the
// bytes to see the load refused.
class VoiceEdit : public ::testing::Test {
 protected:
  // GoogleTest destroys the fixture's members after TearDown, so the bench and its score go away
  // when the test voice is already unregistered.
  void TearDown() override { UnregisterTestVoice(); }
  void SetUp() override {
    RegisterTestVoice();
    CSystemManager* grid = bench.Grid();
    // The order matters: the system must exist before a staff goes into it, and both before their
    // measures can be created and fetched.
    grid->InsertNewSystem(1, 1000, BarlineType(0));
    grid->InsertNewStaff(0u, 0, 1);
    grid->CreateMissingMeasures(1);
    measure = grid->GetSystemRef(1)->GetMeasureRef(1);
    // A fatal failure here ends SetUp and skips the test body, so no event is inserted into a null
    // measure.
    ASSERT_NE(measure, nullptr);
    first = AddEvent(0);
    second = AddEvent(16384);
    a = AddVoice(first, 0);
    b = AddVoice(first, 1);
    c = AddVoice(second, 0);
  }

  CVerticalEventChunk* AddEvent(int pos) {
    auto* event = new CVerticalEventChunk(NewID());
    event->SetLogicalPos(pos);
    event->InsertSelfToMeasure(measure);
    return event;
  }
  // The slot is set before the insertion because InsertSelfToVE reads it from the voice. EXPECT is
  // used since ASSERT cannot stand in a function that returns a value. Callers pass a slot that is
  // still free.
  TestVoice* AddVoice(CVerticalEventChunk* event, int slot) {
    auto* voice = new TestVoice(NewID(), QVF_EIGHTH);
    voice->SetVoice(slot);
    EXPECT_TRUE(voice->InsertSelfToVE(event));
    return voice;
  }
  // Identifiers come from the document's own generator, so hand-made chunks do not collide with
  // those the score creates itself.
  unsigned int NewID() { return bench.m_Document.m_Generator.GetNewID(); }

  EditBench bench;
  CMeasure* measure = nullptr;
  CVerticalEventChunk* first = nullptr;
  CVerticalEventChunk* second = nullptr;
  TestVoice* a = nullptr;
  TestVoice* b = nullptr;
  TestVoice* c = nullptr;
};

TEST_F(VoiceEdit, EveryAtomRoundTripsThroughTheSavedBytes) {
  struct Case {
    const char* what;
    // A factory instead of a finished atom: nothing is constructed until the loop reaches its
    // case, so no atom is built from a state that an earlier case then changes.
    std::function<CAtomOperation*()> make;
  };
  // The two voice cases differ in their target: slot 3 is free, while slot 1 is held by b, so the
  // second has to exchange two chunks.
  const Case cases[] = {
      {"dots", [&] { return new COpStemParamChg(a, STEM_PARAM_DOTS, 2); }},
      {"duration", [&] { return new COpStemParamChg(a, STEM_PARAM_DURATION, QVF_HALF); }},
      {"fermata", [&] { return new COpStemParamChg(b, STEM_PARAM_FERMATA, 1); }},
      {"fermata value", [&] { return new COpStemParamChg(b, STEM_PARAM_FERMATA_VALUE, 9); }},
      {"draw priority", [&] { return new COpStemParamChg(b, STEM_PARAM_DRAW_PRIORITY, 8); }},
      {"hide", [&] { return new COpHideDurationChunk(c, true); }},
      {"voice", [&] { return new COpDurationChunkVoice(a, 3); }},
      {"voice swap", [&] { return new COpDurationChunkVoice(a, 1); }},
      {"permanent voice", [&] { return new COpDurationChunkPermanentVoice(b, 1); }},
      {"other event", [&] { return new COpDurationChunkChangeVe(b, second, 2); }},
      {"grace", [&] { return new COpVeGrace(second, true); }},
      {"lyric", [&] { return new COpVeLyric(first, 2, CLyricSyllabe("la", '-', 2)); }},
  };
  // The loop variable hides the fixture's voice c only inside the loop. The lambdas were written
  // before it, so the hide case still means the voice.
  for (const Case& c : cases) bench.ExpectAtomRoundTrip(c.what, c.make);
}

TEST_F(VoiceEdit, MovingToAnotherEventAndBack) {
  // No slot is given, so b keeps its number: slot 1 of the second event is free, as c holds only
  // slot 0.
  bench.Do([&](CScoreOperator& op) { b->ChangeVe(&op, second); });
  EXPECT_EQ(b->GetVerticalEvent(), second);
  EXPECT_EQ(second->GetStem(1), b);
  EXPECT_EQ(first->GetStem(1), nullptr);
  ASSERT_TRUE(bench.m_Undo.Undo());
  // The chunk found again under the destination went back to its slot.
  EXPECT_EQ(first->GetStem(1), b);
  EXPECT_EQ(second->GetStem(1), nullptr);
  // An event without a free slot refuses, and the chunk stays.
  AddVoice(second, 1);
  // With c in slot 0, these fill the last of the four slots. They are inserted without the
  // operator and so add nothing to the undo stack.
  AddVoice(second, 2);
  AddVoice(second, 3);
  const int undoable = bench.m_Undo.GetUndoStackLength();
  bench.Do([&](CScoreOperator& op) { b->ChangeVe(&op, second); });
  EXPECT_EQ(first->GetStem(1), b);
  // A refused move must not leave an empty action behind, which the user would have to undo
  // without seeing any effect.
  EXPECT_EQ(bench.m_Undo.GetUndoStackLength(), undoable);
}

TEST_F(VoiceEdit, DotsStayWithinTheirRange) {
  struct Case {
    int start, count;
    bool relative;
    int result;
  };
  // Relative counts are added first and then limited: 5 + 3 = 8 becomes 6, and 0 - 1 becomes 0.
  // Absolute counts are limited directly: -2 gives 0 and 9 gives 6.
  const Case cases[] = {{5, 3, true, 6}, {2, -2, false, 0}, {1, 2, true, 3}, {0, -1, true, 0}, {4, 9, false, 6}};
  for (const Case& c : cases) {
    a->SetNumDotsDirect(c.start);
    a->ChangeDots(&bench.m_Operator, c.count, c.relative);
    EXPECT_EQ(a->GetNumDots(), c.result) << c.start << " " << c.count << " " << c.relative;
  }
  // Each change is one undoable action.
  ASSERT_TRUE(bench.m_Undo.Undo());
  // The last case set 4 directly and then changed it to 6, so one undo gives back 4, not the
  // result of the case before.
  EXPECT_EQ(a->GetNumDots(), 4);
}

TEST_F(VoiceEdit, AVoiceChangeCarriesTheTieChain) {
  TestVoice* d = AddVoice(AddEvent(30000), 0);
  // The chain a, c, d runs over three events and is linked in both directions by hand. Slot 2 is
  // free in each of them.
  a->tiedAfter = c;
  c->tiedBefore = a;
  c->tiedAfter = d;
  d->tiedBefore = c;
  bench.Do([&](CScoreOperator& op) { a->ChangeVoice(&op, 2); });
  for (TestVoice* voice : {a, c, d}) {
    EXPECT_EQ(voice->GetVoice(), 2);
    EXPECT_EQ(voice->GetPermanentVoice(), 2);
    // The slot is checked besides the voice field because the two are stored separately and can
    // differ, as they do after CompressStems.
    EXPECT_EQ(voice->GetVerticalEvent()->GetStem(2), voice);
  }
  ASSERT_TRUE(bench.m_Undo.Undo());
  for (TestVoice* voice : {a, c, d}) {
    EXPECT_EQ(voice->GetVoice(), 0);
    // -1 means no permanent voice. One undo has to restore all three chunks, not only the one that
    // was changed by hand.
    EXPECT_EQ(voice->GetPermanentVoice(), -1);
  }
}

TEST_F(VoiceEdit, LyricLinesInsertAndRemoveInOrder) {
  // The null operator keeps these lines off the undo stack, so the two undos further down meet
  // only the insertion and the removal.
  for (int verse = 0; verse < 3; ++verse) first->SetLyricLine(nullptr, verse, CString("v") + CString(char('0' + verse)), ' ');
  bench.Do([&](CScoreOperator& op) { first->InsertLyricLine(&op, 1); });
  ASSERT_EQ(first->GetNumLyricLines(), 4);
  EXPECT_EQ(first->GetLyric(0).GetText(), CString("v0"));
  EXPECT_TRUE(first->GetLyric(1).IsEmpty());
  EXPECT_EQ(first->GetLyric(2).GetText(), CString("v1"));
  EXPECT_EQ(first->GetLyric(3).GetText(), CString("v2"));
  EXPECT_EQ(first->GetLyric(3).GetVerse(), 3);

  bench.Do([&](CScoreOperator& op) { first->RemoveLyricLine(&op, 0); });
  ASSERT_EQ(first->GetNumLyricLines(), 3);
  EXPECT_TRUE(first->GetLyric(0).IsEmpty());
  EXPECT_EQ(first->GetLyric(1).GetText(), CString("v1"));
  EXPECT_EQ(first->GetLyric(2).GetText(), CString("v2"));
  // The other event has no lyrics, so the measure's count comes from this event alone.
  EXPECT_EQ(measure->GetNumLyricLines(), 3);

  ASSERT_TRUE(bench.m_Undo.Undo());
  // The first undo brings back v0, the second takes out the empty line, leaving v0, v1, v2 again.
  ASSERT_TRUE(bench.m_Undo.Undo());
  EXPECT_EQ(first->GetNumLyricLines(), 3);
  EXPECT_EQ(first->GetLyric(1).GetText(), CString("v1"));

  // At the limit the insertion stops instead of pushing a line out.
  first->SetLyricLine(nullptr, VE_MAX_LYRIC_LINES - 1, CString("end"), ' ');
  EXPECT_FALSE(first->InsertLyricLine(&bench.m_Operator, 0));
  EXPECT_EQ(first->GetLyric(0).GetText(), CString("v0"));
}

TEST_F(VoiceEdit, PermanentVoicesFollowTheSlot) {
  b->SetPermanentVoice(3);
  first->SetPermanentVoice(&bench.m_Operator, 0);
  EXPECT_EQ(a->GetPermanentVoice(), 0);
  // b sits in slot 1 and loses the 3 it had, although the call named voice 0.
  EXPECT_EQ(b->GetPermanentVoice(), -1);
  a->DefaultVoice(&bench.m_Operator);
  EXPECT_EQ(a->GetPermanentVoice(), -1);
}

TEST_F(VoiceEdit, AnEventLeavesItsMeasureWithItsVoices) {
  CScoreObjectList removed;
  ASSERT_TRUE(first->RemoveSelfFromMeasure(measure, false, &removed));
  // The list receives the voices in slot order and the event after them.
  ASSERT_EQ(removed.size(), 3u);
  auto it = removed.begin();
  EXPECT_EQ(*it++, a);
  EXPECT_EQ(*it++, b);
  EXPECT_EQ(*it, first);
  EXPECT_EQ(first->GetMeasure(), nullptr);
  // Once out of the measure the event no longer goes with the score, so the test deletes it. The
  // voices get no delete of their own, since an inserted voice belongs to its event.
  delete first;
}

TEST_F(VoiceEdit, VisitingEventsStandInTheNeighbouringStaff) {
  // The fixture's measure lies on the lower of two staves.
  CMeasure* above = measure->GetUpMeasure(false);
  ASSERT_NE(above, nullptr);
  EXPECT_EQ(first->GetVisitingVe(VE_REFERENCE_OWN, true), nullptr);
  // Read after the call for the own staff, so the difference below counts the failed request
  // alone.
  const unsigned int before = bench.m_Document.m_Generator.GetLastID();
  EXPECT_EQ(first->GetVisitingVe(VE_REFERENCE_BELOW, true), nullptr);
  EXPECT_EQ(bench.m_Document.m_Generator.GetLastID(), before + 1);  // taken all the same

  EXPECT_EQ(second->GetVisitingVe(VE_REFERENCE_ABOVE, false), nullptr);
  // The flag decides whether a missing visiting event is created; the call before, with false,
  // only looked. Asking again returns the same object instead of a second one.
  CVisitingVe* visiting = second->GetVisitingVe(VE_REFERENCE_ABOVE, true);
  ASSERT_NE(visiting, nullptr);
  EXPECT_EQ(second->GetVisitingVe(VE_REFERENCE_ABOVE, true), visiting);
  EXPECT_EQ(visiting->GetMeasure(), above);
  EXPECT_EQ(visiting->GetOwner(), second);
  EXPECT_EQ(visiting->GetLogicalPos(), 16384);
  EXPECT_TRUE(above->ContainsChunk(visiting));

  // Its staff's accidental context is the one the event reads for notes
  // drawn there.
  CAccidentalModifiers running;
  // Sets step 3 to 1 in every octave; reading it back in octave 4 shows that the whole context was
  // taken over.
  running.SetForAllOctaves(3, 1);
  visiting->SetupAccidentalModifiers(running);
  EXPECT_EQ(second->GetAccidentalModifiers(VE_REFERENCE_ABOVE).Get(4, 3), 1);
  EXPECT_EQ(second->GetAccidentalModifiers(VE_REFERENCE_OWN).Get(4, 3), 0);
  // The measure above sets it up with its own events: the clef change before
  // it, and the key's accidentals (none here) in place of the ones above.
  auto* clef = new CClefChunk(bench.m_Document.m_Generator.GetNewID());
  clef->SetClefTypeDirect(CLEF_BASS);
  // 8000 lies before the event's 16384, so the clef governs the visiting event.
  clef->SetLogicalPos(8000);
  clef->InsertSelfToMeasure(above);
  above->SetupClefAndSignaturesinVEs();
  EXPECT_EQ(visiting->GetOwnClef(), clef);
  EXPECT_EQ(second->GetAccidentalModifiers(VE_REFERENCE_ABOVE).Get(4, 3), 0);

  // It follows the event's position, and goes when the event leaves.
  second->SetLogicalPos(20000);
  EXPECT_EQ(visiting->GetLogicalPos(), 20000);
  ASSERT_TRUE(second->RemoveSelfFromMeasure(measure, true, nullptr));
  EXPECT_EQ(above->GetNumOfChunks(), 1);  // the clef alone
  // The clef must drop the visiting event from its list too, or it would keep a pointer to a chunk
  // that has left.
  EXPECT_EQ(clef->GetGovernedEvents(), std::list<CVeBaseChunk*>{});
}

// Loads a whole file into a fresh score, as the document does.
bool LoadScore(const std::vector<char>& bytes, CScore& score, TestScoreDocument& doc) {
  CQVFSaver raw{CString("")};
  // The saver serves as a plain byte buffer for the loader. The cast keeps bytes above 127 from
  // being widened as negative numbers.
  for (char c : bytes) raw.AddValue(static_cast<unsigned char>(c), 1);
  CQVFLoader loader(&raw, nullptr);
  loader.SetPosition(0);
  return score.CreateScore(&doc, loader);
}

// The file's bytes (the score writes its own header).
std::vector<char> FileBytes(CScore& score) {
  CQVFSaver saver{CString("")};
  score.Save(saver, false);
  char* data = nullptr;
  const int length = saver.CopyBuffer(data);
  // A failed save gives length -1 and a null pointer, which becomes an empty vector here.
  // Otherwise the buffer belongs to the caller and is released with delete[].
  std::vector<char> bytes(data, data + (length > 0 ? length : 0));
  delete[] data;
  return bytes;
}

TEST_F(VoiceEdit, AScoreWithEventsReloadsIntoAFreshDocumentAndSavesAgain) {
  CProgressInterface::sWorkSyncAndDontShowProgress = true;
  MessageIds messages;
  a->SetNumDotsDirect(2);
  c->SetFermataDirect(1);
  second->SetGraceDirect(true);
  first->SetLyricLineDirect(CLyricSyllabe("Glo", '-', 0), 0);
  first->SetLyricLineDirect(CLyricSyllabe("ri", '_', 1), 1);
  GiveStavesTheirNameChunks(bench.m_Score);
  const std::vector<char> saved = FileBytes(bench.m_Score);

  // The document is declared before the score, so it is destroyed after it.
  TestScoreDocument doc;
  CScore loaded;
  ASSERT_TRUE(LoadScore(saved, loaded, doc));
  EXPECT_TRUE(messages.m_ids.empty());
  const std::vector<char> again = FileBytes(loaded);
  // The first reload only has to keep the length; from the second save on, the bytes must match
  // exactly.
  EXPECT_EQ(again.size(), saved.size());
  TestScoreDocument doc2;
  CScore third;
  ASSERT_TRUE(LoadScore(again, third, doc2));
  EXPECT_EQ(FileBytes(third), again);

  CMeasure* copy = loaded.GetPart(0)->GetSystemManager()->GetSystemRef(1)->GetMeasureRef(1);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->GetNumVEs(), 2);
  auto* event = static_cast<CVerticalEventChunk*>(copy->GetFirstChunk(CVerticalEventChunk::kType));
  ASSERT_EQ(event->GetVoicesCount(false), 2);
  EXPECT_EQ(event->GetStem(0)->GetNumDots(), 2);
  EXPECT_EQ(event->GetLyric(1).GetText(), CString("ri"));
  EXPECT_EQ(event->GetStem(0)->GetParentMeasure(), copy);

  // An unknown duration code makes the whole file fail as damaged.
  std::vector<char> damaged = saved;
  const std::vector<RecordSpan> records = Records(damaged);
  // The test voice is saved under the rest type code, so this finds the first voice record. Its
  // offsets are used again below on another copy of the same bytes.
  auto voice = std::find_if(records.begin(), records.end(), [](const RecordSpan& r) { return r.type == "rest"; });
  ASSERT_NE(voice, records.end());
  // The duration code is byte 17 of the record: 10 bytes of frame and 7 bytes of fields come
  // before it.
  damaged[voice->start + 10 + 4 + 1 + 1 + 1] = 12;
  TestScoreDocument doc3;
  CScore refused;
  EXPECT_FALSE(LoadScore(damaged, refused, doc3));
  EXPECT_EQ(messages.m_ids, std::vector<unsigned int>{IDS_QVF_LOAD_FAILED});

  // A stray voice record that no event holds: the file is refused after its
  // objects were linked, and each of them is destroyed once.
  std::vector<char> stray = saved;
  stray.insert(stray.end(), saved.begin() + static_cast<long>(voice->start),
               saved.begin() + static_cast<long>(voice->start + voice->length));
  // Byte 9 of the copied record, the last of its frame, is the low byte of the identifier.
  // Unchanged, the copy would share the identifier of the voice it was taken from.
  stray[stray.size() - voice->length + 9] = 99;  // an identifier of its own
  TestScoreDocument doc4;
  CScore strayed;
  EXPECT_FALSE(LoadScore(stray, strayed, doc4));
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
