// The track-name list of the MIDI console's strips over a score: it offers
// every staff's own name once and then every instrument template's name, and
// shows the track's name. A name chosen or typed there renames the track's
// staff as one undoable step: a template's name (any case) makes the staff
// that template's, spelled as the template is; another staff's name gives
// the staff that staff's programs. The console's picture with the list goes
// to track-name-list.png in the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "app/COrkenna4Doc.h"
#include "app/tests/RunningApplication.h"
#include "framework/windows/CEdit.h"
#include "midi-ui/CMCComboBox.h"
#include "midi-ui/CMidiConsole.h"
#include "midi-ui/CTrPlDlg.h"
#include "midi-ui/CTrPlayCtrls.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiTrack.h"
#include "operations/CUndoManager.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Window.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystemManager.h"

namespace {

class TrackNameList : public RunningApplication {
 protected:
  void SetUp() override {
    RunningApplication::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string sample = std::string(ORKENNA_APP_DIR) + "/Resources/samples/sample-score.qvf";
    doc = dynamic_cast<COrkenna4Doc*>(app->OpenDocumentFile(sample.c_str()));
    ASSERT_NE(doc, nullptr);
    score = doc->GetScore();
    ASSERT_NE(score, nullptr);
    CSystemManager* grid = score->GetPart(0)->GetSystemManager();
    ASSERT_GE(grid->GetNumOfStaffs(), 2) << "the sample has a staff to take a name from";
    first = grid->GetStaffRef(0);
    second = grid->GetStaffRef(1);
  }
  // The console over the document, made afresh so that its strips read the
  // staves as they are now.
  CTrPlayCtrls* FirstStaffStrip() {
    if (CMidiConsole::m_pInstance != nullptr) CMidiConsole::m_pInstance->Close();
    doc->ShowMidiConsole(true);
    CMidiConsole* console = CMidiConsole::m_pInstance;
    if (console == nullptr) return nullptr;
    CTrPlDlg& panel = console->GetPanel();
    for (int i = 0; i < panel.GetStripCount(); ++i)
      if (panel.GetStrip(i)->GetTrack()->GetCorrespondingStaff() == first) return panel.GetStrip(i);
    return nullptr;
  }
  static CMCComboBox* Names(CTrPlayCtrls* strip) {
    return static_cast<CMCComboBox*>(strip->GetControl(TRC_TRACK_NAMES));
  }
  static std::vector<std::string> Items(CMCComboBox* list) {
    std::vector<std::string> items;
    for (int i = 0; i < list->GetCount(); ++i) {
      CString text;
      list->GetLBText(i, text);
      items.emplace_back(text);
    }
    return items;
  }
  // Chooses an item as the user does: a click opens the pop-up, a click on
  // the item (brought into view first) chooses it.
  static void Choose(CMCComboBox& list, int index) {
    ASSERT_NE(list.GetUnrollButton(), nullptr);
    plat::View* button = list.GetUnrollButton()->PlatformView();
    ASSERT_NE(button, nullptr);
    const plat::Point mid{button->frame().size.width / 2, button->frame().size.height / 2};
    ASSERT_TRUE(plat::synthesizeMouse(button, plat::MouseAction::kPress, mid, 1));
    ASSERT_TRUE(plat::synthesizeMouse(button, plat::MouseAction::kRelease, mid, 1));
    CMCPopUnrollWnd* pop = list.GetPopUnrollWnd();
    ASSERT_TRUE(test_support::pumpUntil([&] { return pop->IsOpen(); }));
    CMCListBox* items = pop->m_pList;
    int top = items->GetTopIndex();
    if (index < top || index >= top + pop->m_nMaxVisible) {
      const int pos = std::min(index, items->GetCount() - pop->m_nMaxVisible);
      pop->SendMessage(WM_VSCROLL, WPARAM((UINT(pos) << 16) | SB_THUMBPOSITION),
                       reinterpret_cast<LPARAM>(pop->m_pScroll->GetSafeHwnd()));
      top = items->GetTopIndex();
    }
    const int h = pop->m_nItemHeight;
    const plat::Point at{10, double((index - top) * h + h / 2)};
    ASSERT_TRUE(plat::synthesizeMouse(items->PlatformView(), plat::MouseAction::kMove, at, 0));
    ASSERT_TRUE(plat::synthesizeMouse(items->PlatformView(), plat::MouseAction::kPress, at, 1));
    ASSERT_TRUE(plat::synthesizeMouse(items->PlatformView(), plat::MouseAction::kRelease, at, 1));
    ASSERT_TRUE(test_support::pumpUntil([&] { return !pop->IsOpen(); }));
  }

  COrkenna4Doc* doc = nullptr;
  CScore* score = nullptr;
  CStaff* first = nullptr;
  CStaff* second = nullptr;
};

TEST_F(TrackNameList, OffersEachStaffNameOnceThenTheTemplatesAndShowsTheTracksName) {
  // Two staves of one name and a staff following its template.
  first->SetNameDirect("Melody");
  second->SetNameDirect("Melody");
  CTrPlayCtrls* strip = FirstStaffStrip();
  ASSERT_NE(strip, nullptr);
  CMCComboBox* list = Names(strip);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->GetSafeHwnd(), nullptr);
  EXPECT_TRUE(list->IsWindowVisible());
  // A score's strip names its track through the list, not the edit.
  EXPECT_EQ(strip->GetControl(TRC_NAME_EDIT)->GetSafeHwnd(), nullptr);

  std::vector<std::string> expected;
  for (int p = 0; p < score->GetNumOfParts(); ++p) {
    CSystemManager* grid = score->GetPart(p)->GetSystemManager();
    for (int s = 0; s < grid->GetNumOfStaffs(); ++s) {
      const std::string name(grid->GetStaffRef(s)->GetOwnStaffName());
      if (!name.empty() && std::find(expected.begin(), expected.end(), name) == expected.end())
        expected.push_back(name);
    }
  }
  ASSERT_EQ(expected.front(), "Melody");
  const CVoices& templates = score->GetVoices();
  ASSERT_GT(templates.GetCount(), 0);
  for (int i = 0; i < templates.GetCount(); ++i) expected.emplace_back(templates.m_voices[i].name);
  EXPECT_EQ(Items(list), expected);
  EXPECT_EQ(list->GetCurSel(), 0) << "the track's name, Melody";
  // The console's picture with the list goes to track-name-list.png in the
  // build folder.
  plat::Window* window = CMidiConsole::m_pInstance->PlatformWindow();
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(test_support::pumpUntil([&] { return window->contentView()->capture(&px, &w, &h); }));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/track-name-list.png", px.data(), w, h, size_t(w) * 4));

  // The list follows the staves when the strip is refreshed.
  first->SetNameDirect("Nothing Like It");
  strip->UpdateControls(TRC_TRACK_NAMES, TRC_TRACK_NAMES);
  ASSERT_GE(list->GetCount(), 2);
  CString item;
  list->GetLBText(0, item);
  EXPECT_EQ(std::string(item), "Nothing Like It");
  list->GetLBText(1, item);
  EXPECT_EQ(std::string(item), "Melody");
  EXPECT_EQ(list->GetCurSel(), 0);
  first->SetNameDirect("");
  second->SetNameDirect("");
  strip->UpdateControls(TRC_TRACK_NAMES, TRC_TRACK_NAMES);
  EXPECT_EQ(Items(list).size(), size_t(templates.GetCount()));
}

TEST_F(TrackNameList, ATemplateNameTypedInAnyCaseMakesTheStaffThatTemplatesInOneUndoableStep) {
  const CVoices& templates = score->GetVoices();
  // A template other than the staff's, with a program of its own.
  int target = -1;
  for (int i = 0; i < templates.GetCount() && target < 0; ++i)
    if (i != first->GetTemplateIndex() && !templates.m_voices[i].percussion &&
        templates.m_voices[i].instrument != templates.m_voices[first->GetTemplateIndex()].instrument)
      target = i;
  ASSERT_GE(target, 0);
  const std::string spelled = templates.m_voices[target].name;
  std::string typed = spelled;
  for (char& c : typed) c = char(std::tolower(static_cast<unsigned char>(c)));
  ASSERT_NE(typed, spelled) << "the name has capitals to ignore";

  CTrPlayCtrls* strip = FirstStaffStrip();
  ASSERT_NE(strip, nullptr);
  CMCComboBox* list = Names(strip);
  const int templateBefore = first->GetTemplateIndex();
  const std::string nameBefore(strip->GetTrack()->GetName());
  CUndoManager* undo = doc->GetUndoManager();
  COperation* last = undo->GetLastOperation();

  // The text typed into the list's field (the field reports the change as
  // typing does); leaving the field renames.
  CEdit* field = list->GetEdit();
  ASSERT_NE(field, nullptr);
  field->SetWindowText(typed.c_str());
  list->SendMessage(WM_COMMAND, WPARAM((UINT(EN_CHANGE) << 16) | UINT(field->GetDlgCtrlID())),
                    reinterpret_cast<LPARAM>(field->GetSafeHwnd()));
  test_support::pump();
  // Another window coming to the front meanwhile refreshes every view, the
  // console's strips too: what was typed stays.
  strip->UpdateControls(TRC_TRACK_NAMES, TRC_TRACK_NAMES);
  {
    CString shown;
    field->GetWindowTextA(shown);
    EXPECT_STRCASEEQ(shown, typed.c_str()) << "the refresh kept the typed name";
  }
  CWnd* panel = list->GetParent();
  panel->SendMessage(WM_COMMAND, WPARAM((UINT(CBN_KILLFOCUS) << 16) | UINT(list->GetDlgCtrlID())), 0);
  EXPECT_EQ(first->GetTemplateIndex(), target);
  EXPECT_EQ(std::string(strip->GetTrack()->GetName()), spelled);
  for (int voice = 0; voice < STAFF_VOICES; ++voice)
    EXPECT_EQ(first->GetInstrumentNumber(voice), templates.m_voices[target].instrument) << voice;
  EXPECT_EQ(list->GetCurSel(), list->FindStringExact(-1, spelled.c_str()));
  CString label;
  strip->GetControl(TRC_NAME_LABEL)->GetWindowTextA(label);
  EXPECT_EQ(std::string(label), spelled) << "the strip shows the new name";

  // One step, taken back whole.
  ASSERT_NE(undo->GetLastOperation(), last);
  ASSERT_TRUE(undo->Undo());
  EXPECT_EQ(undo->GetLastOperation(), last);
  EXPECT_EQ(first->GetTemplateIndex(), templateBefore);
  EXPECT_EQ(std::string(strip->GetTrack()->GetName()), nameBefore);
}

TEST_F(TrackNameList, AnotherStaffsNameChosenFromTheListGivesTheStaffThatStaffsPrograms) {
  second->SetNameDirect("Lead");
  for (int voice = 0; voice < STAFF_VOICES; ++voice) second->SetInstrumentNumberDirect(voice, 40);  // violin
  ASSERT_NE(first->GetInstrumentNumber(0), 40);
  CTrPlayCtrls* strip = FirstStaffStrip();
  ASSERT_NE(strip, nullptr);
  CMCComboBox* list = Names(strip);
  const int lead = list->FindStringExact(-1, "Lead");
  ASSERT_GE(lead, 0);
  EXPECT_EQ(strip->FindStaffForName("lEAD"), second);
  EXPECT_EQ(strip->FindStaffForName("Nobody"), nullptr);

  Choose(*list, lead);
  EXPECT_EQ(std::string(strip->GetTrack()->GetName()), "Lead");
  EXPECT_EQ(std::string(first->GetOwnStaffName()), "Lead");
  for (int voice = 0; voice < STAFF_VOICES; ++voice) EXPECT_EQ(first->GetInstrumentNumber(voice), 40) << voice;
}

}  // namespace
