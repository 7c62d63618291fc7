// The score clipboard in the running application, on the bundled sample
// score: a copied selection pasted at a time position into the same and
// another score, whole bars inserted, merged and replacing, each paste one
// undo step, ties and beams linked to the pasted notes, an empty clipboard
// refused, and cut and paste by the keyboard through the real score window.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/COrkenna4Doc.h"
#include "app/COrkenna4View.h"
#include "app/tests/ModalSteps.h"
#include "app/tests/RunningApplication.h"
#include "app/tests/ScoreWindowSteps.h"
#include "editing/CClipboard.h"
#include "editing/CDialogPaste.h"
#include "editing/CScoreContext.h"
#include "editor-selection/CSelection.h"
#include "editor-selection/CSelectionRect.h"
#include "file-formats/native/CQVFSaver.h"
#include "layout/CQVFStaff.h"
#include "layout/CQVFSystem.h"
#include "operations/CScoreOperator.h"
#include "operations/CUndoManager.h"
#include "framework/foundation/Win32Clipboard.h"
#include "platform/events/EventLoop.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Keys.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTieChunkData.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "services/CGProperties.h"

using test_support::pumpUntil;

namespace {


// The logical positions of the measure's vertical events, in order.
std::vector<int> Events(const CMeasure* m) {
  std::vector<int> at;
  for (CMeasureChunk* c = m->GetFirstChunk(CVerticalEventChunk::kType); c != nullptr;
       c = m->GetNextChunk(c, CVerticalEventChunk::kType))
    at.push_back(c->GetLogicalPos());
  return at;
}

std::vector<int> Shifted(std::vector<int> at, int by) {
  for (int& x : at) x += by;
  return at;
}

// The notes of the measure's first voice, in order.
std::vector<CNoteChunk*> Notes(const CMeasure* m) {
  std::vector<CNoteChunk*> notes;
  for (CMeasureChunk* c = m->GetFirstChunk(CVerticalEventChunk::kType); c != nullptr;
       c = m->GetNextChunk(c, CVerticalEventChunk::kType)) {
    auto* stem = dynamic_cast<CStemChunk*>(static_cast<CVerticalEventChunk*>(c)->GetStem(0));
    if (stem == nullptr) continue;
    if (auto* note = dynamic_cast<CNoteChunk*>(stem->GetFirstNote())) notes.push_back(note);
  }
  return notes;
}

// A paste over a span: the copied events from the first one on, all but
// the last exactly (the last may join a kept event right after it), then
// the kept events after the span.
void ExpectPasted(const std::vector<int>& now, const std::vector<int>& copied, const std::vector<int>& old) {
  ASSERT_GE(now.size(), copied.size() - 1);
  const auto first = std::find(now.begin(), now.end(), copied.front());
  ASSERT_NE(first, now.end());
  EXPECT_TRUE(std::equal(copied.begin(), copied.end() - 1, first)) << "the copy's events in order";
  for (int x : old) {
    if (x <= copied.back()) continue;
    EXPECT_NE(std::find(now.begin(), now.end(), x), now.end()) << x;
  }
}

// All notes of the measure's events.
int NoteCount(const CMeasure* m) {
  int n = 0;
  for (CMeasureChunk* c = m->GetFirstChunk(CVerticalEventChunk::kType); c != nullptr;
       c = m->GetNextChunk(c, CVerticalEventChunk::kType))
    for (int v = 0; v < 4; ++v)
      if (auto* stem = dynamic_cast<CStemChunk*>(static_cast<CVerticalEventChunk*>(c)->GetStem(v)))
        for (CNoteBaseChunk* note = stem->GetFirstNote(); note != nullptr; note = stem->GetNextNote(note)) ++n;
  return n;
}

// Equal bytes, or the first place they differ.
void ExpectSameBytes(const std::vector<char>& now, const std::vector<char>& was) {
  if (now == was) return;
  size_t i = 0;
  while (i < now.size() && i < was.size() && now[i] == was[i]) ++i;
  std::string a, b;
  for (size_t k = i; k < i + 24 && k < now.size(); ++k) a += std::to_string(uint8_t(now[k])) + " ";
  for (size_t k = i; k < i + 24 && k < was.size(); ++k) b += std::to_string(uint8_t(was[k])) + " ";
  ADD_FAILURE() << "sizes " << now.size() << " and " << was.size() << ", first difference at " << i << ":\n  now " << a
                << "\n  was " << b;
}

const CMeasure* MeasureOf(CDurationChunk* stem) {
  return stem != nullptr && stem->GetVerticalEvent() != nullptr ? stem->GetVerticalEvent()->GetMeasure() : nullptr;
}

std::string TempFile(const char* name) {
  return ::testing::TempDir() + "clip65-" + std::to_string(::getpid()) + "-" + name;
}

class ScoreClipboard : public SampleScoreWindow {
 protected:
  void SetUp() override {
    SampleScoreWindow::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ctx->SetCurrentPosition(0, 0, 0);
    ASSERT_TRUE(ctx->Validate());
    clipboard = app->m_pClipboard;
    ASSERT_NE(clipboard, nullptr);
  }
  // Opens another score with the current position at its start.
  void Open(const std::string& path, COrkenna4Doc*& d, COrkenna4View*& v) {
    OpenPainted(path, d, v);
    if (HasFatalFailure()) return;
    v->GetContext()->SetCurrentPosition(0, 0, 0);
    ASSERT_TRUE(v->GetContext()->Validate());
  }
  // Undo as the view's command does it: the pages laid out again after.
  void Undo() {
    ASSERT_TRUE(doc->GetUndoManager()->Undo());
    ctx->RearrangePages();
    ctx->RearrangePages();
  }
  CMeasure* Measure(int staff, int bar) const { return grid->GetStaffRef(staff)->GetMeasure(bar); }
  // Copies the bars first to last of every staff through the controller.
  void CopyBars(int first, int last) {
    ctx->SelectAllMeasuresInCurrPart(first, last, -1);
    ASSERT_NE(ctx->GetSelection(), nullptr);
    ctx->CopySelection();
    ASSERT_FALSE(clipboard->IsEmpty());
  }
  // Pastes at a symbol as the paste tool does, one controller call.
  void PasteAt(CChunk* chunk, bool replace) {
    ASSERT_NE(chunk, nullptr);
    ctx->Paste(chunk, replace);
    ASSERT_TRUE(ctx->Validate());
  }
  CChunk* OpeningBarline(int bar) const {
    return grid->GetSystemRef(static_cast<unsigned long>(bar))->GetBarline(true);
  }
  CMeasureChunk* FirstEvent(int staff, int bar) const {
    return Measure(staff, bar)->GetFirstChunk(CVerticalEventChunk::kType);
  }

  CClipboard* clipboard = nullptr;
};

}  // namespace


// A copied bar pasted at a vertical event of another bar: the copy keeps
// the staves and the events' places; the paste lays them down from the
// event on, staff by staff, as one undo step that undo takes back byte for
// byte; the same copy pastes into a second score, which saved and read
// again holds the pasted music.
TEST_F(ScoreClipboard, AtAnEventTheCopyLandsInThisAndAnotherScoreAsOneStep) {
  const std::vector<int> top = Events(Measure(0, 1)), bottom = Events(Measure(1, 1));
  ASSERT_GE(top.size(), 2u);
  CopyBars(1, 1);
  CSystemManager* copied = clipboard->GetPart()->GetSystemManager();
  ASSERT_EQ(copied->GetNumOfStaffs(), 2);
  ASSERT_EQ(copied->GetNumOfSystems(), 1) << "the bars around the copied one are dropped";
  EXPECT_EQ(Events(copied->GetStaffRef(0)->GetMeasure(0)), top);
  EXPECT_EQ(Events(copied->GetStaffRef(1)->GetMeasure(0)), bottom);
  EXPECT_EQ(ctx->GetSelection(), nullptr) << "copying ends the selection";
  EXPECT_EQ(Steps(), 0) << "copying changes nothing";

  // Replacing at the first event of bar 3: the span the copy covers is
  // cleared first, so the copy's events stand there as they were copied.
  const std::vector<char> before = ScoreBytes(score);
  const std::vector<int> targetTop = Events(Measure(0, 3));
  const int at = FirstEvent(0, 3)->GetLogicalPos();
  PasteAt(FirstEvent(0, 3), true);
  EXPECT_EQ(Steps(), 1);
  // (A copied event next to a kept one joins it as a chord.)
  ExpectPasted(Events(Measure(0, 3)), Shifted(top, at - top.front()), targetTop);
  ExpectPasted(Events(Measure(1, 3)), Shifted(bottom, at - top.front()), Events(Measure(1, 3)));
  Undo();
  ExpectSameBytes(ScoreBytes(score), before);

  // Another score: a copy of the sample under another name.
  const std::string other = TempFile("other.qvf");
  std::filesystem::copy_file(SampleScorePath(), other, std::filesystem::copy_options::overwrite_existing);
  COrkenna4Doc* otherDoc = nullptr;
  COrkenna4View* otherView = nullptr;
  Open(other, otherDoc, otherView);
  ASSERT_NE(otherDoc, doc);
  CSystemManager* otherGrid = otherView->GetContext()->GetPart()->GetSystemManager();
  CMeasureChunk* event = otherGrid->GetStaffRef(1)->GetMeasure(5)->GetFirstChunk(CVerticalEventChunk::kType);
  const int otherAt = event->GetLogicalPos();
  const std::vector<int> otherTop = Events(otherGrid->GetStaffRef(0)->GetMeasure(5));
  const std::vector<int> otherBottom = Events(otherGrid->GetStaffRef(1)->GetMeasure(5));
  otherView->GetContext()->Paste(event, true);
  // Pasted at the lower staff, the copy's upper staff goes there and its
  // lower staff has no staff left below; the upper staff is untouched.
  const std::vector<int> expected = Events(otherGrid->GetStaffRef(1)->GetMeasure(5));
  ExpectPasted(expected, Shifted(top, otherAt - top.front()), otherBottom);
  EXPECT_EQ(Events(otherGrid->GetStaffRef(0)->GetMeasure(5)), otherTop);
  EXPECT_EQ(otherDoc->GetUndoManager()->GetUndoStackLength(), 1);

  // Saved and read again: the pasted bar is there.
  const std::string saved = TempFile("pasted.qvf");
  ASSERT_TRUE(otherDoc->OnSaveDocument(saved.c_str()));
  otherDoc->OnCloseDocument();
  COrkenna4Doc* reread = nullptr;
  COrkenna4View* rereadView = nullptr;
  Open(saved, reread, rereadView);
  CSystemManager* rereadGrid = rereadView->GetContext()->GetPart()->GetSystemManager();
  EXPECT_EQ(Events(rereadGrid->GetStaffRef(1)->GetMeasure(5)), expected);
  std::remove(other.c_str());
  std::remove(saved.c_str());
}

// Whole bars pasted at a barline in each mode of the paste options: one
// undo step each, undone byte for byte.
TEST_F(ScoreClipboard, WholeBarsAreInsertedBeforeOrAfterMergedOrReplaced) {
  CopyBars(1, 1);
  clipboard->SetShowDialog(false);
  const int bars = grid->GetNumOfSystems();
  const std::vector<int> copiedTop = Events(Measure(0, 1)), copiedBottom = Events(Measure(1, 1));
  const std::vector<int> oldTop = Events(Measure(0, 3)), oldBottom = Events(Measure(1, 3));
  struct Case {
    const char* mode;
    bool insert, before, replace, replaceArgument;
    int bars;         // bars afterwards, less the bars before
    int copyAt;       // the bar the copy lands in
    bool keepsOld;    // that bar keeps its own events
    int oldAt;        // where the old bar 3 is afterwards
    bool sameBytes;   // undo gives the file's bytes back
  } cases[] = {
      {"insert before", true, true, false, false, 1, 3, false, 4, true},
      {"insert after", true, false, false, false, 1, 4, false, 3, true},
      {"replace", false, true, true, false, 0, 3, false, -1, true},
      {"replace asked by the caller", true, true, false, true, 0, 3, false, -1, true},
      // A merge puts copied notes in a second voice of the staff, whose
      // instrument the document then gives a playback channel of its own;
      // the channel is no part of the undo history (so this case comes last).
      {"merge", false, true, false, false, 0, 3, true, 3, false},
  };
  auto allEvents = [&] {
    std::vector<std::vector<int>> all;
    for (int staff : {0, 1})
      for (int bar = 0; bar < grid->GetNumOfSystems(); ++bar) all.push_back(Events(Measure(staff, bar)));
    return all;
  };
  const std::vector<std::vector<int>> eventsBefore = allEvents();
  const std::vector<char> before = ScoreBytes(score);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    clipboard->m_data.flags[ClipboardData::kInsert] = c.insert;
    clipboard->m_data.flags[ClipboardData::kBefore] = c.before;
    clipboard->m_data.flags[ClipboardData::kReplace] = c.replace;
    PasteAt(OpeningBarline(3), c.replaceArgument);
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(grid->GetNumOfSystems(), bars + c.bars);
    if (c.keepsOld) {
      // Merged: the bar keeps its own events; a copied event close to one
      // of them joins it as a chord, the others stand on their own.
      for (int staff : {0, 1}) {
        const std::vector<int> now = Events(Measure(staff, c.copyAt));
        const std::vector<int>& own = staff == 0 ? oldTop : oldBottom;
        const std::vector<int>& copied = staff == 0 ? copiedTop : copiedBottom;
        for (int x : own) EXPECT_NE(std::find(now.begin(), now.end(), x), now.end()) << x;
        for (int x : copied)
          EXPECT_TRUE(std::any_of(now.begin(), now.end(), [&](int y) { return std::abs(y - x) < 1000; })) << x;
      }
      EXPECT_GT(NoteCount(Measure(0, c.copyAt)), NoteCount(Measure(0, 1)));
    } else {
      EXPECT_EQ(Events(Measure(0, c.copyAt)), copiedTop);
      EXPECT_EQ(Events(Measure(1, c.copyAt)), copiedBottom);
    }
    if (c.oldAt >= 0 && c.oldAt != c.copyAt) {
      EXPECT_EQ(Events(Measure(0, c.oldAt)), oldTop);
    }
    Undo();
    if (c.sameBytes) ExpectSameBytes(ScoreBytes(score), before);
    EXPECT_EQ(allEvents(), eventsBefore);
  }
  // A barline that closes the last bar pastes after it.
  clipboard->m_data.flags[ClipboardData::kInsert] = true;
  CChunk* end = grid->GetSystemRef(static_cast<unsigned long>(bars - 1))->GetBarline(false);
  PasteAt(end, false);
  ASSERT_EQ(grid->GetNumOfSystems(), bars + 1);
  EXPECT_EQ(Events(Measure(0, bars)), copiedTop);
}

// Ties and beams of the copy link the pasted notes and stems, never the
// copied ones or the originals; the score saved and read again keeps them.
TEST_F(ScoreClipboard, TiesAndBeamsAreLinkedToThePastedNotes) {
  std::vector<CNoteChunk*> notes = Notes(Measure(0, 1));
  ASSERT_GE(notes.size(), 2u);
  CScoreOperator* op = ctx->GetOperator();
  op->BeginOperation(44017);
  ASSERT_NE(notes[0]->TieWith(op, notes[1], false), nullptr);
  op->FinishOperation();
  CopyBars(1, 1);
  clipboard->SetShowDialog(false);
  clipboard->m_data.flags[ClipboardData::kInsert] = false;
  clipboard->m_data.flags[ClipboardData::kReplace] = true;
  PasteAt(OpeningBarline(6), false);

  auto tied = [](const CMeasure* m) {
    for (CNoteChunk* n : Notes(m))
      if (n->GetTieOut() != nullptr) return n->GetTieOut();
    return static_cast<CTieChunkData*>(nullptr);
  };
  auto checkTie = [&](const CMeasure* m) {
    CTieChunkData* tie = tied(m);
    ASSERT_NE(tie, nullptr);
    ASSERT_NE(tie->GetFirstNote(), nullptr);
    ASSERT_NE(tie->GetSecondNote(), nullptr);
    EXPECT_EQ(MeasureOf(tie->GetFirstNote()->GetStem()), m);
    EXPECT_EQ(MeasureOf(tie->GetSecondNote()->GetStem()), m);
    EXPECT_EQ(tie->GetSecondNote()->GetTieIn(), tie);
  };
  auto checkBeams = [&](const CMeasure* m) {
    int beamed = 0;
    for (CMeasureChunk* c = m->GetFirstChunk(CVerticalEventChunk::kType); c != nullptr;
         c = m->GetNextChunk(c, CVerticalEventChunk::kType)) {
      CDurationChunk* stem = static_cast<CVerticalEventChunk*>(c)->GetStem(0);
      if (stem == nullptr || stem->GetBeam() == nullptr) continue;
      ++beamed;
      for (CDurationChunk* other : stem->GetBeam()->GetStems()) EXPECT_EQ(MeasureOf(other), m);
    }
    return beamed;
  };
  const int sourceBeamed = checkBeams(Measure(1, 1));
  ASSERT_GT(sourceBeamed, 0) << "the lower staff's bar is beamed";
  checkTie(Measure(0, 6));
  EXPECT_EQ(checkBeams(Measure(1, 6)), sourceBeamed);
  checkTie(Measure(0, 1));

  const std::string saved = TempFile("ties.qvf");
  ASSERT_TRUE(doc->OnSaveDocument(saved.c_str()));
  doc->OnCloseDocument();
  Open(saved, doc, view);
  grid = view->GetContext()->GetPart()->GetSystemManager();
  checkTie(Measure(0, 6));
  EXPECT_EQ(checkBeams(Measure(1, 6)), sourceBeamed);
  std::remove(saved.c_str());
}

// Nothing to paste: no operation is opened and the score stays as it was.
TEST_F(ScoreClipboard, AnEmptyClipboardPastesNothing) {
  clipboard->Kill();
  ASSERT_TRUE(clipboard->IsEmpty());
  const std::vector<char> before = ScoreBytes(score);
  clipboard->SetShowDialog(false);
  PasteAt(FirstEvent(0, 2), false);
  PasteAt(OpeningBarline(2), true);
  ctx->Paste(CPointEx(CPoint(200, 200), ctx->GetZoom()), false);
  EXPECT_EQ(Steps(), 0);
  EXPECT_EQ(ScoreBytes(score), before);
  // A copy without a selection leaves the clipboard as it was.
  ctx->CancelSelectionRect(true);
  ctx->CopySelection();
  EXPECT_TRUE(clipboard->IsEmpty());
}

// The real score window: Ctrl+X cuts the selected bar (one undo step, the
// bar's music in the clipboard), Ctrl+V chooses the paste tool, and a
// click into the emptied bar pastes the music back there; the pasted score
// is kept as a picture (pasted-score.png in the build folder).
TEST_F(ScoreClipboard, CutAndPasteByKeysAndAClickInTheScoreWindow) {
  view->SetScrollPosition(CPoint(0, 0));
  ctx->SetCurrentPosition(0, 0, 0);
  ASSERT_TRUE(ctx->Validate());
  CQVFStaff* staff = ctx->GetSystem()->GetStaffOfNum(0);
  ASSERT_EQ(staff->GetMeasureOfNum(1), Measure(0, 1)) << "bar 1 is on the first line";
  const std::vector<char> original = ScoreBytes(score);
  const std::vector<int> top = Events(Measure(0, 1));
  const int notes = NoteCount(Measure(0, 1));
  // A band over the upper staff of bar 1 selects its symbols.
  CMeasure* bar = staff->GetMeasureOfNum(1);
  int start = 0;  // minus the bar's place on the line
  ASSERT_TRUE(staff->GetLocalPosInMeasure(bar, staff->GetRect().left, start));
  const int barLeft = staff->GetRect().left - start;
  const double zoom = ctx->GetZoom();
  CScoreDC* dc = ctx->GetScoreDC();
  dc->SetCurrentStaff(staff);
  thePal.Flags(PAL_TOOL_MODES, PAL_SELECT_MODE);
  ctx->BeginSelectionRect(
      CPointEx(CPoint(static_cast<int>((barLeft + 1) * zoom / 100), dc->GetScaledPosForPitch(0x80000 | 0x8010)), zoom));
  ctx->GetSelectionRect()->SetSelEnd(CPointEx(CPoint(static_cast<int>((barLeft + bar->GetCurrentWidth() - 1) * zoom / 100),
                                                     dc->GetScaledPosForPitch(0x80000 | 0x7FF0)),
                                              zoom));
  ctx->UpdateSelectionFromRect(true, false);
  ASSERT_NE(ctx->GetSelection(), nullptr);
  plat::Window* window = view->PlatformView()->window();
  ASSERT_NE(window, nullptr);
  auto press = [&](char key) {
    const int code = plat::keyCodeForKeyval(static_cast<unsigned>(key));
    ASSERT_GE(code, 0);
    ASSERT_TRUE(plat::synthesizeKey(window, code, true, plat::kControlKey));
    ASSERT_TRUE(plat::synthesizeKey(window, code, false, plat::kControlKey));
  };
  press('x');
  ASSERT_TRUE(pumpUntil([&] { return Steps() == 1; })) << "Ctrl+X cut the symbols";
  EXPECT_TRUE(Events(Measure(0, 1)).empty());
  EXPECT_EQ(clipboard->GetPart()->GetSystemManager()->GetNumOfStaffs(), 1) << "the empty staff is dropped";
  EXPECT_EQ(NoteCount(clipboard->GetPart()->GetSystemManager()->GetStaffRef(0)->GetMeasure(0)), notes);
  ASSERT_FALSE(clipboard->IsEmpty());
  EXPECT_EQ(Events(clipboard->GetPart()->GetSystemManager()->GetStaffRef(0)->GetMeasure(0)), top);

  press('v');
  ASSERT_TRUE(pumpUntil([&] { return thePal.IsSet(PAL_PASTE_MODE); })) << "Ctrl+V chose the paste tool";
  EXPECT_EQ(Steps(), 1) << "the paste waits for a click";

  // A click into the empty bar, a quarter of the way in, above the staff's
  // middle line where no symbol lies.
  ASSERT_TRUE(ctx->Validate());
  staff = ctx->GetSystem()->GetStaffOfNum(0);
  bar = staff->GetMeasureOfNum(1);
  const int x = barLeft + bar->GetCurrentWidth() / 4;
  dc->SetCurrentStaff(staff);
  const CPoint scroll = view->GetScrollPosition();
  const CPoint at(static_cast<int>(x * zoom / 100) - scroll.x + COrkenna4View::kRulerStrip,
                  dc->GetScaledPosForPitch(0x80000 | 0x8006) - scroll.y + COrkenna4View::kRulerStrip);
  const plat::Point where{double(at.x), double(at.y)};
  ASSERT_TRUE(plat::synthesizeMouse(view->PlatformView(), plat::MouseAction::kMove, where, 0));
  ASSERT_TRUE(plat::synthesizeMouse(view->PlatformView(), plat::MouseAction::kPress, where, 1));
  ASSERT_TRUE(plat::synthesizeMouse(view->PlatformView(), plat::MouseAction::kRelease, where, 1));
  ASSERT_TRUE(pumpUntil([&] { return Steps() == 2; })) << "the click pasted";
  const std::vector<int> pasted = Events(Measure(0, 1));
  ASSERT_EQ(pasted.size(), top.size());
  EXPECT_EQ(NoteCount(Measure(0, 1)), notes);
  // Pasted from the clicked place on, spaced as copied.
  for (size_t i = 1; i < top.size(); ++i) EXPECT_EQ(pasted[i] - pasted[0], top[i] - top[0]);
  EXPECT_NEAR(pasted[0], Measure(0, 1)->ScreenToLogical(bar->GetCurrentWidth() / 4), 400);

  // The picture of the pasted line (laid out again by the paste).
  ASSERT_TRUE(ctx->Validate());
  staff = ctx->GetSystem()->GetStaffOfNum(0);
  const int left = static_cast<int>(staff->GetRect().left * zoom / 100);
  const int lower = ctx->GetSystem()->GetStaffOfNum(1) != nullptr ? 1 : 0;
  dc->SetCurrentStaff(ctx->GetSystem()->GetStaffOfNum(lower));
  const int bottom = dc->GetScaledPosForPitch(0x80000 | 0x7FF0);
  dc->SetCurrentStaff(staff);
  CRect line(left, dc->GetScaledPosForPitch(0x80000 | 0x8018), static_cast<int>(staff->GetRect().right * zoom / 100),
             bottom);
  ctx->CopyBitmapFromSelection(&line);
  if (auto* image = static_cast<plat::Image*>(GetClipboardData(CF_BITMAP))) {
    const int w = image->width(), h = image->height();
    std::vector<uint8_t> px(size_t(w) * h * 4);
    image->copyPixels(px.data(), size_t(w) * 4);
    image->release();
    plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/pasted-score.png", px.data(), w, h, size_t(w) * 4);
  }

  Undo();
  Undo();
  ExpectSameBytes(ScoreBytes(score), original);
}

// The paste dialog: it opens with the stored mode, the user's choice
// (insert after) pastes and stays for the next paste, unticking its box
// pastes later bars without asking until a paste command asks again;
// Cancel pastes nothing; with the application's setting off no dialog opens.
TEST_F(ScoreClipboard, ThePasteDialogChoosesTheModeAndCanBeSilenced) {
  CopyBars(1, 1);
  const int bars = grid->GetNumOfSystems();
  const std::vector<int> copied = Events(Measure(0, 1));
  const UINT kCommand = 0x0111;
  bool openedMerge = false, placeDisabled = false;
  {
    Ticker user({[&] {
      CDialogPaste* dlg = RunningDialog<CDialogPaste>();
      if (dlg == nullptr) return false;
      openedMerge = dlg->IsDlgButtonChecked(CDialogPaste::IDC_MERGE) != 0 &&
                    dlg->IsDlgButtonChecked(CDialogPaste::IDC_SHOW) != 0;
      placeDisabled = !dlg->GetDlgItem(CDialogPaste::IDC_AFTER)->IsWindowEnabled();
      dlg->SendMessage(kCommand, CDialogPaste::IDC_INSERT);
      dlg->SendMessage(kCommand, CDialogPaste::IDC_AFTER);
      dlg->CheckDlgButton(CDialogPaste::IDC_SHOW, 0);
      dlg->SendMessage(kCommand, CDialogPaste::IDC_SHOW);
      dlg->SendMessage(kCommand, 1);
      return true;
    }});
    view->SendMessage(kCommand, 57637);  // Paste: asks again
    PasteAt(OpeningBarline(3), false);
    EXPECT_TRUE(user.Done());
  }
  EXPECT_TRUE(openedMerge) << "merge is the first mode";
  EXPECT_TRUE(placeDisabled) << "before and after only for insert";
  ASSERT_EQ(grid->GetNumOfSystems(), bars + 1);
  EXPECT_EQ(Events(Measure(0, 4)), copied) << "inserted after bar 3";
  EXPECT_FALSE(clipboard->GetShowDialog());

  // Silenced: the stored mode at once.
  PasteAt(OpeningBarline(3), false);
  ASSERT_EQ(grid->GetNumOfSystems(), bars + 2);
  EXPECT_EQ(Events(Measure(0, 4)), copied);
  EXPECT_EQ(Steps(), 2);

  // Asked again, cancelled: nothing changes.
  {
    Ticker user({[&] {
      CDialogPaste* dlg = RunningDialog<CDialogPaste>();
      if (dlg == nullptr) return false;
      dlg->SendMessage(kCommand, 2);
      return true;
    }});
    view->SendMessage(kCommand, 57637);
    EXPECT_TRUE(clipboard->GetShowDialog());
    PasteAt(OpeningBarline(3), false);
    EXPECT_TRUE(user.Done());
  }
  EXPECT_EQ(grid->GetNumOfSystems(), bars + 2);
  EXPECT_EQ(Steps(), 2);

  // The application's setting off: the flag alone does not open it.
  g_Properties->SetPropertyValue_bool(80, false);
  PasteAt(OpeningBarline(3), false);
  g_Properties->SetPropertyValue_bool(80, true);
  EXPECT_EQ(grid->GetNumOfSystems(), bars + 3);
}
