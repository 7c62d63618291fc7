// Fret entry on a tablature staff in the running application, under the
// private X server: the sample score's first staff becomes a six-string
// tablature, a note value is chosen, a click on a string puts a framed fret
// number there and the digit keys typed on the window set it until Return
// or Escape. The model gets the chord (duration, string, fret), the pane
// shows the number, and the click with its digits is one undo step that
// gives the score back byte for byte. The window with entered notes is kept
// as tablature-entry.png in the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/tests/ScoreWindowSteps.h"
#include "layout/CQVFStaff.h"
#include "layout/CQVFSystem.h"
#include "operations/CScoreOperator.h"
#include "operations/CUndoManager.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Keys.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CTabulatureNoteChunk.h"
#include "score-model/elements/CTabulatureStemChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"
#include "services/CGProperties.h"

using test_support::pumpUntil;

namespace {

const UINT kWmCommand = 0x0111;
const unsigned int kQuarter = 16403, kEighth = 16404;
const UINT kEntrySecondsPreference = 70;

class TablatureEntry : public SampleScoreWindow {
 protected:
  void SetUp() override {
    SampleScoreWindow::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_nSeconds = g_Properties->GetPropertyValue_int(kEntrySecondsPreference);
    // Entry that never times out unless a test asks for it.
    g_Properties->SetPropertyValue_int(kEntrySecondsPreference, 0);
    ctx->SetCurrentPosition(0, 0, 0);
    ASSERT_TRUE(ctx->Validate());
    CStaff* staff = ctx->GetSystem()->GetStaffOfNum(0)->GetStaff();
    CScoreOperator* op = doc->GetOperator();
    op->BeginOperation(0);
    const bool made = staff->MakeTabulature(op, 6, nullptr, false, nullptr);
    op->FinishOperation();
    ASSERT_TRUE(made);
    score->RearrangePages(nullptr);
    Repaint();
    ctx->SetCurrentPosition(0, 0, 0);
    ASSERT_TRUE(ctx->Validate());
    ASSERT_TRUE(ctx->GetSystem()->GetStaffOfNum(0)->IsTabulature());
  }
  void TearDown() override {
    g_Properties->SetPropertyValue_int(kEntrySecondsPreference, m_nSeconds);
    SampleScoreWindow::TearDown();
  }
  void Repaint() {
    const int before = view->GetPaintedCount();
    doc->UpdateAllViews(nullptr, 0, nullptr);
    view->Invalidate(TRUE);
    ASSERT_TRUE(pumpUntil([&] { return view->GetPaintedCount() > before; }));
  }
  CQVFStaff* Staff() {
    // The layout may have been made again since: the controller resolves
    // its line anew.
    EXPECT_TRUE(ctx->Validate());
    return ctx->GetSystem()->GetStaffOfNum(0);
  }
  CMeasure* FirstBar() { return Staff()->GetFirstMeasure(); }
  // Layout x in the middle of the widest stretch of the first bar without
  // a vertical event.
  int FreePlace() {
    CQVFStaff* staff = Staff();
    CMeasure* measure = FirstBar();
    std::vector<int> taken{0, 32768};
    for (CMeasureChunk* c = measure->GetFirstChunk(CVerticalEventChunk::kType); c != nullptr;
         c = measure->GetNextChunk(c, CVerticalEventChunk::kType))
      taken.push_back(c->GetLogicalPos());
    std::sort(taken.begin(), taken.end());
    int target = 0, widest = 0;
    for (size_t i = 1; i < taken.size(); ++i)
      if (taken[i] - taken[i - 1] > widest) {
        widest = taken[i] - taken[i - 1];
        target = (taken[i] + taken[i - 1]) / 2;
      }
    const CRect& r = staff->GetRect();
    int best = 1 << 30, x = 0;
    for (int px = r.left; px < r.right; ++px) {
      CMeasure* m = nullptr;
      int offset = 0;
      if (!staff->FindMeasureForScreenX(px, m, offset, false) || m != measure) continue;
      const int d = std::abs(measure->ScreenToLogical(offset) - target);
      if (d < best) {
        best = d;
        x = px;
      }
    }
    EXPECT_LT(best, 1 << 30);
    return x;
  }
  // The client point in the middle of the chunk's hit rectangle.
  CPoint PointOf(CChunk* chunk) {
    CQVFStaff* staff = Staff();
    for (int index : staff->GetObjectRects()) {
      CStaffRect* rect = staff->GetRectPool()->GetAt(index);
      if (rect == nullptr || rect->GetChunk() != chunk) continue;
      const CRect& r = rect->GetRect();
      CScoreDC* dc = ctx->GetScoreDC();
      dc->SetCurrentStaff(staff);
      const double zoom = ctx->GetZoom();
      const CPoint at(static_cast<int>((staff->GetLeft() + (r.left + r.right) / 2) * zoom / 100),
                      dc->GetScaledPosForPitch(0x80000 | (((r.top + r.bottom) / 2 >> 8) & 0xFFFF)));
      const CPoint scroll = view->GetScrollPosition();
      return CPoint(at.x - scroll.x + COrkenna4View::kRulerStrip, at.y - scroll.y + COrkenna4View::kRulerStrip);
    }
    ADD_FAILURE() << "no hit rectangle";
    return CPoint(0, 0);
  }
  // The client point of layout x on string line (0 the lowest string).
  CPoint OnString(int x, int line) {
    CQVFStaff* staff = Staff();
    CScoreDC* dc = ctx->GetScoreDC();
    dc->SetCurrentStaff(staff);
    const int first = FirstBar()->GetFavouriteMeasureParam(MEASURE_FIRST_LINE_FIELD) & 0xFFFF;
    const double zoom = ctx->GetZoom();
    const CPoint at(static_cast<int>(x * zoom / 100), dc->GetScaledPosForPitch(0x80000 | (first + 2 * line)));
    const CPoint scroll = view->GetScrollPosition();
    return CPoint(at.x - scroll.x + COrkenna4View::kRulerStrip, at.y - scroll.y + COrkenna4View::kRulerStrip);
  }
  void Click(CPoint client) {
    const plat::Point at{double(client.x), double(client.y)};
    ASSERT_TRUE(plat::synthesizeMouse(view->PlatformView(), plat::MouseAction::kMove, at, 0));
    ASSERT_TRUE(plat::synthesizeMouse(view->PlatformView(), plat::MouseAction::kPress, at, 1));
    ASSERT_TRUE(plat::synthesizeMouse(view->PlatformView(), plat::MouseAction::kRelease, at, 1));
  }
  // Keys pressed on the score's window as a user types them: digits by
  // their characters, 'B' Backspace, 'R' Return, 'E' Escape.
  void Type(const char* keys) {
    plat::Window* window = view->PlatformView()->window();
    ASSERT_NE(window, nullptr);
    for (const char* k = keys; *k != 0; ++k) {
      const int code = *k == 'B'   ? plat::kKeyBackspace
                       : *k == 'R' ? plat::kKeyReturn
                       : *k == 'E' ? plat::kKeyEscape
                                   : plat::keyCodeForKeyval(static_cast<unsigned char>(*k));
      ASSERT_GE(code, 0) << *k;
      ASSERT_TRUE(plat::synthesizeKey(window, code, true, 0));
      ASSERT_TRUE(plat::synthesizeKey(window, code, false, 0));
    }
  }
  struct Shot {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    // How many pixels around c differ from the other picture's.
    int Changed(const Shot& o, CPoint c, int radius) const {
      int n = 0;
      for (int y = c.y - radius; y <= c.y + radius; ++y)
        for (int x = c.x - radius; x <= c.x + radius; ++x) {
          if (x < 0 || y < 0 || x >= w || y >= h || w != o.w || h != o.h) continue;
          const size_t i = (size_t(y) * w + x) * 4;
          n += px[i] != o.px[i] || px[i + 1] != o.px[i + 1] || px[i + 2] != o.px[i + 2] ? 1 : 0;
        }
      return n;
    }
  };
  Shot Capture() {
    Repaint();
    Shot s;
    EXPECT_TRUE(view->PlatformView()->capture(&s.px, &s.w, &s.h));
    return s;
  }
  // The bar's tablature notes.
  std::set<CTabulatureNoteChunk*> Notes() {
    std::set<CTabulatureNoteChunk*> notes;
    CMeasure* bar = FirstBar();
    for (CMeasureChunk* c = bar->GetFirstChunk(CVerticalEventChunk::kType); c != nullptr;
         c = bar->GetNextChunk(c, CVerticalEventChunk::kType))
      for (int v = 0; v < 2; ++v)
        if (auto* stem = dynamic_cast<CTabulatureStemChunk*>(static_cast<CVerticalEventChunk*>(c)->GetStem(v)))
          for (CTabulatureNoteChunk* n : stem->GetNotes()) notes.insert(n);
    return notes;
  }
  CTabulatureNoteChunk* NewNote(const std::set<CTabulatureNoteChunk*>& old) {
    for (CTabulatureNoteChunk* n : Notes())
      if (old.count(n) == 0) return n;
    return nullptr;
  }

  int m_nSeconds = 0;
};

}  // namespace

TEST_F(TablatureEntry, AFretTypedOnAClickedStringIsOneUndoStep) {
  struct Case {
    const char* what;
    unsigned int command;
    int duration;
    int line;          // string line clicked, 0 the lowest
    const char* keys;  // typed after the click
    int fret;
  } cases[] = {
      {"two digits, Return", kQuarter, 4, 2, "12R", 12},
      {"a digit taken back, Escape", kEighth, 5, 0, "7B5E", 5},
      {"three digits keep the last two", kQuarter, 4, 5, "345R", 45},
      {"no digit: the open string", kQuarter, 4, 3, "R", 0},
  };
  const int x = FreePlace();
  CUndoManager* undo = doc->GetUndoManager();
  const std::vector<char> before = ScoreBytes(score);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    thePal.UncheckAll(true);
    thePal.Flags(PAL_TOOL_MODES, PAL_INSERT_MODE);
    view->SendMessage(kWmCommand, c.command);
    ASSERT_EQ(thePal.GetActiveCommand(), c.command);
    const Shot empty = Capture();
    const std::set<CTabulatureNoteChunk*> old = Notes();
    const int steps = Steps();
    const CPoint at = OnString(x, c.line);
    Click(at);
    ASSERT_TRUE(pumpUntil([&] { return Steps() == steps + 1; }));
    CTabulatureNoteChunk* note = NewNote(old);
    ASSERT_NE(note, nullptr) << "a fret number on the string";
    EXPECT_EQ(ctx->GetEditedTabulatureNote(), note) << "put up for entry";
    EXPECT_EQ(note->GetEditingState(), CTabulatureNoteChunk::kFreshEntry);
    EXPECT_EQ(note->GetLine(), c.line);
    ASSERT_NE(note->GetTabStem(), nullptr);
    EXPECT_EQ(note->GetTabStem()->GetDuration(), c.duration);

    Type(c.keys);
    ASSERT_TRUE(pumpUntil([&] { return ctx->GetEditedTabulatureNote() == nullptr; })) << "the entry ended";
    EXPECT_EQ(note->GetFret(), c.fret);
    EXPECT_FALSE(note->HasEntryFrame());
    EXPECT_EQ(Steps(), steps + 1) << "the click and its digits are one step";

    // The number is drawn on its string.
    const Shot drawn = Capture();
    EXPECT_GT(drawn.Changed(empty, at, 10), 10);
    if (c.fret == 12)
      plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/tablature-entry.png", drawn.px.data(), drawn.w, drawn.h,
                     size_t(drawn.w) * 4);

    ASSERT_TRUE(undo->Undo());
    EXPECT_TRUE(ScoreBytes(score) == before) << "undo gives the score back byte for byte";
    score->RearrangePages(nullptr);
  }
}

TEST_F(TablatureEntry, AClickOnANumberReopensItsEntry) {
  const int x = FreePlace();
  view->SendMessage(kWmCommand, kQuarter);
  const std::set<CTabulatureNoteChunk*> old = Notes();
  Click(OnString(x, 1));
  ASSERT_TRUE(pumpUntil([&] { return NewNote(old) != nullptr; }));
  CTabulatureNoteChunk* note = NewNote(old);
  Type("3R");
  ASSERT_TRUE(pumpUntil([&] { return ctx->GetEditedTabulatureNote() == nullptr; }));
  ASSERT_EQ(note->GetFret(), 3);
  Repaint();
  const std::vector<char> three = ScoreBytes(score);
  const int steps = Steps();

  // The same tool clicked on the number: its first digit replaces the fret,
  // the next ones append, all as one more step.
  Click(PointOf(note));
  ASSERT_TRUE(pumpUntil([&] { return ctx->GetEditedTabulatureNote() == note; }));
  EXPECT_EQ(Notes().size(), old.size() + 1) << "no second note on the string";
  Type("10");
  ASSERT_TRUE(pumpUntil([&] { return note->GetFret() == 10; }));
  EXPECT_TRUE(note->HasEntryFrame());
  Type("R");
  ASSERT_TRUE(pumpUntil([&] { return ctx->GetEditedTabulatureNote() == nullptr; }));
  EXPECT_EQ(Steps(), steps + 1);
  ASSERT_TRUE(doc->GetUndoManager()->Undo());
  EXPECT_EQ(note->GetFret(), 3);
  EXPECT_TRUE(ScoreBytes(score) == three);
}

TEST_F(TablatureEntry, EntryEndsByItselfAndAnUndoneNoteIsLeftAlone) {
  const int x = FreePlace();
  g_Properties->SetPropertyValue_int(kEntrySecondsPreference, 1);
  view->SendMessage(kWmCommand, kQuarter);
  const std::set<CTabulatureNoteChunk*> old = Notes();
  Click(OnString(x, 4));
  ASSERT_TRUE(pumpUntil([&] { return NewNote(old) != nullptr; }));
  CTabulatureNoteChunk* note = NewNote(old);
  ASSERT_EQ(ctx->GetEditedTabulatureNote(), note);
  // The preference's second passes: the entry ends, the frame goes.
  ASSERT_TRUE(pumpUntil([&] { return ctx->GetEditedTabulatureNote() == nullptr; }));
  EXPECT_FALSE(note->HasEntryFrame());

  // A note taken away by undo while its fret is typed: the digits after it
  // go nowhere and nothing is touched.
  g_Properties->SetPropertyValue_int(kEntrySecondsPreference, 0);
  const std::set<CTabulatureNoteChunk*> two = Notes();
  Click(OnString(x, 2));
  ASSERT_TRUE(pumpUntil([&] { return ctx->GetEditedTabulatureNote() != nullptr; }));
  const int steps = Steps();
  ASSERT_TRUE(doc->GetUndoManager()->Undo());
  score->RearrangePages(nullptr);
  EXPECT_EQ(Notes(), two);
  Type("5");
  EXPECT_EQ(ctx->GetEditedTabulatureNote(), nullptr);
  EXPECT_EQ(Steps(), steps - 1);
}

TEST_F(TablatureEntry, AChordGrowsStringByStringAndItsValueChanges) {
  const int x = FreePlace();
  view->SendMessage(kWmCommand, kQuarter);
  const std::set<CTabulatureNoteChunk*> old = Notes();
  Click(OnString(x, 0));
  ASSERT_TRUE(pumpUntil([&] { return NewNote(old) != nullptr; }));
  CTabulatureNoteChunk* low = NewNote(old);
  Type("3R");
  ASSERT_TRUE(pumpUntil([&] { return ctx->GetEditedTabulatureNote() == nullptr; }));
  CTabulatureStemChunk* chord = low->GetTabStem();
  ASSERT_NE(chord, nullptr);
  Repaint();

  // A click on a higher string above the number puts a second number into
  // the same chord.
  const CPoint number = PointOf(low);
  const int steps = Steps();
  const CPoint above(number.x, OnString(x, 3).y);
  Click(above);
  ASSERT_TRUE(pumpUntil([&] { return chord->GetNotes().size() == 2; })) << "the chord took a second number";
  CTabulatureNoteChunk* high = chord->GetNoteOnLine(3);
  ASSERT_NE(high, nullptr);
  EXPECT_EQ(ctx->GetEditedTabulatureNote(), high);
  Type("5R");
  ASSERT_TRUE(pumpUntil([&] { return ctx->GetEditedTabulatureNote() == nullptr; }));
  EXPECT_EQ(high->GetFret(), 5);
  EXPECT_EQ(low->GetFret(), 3);
  EXPECT_EQ(Steps(), steps + 1);
  Repaint();

  // The chord's rhythm becomes an eighth as one step; the same value again
  // changes nothing.
  ctx->ChangeTabulatureStem(chord, 5, 0);
  EXPECT_EQ(chord->GetDuration(), 5);
  EXPECT_EQ(Steps(), steps + 2);
  EXPECT_EQ(chord->GetNotes().size(), 2u);
  ctx->ChangeTabulatureStem(chord, 5, 0);
  EXPECT_EQ(Steps(), steps + 2);
}
