// The event dialogs: the dialog over one event (its rows, its height, what
// OK, Cancel and Delete do to the model and its undo) and the dialog that
// asks for the kind of a new event (the kinds offered for the allowed kind
// bits, the controllers and meta types offered, and what OK answers). The
// rows of a time signature are kept as midi-event-dialog.png in the build
// folder.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/windows/CEdit.h"
#include "midi-ui/CMidiEventDialog.h"
#include "midi/model/CMidiMetaSMPTE.h"
#include "midi/model/CMidiPitchBend.h"
#include "midi/model/CMidiTimeSignature.h"
#include "midi/model/tests/MidiTestSupport.h"
#include "operations/CScoreOperator.h"
#include "operations/CUndoManager.h"
#include "platform/events/EventLoop.h"
#include "platform/files/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Application.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);

// A document whose model records its changes on an operator with undo.
class OperatedDocument : public TestMidiDocument {
 public:
  CScoreOperator* GetOperator() override { return m_pOperator; }
  CScoreOperator* m_pOperator = nullptr;
};

// A model of one 4/4 bar with a pitch bend of 100 at beat 2.
struct EventScore {
  EventScore() : op(&document, &undo, &document.m_Generator) {
    document.m_pMidi = &midi;
    document.m_pOperator = &op;
    midi.CreateMidi(&document);
    part = midi.InsertNewPart(0);
    part->AppendNewSystem(true);
    bend = new CMidiPitchBend(midi.GenID());
    bend->SetTimes(120, 120);
    bend->InsertSelfToMeasure(Measure());
    op.BeginOperation(0);
    bend->OpChangeBend(&op, 100);
    op.FinishOperation();
    steps = undo.GetUndoStackLength();
  }
  ~EventScore() { midi.ClearMidi(); }
  CMidiMeasure* Measure() { return part->GetTempoTrack()->GetMeasureAtPos(0); }

  OperatedDocument document;
  CUndoManager undo;
  CScoreOperator op;
  CMidi midi;
  CMidiPart* part = nullptr;
  CMidiPitchBend* bend = nullptr;
  int steps = 0;  // undo steps of the setting up
};

// Steps run on the main loop while the dialog's modal loop holds it: each
// tick runs the next step once it finds what it waits for.
class Steps {
 public:
  explicit Steps(std::vector<std::function<bool()>> steps) : m_steps(std::move(steps)) {
    m_timer = plat::EventLoop::main()->installTimer(0.05, 0.05, &Steps::Tick, this);
  }
  ~Steps() { plat::EventLoop::removeTimer(m_timer); }
  bool Done() const { return m_next == m_steps.size(); }

 private:
  static void Tick(plat::EventLoopTimerRef, void* data) {
    auto* self = static_cast<Steps*>(data);
    if (!self->Done() && self->m_steps[self->m_next]()) ++self->m_next;
  }
  std::vector<std::function<bool()>> m_steps;
  size_t m_next = 0;
  plat::EventLoopTimerRef m_timer;
};

bool Shown(CDialog& dialog) {
  return dialog.PlatformWindow() != nullptr && dialog.PlatformWindow()->isVisible();
}

bool Click(CDialog& dialog, int id) {
  CWnd* button = dialog.GetDlgItem(id);
  return button != nullptr && plat::clickControl(button->PlatformView());
}

std::vector<std::string> Items(CComboBox& combo) {
  std::vector<std::string> items;
  for (int i = 0; i < combo.GetCount(); ++i) {
    CString text;
    combo.GetLBText(i, text);
    items.push_back(text.GetString());
  }
  return items;
}

std::string Name(UINT id) {
  CString text;
  text.LoadString(id);
  return text.GetString();
}

class MidiEventDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
  }
};

}  // namespace

// Rows 1 to 4 always show; each value past the fourth adds its row's
// height. Editors stand over the places of their rows and take their
// names; Delete shows only when asked for.
TEST_F(MidiEventDialogTest, TheDialogShowsARowPerValueAndGrowsPastTheFourth) {
  EventScore score;
  auto* signature = new CMidiTimeSignature(score.midi.GenID());
  signature->InsertSelfToMeasure(score.Measure());
  auto* smpte = new CMidiMetaSMPTE(score.midi.GenID());
  smpte->InsertSelfToMeasure(score.Measure());
  struct Case {
    CMidiTrackEvent* event;
    bool showDelete;
    int shownRows;  // rows 1 to 9 the height leaves room for
  } cases[] = {{score.bend, true, 5}, {signature, false, 8}, {smpte, false, 9}};
  int heightOfFive = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event->GetParamString(0, MIDI_TIME_DISPLAY).GetString());
    ASSERT_EQ(c.event->GetParamCount(), c.shownRows + 1);
    CMidiEventDialog dialog(c.event, nullptr, c.showDelete);
    ASSERT_TRUE(dialog.Create(CMidiEventDialog::IDD));
    CString caption;
    dialog.GetWindowTextA(caption);
    EXPECT_EQ(caption, c.event->GetParamString(0, MIDI_TIME_DISPLAY));
    CRect window;
    dialog.GetWindowRect(&window);
    CRect rowFour, rowFive;
    dialog.m_Places[3].GetWindowRect(&rowFour);
    dialog.m_Places[4].GetWindowRect(&rowFive);
    const int rowPitch = rowFive.top - rowFour.top;
    if (heightOfFive == 0)
      heightOfFive = window.Height();
    else
      EXPECT_EQ(window.Height() - heightOfFive, (c.shownRows - 5) * rowPitch);
    // Every value below the tenth has its slot; the editors stand in their
    // rows and the rows take the values' names.
    int editors = 0;
    for (int i = 1; i <= c.shownRows; ++i) {
      CWnd* editor = dialog.m_editors[static_cast<size_t>(i)];
      if (editor == nullptr) continue;
      ++editors;
      CRect place, at;
      dialog.m_Places[i - 1].GetWindowRect(&place);
      editor->GetWindowRect(&at);
      EXPECT_LE(std::abs(at.top - place.top), 3) << "row " << i;
      EXPECT_EQ(at.left, place.left) << "row " << i;
      CString label;
      dialog.m_Labels[i - 1].GetWindowTextA(label);
      EXPECT_EQ(label, c.event->GetParamName(i)) << "row " << i;
    }
    EXPECT_GE(editors, 2) << "at least the channel or time and a value";
    EXPECT_EQ(dialog.m_Delete.IsWindowVisible() != FALSE, c.showDelete);
    if (c.event == signature) {
      dialog.ShowWindow(SW_SHOW);
      std::vector<uint8_t> px;
      int w = 0, h = 0;
      ASSERT_TRUE(test_support::pumpUntil([&] { return dialog.PlatformWindow()->contentView()->capture(&px, &w, &h); }));
      EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/midi-event-dialog.png", px.data(), w, h,
                                 size_t(w) * 4));
    }
    dialog.DestroyWindow();
  }
}

// The bend's value typed into its row, then a button clicked: OK applies
// it as one undo step (and records nothing without a change); Cancel and
// Delete leave the event as it was (Delete only answers, the caller
// deletes).
TEST_F(MidiEventDialogTest, OKAppliesTheRowsAsOneStepAndCancelAndDeleteChangeNothing) {
  const UINT kBendEditor = CMidiEventDialog::kFirstEditorID + 5;
  struct Case {
    const char* typed;  // null: nothing typed
    int button;
    int answer;
    int bend;
    int steps;
  } cases[] = {
      {"-300", IDOK, IDOK, -300, 1},
      {nullptr, IDOK, IDOK, 100, 0},
      {"-300", IDCANCEL, IDCANCEL, 100, 0},
      {"-300", CMidiEventDialog::IDC_DELETE, CMidiEventDialog::IDC_DELETE, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed ? c.typed : "nothing") + " then " + std::to_string(c.button));
    EventScore score;
    CMidiEventDialog dialog(score.bend, nullptr, true);
    Steps user({[&] {
                  if (!Shown(dialog)) return false;
                  if (c.typed != nullptr) dialog.GetDlgItem(kBendEditor)->SetWindowText(c.typed);
                  return true;
                },
                [&] { return Click(dialog, c.button); }});
    EXPECT_EQ(dialog.DoModal(), c.answer);
    EXPECT_TRUE(user.Done());
    EXPECT_EQ(score.bend->GetBend(), c.bend);
    EXPECT_EQ(score.undo.GetUndoStackLength() - score.steps, c.steps);
    EXPECT_EQ(score.op.GetDepth(), 0);
    EXPECT_EQ(dialog.m_editors.size(), 0u) << "the editors go with the dialog's end";
    if (c.steps == 0) continue;
    score.undo.Undo();
    EXPECT_EQ(score.bend->GetBend(), 100);
  }
}

// The kinds offered follow the allowed kind bits; a controller offers the
// named controllers, a meta event the named meta types (only tempo and time
// signature on a score's tempo track); a kind without sub-kinds turns the
// second list off and OK answers sub-kind 0.
TEST_F(MidiEventDialogTest, TheNewEventDialogOffersTheAllowedKindsAndTheirSubKinds) {
  const std::string note = Name(20484), controller = Name(20487), sysEx = Name(20491), program = Name(20488),
                    keyPressure = Name(20486), channelPressure = Name(20489), bend = Name(20490), meta = Name(20492);
  struct Case {
    unsigned allowed;
    int preset;
    bool score, metaOnly;
    std::vector<std::string> kinds;
    int selected;
    size_t subKinds;  // entries of the second list
    int okKind, okSubKind;
  } cases[] = {
      {0x7FFF, 0x90, false, false,
       {note, controller, sysEx, sysEx, program, keyPressure, channelPressure, bend, meta}, 0, 0, 0x90, 0},
      {0x7FFF, 0xC0, false, false,
       {note, controller, sysEx, sysEx, program, keyPressure, channelPressure, bend, meta}, 4, 0, 0xC0, 0},
      {0x004, 0x90, false, false, {controller}, 0, 0, 0xB0, 0},
      {0x008, 0x90, true, true, {meta}, 0, 2, 0xFF, 0x51},
      {0x008, 0x90, false, false, {meta}, 0, 17, 0xFF, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("allowed " + std::to_string(c.allowed) + " preset " + std::to_string(c.preset));
    CNewEventDialog dialog(nullptr);
    dialog.m_nAllowedKinds = c.allowed;
    dialog.m_nKind = c.preset;
    dialog.m_bScore = c.score;
    dialog.m_bMetaOnly = c.metaOnly;
    bool subKindsOn = false;
    std::vector<std::string> kinds, subKinds;
    int selected = -1;
    Steps user({[&] {
                  if (!Shown(dialog)) return false;
                  kinds = Items(dialog.m_KindList);
                  selected = dialog.m_KindList.GetCurSel();
                  subKinds = Items(dialog.m_SubKindList);
                  subKindsOn = dialog.m_SubKindList.IsWindowEnabled() != FALSE;
                  return true;
                },
                [&] { return Click(dialog, IDOK); }});
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(user.Done());
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(selected, c.selected);
    const bool controllers = c.okKind == 0xB0;
    if (controllers) {
      // Controller 3 and the others without a name of their own stay out.
      EXPECT_GT(subKinds.size(), 20u);
      EXPECT_EQ(subKinds.front(), Name(20580));
      for (const std::string& name : subKinds) EXPECT_NE(name, Name(20583));
    } else {
      EXPECT_EQ(subKinds.size(), c.subKinds);
    }
    EXPECT_EQ(subKindsOn, controllers || c.okKind == 0xFF);
    EXPECT_EQ(dialog.m_nKind, c.okKind);
    EXPECT_EQ(dialog.m_nSubKind, c.okSubKind);
  }
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
