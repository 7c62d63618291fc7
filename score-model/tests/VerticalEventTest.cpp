// Vertical events: the four voice slots, lyric lines by verse, the record
// (copy mode, lyric records, counts that must not wrap) and loading, where
// a damaged stream must not leave a chunk with two owners or none.
#include <gtest/gtest.h>

#include <vector>

#include "score-model/elements/CStemChunk.h"
#include "score-model/structure/CScoreLoadCheck.h"
#include "score-model/structure/CScoreObjectList.h"
#include "score-model/structure/CScoreObjectMap.h"
#include "score-model/tests/VoiceTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// An arpeggio stand-in: a plain chunk of the arpeggio's type code.
class TestArpeggio : public CChunk {
 public:
  explicit TestArpeggio(unsigned int id) : CChunk(CVerticalEventChunk::kArpeggioType, id) {}
  void Draw(CScoreDC*, CStaffRect*, unsigned long, bool) override {}
  unsigned int GetMainCommand(CStaffRect*) override { return 0; }
};

class VerticalEvent : public ::testing::Test {
 protected:
  void SetUp() override { RegisterTestVoice(); }
  void TearDown() override { UnregisterTestVoice(); }

  // Puts a new voice chunk of that identifier into the slot (-1: first free).
  TestVoice* AddVoice(CVerticalEventChunk& event, unsigned int id, int slot = -1) {
    auto* voice = new TestVoice(id);
    voice->SetVoice(slot);
    if (!voice->InsertSelfToVE(&event)) {
      delete voice;
      return nullptr;
    }
    return voice;
  }
};

TEST_F(VerticalEvent, SlotsFillAndRefuse) {
  CVerticalEventChunk event(1);
  EXPECT_FALSE(event.IsComplete());
  EXPECT_EQ(event.GetMaxDur(), -1);
  EXPECT_EQ(event.GetMaxTimeDur(true), 0);
  TestVoice* second = AddVoice(event, 2, 2);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(AddVoice(event, 3, 2), nullptr);  // occupied
  EXPECT_EQ(AddVoice(event, 4, 7), nullptr);  // no such slot
  TestVoice* first = AddVoice(event, 5);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetVoice(), 0);
  EXPECT_NE(AddVoice(event, 6), nullptr);
  EXPECT_NE(AddVoice(event, 7), nullptr);
  EXPECT_EQ(event.FindFreeVoice(), -1);
  EXPECT_EQ(AddVoice(event, 8), nullptr);  // all four full
  EXPECT_EQ(event.GetVoicesCount(false), 4);
  EXPECT_EQ(event.GetVoicesCount(true), 0);  // no 'stem' chunks
  EXPECT_EQ(event.GetNextStem(nullptr), first);
  EXPECT_EQ(event.GetNextStem(event.GetStem(3)), nullptr);
  EXPECT_EQ(event.FindSubChunkByID(2), second);
  EXPECT_EQ(event.FindSubChunkByID(99), nullptr);
}

TEST_F(VerticalEvent, VoicesMoveBetweenSlots) {
  CVerticalEventChunk event(1);
  TestVoice* a = AddVoice(event, 2, 0);
  TestVoice* b = AddVoice(event, 3, 2);

  // a takes slot 2; b, which held it, moves to a's old slot.
  event.ChangeStemVoice(a, 2, 0);
  EXPECT_EQ(event.GetStem(2), a);
  EXPECT_EQ(event.GetStem(0), b);
  EXPECT_EQ(a->GetVoice(), 2);
  EXPECT_EQ(b->GetVoice(), 0);

  const int order[4] = {2, 3, 0, 1};
  EXPECT_TRUE(event.ReorderVoices(order));
  EXPECT_EQ(event.GetStem(0), a);
  EXPECT_EQ(event.GetStem(2), b);
  EXPECT_EQ(b->GetVoice(), 2);
  const int notAPermutation[4] = {0, 0, 1, 2};
  EXPECT_FALSE(event.ReorderVoices(notAPermutation));
  EXPECT_EQ(event.GetStem(0), a);

  event.CompressStems();
  EXPECT_EQ(event.GetStem(0), a);
  EXPECT_EQ(event.GetStem(1), b);
  EXPECT_EQ(b->GetVoice(), 2);  // the voice field stays

  b->SetParamDirect(STEM_PARAM_DRAW_PRIORITY, 1);
  a->SetParamDirect(STEM_PARAM_DRAW_PRIORITY, 5);
  int drawing[4];
  ASSERT_EQ(event.GetVoiceDrawingOrder(drawing), 2);
  EXPECT_EQ(drawing[0], 1);
  EXPECT_EQ(drawing[1], 0);
  EXPECT_EQ(event.GetStemByDrawPriority(5), a);
}

TEST_F(VerticalEvent, DurationsOverTheVoices) {
  CVerticalEventChunk event(1);
  auto* half = new TestVoice(2, QVF_HALF, 1);
  auto* eighth = new TestVoice(3, QVF_EIGHTH);
  ASSERT_TRUE(half->InsertSelfToVE(&event));
  ASSERT_TRUE(eighth->InsertSelfToVE(&event));
  EXPECT_EQ(event.GetMaxDur(), QVF_EIGHTH);
  EXPECT_EQ(event.GetMinDur(), QVF_HALF);
  EXPECT_EQ(event.GetMaxTimeDur(true), 86016 + 43008);
  EXPECT_EQ(event.GetMinTimeDur(true), 21504);
  EXPECT_EQ(event.GetVoiceTimeDur(1, true), 21504);
  EXPECT_EQ(event.GetVoiceTimeDur(3, true), 0);

  half->SetLentTime(5);
  event.SetGraceOffset(7);
  event.ResetGraceDurationData();
  EXPECT_EQ(event.GetGraceOffset(), 0u);
  EXPECT_EQ(half->GetLentTime(), 0u);
}

TEST_F(VerticalEvent, LyricLinesGrowAndTrim) {
  CVerticalEventChunk event(1);
  ASSERT_TRUE(event.SetLyricLineDirect(CLyricSyllabe("a", ' ', 0), 0));
  // An empty verse beyond the lines changes nothing.
  EXPECT_TRUE(event.SetLyricLineDirect(CLyricSyllabe(), 3));
  EXPECT_EQ(event.GetNumLyricLines(), 1);
  // A filled one grows the lines; those between stay empty.
  ASSERT_TRUE(event.SetLyricLineDirect(CLyricSyllabe("la", '-', 3), 3));
  EXPECT_EQ(event.GetNumLyricLines(), 4);
  EXPECT_TRUE(event.GetLyric(1).IsEmpty());
  EXPECT_EQ(event.GetLyric(2).GetVerse(), 2);
  EXPECT_TRUE(event.GetLyric(9).IsEmpty());
  EXPECT_EQ(event.GetLyricWidth(9), 0);
  EXPECT_EQ(event.GetNumNonEmptyLyric(), 2);
  // Emptying the last filled line trims every trailing empty line.
  ASSERT_TRUE(event.SetLyricLineDirect(CLyricSyllabe(), 3));
  EXPECT_EQ(event.GetNumLyricLines(), 1);

  // The editors stop where the record's count byte ends.
  EXPECT_TRUE(event.SetLyricLineDirect(CLyricSyllabe("z", ' ', VE_MAX_LYRIC_LINES - 1), VE_MAX_LYRIC_LINES - 1));
  EXPECT_FALSE(event.SetLyricLineDirect(CLyricSyllabe("z", ' ', VE_MAX_LYRIC_LINES), VE_MAX_LYRIC_LINES));
  EXPECT_FALSE(event.SetLyricLineDirect(CLyricSyllabe("z", ' ', 0), -1));
  EXPECT_EQ(event.GetNumLyricLines(), VE_MAX_LYRIC_LINES);
}

TEST_F(VerticalEvent, SyllablesJoinAndDescribeThemselves) {
  CLyricSyllabe empty;
  CLyricSyllabe la("la", '-', 1);
  CLyricSyllabe joined = empty;
  EXPECT_FALSE(joined.JoinWith(CLyricSyllabe()));
  EXPECT_TRUE(joined.JoinWith(la));
  EXPECT_EQ(joined, la);
  EXPECT_TRUE(joined.JoinWith(empty));
  EXPECT_EQ(joined, la);
  EXPECT_TRUE(joined.JoinWith(CLyricSyllabe("ment", '_', 1)));
  EXPECT_EQ(joined.GetText(), CString("lament"));
  EXPECT_EQ(joined.GetSeparator(), '_');

  EXPECT_EQ(CLyricSyllabe().GetDescription(), CString("\t0: ---- empty lyric line\r\n"));
  EXPECT_EQ(la.GetDescription(), CString("\t1: \"la\"\t '-'\r\n"));
  EXPECT_TRUE(CLyricSyllabe("_", ' ', 0).IsLineText());
  EXPECT_TRUE(CLyricSyllabe(CString(""), '-', 0).IsEmpty());
}

TEST_F(VerticalEvent, RecordRoundTripAndCopyMode) {
  CVerticalEventChunk event(1);
  event.SetGraceDirect(true);
  TestVoice* kept = AddVoice(event, 2, 0);
  AddVoice(event, 3, 3);
  event.SetLyricLineDirect(CLyricSyllabe("Ky", '-', 0), 0);
  event.SetLyricLineDirect(CLyricSyllabe("ri", '_', 2), 2);

  const std::vector<char> bytes = SavedBytes(event);
  LoadedStream loaded;
  LoadStream(bytes, loaded, false);
  ASSERT_TRUE(loaded.ok);
  ASSERT_EQ(loaded.objects.size(), 3u);
  auto* copy = loaded.First<CVerticalEventChunk>(CVerticalEventChunk::kType);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->IsGrace());
  EXPECT_NE(copy->GetStem(0), nullptr);
  EXPECT_EQ(copy->GetStem(1), nullptr);
  EXPECT_NE(copy->GetStem(3), nullptr);
  ASSERT_EQ(copy->GetNumLyricLines(), 3);
  EXPECT_EQ(copy->GetLyric(0), event.GetLyric(0));
  EXPECT_TRUE(copy->GetLyric(1).IsEmpty());
  EXPECT_EQ(copy->GetLyric(2), event.GetLyric(2));
  EXPECT_EQ(SavedBytes(*copy), bytes);

  // Copy mode: a voice not marked writes 0 and no record; the arpeggio's
  // identifier is written all the same.
  event.SetArpeggio(new TestArpeggio(9));
  kept->ToCopy(true);
  const std::vector<char> marked = SavedBytes(event, true);
  const size_t arpeggioAt = 10 + 4 + 4 + 1 + 16;
  EXPECT_EQ(marked[arpeggioAt + 3], 9);
  EXPECT_EQ(marked[arpeggioAt - 1], 0);  // voice 3, not marked
  LoadedStream partial;
  LoadStream(marked, partial, false);
  ASSERT_TRUE(partial.ok);
  auto* pasted = partial.First<CVerticalEventChunk>(CVerticalEventChunk::kType);
  ASSERT_NE(pasted, nullptr);
  EXPECT_NE(pasted->GetStem(0), nullptr);
  EXPECT_EQ(pasted->GetStem(3), nullptr);
  EXPECT_EQ(partial.objects.size(), 2u);
}

// The offset of the lyric count in a detached event's record: frame,
// measure id, position, grace, four voices, arpeggio.
const size_t kLyricCountAt = 10 + 4 + 4 + 1 + 16 + 4;

TEST_F(VerticalEvent, LyricRecordsReadAnyFirstByteButOneAsFilled) {
  CVerticalEventChunk event(1);
  AddVoice(event, 2, 0);
  event.SetLyricLineDirect(CLyricSyllabe("o", ' ', 0), 0);
  std::vector<char> bytes = SavedBytes(event);
  ASSERT_EQ(bytes[kLyricCountAt], 1);
  ASSERT_EQ(bytes[kLyricCountAt + 1], 0);
  bytes[kLyricCountAt + 1] = 2;
  LoadedStream loaded;
  LoadStream(bytes, loaded);
  ASSERT_TRUE(loaded.ok);
  auto* copy = loaded.First<CVerticalEventChunk>(CVerticalEventChunk::kType);
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->GetLyric(0).IsEmpty());
  EXPECT_EQ(copy->GetLyric(0).GetText(), CString("o"));
}

TEST_F(VerticalEvent, ACountPastItsFieldFailsTheSave) {
  CVerticalEventChunk event(1);
  AddVoice(event, 2, 0);
  // A verse number the lyric record's byte cannot hold.
  ASSERT_TRUE(event.SetLyricLineDirect(CLyricSyllabe("x", ' ', 300), 0));
  CQVFSaver saver{CString("")};
  event.Save(saver, false);
  EXPECT_TRUE(saver.HasFailed());
  EXPECT_EQ(saver.GetFailureMessage(), IDS_SAVE_COUNT_OVERFLOW);
  char* data = nullptr;
  EXPECT_EQ(saver.CopyBuffer(data), -1);
  EXPECT_EQ(data, nullptr);

  // The same for a voice chunk's dots past their byte.
  CVerticalEventChunk dotted(3);
  TestVoice* voice = AddVoice(dotted, 4, 0);
  voice->SetNumDotsDirect(300);
  CQVFSaver second{CString("")};
  dotted.Save(second, false);
  EXPECT_EQ(second.GetFailureMessage(), IDS_SAVE_COUNT_OVERFLOW);
}

TEST_F(VerticalEvent, DamagedStreamsLeaveNoChunkWithTwoOwnersOrNone) {
  // An event listing one chunk in two slots.
  CVerticalEventChunk first(1);
  AddVoice(first, 3, 0);
  std::vector<char> bytes = SavedBytes(first);
  CVerticalEventChunk stray(4);
  AddVoice(stray, 5, 0);
  const std::vector<char> strayBytes = SavedBytes(stray);
  {
    // The first event's record lists the chunk in slot 1 as well.
    const size_t slot1 = 10 + 4 + 4 + 1 + 4;
    bytes[slot1 + 3] = 3;
  }
  // A chunk whose event does not list it: the stray event's voice record
  // alone, its event's record left out.
  std::vector<char> strayVoice(strayBytes.end() - static_cast<long>(SavedBytes(*stray.GetStem(0)).size()),
                               strayBytes.end());
  bytes.insert(bytes.end(), strayVoice.begin(), strayVoice.end());

  LoadedStream loaded;
  LoadStream(bytes, loaded);
  ASSERT_TRUE(loaded.ok);
  auto* event = loaded.First<CVerticalEventChunk>(CVerticalEventChunk::kType);
  ASSERT_NE(event, nullptr);
  EXPECT_NE(event->GetStem(0), nullptr);
  EXPECT_EQ(event->GetStem(1), nullptr);
  // The orphan removed itself.
  EXPECT_EQ(loaded.objects.size(), 2u);
  EXPECT_EQ(loaded.removed.size(), 1u);
}

// A damaged file whose event names in its slots a stem whose record names
// the event, one whose record names another event and one naming none: only
// the first takes its slot and points to the event.
TEST_F(VerticalEvent, ASlotTakesOnlyAChunkWhoseRecordNamesTheEvent) {
  auto* event = new CVerticalEventChunk(1);
  CScoreObjectList list;
  list.push_back(event);
  const unsigned int named[] = {1, 2, 0};
  std::vector<CStemChunk*> stems;
  for (int slot = 0; slot < 3; ++slot) {
    auto* stem = new CStemChunk(3 + slot, QVF_QUARTER, 0);
    stem->SetVEID(named[slot]);
    event->AddStemID(stem->GetID(), slot);
    stems.push_back(stem);
    list.push_back(stem);
  }
  CScoreObjectMap byId;
  list.CreateMap(byId);
  for (CScoreObject* object : list) object->ConnectSelf(byId);
  EXPECT_EQ(event->GetStem(0), stems[0]);
  EXPECT_EQ(stems[0]->GetVerticalEvent(), event);
  for (int slot = 1; slot < 3; ++slot) {
    EXPECT_EQ(event->GetStem(slot), nullptr) << slot;
    EXPECT_EQ(stems[slot]->GetVerticalEvent(), nullptr) << slot;
  }
  CScoreLoadCheck::Dispose(list);
}

TEST_F(VerticalEvent, AnEventWithoutVoicesRemovesItselfAfterLoading) {
  CVerticalEventChunk event(1);
  LoadedStream loaded;
  LoadStream(SavedBytes(event), loaded);
  ASSERT_TRUE(loaded.ok);
  EXPECT_TRUE(loaded.objects.empty());
  ASSERT_EQ(loaded.removed.size(), 1u);
  EXPECT_EQ(loaded.removed.front().m_nType, CVerticalEventChunk::kType);
}

TEST_F(VerticalEvent, CopyMarksAndSelection) {
  CVerticalEventChunk event(1);
  TestVoice* a = AddVoice(event, 2, 0);
  TestVoice* b = AddVoice(event, 3, 1);
  event.ToCopyVoice(1, true);
  EXPECT_TRUE(event.IsToCopy());
  EXPECT_TRUE(b->IsToCopy());
  EXPECT_FALSE(a->IsToCopy());
  a->Select();
  EXPECT_TRUE(event.SelectedToCopy());
  EXPECT_TRUE(event.HasSelected(0));
  EXPECT_TRUE(event.HasSelected(CDurationChunk::kRestType));
  EXPECT_FALSE(event.HasSelected(CDurationChunk::kStemType));
  event.Unselect();
  EXPECT_FALSE(event.SelectedToCopy());
  EXPECT_FALSE(event.ReadyToMultiMove());
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
