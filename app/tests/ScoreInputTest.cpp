// The score window's input through real clicks, drags and keys on the
// bundled sample score: palette commands inserted by a click (clefs, key
// and time signatures, dynamics, barlines, articulations, fermatas, and
// through their dialogs endings, expressions and metronome marks), the
// spanning symbols a released band puts over the notes, the page and pitch
// keys, the right button's bar selection and the control-click pick-up,
// the context menu, the edit cursor and the hand, the go-to dialog, the
// magnifier opened by a drag that ends the match with the page images, and
// lyrics typed from note to note, and chord symbols chosen in the chord
// chooser; the arrow tool's editors of a metronome mark and a multi-bar
// rest, and the staff dialog from a staff's handle; a second like tuplet
// offering the same to the whole score; the program-change tool's event
// editor; the hidden-symbols notice; a band held past the view's edge
// scrolling the view. Every change is one undo step, undone byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/COrkenna4Doc.h"
#include "app/COrkenna4View.h"
#include "app/tests/ModalSteps.h"
#include "app/tests/RunningApplication.h"
#include "app/tests/ScoreWindowSteps.h"
#include "editing/CGotoDlg.h"
#include "editing/CScoreContext.h"
#include "editing/CTextEditor.h"
#include "editing/CZoomWnd.h"
#include "framework/foundation/Win32Clipboard.h"
#include "editor-selection/CSelection.h"
#include "file-formats/native/CQVFSaver.h"
#include "layout/CQVFPage.h"
#include "layout/CQVFStaff.h"
#include "layout/CQVFSystem.h"
#include "operations/CUndoManager.h"
#include "platform/graphics/Image.h"
#include "platform/menus/Menu.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Keys.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CEditShapePoint.h"
#include "score-model/elements/CExpressionChunk.h"
#include "score-model/elements/CGuitarChordChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CLongChunkData.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CSimpleMeasureChunk.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTempoMarkChunk.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "ui/CAltEndRepDlg.h"
#include "ui/CExpressionDlg.h"
#include "ui/CGuchMainDlg.h"
#include "ui/CStemPropDlg.h"
#include "ui/CTempoDlg.h"
#include "ui/CCheckedMessageBox.h"
#include "services/IPropertiesOwner.h"
#include "palettes/CPalCustomDlg.h"
#include "operations/CScoreOperator.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiProgramChange.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"
#include "midi-ui/CMidiEventDialog.h"
#include "score-model/elements/CStaffPropRect.h"
#include "services/CGProperties.h"
#include "ui/CStaffPropDlg.h"

using test_support::pumpUntil;

namespace {


class ScoreInput : public SampleScoreWindow {
 protected:
  void SetUp() override {
    SampleScoreWindow::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Home();
  }
  void TearDown() override {
    if (plat::Menu::shownPopUp() != nullptr) plat::Menu::closePopUp();
    SampleScoreWindow::TearDown();
  }

  // The first line of the first page at the window's top left, painted, so
  // that its symbols have their hit rectangles.
  void Home() {
    view->SetScrollPosition(CPoint(0, 0));
    ctx->SetCurrentPosition(0, 0, 0);
    ASSERT_TRUE(ctx->Validate());
    Repaint();
  }
  void Repaint() {
    const int painted = view->GetPaintedCount();
    view->Invalidate(TRUE);
    ASSERT_TRUE(pumpUntil([&] { return view->GetPaintedCount() > painted; }));
    ASSERT_TRUE(ctx->Validate());
  }
  CQVFStaff* FirstStaff() { return ctx->GetPage()->GetSystem(0)->GetStaffOfNum(0); }
  CMeasure* Bar(int n) { return grid->GetStaffRef(0)->GetMeasure(n); }
  // The layout x of a fraction of bar n of the first line's first staff.
  int BarX(int n, int num, int den) {
    CQVFStaff* staff = FirstStaff();
    int x = staff->GetRect().left;
    for (int i = 0; i < n; ++i) x += Bar(i)->GetCurrentWidth();
    return x + Bar(n)->GetCurrentWidth() * num / den;
  }
  // The client point of layout x at a staff step (0x8000 the bottom line)
  // of the first staff.
  CPoint ClientPoint(int x, int step) {
    CScoreDC* dc = ctx->GetScoreDC();
    dc->SetCurrentStaff(FirstStaff());
    const double zoom = ctx->GetZoom();
    const CPoint docPoint(static_cast<int>(x * zoom / 100), dc->GetScaledPosForPitch(0x80000 | step));
    const CPoint scroll = view->GetScrollPosition();
    return CPoint(docPoint.x - scroll.x + COrkenna4View::kRulerStrip,
                  docPoint.y - scroll.y + COrkenna4View::kRulerStrip);
  }
  // A point of a rectangle of the first staff: at its middle, or a quarter
  // from its top (upper) or bottom.
  CPoint At(CStaffRect* rect, int part = 0) {
    const CRect& r = rect->GetRect();
    const int x = FirstStaff()->GetRect().left + (r.left + r.right) / 2;
    // Heights grow upwards on the staff.
    const int high = std::max(r.top, r.bottom), low = std::min(r.top, r.bottom);
    const int y = part == 0 ? (high + low) / 2 : part > 0 ? high - (high - low) / 4 : low + (high - low) / 4;
    return ClientPoint(x, (y >> 8) & 0xFFFF);
  }
  // The first rectangle of the first staff whose chunk has the type.
  CStaffRect* FindRect(unsigned long type) {
    CQVFStaff* staff = FirstStaff();
    for (const std::list<int>* rects : {&staff->GetObjectRects(), &staff->GetBarlineRects()})
      for (int index : *rects) {
        CStaffRect* rect = staff->GetRectPool()->GetAt(index);
        if (rect != nullptr && rect->GetChunk() != nullptr && rect->GetChunk()->GetType() == type) return rect;
      }
    return nullptr;
  }
  void Mouse(CPoint client, plat::MouseAction action, int button = 1, uint32_t modifiers = 0) {
    const plat::Point at{double(client.x), double(client.y)};
    ASSERT_TRUE(plat::synthesizeMouse(view->PlatformView(), action, at, button, modifiers));
  }
  void Click(CPoint client, int button = 1, uint32_t modifiers = 0) {
    Mouse(client, plat::MouseAction::kMove, 0);
    Mouse(client, plat::MouseAction::kPress, button, modifiers);
    Mouse(client, plat::MouseAction::kRelease, button, modifiers);
  }
  void Drag(CPoint from, CPoint to, int button = 1) {
    Mouse(from, plat::MouseAction::kMove, 0);
    Mouse(from, plat::MouseAction::kPress, button);
    Mouse(CPoint((from.x + to.x) / 2, (from.y + to.y) / 2), plat::MouseAction::kMove, button);
    Mouse(to, plat::MouseAction::kMove, button);
    Mouse(to, plat::MouseAction::kRelease, button);
  }
  void Key(int code, uint32_t modifiers = 0) {
    plat::Window* window = view->PlatformView()->window();
    ASSERT_NE(window, nullptr);
    // Control is held down around the key, as a user does.
    const bool control = (modifiers & plat::kControlKey) != 0;
    if (control) {
      ASSERT_TRUE(plat::synthesizeKey(window, plat::kKeyControl, true, plat::kControlKey));
    }
    ASSERT_TRUE(plat::synthesizeKey(window, code, true, modifiers));
    ASSERT_TRUE(plat::synthesizeKey(window, code, false, modifiers));
    if (control) {
      ASSERT_TRUE(plat::synthesizeKey(window, plat::kKeyControl, false, 0));
    }
  }
  void Choose(unsigned int command) {
    thePal.UncheckAll(true);
    thePal.Flags(PAL_TOOL_MODES, PAL_INSERT_MODE);
    thePal.UpdateCommandsState(command);
  }
  // The model staff's spanners of a type.
  int Spanners(unsigned long type) {
    int n = 0;
    for (CLongChunkData* d : grid->GetStaffRef(0)->GetLongChunks())
      if (d->GetType() == type) ++n;
    return n;
  }

};

}  // namespace

// A click with a palette command puts its symbol where the click lies, or
// changes the symbol under it; each is one undo step that gives the file
// back byte for byte.
TEST_F(ScoreInput, APaletteClickInsertsTheCommandsSymbol) {
  struct Case {
    const char* what;
    unsigned int command;
    // Where to click (client point); false when the sample has no place.
    std::function<bool(CPoint&)> where;
    // Whether the symbol is there; under is the chunk under the click.
    std::function<bool(CChunk* under)> done;
  };
  auto inBar = [&](int bar, int step) {
    return [this, bar, step](CPoint& p) {
      p = ClientPoint(BarX(bar, 1, 2), step);
      return true;
    };
  };
  auto onRect = [&](unsigned long type, int part) {
    return [this, type, part](CPoint& p) {
      CStaffRect* rect = FindRect(type);
      if (rect == nullptr) return false;
      p = At(rect, part);
      return true;
    };
  };
  int above = 0, below = 0;
  auto staccato = [](int& side) {
    return [&side](CChunk* under) {
      auto* stem = dynamic_cast<CStemChunk*>(under);
      side = stem != nullptr ? stem->GetArticulation().Get(0) : 0;
      return side != 0;
    };
  };
  const std::vector<Case> cases = {
      {"alto clef in bar 2", 16449, inBar(1, 0x800C),
       [&](CChunk*) {
         for (CMeasureChunk* c = Bar(1)->GetFirstChunk(CClefChunk::kType); c != nullptr;
              c = Bar(1)->GetNextChunk(c, CClefChunk::kType))
           if (static_cast<CClefChunk*>(c)->GetClefType() == 16449 - 16446) return true;
         return false;
       }},
      {"three sharps in bar 2", 16485, inBar(1, 0x800C),
       [&](CChunk*) {
         CKeySignatureChunk* key = Bar(1)->GetKeySignature();
         return key != nullptr && key->GetCount() == 3 && key->GetKind() == 128;
       }},
      {"3/4 in bar 2", 16478, inBar(1, 0x800C),
       [&](CChunk*) {
         CTimeSignatureChunk* time = Bar(1)->GetSystem()->GetTimeSignature();
         return time != nullptr && time->GetNumerator() == 3 && time->GetDenominator() == 4;
       }},
      {"mezzo piano under bar 2", 16510, inBar(1, 0x7FF8),
       [&](CChunk*) {
         const unsigned long dyns = MakeTypeCode("dyns");
         for (CMeasureChunk* c = Bar(1)->GetFirstChunk(dyns); c != nullptr; c = Bar(1)->GetNextChunk(c, dyns))
           if (static_cast<CSimpleMeasureChunk*>(c)->GetSubType() == 5) return true;
         return false;
       }},
      {"double barline on a barline", 16457, onRect(CBarlineChunk::kType, 0),
       [&](CChunk* under) {
         auto* line = dynamic_cast<CBarlineChunk*>(under);
         return line != nullptr && line->GetStyle() == 2;
       }},
      {"staccato above a stem", 16434, onRect(CStemChunk::kType, 1), staccato(above)},
      {"staccato below a stem", 16434, onRect(CStemChunk::kType, -1), staccato(below)},
      {"fermata on a stem", 16439, onRect(CStemChunk::kType, 1),
       [&](CChunk* under) {
         auto* stem = dynamic_cast<CDurationChunk*>(under);
         return stem != nullptr && stem->GetFermata() != 0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Home();
    const std::vector<char> before = ScoreBytes(score);
    CPoint p;
    ASSERT_TRUE(c.where(p)) << "the sample has the place";
    Choose(c.command);
    Mouse(p, plat::MouseAction::kMove, 0);
    // The symbol under the pointer, taken before the click changes it.
    CChunk* under = ctx->GetCurrentSymbol() != nullptr ? ctx->GetCurrentSymbol()->GetChunk() : nullptr;
    const int steps = Steps();
    Mouse(p, plat::MouseAction::kPress);
    Mouse(p, plat::MouseAction::kRelease);
    ASSERT_TRUE(pumpUntil([&] { return Steps() == steps + 1; })) << "one undo step";
    EXPECT_TRUE(c.done(under));
    // The window's Undo: the edit's undo step and the relayout after it
    // give the file back, also where the edit moved a slur reaching into
    // the bar.
    view->SendMessage(0x0111, ID_EDIT_UNDO);
    ASSERT_EQ(Steps(), steps) << "Undo took the step back";
    EXPECT_TRUE(ScoreBytes(score) == before) << "undo gives the file back";
  }
  EXPECT_LT(above * below, 0) << "the click's half of the stem chooses the side";
}

// A band dragged with a spanning command puts its symbol over the notes of
// the first bar at the release (nothing at the press), one undo step each,
// undone byte for byte; dragged upwards the symbol goes under the notes. A
// right-button drag inserts nothing.
TEST_F(ScoreInput, AReleasedBandPutsTheSpanningSymbolOverItsNotes) {
  struct Case {
    const char* what;
    unsigned int command;
    unsigned long type;
  };
  const Case cases[] = {
      {"slur", 16436, MakeTypeCode("slu-")},        {"crescendo hairpin", 16504, MakeTypeCode("dyn-")},
      {"crescendo words", 16506, MakeTypeCode("cre-")}, {"ritardando line", 16526, MakeTypeCode("acc-")},
      {"octave line", 16546, MakeTypeCode("al8-")},  {"trill line", 16440, MakeTypeCode("tri-")},
      {"triplet", 16499, MakeTypeCode("tup-")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Home();
    const std::vector<char> before = ScoreBytes(score);
    const int had = Spanners(c.type), steps = Steps();
    Choose(c.command);
    const CPoint top(ClientPoint(BarX(0, 1, 8), 0x8014)), bottom(ClientPoint(BarX(0, 7, 8), 0x7FF0));
    Mouse(top, plat::MouseAction::kMove, 0);
    Mouse(top, plat::MouseAction::kPress);
    EXPECT_EQ(ctx->GetDragState(), 5) << "the press starts the band";
    Mouse(bottom, plat::MouseAction::kMove, 1);
    Mouse(bottom, plat::MouseAction::kRelease);
    ASSERT_TRUE(pumpUntil([&] { return Steps() == steps + 1; })) << "one undo step at the release";
    EXPECT_EQ(Spanners(c.type), had + 1);
    EXPECT_EQ(ctx->GetSelectionRect(), nullptr) << "the band is gone";
    ASSERT_TRUE(doc->GetUndoManager()->Undo());
    EXPECT_TRUE(ScoreBytes(score) == before) << "undo gives the file back";
  }

  // An arpeggio over the band's notes on both staves of the line: the
  // first chord of bar 1 on each staff gets one, joined to the one above.
  {
    Home();
    const std::vector<char> before = ScoreBytes(score);
    Choose(16556);
    const int steps = Steps();
    CScoreDC* dc = ctx->GetScoreDC();
    CQVFStaff* lower = ctx->GetPage()->GetSystem(0)->GetStaffOfNum(1);
    ASSERT_NE(lower, nullptr);
    dc->SetCurrentStaff(lower);
    const CPoint scroll = view->GetScrollPosition();
    const CPoint end(static_cast<int>(BarX(0, 2, 8) * ctx->GetZoom() / 100) - scroll.x + COrkenna4View::kRulerStrip,
                     dc->GetScaledPosForPitch(0x87FF0) - scroll.y + COrkenna4View::kRulerStrip);
    Drag(ClientPoint(BarX(0, 1, 16), 0x8014), end);
    ASSERT_TRUE(pumpUntil([&] { return Steps() == steps + 1; })) << "one undo step";
    int arpeggios = 0;
    for (int staff = 0; staff < 2; ++staff) {
      CMeasure* bar = grid->GetStaffRef(staff)->GetMeasure(0);
      for (CMeasureChunk* c = bar->GetFirstChunk(CVerticalEventChunk::kType); c != nullptr;
           c = bar->GetNextChunk(c, CVerticalEventChunk::kType))
        if (static_cast<CVerticalEventChunk*>(c)->GetArpeggio() != nullptr) ++arpeggios;
    }
    EXPECT_EQ(arpeggios, 2) << "one on each staff";
    ASSERT_TRUE(doc->GetUndoManager()->Undo());
    EXPECT_TRUE(ScoreBytes(score) == before) << "undo gives the file back";
  }

  // A hairpin dragged downwards sits above the notes, dragged upwards
  // under them.
  int heights[2] = {0, 0};
  for (int up = 0; up < 2; ++up) {
    Home();
    Choose(16504);
    const CPoint a(ClientPoint(BarX(0, 1, 8), 0x8014)), b(ClientPoint(BarX(0, 7, 8), 0x7FF0));
    Drag(up ? b : a, up ? a : b);
    CLongChunkData* hairpin = nullptr;
    for (CLongChunkData* d : grid->GetStaffRef(0)->GetLongChunks())
      if (d->GetType() == MakeTypeCode("dyn-")) hairpin = d;
    ASSERT_NE(hairpin, nullptr);
    heights[up] = hairpin->GetBasePitchEx();
    ASSERT_TRUE(doc->GetUndoManager()->Undo());
  }
  EXPECT_GE(heights[0], 0x8800E00) << "above the top line";
  EXPECT_LE(heights[1], 0x87FFA00) << "below the bottom line";

  // A slur, a decrescendo hairpin and a triplet together, kept as a
  // picture in the build folder to be looked at.
  Home();
  for (unsigned int command : {16436u, 16505u, 16499u}) {
    Choose(command);
    const int now = Steps();
    Drag(ClientPoint(BarX(0, 1, 8), 0x8014), ClientPoint(BarX(0, 7, 8), 0x7FF0));
    ASSERT_TRUE(pumpUntil([&] { return Steps() == now + 1; }));
  }
  Repaint();
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(view->PlatformView()->capture(&px, &w, &h));
  plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/spanning-symbols.png", px.data(), w, h, size_t(w) * 4);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(doc->GetUndoManager()->Undo());

  // The right button starts no band.
  Home();
  Choose(16436);
  const int steps = Steps();
  Drag(ClientPoint(BarX(0, 1, 8), 0x8014), ClientPoint(BarX(0, 7, 8), 0x7FF0), 2);
  Repaint();
  EXPECT_EQ(Steps(), steps);
  EXPECT_EQ(ctx->GetSelectionRect(), nullptr);
}

// Page Down and Page Up move the current page and scroll the window to
// it; Control with Up and Down moves the selected notes one staff step,
// one undo step each.
TEST_F(ScoreInput, PageKeysTurnPagesAndControlArrowsMoveTheSelectedNotes) {
  ASSERT_GE(score->GetNumOfPages(), 2) << "the sample has two pages";
  const CPoint top = view->GetScrollPosition();
  Key(plat::kKeyPageDown);
  ASSERT_TRUE(pumpUntil([&] { return ctx->GetPageIndex() == 1; }));
  EXPECT_NE(view->GetScrollPosition(), top) << "the window shows the second page";
  const CSize second = ctx->GetCurrentPagePos();
  EXPECT_EQ(view->GetScrollPosition(), CPoint(second.cx, second.cy));
  for (int i = 0; i < score->GetNumOfPages(); ++i) Key(plat::kKeyPageDown);
  ASSERT_TRUE(pumpUntil([&] { return ctx->IsCurrentPageLast(); })) << "stops at the last page";
  for (int i = 0; i < score->GetNumOfPages() + 1; ++i) Key(plat::kKeyPageUp);
  ASSERT_TRUE(pumpUntil([&] { return ctx->GetPageIndex() == 0; })) << "stops at the first page";
  const CSize first = ctx->GetCurrentPagePos();
  EXPECT_EQ(view->GetScrollPosition(), CPoint(first.cx, first.cy));

  // The notes of the first bar, selected by a band.
  Home();
  const std::vector<char> before = ScoreBytes(score);
  thePal.Flags(PAL_TOOL_MODES, PAL_SELECT_MODE);
  Drag(ClientPoint(BarX(0, 0, 8) + 2, 0x8014), ClientPoint(BarX(0, 8, 8) - 2, 0x7FF0));
  ASSERT_TRUE(pumpUntil([&] { return ctx->GetSelection() != nullptr && ctx->GetDragState() == 0; }));
  auto steps = [&] {
    std::vector<int> s;
    for (CChunk* c : ctx->GetSelection()->GetChunks())
      if (auto* stem = dynamic_cast<CStemChunk*>(c))
        for (CNoteChunk* note : stem->GetNotes().GetList()) s.push_back(note->GetStep());
    return s;
  };
  const std::vector<int> was = steps();
  ASSERT_FALSE(was.empty());
  const int undo = Steps();
  Key(plat::kKeyUp, plat::kControlKey);
  ASSERT_TRUE(pumpUntil([&] { return Steps() == undo + 1; })) << "one undo step";
  ASSERT_NE(ctx->GetSelection(), nullptr);
  std::vector<int> now = steps();
  ASSERT_EQ(now.size(), was.size());
  for (size_t i = 0; i < now.size(); ++i) EXPECT_EQ(now[i], was[i] + 1) << "note " << i << " one step up";
  Key(plat::kKeyDown, plat::kControlKey);
  Key(plat::kKeyDown, plat::kControlKey);
  ASSERT_TRUE(pumpUntil([&] { return Steps() == undo + 3; }));
  now = steps();
  for (size_t i = 0; i < now.size(); ++i) EXPECT_EQ(now[i], was[i] - 1) << "note " << i << " one step down";
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(doc->GetUndoManager()->Undo());
  EXPECT_TRUE(ScoreBytes(score) == before) << "undo gives the file back";
}

// In select mode the right button's band selects whole bars; a
// control-click in insert mode takes the clicked symbol's command onto the
// palette instead of inserting.
TEST_F(ScoreInput, TheRightButtonSelectsBarsAndControlClickPicksUpASymbol) {
  thePal.Flags(PAL_TOOL_MODES, PAL_SELECT_MODE);
  Drag(ClientPoint(BarX(0, 1, 4), 0x8014), ClientPoint(BarX(1, 1, 4), 0x7FF0), 2);
  ASSERT_TRUE(pumpUntil([&] { return ctx->GetDragState() == 0 && ctx->GetSelection() != nullptr; }));
  const std::list<CMeasure*>& bars = ctx->GetSelection()->GetMeasures();
  EXPECT_NE(std::find(bars.begin(), bars.end(), Bar(0)), bars.end());
  EXPECT_NE(std::find(bars.begin(), bars.end(), Bar(1)), bars.end());
  EXPECT_EQ(std::find(bars.begin(), bars.end(), Bar(2)), bars.end());
  EXPECT_TRUE(Bar(0)->IsMeasureSelected());
  EXPECT_EQ(ctx->GetSelectionRect(), nullptr) << "the band is gone";

  // A control-click on a quarter note while the half note is chosen: the
  // palette now has the quarter, and nothing was inserted.
  Home();
  Choose(16402);
  const std::vector<char> before = ScoreBytes(score);
  CStaffRect* stem = FindRect(CStemChunk::kType);
  ASSERT_NE(stem, nullptr);
  const int duration = static_cast<CStemChunk*>(stem->GetChunk())->GetDuration();
  const CPoint p = At(stem);
  Mouse(p, plat::MouseAction::kMove, 0);
  Mouse(p, plat::MouseAction::kPress, 1, plat::kControlKey);
  Mouse(p, plat::MouseAction::kRelease, 1, plat::kControlKey);
  ASSERT_TRUE(pumpUntil([&] { return thePal.GetActiveCommand() != 16402; }));
  EXPECT_EQ(thePal.GetActiveCommand(), static_cast<unsigned int>(16399 + duration));
  Repaint();
  EXPECT_TRUE(ScoreBytes(score) == before) << "nothing inserted";
}

// A band held past the bottom of the view scrolls it by itself; each
// scrolling tick has the view paint at once, leaving out the highlight and
// band pass, which the paint clears again.
TEST_F(ScoreInput, ABandHeldPastTheViewsEdgeScrollsAndTheViewPaintsAtOnce) {
  thePal.Flags(PAL_TOOL_MODES, PAL_SELECT_MODE);
  CRect client;
  view->GetClientRect(&client);
  const CPoint inside = ClientPoint(BarX(0, 1, 4), 0x8014);
  const CPoint below(inside.x, client.bottom + 60);
  Mouse(inside, plat::MouseAction::kMove, 0);
  Mouse(inside, plat::MouseAction::kPress);
  Mouse(below, plat::MouseAction::kMove, 1);
  ASSERT_TRUE(pumpUntil([&] { return view->GetScrollPosition().y > 0; })) << "the held band scrolls the view";
  EXPECT_EQ(view->GetScrollPosition().x, 0);

  // One tick of the auto-scroll timer, as the view relays it, from the top
  // (the ticks so far may have reached the end of the score).
  view->SetScrollPosition(CPoint(0, 0));
  const CPoint before = view->GetScrollPosition();
  view->OnTimer(2);
  EXPECT_GT(view->GetScrollPosition().y, before.y);
  EXPECT_TRUE(view->IsSkippingHighlightOnce()) << "the tick marks the view scrolled by the timer";

  // Back inside the view the scrolling stops; the paint that follows clears
  // the mark.
  const int painted = view->GetPaintedCount();
  Mouse(CPoint(inside.x, client.bottom / 2), plat::MouseAction::kMove, 1);
  ASSERT_TRUE(pumpUntil([&] { return view->GetPaintedCount() > painted && !view->IsSkippingHighlightOnce(); }));
  Mouse(CPoint(inside.x, client.bottom / 2), plat::MouseAction::kRelease);
  ASSERT_TRUE(pumpUntil([&] { return ctx->GetDragState() == 0; }));
}

// The context menu opens in arrow mode and in insert mode without a
// command, and its items run their commands; the edit cursor follows the
// palette and shows the arrow over the rulers; the hand drags the page.
TEST_F(ScoreInput, TheContextMenuTheCursorAndTheHand) {
  const CPoint score0 = ClientPoint(BarX(1, 1, 2), 0x800C);
  struct Case {
    const char* what;
    uint32_t mode;
    unsigned int command;
    bool opens;
  };
  const Case cases[] = {{"arrow", PAL_ARROW_MODE, 0, true},
                        {"insert without a command", PAL_INSERT_MODE, 0, true},
                        {"delete without a command", PAL_DELETE_MODE, 0, true},
                        {"insert with a quarter", PAL_INSERT_MODE, 16403, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Home();
    thePal.UncheckAll(true);
    if (c.command != 0) thePal.UpdateCommandsState(c.command);
    thePal.Flags(PAL_TOOL_MODES, c.mode);
    bool shown = false;
    // The user picks the menu's "Select" item.
    Ticker user({[&] {
      plat::Menu* menu = plat::Menu::shownPopUp();
      if (menu == nullptr) return false;
      shown = true;
      menu->chooseItem(8);
      plat::Menu::closePopUp();
      return true;
    }});
    const int steps = Steps();
    Mouse(score0, plat::MouseAction::kMove, 0);
    Mouse(score0, plat::MouseAction::kPress, 2);
    Mouse(score0, plat::MouseAction::kRelease, 2);
    if (c.opens) {
      ASSERT_TRUE(pumpUntil([&] { return user.Done(); })) << "the menu opened";
      ASSERT_TRUE(pumpUntil([&] { return thePal.IsSet(PAL_SELECT_MODE); })) << "its item ran";
    } else {
      Repaint();
      EXPECT_FALSE(shown);
      EXPECT_EQ(Steps(), steps + 1) << "the right button inserted the note";
      ASSERT_TRUE(doc->GetUndoManager()->Undo());
    }
  }

  // The cursor: the palette's over the score, the arrow over the rulers.
  Home();
  Choose(16403);
  Mouse(score0, plat::MouseAction::kMove, 0);
  view->OnSetCursor(view, 1, 0x200);
  ASSERT_NE(thePal.GetCursor(), 0u);
  EXPECT_EQ(view->GetShownCursor(), thePal.GetCursor());
  Mouse(CPoint(5, 200), plat::MouseAction::kMove, 0);
  view->OnSetCursor(view, 1, 0x200);
  EXPECT_EQ(view->GetShownCursor(), static_cast<unsigned int>(COrkenna4View::kArrowCursor));

  // The hand: the page follows the pointer.
  Home();
  view->SetScrollPosition(CPoint(40, 40));
  thePal.Flags(PAL_TOOL_MODES, PAL_HAND_MODE);
  const std::vector<char> before = ScoreBytes(score);
  const CPoint from(300, 300), to(270, 280);
  Mouse(from, plat::MouseAction::kMove, 0);
  Mouse(from, plat::MouseAction::kPress);
  Mouse(to, plat::MouseAction::kMove, 1);
  Mouse(to, plat::MouseAction::kRelease);
  ASSERT_TRUE(pumpUntil([&] { return view->GetScrollPosition() == CPoint(70, 60); }))
      << "scrolled by the move, against it";
  EXPECT_TRUE(ScoreBytes(score) == before);
}

// With the tempo lane shown, a click on the line's first staff puts a
// hidden tempo mark whose tempo its height gives, and the drag to the
// button-up is one undo step; a click on another staff does nothing.
TEST_F(ScoreInput, ATempoLaneClickPutsAHiddenTempoMark) {
  // The tempo lane shows behind the score, as the lane commands leave it
  // (the idle update of the lane buttons keeps the views to that state).
  ctx->GrCtSetMode(CScoreContext::kGrCtBackground);
  ctx->GrCtSetTempo();
  ctx->SetControllerViews(false, true);
  thePal.Flags(PAL_TOOL_MODES, PAL_INSERT_MODE);
  Repaint();
  const std::vector<char> before = ScoreBytes(score);
  auto marks = [&] {
    std::vector<int> tempi;
    for (CMeasureChunk* c = Bar(1)->GetFirstChunk(CTempoMarkChunk::kType); c != nullptr;
         c = Bar(1)->GetNextChunk(c, CTempoMarkChunk::kType)) {
      QVF_DURATION duration = QVF_QUARTER;
      int dots = 0, value = 0;
      static_cast<CTempoMarkChunk*>(c)->GetData(duration, dots, value);
      if (c->IsHidden()) tempi.push_back(value);
    }
    return tempi;
  };
  ASSERT_TRUE(marks().empty());

  // Another staff of the line: nothing.
  CQVFStaff* second = ctx->GetPage()->GetSystem(0)->GetStaffOfNum(1);
  ASSERT_NE(second, nullptr);
  CScoreDC* dc = ctx->GetScoreDC();
  dc->SetCurrentStaff(second);
  const CPoint scroll = view->GetScrollPosition();
  const CPoint below(static_cast<int>(BarX(1, 1, 3) * ctx->GetZoom() / 100) - scroll.x + COrkenna4View::kRulerStrip,
                     dc->GetScaledPosForPitch(0x88004) - scroll.y + COrkenna4View::kRulerStrip);
  const int steps = Steps();
  Click(below);
  Repaint();
  EXPECT_EQ(Steps(), steps);

  // The middle line of the first staff is eleven steps above the lane's
  // floor: 30 + 11 x 256 / 33 beats a minute.
  Drag(ClientPoint(BarX(1, 1, 3), 0x8004), ClientPoint(BarX(1, 2, 3), 0x8004));
  ASSERT_TRUE(pumpUntil([&] { return Steps() == steps + 1; })) << "one undo step";
  EXPECT_EQ(marks(), std::vector<int>{30 + 11 * 256 / 33});
  ASSERT_TRUE(doc->GetUndoManager()->Undo());
  EXPECT_TRUE(marks().empty());
  EXPECT_TRUE(ScoreBytes(score) == before) << "undo gives the file back";
  ctx->GrCtUnsetTempo();
  ctx->GrCtSetMode(CScoreContext::kGrCtInvisible);
  ctx->SetControllerViews(false, false);
}

namespace {

// A bar's number as the score shows it: its opening barline's.
int BarNumber(const CSystem* bar) {
  const CBarlineChunk* barline = bar->GetBarline(true);
  return barline != nullptr ? barline->GetNumber() : bar->GetNumber();
}

int ScoreViews(COrkenna4Doc* doc) {
  int n = 0;
  POSITION pos = doc->GetFirstViewPosition();
  while (pos != nullptr)
    if (auto* v = dynamic_cast<COrkenna4View*>(doc->GetNextView(pos)); v != nullptr && !v->IsImagePane()) ++n;
  return n;
}

}  // namespace

// Go To: the dialog opens on the page with the current page and the range
// of pages; a number beyond the range is held to its end and each target
// keeps its own number while the user switches; OK on a bar shows the line
// that holds it. The next time the dialog opens on the bar; with the
// new-window box a second window of the score shows the chosen page.
TEST_F(ScoreInput, TheGoToDialogJumpsWithinItsLimits) {
  const int pages = score->GetNumOfPages();
  ASSERT_GE(pages, 2) << "the sample has a second page";
  auto* page2 = static_cast<CQVFPage*>(score->GetPage(1));
  const int target = BarNumber(page2->GetSystem(0)->GetFirstSystem());
  const int firstBar = BarNumber(grid->GetFirstSystem());
  const int lastBar = BarNumber(grid->GetSystemRef(grid->GetNumOfSystems() - 1));
  const UINT kCommand = 0x0111;
  auto text = [](CGotoDlg* dlg, int id) {
    CString s;
    dlg->GetDlgItemText(id, s);
    return std::string(static_cast<const char*>(s));
  };
  bool onPage = false;
  std::string pageRange, barRange;
  int pageShown = 0, barShown = 0, clampedPage = 0, keptBar = 0;
  {
    Ticker user({[&] {
      CGotoDlg* dlg = RunningDialog<CGotoDlg>();
      if (dlg == nullptr) return false;
      onPage = dlg->IsDlgButtonChecked(CGotoDlg::IDC_PAGE) != 0;
      pageRange = text(dlg, CGotoDlg::IDC_RANGE);
      pageShown = int(dlg->GetDlgItemInt(CGotoDlg::IDC_NUMBER));
      dlg->SetDlgItemText(CGotoDlg::IDC_NUMBER, "99");
      dlg->SendMessage(kCommand, CGotoDlg::IDC_BAR);
      barRange = text(dlg, CGotoDlg::IDC_RANGE);
      barShown = int(dlg->GetDlgItemInt(CGotoDlg::IDC_NUMBER));
      dlg->SetDlgItemInt(CGotoDlg::IDC_NUMBER, UINT(target));
      dlg->SendMessage(kCommand, CGotoDlg::IDC_PAGE);
      clampedPage = int(dlg->GetDlgItemInt(CGotoDlg::IDC_NUMBER));
      dlg->SendMessage(kCommand, CGotoDlg::IDC_BAR);
      keptBar = int(dlg->GetDlgItemInt(CGotoDlg::IDC_NUMBER));
      dlg->SendMessage(kCommand, IDOK);
      return true;
    }});
    view->SendMessage(kCommand, COrkenna4View::ID_GOTO);
    EXPECT_TRUE(user.Done());
  }
  EXPECT_TRUE(onPage) << "first use: the page";
  EXPECT_EQ(pageRange, "1 ... " + std::to_string(pages));
  EXPECT_EQ(pageShown, 1);
  EXPECT_EQ(barRange, std::to_string(firstBar) + " ... " + std::to_string(lastBar));
  EXPECT_EQ(barShown, firstBar) << "the first bar of the current line";
  EXPECT_EQ(clampedPage, pages) << "99 is held to the last page";
  EXPECT_EQ(keptBar, target) << "the bar keeps its number";
  ASSERT_TRUE(ctx->Validate());
  EXPECT_EQ(ctx->GetPageIndex(), 1);
  EXPECT_EQ(BarNumber(ctx->GetSystem()->GetFirstSystem()), target) << "the line that holds the bar";
  EXPECT_GT(view->GetScrollPosition().y, 0) << "the window shows it";

  // Again: it opens on the bar; page 1 in a new window.
  const int views = ScoreViews(doc);
  bool onBar = false;
  {
    Ticker user({[&] {
      CGotoDlg* dlg = RunningDialog<CGotoDlg>();
      if (dlg == nullptr) return false;
      onBar = dlg->IsDlgButtonChecked(CGotoDlg::IDC_BAR) != 0;
      dlg->SendMessage(kCommand, CGotoDlg::IDC_PAGE);
      dlg->SetDlgItemInt(CGotoDlg::IDC_NUMBER, 1);
      dlg->CheckDlgButton(CGotoDlg::IDC_NEW_WINDOW, 1);
      dlg->SendMessage(kCommand, IDOK);
      return true;
    }});
    view->SendMessage(kCommand, COrkenna4View::ID_GOTO);
    EXPECT_TRUE(user.Done());
  }
  EXPECT_TRUE(onBar) << "the target chosen last time";
  ASSERT_EQ(ScoreViews(doc), views + 1) << "a second window of the score";
  COrkenna4View* second = nullptr;
  POSITION pos = doc->GetFirstViewPosition();
  while (pos != nullptr)
    if (auto* v = dynamic_cast<COrkenna4View*>(doc->GetNextView(pos)); v != nullptr && v != view && !v->IsImagePane())
      second = v;
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second->GetContext(), nullptr);
  EXPECT_EQ(second->GetContext()->GetPageIndex(), 0) << "the new window shows page 1";
  EXPECT_EQ(ctx->GetPageIndex(), 1) << "this window stays";
}

// A drag that ends the score's match with its page images (a barline moved
// with the nudge tool) opens the magnifier in place of the image pane when
// the button comes up.
TEST_F(ScoreInput, ADragThatEndsTheMatchWithThePageImagesOpensTheMagnifier) {
  ASSERT_TRUE(theZoomWnd.Exist());
  if (theZoomWnd.IsActive()) theZoomWnd.ShowWindow(SW_HIDE);
  score->SetScoreParamDirect(SCORE_PAGE_IMAGE_SYNC, 1);
  thePal.Flags(PAL_TOOL_MODES, PAL_NUDGE_MODE);
  Repaint();
  CQVFStaff* staff = FirstStaff();
  CEditShapePoint* point = nullptr;
  for (int index : staff->GetEditShapePoints())
    if (CEditShapePoint* p = staff->GetEditShapePointPool()->GetAt(index);
        point == nullptr && p != nullptr && dynamic_cast<CBarlineChunk*>(p->GetOwner()) != nullptr && p->GetKind() == 4)
      point = p;
  ASSERT_NE(point, nullptr) << "a barline between two bars is a shape point";
  const CPoint scroll = view->GetScrollPosition();
  const CPoint a(point->GetScreenX() - scroll.x + COrkenna4View::kRulerStrip,
                 point->GetScreenY() - scroll.y + COrkenna4View::kRulerStrip);
  const int steps = Steps();
  Mouse(a, plat::MouseAction::kMove, 0);
  Mouse(a, plat::MouseAction::kPress);
  ASSERT_TRUE(pumpUntil([&] { return ctx->GetDragState() == 8; }));
  Mouse(CPoint(a.x + 12, a.y), plat::MouseAction::kMove, 1);
  EXPECT_FALSE(theZoomWnd.IsActive()) << "not before the button comes up";
  Mouse(CPoint(a.x + 12, a.y), plat::MouseAction::kRelease);
  ASSERT_TRUE(pumpUntil([&] { return Steps() == steps + 1; })) << "the bars were resized";
  EXPECT_EQ(score->GetScoreParam(SCORE_PAGE_IMAGE_SYNC), 0);
  EXPECT_TRUE(pumpUntil([&] { return theZoomWnd.IsActive(); })) << "the magnifier shows the page image";
  theZoomWnd.ShowWindow(SW_HIDE);
}

// The palette commands whose symbol a dialog describes: an ending opened at
// a barline (the palette then offers its end), a performance direction and
// a metronome mark in bar 2. The dialog's answer is the symbol, one undo
// step, undone byte for byte; a cancelled dialog changes nothing.
TEST_F(ScoreInput, APaletteClickAsksTheSymbolsDialog) {
  const UINT kCommand = 0x0111;
  const unsigned long expr = MakeTypeCode("expr");
  auto chunkIn = [this](int bar, unsigned long type) {
    return Bar(bar)->GetFirstChunk(type);
  };
  struct Case {
    const char* what;
    unsigned int command;
    bool onBarline;
    std::function<bool()> answer;  // false while the dialog is not open
    std::function<bool(CChunk* under)> done;
  };
  const std::vector<Case> cases = {
      {"first and second ending", 16468, true,
       [&] {
         auto* dlg = RunningDialog<CAltEndRepDlg>();
         if (dlg == nullptr) return false;
         dlg->CheckDlgButton(CAltEndRepDlg::IDC_FIRST_ENDING, 1);
         dlg->CheckDlgButton(CAltEndRepDlg::IDC_FIRST_ENDING + 1, 1);
         dlg->SendMessage(kCommand, IDOK);
         return true;
       },
       [&](CChunk* under) {
         auto* line = dynamic_cast<CBarlineChunk*>(under);
         return line != nullptr && line->GetAltRepeatNum() == 3 && thePal.IsOn(16469);
       }},
      {"expression", 16563, false,
       [&] {
         auto* dlg = RunningDialog<CExpressionDlg>();
         if (dlg == nullptr) return false;
         dlg->SetDlgItemText(CExpressionDlg::IDC_EXPRESSION, "dolce");
         dlg->SendMessage(kCommand, IDOK);
         return true;
       },
       [&](CChunk*) {
         auto* chunk = dynamic_cast<CExpressionChunk*>(chunkIn(1, expr));
         return chunk != nullptr && chunk->GetText() == CString("dolce");
       }},
      {"metronome mark", 16528, false,
       [&] {
         auto* dlg = RunningDialog<CTempoDlg>();
         if (dlg == nullptr) return false;
         dlg->SetDlgItemText(CTempoDlg::IDC_BPM, "96");
         dlg->SendMessage(kCommand, IDOK);
         return true;
       },
       [&](CChunk*) {
         auto* mark = dynamic_cast<CTempoMarkChunk*>(chunkIn(1, CTempoMarkChunk::kType));
         if (mark == nullptr) return false;
         QVF_DURATION duration;
         int dots = 0, value = 0;
         mark->GetData(duration, dots, value);
         return duration == QVF_QUARTER && dots == 0 && value == 96 && mark->IsDisplayed() && !mark->IsHidden();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Home();
    const std::vector<char> before = ScoreBytes(score);
    CPoint p;
    if (c.onBarline) {
      CStaffRect* rect = FindRect(CBarlineChunk::kType);
      ASSERT_NE(rect, nullptr);
      p = At(rect, 0);
    } else {
      p = ClientPoint(BarX(1, 1, 2), 0x8014);
    }
    Choose(c.command);
    Mouse(p, plat::MouseAction::kMove, 0);
    CChunk* under = ctx->GetCurrentSymbol() != nullptr ? ctx->GetCurrentSymbol()->GetChunk() : nullptr;
    const int steps = Steps();
    {
      Ticker user({c.answer});
      Mouse(p, plat::MouseAction::kPress);
      Mouse(p, plat::MouseAction::kRelease);
      ASSERT_TRUE(pumpUntil([&] { return Steps() == steps + 1; })) << "one undo step";
      EXPECT_TRUE(user.Done());
    }
    EXPECT_TRUE(c.done(under));
    view->SendMessage(kCommand, ID_EDIT_UNDO);
    ASSERT_EQ(Steps(), steps);
    EXPECT_TRUE(ScoreBytes(score) == before) << "undo gives the file back";
  }

  // A cancelled dialog: nothing.
  Home();
  const std::vector<char> before = ScoreBytes(score);
  const int steps = Steps();
  const CPoint p = ClientPoint(BarX(1, 1, 2), 0x8014);
  Choose(16528);
  Mouse(p, plat::MouseAction::kMove, 0);
  {
    bool asked = false;
    Ticker user({[&] {
      auto* dlg = RunningDialog<CTempoDlg>();
      if (dlg == nullptr) return false;
      asked = true;
      dlg->SendMessage(kCommand, IDCANCEL);
      return true;
    }});
    Mouse(p, plat::MouseAction::kPress);
    Mouse(p, plat::MouseAction::kRelease);
    ASSERT_TRUE(pumpUntil([&] { return user.Done(); }));
    EXPECT_TRUE(asked);
  }
  EXPECT_EQ(Steps(), steps);
  EXPECT_TRUE(ScoreBytes(score) == before);
}

// Lyrics typed in the window: a hyphen or a space stores the syllable and
// moves the editor to the next note, one undo step each; the left arrow at
// the syllable's start goes back to the one before, the down and up arrows
// change the lyric line, Escape ends. Undone step by step, the file is as
// before.
TEST_F(ScoreInput, TypedLyricsMoveFromNoteToNote) {
  const UINT kChar = 0x0102;
  auto* first = static_cast<CVerticalEventChunk*>(Bar(0)->GetFirstChunk(CVerticalEventChunk::kType));
  ASSERT_NE(first, nullptr);
  CVerticalEventChunk* second = first->GetNextVE(false, true);
  ASSERT_NE(second, nullptr);
  CVerticalEventChunk* third = second->GetNextVE(false, true);
  ASSERT_NE(third, nullptr);
  CStaffRect* rect = nullptr;
  CQVFStaff* staff = FirstStaff();
  for (int index : staff->GetObjectRects())
    if (CStaffRect* r = staff->GetRectPool()->GetAt(index); r != nullptr && r->GetChunk() == first) rect = r;
  ASSERT_NE(rect, nullptr) << "the first note's event has a rectangle";
  // The sample's words are on the first lyric line: these go on the second.
  const int line = 1;
  for (CVerticalEventChunk* e : {first, second, third}) ASSERT_TRUE(e->GetLyric(line).GetText().IsEmpty());
  const CScoreContext::EditingReason reason = CScoreContext::kLyricLine0 + line;
  const std::vector<char> before = ScoreBytes(score);
  const int steps = Steps();
  Choose(16530);
  ctx->StartLyricEditing(rect, reason);
  ASSERT_EQ(ctx->GetEditingReason(), reason);
  auto type = [&](const char* text) {
    for (const char* c = text; *c != 0; ++c) view->SendMessage(kChar, static_cast<unsigned char>(*c), 0);
  };
  auto edited = [&]() -> CChunk* {
    return ctx->GetCurrentSymbol() != nullptr ? ctx->GetCurrentSymbol()->GetChunk() : nullptr;
  };
  type("La-");
  EXPECT_EQ(Steps(), steps + 1) << "the hyphen stored the syllable";
  EXPECT_EQ(edited(), second) << "and moved on";
  type("la ");
  EXPECT_EQ(Steps(), steps + 2);
  EXPECT_EQ(edited(), third);
  EXPECT_EQ(ctx->GetEditingReason(), reason);
  auto press = [&](int key) { Key(key); };
  // The keys are pressed on the window, as a user does while the syllable
  // is edited; each reaches the view in turn.
  press(plat::kKeyLeft);
  ASSERT_TRUE(pumpUntil([&] { return edited() == second; })) << "the left arrow at the start goes back";
  ASSERT_NE(ctx->GetTextEditor(), nullptr);
  EXPECT_EQ(ctx->GetTextEditor()->GetCaretCol(), 2) << "to the syllable's end";
  press(plat::kKeyDown);
  EXPECT_TRUE(pumpUntil([&] { return ctx->GetEditingReason() == reason + 1; })) << "the line below";
  press(plat::kKeyUp);
  press(plat::kKeyUp);
  EXPECT_TRUE(pumpUntil([&] { return ctx->GetEditingReason() == CScoreContext::kLyricLine0; }));
  // Up on the first line stays there: the Down after it comes to line 2.
  press(plat::kKeyUp);
  press(plat::kKeyDown);
  EXPECT_TRUE(pumpUntil([&] { return ctx->GetEditingReason() == CScoreContext::kLyricLine0 + 1; }))
      << "no line above the first";
  EXPECT_EQ(edited(), second);
  press(plat::kKeyEscape);
  ASSERT_TRUE(pumpUntil([&] { return ctx->GetTextEditor() == nullptr; })) << "Escape ends the editing";
  const CLyricSyllabe one = first->GetLyric(line), two = second->GetLyric(line);
  EXPECT_EQ(std::string(one.GetText().GetString()), "La");
  EXPECT_EQ(one.GetSeparator(), '-');
  EXPECT_EQ(std::string(two.GetText().GetString()), "la");
  EXPECT_EQ(two.GetSeparator(), ' ');
  EXPECT_EQ(Steps(), steps + 2) << "moves that change nothing store nothing";
  view->SendMessage(0x0111, ID_EDIT_UNDO);
  view->SendMessage(0x0111, ID_EDIT_UNDO);
  EXPECT_EQ(Steps(), steps);
  EXPECT_TRUE(ScoreBytes(score) == before) << "undo gives the file back";
}

// A click with the chord-symbol command opens the chord chooser; its chord
// goes where the click lies, one undo step. A click on that chord symbol
// opens the chooser on its chord, and the chord chosen replaces it, one
// step. A cancelled chooser changes nothing; both steps undo byte for byte.
// The line with the chord drawn is kept as chord-symbol.png in the build
// folder.
TEST_F(ScoreInput, TheChordChooserPutsAndChangesAChordSymbol) {
  const UINT kCommand = 0x0111;
  const unsigned int kChordCommand = 16531;
  auto chords = [this] {
    std::vector<CGuitarChordChunk*> found;
    for (CMeasureChunk* c = Bar(1)->GetFirstChunk(CGuitarChordChunk::kType); c != nullptr;
         c = Bar(1)->GetNextChunk(c, CGuitarChordChunk::kType))
      found.push_back(static_cast<CGuitarChordChunk*>(c));
    return found;
  };
  // The user picks library entry `entry` (0-based) by its number.
  auto pick = [](int entry, CGuitarChunkData* picked, CGuitarChunkData* shown) {
    return [=] {
      auto* dlg = RunningDialog<CGuchMainDlg>();
      if (dlg == nullptr) return false;
      if (shown != nullptr) *shown = dlg->m_guch.GetChord();
      dlg->SetDlgItemText(CGuchMainDlg::IDC_INDEX, std::to_string(entry + 1).c_str());
      dlg->OnSpinEditIdx();
      *picked = dlg->m_guch.GetChord();
      dlg->SendMessage(kCommand, IDOK);
      return true;
    };
  };
  const std::vector<char> original = ScoreBytes(score);
  ASSERT_TRUE(chords().empty());
  const CPoint p = ClientPoint(BarX(1, 1, 4), 0x8014);
  Choose(kChordCommand);

  // Insertion: entry 6 of the library.
  CGuitarChunkData first{};
  int steps = Steps();
  {
    Ticker user({pick(6, &first, nullptr)});
    Click(p);
    ASSERT_TRUE(pumpUntil([&] { return Steps() == steps + 1; })) << "one undo step";
    EXPECT_TRUE(user.Done());
  }
  ASSERT_EQ(chords().size(), 1u);
  CGuitarChordChunk* chord = chords()[0];
  EXPECT_EQ(std::memcmp(&chord->GetChord(), &first, sizeof first), 0);
  EXPECT_NE(first.m_gridSize, 0) << "a fingering from the library";
  EXPECT_EQ(doc->GetUndoManager()->GetContentsList(ID_EDIT_UNDO).front(), 44066u);
  const std::vector<char> inserted = ScoreBytes(score);

  // The picture of the line with the chord.
  Repaint();
  {
    CScoreDC* dc = ctx->GetScoreDC();
    CQVFStaff* staff = FirstStaff();
    dc->SetCurrentStaff(staff);
    const double zoom = ctx->GetZoom();
    CRect line(static_cast<int>(staff->GetRect().left * zoom / 100), dc->GetScaledPosForPitch(0x80000 | 0x8040),
               static_cast<int>(staff->GetRect().right * zoom / 100), dc->GetScaledPosForPitch(0x80000 | 0x7FF0));
    ctx->CopyBitmapFromSelection(&line);
    auto* image = static_cast<plat::Image*>(GetClipboardData(CF_BITMAP));
    ASSERT_NE(image, nullptr);
    const int w = image->width(), h = image->height();
    std::vector<uint8_t> px(size_t(w) * h * 4);
    image->copyPixels(px.data(), size_t(w) * 4);
    image->release();
    plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/chord-symbol.png", px.data(), w, h, size_t(w) * 4);
  }

  // A cancelled chooser over the chord: nothing changes.
  Home();
  CStaffRect* rect = FindRect(CGuitarChordChunk::kType);
  ASSERT_NE(rect, nullptr) << "the chord symbol has its rectangle";
  const CPoint onChord = At(rect, 0);
  Choose(kChordCommand);
  steps = Steps();
  {
    CGuitarChunkData shown{};
    Ticker user({[&] {
      auto* dlg = RunningDialog<CGuchMainDlg>();
      if (dlg == nullptr) return false;
      shown = dlg->m_guch.GetChord();
      dlg->SendMessage(kCommand, IDCANCEL);
      return true;
    }});
    Click(onChord);
    ASSERT_TRUE(pumpUntil([&] { return user.Done(); }));
    EXPECT_EQ(std::memcmp(&shown, &first, sizeof first), 0) << "the chooser opens on the chord";
  }
  EXPECT_EQ(Steps(), steps);
  EXPECT_TRUE(ScoreBytes(score) == inserted);

  // A change: entry 2 replaces the chord.
  Home();
  Choose(kChordCommand);
  CGuitarChunkData second{}, shown{};
  {
    Ticker user({pick(2, &second, &shown)});
    Click(onChord);
    ASSERT_TRUE(pumpUntil([&] { return Steps() == steps + 1; })) << "one undo step";
  }
  EXPECT_EQ(std::memcmp(&shown, &first, sizeof first), 0) << "the chooser opens on the chord";
  ASSERT_EQ(chords().size(), 1u) << "changed, not added";
  EXPECT_EQ(std::memcmp(&chords()[0]->GetChord(), &second, sizeof second), 0);
  EXPECT_NE(std::memcmp(&second, &first, sizeof first), 0);

  view->SendMessage(kCommand, ID_EDIT_UNDO);
  EXPECT_TRUE(ScoreBytes(score) == inserted) << "undo of the change";
  view->SendMessage(kCommand, ID_EDIT_UNDO);
  EXPECT_TRUE(ScoreBytes(score) == original) << "undo of the insertion";
}

// The arrow tool opens the editor of the symbol clicked: a metronome mark
// in the tempo dialog, started on its own values; a multi-bar rest in its
// count dialog, started on its count, where a count out of range is not
// taken. OK is one undo step, undone byte for byte; Cancel and a click
// beside the rest change nothing.
TEST_F(ScoreInput, TheArrowToolEditsAMetronomeMarkAndAMultiBarRest) {
  const UINT kCommand = 0x0111, kArrow = 33186;
  // A metronome mark of 96 in bar 2, put there through its palette command.
  const CPoint markAt = ClientPoint(BarX(1, 1, 2), 0x8014);
  Choose(16528);
  Mouse(markAt, plat::MouseAction::kMove, 0);
  {
    Ticker user({[&] {
      auto* dlg = RunningDialog<CTempoDlg>();
      if (dlg == nullptr) return false;
      dlg->SetDlgItemText(CTempoDlg::IDC_BPM, "96");
      dlg->SendMessage(kCommand, IDOK);
      return true;
    }});
    const int steps = Steps();
    Mouse(markAt, plat::MouseAction::kPress);
    Mouse(markAt, plat::MouseAction::kRelease);
    ASSERT_TRUE(pumpUntil([&] { return Steps() == steps + 1; }));
  }
  auto* mark = dynamic_cast<CTempoMarkChunk*>(Bar(1)->GetFirstChunk(CTempoMarkChunk::kType));
  ASSERT_NE(mark, nullptr);
  auto markValue = [&] {
    QVF_DURATION duration;
    int dots = 0, value = 0;
    mark->GetData(duration, dots, value);
    return value;
  };

  Home();
  view->SendMessage(kCommand, kArrow);
  ASSERT_TRUE(thePal.IsSet(PAL_ARROW_MODE));
  CStaffRect* rect = FindRect(CTempoMarkChunk::kType);
  ASSERT_NE(rect, nullptr);
  const CPoint onMark = At(rect, 0);
  struct Case {
    const char* what;
    UINT answer;
    int typed, value, steps;
  } cases[] = {{"cancelled", IDCANCEL, 60, 96, 0}, {"changed", IDOK, 72, 72, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<char> before = ScoreBytes(score);
    const int steps = Steps();
    int shown = 0;
    {
      Ticker user({[&] {
        auto* dlg = RunningDialog<CTempoDlg>();
        if (dlg == nullptr) return false;
        shown = static_cast<int>(dlg->GetDlgItemInt(CTempoDlg::IDC_BPM));
        dlg->SetDlgItemText(CTempoDlg::IDC_BPM, std::to_string(c.typed).c_str());
        dlg->SendMessage(kCommand, c.answer);
        return true;
      }});
      Click(onMark);
      ASSERT_TRUE(pumpUntil([&] { return user.Done(); })) << "the tempo dialog opens";
    }
    EXPECT_EQ(shown, 96) << "the dialog starts on the mark's number";
    EXPECT_EQ(markValue(), c.value);
    ASSERT_EQ(Steps(), steps + c.steps);
    EXPECT_TRUE(mark->IsDisplayed());
    if (c.steps == 0) continue;
    view->SendMessage(kCommand, ID_EDIT_UNDO);
    EXPECT_EQ(markValue(), 96);
    EXPECT_TRUE(ScoreBytes(score) == before) << "undo gives the file back";
  }

  // A rest of three bars in bar 2.
  CScoreOperator* op = doc->GetOperator();
  op->BeginOperation(44088);
  Bar(1)->GetSystem()->SetMultiRest(op, 3);
  op->FinishOperation();
  ctx->RearrangePages();
  Home();
  const std::vector<char> before = ScoreBytes(score);
  int steps = Steps();
  // Above the staff there is no rest to edit: no dialog, no step.
  Click(ClientPoint(BarX(1, 1, 2), 0x8014));
  test_support::pump();
  EXPECT_EQ(RunningDialog<CPalCustomDlg>(), nullptr);
  EXPECT_EQ(Steps(), steps);
  int shown = 0;
  {
    // A count of 0 is refused with the dialog kept open; 5 is taken.
    Ticker user({[&] {
                   auto* dlg = RunningDialog<CPalCustomDlg>();
                   if (dlg == nullptr) return false;
                   shown = static_cast<int>(dlg->GetDlgItemInt(CPalCustomDlg::IDC_FIRST));
                   dlg->SetDlgItemText(CPalCustomDlg::IDC_FIRST, "0");
                   dlg->SendMessage(kCommand, IDOK);
                   return true;
                 },
                 [&] {
                   auto* dlg = RunningDialog<CPalCustomDlg>();
                   if (dlg == nullptr) return false;
                   dlg->SetDlgItemText(CPalCustomDlg::IDC_FIRST, "5");
                   dlg->SendMessage(kCommand, IDOK);
                   return true;
                 }});
    Click(ClientPoint(BarX(1, 1, 2), 0x8004));
    ASSERT_TRUE(pumpUntil([&] { return user.Done(); })) << "the count dialog opens";
  }
  EXPECT_EQ(shown, 3) << "the dialog starts on the rest's count";
  EXPECT_EQ(Bar(1)->GetSystem()->GetMultiRest(), 5);
  ASSERT_EQ(Steps(), steps + 1);
  view->SendMessage(kCommand, ID_EDIT_UNDO);
  EXPECT_EQ(Bar(1)->GetSystem()->GetMultiRest(), 3);
  EXPECT_TRUE(ScoreBytes(score) == before) << "undo gives the file back";
}

// A triplet put twice in a row over like beamed groups (the same rhythm,
// command and numbers) offers the same tuplet to every like group of the
// score: the first asks nothing, the second asks once, naming the tuplet;
// yes puts it over the third bar's group too in one more step, and the
// ticked box stops the offer for this score. Undone, the file is as before.
TEST_F(ScoreInput, ASecondLikeTupletOffersTheSameToTheWholeScore) {
  const UINT kCommand = 0x0111;
  const unsigned long kTuplet = MakeTypeCode("tup-");
  const uint32_t savedFlags = thePal.GetFlags();
  thePal.Flags(0, PAL_AUTO_BEAMS);
  // The first two notes of bars 2 to 4 become eighths, beamed together.
  auto firstStems = [this](int bar) {
    std::vector<CStemChunk*> stems;
    for (CMeasureChunk* c = Bar(bar)->GetFirstChunk(CVerticalEventChunk::kType); c != nullptr && stems.size() < 2;
         c = Bar(bar)->GetNextChunk(c, CVerticalEventChunk::kType))
      for (int voice = 0; voice < 4 && stems.size() < 2; ++voice)
        if (auto* stem = dynamic_cast<CStemChunk*>(static_cast<CVerticalEventChunk*>(c)->GetStem(voice)))
          stems.push_back(stem);
    return stems;
  };
  for (int bar : {1, 2, 3}) {
    std::vector<CStemChunk*> stems = firstStems(bar);
    ASSERT_EQ(stems.size(), 2u) << "bar " << bar;
    for (CStemChunk* stem : stems) {
      const int pitch = stem->GetNotes().GetList().front()->GetPitch();
      ctx->ChangeStem(stem, QVF_EIGHTH, pitch, 0, false, false);
    }
  }
  ctx->RearrangePages();
  Home();
  for (int bar : {1, 2, 3}) {
    std::vector<CStemChunk*> stems = firstStems(bar);
    ASSERT_EQ(stems.size(), 2u);
    ASSERT_EQ(stems[0]->GetDuration(), QVF_EIGHTH);
    ASSERT_NE(stems[0]->GetBeam(), nullptr) << "bar " << bar << ": the eighths are beamed";
    ASSERT_EQ(stems[0]->GetBeam(), stems[1]->GetBeam());
  }
  IPropertiesOwner* settings = score->GetDocProperties();
  ASSERT_NE(settings, nullptr);
  settings->SetPropertyValue_bool(8253, true);
  auto tripletOver = [&](int bar) {
    CSelection group;
    for (CStemChunk* stem : firstStems(bar)) group.AddChunk(stem);
    ctx->InsertRythmicGroup(&group, 16499, 0, 0, false);
  };
  const int had = Spanners(kTuplet);
  auto tuplets = [&] { return Spanners(kTuplet) - had; };

  bool asked = false;
  std::string text;
  Ticker user({[&] {
    auto* box = RunningDialog<CCheckedMessageBox>();
    if (box == nullptr) return false;
    asked = true;
    CString shown;
    box->GetDlgItemText(CCheckedMessageBox::IDC_TEXT, shown);
    text = shown.GetString();
    box->CheckDlgButton(CCheckedMessageBox::IDC_CHECK, 1);
    box->SendMessage(kCommand, IDOK);
    return true;
  }});
  const std::vector<char> before = ScoreBytes(score);
  int steps = Steps();
  tripletOver(1);
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_FALSE(asked) << "the first triplet asks nothing";
  EXPECT_EQ(tuplets(), 1);

  steps = Steps();
  tripletOver(2);
  EXPECT_TRUE(asked) << "the second like triplet offers the rest";
  EXPECT_NE(text.find("triplet"), std::string::npos) << text;
  EXPECT_EQ(Steps(), steps + 2) << "the triplet, then the offer taken";
  EXPECT_EQ(tuplets(), 3) << "bar 4's like group got the triplet too";
  EXPECT_FALSE(settings->GetPropertyValue_bool(8253)) << "not offered again";
  settings->SetPropertyValue_bool(8253, true);
  for (int i = 0; i < 3; ++i) view->SendMessage(kCommand, ID_EDIT_UNDO);
  EXPECT_EQ(tuplets(), 0);
  EXPECT_TRUE(ScoreBytes(score) == before) << "three undos give the file back";
  thePal.Flags(~0u, savedFlags);
}

// The arrow tool on a note opens the note properties dialog on its stem:
// Cancel changes nothing; a new note value and a dot chosen in it are one
// undo step, undone byte for byte.
TEST_F(ScoreInput, TheArrowToolEditsANotesValueAsOneStep) {
  const UINT kCommand = 0x0111, kArrow = 33186;
  view->SendMessage(kCommand, kArrow);
  ASSERT_TRUE(thePal.IsSet(PAL_ARROW_MODE));
  CStaffRect* rect = FindRect(CNoteChunk::kType);
  ASSERT_NE(rect, nullptr);
  auto* note = static_cast<CNoteChunk*>(rect->GetChunk());
  CStemChunk* stem = note->GetStem();
  ASSERT_NE(stem, nullptr);
  const QVF_DURATION value = stem->GetDuration();
  const QVF_DURATION shorter = static_cast<QVF_DURATION>(value < QVF_SIXTEENTH ? value + 1 : value - 1);
  const CPoint onNote = At(rect, 0);
  struct Case {
    const char* what;
    int button;
    int steps;
  } cases[] = {{"cancelled", IDCANCEL, 0}, {"changed", IDOK, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<char> before = ScoreBytes(score);
    const int steps = Steps();
    int shownValue = -1;
    {
      Ticker user({[&] {
        auto* dlg = RunningDialog<CStemPropDlg>();
        if (dlg == nullptr) return false;
        shownValue = dlg->m_nDurationIndex + 1;
        CWnd* values = dlg->GetDlgItem(CStemPropDlg::IDC_DURATION);
        CWnd* dots = dlg->GetDlgItem(CStemPropDlg::IDC_DOTS);
        EXPECT_TRUE(values != nullptr && plat::chooseControlValue(values->PlatformView(), int(shorter)));
        EXPECT_TRUE(dots != nullptr && plat::chooseControlValue(dots->PlatformView(), 2));
        if (c.button == IDCANCEL) {
          dlg->SendMessage(kCommand, IDCANCEL);
        } else {
          CWnd* button = dlg->GetDlgItem(c.button);
          EXPECT_TRUE(button != nullptr && plat::clickControl(button->PlatformView()));
        }
        return true;
      }});
      Click(onNote);
      ASSERT_TRUE(pumpUntil([&] { return user.Done(); })) << "the note dialog opens";
    }
    EXPECT_EQ(shownValue, int(value));
    ASSERT_TRUE(pumpUntil([&] { return Steps() == steps + c.steps; }));
    if (c.steps == 0) {
      EXPECT_TRUE(ScoreBytes(score) == before);
      continue;
    }
    EXPECT_EQ(stem->GetDuration(), shorter);
    EXPECT_EQ(stem->GetNumDots(), 1);
    view->SendMessage(kCommand, ID_EDIT_UNDO);
    EXPECT_EQ(stem->GetDuration(), value);
    EXPECT_TRUE(ScoreBytes(score) == before) << "undo gives the file back";
  }
}

// In the arrow mode each staff of a line shows a handle at its left end; a
// click on it opens the staff dialog on that staff (Cancel changes
// nothing).
TEST_F(ScoreInput, AStaffsHandleOpensTheStaffDialogInTheArrowMode) {
  const UINT kCommand = 0x0111, kArrow = 33186;
  view->SendMessage(kCommand, kArrow);
  ASSERT_TRUE(thePal.IsSet(PAL_ARROW_MODE));
  Repaint();
  CQVFSystem* line = ctx->GetPage()->GetSystem(0);
  ASSERT_GE(line->GetNumOfStaffs(), 2) << "the sample's first line has two staves";
  // The second staff's handle: the first would also be found by a search
  // that takes whichever handle comes first.
  CStaff* staff = line->GetStaffOfNum(1)->GetStaff();
  CStaffPropRect* handle = line->FindPropStaffRect(staff);
  ASSERT_NE(handle, nullptr);
  const CRect r = handle->GetScreenRect();
  ASSERT_FALSE(r.IsRectEmpty()) << "the handle was drawn";
  const CPoint scroll = view->GetScrollPosition();
  const CPoint onHandle((r.left + r.right) / 2 - scroll.x + COrkenna4View::kRulerStrip,
                        (r.top + r.bottom) / 2 - scroll.y + COrkenna4View::kRulerStrip);
  const std::vector<char> before = ScoreBytes(score);
  const int steps = Steps();
  CString shownName;
  bool shown = false;
  {
    Ticker user({[&] {
      auto* dlg = RunningDialog<CStaffPropDlg>();
      if (dlg == nullptr) return false;
      shown = true;
      shownName = dlg->m_strName;
      dlg->SendMessage(kCommand, IDCANCEL);
      return true;
    }});
    Click(onHandle);
    ASSERT_TRUE(pumpUntil([&] { return user.Done() && RunningDialog<CStaffPropDlg>() == nullptr; }))
        << "the staff dialog opens";
  }
  EXPECT_TRUE(shown);
  EXPECT_EQ(std::string(shownName), std::string(staff->GetName())) << "the dialog is the clicked staff's";
  EXPECT_EQ(Steps(), steps);
  EXPECT_TRUE(ScoreBytes(score) == before);
}

// The program-change tool: a release on a staff opens the MIDI event
// editor on a program change of that staff's track at the clicked time,
// made there for it. Cancel takes it back (no step, the file as before);
// OK keeps it as one step that undo takes back.
TEST_F(ScoreInput, TheProgramChangeToolEditsTheStaffsProgramChangeAtTheClick) {
  const UINT kCommand = 0x0111, kProgramChangeTool = 22464;
  CMidi* midi = doc->GetMidi();
  ASSERT_NE(midi, nullptr);
  CStaff* staff = grid->GetStaffRef(0);
  CMidiTrack* track = staff->GetCorrespondingMidiTrack();
  ASSERT_NE(track, nullptr) << "the staff plays through a track of the document's MIDI model";
  auto* bar = Bar(1)->GetSystem()->GetCorrespondingMidiSystem<CMidiSystem>();
  ASSERT_NE(bar, nullptr);
  const long from = bar->GetStartTime(), to = from + bar->GetMeasureBaseDuration();
  const auto programChanges = [&] {
    int n = 0;
    for (CMidiTrackEvent* e = track->GetNextEvent(nullptr, MidiEventType(0xC0), 0); e != nullptr;
         e = track->GetNextEvent(e, MidiEventType(0xC0), 0))
      ++n;
    return n;
  };
  view->SendMessage(kCommand, kProgramChangeTool);
  ASSERT_TRUE(thePal.IsSet(PAL_PROGRAM_CHANGE_MODE));
  // Half-way through bar 2, on the middle line.
  const CPoint at = ClientPoint(BarX(1, 1, 2), 0x8004);
  // The third click, at the same place, finds the program change the second
  // one kept; OK with nothing changed leaves it where it is.
  struct Case {
    const char* what;
    UINT answer;
    int steps, added;
  } cases[] = {{"cancelled", IDCANCEL, 0, 0}, {"kept", IDOK, 1, 1}, {"kept one, unchanged", IDOK, 0, 0}};
  CMidiTrackEvent* kept = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<char> before = ScoreBytes(score);
    const int steps = Steps(), count = programChanges();
    CMidiTrackEvent* edited = nullptr;
    long shownAt = -1;
    bool programChange = false;
    {
      Ticker user({[&] {
        auto* dlg = RunningDialog<CMidiEventDialog>();
        if (dlg == nullptr) return false;
        // Read while it lives: Cancel deletes one made for the editor.
        edited = dlg->m_pEvent;
        programChange = dynamic_cast<CMidiProgramChange*>(edited) != nullptr;
        if (programChange) shownAt = edited->GetAbsTime();
        dlg->SendMessage(kCommand, c.answer);
        return true;
      }});
      Click(at);
      ASSERT_TRUE(pumpUntil([&] { return user.Done() && RunningDialog<CMidiEventDialog>() == nullptr; }))
          << "the event editor opens";
    }
    ASSERT_TRUE(programChange);
    EXPECT_EQ(Steps(), steps + c.steps);
    EXPECT_EQ(programChanges(), count + c.added);
    if (c.answer == IDOK) {
      EXPECT_EQ(edited->GetAbsTime(), shownAt) << "OK without a change moves nothing";
    }
    if (c.steps == 0) {
      EXPECT_TRUE(ScoreBytes(score) == before);
      if (kept != nullptr) {
        EXPECT_EQ(edited, kept) << "the click finds the program change made there";
      }
      continue;
    }
    kept = edited;
    EXPECT_EQ(kept->GetTrack(), track);
    EXPECT_GT(kept->GetAbsTime(), from) << "inside the clicked bar, not at its start";
    EXPECT_LT(kept->GetAbsTime(), to);
  }
  ASSERT_NE(kept, nullptr);
  const int count = programChanges();
  Undo();
  EXPECT_EQ(programChanges(), count - 1);
}

// Turning the hidden-symbols mode on tells what hidden symbols are, until
// the notice's box is ticked; turning it off says nothing.
TEST_F(ScoreInput, TheHiddenSymbolsNoticeShowsUntilItsBoxIsTicked) {
  const UINT kCommand = 0x0111, kHiddenMode = 33159, kNoticePreference = 1061;
  ASSERT_NE(g_Properties.GetOwner(), nullptr);
  const bool saved = g_Properties->GetPropertyValue_bool(kNoticePreference);
  g_Properties->SetPropertyValue_bool(kNoticePreference, true);
  thePal.Flags(PAL_HIDDEN_SYMBOLS, 0);
  int shown = 0;
  CString text;
  bool tick = false;
  Ticker user({[&] {
    auto* box = RunningDialog<CCheckedMessageBox>();
    if (box == nullptr) return false;
    ++shown;
    text = box->m_strText;
    if (tick) box->CheckDlgButton(CCheckedMessageBox::IDC_CHECK, 1);
    box->SendMessage(kCommand, IDOK);
    return false;  // keeps answering every notice
  }});
  const auto toggle = [&] {
    view->SendMessage(kCommand, kHiddenMode);
    test_support::pump();
  };
  struct Step {
    bool tick, on;
    int shown;
    bool preference;
  } steps[] = {
      {false, true, 1, true},   // on: the notice, its box left clear
      {false, false, 1, true},  // off: nothing
      {true, true, 2, false},   // on: the notice, its box ticked
      {false, false, 2, false},
      {false, true, 2, false},  // on: no notice any more
  };
  for (const Step& st : steps) {
    tick = st.tick;
    toggle();
    EXPECT_EQ(thePal.IsSet(PAL_HIDDEN_SYMBOLS), st.on);
    EXPECT_EQ(shown, st.shown);
    EXPECT_EQ(g_Properties->GetPropertyValue_bool(kNoticePreference), st.preference);
  }
  EXPECT_NE(std::string(text).find("grey"), std::string::npos) << std::string(text);
  thePal.Flags(PAL_HIDDEN_SYMBOLS, 0);
  g_Properties->SetPropertyValue_bool(kNoticePreference, saved);
}
