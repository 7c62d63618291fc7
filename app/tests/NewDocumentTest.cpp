// New score documents and the document's window services in the running
// application, under the private X server: a MIDI file opened as a score
// through the Open dialog and the conversion dialog, the window-title
// suffix, and a temporary change taken back through the history.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/COrkenna4Doc.h"
#include "app/COrkenna4View.h"
#include "app/tests/ModalSteps.h"
#include "app/tests/RunningApplication.h"
#include "app/tests/ScoreWindowSteps.h"
#include "framework/foundation/Win32MessageCodes.h"
#include "framework/windows/CFrameWnd.h"
#include "midi-ui/CMidi2ScoreDialog.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiTrack.h"
#include "operations/CScoreOperator.h"
#include "operations/CUndoManager.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/FileChooser.h"
#include "score-model/structure/CScore.h"

using test_support::pumpUntil;

namespace {

const std::string kScale = std::string(ORKENNA_SHARED_TESTDATA) + "/midi/midi/test-c-major-scale.mid";
const std::string kSample = std::string(ORKENNA_APP_DIR) + "/Resources/samples/sample-score.qvf";

// (start in quarter notes x 4, pitch) of every sounding note of the model,
// in time order.
std::vector<std::pair<long, int>> Notes(CMidi* midi) {
  std::vector<std::pair<long, int>> notes;
  // A division of zero or less would spoil the scaling below, so 120 stands in for it. With 120
  // ticks to the quarter, a note at tick 480 gets 480 * 4 / 120 = 16, the start of the fifth
  // quarter; the integer division drops any remainder.
  const long division = midi->GetDivision() > 0 ? midi->GetDivision() : 120;
  for (unsigned p = 0; p < unsigned(midi->GetNumParts()); ++p) {
    CMidiPart* part = midi->GetPart(p);
    for (int i = 0; i < part->GetNumTracks(false); ++i) {
      CMidiTrack* t = part->GetTrack(unsigned(i));
      for (CMidiMeasure* m = t->GetFirstMeasure(); m != nullptr; m = t->GetNextMeasure(m))
        for (CMidiTrackEvent* e : m->GetEvents())
          if (auto* n = dynamic_cast<CMidiNote*>(e))
            notes.emplace_back(n->GetAbsTime() * 4 / division, int(n->GetPitch()));
    }
  }
  // The notes are gathered part by part and track by track, so it takes this sort to bring them
  // into time order; notes with the same start then go by pitch.
  std::sort(notes.begin(), notes.end());
  return notes;
}

// The first open document of the template whose HasScore() equals score, or null when there is
// none, so a wait can call it again and again until a document turns up.
COrkenna4Doc* DocumentWith(COrkenna4App* app, int mask, bool score) {
  CDocTemplate* t = app->GetTemplate(mask);
  // GetNextDoc moves pos on, and sets it to null after the last document, so the loop needs no
  // step of its own.
  for (POSITION pos = t->GetFirstDocPosition(); pos != nullptr;) {
    auto* doc = dynamic_cast<COrkenna4Doc*>(t->GetNextDoc(pos));
    if (doc != nullptr && doc->HasScore() == score) return doc;
  }
  return nullptr;
}

class NewDocuments : public RunningApplication {};

}  // namespace

TEST_F(NewDocuments, AMidiFileOpenedAsScoreBecomesAScoreOfItsNotesOrStaysMidiOnCancel) {
  for (const bool accept : {false, true}) {
    SCOPED_TRACE(accept ? "OK" : "Cancel");
    // The first round leaves its MIDI document open. Closing it here keeps DocumentWith from
    // finding the old one in the second round.
    app->CloseAllDocuments(FALSE);
    plat::HeadlessFileChooser::Reset();
    plat::HeadlessFileChooser::QueueAnswer(kScale);
    // This must exist before the command is sent, since a modal loop inside SendMessage keeps the
    // lines after it from running. The step returns false until the dialog has a window, so each
    // tick tries again, and true once it has pressed the button, so the answer goes out once.
    Ticker user({[&] {
      CMidi2ScoreDialog* dlg = RunningDialog<CMidi2ScoreDialog>();
      if (dlg == nullptr) return false;
      dlg->SendMessage(WM_COMMAND, accept ? IDOK : IDCANCEL);
      return true;
    }});
    app->SendMessage(WM_COMMAND, 63530);
    // The Open dialog offered the MIDI files first.
    EXPECT_EQ(plat::HeadlessFileChooser::RequestCount(), 1);
    EXPECT_EQ(plat::HeadlessFileChooser::LastRequest().selectedFilter, 1);
    COrkenna4Doc* midi = DocumentWith(app, kMidiOverviewTemplateMask, false);
    ASSERT_NE(midi, nullptr);
    // The command may return before the conversion dialog is answered, so the loop is pumped until
    // the step has done it.
    ASSERT_TRUE(pumpUntil([&] { return user.Done(); }));
    COrkenna4Doc* score = nullptr;
    if (accept) {
      // The condition stores what it finds in score. On a timeout the assertion leaves the test
      // before the null pointer is used.
      ASSERT_TRUE(pumpUntil([&] { return (score = DocumentWith(app, kScoreTemplateMask, true)) != nullptr; }));
    }
    // Either answer must leave both request flags down; the mask ignores the other bits.
    EXPECT_EQ(app->m_nRequestFlags & (kRequestConvertOpenedMidi | kRequestMidiToScore), 0u);
    if (!accept) {
      EXPECT_EQ(app->EnumerateDocuments(kScoreTemplateMask), 0);
      EXPECT_FALSE(midi->HasScore());
      continue;
    }
    // The score's own MIDI rendering plays the scale of the file.
    EXPECT_EQ(app->EnumerateDocuments(kScoreTemplateMask), 1);
    ASSERT_TRUE(score->HasMidi());
    const std::vector<std::pair<long, int>> played = Notes(score->GetMidi());
    // Quarter notes lie four units apart: the fourth note starts after three quarters, at 12, and
    // the eighth at 28.
    const std::vector<std::pair<long, int>> expected = {{0, 60},  {4, 62},  {8, 64},  {12, 65},
                                                        {16, 67}, {20, 69}, {24, 71}, {28, 72}};
    EXPECT_EQ(played, expected);
    EXPECT_GT(score->GetScore()->GetNumOfPages(), 0);
    EXPECT_NE(ScoreViewOf(score), nullptr);
  }
}

TEST_F(NewDocuments, AScoreWindowTitleTakesASuffixAndLosesItAgain) {
  auto* doc = dynamic_cast<COrkenna4Doc*>(app->OpenDocumentFile(kSample.c_str()));
  ASSERT_NE(doc, nullptr);
  COrkenna4View* view = doc->GetScorePane();
  ASSERT_NE(view, nullptr);
  CWnd* frame = view->GetParentFrame();
  CString plain;
  // The title is read before the change, so the test needs no fixed wording for it.
  frame->GetWindowTextA(plain);
  doc->SetViewTitle(view, "Violin");
  CString titled;
  frame->GetWindowTextA(titled);
  EXPECT_EQ(std::string(LPCSTR(titled)), std::string(LPCSTR(plain)) + " : Violin");
  doc->SetViewTitle(view, "");
  frame->GetWindowTextA(titled);
  EXPECT_EQ(std::string(LPCSTR(titled)), std::string(LPCSTR(plain)));
}

TEST_F(NewDocuments, ATemporaryChangeIsTakenBackWithoutARedoStep) {
  auto* doc = dynamic_cast<COrkenna4Doc*>(app->OpenDocumentFile(kSample.c_str()));
  ASSERT_NE(doc, nullptr);
  CScore* score = doc->GetScore();
  CUndoManager* history = doc->GetUndoManager();
  // This first change gives the history an operation to mark the place to go back to.
  score->SetDefaultTempo(doc->GetOperator(), QVF_DURATION(3), 0, 72);
  COperation* kept = history->GetLastOperation();
  ASSERT_NE(kept, nullptr);
  const std::vector<char> before = ScoreBytes(score);
  // Nothing added since: nothing is taken back.
  doc->RestorePreviousLayout(kept, nullptr);
  EXPECT_EQ(history->GetLastOperation(), kept);
  score->SetDefaultTempo(doc->GetOperator(), QVF_DURATION(3), 0, 140);
  // Without a visible difference here, the equal bytes after the restore would prove nothing.
  ASSERT_NE(ScoreBytes(score), before);
  doc->RestorePreviousLayout(kept, nullptr);
  EXPECT_EQ(ScoreBytes(score), before);
  EXPECT_EQ(history->GetLastOperation(), kept);
  // A plain undo would leave the tempo of 140 to be redone; here it is gone from both sides of the
  // history, and the kept operation is the one left.
  EXPECT_FALSE(history->CanRedo());
  EXPECT_EQ(history->GetUndoStackLength(), 1);
}
