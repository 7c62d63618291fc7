// Clicking palette symbols into the score window of the running
// application, under the private X server: a palette command chosen through
// the view's command route, then a button press and release synthesised on
// the score pane over an empty bar of the first staff. The model gets the
// symbol (duration, staff step, stem side, time position), the pane's pixels
// change where it was put, and one undo gives the score back byte for byte.
// The window after a quarter note is kept as note-insertion.png in the
// build folder. The palettes the main frame made show beside the score: a
// value chosen on its palette with the mouse goes into the staff the same
// way (the main window with its palettes is kept as main-window.png), a
// palette's right button brings another palette into its place, a press
// that loses the mouse chooses nothing, and the custom symbols ask their
// numbers in their dialogs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/COrkenna4Doc.h"
#include "app/COrkenna4View.h"
#include "app/CDialogUndoRedo.h"
#include "app/tests/ModalSteps.h"
#include "app/tests/RunningApplication.h"
#include "app/tests/ScoreWindowSteps.h"
#include "framework/windows/CDialog.h"
#include "palettes/CPalCustomDlg.h"
#include "palettes/CPaletteWindows.h"
#include "platform/menus/Menu.h"
#include "platform/windows/Window.h"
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
#include "score-model/elements/CLongPedalChunkData.h"
#include "score-model/elements/CEditShapePoint.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/structure/CSystem.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CScore.h"

using test_support::pumpUntil;

namespace {

const UINT kWmCommand = 0x0111;
const UINT kIdOk = 1, kIdCancel = 2;

// A picture of a window's content.
struct Picture {
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  plat::Rect at{};
  bool Take(plat::Window* window) {
    return window != nullptr && window->getBounds(plat::Window::kContentRegion, &at) == 0 &&
           window->contentView()->capture(&px, &w, &h);
  }
  int Dark() const {
    int n = 0;
    for (size_t i = 0; i + 3 < px.size(); i += 4) n += px[i] < 100 && px[i + 1] < 100 && px[i + 2] < 100 ? 1 : 0;
    return n;
  }
};

class NoteInsertion : public SampleScoreWindow {
 protected:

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
  void Press(CPoint client, int button) {
    ASSERT_TRUE(plat::synthesizeMouse(view->PlatformView(), plat::MouseAction::kPress,
                                      plat::Point{double(client.x), double(client.y)}, button));
  }
  void Move(CPoint client, int button) {
    ASSERT_TRUE(plat::synthesizeMouse(view->PlatformView(), plat::MouseAction::kMove,
                                      plat::Point{double(client.x), double(client.y)}, button));
  }
  void Release(CPoint client, int button) {
    ASSERT_TRUE(plat::synthesizeMouse(view->PlatformView(), plat::MouseAction::kRelease,
                                      plat::Point{double(client.x), double(client.y)}, button));
  }
  // A quarter note clicked into the free place of the first bar; its stem.
  CStemChunk* InsertQuarter(CMeasure* measure, int x, int step) {
    view->SendMessage(kWmCommand, 16403);
    const std::set<CMeasureChunk*> old = Events(measure);
    const int undos = doc->GetUndoManager()->GetUndoStackLength();
    Click(ClientPoint(x, step), 1);
    EXPECT_TRUE(pumpUntil([&] { return doc->GetUndoManager()->GetUndoStackLength() == undos + 1; }));
    view->SendMessage(kWmCommand, 16403);  // the tool off again
    for (CMeasureChunk* e : Events(measure))
      if (old.count(e) == 0)
        if (auto* event = dynamic_cast<CVerticalEventChunk*>(e))
          return dynamic_cast<CStemChunk*>(event->GetStem(0));
    return nullptr;
  }
  // The client point in the middle of the chunk's hit rectangle on the
  // first staff. The rectangles of a chunk just inserted are made again
  // once the window has taken the edit in, which a loaded machine may do
  // some events after the undo step: the main loop runs until they are.
  CPoint ClientPointOf(CChunk* chunk) {
    CScoreContext* ctx = view->GetContext();
    CPoint at(0, 0);
    auto found = [&] {
      ctx->Validate();
      CQVFStaff* staff = ctx->GetSystem()->GetStaffOfNum(0);
      for (int index : staff->GetObjectRects()) {
        CStaffRect* rect = staff->GetRectPool()->GetAt(index);
        if (rect == nullptr || rect->GetChunk() != chunk) continue;
        const CRect& r = rect->GetRect();
        at = ClientPoint(staff->GetLeft() + (r.left + r.right) / 2, ((r.top + r.bottom) / 2 >> 8) & 0xFFFF);
        return true;
      }
      return false;
    };
    if (!found() && !pumpUntil(found)) ADD_FAILURE() << "no hit rectangle";
    return at;
  }
  // Layout x in the middle of bar i of the first staff.
  int MiddleOfBar(int i) {
    CQVFStaff* staff = view->GetContext()->GetSystem()->GetStaffOfNum(0);
    CMeasure* target = staff->GetMeasureOfNum(unsigned(i));
    int first = -1, last = -1;
    const CRect& r = staff->GetRect();
    for (int px = r.left; px < r.right; ++px) {
      CMeasure* m = nullptr;
      int offset = 0;
      if (!staff->FindMeasureForScreenX(px, m, offset, false) || m != target) continue;
      if (first < 0) first = px;
      last = px;
    }
    return (first + last) / 2;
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
  // How many pixels around c differ between two pictures.
  static int Changed(const Shot& a, const Shot& b, CPoint c, int radius) {
    int n = 0;
    for (int y = c.y - radius; y <= c.y + radius; ++y)
      for (int x = c.x - radius; x <= c.x + radius; ++x) {
        if (x < 0 || y < 0 || x >= a.w || y >= a.h || a.w != b.w || a.h != b.h) continue;
        const size_t i = (size_t(y) * a.w + x) * 4;
        n += a.px[i] != b.px[i] || a.px[i + 1] != b.px[i + 1] || a.px[i + 2] != b.px[i + 2] ? 1 : 0;
      }
    return n;
  }
  Shot Capture() {
    const int before = view->GetPaintedCount();
    view->Invalidate(TRUE);
    EXPECT_TRUE(pumpUntil([&] { return view->GetPaintedCount() > before; }));
    Shot s;
    EXPECT_TRUE(view->PlatformView()->capture(&s.px, &s.w, &s.h));
    return s;
  }

  CPaletteWindows* Palettes() { return dynamic_cast<CPaletteWindows*>(thePal.GetWindows()); }
  // The middle of a palette button in its palette's client coordinates.
  static plat::Point ButtonPoint(CPaletteBar* bar, unsigned int command) {
    CQZToolBoxCtrl* button = bar->GetControll(int(command));
    EXPECT_NE(button, nullptr);
    if (button == nullptr) return plat::Point{0, 0};
    return plat::Point{double(button->m_rect.CenterPoint().x), double(button->m_rect.CenterPoint().y)};
  }
  // The palette shown and drawn on screen.
  CPaletteBar* ShownPalette(int palette) {
    CPaletteWindows* windows = Palettes();
    CPaletteBar* bar = windows != nullptr ? windows->GetBar(palette) : nullptr;
    EXPECT_NE(bar, nullptr);
    if (bar == nullptr) return nullptr;
    EXPECT_TRUE(pumpUntil([&] { return windows->IsPaletteVisible(palette); }));
    EXPECT_TRUE(test_support::pumpUntilShown(bar->PlatformView()));
    return bar;
  }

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

namespace {

// The sounding pitch of a staff's middle line under a clef and a key (+n
// sharps, -n flats), as a musician reads it: the line's letter and octave,
// raised or lowered when the key names that letter.
int MiddleLinePitch(int clef, int key) {
  char letter = 0;
  int pitch = 0;
  switch (clef) {
    case CLEF_TREBLE: letter = 'B', pitch = 71; break;
    case CLEF_BASS: letter = 'D', pitch = 50; break;
    case CLEF_ALTO: letter = 'C', pitch = 60; break;
    case CLEF_TREBLE_8VB: letter = 'B', pitch = 59; break;
    default: return -1;
  }
  const std::string sharps = "FCGDAEB", flats = "BEADGCF";
  if (key > 0 && sharps.find(letter) < size_t(key)) ++pitch;
  if (key < 0 && flats.find(letter) < size_t(-key)) --pitch;
  return pitch;
}

}  // namespace

// A note clicked onto the middle line sounds the line's pitch under the
// bar's clef and key; the sharp tool clicked on its head raises it a
// semitone from the line's natural, and the tie tool clicked on a head ties
// it over. Each click is one step, undone byte for byte.
// A note clicked in paints again only the bands of the pane it changed:
// the window then shows, pixel for pixel, what a paint of the whole pane
// shows (both read back from the window system, not drawn afresh). The
// window after the click is kept as note-insertion-bands.png.
TEST_F(NoteInsertion, AClickPaintsOnlyTheBandsItChangedAndThePaneShowsWhatAWholePaintShows) {
  // Zoomed out, the pane shows more than the lines a click changes.
  view->OnRangeZoom(CScrollZoomView::kZoom100 - 2);
  CMeasure* measure = nullptr;
  int x = 0;
  ASSERT_TRUE(FreePlace(measure, x));
  view->SendMessage(kWmCommand, 16403);
  ASSERT_EQ(thePal.GetActiveCommand(), 16403u);
  Capture();
  auto shown = [&] {
    Shot s;
    EXPECT_TRUE(view->PlatformView()->captureShown(&s.px, &s.w, &s.h));
    return s;
  };
  const Shot before = shown();
  CUndoManager* undo = doc->GetUndoManager();
  const int undos = undo->GetUndoStackLength(), painted = view->GetPaintedCount();
  const CPoint at = ClientPoint(x, 0x8004);
  Click(at, 1);
  ASSERT_TRUE(pumpUntil([&] { return undo->GetUndoStackLength() == undos + 1 && view->GetPaintedCount() > painted; }));
  const Shot clicked = shown();
  CRect client;
  view->GetClientRect(&client);
  const CRect area = view->GetLastPaintArea();
  EXPECT_LT(area.Height(), client.Height()) << "a band, not the whole pane";
  EXPECT_GT(Changed(before, clicked, at, 12), 10) << "the note shows";
  Capture();  // the whole pane painted again
  const Shot repainted = shown();
  ASSERT_EQ(clicked.w, repainted.w);
  ASSERT_EQ(clicked.h, repainted.h);
  int differing = 0;
  for (size_t i = 0; i < clicked.px.size(); ++i) differing += clicked.px[i] != repainted.px[i] ? 1 : 0;
  EXPECT_EQ(0, differing);
  plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/note-insertion-bands.png", clicked.px.data(), clicked.w,
                 clicked.h, size_t(clicked.w) * 4);
}

TEST_F(NoteInsertion, ANotesPitchFollowsTheClefAndKeyAndItsHeadTakesASharpAndATie) {
  CMeasure* measure = nullptr;
  int x = 0;
  ASSERT_TRUE(FreePlace(measure, x));
  CScore* score = view->GetScore();
  CUndoManager* undo = doc->GetUndoManager();
  const std::vector<char> before = ScoreBytes(score);
  CClefChunk* clef = measure->GetClefForPos(0);
  ASSERT_NE(clef, nullptr);
  const int key = measure->GetKeySignature() != nullptr ? measure->GetKeySignature()->GetMidiKey() : 0;
  const int expected = MiddleLinePitch(clef->GetClefType(), key);
  ASSERT_GE(expected, 0) << "a clef of the table";

  CStemChunk* stem = InsertQuarter(measure, x, 0x8004);
  ASSERT_NE(stem, nullptr);
  ASSERT_EQ(stem->GetNumNotes(), 1);
  CNoteChunk* note = stem->GetNotes().GetList().front();
  EXPECT_EQ(note->GetMidiPitch(true), expected) << "clef " << clef->GetClefType() << ", key " << key;
  const int natural = MiddleLinePitch(clef->GetClefType(), 0);
  // The staff step of the note that follows the new one: a note put there
  // has a partner to tie to.
  int nextStep = -1, nextPos = 1 << 30;
  for (CMeasureChunk* e : Events(measure))
    if (auto* event = dynamic_cast<CVerticalEventChunk*>(e))
      if (auto* s = dynamic_cast<CStemChunk*>(event->GetStem(0)))
        if (e->GetLogicalPos() > stem->GetLogicalPos() && e->GetLogicalPos() < nextPos && s->GetNumNotes() > 0) {
          nextPos = e->GetLogicalPos();
          nextStep = s->GetNotes().GetList().front()->GetPitch() & 0xFFFF;
        }

  // The sharp on the new note's head.
  view->SendMessage(kWmCommand, 16416);
  ASSERT_EQ(thePal.GetActiveCommand(), 16416u);
  int undos = undo->GetUndoStackLength();
  Click(ClientPointOf(note), 1);
  ASSERT_TRUE(pumpUntil([&] { return undo->GetUndoStackLength() == undos + 1; }));
  EXPECT_EQ(note->GetAccidental(), ACC_SHARP);
  EXPECT_EQ(note->GetMidiPitch(true), natural + 1);
  view->SendMessage(kWmCommand, 16416);  // the tool off again
  ASSERT_TRUE(undo->Undo());
  EXPECT_EQ(note->GetMidiPitch(true), expected);
  ASSERT_TRUE(undo->Undo());
  EXPECT_TRUE(ScoreBytes(score) == before) << "undo gives the score back byte for byte";

  // A tie from a new note to the next one at its height.
  ASSERT_GE(nextStep, 0) << "a note after the free place";
  CStemChunk* tieFrom = InsertQuarter(measure, x, nextStep);
  ASSERT_NE(tieFrom, nullptr);
  CNoteChunk* tied = tieFrom->GetNotes().GetList().front();
  ASSERT_TRUE(tied->CanInsertTie());
  const std::vector<char> untied = ScoreBytes(score);
  view->SendMessage(kWmCommand, 16414);
  ASSERT_EQ(thePal.GetActiveCommand(), 16414u);
  undos = undo->GetUndoStackLength();
  Click(ClientPointOf(tied), 1);
  ASSERT_TRUE(pumpUntil([&] { return undo->GetUndoStackLength() == undos + 1; }));
  EXPECT_NE(tied->GetTieOut(), nullptr);
  view->SendMessage(kWmCommand, 16414);
  ASSERT_TRUE(undo->Undo());
  EXPECT_EQ(tied->GetTieOut(), nullptr);
  EXPECT_TRUE(ScoreBytes(score) == untied) << "undo gives the score back byte for byte";
  ASSERT_TRUE(undo->Undo());
  EXPECT_TRUE(ScoreBytes(score) == before);
}

// The score window's history drop-downs over three real edits (a note, a
// sharp, a flat on it): the pointer over the undo list's second row
// highlights two rows and says so, and the click there undoes both; the
// redo list's first row redoes one. The score comes back byte for byte at
// each stop. The undo list is kept as history-drop-down.png.
TEST_F(NoteInsertion, TheHistoryDropDownsUndoAndRedoAsManyActionsAsTheRowsHighlighted) {
  CMeasure* measure = nullptr;
  int x = 0;
  ASSERT_TRUE(FreePlace(measure, x));
  CScore* score = view->GetScore();
  CUndoManager* undo = doc->GetUndoManager();
  const int base = undo->GetUndoStackLength();
  std::vector<std::vector<char>> states{ScoreBytes(score)};
  CStemChunk* stem = InsertQuarter(measure, x, 0x8004);
  ASSERT_NE(stem, nullptr);
  states.push_back(ScoreBytes(score));
  CNoteChunk* note = stem->GetNotes().GetList().front();
  for (unsigned int command : {16416u, 16418u}) {
    view->SendMessage(kWmCommand, command);
    const int undos = undo->GetUndoStackLength();
    Click(ClientPointOf(note), 1);
    ASSERT_TRUE(pumpUntil([&] { return undo->GetUndoStackLength() == undos + 1; })) << command;
    view->SendMessage(kWmCommand, command);  // the tool off again
    states.push_back(ScoreBytes(score));
  }
  ASSERT_EQ(undo->GetUndoStackLength(), base + 3);

  struct Case {
    const char* name;
    UINT command;   // the narrow button's command
    int row;        // the row pointed at and clicked
    const char* label;
    size_t state;   // the score's state afterwards
  };
  const Case cases[] = {
      {"the undo list's second row", 34110, 1, "Undo 2 actions", 1},
      {"the redo list's first row", 34111, 0, "Redo 1 action", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string label;
    int rows = -1;
    bool clicked = false;
    Ticker user({[&] {
      auto* dialog = RunningDialog<CDialogUndoRedo>();
      if (dialog == nullptr || dialog->PlatformWindow() == nullptr) return false;
      CMenuListBox& list = dialog->GetList();
      rows = list.GetCount();
      const int h = list.GetItemHeight(0);
      const plat::Point at{20.0, double(c.row * h + h / 2)};
      plat::synthesizeMouse(list.PlatformView(), plat::MouseAction::kMove, at, 0);
      CString text;
      dialog->GetDlgItemText(CDialogUndoRedo::IDC_LABEL, text);
      label = LPCSTR(text);
      if (c.command == 34110) {
        Picture shot;
        if (shot.Take(dialog->PlatformWindow()))
          plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/history-drop-down.png", shot.px.data(), shot.w, shot.h,
                         size_t(shot.w) * 4);
      }
      plat::synthesizeMouse(list.PlatformView(), plat::MouseAction::kPress, at, 1);
      plat::synthesizeMouse(list.PlatformView(), plat::MouseAction::kRelease, at, 1);
      clicked = true;
      return true;
    }});
    view->SendMessage(kWmCommand, c.command);
    ASSERT_TRUE(pumpUntil([&] { return clicked && RunningDialog<CDialogUndoRedo>() == nullptr; }));
    EXPECT_EQ(rows, c.command == 34110 ? 3 : 2);
    EXPECT_EQ(label, c.label);
    EXPECT_EQ(undo->GetUndoStackLength(), base + int(c.state));
    EXPECT_TRUE(ScoreBytes(score) == states[c.state]) << "the score as it was after " << c.state << " edits";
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

TEST_F(NoteInsertion, AValueChosenOnItsPaletteIsClickedIntoTheStaff) {
  struct Case {
    const char* what;
    unsigned int command;  // the face button of palette 0 clicked
    unsigned long type;
    int duration;
  } cases[] = {
      {"quarter note", 16403, CStemChunk::kType, 4},
      {"quarter rest", 16425, CRestChunk::kType, 4},
  };
  CPaletteBar* notes = ShownPalette(0);
  ASSERT_NE(notes, nullptr);
  CMeasure* measure = nullptr;
  int x = 0;
  ASSERT_TRUE(FreePlace(measure, x));
  CUndoManager* undo = doc->GetUndoManager();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const plat::Point button = ButtonPoint(notes, c.command);
    ASSERT_TRUE(plat::synthesizeMouse(notes->PlatformView(), plat::MouseAction::kPress, button, 1));
    ASSERT_TRUE(plat::synthesizeMouse(notes->PlatformView(), plat::MouseAction::kRelease, button, 1));
    ASSERT_TRUE(pumpUntil([&] { return thePal.GetActiveCommand() == c.command; }));
    EXPECT_TRUE(notes->GetControll(int(c.command))->IsChecked()) << "the button shows the tool chosen";

    const int undos = undo->GetUndoStackLength();
    const std::set<CMeasureChunk*> old = Events(measure);
    const CPoint at = ClientPoint(x, 0x8004);
    Click(at, 1);
    ASSERT_TRUE(pumpUntil([&] { return undo->GetUndoStackLength() == undos + 1; }));
    CVerticalEventChunk* event = nullptr;
    for (CMeasureChunk* e : Events(measure))
      if (old.count(e) == 0) event = dynamic_cast<CVerticalEventChunk*>(e);
    ASSERT_NE(event, nullptr);
    ASSERT_NE(event->GetStem(0), nullptr);
    EXPECT_EQ(event->GetStem(0)->GetType(), c.type);
    EXPECT_EQ(event->GetStem(0)->GetDuration(), c.duration);

    if (c.command == 16403) {
      // The screen as the musician sees it: the main window, the score's
      // window over it and the palettes floating beside the score.
      Capture();
      std::vector<Picture> shots(1);
      ASSERT_TRUE(shots[0].Take(app->m_pMainWnd->PlatformWindow()));
      shots.emplace_back();
      ASSERT_TRUE(shots.back().Take(view->PlatformWindow()));
      int shown = 0;
      for (int p = 0; p < CEMFPalettes::kPalettes; ++p) {
        CPaletteBar* bar = Palettes()->GetBar(p);
        Picture palette;
        if (bar == nullptr || !Palettes()->IsPaletteVisible(p) || !palette.Take(bar->GetFloatingWindow())) continue;
        EXPECT_GT(palette.Dark(), 100) << "palette " << p << " shows its pictures";
        ++shown;
        shots.push_back(palette);
      }
      EXPECT_GE(shown, 1);
      int left = 1 << 20, top = 1 << 20, right = 0, bottom = 0;
      for (const Picture& pic : shots) {
        left = std::min(left, int(pic.at.origin.x));
        top = std::min(top, int(pic.at.origin.y));
        right = std::max(right, int(pic.at.origin.x) + pic.w);
        bottom = std::max(bottom, int(pic.at.origin.y) + pic.h);
      }
      Picture main;
      main.w = right - left;
      main.h = bottom - top;
      main.px.assign(size_t(main.w) * main.h * 4, 96);
      for (const Picture& pic : shots)
        for (int y = 0; y < pic.h; ++y)
          std::copy_n(&pic.px[size_t(y) * pic.w * 4], size_t(pic.w) * 4,
                      &main.px[(size_t(int(pic.at.origin.y) - top + y) * main.w + int(pic.at.origin.x) - left) * 4]);
      plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/main-window.png", main.px.data(), main.w, main.h,
                     size_t(main.w) * 4);
    }
    ASSERT_TRUE(undo->Undo());
    view->SendMessage(kWmCommand, c.command);  // the tool off again
  }
}

TEST_F(NoteInsertion, APalettesMenuBringsAnotherPaletteInItsPlace) {
  CPaletteWindows* windows = Palettes();
  ASSERT_NE(windows, nullptr);
  ASSERT_TRUE(windows->RecyclesPalettes());
  CPaletteBar* clefs = ShownPalette(2);
  ASSERT_NE(clefs, nullptr);
  if (windows->IsPaletteVisible(4)) windows->ShowPalette(4, false);
  int left = 0, top = 0, w = 0, h = 0;
  ASSERT_TRUE(windows->GetPaletteRect(2, left, top, w, h));
  // The user chooses the dynamics palette (the menu's fifth item).
  Ticker user({[] {
    plat::Menu* menu = plat::Menu::shownPopUp();
    if (menu == nullptr) return false;
    menu->chooseItem(5);
    plat::Menu::closePopUp();
    return true;
  }});
  ASSERT_TRUE(plat::synthesizeMouse(clefs->PlatformView(), plat::MouseAction::kPress, plat::Point{5, 5}, 2));
  ASSERT_TRUE(pumpUntil([&] { return user.Done() && windows->IsPaletteVisible(4); }));
  EXPECT_FALSE(windows->IsPaletteVisible(2));
  int left4 = 0, top4 = 0;
  ASSERT_TRUE(windows->GetPaletteRect(4, left4, top4, w, h));
  EXPECT_EQ(left4, left);
  EXPECT_EQ(top4, top);
  EXPECT_EQ(thePal.GetReplaceBar(), 0u);
  EXPECT_FALSE(CPaletteBar::IsMenuOpen());
}

TEST_F(NoteInsertion, APressThatLosesTheMouseChoosesNothing) {
  CPaletteBar* notes = ShownPalette(0);
  ASSERT_NE(notes, nullptr);
  auto* button = dynamic_cast<CQZToolBoxBtn*>(notes->GetControll(16403));
  ASSERT_NE(button, nullptr);
  const plat::Point at = ButtonPoint(notes, 16403);
  ASSERT_TRUE(plat::synthesizeMouse(notes->PlatformView(), plat::MouseAction::kPress, at, 1));
  ASSERT_TRUE(pumpUntil([&] { return button->IsPressed(); }));
  // Another window takes the mouse before the release.
  view->SetCapture();
  EXPECT_FALSE(button->IsPressed());
  EXPECT_EQ(button->GetState(), int(CQZToolBoxBtn::kNormal));
  EXPECT_EQ(CWnd::GetFocus(), view) << "the keyboard is back with the score";
  CWnd::ReleaseCapture();
  ASSERT_TRUE(plat::synthesizeMouse(notes->PlatformView(), plat::MouseAction::kRelease, at, 1));
  test_support::pump();
  EXPECT_EQ(thePal.GetActiveCommand(), 0u);
  EXPECT_FALSE(notes->GetControll(16425)->GetSubToolbox()->IsOpen());
}

TEST_F(NoteInsertion, CustomNumbersAreAskedInTheirDialogs) {
  struct Case {
    const char* what;
    unsigned int command;
    int first;  // the custom value of the first number
    std::vector<std::vector<const char*>> typed;  // each try; the last ends the dialog
    UINT end;
    std::vector<int> expected;
  } cases[] = {
      {"rest of nine bars, after a zero", 16431, CEMFPalettes::kCustomRestBars, {{"0"}, {"9"}}, kIdOk, {9}},
      {"time signature 3/8, after 65/8", 16497, CEMFPalettes::kCustomTimeNum, {{"65", "8"}, {"3", "8"}}, kIdOk, {3, 8}},
      {"tuplet cancelled", 16503, CEMFPalettes::kCustomTupletFirst, {{"5", "4"}}, kIdCancel, {3, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::function<bool()>> steps;
    std::vector<int> shown;
    steps.push_back([&] {
      CPalCustomDlg* dlg = RunningDialog<CPalCustomDlg>();
      if (dlg == nullptr) return false;
      for (size_t i = 0; i < c.expected.size(); ++i) shown.push_back(int(dlg->GetDlgItemInt(CPalCustomDlg::IDC_FIRST + int(i))));
      return true;
    });
    for (size_t t = 0; t < c.typed.size(); ++t) {
      const bool last = t + 1 == c.typed.size();
      steps.push_back([&, t, last] {
        CPalCustomDlg* dlg = RunningDialog<CPalCustomDlg>();
        if (dlg == nullptr) return false;
        for (size_t i = 0; i < c.typed[t].size(); ++i) dlg->SetDlgItemText(CPalCustomDlg::IDC_FIRST + int(i), c.typed[t][i]);
        dlg->SendMessage(kWmCommand, last ? c.end : kIdOk);
        // A number out of range keeps the dialog open.
        if (!last) {
          EXPECT_NE(RunningDialog<CPalCustomDlg>(), nullptr);
        }
        return true;
      });
    }
    std::vector<int> before;
    for (size_t i = 0; i < c.expected.size(); ++i) before.push_back(thePal.GetCustom(c.first + int(i)));
    Ticker user(steps);
    view->SendMessage(kWmCommand, c.command);
    EXPECT_TRUE(user.Done());
    EXPECT_EQ(shown, before) << "the dialog opens with the present numbers";
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(thePal.GetCustom(c.first + int(i)), c.expected[i]);
    view->SendMessage(kWmCommand, c.command);  // the tool off again
  }
}

TEST_F(NoteInsertion, TheZoomToolsRightButtonZoomsOut) {
  CMeasure* measure = nullptr;
  int x = 0;
  ASSERT_TRUE(FreePlace(measure, x));
  thePal.Flags(PAL_TOOL_MODES, PAL_ZOOM_MODE);
  const double before = view->GetZoom();
  const int undos = doc->GetUndoManager()->GetUndoStackLength();
  Click(ClientPoint(x, 0x8004), 2);
  ASSERT_TRUE(pumpUntil([&] { return view->GetZoom() != before; }));
  EXPECT_NEAR(view->GetZoom(), before * 0.7071067811865475, 0.01);
  EXPECT_EQ(view->GetContext()->GetDragState(), 0);
  EXPECT_EQ(doc->GetUndoManager()->GetUndoStackLength(), undos) << "zooming changes nothing in the score";
}

TEST_F(NoteInsertion, SavingTakesThePresentToolsIntoTheDocumentsState) {
  const std::string path = std::string(ORKENNA_BINARY_DIR) + "/palette-state-save.qvf";
  ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
  view->SendMessage(kWmCommand, 16405);  // the sixteenth note
  ASSERT_EQ(thePal.GetActiveCommand(), 16405u);
  view->SendMessage(kWmCommand, 57603);  // File > Save
  const CPalSavedState* state = doc->GetPaletteState();
  EXPECT_TRUE(state->m_bValid);
  EXPECT_EQ(state->m_checked[16405 - PAL_FIRST_COMMAND], 1);
  std::remove(path.c_str());
  view->SendMessage(kWmCommand, 16405);
}

TEST_F(NoteInsertion, AZoomBandZoomsToWhatItSpans) {
  CMeasure* measure = nullptr;
  int x = 0;
  ASSERT_TRUE(FreePlace(measure, x));
  thePal.Flags(PAL_TOOL_MODES, PAL_ZOOM_MODE);
  const double before = view->GetZoom();
  const int undos = doc->GetUndoManager()->GetUndoStackLength();
  const CPoint a = ClientPoint(x, 0x8008);
  const CPoint b(a.x + 120, a.y + 60);
  Press(a, 1);
  Move(CPoint(a.x + 60, a.y + 30), 1);
  Move(b, 1);
  ASSERT_TRUE(pumpUntil([&] { return view->GetContext()->GetSelectionRect() != nullptr; }));
  EXPECT_EQ(view->GetContext()->GetDragState(), 6);
  Release(b, 1);
  ASSERT_TRUE(pumpUntil([&] { return view->GetZoom() != before; }));
  // A band of 120 x 60 pixels fills the view: the zoom grows by the smaller
  // of the two ratios.
  CRect client;
  view->GetClientRect(&client);
  const double expected = before * std::min((client.Width() - COrkenna4View::kRulerStrip) / 120.0,
                                            (client.Height() - COrkenna4View::kRulerStrip) / 60.0);
  EXPECT_NEAR(view->GetZoom(), expected, expected * 0.05);
  EXPECT_EQ(view->GetContext()->GetDragState(), 0);
  EXPECT_EQ(view->GetContext()->GetSelectionRect(), nullptr) << "the band is gone";
  EXPECT_EQ(doc->GetUndoManager()->GetUndoStackLength(), undos);
}

TEST_F(NoteInsertion, ABandDraggedOutOfTheViewScrollsIt) {
  CMeasure* measure = nullptr;
  int x = 0;
  ASSERT_TRUE(FreePlace(measure, x));
  thePal.Flags(PAL_TOOL_MODES, PAL_ZOOM_MODE);
  const CPoint start = view->GetScrollPosition();
  CRect client;
  view->GetClientRect(&client);
  const CPoint a = ClientPoint(x, 0x8004);
  Press(a, 1);
  // Below the window: the view scrolls down while the button is
  // held, and stops when it is released.
  Move(CPoint(a.x, client.bottom + 30), 1);
  ASSERT_GT(view->GetScrollLimit2(SB_VERT), start.y + 40);
  ASSERT_TRUE(pumpUntil([&] { return view->GetScrollPosition().y > start.y + 40; }));
  EXPECT_EQ(view->GetScrollPosition().x, start.x);
  Release(CPoint(a.x, client.bottom + 30), 1);
  test_support::pump();
  const CPoint stopped = view->GetScrollPosition();
  test_support::pump();
  EXPECT_EQ(view->GetScrollPosition(), stopped);
}

TEST_F(NoteInsertion, TheVoiceToolMovesASymbolToTheChosenVoice) {
  CMeasure* measure = nullptr;
  int x = 0;
  ASSERT_TRUE(FreePlace(measure, x));
  CStemChunk* stem = InsertQuarter(measure, x, 0x8004);
  ASSERT_NE(stem, nullptr);
  ASSERT_EQ(stem->GetVoice(), 0);
  CUndoManager* undo = doc->GetUndoManager();
  const int undos = undo->GetUndoStackLength();
  thePal.Flags(PAL_TOOL_MODES, PAL_VOICE_MODE);
  view->GetContext()->SetVoice(3);
  Click(ClientPointOf(stem), 1);
  ASSERT_TRUE(pumpUntil([&] { return undo->GetUndoStackLength() == undos + 1; }));
  EXPECT_EQ(stem->GetVoice(), 2);
  EXPECT_EQ(undo->GetContentsList(57643).front(), 44095u);
  ASSERT_TRUE(undo->Undo());
  EXPECT_EQ(stem->GetVoice(), 0);
}

TEST_F(NoteInsertion, BarSymbolsClickedIntoABarAreOneUndoStepEach) {
  struct Case {
    const char* what;
    unsigned int command;
    int bar;
    bool inserted;
  } cases[] = {
      {"repeat of the bar before", 16473, 1, true},
      {"no repeat in the first bar", 16473, 0, false},
      {"rest of several bars", 16431, 1, true},
  };
  CMeasure* first = nullptr;
  int free = 0;
  ASSERT_TRUE(FreePlace(first, free));
  CScore* score = view->GetScore();
  CUndoManager* undo = doc->GetUndoManager();
  const std::vector<char> before = ScoreBytes(score);
  CQVFStaff* staff = view->GetContext()->GetSystem()->GetStaffOfNum(0);
  ASSERT_GE(staff->GetNumMeasures(), 2);
  thePal.SetCustom(CEMFPalettes::kCustomRestBars, 6);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CMeasure* measure = view->GetContext()->GetSystem()->GetStaffOfNum(0)->GetMeasureOfNum(unsigned(c.bar));
    const int x = MiddleOfBar(c.bar);
    {
      // The rest of several bars asks its count first: the present one.
      Ticker user({[] {
        CPalCustomDlg* dlg = RunningDialog<CPalCustomDlg>();
        if (dlg == nullptr) return false;
        dlg->SendMessage(kWmCommand, kIdOk);
        return true;
      }});
      view->SendMessage(kWmCommand, c.command);
    }
    ASSERT_EQ(thePal.GetActiveCommand(), c.command);
    const int undos = undo->GetUndoStackLength();
    Click(ClientPoint(x, 0x8004), 1);
    test_support::pump();
    if (!c.inserted) {
      EXPECT_EQ(undo->GetUndoStackLength(), undos);
      EXPECT_FALSE(measure->IsRepeatLastMeasure());
    } else {
      ASSERT_TRUE(pumpUntil([&] { return undo->GetUndoStackLength() == undos + 1; }));
      if (c.command == 16473) {
        EXPECT_TRUE(measure->IsRepeatLastMeasure());
      } else {
        EXPECT_EQ(measure->GetSystem()->GetMultiRest(), 6);
      }
      ASSERT_TRUE(undo->Undo());
      EXPECT_TRUE(ScoreBytes(score) == before) << "undo gives the score back byte for byte";
    }
    view->SendMessage(kWmCommand, c.command);  // the tool off again
  }
}

TEST_F(NoteInsertion, APedalLineIsDraggedAlongTheStaff) {
  CMeasure* measure = nullptr;
  int x = 0;
  ASSERT_TRUE(FreePlace(measure, x));
  CScore* score = view->GetScore();
  CUndoManager* undo = doc->GetUndoManager();
  const std::vector<char> before = ScoreBytes(score);
  view->SendMessage(kWmCommand, 16535);
  ASSERT_EQ(thePal.GetActiveCommand(), 16535u);
  const int undos = undo->GetUndoStackLength();
  const CPoint a = ClientPoint(MiddleOfBar(0) - 40, 0x8000 - 6);
  const CPoint b = ClientPoint(MiddleOfBar(1), 0x8000 - 6);
  Press(a, 1);
  Move(CPoint((a.x + b.x) / 2, a.y), 1);
  Move(b, 1);
  ASSERT_TRUE(pumpUntil([&] { return view->GetContext()->GetDragState() == 5; }));
  EXPECT_EQ(undo->GetUndoStackLength(), undos) << "the press inserts nothing";
  Release(b, 1);
  ASSERT_TRUE(pumpUntil([&] { return undo->GetUndoStackLength() == undos + 1; }));
  EXPECT_EQ(undo->GetContentsList(57643).front(), 44131u);
  EXPECT_NE(measure->GetFirstChunk(CLongPedalChunk::kType), nullptr) << "the line starts in the first bar";
  EXPECT_EQ(view->GetContext()->GetDragState(), 0);
  EXPECT_EQ(view->GetContext()->GetSelectionRect(), nullptr);
  ASSERT_TRUE(undo->Undo());
  EXPECT_TRUE(ScoreBytes(score) == before);
  view->SendMessage(kWmCommand, 16535);
}

TEST_F(NoteInsertion, HiddenSymbolsModeTogglesASymbolOncePerClick) {
  CMeasure* measure = nullptr;
  int x = 0;
  ASSERT_TRUE(FreePlace(measure, x));
  CStemChunk* stem = InsertQuarter(measure, x, 0x8004);
  ASSERT_NE(stem, nullptr);
  ASSERT_FALSE(stem->IsHidden());
  ASSERT_EQ(thePal.GetActiveCommand(), 0u);
  thePal.Flags(PAL_TOOL_MODES | PAL_HIDDEN_SYMBOLS, PAL_INSERT_MODE | PAL_HIDDEN_SYMBOLS);
  CUndoManager* undo = doc->GetUndoManager();
  // Either button turns the hidden state over once. Without a command the
  // window's right button opens the context menu instead, so the right
  // button's click goes to the controller itself.
  for (int button : {2, 1}) {
    SCOPED_TRACE(button);
    const bool was = stem->IsHidden();
    const int undos = undo->GetUndoStackLength();
    if (button == 2) {
      const CPoint at = view->ToDocument(ClientPointOf(stem));
      view->GetContext()->RButtonClick(at, 0x2);
      view->GetContext()->RButtonUp(at);
    } else {
      Click(ClientPointOf(stem), button);
    }
    ASSERT_TRUE(pumpUntil([&] { return undo->GetUndoStackLength() > undos; }));
    test_support::pump();
    EXPECT_EQ(undo->GetUndoStackLength(), undos + 1);
    EXPECT_NE(stem->IsHidden(), was);
  }
}

TEST_F(NoteInsertion, TheNotePreviewFollowsThePointerOverTheStaff) {
  CMeasure* measure = nullptr;
  int x = 0;
  ASSERT_TRUE(FreePlace(measure, x));
  CScoreContext* ctx = view->GetContext();
  const CPoint at = ClientPoint(x, 0x8006);
  const Shot empty = Capture();
  Move(at, 0);
  test_support::pump();
  EXPECT_FALSE(ctx->IsShadowNoteVisible()) << "no preview without a note value";
  view->SendMessage(kWmCommand, 16403);
  Move(CPoint(at.x + 1, at.y), 0);
  ASSERT_TRUE(pumpUntil([&] { return ctx->IsShadowNoteVisible(); }));
  EXPECT_EQ(ctx->GetShadowNotePitch() & 0xFFFF, 0x8006);
  const Shot shown = Capture();
  EXPECT_GT(Changed(empty, shown, at, 8), 10) << "the preview is drawn";
  plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/note-preview.png", shown.px.data(), shown.w, shown.h,
                 size_t(shown.w) * 4);
  // The pointer leaves the view: the preview goes.
  ctx->MouseLeave();
  EXPECT_FALSE(ctx->IsShadowNoteVisible());
  const Shot gone = Capture();
  EXPECT_EQ(Changed(empty, gone, at, 8), 0);
  view->SendMessage(kWmCommand, 16403);
}

TEST_F(NoteInsertion, TheNudgeToolDragsAStemEnd) {
  CMeasure* measure = nullptr;
  int x = 0;
  ASSERT_TRUE(FreePlace(measure, x));
  CScore* score = view->GetScore();
  CStemChunk* stem = InsertQuarter(measure, x, 0x8002);
  ASSERT_NE(stem, nullptr);
  ASSERT_FALSE(stem->IsInverted());
  const std::vector<char> before = ScoreBytes(score);
  const int height = stem->GetHeight();
  thePal.Flags(PAL_TOOL_MODES, PAL_NUDGE_MODE);
  // The paint shows the current staff's shape points.
  Capture();
  CQVFStaff* staff = view->GetContext()->GetSystem()->GetStaffOfNum(0);
  CEditShapePoint* end = nullptr;
  for (int index : staff->GetEditShapePoints())
    if (CEditShapePoint* point = staff->GetEditShapePointPool()->GetAt(index); point != nullptr && point->GetOwner() == stem)
      end = point;
  ASSERT_NE(end, nullptr) << "the stem's end is a shape point";
  const CPoint scroll = view->GetScrollPosition();
  const CPoint a(end->GetScreenX() - scroll.x + COrkenna4View::kRulerStrip,
                 end->GetScreenY() - scroll.y + COrkenna4View::kRulerStrip);
  CUndoManager* undo = doc->GetUndoManager();
  const int undos = undo->GetUndoStackLength();
  Press(a, 1);
  ASSERT_TRUE(pumpUntil([&] { return view->GetContext()->GetDragState() == 8; }));
  // Three staff steps higher, in two moves: one undo step.
  const int step = ClientPoint(x, 0x8004).y - ClientPoint(x, 0x8005).y;
  Move(CPoint(a.x, a.y - step), 1);
  Move(CPoint(a.x, a.y - 3 * step), 1);
  Release(CPoint(a.x, a.y - 3 * step), 1);
  ASSERT_TRUE(pumpUntil([&] { return undo->GetUndoStackLength() == undos + 1; }));
  EXPECT_EQ(view->GetContext()->GetDragState(), 0);
  EXPECT_EQ(undo->GetContentsList(57643).front(), 44090u);
  EXPECT_GT(stem->GetHeight(), height) << "the stem is longer";
  ASSERT_TRUE(undo->Undo());
  EXPECT_EQ(stem->GetHeight(), height);
  EXPECT_TRUE(ScoreBytes(score) == before);
}
