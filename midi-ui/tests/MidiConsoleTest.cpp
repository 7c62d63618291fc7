// The MIDI console over a MIDI file of three instrument tracks (one of them
// playing on two channels): the strip panel's columns, strips, ids and bands;
// the strips' volume, pan, mute, solo, transposition and channel changes with
// their undo; inserting and removing strips; the console's hints through its
// view proxy, transposition, tempo, position, frame hit testing and closing.
// The console's picture goes to midi-console.png in the build folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "framework/foundation/Win32Memory.h"
#include "framework/windows/CComboBox.h"
#include "framework/windows/CDocument.h"
#include "framework/windows/CWinApp.h"
#include "framework/windows/Win32Windows.h"
#include "midi-ui/CMCComboBox.h"
#include "midi-ui/CMCResManager.h"
#include "midi-ui/CMidiConsole.h"
#include "midi-ui/CMidiConsoleViewProxy.h"
#include "midi-ui/CTrPlDlg.h"
#include "midi-ui/CTrPlayCtrls.h"
#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiControlEvent.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiTrack.h"
#include "midi/smf/CMidiFileReader.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/CScoreOperator.h"
#include "operations/CUndoManager.h"
#include "operations/IScoreDocument.h"
#include "platform/files/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Application.h"
#include "platform/windows/Cursor.h"
#include "platform/windows/Keys.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "playback/state/CMidiInstrumentManager.h"
#include "score-base/midi-link/CMidiInstrument.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);

using Bytes = std::vector<unsigned char>;

void Put(Bytes& out, unsigned long value, int count) {
  for (int i = count - 1; i >= 0; --i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void PutVarLen(Bytes& out, unsigned long value) {
  unsigned char bytes[5];
  int n = 0;
  do {
    bytes[n++] = static_cast<unsigned char>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (n-- > 0) out.push_back(static_cast<unsigned char>(bytes[n] | (n > 0 ? 0x80 : 0)));
}

// A track chunk: its name, then four bars of quarter notes on each channel
// given (program first, drums without one).
Bytes Track(const char* name, std::vector<std::pair<int, int>> channelPrograms) {
  Bytes body;
  PutVarLen(body, 0);
  body.insert(body.end(), {0xFF, 0x03, static_cast<unsigned char>(std::strlen(name))});
  body.insert(body.end(), name, name + std::strlen(name));
  for (auto [channel, program] : channelPrograms) {
    if (program < 0) continue;
    PutVarLen(body, 0);
    body.insert(body.end(), {static_cast<unsigned char>(0xC0 | channel), static_cast<unsigned char>(program)});
  }
  for (int beat = 0; beat < 16; ++beat) {
    for (auto [channel, program] : channelPrograms) {
      PutVarLen(body, 0);
      body.insert(body.end(), {static_cast<unsigned char>(0x90 | channel), static_cast<unsigned char>(channel == 9 ? 36 : 60 + beat % 8), 80});
    }
    bool first = true;
    for (auto [channel, program] : channelPrograms) {
      PutVarLen(body, first ? 110 : 0);
      first = false;
      body.insert(body.end(), {static_cast<unsigned char>(0x80 | channel), static_cast<unsigned char>(channel == 9 ? 36 : 60 + beat % 8), 0});
    }
    PutVarLen(body, 10);
    body.insert(body.end(), {0xFF, 0x01, 0x00});  // an empty text keeps the beat
  }
  PutVarLen(body, 0);
  body.insert(body.end(), {0xFF, 0x2F, 0x00});
  Bytes chunk = {'M', 'T', 'r', 'k'};
  Put(chunk, body.size(), 4);
  chunk.insert(chunk.end(), body.begin(), body.end());
  return chunk;
}

std::string WriteSong() {
  Bytes file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 4, 0, 120};
  Bytes tempo = {'M', 'T', 'r', 'k', 0, 0, 0, 11, 0, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0, 0, 0xFF, 0x2F, 0x00};
  file.insert(file.end(), tempo.begin(), tempo.end());
  for (const Bytes& t : {Track("Piano", {{0, 0}}), Track("Strings", {{1, 48}, {2, 49}}), Track("Drums", {{9, -1}})})
    file.insert(file.end(), t.begin(), t.end());
  // One file per test process: tests run side by side.
  const std::string path =
      std::string(ORKENNA_BINARY_DIR) + "/midi-console-song-" + std::to_string(::getpid()) + ".mid";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  return path;
}

// A MIDI-only document with its operator, counting the transport calls and
// the conversions offered.
class ConsoleDocument : public CDocument, public IScoreDocument {
 public:
  ConsoleDocument() : instruments(this), op(this, &undo, &generator) {
    m_bAutoDelete = FALSE;
    undo.SetDocument(this);
    midi.CreateMidi(this);
  }
  ~ConsoleDocument() override { midi.ClearMidi(); }
  bool Load(const std::string& path) {
    CMidiFileReader reader{CString(path.c_str())};
    return reader.ReadFromDisk(&midi);
  }
  CScore* GetScore() const override { return nullptr; }
  CMidi* GetMidi() const override { return const_cast<CMidi*>(&midi); }
  bool HasScore() const override { return false; }
  void SetModifiedFlag(BOOL) override {}
  void ActionAutoSave() override {}
  CInstrumentList* GetInstrumentList() const override { return const_cast<CInstrumentList*>(&instruments); }
  CScoreIdGenerator* GetIDGen() override { return &generator; }
  CScoreOperator* GetOperator() override { return &op; }
  void TogglePlayback() override { ++plays; }
  void RewindPlayback() override { ++rewinds; }

  CMidi midi;
  CInstrumentList instruments;
  CUndoManager undo;
  CScoreIdGenerator generator;
  CScoreOperator op;
  int plays = 0;
  int rewinds = 0;
};

// Controller events of that number at time 0 in the track.
int ControllersAtStart(CMidiTrack* track, int controller, int* value = nullptr) {
  int n = 0;
  for (CMidiTrackEvent* e : track->GetFirstMeasure()->GetEvents()) {
    auto* c = dynamic_cast<CMidiControlEvent*>(e);
    if (c != nullptr && c->GetControllerNumber() == controller && c->GetTime(MIDI_TIME_DISPLAY) == 0) {
      ++n;
      if (value != nullptr) *value = c->GetValue();
    }
  }
  return n;
}

class MidiConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    // The application's thread takes the keys.
    app = new CWinApp("ConsoleTest");
    app->InstallHandlers();
    manager = new CMidiInstrumentManager({CMidiOutDev(-1)}, {}, 1, 0);
    const std::string song = WriteSong();
    ASSERT_TRUE(doc.Load(song));
    std::remove(song.c_str());
    CMidiConsole::s_ConvertToScore = [this](IScoreDocument* d) { converted.push_back(d); };
    CMidiConsole::Toggle(&doc.midi);
    console = CMidiConsole::m_pInstance;
    ASSERT_NE(console, nullptr);
    ASSERT_TRUE(test_support::pumpUntilShown(console->PlatformWindow()->contentView()));
    console->PlatformWindow()->select();
  }
  void TearDown() override {
    if (CMidiConsole::m_pInstance != nullptr) {
      CMidiConsole::m_pInstance->m_bConvertOnClose = false;
      CMidiConsole::m_pInstance->Close();
    }
    CMidiConsole::s_ConvertToScore = nullptr;
    delete manager;
    delete app;
  }
  CTrPlDlg& Panel() { return console->GetPanel(); }
  CTrPlayCtrls* Strip(int i) { return Panel().GetStrip(i); }
  static std::string Text(CWnd* w) {
    CString s;
    w->GetWindowTextA(s);
    return std::string(s);
  }
  // A click on a control of a strip, through the toolkit.
  static void Click(CWnd* control) {
    plat::View* v = control->PlatformView();
    ASSERT_NE(v, nullptr);
    const plat::Point mid{v->frame().size.width / 2, v->frame().size.height / 2};
    ASSERT_TRUE(plat::synthesizeMouse(v, plat::MouseAction::kPress, mid, 1));
    ASSERT_TRUE(plat::synthesizeMouse(v, plat::MouseAction::kRelease, mid, 1));
    test_support::pump();
  }
  // Chooses an item of a skinned list as the user does: a click opens the
  // pop-up, its bar brings the item into view, a click on it chooses.
  static void Choose(CMCComboBox& list, int index) {
    plat::View* text = list.GetStatic()->PlatformView();
    ASSERT_TRUE(plat::synthesizeMouse(text, plat::MouseAction::kPress, plat::Point{6, 8}, 1));
    ASSERT_TRUE(plat::synthesizeMouse(text, plat::MouseAction::kRelease, plat::Point{6, 8}, 1));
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
  void Scroll(int strip, int kind, UINT code, int pos) {
    Panel().SendMessage(WM_HSCROLL, WPARAM((UINT(pos) << 16) | code),
                        reinterpret_cast<LPARAM>(Strip(strip)->GetControl(kind)->GetSafeHwnd()));
  }

  CWinApp* app = nullptr;
  CMidiInstrumentManager* manager = nullptr;
  ConsoleDocument doc;
  CMidiConsole* console = nullptr;
  std::vector<IScoreDocument*> converted;
};

TEST_F(MidiConsoleTest, ThePanelLaysOutOneStripPerTrackInstrumentInBands) {
  CTrPlDlg& panel = Panel();
  // Columns from the prototypes: their left edges from the first one's, and
  // a row height of 22 (the prototypes lie 2 below the top and are 20 high).
  EXPECT_EQ(panel.GetColumn(TRC_CHANNEL_BOX).x, 28);
  EXPECT_EQ(panel.GetColumn(TRC_PROGRAM).width, 150);
  EXPECT_EQ(panel.GetColumn(TRC_TRANSPOSITION).x, 718);
  EXPECT_EQ(panel.GetPitch(), 27);
  ASSERT_EQ(panel.GetStripCount(), 4);
  const char* names[] = {"Piano", "Strings", "Strings", "Drums"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::string(Strip(i)->GetTrack()->GetName()), names[i]);
    EXPECT_EQ(Strip(i)->GetBaseId(), 21200 + 16 * i);
    EXPECT_EQ(Strip(i)->GetRect().top, 2 + 27 * i);
    EXPECT_EQ(Strip(i)->GetControl(TRC_VOLUME)->GetDlgCtrlID(), 21200 + 16 * i + TRC_VOLUME);
    EXPECT_EQ(Text(Strip(i)->GetControl(TRC_NUMBER)), std::to_string(i < 2 ? i + 1 : i));
  }
  EXPECT_EQ(panel.GetEndId(), 21200 + 64);
  // The two strips of one track share a band; the bands alternate.
  ASSERT_TRUE(test_support::pumpUntil([&] { return Strip(3)->GetBackBrush() != nullptr; }));
  EXPECT_EQ(Strip(0)->GetBackBrush(), panel.GetBandBrush(0));
  EXPECT_EQ(Strip(1)->GetBackBrush(), panel.GetBandBrush(1));
  EXPECT_EQ(Strip(2)->GetBackBrush(), panel.GetBandBrush(1));
  EXPECT_EQ(Strip(3)->GetBackBrush(), panel.GetBandBrush(0));
  // The strings' second channel reads its own channel, program list and
  // transposition list of 49 items with 0 chosen.
  auto* channel = static_cast<CMCComboBox*>(Strip(2)->GetControl(TRC_CHANNEL));
  EXPECT_EQ(channel->GetCurSel(), 2);
  auto* program = static_cast<CMCComboBox*>(Strip(2)->GetControl(TRC_PROGRAM));
  EXPECT_EQ(program->GetCount(), 128);
  EXPECT_EQ(program->GetCurSel(), 49);
  auto* transposition = static_cast<CMCComboBox*>(Strip(2)->GetControl(TRC_TRANSPOSITION));
  EXPECT_EQ(transposition->GetCount(), 49);
  EXPECT_EQ(transposition->GetCurSel(), 24);
}

TEST_F(MidiConsoleTest, VolumeAndPanMoveLiveAndWriteOneUndoableControllerOnRelease) {
  const struct {
    int value, code, pos, result;
  } kSteps[] = {{0, SB_LINEUP, 0, 0},       {5, SB_PAGEUP, 0, 0},   {120, SB_PAGEDOWN, 0, 127},
                {64, SB_TOP, 0, 0},         {64, SB_BOTTOM, 0, 127}, {127, SB_LINEDOWN, 0, 127},
                {50, SB_THUMBTRACK, 90, 90}, {50, SB_ENDSCROLL, 0, 50}};
  for (const auto& s : kSteps) EXPECT_EQ(CTrPlayCtrls::ScrollValue(s.value, s.code, unsigned(s.pos)), s.result);

  CTrPlayCtrls* piano = Strip(0);
  CMidiInstrument* instrument = piano->GetInstrument();
  CMidiTrack* track = piano->GetTrack();
  const int before = instrument->GetVolume();
  const int controllers = ControllersAtStart(track, 7);
  // Dragging the thumb moves the bar and the value only.
  Scroll(0, TRC_VOLUME, SB_THUMBTRACK, 30);
  EXPECT_EQ(Text(piano->GetControl(TRC_VOLUME_VALUE)), "30");
  EXPECT_EQ(instrument->GetVolume(), before);
  EXPECT_FALSE(doc.undo.CanUndo());
  // The release writes controller 7 at time 0 and sets the volume.
  Scroll(0, TRC_VOLUME, SB_THUMBPOSITION, 30);
  EXPECT_EQ(instrument->GetVolume(), 30);
  int value = -1;
  EXPECT_EQ(ControllersAtStart(track, 7, &value), std::max(controllers, 1));
  EXPECT_EQ(value, 30 << 7);
  ASSERT_TRUE(doc.undo.CanUndo());
  doc.undo.Undo();
  EXPECT_EQ(ControllersAtStart(track, 7), controllers);

  // Pan shows its distance from the middle.
  const struct {
    int pan;
    const char* text;
  } kPans[] = {{64, "0"}, {0, "-64"}, {127, "63"}};
  for (const auto& p : kPans) {
    instrument->SetPan(p.pan);
    piano->UpdateControls(0, 16);
    EXPECT_EQ(Text(piano->GetControl(TRC_PAN_VALUE)), p.text);
  }
}

TEST_F(MidiConsoleTest, SoloMutesTheOtherChannelsAndAMuteTurnsTheSoloIntoMutes) {
  CMidiInstrument* piano = Strip(0)->GetInstrument();
  CMidiInstrument* strings = Strip(1)->GetInstrument();
  CMidiInstrument* drums = Strip(3)->GetInstrument();
  auto box = [&](int strip, int kind) { return static_cast<CMCCheckBox*>(Strip(strip)->GetControl(kind)); };
  Click(box(1, TRC_SOLO));
  EXPECT_TRUE(strings->GetSolo());
  EXPECT_TRUE(piano->GetMute());
  EXPECT_TRUE(drums->GetMute());
  EXPECT_FALSE(strings->GetMute());
  // Every strip shows it.
  EXPECT_EQ(box(1, TRC_SOLO)->GetCheck(), 1);
  EXPECT_EQ(box(0, TRC_MUTE)->GetCheck(), 1);
  EXPECT_EQ(box(3, TRC_MUTE)->GetCheck(), 1);
  // Unmuting the drums ends the solo: the others stay muted, the drums play.
  Click(box(3, TRC_MUTE));
  EXPECT_EQ(doc.instruments.GetSoloInstrument(), nullptr);
  EXPECT_TRUE(piano->GetMute());
  EXPECT_FALSE(drums->GetMute());
  EXPECT_FALSE(strings->GetMute());
  EXPECT_EQ(box(1, TRC_SOLO)->GetCheck(), 0);
  EXPECT_EQ(box(0, TRC_MUTE)->GetCheck(), 1);
  EXPECT_EQ(box(3, TRC_MUTE)->GetCheck(), 0);
}

TEST_F(MidiConsoleTest, TranspositionChannelAndNameChangesReachTheModel) {
  CTrPlayCtrls* strings = Strip(1);
  CMidiInstrument* instrument = strings->GetInstrument();
  auto* transposition = static_cast<CMCComboBox*>(strings->GetControl(TRC_TRANSPOSITION));
  Choose(*transposition, 24 - 5);  // "5"
  EXPECT_EQ(instrument->GetTransposition(), 5);
  // A value outside the list leaves the choice as it is.
  instrument->SetTransposition(40);
  strings->UpdateControls(TRC_TRANSPOSITION, TRC_TRANSPOSITION);
  EXPECT_EQ(transposition->GetCurSel(), 19);

  // Moving the drums to channel 1 gives them a program list of instruments.
  CTrPlayCtrls* drums = Strip(3);
  auto* program = static_cast<CMCComboBox*>(drums->GetControl(TRC_PROGRAM));
  CString drumName, programName;
  program->GetLBText(36, drumName);
  ASSERT_TRUE(drums->GetInstrument()->GetPercussion());
  auto* channel = static_cast<CMCComboBox*>(drums->GetControl(TRC_CHANNEL));
  Choose(*channel, 3);
  EXPECT_EQ(drums->GetInstrument()->GetChannel(), 3);
  EXPECT_FALSE(drums->GetInstrument()->GetPercussion());
  program->GetLBText(36, programName);
  EXPECT_NE(programName, drumName);

  // A new name is written undoably when the field loses the focus.
  CWnd* name = Strip(0)->GetControl(TRC_NAME_EDIT);
  name->SetWindowText("Grand");
  Panel().SendMessage(WM_COMMAND, WPARAM((EN_KILLFOCUS << 16) | UINT(name->GetDlgCtrlID())), 0);
  EXPECT_EQ(std::string(Strip(0)->GetTrack()->GetName()), "Grand");
  ASSERT_TRUE(doc.undo.CanUndo());
  doc.undo.Undo();
  EXPECT_EQ(std::string(Strip(0)->GetTrack()->GetName()), "Piano");
}

TEST_F(MidiConsoleTest, StripsAreInsertedInNameOrderAndRemovedInPlace) {
  CTrPlDlg& panel = Panel();
  CMidiPart* part = doc.midi.GetPart(0);
  CMidiTrack* strings = Strip(1)->GetTrack();
  CMidiInstrument* instrument = Strip(1)->GetInstrument();
  CRect before;
  console->GetWindowRect(&before);
  // A second strip with a name already shown is refused.
  EXPECT_FALSE(panel.InsertTrackChannel(strings, instrument));
  // Removing the strings' first strip moves the rest up one row.
  ASSERT_TRUE(panel.DeleteTrackChannel(strings, instrument));
  ASSERT_EQ(panel.GetStripCount(), 3);
  CRect shrunk;
  EXPECT_TRUE(test_support::pumpUntil([&] {
    console->GetWindowRect(&shrunk);
    return shrunk.Height() == before.Height() - 27;
  }));
  EXPECT_EQ(Strip(1)->GetTrack(), strings);
  EXPECT_EQ(Strip(2)->GetBaseId(), 21232);
  EXPECT_EQ(Strip(2)->GetRect().top, 2 + 2 * 27);
  EXPECT_EQ(panel.GetEndId(), 21248);
  // All strips of a track go at once.
  EXPECT_TRUE(panel.DeleteTrack(strings, nullptr));
  EXPECT_FALSE(panel.DeleteTrack(strings, nullptr));
  ASSERT_EQ(panel.GetStripCount(), 2);
  EXPECT_EQ(Strip(1)->GetBaseId(), 21216);
  // Strips stand in the order of the tracks' display names ("1: Piano",
  // "3: Drums"): a name that sorts first comes in at the top with the first
  // ids and moves the others down.
  ASSERT_NE(part, nullptr);
  strings->SetName("A Strings");
  const int index = part->FindTrack(strings);
  part->GetTrack(unsigned(index))->SetName("A Strings");
  CMidiTrack* piano = Strip(0)->GetTrack();
  piano->SetName("Zither");
  EXPECT_TRUE(panel.InsertTrackChannel(strings, instrument));
  ASSERT_EQ(panel.GetStripCount(), 3);
  EXPECT_EQ(Strip(1)->GetTrack(), strings) << "2: A Strings sorts between 1: Zither and 3: Drums";
  EXPECT_EQ(Strip(1)->GetBaseId(), 21216);
  EXPECT_EQ(Strip(2)->GetBaseId(), 21232);
  EXPECT_EQ(Strip(2)->GetControl(TRC_MUTE)->GetDlgCtrlID(), 21232 + TRC_MUTE);
  EXPECT_EQ(Strip(2)->GetRect().top, 2 + 2 * 27);
  // The moved strip's lists answer to its new ids: a choice in its
  // transposition list reaches its own instrument.
  CMidiInstrument* drums = Strip(2)->GetInstrument();
  Choose(*static_cast<CMCComboBox*>(Strip(2)->GetControl(TRC_TRANSPOSITION)), 24 + 2);  // "-2"
  EXPECT_EQ(drums->GetTransposition(), -2);
  EXPECT_EQ(instrument->GetTransposition(), 0);
  // The console grew back by the row.
  CRect after;
  EXPECT_TRUE(test_support::pumpUntil([&] {
    console->GetWindowRect(&after);
    return after.Height() == before.Height();
  }));
}

TEST_F(MidiConsoleTest, HintsReachTheConsoleThroughItsProxyAndItsControlsDriveTheModel) {
  // The proxy is one of the document's views; an update of all views
  // refreshes the strips.
  ASSERT_EQ(console->GetProxy()->GetDocument(), &doc);
  EXPECT_EQ(console->GetProxy()->GetMidi(), &doc.midi);
  CMidiInstrument* piano = Strip(0)->GetInstrument();
  piano->SetVolume(77);
  doc.UpdateAllViews(nullptr, 15, nullptr);
  EXPECT_EQ(Text(Strip(0)->GetControl(TRC_VOLUME_VALUE)), "77");

  // The transposition list: +24 at the top, 0 in the middle, a skinned list
  // over the template's. Chosen by clicks of the window system in its
  // pop-up, it sets the model and leaves the console open.
  CMCComboBox& list = console->GetTranspositionList();
  ASSERT_EQ(console->GetDlgItem(CMidiConsole::IDC_TRANSPOSITION), &list);
  ASSERT_EQ(list.GetCount(), 49);
  EXPECT_EQ(list.GetCurSel(), 24);
  EXPECT_EQ(int(list.GetItemData(0)), 24);
  ASSERT_TRUE(plat::synthesizeMouse(list.GetStatic()->PlatformView(), plat::MouseAction::kPress, plat::Point{8, 8}, 1));
  ASSERT_TRUE(plat::synthesizeMouse(list.GetStatic()->PlatformView(), plat::MouseAction::kRelease, plat::Point{8, 8}, 1));
  CMCPopUnrollWnd* pop = list.GetPopUnrollWnd();
  ASSERT_TRUE(test_support::pumpUntil([&] { return pop->IsOpen(); }));
  EXPECT_EQ(pop->m_pList->GetTopIndex(), 20);
  const int item = pop->m_nItemHeight;
  const plat::Point plus3{10, double((21 - 20) * item + item / 2)};
  ASSERT_TRUE(plat::synthesizeMouse(pop->m_pList->PlatformView(), plat::MouseAction::kMove, plus3, 0));
  ASSERT_TRUE(plat::synthesizeMouse(pop->m_pList->PlatformView(), plat::MouseAction::kPress, plus3, 1));
  ASSERT_TRUE(plat::synthesizeMouse(pop->m_pList->PlatformView(), plat::MouseAction::kRelease, plus3, 1));
  ASSERT_TRUE(test_support::pumpUntil([&] { return !pop->IsOpen(); }));
  EXPECT_EQ(doc.midi.GetTransposition(), 3);
  EXPECT_EQ(CMidiConsole::m_pInstance, console);
  EXPECT_TRUE(console->m_bFollowActivation);
  // The device list is a skinned copy of the template's list.
  EXPECT_EQ(console->GetDeviceList().GetPopUnrollWndWidth(), 104);
  EXPECT_EQ(console->GetDeviceList().GetCount(), 1);

  // Tempo steps by one and ten and stays in 20..300.
  const double tempo = console->GetTempo();
  console->SendMessage(WM_HSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(console->GetTempoBar().GetSafeHwnd()));
  EXPECT_EQ(console->GetTempo(), tempo + 1);
  console->SendMessage(WM_HSCROLL, SB_BOTTOM, reinterpret_cast<LPARAM>(console->GetTempoBar().GetSafeHwnd()));
  EXPECT_EQ(console->GetTempo(), 300);
  console->SendMessage(WM_HSCROLL, SB_PAGEDOWN, reinterpret_cast<LPARAM>(console->GetTempoBar().GetSafeHwnd()));
  EXPECT_EQ(console->GetTempo(), 300);

  // Dragging the position thumb shows the bar and beat under it.
  CLScroll& position = console->GetPositionBar();
  int low = 0, high = 0;
  position.GetScrollRange(&low, &high);
  EXPECT_EQ(low, 0);
  EXPECT_GT(high, 120 * 4 * 3);
  const CRect thumb = position.GetThumbRect();
  const CRect track = position.GetTrackRect();
  const int y = thumb.CenterPoint().y;
  position.OnLButtonDown(MK_LBUTTON, thumb.CenterPoint());
  const int x = thumb.CenterPoint().x + (track.Width() - thumb.Width()) / 2;  // half way
  position.OnMouseMove(MK_LBUTTON, CPoint(x, y));
  EXPECT_TRUE(console->IsTracking());
  int bar = 0, beat = 0;
  doc.midi.GetMeasureBeatForTime(position.GetTrackingPos(), bar, beat, nullptr);
  EXPECT_EQ(Text(console->GetDlgItem(CMidiConsole::IDC_POSITION_TEXT)),
            std::to_string(bar + 1) + ":" + std::to_string(beat + 1));
  EXPECT_GE(bar, 1);
  position.OnLButtonUp(0, CPoint(x, y));
  EXPECT_FALSE(console->IsTracking());

  // Space in the panel plays; the play button too.
  plat::Window* window = console->PlatformWindow();
  plat::synthesizeKey(window, plat::kKeySpace, true);
  plat::synthesizeKey(window, plat::kKeySpace, false);
  EXPECT_TRUE(test_support::pumpUntil([&] { return doc.plays >= 1; }));
  CMCButton& play = console->GetButton(CMidiConsole::IDC_PLAY);
  play.OnLButtonDown(MK_LBUTTON, CPoint(4, 4));
  play.OnLButtonUp(0, CPoint(4, 4));
  EXPECT_TRUE(test_support::pumpUntil([&] { return doc.plays >= 2; }));

  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(test_support::pumpUntil([&] { return window->contentView()->capture(&px, &w, &h); }));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/midi-console.png", px.data(), w, h, size_t(w) * 4));
}

TEST_F(MidiConsoleTest, ReopeningAfterADeviceChangeShowsTheNewDevicesWithoutAnOffer) {
  // A second device enabled: reopened over the same model, the console
  // lists "All Devices" first, and no conversion was offered on the way.
  delete manager;
  manager = new CMidiInstrumentManager({CMidiOutDev(-1), CMidiOutDev(0)}, {}, 0x3, 0);
  CMidiConsole::Reopen();
  ASSERT_NE(CMidiConsole::m_pInstance, nullptr);
  console = CMidiConsole::m_pInstance;
  EXPECT_EQ(console->GetMidi(), &doc.midi);
  EXPECT_TRUE(converted.empty());
  CMCComboBox& devices = console->GetDeviceList();
  ASSERT_EQ(devices.GetCount(), 3);
  EXPECT_EQ(int(devices.GetItemData(0)), -1);
  EXPECT_EQ(int(devices.GetItemData(2)), 1);
}

// The console's instrument-settings button runs the devices' settings
// dialog.
TEST_F(MidiConsoleTest, TheInstrumentSettingsButtonRunsTheDevicesSettings) {
  static int runs = 0;
  runs = 0;
  CMidiInstrumentManager::s_pRunInstrumentDialog = [](std::vector<CMidiOutDev>&) {
    ++runs;
    return false;
  };
  CWnd* button = console->GetDlgItem(CMidiConsole::IDC_INSTRUMENT_SETTINGS);
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(plat::clickControl(button->PlatformView()));
  CMidiInstrumentManager::s_pRunInstrumentDialog = nullptr;
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(CMidiConsole::m_pInstance, console);
}

// The pointer over "Sounds..." shows the console's own cursor, which the
// skinned controls' cache keeps; over Play it does not.
TEST_F(MidiConsoleTest, SoundsShowsTheConsoleCursor) {
  CWnd* sounds = console->GetDlgItem(CMidiConsole::IDC_INSTRUMENT_SETTINGS);
  CWnd* play = console->GetDlgItem(CMidiConsole::IDC_PLAY);
  ASSERT_NE(sounds, nullptr);
  ASSERT_NE(play, nullptr);
  ASSERT_NE(theResManager.GetCursor(CMidiConsole::kCursor), nullptr);
  EXPECT_EQ(theResManager.GetCursor(CMidiConsole::kCursor), theResManager.GetCursor(CMidiConsole::kCursor));
  EXPECT_EQ(theResManager.GetCursor(1), nullptr) << "no cursor of that id";
  const std::string consoleCursor = "named:cursor219";
  // The cursor request of the control under the pointer, as the framework
  // makes it: the control asks its parent first.
  EXPECT_TRUE(sounds->OnSetCursor(sounds, HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(plat::CurrentCursorDescription(), consoleCursor);
  ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
  play->OnSetCursor(play, HTCLIENT, WM_MOUSEMOVE);
  EXPECT_NE(plat::CurrentCursorDescription(), consoleCursor);
}

TEST_F(MidiConsoleTest, TheFrameDragsByItsContentResizesByItsBottomAndKeepsItsWidth) {
  const struct {
    int h, y, result;
  } kHits[] = {{HTCLIENT, 10, HTCAPTION},   {HTCLIENT, 196, HTBOTTOM}, {HTCLIENT, 195, HTCAPTION},
               {CMidiConsole::HT_LEFT, 0, HTCAPTION}, {CMidiConsole::HT_TOPRIGHT, 0, CMidiConsole::HT_TOP},
               {CMidiConsole::HT_BOTTOMLEFT, 0, HTBOTTOM}, {18, 0, 18}, {HTBOTTOM, 0, HTBOTTOM}};
  for (const auto& c : kHits) EXPECT_EQ(CMidiConsole::AdjustHitTest(c.h, c.y, 200), c.result) << c.h << " " << c.y;
  const CRect& minimal = console->GetMinimalRect();
  CRect r(100, 100, 100 + minimal.Width() + 50, 110);
  console->OnSizing(WMSZ_BOTTOMLEFT, &r);
  EXPECT_EQ(r.Width(), minimal.Width());
  EXPECT_EQ(r.right, 100 + minimal.Width() + 50);
  EXPECT_EQ(r.Height(), minimal.Height());
  EXPECT_EQ(r.top, 100);

  // Presses of the user: between two panels the window is dragged, on the
  // bottom edge it is resized.
  plat::Window* window = console->PlatformWindow();
  plat::View* content = window->contentView();
  CRect client;
  console->GetClientRect(&client);
  const int moves = window->moveDragsBegun(), resizes = window->resizeDragsBegun();
  const int inset = console->GetInset();
  ASSERT_GT(inset, 2);
  const plat::Point gap{double(inset / 2), double(client.Height() / 2)};
  ASSERT_TRUE(plat::synthesizeMouse(content, plat::MouseAction::kPress, gap, 1));
  ASSERT_TRUE(plat::synthesizeMouse(content, plat::MouseAction::kRelease, gap, 1));
  test_support::pump();
  EXPECT_EQ(window->moveDragsBegun(), moves + 1);
  EXPECT_EQ(window->resizeDragsBegun(), resizes);
  const plat::Point edge{double(client.Width() / 2), double(client.Height() - 1)};
  ASSERT_TRUE(plat::synthesizeMouse(content, plat::MouseAction::kPress, edge, 1));
  ASSERT_TRUE(plat::synthesizeMouse(content, plat::MouseAction::kRelease, edge, 1));
  test_support::pump();
  EXPECT_EQ(window->moveDragsBegun(), moves + 1);
  EXPECT_EQ(window->resizeDragsBegun(), resizes + 1);
}

// The group panels stand an inset apart (the top of the first): the first
// row's panel and below it the tempo and transposition panels on the left,
// the settings and button panels over both rows on the right, the strips'
// panel across the width below; they are painted, not shown as controls,
// and the least window ends at the strips' panel.
TEST_F(MidiConsoleTest, TheGroupPanelsLineUpAnInsetApartAboveTheStrips) {
  const auto frame = [&](int id) {
    CWnd* w = console->GetDlgItem(id);
    CRect r;
    if (w == nullptr) return r;
    w->GetWindowRect(&r);
    console->ScreenToClient(&r);
    return r;
  };
  CRect client;
  console->GetClientRect(&client);
  const CRect transport = frame(CMidiConsole::IDC_GROUP), tempo = frame(CMidiConsole::IDC_TEMPO_GROUP),
              transpose = frame(CMidiConsole::IDC_TRANSPOSE_GROUP), settings = frame(CMidiConsole::IDC_SETTINGS_GROUP),
              buttons = frame(CMidiConsole::IDC_BUTTONS_GROUP), strips = frame(CMidiConsole::IDC_STRIPS_GROUP),
              line = frame(CMidiConsole::IDC_SEPARATOR);
  const int inset = console->GetInset();
  EXPECT_EQ(inset, transport.top);
  EXPECT_EQ(transport.left, inset);
  EXPECT_EQ(tempo.left, inset);
  EXPECT_EQ(tempo.top, transport.bottom + inset);
  EXPECT_EQ(transpose.left, tempo.right + inset);
  EXPECT_EQ(transpose.top, tempo.top);
  EXPECT_EQ(transpose.bottom, tempo.bottom);
  EXPECT_EQ(transpose.right, transport.right);
  EXPECT_EQ(settings.left, transport.right + inset);
  EXPECT_EQ(settings.top, transport.top);
  EXPECT_EQ(settings.bottom, tempo.bottom);
  EXPECT_EQ(buttons.left, settings.right + inset);
  EXPECT_EQ(buttons.right, client.right - inset);
  EXPECT_EQ(buttons.bottom, tempo.bottom);
  EXPECT_EQ(strips.left, inset);
  EXPECT_EQ(strips.top, tempo.bottom + inset);
  EXPECT_EQ(strips.right, client.right - inset);
  EXPECT_EQ(line.top, strips.top);
  EXPECT_EQ(line.bottom, strips.top);
  // Every control of the upper area lies inside one panel.
  const int upper[] = {CMidiConsole::IDC_POSITION,   CMidiConsole::IDC_POSITION_TEXT, CMidiConsole::IDC_TEMPO_TEXT,
                       CMidiConsole::IDC_VOLUME_TEXT, CMidiConsole::IDC_LOCK,          CMidiConsole::IDC_UPDATE,
                       CMidiConsole::IDC_CLOSE,       CMidiConsole::IDC_INSTRUMENTS_LINK};
  for (int id : upper) {
    const CRect r = frame(id);
    bool inside = false;
    for (const CRect& panel : {transport, tempo, transpose, settings, buttons}) {
      CRect both;
      inside = inside || (both.IntersectRect(&r, &panel) && both == r);
    }
    EXPECT_TRUE(inside) << "control " << id;
  }
  for (int id : {CMidiConsole::IDC_GROUP, CMidiConsole::IDC_STRIPS_GROUP, CMidiConsole::IDC_SEPARATOR})
    EXPECT_FALSE(console->GetDlgItem(id)->IsWindowVisible()) << id;
  // The transport buttons stand side by side at their bitmaps' size, the
  // row's top and middle those of the placeholders' span (16..140, top 14).
  int x = -1;
  for (int id : {CMidiConsole::IDC_REWIND, CMidiConsole::IDC_PLAY, CMidiConsole::IDC_STOP, CMidiConsole::IDC_RECORD}) {
    const CRect r = frame(id);
    const CSize size = console->GetButton(id).GetMaxBitmapSize();
    EXPECT_EQ(r.Width(), size.cx) << id;
    EXPECT_EQ(r.Height(), size.cy) << id;
    EXPECT_EQ(r.top, 14) << id;
    if (x >= 0) {
      EXPECT_EQ(r.left, x) << id;
    }
    x = r.right;
  }
  EXPECT_EQ((frame(CMidiConsole::IDC_REWIND).left + frame(CMidiConsole::IDC_RECORD).right) / 2, (16 + 140) / 2);
  // The least window ends at the separator; the strips begin below it.
  CRect window, inner;
  console->GetWindowRect(&window);
  console->GetClientRect(&inner);
  console->ClientToScreen(&inner);
  EXPECT_EQ(console->GetMinimalRect().Height(), (inner.top - window.top) + line.top + (window.bottom - inner.bottom));
  CRect panel;
  Panel().GetWindowRect(&panel);
  console->ScreenToClient(&panel);
  EXPECT_GT(panel.top, strips.top);
  EXPECT_EQ(panel.left, inset);
  EXPECT_EQ(panel.right, client.right - inset);
}

TEST_F(MidiConsoleTest, ControlsPaintInTheColoursTheirParentsAnswer) {
  // The console's ground is its own answer (the dark colour); the tempo
  // text is one of its light texts; the strips' values are in the value
  // text colour on their band; the Update button, which no parent colours,
  // keeps the toolkit's text colour.
  const COLORREF light = CMidiConsole::ChangeColor(COLORREF(::GetSysColor(COLOR_BTNTEXT)), 75);
  const COLORREF dark = CMidiConsole::ChangeColor(COLORREF(::GetSysColor(COLOR_BTNFACE)), -60);
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  const auto near = [&](int x, int y, COLORREF c) {
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    const uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
    return std::abs(p[0] - int(c & 0xFF)) <= 1 && std::abs(p[1] - int((c >> 8) & 0xFF)) <= 1 &&
           std::abs(p[2] - int((c >> 16) & 0xFF)) <= 1;
  };
  // The share of a control's pixels in a colour, in thousandths.
  const auto share = [&](CWnd* control, COLORREF c) {
    CRect r;
    control->GetWindowRect(&r);
    console->ScreenToClient(&r);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += near(x, y, c) ? 1 : 0;
    return r.IsRectEmpty() ? 0 : n * 1000 / (r.Width() * r.Height());
  };
  CWnd* tempo = console->GetDlgItem(CMidiConsole::IDC_TEMPO_TEXT);
  CWnd* update = console->GetDlgItem(CMidiConsole::IDC_UPDATE);
  ASSERT_GE(Panel().GetStripCount(), 2);
  ASSERT_NE(Strip(0)->GetTrack(), Strip(1)->GetTrack()) << "two bands";
  CWnd* values[] = {Strip(0)->GetControl(TRC_VOLUME_VALUE), Strip(1)->GetControl(TRC_PAN_VALUE)};
  plat::View* content = console->PlatformWindow()->contentView();
  // The widgets take a new text colour at their next draw.
  test_support::pumpUntil([&] {
    return content->capture(&px, &w, &h) && share(tempo, light) > 0 && share(values[0], light) > 0 &&
           share(values[1], light) > 0;
  });
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/midi-console-colours.png", px.data(), w, h,
                             size_t(w) * 4));
  const int inset = console->GetInset();
  EXPECT_TRUE(near(inset / 2, inset / 2, dark)) << "the console's ground";
  EXPECT_GT(share(tempo, light), 0);
  for (int band = 0; band < 2; ++band) {
    SCOPED_TRACE(band);
    LOGBRUSH brush;
    Panel().GetBandBrush(band)->GetLogBrush(&brush);
    EXPECT_GT(share(values[band], light), 0);
    EXPECT_GT(share(values[band], brush.lbColor), 500) << "the value's ground is its band";
  }
  EXPECT_EQ(share(update, light), 0) << "no parent answer, the toolkit's colours";
  CRect r;
  update->GetWindowRect(&r);
  console->ScreenToClient(&r);
  int ink = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (x < w && y < h && px[(size_t(y) * size_t(w) + size_t(x)) * 4] < 100) ++ink;
  EXPECT_GT(ink, 0) << "its label is drawn";
}

TEST_F(MidiConsoleTest, ClosingOffersTheConversionUnlessAskedNotTo) {
  // Escape closes the console of a MIDI-only document and offers the
  // conversion into a score.
  plat::Window* window = console->PlatformWindow();
  plat::synthesizeKey(window, plat::kKeyEscape, true);
  ASSERT_TRUE(test_support::pumpUntil([&] { return CMidiConsole::m_pInstance == nullptr; }));
  ASSERT_EQ(converted.size(), 1u);
  EXPECT_EQ(converted[0], &doc);
  EXPECT_EQ(doc.GetFirstViewPosition(), nullptr) << "the proxy left the document";
  // Opened again and toggled from another model, nothing is offered.
  CMidiConsole::Toggle(&doc.midi);
  ASSERT_NE(CMidiConsole::m_pInstance, nullptr);
  CMidiConsole::m_pInstance->m_bConvertOnClose = false;
  CMidiConsole::Toggle(&doc.midi);
  EXPECT_EQ(CMidiConsole::m_pInstance, nullptr);
  EXPECT_EQ(converted.size(), 1u);

  // Activating a window of another document moves the console there,
  // without the offer; a console that does not follow stays.
  CMidiConsole::Toggle(&doc.midi);
  ConsoleDocument other;
  const std::string song = WriteSong();
  ASSERT_TRUE(other.Load(song));
  std::remove(song.c_str());
  CMidiConsole::FollowActiveDocument(&other);
  ASSERT_NE(CMidiConsole::m_pInstance, nullptr);
  EXPECT_EQ(CMidiConsole::m_pInstance->GetMidi(), &other.midi);
  EXPECT_EQ(other.GetFirstViewPosition() != nullptr, true);
  EXPECT_EQ(converted.size(), 1u);
  CMidiConsole::m_pInstance->m_bFollowActivation = false;
  CMidiConsole::FollowActiveDocument(&doc);
  EXPECT_EQ(CMidiConsole::m_pInstance->GetMidi(), &other.midi);
  // The document going closes its console.
  CMidiConsole::DocumentClosing(&other);
  EXPECT_EQ(CMidiConsole::m_pInstance, nullptr);
  EXPECT_EQ(converted.size(), 1u);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
