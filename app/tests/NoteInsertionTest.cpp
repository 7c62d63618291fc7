// Clicking palette symbols into the score window of the running
// application, under the private X server: a palette command chosen through
// the view's command route, then a button press and release synthesised on
// the score pane over an empty bar of the first staff. The model gets the
// symbol (duration, staff step, stem side, time position), the pane's pixels
// change where it was put, and one undo gives the score back byte for byte.
// The window after a quarter note is kept as note-insertion.png in the
// build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/COrkenna4Doc.h"
#include "app/COrkenna4View.h"
#include "app/tests/RunningApplication.h"
#include "editing/CScoreContext.h"
#include "file-formats/native/CQVFSaver.h"
#include "framework/windows/CWnd.h"
#include "layout/CQVFStaff.h"
#include "layout/CQVFSystem.h"
#include "operations/CScoreOperator.h"
#include "operations/CUndoManager.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CScore.h"

using test_support::pumpUntil;

namespace {

const std::string kSample = std::string(ORKENNA_APP_DIR) + "/Resources/samples/sample-score.qvf";
const UINT kWmCommand = 0x0111;

std::vector<char> ScoreBytes(CScore* score) {
  CQVFSaver saver{CString("")};
  score->Save(saver, false);
  char* data = nullptr;
  const int n = saver.CopyBuffer(data);
  std::vector<char> bytes(data, data + (n > 0 ? n : 0));
  delete[] data;
  return bytes;
}

class NoteInsertion : public RunningApplication {
 protected:
  void SetUp() override {
    RunningApplication::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_savedFlags = thePal.GetFlags();
    thePal.UncheckAll(true);
    thePal.Flags(~0u, PAL_INSERT_MODE);
    doc = dynamic_cast<COrkenna4Doc*>(app->OpenDocumentFile(kSample.c_str()));
    ASSERT_NE(doc, nullptr);
    POSITION pos = doc->GetFirstViewPosition();
    while (pos != nullptr && view == nullptr) {
      auto* v = dynamic_cast<COrkenna4View*>(doc->GetNextView(pos));
      if (v != nullptr && !v->IsImagePane()) view = v;
    }
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return view->GetPaintedCount() > 0 && view->GetContext() != nullptr; }));
    view->SetScrollPosition(CPoint(0, 0));
  }
  void TearDown() override {
    thePal.UncheckAll(true);
    thePal.Flags(~0u, m_savedFlags);
    RunningApplication::TearDown();
  }

  // The first bar of the first staff and the layout x in the middle of its
  // widest stretch without a vertical event.
  bool FreePlace(CMeasure*& measure, int& x) {
    CScoreContext* ctx = view->GetContext();
    ctx->SetCurrentPosition(0, 0, 0);
    if (!ctx->Validate()) return false;
    CQVFStaff* staff = ctx->GetSystem()->GetStaffOfNum(0);
    measure = staff->GetFirstMeasure();
    if (measure == nullptr) return false;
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
    int best = 1 << 30;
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
    return best < (1 << 30);
  }
  // The bar's vertical events.
  static std::set<CMeasureChunk*> Events(CMeasure* measure) {
    std::set<CMeasureChunk*> events;
    for (CMeasureChunk* c = measure->GetFirstChunk(CVerticalEventChunk::kType); c != nullptr;
         c = measure->GetNextChunk(c, CVerticalEventChunk::kType))
      events.insert(c);
    return events;
  }
  // The client point of layout x on staff step of the first staff.
  CPoint ClientPoint(int x, int step) {
    CScoreContext* ctx = view->GetContext();
    CQVFStaff* staff = ctx->GetSystem()->GetStaffOfNum(0);
    CScoreDC* dc = ctx->GetScoreDC();
    dc->SetCurrentStaff(staff);
    const double zoom = ctx->GetZoom();
    const CPoint doc(static_cast<int>(x * zoom / 100), dc->GetScaledPosForPitch(0x80000 | step));
    const CPoint scroll = view->GetScrollPosition();
    return CPoint(doc.x - scroll.x + COrkenna4View::kRulerStrip, doc.y - scroll.y + COrkenna4View::kRulerStrip);
  }
  void Click(CPoint client, int button) {
    const plat::Point at{double(client.x), double(client.y)};
    ASSERT_TRUE(plat::synthesizeMouse(view->PlatformView(), plat::MouseAction::kPress, at, button));
    ASSERT_TRUE(plat::synthesizeMouse(view->PlatformView(), plat::MouseAction::kRelease, at, button));
  }
  struct Shot {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    int DarkAround(CPoint c, int radius) const {
      int n = 0;
      for (int y = c.y - radius; y <= c.y + radius; ++y)
        for (int x = c.x - radius; x <= c.x + radius; ++x) {
          if (x < 0 || y < 0 || x >= w || y >= h) continue;
          const uint8_t* p = &px[(size_t(y) * w + x) * 4];
          n += p[0] < 100 && p[1] < 100 && p[2] < 100 ? 1 : 0;
        }
      return n;
    }
  };
  Shot Capture() {
    const int before = view->GetPaintedCount();
    view->Invalidate(TRUE);
    EXPECT_TRUE(pumpUntil([&] { return view->GetPaintedCount() > before; }));
    Shot s;
    EXPECT_TRUE(view->PlatformView()->capture(&s.px, &s.w, &s.h));
    return s;
  }

  COrkenna4Doc* doc = nullptr;
  COrkenna4View* view = nullptr;
  uint32_t m_savedFlags = 0;
};

}  // namespace

TEST_F(NoteInsertion, APaletteSymbolClickedIntoABarIsOneUndoStep) {
  struct Case {
    const char* what;
    unsigned int command;
    int step;    // staff step clicked (0x8000 the bottom line)
    int button;  // 1 left, 2 right
    unsigned long type;
    int duration;
    bool downStem;
  } cases[] = {
      {"quarter on the middle line", 16403, 0x8004, 1, CStemChunk::kType, 4, false},
      {"quarter a step higher", 16403, 0x8005, 1, CStemChunk::kType, 4, true},
      {"quarter on the middle line, right button", 16403, 0x8004, 2, CStemChunk::kType, 4, true},
      {"half on the bottom line", 16402, 0x8000, 1, CStemChunk::kType, 3, false},
      {"eighth rest", 16426, 0x8004, 1, CRestChunk::kType, 5, false},
  };
  CMeasure* measure = nullptr;
  int x = 0;
  ASSERT_TRUE(FreePlace(measure, x)) ;
  CScore* score = view->GetScore();
  CUndoManager* undo = doc->GetUndoManager();
  const std::vector<char> before = ScoreBytes(score);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view->SendMessage(kWmCommand, c.command);
    ASSERT_EQ(thePal.GetActiveCommand(), c.command);
    const CPoint at = ClientPoint(x, c.step);
    const Shot empty = Capture();
    const int undos = undo->GetUndoStackLength();
    const std::set<CMeasureChunk*> old = Events(measure);
    Click(at, c.button);
    ASSERT_TRUE(pumpUntil([&] { return undo->GetUndoStackLength() == undos + 1; }));

    CVerticalEventChunk* event = nullptr;
    for (CMeasureChunk* e : Events(measure))
      if (old.count(e) == 0) event = dynamic_cast<CVerticalEventChunk*>(e);
    ASSERT_NE(event, nullptr) << "a new vertical event in the bar";
    EXPECT_GT(event->GetLogicalPos(), 0);
    EXPECT_LT(event->GetLogicalPos(), 32768);
    CDurationChunk* chunk = event->GetStem(0);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->GetType(), c.type);
    EXPECT_EQ(chunk->GetDuration(), c.duration);
    if (auto* stem = dynamic_cast<CStemChunk*>(chunk)) {
      ASSERT_EQ(stem->GetNumNotes(), 1);
      EXPECT_EQ(stem->GetNotes().GetList().front()->GetPitch() & 0xFFFF, c.step);
      EXPECT_EQ(stem->IsInverted(), c.downStem);
    }
    // The symbol is drawn where it was put.
    const Shot drawn = Capture();
    EXPECT_GT(drawn.DarkAround(at, 12), empty.DarkAround(at, 12) + 10);
    if (c.command == 16403 && c.button == 1 && c.step == 0x8004)
      plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/note-insertion.png", drawn.px.data(), drawn.w, drawn.h,
                     size_t(drawn.w) * 4);

    ASSERT_TRUE(undo->Undo());
    EXPECT_EQ(Events(measure), old);
    EXPECT_TRUE(ScoreBytes(score) == before) << "undo gives the score back byte for byte";
    view->SendMessage(kWmCommand, c.command);  // the tool off again
  }
}

TEST_F(NoteInsertion, NothingIsInsertedOutsideTheStaffRange) {
  CMeasure* measure = nullptr;
  int x = 0;
  ASSERT_TRUE(FreePlace(measure, x));
  view->SendMessage(kWmCommand, 16403);
  const int undos = doc->GetUndoManager()->GetUndoStackLength();
  // Twelve steps above the top line: beyond the ledger lines a note may use.
  Click(ClientPoint(x, 0x8008 + 12), 1);
  Click(ClientPoint(x, 0x8004), 1);
  ASSERT_TRUE(pumpUntil([&] { return doc->GetUndoManager()->GetUndoStackLength() > undos; }));
  EXPECT_EQ(doc->GetUndoManager()->GetUndoStackLength(), undos + 1) << "only the click on the staff inserted";
}
