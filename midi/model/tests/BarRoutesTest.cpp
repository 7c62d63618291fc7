// MIDI bars and measures mirrored from the score: multi-measure rests and
// the one-bar repeat mark are changed through the score bar and measure, and
// the score's own changes reach the mirror; a range is cleared of rests for
// a paste.
#include <gtest/gtest.h>

#include "midi/model/tests/ConversionSupport.h"

TEST(BarRoutes, AMultiRestChangesThroughTheScoreBarAndUndoes) {
  RouteBench b(3);
  b.Do([&] { b.MidiBar(1)->OpChangeMultiMeasureRest(&b.op, 4); });
  EXPECT_EQ(b.ScoreBar(1)->GetMultiRest(), 4);
  EXPECT_EQ(b.MidiBar(1)->GetMultiRest(), 4);
  EXPECT_EQ(b.MidiBar(2)->GetStartTime(), 480 + 4 * 480);
  EXPECT_TRUE(b.MidiBar(1)->HasScoreMultiRest());

  b.Do([&] { b.MidiBar(1)->OpRemoveMultiMeasureRest(&b.op); });
  EXPECT_EQ(b.ScoreBar(1)->GetMultiRest(), 0);
  EXPECT_EQ(b.MidiBar(1)->GetMultiRest(), 1);
  ASSERT_TRUE(b.undo.Undo());
  EXPECT_EQ(b.MidiBar(1)->GetMultiRest(), 4);
  ASSERT_TRUE(b.undo.Undo());
  EXPECT_EQ(b.ScoreBar(1)->GetMultiRest(), 0);
  EXPECT_EQ(b.MidiBar(1)->GetMultiRest(), 1);
}

TEST(BarRoutes, ARangeCoveringAWholeRestMakesItAnOrdinaryBar) {
  RouteBench b(3);
  b.ScoreBar(1)->SetMultiRest(4);
  const long end = b.MidiBar(1)->GetEndTime();
  CMidiSystem* from = nullptr;
  b.Do([&] { from = b.MidiPart()->OpRemoveMultiRestFromRange(&b.op, 480, end); });
  EXPECT_EQ(from, b.MidiBar(1));
  EXPECT_EQ(b.ScoreBar(1)->GetMultiRest(), 0);
  EXPECT_EQ(b.MidiBar(2)->GetStartTime(), 960);
}

TEST(BarRoutes, ARangeInAPartOfItsOwnGetsTheBarsItNeeds) {
  MidiFixture f(1);
  CUndoManager undo;
  undo.SetDocument(&f.document);
  CScoreOperator op(&f.document, &undo, &f.document.m_Generator);
  op.BeginOperation(1);
  CMidiSystem* from = f.part->OpRemoveMultiRestFromRange(&op, 100, 1000);
  op.FinishOperation();
  EXPECT_EQ(from, f.Bar(0));
  EXPECT_EQ(f.part->GetNumSystems(), 3);
  EXPECT_EQ(f.part->OpRemoveMultiRestFromRange(nullptr, 0, 10), nullptr);
  // Without a score bar there is no rest to change.
  f.Bar(0)->OpChangeMultiMeasureRest(&op, 3);
  EXPECT_EQ(f.Bar(0)->GetMultiRest(), 1);
}

TEST(BarRoutes, TheRepeatMarkOfAMeasureIsMirrored) {
  ScoreBench b(3);
  b.Measure(1)->SetRepeatLastMeasureDirect(true);
  b.Link();
  EXPECT_TRUE(b.MidiMeasure(1)->IsRepeatLastMeasure());
  EXPECT_FALSE(b.MidiMeasure(0)->IsRepeatLastMeasure());
  b.Measure(1)->SetRepeatLastMeasureDirect(false);
  EXPECT_FALSE(b.MidiMeasure(1)->IsRepeatLastMeasure());

  CUndoManager undo;
  undo.SetDocument(&b.document);
  CScoreOperator op(&b.document, &undo, &b.document.m_Generator);
  op.BeginOperation(1);
  b.MidiMeasure(2)->OpChangeRepeatLastMeasure(&op, true);
  op.FinishOperation();
  EXPECT_TRUE(b.Measure(2)->IsRepeatLastMeasure());
  EXPECT_TRUE(b.MidiMeasure(2)->IsRepeatLastMeasure());
  ASSERT_TRUE(undo.Undo());
  EXPECT_FALSE(b.MidiMeasure(2)->IsRepeatLastMeasure());
}

TEST(BarRoutes, TheScoreBarsLockReachesItsTwin) {
  RouteBench b(2);
  EXPECT_TRUE(b.MidiBar(0)->IsLockedToTimeSignature());
  b.ScoreBar(0)->SetFavouriteSystemParamDirect(SYSTEM_LOCK_TO_TIME_SIGNATURE, 0);
  EXPECT_FALSE(b.MidiBar(0)->IsLockedToTimeSignature());
  b.ScoreBar(0)->SetFavouriteSystemParamDirect(SYSTEM_LOCK_TO_TIME_SIGNATURE, 1);
  EXPECT_TRUE(b.MidiBar(0)->IsLockedToTimeSignature());
  // The grid hands every bar's lock on.
  b.MidiBar(1)->SetLockToTimeSignature(false);
  b.Grid()->SetupLockToTimeSignatureInMIDI();
  EXPECT_TRUE(b.MidiBar(1)->IsLockedToTimeSignature());
  // And the score hands every part's on.
  b.MidiBar(0)->SetLockToTimeSignature(false);
  b.score.SetupLockToTimeSignatureInMIDI();
  EXPECT_TRUE(b.MidiBar(0)->IsLockedToTimeSignature());
  EXPECT_EQ(b.ScoreBar(1)->GetCorrespondingMidiSystem(), b.MidiBar(1));
  EXPECT_EQ(b.score.GetPart(0)->GetCorrespondingMidiPart(), b.MidiPart());
  EXPECT_EQ(b.Measure(1)->GetCorrespondingMidiMeasure(), b.MidiMeasure(1));
}
