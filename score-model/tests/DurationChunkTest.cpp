// Duration chunks: their lengths by note value, dots and tuplets, their
// record (and the damaged records that must fail), the voice and draw
// priority rules, entering and leaving an event, and the beam hooks.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CTupletChunkData.h"
#include "score-model/elements/IArticulationGroup.h"
#include "score-base/midi-link/CMidiSyncObject.h"
#include "score-model/tests/VoiceTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

class DurationChunk : public ::testing::Test {
 protected:
  void SetUp() override { RegisterTestVoice(); }
  void TearDown() override { UnregisterTestVoice(); }
};

// The length of a value with dots, from its definition: the breve is
// 344064 units, each code halves it, each dot adds half the last addition.
long long ExpectedLength(int code, int dots) {
  const long long base = 344064LL >> (code - 1);
  return base * ((2LL << dots) - 1) / (1LL << dots);
}

TEST_F(DurationChunk, LengthsByValueDotsAndTuplets) {
  CTupletChunkData triplet;  // 3 in the time of 2
  CTupletChunkData quintuplet;
  quintuplet.SetData(5, 4, "5");
  struct Tuplets {
    std::vector<CTupletChunkData*> list;
    long long numerator, denominator;
  };
  const Tuplets tupletCases[] = {{{}, 1, 1}, {{&triplet}, 2, 3}, {{&triplet, &quintuplet}, 8, 15}};
  TestVoice partner(2);
  for (const Tuplets& tuplets : tupletCases) {
    for (int code = 1; code <= 9; ++code) {
      for (int dots = 0; dots <= DURATION_MAX_DOTS; ++dots) {
        // With and without a two-note tremolo and time lent to grace notes:
        // a chunk in a tuplet and one in none take them the same way.
        for (bool tremolo : {false, true}) {
          TestVoice voice(1, static_cast<QVF_DURATION>(code), dots);
          for (CTupletChunkData* tuplet : tuplets.list) voice.AssociateTuplet(tuplet);
          if (tremolo) voice.tremolo = &partner;
          voice.SetLentTime(7);
          // Each tuplet scales with an integer division of its own.
          long long expected = ExpectedLength(code, dots);
          for (CTupletChunkData* tuplet : tuplets.list) expected = expected * tuplet->GetNormal() / tuplet->GetActual();
          if (tremolo) expected /= 2;
          EXPECT_EQ(voice.GetLogTimeDur(true), expected)
              << "code " << code << " dots " << dots << " tuplets " << tuplets.list.size() << " tremolo " << tremolo;
          EXPECT_EQ(voice.GetLogTimeDur(false), expected - 7)
              << "code " << code << " dots " << dots << " tuplets " << tuplets.list.size() << " tremolo " << tremolo;
          for (CTupletChunkData* tuplet : tuplets.list) voice.DeassociateTuplet(tuplet);
        }
      }
    }
  }
  EXPECT_TRUE(triplet.GetStems().empty());
}

TEST_F(DurationChunk, SoundingLengthLosesLentTimeAndGraceOffset) {
  CVerticalEventChunk event(1);
  auto* voice = new TestVoice(2, QVF_QUARTER, 1);
  ASSERT_TRUE(voice->InsertSelfToVE(&event));
  voice->SetLentTime(1000);
  event.SetGraceOffset(24);
  EXPECT_EQ(voice->GetLogTimeDur(true), 64512);
  EXPECT_EQ(voice->GetLogTimeDur(false), 64512 - 1024);
  TestVoice partner(3, QVF_QUARTER, 0);
  voice->tremolo = &partner;
  EXPECT_EQ(voice->GetLogTimeDur(true), 32256);  // a two-note tremolo halves it
}

TEST_F(DurationChunk, TupletLeavesItsChunksAndChunksLeaveTheirTuplets) {
  auto tuplet = std::make_unique<CTupletChunkData>();
  TestVoice a(1), b(2);
  a.AssociateTuplet(tuplet.get());
  b.AssociateTuplet(tuplet.get());
  EXPECT_TRUE(tuplet->IsFirst(&a));
  EXPECT_TRUE(tuplet->IsLast(&b));
  EXPECT_EQ(a.GetTuplet(0), tuplet.get());
  EXPECT_EQ(a.GetTuplet(1), nullptr);
  {
    TestVoice c(3);
    c.AssociateTuplet(tuplet.get());
  }  // c's destruction takes it off the tuplet
  EXPECT_EQ(tuplet->GetStems().size(), 2u);
  tuplet.reset();
  EXPECT_EQ(a.GetTupletCount(), 0);
  EXPECT_EQ(a.GetLogTimeDur(true), 43008);
}

TEST_F(DurationChunk, RecordRoundTripWithAndWithoutRecognitionRectangle) {
  for (int page : {-1, 0}) {
    SCOPED_TRACE(page);
    CVerticalEventChunk event(10);
    auto* voice = new TestVoice(11, QVF_SIXTEENTH, 2);
    voice->SetVoice(2);
    ASSERT_TRUE(voice->InsertSelfToVE(&event));
    voice->SetPermanentVoice(1);
    voice->SetFermataDirect(3);
    voice->SetFermataValueDirect(77);
    voice->SetHiddenDirect(true);
    if (page == 0) voice->SetRecogRect(CRecogRect(0, CRect(5, 6, 7, 8)));
    const std::vector<char> bytes = SavedBytes(event);
    const std::vector<char> voiceRecord = SavedBytes(*voice);
    // Frame, event id, voice, permanent voice, duration, five bytes, page;
    // the rectangle's four values only with a page.
    EXPECT_EQ(voiceRecord.size(), 10u + 4 + 1 + 1 + 2 + 5 + 2 + (page == 0 ? 16u : 0u));

    LoadedStream loaded;
    LoadStream(bytes, loaded, false);
    ASSERT_TRUE(loaded.ok);
    auto* copy = loaded.First<CVerticalEventChunk>(CVerticalEventChunk::kType);
    ASSERT_NE(copy, nullptr);
    auto* again = static_cast<TestVoice*>(copy->GetStem(2));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetVerticalEvent(), copy);
    EXPECT_EQ(again->GetVoice(), 2);
    EXPECT_EQ(again->GetPermanentVoice(), 1);
    EXPECT_EQ(again->GetDuration(), QVF_SIXTEENTH);
    EXPECT_EQ(again->GetNumDots(), 2);
    EXPECT_EQ(again->GetDrawPriority(), 3);
    EXPECT_EQ(again->GetFermata(), 3);
    EXPECT_EQ(again->GetFermataValue(), 77);
    EXPECT_TRUE(again->IsHidden());
    EXPECT_EQ(again->GetRecogRect().GetPage(), page);
    if (page == 0) {
      EXPECT_EQ(again->GetRecogRect().GetRect(), CRect(5, 6, 7, 8));
    }
    EXPECT_EQ(SavedBytes(*copy), bytes);
  }
}

// The offset of the duration field in a voice record.
const size_t kDurationAt = 10 + 4 + 1 + 1;

TEST_F(DurationChunk, DamagedRecordsFailTheLoad) {
  CVerticalEventChunk event(10);
  ASSERT_TRUE((new TestVoice(11))->InsertSelfToVE(&event));
  const std::vector<char> good = SavedBytes(event);
  const size_t voiceAt = good.size() - SavedBytes(*event.GetStem(0)).size();

  struct Case {
    const char* what;
    int code;         // the duration code written, or -1 to keep it
    size_t truncate;  // bytes cut off the end of the stream
  };
  const Case cases[] = {
      {"code 0", 0, 0}, {"code 10", 10, 0}, {"code 0xFFFF", 0xFFFF, 0}, {"a cut-off body", -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<char> bytes = good;
    if (c.code >= 0) {
      bytes[voiceAt + kDurationAt] = static_cast<char>(c.code >> 8);
      bytes[voiceAt + kDurationAt + 1] = static_cast<char>(c.code);
    }
    if (c.truncate > 0) {
      // The voice record is the last: its frame and the stream end early,
      // inside its recognition rectangle's page.
      bytes.resize(bytes.size() - c.truncate);
      const size_t length = bytes.size() - voiceAt;
      bytes[voiceAt + 4] = static_cast<char>(length >> 8);
      bytes[voiceAt + 5] = static_cast<char>(length);
    }
    LoadedStream loaded;
    LoadStream(bytes, loaded);
    EXPECT_FALSE(loaded.ok);
  }

  // Every valid code loads.
  for (int code = 1; code <= 9; ++code) {
    std::vector<char> bytes = good;
    bytes[voiceAt + kDurationAt + 1] = static_cast<char>(code);
    LoadedStream loaded;
    LoadStream(bytes, loaded);
    EXPECT_TRUE(loaded.ok) << code;
  }
}

TEST_F(DurationChunk, ADurationCodeWithoutLengthIsRefusedByTheSetter) {
  TestVoice voice(1, QVF_EIGHTH);
  voice.SetParamDirect(STEM_PARAM_DURATION, 12);
  voice.SetParamDirect(STEM_PARAM_DURATION, 0);
  EXPECT_EQ(voice.GetDuration(), QVF_EIGHTH);
  voice.SetParamDirect(STEM_PARAM_DURATION, QVF_HALF);
  EXPECT_EQ(voice.GetDuration(), QVF_HALF);
  // Parameters beyond the base's read 0 and are ignored.
  voice.SetParamDirect(9, 5);
  EXPECT_EQ(voice.GetParam(9), 0);
}

TEST_F(DurationChunk, VoiceSetsTheDrawPriorityOnlyOnce) {
  TestVoice fresh(1);
  fresh.SetVoice(2);
  EXPECT_EQ(fresh.GetDrawPriority(), 3);
  fresh.SetVoice(0);
  EXPECT_EQ(fresh.GetDrawPriority(), 3);
  TestVoice set(2);
  set.SetParamDirect(STEM_PARAM_DRAW_PRIORITY, 7);
  set.SetVoice(1);
  EXPECT_EQ(set.GetDrawPriority(), 7);
}

TEST_F(DurationChunk, DotsAndDurationFollowTheTremoloPartner) {
  TestVoice a(1, QVF_EIGHTH), b(2, QVF_EIGHTH);
  a.tremolo = &b;
  b.tremolo = &a;
  a.SetParamDirect(STEM_PARAM_DOTS, 1);
  a.SetParamDirect(STEM_PARAM_DURATION, QVF_SIXTEENTH);
  EXPECT_EQ(b.GetNumDots(), 1);
  EXPECT_EQ(b.GetDuration(), QVF_SIXTEENTH);
}

TEST_F(DurationChunk, EnteringAndLeavingAnEvent) {
  CVerticalEventChunk event(1);
  auto* first = new TestVoice(2);
  ASSERT_TRUE(first->InsertSelfToVE(&event));
  EXPECT_EQ(first->GetVoice(), 0);  // -1 took the first free slot
  EXPECT_TRUE(first->InsertSelfToVE(&event));  // already there
  auto* taken = new TestVoice(3);
  taken->SetVoice(0);
  EXPECT_FALSE(taken->InsertSelfToVE(&event));
  EXPECT_EQ(taken->GetVerticalEvent(), nullptr);
  delete taken;

  first->RemoveSelf(false);
  EXPECT_EQ(first->GetVerticalEvent(), nullptr);
  EXPECT_EQ(first->GetVoice(), -1);
  EXPECT_FALSE(event.HasStems());
  first->RemoveSelf(true);

  // A chunk destroyed in its slot leaves it.
  auto* gone = new TestVoice(4);
  ASSERT_TRUE(gone->InsertSelfToVE(&event));
  delete gone;
  EXPECT_FALSE(event.HasStems());
}

TEST_F(DurationChunk, BeamHooks) {
  // own, previous and next codes (0: no neighbour), hook side, flag, left, right.
  struct Case {
    int own, prev, next, side;
    bool flag;
    int left, right;
  };
  const Case cases[] = {
      {6, 5, 5, 1, false, 1, 2},  // more beams than both neighbours: hook right
      {6, 5, 5, 0, false, 2, 1},  // hook left
      {6, 5, 5, 1, true, 1, 1},   // flag: each neighbour's own count
      {6, 5, 5, 2, false, 1, 1},  // another side value
      {5, 6, 6, 1, false, 1, 1},  // fewer beams than the neighbours
      {6, 6, 5, 1, false, 2, 1},  // not both below
      {6, 0, 5, 1, false, 0, 2},  // no previous stem: below both, hook right
      {6, 5, 0, 1, false, 1, 0},  // no next stem
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.own << " " << c.prev << " " << c.next << " " << c.side << " " << c.flag);
    CBeamChunkData beam;
    TestVoice prev(1, static_cast<QVF_DURATION>(c.prev == 0 ? 5 : c.prev));
    TestVoice own(2, static_cast<QVF_DURATION>(c.own));
    TestVoice next(3, static_cast<QVF_DURATION>(c.next == 0 ? 5 : c.next));
    if (c.prev != 0) prev.SetBeam(&beam);
    own.SetBeam(&beam);
    if (c.next != 0) next.SetBeam(&beam);
    own.SetHookSide(c.side);
    int left = -1, right = -1;
    own.GetLeftRightBeams(left, right, c.flag);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(right, c.right);
  }
  TestVoice alone(4);
  int left = -1, right = -1;
  alone.GetLeftRightBeams(left, right, false);
  EXPECT_EQ(left + right, 0);
}

TEST_F(DurationChunk, ABeamForgetsAChunkThatLeavesItOrIsDestroyed) {
  CBeamChunkData beam;
  TestVoice a(1);
  EXPECT_TRUE(a.SetBeam(&beam));
  EXPECT_FALSE(a.SetBeam(&beam));
  EXPECT_TRUE(a.IsFirstInBeam());
  {
    TestVoice b(2);
    b.SetBeam(&beam);
    EXPECT_EQ(beam.GetNextStem(&a), &b);
  }
  EXPECT_EQ(beam.GetNextStem(&a), nullptr);
  CBeamChunkData other;
  a.SetBeam(&other);
  EXPECT_TRUE(beam.GetStems().empty());
}

// The MIDI groups a chunk owns count their deletions.
class CountedGroup : public CMidiSyncObject {
 public:
  explicit CountedGroup(int* deleted) : m_pDeleted(deleted) {}
  ~CountedGroup() override { ++*m_pDeleted; }

 private:
  int* m_pDeleted;
};

class CountedArticulation : public IArticulationGroup {
 public:
  explicit CountedArticulation(int* deleted) : m_pDeleted(deleted) {}
  ~CountedArticulation() override { ++*m_pDeleted; }
  void SetCorrespondingScoreStem(CDurationChunk* stem) override { chunk = stem; }
  CDurationChunk* chunk = nullptr;

 private:
  int* m_pDeleted;
};

// A chunk without tuplets or MIDI groups answers none; the groups it is
// given are its own: a replaced one goes at once, the rest with the chunk,
// while an articulation group taken out is left to the caller.
TEST_F(DurationChunk, AChunkOwnsItsMidiGroupsAndFreesThemWhenReplacedOrDestroyed) {
  int deleted = 0;
  auto* kept = new CountedArticulation(&deleted);
  auto* taken = new CountedArticulation(&deleted);
  {
    TestVoice voice(1);
    EXPECT_EQ(voice.GetTupletCount(), 0);
    EXPECT_EQ(voice.GetTuplet(0), nullptr);
    EXPECT_TRUE(voice.GetArticulationGroups().empty());
    EXPECT_EQ(voice.GetCorrespondingMidiFermata<CMidiSyncObject>(), nullptr);
    EXPECT_EQ(voice.GetCorrespondingMidiVelocityAsMod<CMidiSyncObject>(), nullptr);
    voice.SetCorrespondingMidiFermata(nullptr);
    voice.RemoveAllArticulationGroups();

    auto* fermata = new CountedGroup(&deleted);
    voice.SetCorrespondingMidiFermata(fermata);
    voice.SetCorrespondingMidiFermata(fermata);
    EXPECT_EQ(deleted, 0) << "the same group again";
    EXPECT_EQ(voice.GetCorrespondingMidiFermata<CMidiSyncObject>(), fermata);
    voice.SetCorrespondingMidiFermata(new CountedGroup(&deleted));
    EXPECT_EQ(deleted, 1) << "the replaced fermata group";
    voice.SetCorrespondingMidiVelocityAsMod(new CountedGroup(&deleted));
    EXPECT_NE(voice.GetCorrespondingMidiVelocityAsMod<CMidiSyncObject>(), nullptr);
    voice.AddArticulationGroup(kept);
    voice.AddArticulationGroup(kept);
    voice.AddArticulationGroup(taken);
    EXPECT_EQ(kept->chunk, &voice);
    EXPECT_EQ(voice.GetArticulationGroups(), (std::list<IArticulationGroup*>{kept, taken}));
    voice.RemoveArticulationGroup(taken);
    EXPECT_EQ(voice.GetArticulationGroups(), (std::list<IArticulationGroup*>{kept}));
    EXPECT_EQ(deleted, 1);
  }
  EXPECT_EQ(deleted, 4) << "the fermata, velocity and kept articulation groups go with the chunk";
  delete taken;
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
