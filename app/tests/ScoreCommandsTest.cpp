// The score window's notation, voice, lane and page-view-mode commands in
// the running application, on the bundled sample score: the accelerator
// keys edit the selected stems as one undo step each (undone byte for
// byte), flip stems with nothing selected turns the stems of new notes, the
// voice commands set the change-voice tool's voice, the colour mode and
// the staff names, and the view modes re-place the pages, the long view in
// a split window with the magnifier in place of the image pane.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstdio>
#include <string>
#include <vector>

#include "app/CEMFSplitter.h"
#include "app/CMainFrame.h"
#include "app/COrkenna4Doc.h"
#include "app/COrkenna4View.h"
#include "app/tests/ModalSteps.h"
#include "app/tests/RunningApplication.h"
#include "app/tests/ScoreWindowSteps.h"
#include "editing/CScoreContext.h"
#include "editing/CZoomWnd.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CStatusBarMac.h"
#include "framework/windows/Win32Windows.h"
#include "operations/CUndoManager.h"
#include "platform/graphics/Image.h"
#include "platform/menus/Menu.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Alert.h"
#include "platform/windows/FileChooser.h"
#include "platform/windows/View.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "services/CGProperties.h"
#include "ui/CSummaryAfterRecogDlg.h"

using test_support::pumpUntil;

namespace {

const UINT kWmCommand = 0x0111, kWmKeyDown = 0x0100;

// What an update handler set.
class ScoreCommands : public SampleScoreWindow {
 protected:
  void SetUp() override {
    SampleScoreWindow::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ctx->SetCurrentPosition(0, 0, 0);
    ASSERT_TRUE(ctx->Validate());
    m_voiceDisplay = g_Properties->GetHiddenPropertyValue_dword(160);
  }
  void TearDown() override {
    if (plat::Menu::shownPopUp() != nullptr) plat::Menu::closePopUp();
    if (!IsSkipped() && g_Properties.GetOwner() != nullptr)
      g_Properties->SetHiddenPropertyValue_dword(160, m_voiceDisplay);
    SampleScoreWindow::TearDown();
  }
  void Key(UINT vk) { view->SendMessage(kWmKeyDown, vk, 0); }
  // The first stems of a staff, in order.
  std::vector<CStemChunk*> Stems(size_t n, int staff = 0) {
    std::vector<CStemChunk*> stems;
    for (CMeasure* m = grid->GetStaffRef(staff)->GetMeasure(0); m != nullptr && stems.size() < n; m = m->GetNextMeasure())
      for (CMeasureChunk* c = m->GetFirstChunk(CVerticalEventChunk::kType); c != nullptr && stems.size() < n;
           c = m->GetNextChunk(c, CVerticalEventChunk::kType))
        if (auto* s = dynamic_cast<CStemChunk*>(static_cast<CVerticalEventChunk*>(c)->GetStem(0))) stems.push_back(s);
    return stems;
  }

  DWORD m_voiceDisplay = 0;
};

}  // namespace

// Each notation key on the first two stems, selected: one undo step that
// changes the score (the stem commands clear the selection), and the
// window's undo gives the score back byte for byte.
TEST_F(ScoreCommands, NotationKeysEditTheSelectedStemsAsOneStep) {
  struct Case {
    UINT key;
    const char* name;
    bool staccatoFirst;  // the stems get a staccato first (the key removes it)
    bool clearsSelection;
    int staff;  // the bass staff's first two eighths share a beam
  };
  const Case cases[] = {
      {'G', "delete articulations", true, false, 0},
      {'S', "flip stems", false, true, 0},
      {'F', "half beam direction", false, true, 0},
      {'B', "beam notes (unbeams)", false, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case on the sample opened anew.
    if (&c != &cases[0]) {
      ReopenSample();
      ASSERT_FALSE(HasFatalFailure());
      ctx->SetCurrentPosition(0, 0, 0);
      ASSERT_TRUE(ctx->Validate());
    }
    std::vector<CStemChunk*> stems = Stems(2, c.staff);
    ASSERT_EQ(stems.size(), 2u);
    if (c.staff == 1) {
      ASSERT_NE(stems[0]->GetBeam(), nullptr);
      ASSERT_EQ(stems[0]->GetBeam(), stems[1]->GetBeam());
    }
    stems[0]->Select();
    stems[1]->Select();
    if (c.staccatoFirst) {
      ctx->AddStemArticulation(stems[0], 16434, true);
      ASSERT_NE(stems[1]->GetArticulation().Get(0), 0);
    }
    const std::vector<char> before = ScoreBytes(score);
    const int steps = Steps();
    Key(c.key);
    // The accelerator's command is posted: it has run when its step is there.
    EXPECT_TRUE(pumpUntil([&] { return Steps() == steps + 1; }));
    EXPECT_FALSE(ScoreBytes(score) == before) << "the score changed";
    stems = Stems(2, c.staff);
    if (c.clearsSelection) {
      EXPECT_FALSE(stems[0]->IsSelected() || stems[1]->IsSelected()) << "the selection is cleared";
    }
    if (c.staff == 1) {
      EXPECT_EQ(stems[0]->GetBeam(), nullptr);
      // The two, selected again, are beamed anew; that too clears the
      // selection, and its own undo step takes the beam off again.
      stems[0]->Select();
      stems[1]->Select();
      Key(c.key);
      EXPECT_TRUE(pumpUntil([&] { return Steps() == steps + 2; }));
      stems = Stems(2, c.staff);
      EXPECT_NE(stems[0]->GetBeam(), nullptr);
      EXPECT_EQ(stems[0]->GetBeam(), stems[1]->GetBeam());
      EXPECT_FALSE(stems[0]->IsSelected() || stems[1]->IsSelected()) << "the selection is cleared";
      view->SendMessage(kWmCommand, ID_EDIT_UNDO, 0);
      EXPECT_EQ(Stems(2, c.staff)[0]->GetBeam(), nullptr);
    }
    if (c.staccatoFirst) {
      EXPECT_EQ(stems[1]->GetArticulation().Get(0), 0);
    }
    view->SendMessage(kWmCommand, ID_EDIT_UNDO, 0);
    EXPECT_TRUE(ScoreBytes(score) == before) << "undo gives the score back byte for byte";
  }
}

// Flip stems with nothing selected changes nothing in the score and no
// undo step is made: the stems of the notes put in next turn instead, and
// turn back the second time.
TEST_F(ScoreCommands, FlipStemsWithNothingSelectedTurnsTheStemsOfNewNotes) {
  grid->ClearSelection();
  const std::vector<char> before = ScoreBytes(score);
  const uint32_t stems = thePal.GetFlags() & (PAL_STEMS_REVERSED | PAL_STEM_DOWN_CURSOR);
  const int steps = Steps();
  Key('S');
  EXPECT_TRUE(pumpUntil([&] {
    return (thePal.GetFlags() & (PAL_STEMS_REVERSED | PAL_STEM_DOWN_CURSOR)) ==
           (~stems & (PAL_STEMS_REVERSED | PAL_STEM_DOWN_CURSOR));
  }));
  EXPECT_TRUE(ScoreBytes(score) == before);
  EXPECT_LE(Steps(), steps + 1);
  view->SendMessage(kWmCommand, COrkenna4View::ID_FLIP_STEMS, 0);
  EXPECT_EQ(thePal.GetFlags() & (PAL_STEMS_REVERSED | PAL_STEM_DOWN_CURSOR), stems);
}

// The voice commands: the voice the change-voice tool gives and the main
// frame's voice button follow the voice menu; the colour commands set the
// two low bits of hidden preference 160 and keep the others, the voice-mode
// command switches between off and by voice; the staff-name commands set
// document preference 8240 and mark the document modified.
TEST_F(ScoreCommands, VoiceCommandsSetTheVoiceTheColoursAndTheStaffNames) {
  auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
  ASSERT_NE(frame, nullptr);
  for (UINT id = 300; id <= 303; ++id) {
    view->SendMessage(kWmCommand, id, 0);
    EXPECT_EQ(ctx->GetVoice(), int(id) - 299);
    EXPECT_EQ(frame->GetVoiceMode(), int(id) - 299);
  }

  // The voice button: voice-number mode, and the voice menu whose item the
  // user picks (Voice 2, the menu's third item).
  thePal.Flags(PAL_TOOL_MODES, PAL_INSERT_MODE);
  // The voice button is offered while notes are coloured by voice.
  g_Properties->SetHiddenPropertyValue_dword(160, 1);
  EXPECT_TRUE(Update(COrkenna4View::ID_VOICE_NUM).enabled);
  bool shown = false, marked = false;
  // Each voice's item shows a square of the voice's colour inside a black
  // line; "All Voices" shows none.
  const DWORD voiceColours[] = {0x0000CC, 0x00CC00, 0xCC0000, 0x123456};
  for (int v = 0; v < 4; ++v) g_Properties->SetPropertyValue_dword(UINT(1554 + v), voiceColours[v]);
  std::vector<std::string> icons;
  Ticker user({[&] {
    plat::Menu* menu = plat::Menu::shownPopUp();
    if (menu == nullptr) return false;
    shown = true;
    for (uint16_t item = 1; item <= 5; ++item) {
      int w = 0, h = 0;
      const std::vector<uint8_t>& px = menu->itemIcon(item, &w, &h);
      if (px.empty()) {
        icons.push_back("none");
        continue;
      }
      auto at = [&](int x, int y) {
        const uint8_t* p = &px[(size_t(y) * w + x) * 4];
        char text[16];
        std::snprintf(text, sizeof text, "%02X%02X%02X", p[0], p[1], p[2]);
        return std::string(text);
      };
      icons.push_back(std::to_string(w) + "x" + std::to_string(h) + " " + at(0, 0) + " " + at(15, 8) + " " + at(1, 1) +
                      " " + at(8, 8) + " " + at(14, 14));
    }
    marked = menu->itemMark(5) && !menu->itemMark(3);  // voice 4 is the current one
    menu->chooseItem(3);
    plat::Menu::closePopUp();
    return true;
  }});
  view->SendMessage(kWmCommand, COrkenna4View::ID_VOICE_NUM, 0);
  EXPECT_TRUE(pumpUntil([&] { return ctx->GetVoice() == 2; }));
  EXPECT_TRUE(shown);
  EXPECT_TRUE(marked) << "the current voice is marked in the menu";
  // Red, green and blue of each colour (the low byte red).
  EXPECT_EQ(icons, (std::vector<std::string>{"none", "16x16 000000 000000 CC0000 CC0000 CC0000",
                                             "16x16 000000 000000 00CC00 00CC00 00CC00",
                                             "16x16 000000 000000 0000CC 0000CC 0000CC",
                                             "16x16 000000 000000 563412 563412 563412"}));
  EXPECT_TRUE(thePal.IsSet(PAL_VOICE_MODE));
  EXPECT_TRUE(Update(COrkenna4View::ID_VOICE_NUM).checked);

  g_Properties->SetHiddenPropertyValue_dword(160, 0x40);
  struct Colour {
    UINT command;
    DWORD value;
    bool coloured;
  };
  const Colour colours[] = {{116, 0x41, true}, {117, 0x42, true}, {115, 0x40, false},
                            {33189, 0x41, true}, {33189, 0x40, false}};
  for (const Colour& c : colours) {
    SCOPED_TRACE(c.command);
    view->SendMessage(kWmCommand, c.command, 0);
    EXPECT_EQ(g_Properties->GetHiddenPropertyValue_dword(160), c.value);
    EXPECT_EQ(frame->IsVoiceColored(), c.coloured);
    for (UINT id = 115; id <= 117; ++id) EXPECT_EQ(Update(id).checked, id - 115 == (c.value & 3)) << id;
  }
  EXPECT_FALSE(Update(COrkenna4View::ID_VOICE_NUM).enabled) << "voice numbers only with colours by voice";

  const int names[] = {0, 1, 2, 4, 5, 3};
  for (UINT id = 63580; id <= 63585; ++id) {
    SCOPED_TRACE(id);
    doc->SetModifiedFlag(FALSE);
    view->SendMessage(kWmCommand, id, 0);
    EXPECT_EQ(doc->GetPropertyValue_int(8240), names[id - 63580]);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(Update(id).checked);
    EXPECT_FALSE(Update(id == 63580 ? 63581 : 63580).checked);
  }
}

// A palette command's item is checked while the command is checked and
// enabled; the lyrics command is disabled while lyrics are hidden, whatever
// its state.
TEST_F(ScoreCommands, PaletteItemsFollowTheCommandStateAndHiddenLyrics) {
  thePal.UncheckAll(true);
  thePal.UpdateCommandsState(16404);
  CommandState on = Update(16404), off = Update(16405);
  EXPECT_TRUE(on.checked && on.enabled);
  EXPECT_FALSE(off.checked);
  const int lyrics = doc->GetPropertyValue_int(8247);
  doc->SetPropertyValue_int(8247, 0);
  const bool enabled = Update(16530).enabled;
  doc->SetPropertyValue_int(8247, 1);
  EXPECT_FALSE(Update(16530).enabled);
  doc->SetPropertyValue_int(8247, lyrics);
  EXPECT_EQ(Update(16530).enabled, enabled);
}

// The lanes: the velocity lane command shows the velocity lane in front of
// the score, the tempo lane command swaps it for the tempo lane; the mode
// commands set how the lane shows, and a hidden lane is not reported as
// shown.
TEST_F(ScoreCommands, LaneCommandsShowTheVelocityAndTempoLanes) {
  view->SendMessage(kWmCommand, COrkenna4View::ID_GRCT_VELOCITY, 0);
  EXPECT_TRUE(ctx->GrCtIsVelocity());
  EXPECT_EQ(ctx->GrCtGetMode(), 3);
  EXPECT_TRUE(ctx->ShowsVelocityControllers());
  EXPECT_TRUE(Update(COrkenna4View::ID_GRCT_VELOCITY).checked);
  view->SendMessage(kWmCommand, COrkenna4View::ID_GRCT_TEMPO, 0);
  EXPECT_TRUE(ctx->GrCtIsTempo());
  EXPECT_TRUE(ctx->ShowsTempoController());
  EXPECT_FALSE(ctx->ShowsVelocityControllers());
  view->SendMessage(kWmCommand, 32981, 0);
  EXPECT_EQ(ctx->GrCtGetMode(), 1);
  EXPECT_TRUE(Update(32981).checked);
  view->SendMessage(kWmCommand, 32980, 0);
  EXPECT_FALSE(Update(COrkenna4View::ID_GRCT_TEMPO).checked);
  EXPECT_FALSE(ctx->ShowsTempoController()) << "the update handler stores what is shown";
}

namespace {

class ScoreViewModes : public SplitSampleWindow {
 protected:
  void TearDown() override {
    if (!IsSkipped() && theZoomWnd.Exist() && theZoomWnd.IsActive())
      score->SendMessage(WM_COMMAND, CZoomWnd::ID_ZOOMWND_TOGGLE, 0);
    SplitSampleWindow::TearDown();
  }
  int ViewMode() { return doc->GetScore()->GetViewMode(); }
  int StatusMode() {
    CStatusBarMac* bar = frame->m_pStatusBarMac;
    return bar != nullptr ? bar->m_nViewMode : -1;
  }
};

}  // namespace

// Each view-mode command sets the score's mode and the status bar's
// pressed button. The long view in the split window opens the magnifier in
// place of the image pane, and the facing view afterwards closes it; a
// magnifier the user opened stays open through the view modes. The long
// view is kept as score-view-long.png.
TEST_F(ScoreViewModes, TheLongViewOpensTheMagnifierAndTheOthersCloseIt) {
  if (!theZoomWnd.Exist()) GTEST_SKIP() << "no magnifier in this run";
  CEMFSplitter& s = frame->GetSplitter();
  struct Case {
    UINT command;
    int mode;
  };
  const Case cases[] = {{904, 0}, {905, 1}, {903, 2}};
  for (const Case& c : cases) {
    score->SendMessage(WM_COMMAND, c.command, 0);
    EXPECT_EQ(ViewMode(), c.mode) << c.command;
    EXPECT_EQ(StatusMode(), c.mode) << c.command;
    EXPECT_FALSE(theZoomWnd.IsActive());
  }

  // The image pane open at half the height.
  CRect client;
  s.GetClientRect(&client);
  s.Split(client.Height() / 2);
  ASSERT_GT(s.GetSplitPos(), 0.1f);
  score->SendMessage(WM_COMMAND, COrkenna4View::ID_VIEW_LONG, 0);
  EXPECT_EQ(ViewMode(), 3);
  EXPECT_EQ(StatusMode(), 3);
  EXPECT_TRUE(theZoomWnd.IsActive()) << "the magnifier opened";
  EXPECT_FLOAT_EQ(s.GetSplitPos(), 0.0f) << "in place of the image pane";
  EXPECT_TRUE(score->IsZoomWndAutoOpened());
  {
    const int before = score->GetPaintedCount();
    score->Invalidate(TRUE);
    EXPECT_TRUE(pumpUntil([&] { return score->GetPaintedCount() > before; }));
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(score->PlatformView()->capture(&px, &w, &h));
    EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/score-view-long.png", px.data(), w, h,
                               size_t(w) * 4));
  }

  score->SendMessage(WM_COMMAND, COrkenna4View::ID_VIEW_FACING, 0);
  EXPECT_EQ(ViewMode(), 2);
  EXPECT_FALSE(theZoomWnd.IsActive()) << "the facing view closes what the long view opened";
  EXPECT_FALSE(score->IsZoomWndAutoOpened());
  EXPECT_TRUE(pumpUntil([&] { return s.GetSplitPos() > 0.1f; })) << "the image pane is back";

  // Opened by its own command: not undone by a view mode.
  score->SendMessage(WM_COMMAND, CZoomWnd::ID_ZOOMWND_TOGGLE, 0);
  ASSERT_TRUE(theZoomWnd.IsActive());
  score->SendMessage(WM_COMMAND, COrkenna4View::ID_VIEW_LONG, 0);
  score->SendMessage(WM_COMMAND, COrkenna4View::ID_VIEW_HORIZONTAL, 0);
  EXPECT_EQ(ViewMode(), 0);
  EXPECT_TRUE(theZoomWnd.IsActive());
}

// The unify command (U): the dialog, and on OK the part's signatures made
// alike as one undo step that gives the score back byte for byte; cancelled,
// nothing changes. The dialog's "after every recognition" answer is stored
// either way.
TEST_F(ScoreCommands, UnifyRunsTheDialogAndUndoesAsOneStep) {
  const std::vector<char> before = ScoreBytes(score);
  const int steps = Steps();
  struct Case {
    int result;
    bool unifyAfterRecognition;
  };
  const Case cases[] = {{IDCANCEL, false}, {IDOK, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    g_Properties->SetPropertyValue_bool(530, !c.unifyAfterRecognition);
    bool shown = false;
    Ticker user({[&] {
      auto* dialog = RunningDialog<CUnifyScoreDlg>();
      if (dialog == nullptr) return false;
      shown = true;
      dialog->m_bDontShowAfterRecog = c.unifyAfterRecognition ? 0 : 1;
      dialog->EndDialog(c.result);
      return true;
    }});
    Key('U');
    EXPECT_TRUE(pumpUntil([&] { return user.Done(); }));
    Settle();
    EXPECT_TRUE(shown);
    EXPECT_EQ(g_Properties->GetPropertyValue_bool(530), c.unifyAfterRecognition);
    EXPECT_FALSE(doc->IsDuringOperation());
    if (c.result == IDCANCEL) {
      EXPECT_EQ(Steps(), steps);
      EXPECT_TRUE(ScoreBytes(score) == before);
    } else {
      EXPECT_LE(Steps(), steps + 1);
      if (Steps() == steps + 1) view->SendMessage(kWmCommand, ID_EDIT_UNDO, 0);
      EXPECT_TRUE(ScoreBytes(score) == before) << "undo gives the score back byte for byte";
    }
  }
}

// A command issued through the platform's command path (as Space and comma
// issue play and rewind) reaches the score view that has the focus, as the
// menu item of the command would.
TEST_F(ScoreCommands, TheCommandPathReachesTheFocusedScoreView) {
  grid->ClearSelection();
  view->SetFocus();
  const uint32_t stems = thePal.GetFlags() & (PAL_STEMS_REVERSED | PAL_STEM_DOWN_CURSOR);
  ProcessHICommand(COrkenna4View::ID_FLIP_STEMS);
  EXPECT_TRUE(pumpUntil([&] { return (thePal.GetFlags() & (PAL_STEMS_REVERSED | PAL_STEM_DOWN_CURSOR)) != stems; }));
  view->SendMessage(kWmCommand, COrkenna4View::ID_FLIP_STEMS, 0);
}

// Save As writes the type of the filter chosen in the dialog, in the order
// of the filter strings: each file begins as its format does (a MIDI file
// with the format of its filter), and only the native save takes the
// document's name (a score saved as MIDI keeps its own).
TEST_F(ScoreCommands, SaveAsWritesTheTypeOfTheChosenFilter) {
  // The MIDI timing is not asked.
  const bool ask = g_Properties->GetPropertyValue_bool(1443);
  g_Properties->SetPropertyValue_bool(1443, false);
  plat::SetFileChooser(nullptr);
  plat::HeadlessFileChooser::Reset();
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "orkenna-save-as-types";
  struct Case {
    int filter;
    const char* head;  // the file's first bytes; empty: any
    int midiFormat;    // -1 for a file that is not MIDI
  };
  const Case cases[] = {
      {0, "QVF ", -1}, {1, "MThd", 0}, {2, "MThd", 1}, {3, "<?xml", -1}, {4, "RIFX", -1}, {5, "", -1},
      {6, "RIFX", -1}, {7, "RIFX", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    EXPECT_EQ(COrkenna4Doc::QvfSaveDocTypes[c.filter], SaveDocTypes(c.filter));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    plat::HeadlessFileChooser::QueueAnswers({(folder / "tune").string()}, c.filter);
    doc->OnFileSaveAs();
    // (The writers' own notes may be shown.)
    plat::HeadlessAlerts::TakeShown();
    EXPECT_EQ(plat::HeadlessFileChooser::RequestCount(), c.filter + 1);
    std::vector<std::filesystem::path> written;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) written.push_back(entry.path());
    ASSERT_EQ(written.size(), 1u);
    std::ifstream in(written[0], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes.compare(0, std::strlen(c.head), c.head), 0) << bytes.substr(0, 8);
    if (c.midiFormat >= 0) {
      EXPECT_EQ(int(bytes[9]), c.midiFormat);
    }
    EXPECT_EQ(std::string(doc->GetPathName()) == written[0].string(), c.filter == 0) << std::string(doc->GetPathName());
  }
  EXPECT_EQ(COrkenna4Doc::MidiSaveDocTypes[0], SAVE_MIDI0);
  EXPECT_EQ(COrkenna4Doc::MidiSaveDocTypes[1], SAVE_MIDI1);
  std::filesystem::remove_all(folder);
  g_Properties->SetPropertyValue_bool(1443, ask);
}
