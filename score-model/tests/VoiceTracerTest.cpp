// Voice tracing: the order of an event's voice slots that best continues
// the voices before it, the default order, and the orders that would break
// a permanent voice or a beam.
#include <gtest/gtest.h>

#include <array>

#include "score-model/elements/CBeamChunkData.h"
#include "score-model/structure/CVoiceTracer.h"
#include "score-model/tests/NotationTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

class VoiceTracer : public ::testing::Test {
 protected:
  // A quarter stem with one note in the given voice of the event.
  CStemChunk* Voice(CVerticalEventChunk* event, int voice, int step) {
    auto* stem = new CStemChunk(n.NewID(), QVF_QUARTER, 0);
    stem->SetVoice(voice);
    EXPECT_TRUE(stem->InsertSelfToVE(event));
    n.AddNote(stem, step);
    return stem;
  }
  std::array<int, 4> Trace(CVerticalEventChunk* event) {
    n.Measure(0)->SetupTimePositions(false);
    std::array<int, 4> order{};
    CVoiceTracer tracer;
    EXPECT_TRUE(tracer.ReorderVoices(event, order.data()));
    return order;
  }

  NotationBench n;
};

TEST_F(VoiceTracer, WithoutAReferenceVoicesGoByDescendingTopPitch) {
  CVerticalEventChunk* event = n.AddEvent(0, 1000);
  Voice(event, 0, 0x8001);
  Voice(event, 2, 0x8009);
  EXPECT_EQ(Trace(event), (std::array<int, 4>{2, 0, 1, 3}));
  // A grace event with nothing after it on the staff: the same.
  CVerticalEventChunk* grace = n.AddEvent(2, 30000);
  grace->SetGraceDirect(true);
  Voice(grace, 1, 0x8001);
  Voice(grace, 3, 0x8005);
  std::array<int, 4> order{};
  CVoiceTracer tracer;
  tracer.ReorderVoices(grace, order.data());
  EXPECT_EQ(order, (std::array<int, 4>{3, 1, 0, 2}));
}

TEST_F(VoiceTracer, TheOrderContinuesTheVoicesOfThePreviousEvent) {
  CVerticalEventChunk* before = n.AddEvent(0, 1000);
  Voice(before, 0, 0x8000);
  Voice(before, 1, 0x8008);
  CVerticalEventChunk* now = n.AddEvent(0, 9000);
  Voice(now, 0, 0x8007);
  Voice(now, 1, 0x8001);
  // Slot 0 takes the low voice again and slot 1 the high one.
  EXPECT_EQ(Trace(now), (std::array<int, 4>{1, 0, 2, 3}));
}

TEST_F(VoiceTracer, PermanentVoicesAndBeamsHoldTheirSlots) {
  CVerticalEventChunk* before = n.AddEvent(0, 1000);
  Voice(before, 0, 0x8000);
  Voice(before, 1, 0x8008);
  CVerticalEventChunk* now = n.AddEvent(0, 9000);
  Voice(now, 0, 0x8007)->SetPermanentVoice(0);
  Voice(now, 1, 0x8001)->SetPermanentVoice(1);
  EXPECT_EQ(Trace(now), (std::array<int, 4>{0, 1, 2, 3}));

  // Two beams whose voices contradict every order: the default order.
  CVerticalEventChunk* first = n.AddEvent(1, 1000);
  CStemChunk* a0 = Voice(first, 0, 0x8000);
  CStemChunk* a1 = Voice(first, 1, 0x8008);
  CVerticalEventChunk* second = n.AddEvent(1, 9000);
  CStemChunk* b0 = Voice(second, 0, 0x8007);
  CStemChunk* b1 = Voice(second, 1, 0x8001);
  CBeamChunkData* beam = CBeamChunkData::CreateBeam(nullptr, n.Staff());
  beam->AssociateDirect(a0);
  beam->AssociateDirect(b0);
  beam->AssociateDirect(b1);
  (void)a1;
  n.Measure(1)->SetupTimePositions(false);
  std::array<int, 4> order{};
  CVoiceTracer tracer;
  tracer.ReorderVoices(second, order.data());
  // b0 and b1 are both later stems of a beam of voice 0: no order keeps
  // both in slot 0, so the default (by top pitch) stands.
  EXPECT_EQ(order, (std::array<int, 4>{0, 1, 2, 3}));
}

TEST_F(VoiceTracer, DistancesAreSquaredGapsUpTo999) {
  CVerticalEventChunk* event = n.AddEvent(0, 1000);
  CVoiceStruct low(Voice(event, 0, 0x8000));
  CVoiceStruct high(Voice(event, 1, 0x8005));
  EXPECT_EQ(low.Dist(&high), 25);
  EXPECT_EQ(high.Dist(&low), 25);
  EXPECT_EQ(low.Dist(&low), 0);
  CVoiceStruct far(Voice(event, 2, 0x8040));
  EXPECT_EQ(far.Dist(&low), 999);
  EXPECT_EQ(low.StemDirMatch(&high), 0);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
