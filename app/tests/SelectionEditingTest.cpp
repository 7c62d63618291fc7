// Selecting, deleting and single-symbol editing in the score window of the
// running application, on the bundled sample score: the selection's lists
// over the score's real bars and staves, a band over the first bar selected
// and deleted (undo gives the score back byte for byte), clicks in delete
// mode with and without a palette command, clefs, signatures and dynamics
// put in through the controller, and the view's keys and mode commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "app/COrkenna4Doc.h"
#include "app/COrkenna4View.h"
#include "app/tests/RunningApplication.h"
#include "app/tests/ScoreWindowSteps.h"
#include "editing/CScoreContext.h"
#include "editor-selection/CSelection.h"
#include "editor-selection/CSelectionRect.h"
#include "file-formats/native/CQVFSaver.h"
#include "layout/CQVFStaff.h"
#include "layout/CQVFSystem.h"
#include "midi/model/CMidi.h"
#include "operations/CUndoManager.h"
#include "playback/state/CMidiState.h"
#include "framework/foundation/Win32Clipboard.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Keys.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CSimpleMeasureChunk.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"

using test_support::pumpUntil;

namespace {

const UINT kWmCommand = 0x0111, kWmKeyDown = 0x0100, kWmKeyUp = 0x0101;

class SelectionEditing : public SampleScoreWindow {
 protected:
  void SetUp() override {
    SampleScoreWindow::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ctx->SetCurrentPosition(0, 0, 0);
    ASSERT_TRUE(ctx->Validate());
  }

  CQVFStaff* FirstStaff() { return ctx->GetSystem()->GetStaffOfNum(0); }
  // The client point of layout x at staff step (0x8000 the bottom line) of
  // the first staff.
  CPoint ClientPoint(int x, int step) {
    CScoreDC* dc = ctx->GetScoreDC();
    dc->SetCurrentStaff(FirstStaff());
    const double zoom = ctx->GetZoom();
    const CPoint docPoint(static_cast<int>(x * zoom / 100), dc->GetScaledPosForPitch(0x80000 | step));
    const CPoint scroll = view->GetScrollPosition();
    return CPoint(docPoint.x - scroll.x + COrkenna4View::kRulerStrip,
                  docPoint.y - scroll.y + COrkenna4View::kRulerStrip);
  }
  // The middle of a rectangle of the first staff, in client coordinates.
  CPoint Middle(CStaffRect* rect) {
    const CRect& r = rect->GetRect();
    const int x = FirstStaff()->GetRect().left + (r.left + r.right) / 2;
    const int step = (((r.top + r.bottom) / 2) >> 8) & 0xFFFF;
    return ClientPoint(x, step);
  }
  void Mouse(CPoint client, plat::MouseAction action, int button = 1) {
    const plat::Point at{double(client.x), double(client.y)};
    ASSERT_TRUE(plat::synthesizeMouse(view->PlatformView(), action, at, button));
  }
  void Click(CPoint client) {
    Mouse(client, plat::MouseAction::kMove, 0);
    Mouse(client, plat::MouseAction::kPress);
    Mouse(client, plat::MouseAction::kRelease);
  }
  // The first rectangle of the first staff whose chunk has the type and
  // passes the test.
  template <typename Test>
  CStaffRect* FindRect(unsigned long type, Test test) {
    CQVFStaff* staff = FirstStaff();
    for (int index : staff->GetObjectRects()) {
      CStaffRect* rect = staff->GetRectPool()->GetAt(index);
      if (rect != nullptr && rect->GetChunk() != nullptr && rect->GetChunk()->GetType() == type && test(rect))
        return rect;
    }
    return nullptr;
  }
  CStaffRect* FindRect(unsigned long type) {
    return FindRect(type, [](CStaffRect*) { return true; });
  }
  // Waits until the undo stack holds n steps.
  bool UndoSteps(int n) {
    return pumpUntil([&] { return doc->GetUndoManager()->GetUndoStackLength() == n; });
  }
  void Key(UINT vk, bool down = true) { view->SendMessage(down ? kWmKeyDown : kWmKeyUp, vk, 0); }

};

}  // namespace

// The selection's lists over the sample's own bars, staves and chunks.
TEST_F(SelectionEditing, TheSelectionListsSquaresOffAndComparesWhatItHolds) {
  CSelection empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.FindFirstSelectedMeasureIdx(), INT_MAX);
  EXPECT_EQ(empty.FindFirstSelectedMeasureNumber(), INT_MAX);
  EXPECT_EQ(empty.FindLastSelectedMeasureIdx(), -1);
  EXPECT_EQ(empty.FindLastSelectedMeasureNumber(), -1);
  EXPECT_EQ(empty.FindFirstSelectedMeasureOnStaff(-1), nullptr);
  EXPECT_EQ(empty.GetVoiceForSelection(), -2);

  // Two corners of a block of staves by bars: the block is filled in,
  // staff by staff, each measure highlighted.
  const int staves = std::min(grid->GetNumOfStaffs(), 3), bars = std::min(grid->GetNumOfSystems(), 6);
  ASSERT_GE(staves, 2);
  ASSERT_GE(bars, 3);
  CMeasure* corner1 = grid->GetStaffRef(0)->GetMeasure(bars - 4 < 0 ? 0 : bars - 4);
  CMeasure* corner2 = grid->GetStaffRef(staves - 1)->GetMeasure(bars - 1);
  const int firstBar = static_cast<int>(corner1->GetSystem()->GetPosition());
  CSelection block;
  block.GetMeasures() = {corner2, corner1};
  block.SelectMeasuresRange(grid);
  const int width = bars - firstBar;
  ASSERT_EQ(static_cast<int>(block.GetMeasures().size()), staves * width);
  int i = 0;
  for (CMeasure* m : block.GetMeasures()) {
    EXPECT_EQ(m->GetStaff()->GetPosition(), i / width);
    EXPECT_EQ(static_cast<int>(m->GetSystem()->GetPosition()), firstBar + i % width);
    EXPECT_TRUE(m->IsMeasureHighlighted());
    m->MeasureUnhighlight();
    ++i;
  }
  EXPECT_EQ(block.FindFirstSelectedMeasureIdx(), firstBar);
  EXPECT_EQ(block.FindLastSelectedMeasureIdx(), bars - 1);
  EXPECT_EQ(block.FindFirstSelectedMeasureOnStaff(-1), corner1);
  EXPECT_EQ(block.FindFirstSelectedMeasureOnStaff(staves - 1)->GetStaff()->GetPosition(), staves - 1);

  // Clear empties the rectangles only; a difference keeps the rest in order.
  CSelection part;
  part.GetMeasures() = {corner1};
  CSelection* rest = block.Substract(&part);
  EXPECT_EQ(rest->GetMeasures().size(), block.GetMeasures().size() - 1);
  EXPECT_EQ(rest->GetMeasures().front(), *std::next(block.GetMeasures().begin()));
  delete rest;
  block.Clear();
  EXPECT_FALSE(block.IsEmpty());

  // Voices and the measures of chunks: a note alone keeps the measures
  // there were, its stem gives the stem's measure.
  CStemChunk* stem = nullptr;
  for (CMeasure* m = grid->GetStaffRef(0)->GetMeasure(0); m != nullptr && stem == nullptr; m = m->GetNextMeasure())
    for (CMeasureChunk* c = m->GetFirstChunk(CVerticalEventChunk::kType); c != nullptr && stem == nullptr;
         c = m->GetNextChunk(c, CVerticalEventChunk::kType))
      if (auto* s = dynamic_cast<CStemChunk*>(static_cast<CVerticalEventChunk*>(c)->GetStem(0))) stem = s;
  ASSERT_NE(stem, nullptr);
  CNoteChunk* note = stem->GetNotes().GetList().front();
  CSelection chunks;
  chunks.GetMeasures() = {corner2};
  chunks.AddChunk(note);
  chunks.GetMeasuresFromChunks();
  EXPECT_EQ(chunks.GetMeasures(), std::list<CMeasure*>{corner2});
  chunks.AddChunk(stem);
  chunks.GetMeasuresFromChunks();
  EXPECT_EQ(chunks.GetMeasures(), std::list<CMeasure*>{stem->GetParentMeasure()});
  CSelection same;
  same.AddChunk(stem);
  same.AddChunk(stem);
  EXPECT_EQ(same.GetVoiceForSelection(), stem->GetVoice());
  EXPECT_EQ(chunks.GetVoiceForSelection(), note->GetVoice() == stem->GetVoice() ? stem->GetVoice() : -1);

  // The band: 40 units is a click, 41 a zoom; its first drawing erases
  // nothing; dragged upwards it says so.
  CSelectionRect band;
  CPointEx p;
  band.SetSelBegin(p);
  for (int d : {40, -40, 41, -41}) {
    CPointEx q;
    q.m_zoomed = CPoint(d, 0);
    band.SetSelEnd(q);
    EXPECT_EQ(band.IsBigEnoughToZoom(), d > 40 || d < -40) << d;
    q.m_zoomed = CPoint(0, d);
    band.SetSelEnd(q);
    EXPECT_EQ(band.IsBigEnoughToZoom(), d > 40 || d < -40) << d;
  }
  band.SetInvertion();
  EXPECT_TRUE(band.IsInverted());
  CRect* oldRect = nullptr;
  CRect* newRect = nullptr;
  CRect moved;
  band.SetFirstDraw();
  band.GetDrawRects(oldRect, newRect, CRect(0, 0, 10, 10), moved, CPoint(0, 0));
  EXPECT_EQ(oldRect, nullptr);
  delete newRect;
  band.GetDrawRects(oldRect, newRect, CRect(0, 0, 10, 10), moved, CPoint(5, 0));
  EXPECT_NE(oldRect, nullptr);
  EXPECT_EQ(moved, CRect(-5, 0, 5, 10)) << "the clip where it lay before the scroll";
  delete oldRect;
  delete newRect;
}

// A band over the first bar of the first staff selects its symbols and the
// bar; deleting the selection is one undo step, and undo gives the score
// back byte for byte. Cancelling with clear leaves nothing selected.
TEST_F(SelectionEditing, ABandSelectsAndDeletingTheSelectionUndoesByteForByte) {
  const std::vector<char> before = ScoreBytes(score);
  thePal.Flags(PAL_TOOL_MODES, PAL_SELECT_MODE);
  CQVFStaff* staff = FirstStaff();
  CMeasure* first = staff->GetFirstMeasure();
  ASSERT_NE(first, nullptr);
  const int left = staff->GetRect().left, right = left + first->GetCurrentWidth();
  const double zoom = ctx->GetZoom();
  CScoreDC* dc = ctx->GetScoreDC();
  dc->SetCurrentStaff(staff);
  CPointEx begin(CPoint(static_cast<int>(left * zoom / 100) + 1, dc->GetScaledPosForPitch(0x80000 | 0x8010)), zoom);
  CPointEx end(CPoint(static_cast<int>(right * zoom / 100) - 1, dc->GetScaledPosForPitch(0x80000 | 0x7FF0)), zoom);
  ctx->BeginSelectionRect(begin);
  ctx->GetSelectionRect()->SetSelEnd(end);
  ctx->UpdateSelectionFromRect(true, true);
  CSelection* selection = ctx->GetSelection();
  ASSERT_NE(selection, nullptr);
  EXPECT_FALSE(selection->GetStaffRects().empty());
  ASSERT_FALSE(selection->GetChunks().empty());
  for (CChunk* c : selection->GetChunks()) EXPECT_TRUE(c->IsSelected());
  EXPECT_EQ(selection->GetMeasures(), std::list<CMeasure*>{first}) << "only the bar under the band";
  EXPECT_TRUE(first->IsMeasureSelected());
  EXPECT_FALSE(ctx->GetSelectionRect()->IsInverted()) << "dragged downwards";

  CSelection* copy = ctx->GetSelectionCopy();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetChunks(), selection->GetChunks());
  EXPECT_EQ(copy->GetSelectionRect(), selection->GetSelectionRect()) << "the copy shares the band";
  delete copy;

  // Cancelled with clear: no selection and no marks remain.
  ctx->CancelSelectionRect(true);
  EXPECT_EQ(ctx->GetSelection(), nullptr);
  EXPECT_FALSE(first->IsMeasureSelected());

  // The symbols of the bar's right part, without the bar itself: deleted
  // as one step, undone byte for byte.
  auto events = [&] {
    size_t n = 0;
    for (CMeasureChunk* c = first->GetFirstChunk(CVerticalEventChunk::kType); c != nullptr;
         c = first->GetNextChunk(c, CVerticalEventChunk::kType))
      ++n;
    return n;
  };
  const size_t all = events();
  ASSERT_GT(all, 1u);
  begin = CPointEx(CPoint(static_cast<int>((left + first->GetCurrentWidth() / 3) * zoom / 100), begin.m_zoomed.y), zoom);
  ctx->BeginSelectionRect(begin);
  ctx->GetSelectionRect()->SetSelEnd(end);
  ctx->UpdateSelectionFromRect(true, false);
  ASSERT_NE(ctx->GetSelection(), nullptr);
  EXPECT_TRUE(ctx->GetSelection()->GetMeasures().empty());
  const int steps = Steps();
  ctx->DeleteSelected();
  EXPECT_EQ(ctx->GetSelection(), nullptr);
  EXPECT_EQ(ctx->GetSelectionRect(), nullptr);
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_LT(events(), all) << "notes of the band are gone";
  EXPECT_GT(events(), 0u) << "notes left of the band stay";
  ASSERT_TRUE(doc->GetUndoManager()->Undo());
  EXPECT_TRUE(ScoreBytes(score) == before) << "undo gives the score back byte for byte";
  first = grid->GetStaffRef(0)->GetMeasure(0);

  // All of the part's bars, then cancelled.
  ctx->SelectAllMeasuresInCurrPart(-1, -1, -1);
  ASSERT_NE(ctx->GetSelection(), nullptr);
  EXPECT_TRUE(first->IsMeasureSelected());
  ctx->CancelSelectionRect(true);
  EXPECT_EQ(ctx->GetSelection(), nullptr);
  EXPECT_FALSE(first->IsMeasureSelected());
}

// Clicks in delete mode: with no command a stem goes whole; the dot
// command takes one dot and never goes below none; the accidental command
// takes a note's accidental only. Each click is one undo step, undone
// byte for byte.
TEST_F(SelectionEditing, AClickInDeleteModeRemovesWhatTheCommandNames) {
  const std::vector<char> before = ScoreBytes(score);
  thePal.Flags(PAL_TOOL_MODES, PAL_DELETE_MODE);

  CStaffRect* stemRect = FindRect(CStemChunk::kType);
  ASSERT_NE(stemRect, nullptr);
  auto* stem = static_cast<CStemChunk*>(stemRect->GetChunk());
  CVerticalEventChunk* event = stem->GetVerticalEvent();
  CMeasure* measure = stem->GetParentMeasure();
  const int steps = Steps();
  Click(Middle(stemRect));
  ASSERT_TRUE(UndoSteps(steps + 1));
  bool present = false;
  for (CMeasureChunk* c = measure->GetFirstChunk(CVerticalEventChunk::kType); c != nullptr;
       c = measure->GetNextChunk(c, CVerticalEventChunk::kType))
    if (static_cast<CVerticalEventChunk*>(c) == event)
      for (int v = 0; v < 8; ++v) present = present || static_cast<CVerticalEventChunk*>(c)->GetStem(v) == stem;
  EXPECT_FALSE(present) << "the stem went with its notes";
  ASSERT_TRUE(doc->GetUndoManager()->Undo());
  EXPECT_TRUE(ScoreBytes(score) == before);

  // Dots: one less per click, never below none.
  ASSERT_TRUE(ctx->Validate());
  CStaffRect* dotted = FindRect(CStemChunk::kType);
  ASSERT_NE(dotted, nullptr);
  auto* chunk = static_cast<CDurationChunk*>(dotted->GetChunk());
  ctx->ChangeNumDots(chunk, 1 - chunk->GetNumDots());
  ASSERT_EQ(chunk->GetNumDots(), 1);
  view->SendMessage(kWmCommand, 16432);
  thePal.Flags(PAL_TOOL_MODES, PAL_DELETE_MODE);
  ASSERT_TRUE(thePal.IsOn(16432));
  for (int expected : {0, 0}) {
    ASSERT_TRUE(ctx->Validate());
    CStaffRect* r = FindRect(CStemChunk::kType, [&](CStaffRect* x) { return x->GetChunk() == chunk; });
    ASSERT_NE(r, nullptr);
    Click(Middle(r));
    ASSERT_TRUE(pumpUntil([&] { return chunk->GetNumDots() == expected; }));
  }
  view->SendMessage(kWmCommand, 16432);

  // The accidental command on a note with an accidental.
  ASSERT_TRUE(ctx->Validate());
  CStaffRect* noteRect = FindRect(CNoteChunk::kType);
  ASSERT_NE(noteRect, nullptr);
  auto* note = static_cast<CNoteChunk*>(noteRect->GetChunk());
  CStemChunk* owner = note->GetStem();
  ctx->ChangeAccidental(note, 128);
  ASSERT_NE(note->GetAccidental(), 0);
  view->SendMessage(kWmCommand, 16416);
  thePal.Flags(PAL_TOOL_MODES, PAL_DELETE_MODE);
  ASSERT_TRUE(ctx->Validate());
  noteRect = FindRect(CNoteChunk::kType, [&](CStaffRect* x) { return x->GetChunk() == note; });
  ASSERT_NE(noteRect, nullptr);
  const int accidentalSteps = Steps();
  Click(Middle(noteRect));
  ASSERT_TRUE(UndoSteps(accidentalSteps + 1));
  EXPECT_EQ(note->GetAccidental(), 0);
  EXPECT_EQ(note->GetStem(), owner) << "only the accidental went";
}

// Clefs, signatures and dynamics put in through the controller.
TEST_F(SelectionEditing, SingleSymbolsAreInsertedChangedAndReplaced) {
  // The laid-out staff is made anew by every relayout: it is asked for
  // after each change.
  CMeasure* first = FirstStaff()->GetFirstMeasure();
  ASSERT_NE(first, nullptr);
  auto at = [&](int num, int den) { return FirstStaff()->GetRect().left + first->GetCurrentWidth() * num / den; };
  const int x0 = FirstStaff()->GetRect().left + 1;
  auto count = [&](CMeasure* m, unsigned long type) {
    int n = 0;
    for (CMeasureChunk* c = m->GetFirstChunk(type); c != nullptr; c = m->GetNextChunk(c, type)) ++n;
    return n;
  };

  // A clef at position 0 of a bar that opens with one changes that clef.
  CClefChunk* zero = first->GetZeroClef();
  ASSERT_NE(zero, nullptr);
  const int clefs = count(first, CClefChunk::kType);
  const int steps = Steps();
  ctx->InsertClef(x0, 16449, false, nullptr);
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_EQ(count(first, CClefChunk::kType), clefs);
  EXPECT_EQ(first->GetZeroClef(), zero);
  EXPECT_EQ(zero->GetClefType(), 16449 - 16446);

  // Common time is four over none.
  ASSERT_TRUE(ctx->Validate());
  ctx->InsertTimeSignature(at(1, 2), 16474, 0, 0, false);
  CTimeSignatureChunk* time = first->GetSystem()->GetTimeSignature();
  ASSERT_NE(time, nullptr);
  EXPECT_EQ(time->GetNumerator(), 4);
  EXPECT_EQ(time->GetDenominator(), 0);

  // A key-signature command outside both ranges gives an empty key.
  ASSERT_TRUE(ctx->Validate());
  ctx->InsertKeySignature(at(1, 2), 16483, false);
  ASSERT_NE(first->GetKeySignature(), nullptr);
  EXPECT_EQ(first->GetKeySignature()->GetCount(), 1);
  EXPECT_EQ(first->GetKeySignature()->GetKind(), 128);
  ASSERT_TRUE(ctx->Validate());
  ctx->InsertKeySignature(at(1, 2), 16497, false);
  EXPECT_EQ(first->GetKeySignature()->GetCount(), 0);

  // A dynamic, then another one clicked on it: replaced in place and height.
  ASSERT_TRUE(ctx->Validate());
  const unsigned long dyns = MakeTypeCode("dyns");
  const int before = count(first, dyns);
  const int height = (0x88000 - 6) << 8;  // six steps below the bottom line
  ctx->InsertSimpleSymbol(16510, at(1, 3), height, false, nullptr);
  ASSERT_EQ(count(first, dyns), before + 1);
  CSimpleMeasureChunk* p = nullptr;
  for (CMeasureChunk* c = first->GetFirstChunk(dyns); c != nullptr; c = first->GetNextChunk(c, dyns))
    if (static_cast<CSimpleMeasureChunk*>(c)->GetSubType() == 5) p = static_cast<CSimpleMeasureChunk*>(c);
  ASSERT_NE(p, nullptr);
  const int where = p->GetLogicalPos(), pitch = p->GetPitchEx();
  // Laid out and drawn, as after the click that inserts it: the drawing
  // makes the symbols' rectangles.
  ctx->RearrangePages();
  const int painted = view->GetPaintedCount();
  view->Invalidate(TRUE);
  ASSERT_TRUE(pumpUntil([&] { return view->GetPaintedCount() > painted; }));
  ASSERT_TRUE(ctx->Validate());
  CStaffRect* rect = FindRect(dyns, [&](CStaffRect* r) { return r->GetChunk() == p; });
  ASSERT_NE(rect, nullptr);
  ctx->InsertSimpleSymbol(16513, 0, 0, false, rect);
  ASSERT_EQ(count(first, dyns), before + 1);
  bool replaced = false;
  for (CMeasureChunk* c = first->GetFirstChunk(dyns); c != nullptr; c = first->GetNextChunk(c, dyns)) {
    auto* s = static_cast<CSimpleMeasureChunk*>(c);
    if (s->GetSubType() == 8) replaced = s->GetLogicalPos() == where && s->GetPitchEx() == pitch;
  }
  EXPECT_TRUE(replaced) << "the forte stands where the piano stood";
}

// The view's keys: V toggles insert and delete with the tie command, A
// cycles the beam commands only under a duration command, Shift holds the
// edit-shape tool and gives the former state back, and the select mode
// returns to the mode it replaced.
TEST_F(SelectionEditing, KeysAndModeCommandsSwitchThePaletteModes) {
  // The accelerators' commands are posted: each step waits for its effect.
  Key('V');
  EXPECT_TRUE(pumpUntil([] { return thePal.GetActiveCommand() == 16415u && thePal.IsSet(PAL_INSERT_MODE); }));
  Key('V');
  EXPECT_TRUE(pumpUntil([] { return thePal.IsSet(PAL_DELETE_MODE) && !thePal.IsSet(PAL_INSERT_MODE); }));
  Key('V');
  EXPECT_TRUE(pumpUntil([] { return thePal.IsSet(PAL_INSERT_MODE) && !thePal.IsSet(PAL_DELETE_MODE); }));

  thePal.UncheckAll(true);
  Key('A');
  Settle();
  EXPECT_EQ(thePal.IsCommandActive(16410, 16412), 0u) << "no duration command: A does nothing";
  Key('4');
  ASSERT_TRUE(pumpUntil([] { return thePal.IsCommandActive(16400, 16408) == 16404u; }));
  for (unsigned int next : {16410u, 16411u, 16412u, 16410u}) {
    Key('A');
    EXPECT_TRUE(pumpUntil([&] { return thePal.IsCommandActive(16410, 16412) == next; })) << next;
  }

  const uint32_t modes = thePal.GetFlags() & PAL_TOOL_MODES;
  const unsigned int command = thePal.IsCommandActive(16400, 16408);
  Key(16);
  EXPECT_TRUE(thePal.IsSet(PAL_NUDGE_MODE));
  EXPECT_EQ(thePal.GetActiveCommand(), 0u);
  Key(16, false);
  EXPECT_EQ(thePal.GetFlags() & PAL_TOOL_MODES, modes);
  EXPECT_EQ(thePal.IsCommandActive(16400, 16408), command);

  thePal.Flags(PAL_TOOL_MODES, PAL_DELETE_MODE);
  view->SendMessage(kWmCommand, 32855);
  EXPECT_TRUE(thePal.IsSet(PAL_SELECT_MODE));
  view->SendMessage(kWmCommand, 32855);
  EXPECT_TRUE(thePal.IsSet(PAL_DELETE_MODE)) << "back to the mode select replaced";
  view->SendMessage(kWmCommand, 2);
  EXPECT_TRUE(thePal.IsSet(PAL_ARROW_MODE));
  EXPECT_EQ(thePal.GetActiveCommand(), 0u);
}

// The selected symbols of a bar's right part go through the Edit menu's
// Delete and through the Delete and Backspace keys, each one step that the
// window's Undo takes back byte for byte.
TEST_F(SelectionEditing, TheEditMenusDeleteAndTheDeleteKeysRemoveTheSelection) {
  // The window active first: its activation keeps the tools in the
  // document's palette state, which the file holds too.
  Activate();
  thePal.Flags(PAL_TOOL_MODES, PAL_SELECT_MODE);
  thePal.SaveInCurrentDocumentState();
  const std::vector<char> before = ScoreBytes(score);
  CMeasure* first = FirstStaff()->GetFirstMeasure();
  ASSERT_NE(first, nullptr);
  auto events = [&] {
    size_t n = 0;
    for (CMeasureChunk* c = first->GetFirstChunk(CVerticalEventChunk::kType); c != nullptr;
         c = first->GetNextChunk(c, CVerticalEventChunk::kType))
      ++n;
    return n;
  };
  const size_t all = events();
  ASSERT_GT(all, 1u);
  plat::Window* window = view->PlatformView()->window();
  ASSERT_NE(window, nullptr);

  struct Case {
    const char* name;
    UINT command;   // a menu bar command, or 0 for the key
    unsigned key;   // the key's platform value
  };
  const Case cases[] = {
      {"the Edit menu's Delete", 57632, 0},
      {"the Delete key", 0, 0xFFFF},
      {"the Backspace key", 0, 0xFF08},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The pages were broken again: the first line anew.
    ctx->SetCurrentPosition(0, 0, 0);
    ASSERT_TRUE(ctx->Validate());
    thePal.Flags(PAL_TOOL_MODES, PAL_SELECT_MODE);
    CQVFStaff* staff = FirstStaff();
    first = staff->GetFirstMeasure();
    const int left = staff->GetRect().left + first->GetCurrentWidth() / 3;
    const int right = staff->GetRect().left + first->GetCurrentWidth() - 1;
    const double zoom = ctx->GetZoom();
    CScoreDC* dc = ctx->GetScoreDC();
    dc->SetCurrentStaff(staff);
    ctx->BeginSelectionRect(CPointEx(CPoint(static_cast<int>(left * zoom / 100), dc->GetScaledPosForPitch(0x80000 | 0x8010)), zoom));
    ctx->GetSelectionRect()->SetSelEnd(
        CPointEx(CPoint(static_cast<int>(right * zoom / 100), dc->GetScaledPosForPitch(0x80000 | 0x7FF0)), zoom));
    ctx->UpdateSelectionFromRect(true, false);
    ASSERT_NE(ctx->GetSelection(), nullptr);
    const int steps = Steps();
    if (c.command != 0) {
      ChooseFromMenuBar(c.command);
    } else {
      const int code = plat::keyCodeForKeyval(c.key);
      ASSERT_GE(code, 0);
      view->SetFocus();
      ASSERT_TRUE(plat::synthesizeKey(window, code, true));
      ASSERT_TRUE(plat::synthesizeKey(window, code, false));
    }
    ASSERT_TRUE(UndoSteps(steps + 1)) << "one step";
    EXPECT_EQ(ctx->GetSelection(), nullptr);
    EXPECT_LT(events(), all) << "the selected notes are gone";
    EXPECT_GT(events(), 0u) << "the notes left of the band stay";
    Undo();
    ASSERT_TRUE(UndoSteps(steps));
    EXPECT_TRUE(ScoreBytes(score) == before) << "undo gives the score back byte for byte";
    first = grid->GetStaffRef(0)->GetMeasure(0);
  }
}

// While the score plays, Right and Left jump a whole bar forward and back;
// stopped, they leave the play position where it is.
TEST_F(SelectionEditing, WhileTheScorePlaysTheArrowKeysJumpWholeBars) {
  const UINT kPlayOnOff = 32869, kStop = 32870, kRight = 39, kLeft = 37;
  ASSERT_TRUE(pumpUntil([&] { return doc->CanPlay(); }));
  CMidi* midi = doc->GetMidi();
  ASSERT_NE(midi, nullptr);
  CWnd* main = app->m_pMainWnd;
  main->SendMessage(kWmCommand, kPlayOnOff);
  ASSERT_TRUE(midi->IsPlaying());
  auto* state = dynamic_cast<CMidiState*>(midi->GetState());
  ASSERT_NE(state, nullptr);
  auto bar = [&] {
    int b = 0, beat = 0;
    state->GetCurrentMeasureBeatTime(b, beat);
    return b;
  };
  ASSERT_TRUE(pumpUntil([&] { return state->GetCurrentPlayTime() > 0; }));
  Key(kRight);
  Key(kRight, false);
  Key(kRight);
  Key(kRight, false);
  ASSERT_TRUE(pumpUntil([&] { return bar() >= 2; })) << "two bars on";
  // Playing never goes back by itself.
  const int at = bar();
  Key(kLeft);
  Key(kLeft, false);
  EXPECT_TRUE(pumpUntil([&] { return bar() < at; })) << "a bar back from " << at;

  main->SendMessage(kWmCommand, kStop);
  ASSERT_FALSE(midi->IsPlaying());
  ASSERT_TRUE(state->IsAtStart());
  Key(kRight);
  Key(kRight, false);
  Settle();
  EXPECT_TRUE(state->IsAtStart()) << "stopped, the key scrolls the view only";
}

// The score inside a band copied as a picture: a band dragged from bottom
// right to top left gives the same picture as the normalised one, and the
// picture shows the notation (kept as selection-picture.png).
TEST_F(SelectionEditing, ACopiedBandIsThePictureOfTheScoreInside) {
  CQVFStaff* staff = FirstStaff();
  const double zoom = ctx->GetZoom();
  CScoreDC* dc = ctx->GetScoreDC();
  dc->SetCurrentStaff(staff);
  const int left = static_cast<int>(staff->GetRect().left * zoom / 100);
  const CRect band(left, dc->GetScaledPosForPitch(0x80000 | 0x800C), left + 300,
                   dc->GetScaledPosForPitch(0x80000 | 0x7FFC));
  auto picture = [&](CRect r, int& w, int& h) {
    ctx->CopyBitmapFromSelection(&r);
    auto* image = static_cast<plat::Image*>(GetClipboardData(CF_BITMAP));
    std::vector<uint8_t> px;
    if (image == nullptr) return px;
    w = image->width();
    h = image->height();
    px.resize(size_t(w) * h * 4);
    image->copyPixels(px.data(), size_t(w) * 4);
    image->release();
    return px;
  };
  int w = 0, h = 0, w2 = 0, h2 = 0;
  CRect normal = band;
  normal.NormalizeRect();
  const std::vector<uint8_t> a = picture(normal, w, h);
  const std::vector<uint8_t> b = picture(CRect(band.right, band.bottom, band.left, band.top), w2, h2);
  ASSERT_EQ(w, normal.Width());
  ASSERT_EQ(h, normal.Height());
  EXPECT_EQ(w2, w);
  EXPECT_EQ(h2, h);
  EXPECT_TRUE(a == b);
  int dark = 0;
  for (size_t i = 0; i + 3 < a.size(); i += 4) dark += a[i] < 100 && a[i + 1] < 100 && a[i + 2] < 100 ? 1 : 0;
  EXPECT_GT(dark, 200) << "staff lines and notes";
  plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/selection-picture.png", a.data(), w, h, size_t(w) * 4);
}

// Articulations go on one stem, or on every selected stem when the clicked
// one is selected, and come off the same way; fermatas go on and off; a
// barline keeps its start repeat when asked.
TEST_F(SelectionEditing, ArticulationsFermatasAndBarlinesChange) {
  std::vector<CStemChunk*> stems;
  CMeasure* first = grid->GetStaffRef(0)->GetMeasure(0);
  for (CMeasure* m = first; m != nullptr && stems.size() < 3; m = m->GetNextMeasure())
    for (CMeasureChunk* c = m->GetFirstChunk(CVerticalEventChunk::kType); c != nullptr && stems.size() < 3;
         c = m->GetNextChunk(c, CVerticalEventChunk::kType))
      if (auto* s = dynamic_cast<CStemChunk*>(static_cast<CVerticalEventChunk*>(c)->GetStem(0))) stems.push_back(s);
  ASSERT_EQ(stems.size(), 3u);
  const int staccato = 0;  // the record slot of the staccato command 16434
  auto marked = [&](CStemChunk* s) { return s->GetArticulation().Get(staccato) != 0; };
  for (CStemChunk* s : stems) ASSERT_FALSE(marked(s));

  ctx->AddStemArticulation(stems[2], 16434, true);
  EXPECT_TRUE(marked(stems[2]));
  EXPECT_FALSE(marked(stems[0]));
  ctx->DelStemArticulation(stems[2], 16434);
  EXPECT_FALSE(marked(stems[2]));

  stems[0]->Select();
  stems[1]->Select();
  ctx->AddStemArticulation(stems[0], 16434, true);
  EXPECT_TRUE(marked(stems[0]));
  EXPECT_TRUE(marked(stems[1])) << "every selected stem";
  EXPECT_FALSE(marked(stems[2]));
  ctx->DelStemArticulation(stems[1], 16434);
  EXPECT_FALSE(marked(stems[0]));
  EXPECT_FALSE(marked(stems[1]));
  ctx->GetPart()->ClearSelection();

  ctx->AddFermata(stems[2], true);
  EXPECT_NE(stems[2]->GetFermata(), 0);
  ctx->DelFermata(stems[2]);
  EXPECT_EQ(stems[2]->GetFermata(), 0);

  CBarlineChunk* barline = first->GetSystem()->GetBarline(false);
  ASSERT_NE(barline, nullptr);
  ctx->ChangeBarline(barline, 4, false);
  ASSERT_EQ(barline->GetStyle(), 4);
  ctx->ChangeBarline(barline, 2, true);
  EXPECT_EQ(barline->GetStyle(), 7) << "a double barline that keeps its start repeat";
  ctx->ChangeBarline(barline, 2, false);
  EXPECT_EQ(barline->GetStyle(), 2);
}
