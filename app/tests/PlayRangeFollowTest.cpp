// The play-range window of the running application follows the active
// score: activating another score's window shows that score's bars and
// range, and the end of an edit in a score view reads the range again.
#include <gtest/gtest.h>

#include <string>

#include "app/CEMFFrame.h"
#include "app/COrkenna4Doc.h"
#include "app/COrkenna4View.h"
#include "app/tests/RunningApplication.h"
#include "app/tests/ScoreWindowSteps.h"
#include "framework/windows/CFrameWnd.h"
#include "midi-ui/CMidiPlayRangeDialog.h"
#include "midi/model/CMidi.h"
#include "platform/tests/EventPump.h"

using test_support::pumpUntil;

namespace {

const std::string kScale = std::string(ORKENNA_SHARED_TESTDATA) + "/midi/midi/test-c-major-scale.mid";

class PlayRangeFollow : public RunningApplication {
 protected:
  COrkenna4Doc* Open(const std::string& path) {
    return dynamic_cast<COrkenna4Doc*>(app->OpenDocumentFile(path.c_str()));
  }
  static COrkenna4View* ScoreViewOf(CDocument* doc) {
    POSITION pos = doc->GetFirstViewPosition();
    while (pos != nullptr)
      if (auto* view = dynamic_cast<COrkenna4View*>(doc->GetNextView(pos)); view != nullptr && !view->IsImagePane())
        return view;
    return nullptr;
  }
  // The window's activation as the window system reports it.
  static void Activate(CDocument* doc) {
    COrkenna4View* view = ScoreViewOf(doc);
    ASSERT_NE(view, nullptr);
    auto* frame = dynamic_cast<CEMFFrame*>(view->GetParentFrame());
    ASSERT_NE(frame, nullptr) << "a score file's window";
    frame->SetActiveView(view);
    frame->SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
  }
};

}  // namespace

TEST_F(PlayRangeFollow, TheWindowShowsTheActiveScoresRangeAndReadsItAgainAfterAnEdit) {
  COrkenna4Doc* scale = Open(kScale);
  ASSERT_NE(scale, nullptr);
  COrkenna4Doc* sample = Open(SampleScorePath());
  ASSERT_NE(sample, nullptr);
  CMidi* sampleMidi = sample->GetMidi();
  CMidi* scaleMidi = scale->GetMidi();
  ASSERT_NE(sampleMidi, nullptr);
  ASSERT_NE(scaleMidi, nullptr);
  ASSERT_NE(sampleMidi->GetMaxNumSystems(), scaleMidi->GetMaxNumSystems()) << "the two are told apart by their bars";
  sampleMidi->SetPlayAll(false);
  sampleMidi->SetPlayRange(1, 2);
  sampleMidi->SetLoop(true);

  CMidiPlayRangeDialog* range = CMidiPlayRangeDialog::Open(scaleMidi);
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(range->m_nMax, scaleMidi->GetMaxNumSystems());

  // Activating the score's window: its bars, range and loop.
  Activate(sample);
  ASSERT_EQ(CMidiPlayRangeDialog::GetInstance(), range);
  EXPECT_EQ(range->GetMidi(), sampleMidi);
  EXPECT_EQ(range->m_nMax, sampleMidi->GetMaxNumSystems());
  EXPECT_EQ(range->m_nFrom, 2);
  EXPECT_EQ(range->m_nTo, 3);
  EXPECT_EQ(range->m_bLoop, 1);

  // The end of an edit in the other score's view reads that score's range.
  scaleMidi->SetPlayAll(false);
  scaleMidi->SetPlayRange(0, 0);
  COrkenna4View* view = ScoreViewOf(scale);
  ASSERT_NE(view, nullptr) << "the MIDI file opens as a score";
  view->BeginScoreModify();
  view->FinishScoreModify(false);
  EXPECT_EQ(range->GetMidi(), scaleMidi);
  EXPECT_EQ(range->m_nMax, scaleMidi->GetMaxNumSystems());
  EXPECT_EQ(range->m_nFrom, 1);
  EXPECT_EQ(range->m_nTo, 1);
  EXPECT_EQ(range->m_bLoop, 0);
  range->OnCloseButton();
  EXPECT_EQ(CMidiPlayRangeDialog::GetInstance(), nullptr);
}
