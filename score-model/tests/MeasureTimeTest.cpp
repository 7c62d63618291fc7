// Measure time: the vertical events' time positions from the voice clocks,
// grace notes before and after the beat, the check that the voices fill the
// bar, and the conversions between times and logical positions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/elements/CTupletChunkData.h"
#include "score-model/tests/NotationTestSupport.h"
#include "score-model/tests/VoiceTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

const int kQuarter = 43008;

class MeasureTime : public ::testing::Test {
 protected:
  CMeasure* M(int bar = 0) { return n.Measure(bar); }
  CSystem* Bar(int bar = 0) { return n.bench.Grid()->GetSystemRef(bar); }
  // A voice chunk (a rest unless stem) of the value in the voice of the event.
  CDurationChunk* Put(CVerticalEventChunk* event, int voice, QVF_DURATION value, bool stem = false, int dots = 0) {
    CDurationChunk* chunk =
        stem ? static_cast<CDurationChunk*>(new CStemChunk(n.NewID(), value, dots)) : new TestVoice(n.NewID(), value, dots);
    chunk->SetVoice(voice);
    EXPECT_TRUE(chunk->InsertSelfToVE(event));
    if (stem) n.AddNote(static_cast<CStemChunk*>(chunk), 0x8002);
    return chunk;
  }
  void Signature(int bar, int num, int den) {
    n.bench.Do([&](CScoreOperator& op) {
      CTimeSignatureChunk* signature = CTimeSignatureChunk::InsertTimeSignature(&op, Bar(bar), n.NewID());
      ASSERT_NE(signature, nullptr);
      signature->SetNumDenom(&op, num, den, true);
    });
  }
  void Setup(int bar = 0) { M(bar)->SetupTimePositions(false); }

  NotationBench n;
};

TEST_F(MeasureTime, EventsTakeTheirPlaceFromTheVoiceClocks) {
  // One voice a half note, another two quarters: the second quarter starts
  // when the first one ends.
  CVerticalEventChunk* a = n.AddEvent(0, 0);
  Put(a, 0, QVF_HALF, true);
  Put(a, 1, QVF_QUARTER, true);
  CVerticalEventChunk* b = n.AddEvent(0, 8000);
  Put(b, 1, QVF_QUARTER, true);
  Setup();
  EXPECT_EQ(a->GetTimePos(), 0u);
  EXPECT_EQ(b->GetTimePos(), static_cast<unsigned>(kQuarter));
  EXPECT_EQ(M()->GetTimeLength(), 2u * kQuarter);
  EXPECT_EQ(Bar()->GetFullTime(), 2u * kQuarter);

  // An event whose voice is still behind goes after the shortest note of
  // the previous event, not back to its own voice's clock.
  CVerticalEventChunk* c = n.AddEvent(1, 0);
  Put(c, 0, QVF_HALF, true);
  CVerticalEventChunk* d = n.AddEvent(1, 8000);
  Put(d, 1, QVF_QUARTER, true);
  Setup(1);
  EXPECT_EQ(d->GetTimePos(), 2u * kQuarter);
}

TEST_F(MeasureTime, AWholeRestFillsABarOfAnyLengthAndStaysWhereItsVoiceStands) {
  Signature(0, 3, 4);
  CVerticalEventChunk* rest = n.AddEvent(0, 16000);
  Put(rest, 0, QVF_WHOLE);
  Setup();
  EXPECT_EQ(rest->GetTimePos(), 0u);
  EXPECT_EQ(M()->GetTimeLength(), 129024u);
  EXPECT_FALSE(M()->IsError());
  // Alone in the measure a whole rest is never wrong, whatever the bar.
  Signature(1, 7, 8);
  Put(n.AddEvent(1, 0), 0, QVF_WHOLE);
  Setup(1);
  EXPECT_FALSE(M(1)->IsError());
  EXPECT_FALSE(M(1)->CheckForErrors(nullptr));
}

TEST_F(MeasureTime, AVoiceEndMayMissTheBarByFourUnitsButNotByFive) {
  // A whole note against bars 4 and 5 units longer than a whole.
  struct Case {
    int num, den;
    bool wrong;
  } cases[] = {{4, 4, false}, {172036, 172032, false}, {172037, 172032, true}, {3, 4, true}};
  int bar = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.num) + "/" + std::to_string(c.den));
    if (bar >= 3) n.bench.Grid()->InsertNewSystem(bar, 1000, BarlineType(0));
    Signature(bar, c.num, c.den);
    Put(n.AddEvent(bar, 0), 0, QVF_WHOLE, true);
    Setup(bar);
    EXPECT_EQ(M(bar)->IsError(), c.wrong);
    ++bar;
  }
}

TEST_F(MeasureTime, AGapInAVoiceIsWrongAndARestInVoiceZeroStandsForAll) {
  Signature(0, 2, 4);
  CVerticalEventChunk* a = n.AddEvent(0, 0);
  Put(a, 0, QVF_QUARTER, true);
  Put(a, 1, QVF_HALF, true);
  Put(n.AddEvent(0, 16000), 0, QVF_QUARTER);  // voice 0 alone: a rest for every voice
  Setup();
  EXPECT_FALSE(M()->IsError());

  // Voice 1 overlaps itself: its second note starts before the first ends.
  Signature(1, 2, 4);
  CVerticalEventChunk* b = n.AddEvent(1, 0);
  Put(b, 0, QVF_QUARTER, true);
  Put(b, 1, QVF_HALF, true);
  CVerticalEventChunk* c = n.AddEvent(1, 16000);
  Put(c, 0, QVF_QUARTER, true);
  Put(c, 1, QVF_QUARTER, true);
  Setup(1);
  EXPECT_TRUE(M(1)->IsError());
}

TEST_F(MeasureTime, TheSetUpMarksALockedBarAsTheWalkOverItsEventsDoes) {
  // Each bar against its own signature: the mark the set-up leaves must be
  // the one the check's walk over the events gives, and the expected one.
  // Notes (N), rests (R) and triplet notes (T) of a value in a voice; a
  // grace event (G) holds one eighth note in voice 0.
  struct Chunk {
    char kind;
    int voice;
    QVF_DURATION value;
  };
  struct Case {
    const char* name;
    int num, den;
    std::vector<std::vector<Chunk>> events;
    bool wrong;
  };
  const Chunk G{'G', 0, QVF_EIGHTH};
  const Case cases[] = {
      {"four quarters", 4, 4, {{{'N', 0, QVF_QUARTER}}, {{'N', 0, QVF_QUARTER}}, {{'N', 0, QVF_QUARTER}},
                               {{'N', 0, QVF_QUARTER}}}, false},
      {"second voice too short", 4, 4, {{{'N', 0, QVF_QUARTER}}, {{'N', 0, QVF_QUARTER}}, {{'N', 0, QVF_HALF}, {'N', 1, QVF_QUARTER}}},
       true},
      {"too long", 3, 4, {{{'N', 0, QVF_HALF}}, {{'N', 0, QVF_QUARTER}}, {{'N', 0, QVF_QUARTER}}}, true},
      {"two voices fill", 4, 4,
       {{{'N', 0, QVF_HALF}, {'R', 1, QVF_QUARTER}}, {{'N', 1, QVF_QUARTER}}, {{'N', 0, QVF_HALF}, {'N', 1, QVF_HALF}}},
       false},
      {"second voice ends early", 4, 4, {{{'N', 0, QVF_HALF}, {'N', 1, QVF_QUARTER}}, {{'N', 0, QVF_HALF}}}, true},
      {"overlap in a voice", 3, 4, {{{'N', 0, QVF_QUARTER}, {'N', 1, QVF_HALF}}, {{'N', 0, QVF_QUARTER}, {'N', 1, QVF_QUARTER}}},
       true},
      {"voice left behind", 2, 4,
       {{{'N', 0, QVF_QUARTER}, {'N', 1, QVF_QUARTER}}, {{'N', 0, QVF_QUARTER}}, {{'N', 1, QVF_QUARTER}}}, true},
      {"rest in voice 0 ends all", 2, 4, {{{'N', 0, QVF_QUARTER}, {'N', 1, QVF_QUARTER}}, {{'R', 0, QVF_QUARTER}}}, false},
      {"triplets fill", 2, 4,
       {{{'N', 0, QVF_QUARTER}}, {{'T', 0, QVF_EIGHTH}}, {{'T', 0, QVF_EIGHTH}}, {{'T', 0, QVF_EIGHTH}}}, false},
      {"triplet short", 2, 4, {{{'N', 0, QVF_QUARTER}}, {{'T', 0, QVF_EIGHTH}}, {{'T', 0, QVF_EIGHTH}}}, true},
      {"grace note fills", 2, 4, {{G}, {{'N', 0, QVF_QUARTER}}, {G}, {{'N', 0, QVF_QUARTER}}}, false},
      {"grace note short", 2, 4, {{{'N', 0, QVF_QUARTER}}, {G}}, true},
      {"half rest and half", 4, 4, {{{'R', 0, QVF_HALF}}, {{'N', 0, QVF_HALF}}}, false},
      {"half rest and quarter", 4, 4, {{{'R', 0, QVF_HALF}}, {{'N', 0, QVF_QUARTER}}}, true},
      // The clock of a voice counts a whole rest as the bar's length, the
      // walk as its own.
      {"whole rest against a half", 2, 4, {{{'R', 0, QVF_WHOLE}}, {{'N', 1, QVF_HALF}}}, true},
  };
  CTupletChunkData triplet;
  std::vector<CDurationChunk*> inTriplet;
  int bar = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (bar >= 3) n.bench.Grid()->InsertNewSystem(bar, 1000, BarlineType(0));
    Signature(bar, c.num, c.den);
    int pos = 0;
    for (const std::vector<Chunk>& chunks : c.events) {
      CVerticalEventChunk* event = n.AddEvent(bar, pos += 1000);
      for (const Chunk& chunk : chunks) {
        if (chunk.kind == 'G') event->SetGraceDirect(true);
        CDurationChunk* put = Put(event, chunk.voice, chunk.value, chunk.kind != 'R');
        if (chunk.kind == 'T') {
          put->AssociateTuplet(&triplet);
          inTriplet.push_back(put);
        }
      }
    }
    Setup(bar);
    EXPECT_EQ(M(bar)->IsError(), c.wrong);
    EXPECT_EQ(M(bar)->CheckForErrors(nullptr), c.wrong);
    ++bar;
  }
  for (CDurationChunk* chunk : inTriplet) chunk->DeassociateTuplet(&triplet);
}

TEST_F(MeasureTime, AChangedTimeSignatureChecksTheBarAgain) {
  Signature(0, 4, 4);
  Put(n.AddEvent(0, 0), 0, QVF_HALF, true);
  Put(n.AddEvent(0, 16000), 0, QVF_HALF, true);
  Setup();
  EXPECT_FALSE(M()->IsError());
  n.bench.Do([&](CScoreOperator& op) { Bar()->GetTimeSignature()->SetNumDenom(&op, 3, 4, true); });
  // The new signature is associated again through the bar.
  Bar()->GetTimeSignature()->AssociateToSystem(Bar(), false);
  EXPECT_TRUE(M()->IsError());
}

TEST_F(MeasureTime, GraceNotesGoBeforeTheBeatShorteningThePreviousNote) {
  CVerticalEventChunk* first = n.AddEvent(0, 0);
  CStemChunk* note = n.AddStem(first, QVF_QUARTER, {0x8002});
  CVerticalEventChunk* grace = n.AddEvent(0, 8000);
  grace->SetGraceDirect(true);
  n.AddStem(grace, QVF_EIGHTH, {0x8004});
  CVerticalEventChunk* next = n.AddEvent(0, 16000);
  n.AddStem(next, QVF_QUARTER, {0x8003});
  Setup();
  const unsigned graceLength = static_cast<unsigned>(grace->GetMaxTimeDur(true));
  ASSERT_GT(graceLength, 0u);
  EXPECT_EQ(grace->GetTimePos(), kQuarter - graceLength);
  EXPECT_EQ(note->GetLentTime(), graceLength);
  EXPECT_EQ(note->GetLogTimeDur(false), static_cast<int>(kQuarter - graceLength));
  EXPECT_EQ(next->GetTimePos(), static_cast<unsigned>(kQuarter));
}

TEST_F(MeasureTime, AGraceNoteWithNothingBeforeItPushesItsNoteLater) {
  CVerticalEventChunk* grace = n.AddEvent(0, 0);
  grace->SetGraceDirect(true);
  n.AddStem(grace, QVF_EIGHTH, {0x8004});
  CVerticalEventChunk* note = n.AddEvent(0, 8000);
  n.AddStem(note, QVF_QUARTER, {0x8003});
  Setup();
  const unsigned delay = static_cast<unsigned>(grace->GetMaxTimeDur(false));
  EXPECT_EQ(grace->GetTimePos(), 0u);
  EXPECT_EQ(note->GetGraceOffset(), delay);
  EXPECT_EQ(note->GetTimePos(), delay);
  // With noGrace the grace event is left alone.
  grace->SetTimePos(77);
  M()->SetupTimePositions(true);
  EXPECT_EQ(grace->GetTimePos(), 77u);
}

TEST_F(MeasureTime, AGraceNoteLeftByTheAfterBeatPassShortensADelayedNoteOnlyByItsOwnLength) {
  // Grace, note, grace: played after the beat first (the style of property
  // 8320 = 0), the first grace note delays the note; the last one has no
  // note after it and goes before the beat, taking its length from the
  // delayed note's end and not the delay again.
  CVerticalEventChunk* lead = n.AddEvent(0, 0);
  lead->SetGraceDirect(true);
  n.AddStem(lead, QVF_EIGHTH, {0x8004});
  CVerticalEventChunk* first = n.AddEvent(0, 8000);
  CStemChunk* note = n.AddStem(first, QVF_QUARTER, {0x8003});
  CVerticalEventChunk* trailing = n.AddEvent(0, 16000);
  trailing->SetGraceDirect(true);
  n.AddStem(trailing, QVF_EIGHTH, {0x8005});
  M()->SetupTimePositions(true);
  lead->SetTimePos(0xFFFFFFFFu);
  trailing->SetTimePos(0xFFFFFFFFu);
  M()->SetupGraceNotesTimePositionsAfterBeat();
  M()->SetupGraceNotesTimePositionsBeforeBeat();
  const unsigned delay = static_cast<unsigned>(lead->GetMaxTimeDur(false));
  const unsigned graceLength = static_cast<unsigned>(trailing->GetMaxTimeDur(true));
  ASSERT_GT(delay, 0u);
  EXPECT_EQ(first->GetTimePos(), delay);
  EXPECT_EQ(trailing->GetTimePos(), kQuarter - graceLength);
  EXPECT_EQ(note->GetLentTime(), graceLength);
  // The note sounds from its delayed start up to the last grace note.
  EXPECT_EQ(note->GetLogTimeDur(false), static_cast<int>(kQuarter - graceLength - delay));
}

TEST_F(MeasureTime, OnlyAStemOfAGraceEventIsAThirdOfItsValue) {
  // The value scaled by a triplet, halved in a two-note tremolo, a third for
  // a stem of a grace event; a rest there keeps its length. The sounding
  // length of a chunk that is no grace note loses its lent time and the
  // event's grace offset.
  struct Case {
    bool graceEvent, stem, triplet, tremolo;
    int nominal;
  };
  const Case cases[] = {
      {false, true, false, false, kQuarter},         {false, true, true, false, kQuarter * 2 / 3},
      {false, false, false, true, kQuarter / 2},     {false, false, true, true, kQuarter / 3},
      {true, true, false, false, kQuarter / 3},      {true, true, true, false, kQuarter * 2 / 3 / 3},
      {true, false, false, false, kQuarter},         {true, false, true, true, kQuarter / 3},
  };
  CTupletChunkData triplet;
  TestVoice partner(n.NewID(), QVF_QUARTER, 0);
  int pos = 0;
  for (const Case& c : cases) {
    CVerticalEventChunk* event = n.AddEvent(0, pos += 1000);
    event->SetGraceDirect(c.graceEvent);
    CDurationChunk* chunk = Put(event, 0, QVF_QUARTER, c.stem);
    event->SetGraceOffset(24);
    chunk->SetLentTime(1000);
    if (c.triplet) chunk->AssociateTuplet(&triplet);
    if (c.tremolo) static_cast<TestVoice*>(chunk)->tremolo = &partner;
    const bool graceNote = c.graceEvent && c.stem;
    EXPECT_EQ(chunk->GetLogTimeDur(true), c.nominal) << "case " << pos / 1000;
    EXPECT_EQ(chunk->GetLogTimeDur(false), graceNote ? c.nominal : c.nominal - 1024) << "case " << pos / 1000;
    if (c.tremolo) static_cast<TestVoice*>(chunk)->tremolo = nullptr;
    if (c.triplet) chunk->DeassociateTuplet(&triplet);
  }
}

TEST_F(MeasureTime, TimesAndLogicalPositionsConvert) {
  // An empty 4/4 bar: proportional.
  EXPECT_EQ(M()->GetTimeWidth(), 172032u);
  EXPECT_EQ(M()->GetLogPosForTimePosDirect(43008), 8192);
  EXPECT_EQ(M()->GetTimePosForLogPosDirect(32768), 172032);
  EXPECT_NEAR(M()->GetXPosForTimePos(172000), 32768, 10);
  // Between events the position is interpolated.
  CVerticalEventChunk* a = n.AddEvent(0, 1000);
  Put(a, 0, QVF_HALF, true);
  CVerticalEventChunk* b = n.AddEvent(0, 21000);
  Put(b, 0, QVF_HALF, true);
  Setup();
  struct Case {
    int time, pos;
  } cases[] = {{0, 1000}, {kQuarter, 11000}, {2 * kQuarter, 21000}, {3 * kQuarter, 26884}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    EXPECT_EQ(M()->GetLogPosForTimePos(c.time), c.pos);
  }
  EXPECT_EQ(M()->FindVEforTime(2 * kQuarter, false), b);
  EXPECT_EQ(M()->FindVEforPercentTime(0.5, false), b);
  EXPECT_EQ(M()->FindVEforLogical(1000, true, false), a);
  EXPECT_EQ(M()->FindVEforTime(5, false), nullptr);
  EXPECT_EQ(M()->FindClosestVerticalEvent(12000, 0), b);
  EXPECT_EQ(M()->FindClosestVerticalEvent(12000, -1), a);
  EXPECT_EQ(M()->FindClosestVerticalEvent(11000, 0), a);  // equal distance: the earlier one
  EXPECT_EQ(M()->FindClosestVerticalEvent(500, -1), nullptr);
}

TEST_F(MeasureTime, TheOptimalDivisionCoversEveryValueAndTuplet) {
  CVerticalEventChunk* a = n.AddEvent(0, 0);
  Put(a, 0, QVF_SIXTEENTH, true);
  CDurationChunk* triplet = Put(a, 1, QVF_EIGHTH, true);
  CTupletChunkData tuplet;
  triplet->AssociateTuplet(&tuplet);
  EXPECT_EQ(M()->CalculateOptimalDurationDivision(), 12);  // 4 (sixteenths) and 2 x 3
  triplet->DeassociateTuplet(&tuplet);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
