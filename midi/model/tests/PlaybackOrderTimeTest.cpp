// The playback order as the MIDI side asks for it: the whole order, or the
// first run of selected bars, and play times from the bars' MIDI twins.
#include <gtest/gtest.h>

#include <memory>

#include "midi/model/tests/MidiTestSupport.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CPlaybackOrder.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// A score part of three bars whose first two are repeated, and its MIDI twin
// of three 4/4 bars (480 ticks each) linked bar by bar.
class LinkedPart : public ::testing::Test {
 protected:
  void SetUp() override {
    score.CreateScoreEmpty(&document);
    document.m_pMidi = &midi;
    score.CreateCorrespondingMidi(&midi, false);
    part = new CPart(document.m_Generator.GetNewID());
    part->CreatePart(&score);
    // The bars are made before the part is linked: the twin's bars are
    // linked to them by hand below.
    CSystemManager* grid = part->GetSystemManager();
    for (unsigned long i = 1; i < 3; ++i) grid->InsertNewSystem(i, 1000, 1);
    twin = new CMidiPart(midi.GenID(), &midi);
    twin->SetCorrespondingPart(part);
    score.AddPart(part);
    grid->GetSystemRef(0)->GetBarline(true)->SetPropertyDirect(BARLINE_STYLE, 4);
    grid->GetSystemRef(1)->GetBarline(false)->SetPropertyDirect(BARLINE_STYLE, 5);
    for (unsigned long i = 0; i < 3; ++i) twin->AppendNewSystem(true)->SetCorrespondingScoreSystem(grid->GetSystemRef(i));
  }
  void TearDown() override { midi.ClearMidi(); }
  CSystem* Bar(int i) const { return part->GetSystemManager()->GetSystemRef(static_cast<unsigned long>(i)); }
  std::string Sequence(const CPlaybackOrder& order) const {
    std::string text;
    for (int e = 0; e < order.GetSize(); ++e)
      text += (e > 0 ? " " : "") + std::to_string(order.GetAt(e).m_nSystemIndex) + "/" +
              std::to_string(order.GetAt(e).m_nPass);
    return text;
  }

  TestMidiDocument document;
  CScore score;
  CMidi midi;
  CPart* part = nullptr;
  CMidiPart* twin = nullptr;
};

TEST_F(LinkedPart, WithoutASelectionTheWholeOrderIsPlayed) {
  std::unique_ptr<CPlaybackOrder> order(twin->GetPlaybackOrder());
  ASSERT_NE(nullptr, order);
  EXPECT_EQ("0/0 1/0 0/1 1/1 2/0", Sequence(*order));
  EXPECT_EQ(twin->GetSystem(1), order->GetMidiSystem(3));
  EXPECT_EQ(nullptr, order->GetMidiSystem(5));
  EXPECT_EQ(480 * 3, order->GetTimeForSystem(3));
  EXPECT_EQ(480 * 5, order->GetTotalTime());
  EXPECT_EQ(0, order->FindSystemForTime(-5));
  EXPECT_EQ(2, order->FindSystemForTime(960));
  EXPECT_EQ(2, order->FindSystemForTime(1439));
  EXPECT_EQ(4, order->FindSystemForTime(100000));
  CPlaybackOrder empty;
  EXPECT_EQ(0, empty.GetTotalTime());
  EXPECT_EQ(-1, empty.FindSystemForTime(0));
}

TEST_F(LinkedPart, ASelectionPlaysItsFirstRunOfBarsOnce) {
  Bar(0)->GetMeasureRef(0)->MeasureSelect();
  Bar(2)->GetMeasureRef(0)->MeasureSelect();
  std::unique_ptr<CPlaybackOrder> order(twin->GetPlaybackOrder());
  EXPECT_EQ("0/0", Sequence(*order)) << "bar 2 is not in the first run";
  Bar(0)->GetMeasureRef(0)->MeasureUnselect();
  Bar(1)->GetMeasureRef(0)->MeasureSelect();
  order.reset(twin->GetPlaybackOrder());
  EXPECT_EQ("1/0 2/0", Sequence(*order));
}

TEST_F(LinkedPart, AMultiMeasureRestLengthensTheTwinAndThePlayTime) {
  Bar(2)->SetMultiRest(3);
  EXPECT_EQ(480 * 3, twin->GetSystem(2)->GetMeasureDuration());
  std::unique_ptr<CPlaybackOrder> order(twin->GetPlaybackOrder());
  EXPECT_EQ(480 * 7, order->GetTotalTime());
}

TEST(MidiPartOrder, APartWithoutAScorePartHasNoOrder) {
  MidiFixture f(2);
  EXPECT_EQ(nullptr, f.part->GetPlaybackOrder());
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
