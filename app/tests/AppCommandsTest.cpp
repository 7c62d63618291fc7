// The application's help, web, device, set-up and scanning commands and its
// disc-track conversion in the running application, under the private X
// server. The desktop's opener and the
// audio and MIDI set-up program are stand-ins first on PATH that record
// their arguments, so a test sees exactly what would have been started.
// Manuals are files in the folder that holds the application folder; the
// download dialog names that folder; empty web addresses open nothing.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/AppSeams.h"
#include "app/CImageDoc.h"
#include "app/CMainFrame.h"
#include "app/COrkenna4App.h"
#include "app/tests/ModalSteps.h"
#include "app/tests/RunningApplication.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CDocTemplate.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Alert.h"
#include "platform/windows/FileChooser.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "services/CGProperties.h"
#include "services/PathUtils.h"
#include "midi-ui/CMidiDeviceDialog.h"
#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidi.h"
#include "score-base/midi-link/CMidiInstrument.h"
#include "app/COrkenna4Doc.h"
#include "ui/CDownloadManualDlg.h"

using test_support::pumpUntil;

namespace {

namespace fs = std::filesystem;

class AppCommands : public RunningApplication {
 protected:
  void SetUp() override {
    RunningApplication::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    char pattern[] = "/tmp/orkenna-help-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_dir = pattern;
    m_savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (m_dir + ":" + m_savedPath).c_str(), 1);
    // The manuals' folder: beside the application folder.
    m_manuals = std::string(LPCSTR(GetManualDirectory())) + "/Manuals/";
  }
  void TearDown() override {
    if (!m_dir.empty()) {
      setenv("PATH", m_savedPath.c_str(), 1);
      std::error_code ec;
      fs::remove_all(m_dir, ec);
      for (const std::string& file : m_madeManuals) fs::remove(file, ec);
    }
    RunningApplication::TearDown();
  }
  // A stand-in program of that name that writes its arguments, one a line,
  // into name.log once it has them all.
  void StandIn(const std::string& name) {
    const std::string path = m_dir + "/" + name;
    const std::string log = m_dir + "/" + name + ".log";
    std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << log
                        << ".part\"\nmv \"" << log << ".part\" \"" << log << "\"\n";
    chmod(path.c_str(), 0755);
  }
  // The arguments the stand-in got, once it ran (waited for); nullopt when
  // it never ran within the wait.
  std::optional<std::vector<std::string>> ArgumentsOf(const std::string& name) {
    const std::string log = m_dir + "/" + name + ".log";
    if (!pumpUntil([&] { return fs::exists(log); })) return std::nullopt;
    std::ifstream in(log);
    std::vector<std::string> args;
    for (std::string line; std::getline(in, line);) args.push_back(line);
    fs::remove(log);
    return args;
  }
  bool Ran(const std::string& name) { return fs::exists(m_dir + "/" + name + ".log"); }
  void InstallManual(const std::string& name) {
    fs::create_directories(m_manuals);
    std::ofstream(m_manuals + name) << "manual";
    m_madeManuals.push_back(m_manuals + name);
  }

  std::string m_dir;
  std::string m_savedPath;
  std::string m_manuals;
  std::vector<std::string> m_madeManuals;
};

}  // namespace

// Using Orkenna opens the first installed form of the manual (the PDF, else
// the HTML form); with none installed it says where the manual goes. The
// instrument player's guide and the quick reference open when installed and
// do nothing otherwise.
TEST_F(AppCommands, AManualOpensWhenInstalledAndOtherwiseTheUserLearnsWhereItGoes) {
  StandIn("xdg-open");
  const std::string folder = LPCSTR(GetManualDirectory());
  struct Case {
    const char* what;
    std::vector<std::string> installed;
    UINT command;
    std::string opened;  // the manual handed to the opener; empty: none
    bool toldWhere;      // the message that names the folder
  };
  const Case cases[] = {
      {"nothing installed", {}, 335, "", true},
      {"the HTML form only", {"Orkenna Manual.html"}, 335, "Orkenna Manual.html", false},
      {"both forms", {"Orkenna Manual.pdf"}, 335, "Orkenna Manual.pdf", false},
      {"no player guide", {}, 64213, "", false},
      {"the player guide", {"Instrument Player.pdf"}, 64213, "Instrument Player.pdf", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : c.installed) InstallManual(name);
    plat::HeadlessAlerts::TakeShown();
    app->SendMessage(WM_COMMAND, c.command);
    const std::vector<plat::AlertRequest> shown = plat::HeadlessAlerts::TakeShown();
    if (c.toldWhere) {
      ASSERT_EQ(shown.size(), 1u);
      const std::string text = shown[0].message + shown[0].informative;
      EXPECT_NE(text.find(folder), std::string::npos) << text;
      EXPECT_EQ(text.find('#'), std::string::npos) << text;
    } else {
      EXPECT_TRUE(shown.empty());
    }
    if (c.opened.empty()) {
      EXPECT_FALSE(Ran("xdg-open"));
      continue;
    }
    const auto args = ArgumentsOf("xdg-open");
    ASSERT_TRUE(args.has_value()) << "the opener never ran";
    EXPECT_EQ(*args, (std::vector<std::string>{m_manuals + c.opened}));
  }
}

// Using Orkenna (Online): the dialog names the manuals' folder in place of
// "#"; its Download button, clicked, closes it, and with this build's empty
// download address nothing is opened. The web-page commands open nothing
// either.
TEST_F(AppCommands, TheDownloadDialogNamesTheFolderAndEmptyAddressesOpenNothing) {
  StandIn("xdg-open");
  std::string where;
  bool clicked = false;
  Ticker user({[&] {
                  // The dialog shown and drawn: its text read, its picture kept.
                  CDownloadManualDlg* dlg = RunningDialog<CDownloadManualDlg>();
                  plat::Window* window = dlg != nullptr ? dlg->PlatformWindow() : nullptr;
                  if (window == nullptr || !window->isVisible()) return false;
                  std::vector<uint8_t> px;
                  int w = 0, h = 0;
                  if (!window->contentView()->capture(&px, &w, &h) || w < 2 || h < 2) return false;
                  plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/download-manual.png", px.data(), w, h,
                                 size_t(w) * 4);
                  CString text;
                  dlg->GetDlgItemText(CDownloadManualDlg::IDC_WHERE, text);
                  where = LPCSTR(text);
                  return true;
                },
                [&] {
                  // A click on Download.
                  CDownloadManualDlg* dlg = RunningDialog<CDownloadManualDlg>();
                  CWnd* download = dlg != nullptr ? dlg->GetDlgItem(IDOK) : nullptr;
                  clicked = download != nullptr && plat::clickControl(download->PlatformView());
                  return true;
                }});
  app->SendMessage(WM_COMMAND, 334);
  EXPECT_TRUE(user.Done());
  EXPECT_TRUE(clicked);
  EXPECT_NE(where.find(std::string(LPCSTR(GetManualDirectory())) + "\n"), std::string::npos) << where;
  EXPECT_EQ(where.find('#'), std::string::npos) << where;
  EXPECT_EQ(RunningDialog<CDownloadManualDlg>(), nullptr);

  for (UINT command : {356u, 397u, 331u, 336u}) app->SendMessage(WM_COMMAND, command);
  EXPECT_TRUE(plat::HeadlessAlerts::TakeShown().empty());
  EXPECT_FALSE(Ran("xdg-open"));
  // A web address itself reaches the opener as it is.
  EXPECT_TRUE(COrkenna4App::ShowWWWAddress(CString("https://example.org/help page")));
  const auto args = ArgumentsOf("xdg-open");
  ASSERT_TRUE(args.has_value());
  EXPECT_EQ(*args, (std::vector<std::string>{"https://example.org/help page"}));
}

// Audio and MIDI Set-up starts the set-up program with no arguments; when it
// is not installed the user is told which program could not be started.
TEST_F(AppCommands, TheAudioAndMidiSetUpProgramStartsOrTheUserIsTold) {
  CString program;
  ASSERT_TRUE(program.LoadString(63594));
  const std::string name = LPCSTR(program);

  fs::create_directory(m_dir + "/empty");
  setenv("PATH", (m_dir + "/empty").c_str(), 1);  // no program to be found
  app->SendMessage(WM_COMMAND, 32769);
  setenv("PATH", (m_dir + ":" + m_savedPath).c_str(), 1);
  std::vector<plat::AlertRequest> shown = plat::HeadlessAlerts::TakeShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE((shown[0].message + shown[0].informative).find(name), std::string::npos);

  StandIn(name);
  app->SendMessage(WM_COMMAND, 32769);
  EXPECT_TRUE(plat::HeadlessAlerts::TakeShown().empty());
  const auto args = ArgumentsOf(name);
  ASSERT_TRUE(args.has_value()) << "the set-up program never ran";
  EXPECT_TRUE(args->empty());
}

// Open Image for Recognition offers the page images first and opens the
// chosen page in a page-image window; the next plain Open offers the native
// scores again. The development build's box warns with its own title.
TEST_F(AppCommands, OpenImageOffersPageImagesAndTheDevelopmentBoxWarns) {
  plat::HeadlessFileChooser::Reset();
  plat::HeadlessFileChooser::QueueAnswer(std::string(ORKENNA_SHARED_TESTDATA) + "/tiff/lzw-single-strip.tiff");
  app->SendMessage(WM_COMMAND, 63528);
  EXPECT_EQ(plat::HeadlessFileChooser::RequestCount(), 1);
  EXPECT_EQ(plat::HeadlessFileChooser::LastRequest().selectedFilter, 2);
  CDocTemplate* images = app->m_pImageTemplate;
  ASSERT_NE(images, nullptr);
  POSITION pos = images->GetFirstDocPosition();
  ASSERT_NE(pos, nullptr) << "no page-image document";
  EXPECT_NE(dynamic_cast<CImageDoc*>(images->GetNextDoc(pos)), nullptr);
  EXPECT_EQ(g_Properties->GetHiddenPropertyValue_int(177), 6);

  plat::HeadlessAlerts::TakeShown();
  app->SendMessage(WM_COMMAND, 32884);
  const std::vector<plat::AlertRequest> shown = plat::HeadlessAlerts::TakeShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, plat::AlertKind::Caution);
  EXPECT_NE((shown[0].message + shown[0].informative).find("development"), std::string::npos);
}

// MIDI Devices: after the devices dialog's OK (a click on its button) every
// open score and MIDI document has all its instruments assigned again at the
// next pass; Cancel leaves them as they were.
TEST_F(AppCommands, ConfirmedMidiDevicesMakeEveryDocumentReassignItsInstruments) {
  const std::string sample = std::string(ORKENNA_APP_DIR) + "/Resources/samples/sample-score.qvf";
  const std::string midiFile = std::string(ORKENNA_SHARED_TESTDATA) + "/midi/midi/test-2-tracks-type-1.mid";
  std::vector<COrkenna4Doc*> docs;
  for (const std::string& path : {sample, midiFile}) {
    auto* doc = dynamic_cast<COrkenna4Doc*>(app->OpenDocumentFile(path.c_str()));
    ASSERT_NE(doc, nullptr) << path;
    ASSERT_NE(doc->GetMidi(), nullptr) << path;
    docs.push_back(doc);
  }
  auto instruments = [&](COrkenna4Doc* doc) { return doc->GetMidi()->GetInstrumentList()->GetInstruments(); };
  for (const bool confirm : {false, true}) {
    SCOPED_TRACE(confirm ? "OK" : "Cancel");
    for (COrkenna4Doc* doc : docs) {
      ASSERT_FALSE(instruments(doc).empty());
      for (CMidiInstrument* i : instruments(doc)) i->SetAssignmentChanged(false);
    }
    bool clicked = false;
    Ticker user({[&] {
      CMidiDeviceDialog* dlg = RunningDialog<CMidiDeviceDialog>();
      if (dlg == nullptr || dlg->PlatformWindow() == nullptr || !dlg->PlatformWindow()->isVisible()) return false;
      CWnd* button = dlg->GetDlgItem(confirm ? IDOK : IDCANCEL);
      clicked = button != nullptr && plat::clickControl(button->PlatformView());
      return true;
    }});
    app->m_pMainWnd->SendMessage(WM_COMMAND, 22433);
    EXPECT_TRUE(clicked);
    for (COrkenna4Doc* doc : docs)
      for (CMidiInstrument* i : instruments(doc)) EXPECT_EQ(i->IsAssignmentChanged(), confirm);
  }
}

namespace {

// Records what the scanning commands ask of scanning.
class RecordingScanning : public IRecognitionSeam {
 public:
  void Acquire() override { ++acquired; }
  void SelectScanner(bool helper) override { selections.push_back(helper); }
  int acquired = 0;
  std::vector<bool> selections;
};

// Records the enabled state and the radio mark an update gives.
class RecordingCmdUI : public CTestCmdUI {
 public:
  void SetRadio(BOOL on) override { radio = on != FALSE; }
  bool radio = false;
};

}  // namespace

// Acquire and Select Scanner are enabled only while a scanner was found at
// start-up and go to scanning (the helper-program choice with them); the
// two ways of scanning set and clear bit 0x8 of the scan options alone and
// carry the radio mark.
TEST_F(AppCommands, ScanningCommandsFollowTheScannerAndTheScanOptions) {
  RecordingScanning scanning;
  IRecognitionSeam* saved = AppSeams().recognition;
  AppSeams().recognition = &scanning;
  CWnd* main = app->m_pMainWnd;
  auto update = [&](UINT id) {
    RecordingCmdUI ui;
    ui.m_nID = id;
    ui.DoUpdate(main, FALSE);
    return ui;
  };
  app->m_nRequestFlags &= ~unsigned(kRequestScannerPresent);
  for (UINT id : {32867u, 32868u}) {
    const RecordingCmdUI ui = update(id);
    EXPECT_TRUE(ui.m_bEnableChanged && !ui.m_bEnabled) << id << " without a scanner";
  }
  app->m_nRequestFlags |= kRequestScannerPresent;
  for (UINT id : {32867u, 32868u}) {
    const RecordingCmdUI ui = update(id);
    EXPECT_TRUE(ui.m_bEnableChanged && ui.m_bEnabled) << id << " with a scanner";
  }
  main->SendMessage(WM_COMMAND, 32867);
  EXPECT_EQ(scanning.acquired, 1);
  g_Properties->SetPropertyValue_bool(1808, true);
  main->SendMessage(WM_COMMAND, 32868);
  g_Properties->SetPropertyValue_bool(1808, false);
  main->SendMessage(WM_COMMAND, 32868);
  EXPECT_EQ(scanning.selections, (std::vector<bool>{true, false}));

  const DWORD others = g_Properties->GetHiddenPropertyValue_dword(208) & ~DWORD(0x8);
  main->SendMessage(WM_COMMAND, 32950);
  EXPECT_EQ(g_Properties->GetHiddenPropertyValue_dword(208), others | 0x8);
  EXPECT_TRUE(update(32950).radio);
  EXPECT_FALSE(update(32949).radio);
  main->SendMessage(WM_COMMAND, 32949);
  EXPECT_EQ(g_Properties->GetHiddenPropertyValue_dword(208), others);
  EXPECT_FALSE(update(32950).radio);
  EXPECT_TRUE(update(32949).radio);
  AppSeams().recognition = saved;
}

// Message 2054: a score file's MIDI file for a disc track. An open score
// writes it and stays open; a closed file is opened, written and closed; a
// score open under the path in another letter case is the user's and stays
// open; a file that cannot be read writes nothing.
TEST_F(AppCommands, AScoreFileBecomesAMidiFileForADiscTrack) {
  const std::string sample = std::string(ORKENNA_APP_DIR) + "/Resources/samples/sample-score.qvf";
  const std::string score = m_dir + "/Song.qvf";
  fs::copy_file(sample, score);
  auto convert = [&](const std::string& from, const std::string& to) {
    const LRESULT result = app->m_pMainWnd->SendMessage(WM_QZ_CONVERTQVFTOMIDI, reinterpret_cast<WPARAM>(from.c_str()),
                                                        reinterpret_cast<LPARAM>(to.c_str()));
    EXPECT_EQ(app->m_nRequestFlags & kRequestCDConversion, 0u);
    return result;
  };
  auto isMidi = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    return in.gcount() == 4 && std::string(magic, 4) == "MThd";
  };

  EXPECT_EQ(convert(score, m_dir + "/closed.mid"), 1);
  EXPECT_TRUE(isMidi(m_dir + "/closed.mid"));
  EXPECT_EQ(Documents(), 0) << "the file opened for the conversion is closed again";

  CDocument* open = app->OpenDocumentFile(score.c_str());
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(convert(score, m_dir + "/open.mid"), 1);
  EXPECT_TRUE(isMidi(m_dir + "/open.mid"));
  EXPECT_EQ(Documents(), 1);

  EXPECT_EQ(convert(m_dir + "/song.qvf", m_dir + "/case.mid"), 1);
  EXPECT_EQ(Documents(), 1) << "the user's score was closed";
  POSITION pos = app->m_pScoreTemplate->GetFirstDocPosition();
  ASSERT_NE(pos, nullptr);
  EXPECT_EQ(app->m_pScoreTemplate->GetNextDoc(pos), open);

  plat::HeadlessAlerts::TakeShown();
  EXPECT_EQ(convert(m_dir + "/missing.qvf", m_dir + "/missing.mid"), 0);
  EXPECT_FALSE(fs::exists(m_dir + "/missing.mid"));
  EXPECT_EQ(Documents(), 1);
}
