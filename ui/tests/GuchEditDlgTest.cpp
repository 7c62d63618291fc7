// The chord editor under the private X server, driven by real clicks: each
// tool on the fretboard (dot, open string, mute and the mute tool giving way
// to a dot below the nut, barre drags, right clicks), the grid and position
// lists and the fretboard clipboard, the editor opened from the chooser's
// Edit button (OK stores the fingering, Cancel leaves the entry as it was)
// and from its Add button (several chords added in a row, the question
// when the name is there already, the library saved afterwards). The
// fretboard is kept as guch-editor.png in the build folder.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/windows/CComboBox.h"
#include "framework/windows/CWinApp.h"
#include "framework/windows/tests/DialogSteps.h"
#include "platform/events/EventLoop.h"
#include "platform/files/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/tests/ScopedSettingsFolder.h"
#include "framework/windows/Win32Windows.h"
#include "platform/windows/Alert.h"
#include "platform/windows/Application.h"
#include "platform/windows/PopupButton.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "services/DocumentProperties.h"
#include "services/IPropertiesOwner.h"
#include "ui/CGuchClipboard.h"
#include "ui/CGuchEditDlg.h"
#include "ui/CGuchMainDlg.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);

using Ticker = test_support::DialogSteps;

template <class Dialog>
Dialog* RunningDialog() {
  for (CDialog* d = CDialog::GetFirstDialog(); d != nullptr; d = d->GetNextDialog())
    if (auto* dlg = dynamic_cast<Dialog*>(d); dlg != nullptr && dlg->GetSafeHwnd() != nullptr) return dlg;
  return nullptr;
}

plat::View* Control(CWnd& dialog, int id) {
  CWnd* item = dialog.GetDlgItem(id);
  return item == nullptr ? nullptr : item->PlatformView();
}

std::string Text(CWnd& dialog, int id) {
  CString text;
  dialog.GetDlgItemText(id, text);
  return text.GetString();
}

bool Enabled(CWnd& dialog, int id) { return dialog.GetDlgItem(id)->IsWindowEnabled() != FALSE; }

// The fretboard drawn: its string and fret lines are known.
bool DiagramDrawn(CGuchEditDlg* editor) {
  return editor != nullptr && editor->m_guchCtrl.PlatformView()->isVisible() &&
         test_support::pumpUntilShown(editor->m_guchCtrl.PlatformView(), 0) &&
         editor->m_guchCtrl.m_stringXs[1] > editor->m_guchCtrl.m_stringXs[0];
}

// The middle of a cell of the fretboard: on string s, above the nut for row
// 0, else in the row-th fret space.
plat::Point Cell(const CGuchCtrl& diagram, int s, int row) {
  const int y = row == 0 ? diagram.m_fretYs[0] - 6 : (diagram.m_fretYs[row - 1] + diagram.m_fretYs[row]) / 2;
  return plat::Point{double(diagram.m_stringXs[s]), double(y)};
}

void Press(CGuchCtrl& diagram, plat::MouseAction action, plat::Point at, int button = 1) {
  ASSERT_TRUE(plat::synthesizeMouse(diagram.PlatformView(), action, at, button));
}

void Click(CGuchCtrl& diagram, int s, int row, int button = 1) {
  Press(diagram, plat::MouseAction::kPress, Cell(diagram, s, row), button);
  Press(diagram, plat::MouseAction::kRelease, Cell(diagram, s, row), button);
}

// A drag with the left button from one cell to another.
void Drag(CGuchCtrl& diagram, int fromString, int toString, int row) {
  Press(diagram, plat::MouseAction::kPress, Cell(diagram, fromString, row));
  Press(diagram, plat::MouseAction::kMove, Cell(diagram, toString, row));
  Press(diagram, plat::MouseAction::kRelease, Cell(diagram, toString, row));
}

void Choose(CWnd& dialog, int id, int item) {
  plat::PopupButton* popup = plat::PopupButton::of(Control(dialog, id));
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(popup->choose(uint16_t(item)));
}

CGuitarChunkData Record(int root, const char* kind, int position, std::vector<unsigned short> cells) {
  CGuitarChunkData r;
  r.m_root = static_cast<unsigned char>(root);
  std::strncpy(r.m_kind, kind, sizeof r.m_kind - 1);
  r.m_gridSize = 0x65;
  r.m_gridPosition = static_cast<unsigned char>(position);
  for (size_t s = 0; s < cells.size(); ++s) r.m_strings[s] = cells[s];
  return r;
}

std::vector<unsigned short> Cells(const CGuitarChordChunk& chord) {
  return std::vector<unsigned short>(chord.GetChord().m_strings, chord.GetChord().m_strings + 6);
}

class GuchEditDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    // The application object takes the messages the dialogs post to
    // themselves.
    m_app = std::make_unique<CWinApp>("guch-editor-test");
    m_app->InstallHandlers();
    // Questions are answered from the test's script.
    plat::SetAlertPresenter(nullptr);
    plat::HeadlessAlerts::Reset();
    std::filesystem::create_directories(m_settings.Home() + "/Library/Orkenna");
    m_properties.InitializeProperties(false);
    BuildDocumentProperties(&m_properties);
    CGuchMainDlg::m_lastguch = CGuitarChordChunk();
    CGuchEditDlg::m_idMode = CGuchEditDlg::IDC_DOT;
    theGuchClipboard = CGuchClipboard();
  }

  // An editor without a library (editing) over a C major chord, shown and
  // drawn.
  void Open(CGuchEditDlg& editor) {
    editor.m_guch.SetDocProperties(&m_properties);
    editor.m_guch.SetChordDirect(kC, 0);
    ASSERT_TRUE(editor.Create(CGuchEditDlg::IDD));
    editor.ShowWindow(SW_SHOW);
    ASSERT_TRUE(test_support::pumpUntil([&] { return DiagramDrawn(&editor); }));
  }

  void Fill(CGuchMainDlg& chooser) {
    for (const CGuitarChunkData* r : {&kC, &kDm, &kG}) chooser.m_library.Add(r);
    chooser.m_guch.SetDocProperties(&m_properties);
  }

  // C major: muted low E, open G and high E.
  const CGuitarChunkData kC = Record(1, "", 1, {32, 16 | 3, 16 | 2, 16, 16 | 1, 16});
  const CGuitarChunkData kDm = Record(2, "min", 1, {32, 32, 16, 16 | 2, 16 | 3, 16 | 1});
  const CGuitarChunkData kG = Record(5, "", 1, {16 | 3, 16 | 2, 16, 16, 16, 16 | 3});
  ScopedSettingsFolder m_settings;
  IPropertiesOwner m_properties;
  std::unique_ptr<CWinApp> m_app;
};

}  // namespace

TEST_F(GuchEditDlgTest, EachToolMarksTheClickedStringAndTheRightButtonClearsIt) {
  CGuchEditDlg editor(CGuchEditDlg::IDS_EDIT_TITLE, nullptr, 0, nullptr);
  Open(editor);
  EXPECT_EQ(Text(editor, CGuchEditDlg::IDC_NAME), "C");
  EXPECT_FALSE(Enabled(editor, CGuchEditDlg::IDC_NAME_PANE)) << "editing keeps the name";
  EXPECT_EQ(editor.m_tab.GetCurSel(), 1) << "the fretboard's tab";
  EXPECT_EQ(CGuchEditDlg::m_pGuch, &editor.m_guch);

  const struct {
    int tool;  // the tool button clicked, 0: none
    int string, row, button;
    unsigned short cell;  // the string's cell afterwards
    int toolAfter;
  } cases[] = {
      {CGuchEditDlg::IDC_DOT, 0, 3, 1, 16 | 3, CGuchEditDlg::IDC_DOT},   // a dot on the muted string
      {0, 3, 0, 1, 16, CGuchEditDlg::IDC_DOT},                           // an open string
      {CGuchEditDlg::IDC_MUTE, 5, 0, 1, 32, CGuchEditDlg::IDC_MUTE},     // a mute mark above the nut
      {CGuchEditDlg::IDC_MUTE, 4, 3, 1, 16 | 3, CGuchEditDlg::IDC_DOT},  // below the nut: a dot
      {0, 2, 4, 2, 0, CGuchEditDlg::IDC_DOT},                            // right button: cleared
      {0, 5, 1, 2, 0, CGuchEditDlg::IDC_DOT},                            // the last string too
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "string " << c.string << " row " << c.row << " button " << c.button);
    if (c.tool != 0) { ASSERT_TRUE(plat::clickControl(Control(editor, c.tool))); }
    std::vector<unsigned short> expected = Cells(editor.m_guch);
    expected[size_t(c.string)] = c.cell;
    Click(editor.m_guchCtrl, c.string, c.row, c.button);
    EXPECT_EQ(Cells(editor.m_guch), expected) << "only the string clicked changes";
    EXPECT_EQ(CGuchEditDlg::m_idMode, UINT(c.toolAfter));
    for (int tool = CGuchEditDlg::IDC_DOT; tool <= CGuchEditDlg::IDC_BARRE; ++tool)
      EXPECT_EQ(editor.IsDlgButtonChecked(tool) != 0, tool == c.toolAfter) << tool;
  }
  editor.DestroyWindow();
}

TEST_F(GuchEditDlgTest, ABarreIsDraggedAcrossTheStringsAndARightClickRemovesIt) {
  CGuchEditDlg editor(CGuchEditDlg::IDS_EDIT_TITLE, nullptr, 0, nullptr);
  Open(editor);
  ASSERT_TRUE(plat::clickControl(Control(editor, CGuchEditDlg::IDC_BARRE)));
  EXPECT_EQ(CGuchEditDlg::m_hCursor, ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(UINT_PTR(1026))));

  const std::vector<unsigned short> before = Cells(editor.m_guch);
  const struct {
    int from, to, row;
    unsigned short first;  // the first string's cell afterwards
  } cases[] = {
      {0, 5, 1, 0x5180 | 32},  // across all six strings at the first fret; the mute mark stays
      {2, 2, 2, 16 | 2},       // released on its own string: no barre
      {3, 1, 2, 16},           // released left of its start: no barre
      {1, 4, 3, 0x4380 | 16 | 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
    std::vector<unsigned short> expected = before;
    expected[size_t(c.from)] = c.first;
    Drag(editor.m_guchCtrl, c.from, c.to, c.row);
    EXPECT_EQ(Cells(editor.m_guch), expected) << "only the barre's first string changes";
    EXPECT_EQ(editor.m_nTieBeg, -1);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    editor.m_guch.GetChord().m_strings[c.from] = before[size_t(c.from)];
    if (c.from == 0) {
      // The fretboard as a guitarist reads it, kept for looking at.
      editor.m_guch.GetChord().m_strings[c.from] = c.first;
      editor.m_guchCtrl.Invalidate(TRUE);
      std::vector<uint8_t> px;
      int w = 0, h = 0;
      ASSERT_TRUE(editor.PlatformWindow()->contentView()->capture(&px, &w, &h));
      EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/guch-editor.png", px.data(), w, h, size_t(w) * 4));
      // A right click on the barre's first string takes the barre away.
      Click(editor.m_guchCtrl, 0, 2, 2);
      EXPECT_EQ(editor.m_guch.GetChord().m_strings[0], 0);
      editor.m_guch.GetChord().m_strings[0] = before[0];
    }
  }
  editor.DestroyWindow();
}

TEST_F(GuchEditDlgTest, GridPositionAndTheFretboardClipboard) {
  CGuchEditDlg editor(CGuchEditDlg::IDS_EDIT_TITLE, nullptr, 0, nullptr);
  Open(editor);
  EXPECT_EQ(editor.GetSize(), 0x65);
  EXPECT_EQ(editor.GetFret(), 1);
  EXPECT_FALSE(Enabled(editor, CGuchEditDlg::IDC_PASTE)) << "nothing copied yet";

  const struct {
    int list, item;
    unsigned char gridSize, position;
  } cases[] = {
      {CGuchEditDlg::IDC_GRID, 13, 0x85, 1},       // eight strings, five fret lines
      {CGuchEditDlg::IDC_POSITION, 10, 0x85, 12},  // the eleventh item: fret 12
      {CGuchEditDlg::IDC_POSITION, 4, 0x85, 5},
      {CGuchEditDlg::IDC_GRID, 4, 0x45, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.list << " item " << c.item);
    Choose(editor, c.list, c.item);
    EXPECT_EQ(editor.m_guch.GetChord().m_gridSize, c.gridSize);
    EXPECT_EQ(editor.m_guch.GetChord().m_gridPosition, c.position);
  }
  // A position the list lacks selects nothing and reads as the first item.
  editor.SetFret(11);
  EXPECT_EQ(static_cast<CComboBox*>(editor.GetDlgItem(CGuchEditDlg::IDC_POSITION))->GetCurSel(), -1);
  EXPECT_EQ(editor.GetFret(), 1);

  // Copy, clear (grid and position stay), paste.
  const CGuitarChunkData copied = editor.m_guch.GetChord();
  ASSERT_TRUE(plat::clickControl(Control(editor, CGuchEditDlg::IDC_COPY)));
  EXPECT_TRUE(Enabled(editor, CGuchEditDlg::IDC_PASTE));
  ASSERT_TRUE(plat::clickControl(Control(editor, CGuchEditDlg::IDC_CLEAR)));
  EXPECT_EQ(Cells(editor.m_guch), std::vector<unsigned short>(6, 0));
  EXPECT_EQ(editor.m_guch.GetChord().m_gridSize, 0x45);
  EXPECT_EQ(editor.m_guch.GetChord().m_gridPosition, 5);
  editor.m_guch.GetChord().m_gridSize = 0x65;
  ASSERT_TRUE(plat::clickControl(Control(editor, CGuchEditDlg::IDC_PASTE)));
  EXPECT_EQ(std::memcmp(&editor.m_guch.GetChord(), &copied, sizeof copied), 0);
  EXPECT_EQ(editor.GetSize(), 0x45);
  editor.DestroyWindow();

  // A later editor of the run may paste at once.
  CGuchEditDlg next(CGuchEditDlg::IDS_EDIT_TITLE, nullptr, 0, nullptr);
  Open(next);
  EXPECT_TRUE(Enabled(next, CGuchEditDlg::IDC_PASTE));
  next.DestroyWindow();
}

TEST_F(GuchEditDlgTest, TheChoosersEditButtonStoresTheFingeringOnOKOnly) {
  for (const int button : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(button == IDOK ? "OK" : "Cancel");
    CGuchMainDlg chooser;
    Fill(chooser);
    chooser.m_guch.SetChordDirect(kC, 0);
    std::string title;
    bool nameLocked = false;
    Ticker ticker({
        {[] { return RunningDialog<CGuchMainDlg>() != nullptr; },
         [&] { EXPECT_TRUE(plat::clickControl(Control(chooser, CGuchMainDlg::IDC_EDIT))); }},
        {[] { return DiagramDrawn(RunningDialog<CGuchEditDlg>()); },
         [&] {
           CGuchEditDlg* editor = RunningDialog<CGuchEditDlg>();
           CString text;
           editor->GetWindowTextA(text);
           title = text.GetString();
           nameLocked = !Enabled(*editor, CGuchEditDlg::IDC_NAME_PANE);
           Click(editor->m_guchCtrl, 0, 3);  // a G on the low string
           EXPECT_TRUE(plat::clickControl(Control(*editor, button)));
         }},
        {[] { return RunningDialog<CGuchEditDlg>() == nullptr; },
         [&] { EXPECT_TRUE(plat::clickControl(Control(chooser, IDOK))); }},
    });
    chooser.DoModal();
    EXPECT_TRUE(ticker.Done());
    EXPECT_EQ(title, "Edit Chord");
    EXPECT_TRUE(nameLocked);
    CGuitarChunkData expected = kC, entry;
    if (button == IDOK) expected.m_strings[0] = 16 | 3;
    ASSERT_EQ(chooser.m_library.GetAt(0, &entry), 0);
    EXPECT_EQ(std::memcmp(&entry, &expected, sizeof entry), 0) << "the library entry";
    EXPECT_EQ(std::memcmp(&chooser.m_guch.GetChord(), &expected, sizeof entry), 0) << "the chord chosen";
    // Only a stored fingering changes the user's library.
    CString path;
    ASSERT_GT(CGuchLibrary::GenerateLibFileName(path), 0);
    EXPECT_EQ(std::filesystem::exists(path.GetString()), button == IDOK);
  }
}

TEST_F(GuchEditDlgTest, TheChoosersAddButtonAddsSeveralChordsInARow) {
  CGuchMainDlg chooser;
  Fill(chooser);
  chooser.m_guch.SetChordDirect(kC, 0);
  CGuchEditDlg* editor = nullptr;
  std::string title, okText, closeText;
  std::vector<bool> okEnabled;
  std::vector<size_t> counts;
  std::vector<plat::AlertRequest> asked;
  auto noNotice = [] { return RunningDialog<CGuchPopupDlg>() == nullptr; };
  // The editor with no notice over it; with its fretboard drawn.
  auto settled = [&] { return noNotice() && RunningDialog<CGuchEditDlg>() != nullptr; };
  auto drawn = [&] { return noNotice() && DiagramDrawn(editor); };
  auto record = [&] {
    test_support::pump();
    okEnabled.push_back(Enabled(*editor, IDOK));
    counts.push_back(size_t(chooser.m_library.GetSize()));
  };
  Ticker ticker({
      {[] { return RunningDialog<CGuchMainDlg>() != nullptr; },
       [&] { EXPECT_TRUE(plat::clickControl(Control(chooser, CGuchMainDlg::IDC_ADD))); }},
      {[&] { return (editor = RunningDialog<CGuchEditDlg>()) != nullptr; },
       [&] {
         CString text;
         editor->GetWindowTextA(text);
         title = text.GetString();
         okText = Control(*editor, IDOK)->text();
         closeText = Control(*editor, IDCANCEL)->text();
         EXPECT_EQ(editor->m_tab.GetCurSel(), 0) << "the name's tab";
         EXPECT_TRUE(plat::chooseControlValue(Control(*editor, CGuchEditDlg::IDC_TAB), 2));
       }},
      // The library's own C: nothing to add.
      {drawn, [&] {
         record();
         Click(editor->m_guchCtrl, 0, 3);  // another fingering of C
       }},
      {settled, [&] {
         record();
         // The name is there: the question, answered No, then Yes.
         plat::HeadlessAlerts::QueueAnswer(plat::kAlertCancelButton);
         EXPECT_TRUE(plat::clickControl(Control(*editor, IDOK)));
       }},
      {settled, [&] {
         record();
         plat::HeadlessAlerts::QueueAnswer(plat::kAlertDefaultButton);
         EXPECT_TRUE(plat::clickControl(Control(*editor, IDOK)));
       }},
      {settled, [&] {
         record();
         // A new name: E minor, added without a question.
         EXPECT_TRUE(plat::chooseControlValue(Control(*editor, CGuchEditDlg::IDC_TAB), 1));
       }},
      {[&] { return settled() && test_support::pumpUntilShown(Control(*editor, CGuchMainDlg::IDC_ROOT), 0); },
       [&] {
         Choose(*editor, CGuchMainDlg::IDC_ROOT, 2);
         editor->SetDlgItemText(CGuchMainDlg::IDC_KIND, "min");
         editor->OnRangeComboEdit();
       }},
      {settled, [&] {
         record();
         EXPECT_EQ(Text(*editor, CGuchEditDlg::IDC_NAME), "Emin");
         EXPECT_TRUE(plat::clickControl(Control(*editor, IDOK)));
       }},
      {settled, [&] {
         record();
         asked = plat::HeadlessAlerts::TakeShown();
         // A last change that is not added, then Close.
         EXPECT_TRUE(plat::chooseControlValue(Control(*editor, CGuchEditDlg::IDC_TAB), 2));
         Click(editor->m_guchCtrl, 5, 0, 2);
         EXPECT_TRUE(plat::clickControl(Control(*editor, IDCANCEL)));
       }},
      {[] { return RunningDialog<CGuchEditDlg>() == nullptr; },
       [&] { EXPECT_TRUE(plat::clickControl(Control(chooser, IDCANCEL))); }},
  });
  chooser.DoModal();
  EXPECT_TRUE(ticker.Done());
  EXPECT_EQ(title, "Add Chord");
  EXPECT_EQ(okText, "Add");
  EXPECT_EQ(closeText, "Close");
  EXPECT_EQ(okEnabled, (std::vector<bool>{false, true, true, false, true, false}));
  EXPECT_EQ(counts, (std::vector<size_t>{3, 3, 3, 4, 4, 5}));
  ASSERT_EQ(asked.size(), 2u) << "asked for the C only";
  EXPECT_NE(asked[0].informative.find("The library already holds the chord C."), std::string::npos) << asked[0].informative;

  CGuitarChunkData second = kC, minor = kC, entry;
  second.m_strings[0] = 16 | 3;
  minor.m_root = 3;
  std::strncpy(minor.m_kind, "min", sizeof minor.m_kind);
  minor.m_strings[0] = 16 | 3;
  ASSERT_EQ(chooser.m_library.GetSize(), 5);
  chooser.m_library.GetAt(3, &entry);
  EXPECT_EQ(std::memcmp(&entry, &second, sizeof entry), 0);
  chooser.m_library.GetAt(4, &entry);
  EXPECT_EQ(std::memcmp(&entry, &minor, sizeof entry), 0);
  // The chords added are kept although the editor's last chord is not
  // among them: the chooser saved the user's library.
  CString path;
  ASSERT_GT(CGuchLibrary::GenerateLibFileName(path), 0);
  CGuchLibrary saved;
  EXPECT_EQ(saved.Load(path), 5);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
