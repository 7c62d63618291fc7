// The score window's audio export and MusicXML hand-over through the
// window's commands on the bundled sample score: the audio is a real WAVE
// file rendered by the built-in synthesiser, as long as the music plus the
// release, with no temporary MIDI file left and the recent files untouched;
// a conversion that cannot write reports message 392 and keeps the MIDI
// file; the hand-over saves MusicXML and starts the named program with it.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/COrkenna4App.h"
#include "app/COrkenna4Doc.h"
#include "app/COrkenna4View.h"
#include "app/tests/RunningApplication.h"
#include "app/tests/ScoreWindowSteps.h"
#include "framework/foundation/Win32Files.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CRecentFileList.h"
#include "platform/audio/Synthesizer.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Alert.h"
#include "platform/windows/FileChooser.h"
#include "playback/CAiffConverter.h"

using test_support::pumpUntil;

namespace {

const UINT kWmCommand = 0x0111;

std::vector<uint8_t> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t LE(const std::vector<uint8_t>& b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | b[at + size_t(i)];
  return v;
}

// The files in the temporary folder (the test's own).
std::vector<std::string> TemporaryMidiFiles() {
  char folder[260] = {};
  GetTempPath(sizeof folder, folder);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().string());
  std::sort(names.begin(), names.end());
  return names;
}

class ScoreExportCommands : public SampleScoreWindow {
 protected:
  void SetUp() override {
    SampleScoreWindow::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    plat::Synthesizer::SetPreferredSoundFont("/usr/share/sounds/sf2/TimGM6mb.sf2");
    if (plat::Synthesizer::DefaultSoundFont().empty()) GTEST_SKIP() << "no SoundFont installed";
    char pattern[] = "/tmp/orkenna-export-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_folder = pattern;
    // The export's temporary files go to a folder of this test's own.
    const char* tmp = getenv("TMPDIR");
    m_oldTmp = tmp != nullptr ? tmp : "";
    m_hadTmp = tmp != nullptr;
    std::filesystem::create_directory(m_folder + "/tmp");
    setenv("TMPDIR", (m_folder + "/tmp").c_str(), 1);
    plat::HeadlessFileChooser::Reset();
    plat::HeadlessAlerts::Reset();
  }
  void TearDown() override {
    if (!m_folder.empty()) {
      if (m_hadTmp)
        setenv("TMPDIR", m_oldTmp.c_str(), 1);
      else
        unsetenv("TMPDIR");
      std::filesystem::remove_all(m_folder);
    }
    plat::Synthesizer::SetPreferredSoundFont("");
    SampleScoreWindow::TearDown();
  }
  std::vector<std::string> RecentFiles() {
    std::vector<std::string> names;
    if (CRecentFileList* list = app->m_pRecentFileList)
      for (int i = 0; i < list->GetSize(); ++i) names.push_back(LPCSTR((*list)[i]));
    return names;
  }
  std::string m_folder;
  std::string m_oldTmp;
  bool m_hadTmp = false;
};

}  // namespace

// Save as audio: the dialog proposes the score's name with ".wav"; the
// file is 16-bit stereo PCM at 44100 Hz whose length is the music's (its
// MIDI rendering's last event) plus two seconds of release, and it holds
// sound. No temporary MIDI file stays and the recent files do not change.
TEST_F(ScoreExportCommands, SaveAsAudioWritesAWaveFileAsLongAsTheMusic) {
  const std::string wav = m_folder + "/out.wav";
  const std::vector<std::string> recent = RecentFiles();
  const std::vector<std::string> temporary = TemporaryMidiFiles();
  plat::HeadlessFileChooser::QueueAnswer(wav);
  view->SendMessage(kWmCommand, COrkenna4View::ID_FILE_SAVE_AS_WAV, 0);
  ASSERT_EQ(plat::HeadlessFileChooser::RequestCount(), 1);
  const plat::FileChoiceRequest asked = plat::HeadlessFileChooser::LastRequest();
  EXPECT_EQ(std::filesystem::path(asked.proposedName).filename(), "sample-score.wav");
  EXPECT_EQ(asked.title, "Save as Audio");
  EXPECT_TRUE(plat::HeadlessAlerts::TakeShown().empty());
  EXPECT_EQ(RecentFiles(), recent);
  EXPECT_EQ(TemporaryMidiFiles(), temporary) << "no temporary MIDI file stays";

  const std::vector<uint8_t> b = Bytes(wav);
  ASSERT_GE(b.size(), 44u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(LE(b, 4, 4), b.size() - 8);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(LE(b, 16, 4), 16u);
  EXPECT_EQ(LE(b, 20, 2), 1u) << "integer PCM";
  EXPECT_EQ(LE(b, 22, 2), 2u) << "stereo";
  EXPECT_EQ(LE(b, 24, 4), 44100u);
  EXPECT_EQ(LE(b, 28, 4), 44100u * 4);
  EXPECT_EQ(LE(b, 32, 2), 4u);
  EXPECT_EQ(LE(b, 34, 2), 16u);
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  const uint32_t data = LE(b, 40, 4);
  EXPECT_EQ(data, b.size() - 44);

  // The music's length from a MIDI rendering of the same score.
  const std::string midi = m_folder + "/same.mid";
  ASSERT_TRUE(doc->SaveDocument(midi.c_str(), SAVE_MIDI0, true));
  std::vector<CAiffConverter::Event> events;
  ASSERT_TRUE(CAiffConverter::ReadMidiEvents(midi, events));
  ASSERT_FALSE(events.empty());
  const double seconds = events.back().seconds + 2.0;
  EXPECT_GT(events.back().seconds, 4.0) << "the sample lasts some bars";
  EXPECT_EQ(data / 4, uint32_t(seconds * 44100));
  int loudest = 0;
  for (size_t i = 44; i + 1 < b.size(); i += 2) loudest = std::max(loudest, std::abs(int(int16_t(LE(b, i, 2)))));
  EXPECT_GT(loudest, 1000) << "the notes sound";
}

// Cancelled, nothing is written; a destination that cannot be written is
// reported with its path (message 392) and the temporary MIDI file stays.
TEST_F(ScoreExportCommands, AFailedConversionIsReportedAndKeepsTheMidiFile) {
  view->SendMessage(kWmCommand, COrkenna4View::ID_FILE_SAVE_AS_WAV, 0);
  EXPECT_EQ(plat::HeadlessFileChooser::RequestCount(), 1);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder), std::filesystem::directory_iterator()), 1)
      << "only the temporary folder";

  const std::vector<std::string> temporary = TemporaryMidiFiles();
  const std::string wav = m_folder + "/no-such-folder/out.wav";
  plat::HeadlessFileChooser::QueueAnswer(wav);
  view->SendMessage(kWmCommand, COrkenna4View::ID_FILE_SAVE_AS_WAV, 0);
  const std::vector<plat::AlertRequest> shown = plat::HeadlessAlerts::TakeShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE((shown[0].message + shown[0].informative).find(wav), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(wav));
  const std::vector<std::string> kept = TemporaryMidiFiles();
  bool midi = false;
  for (const std::string& name : kept) midi = midi || std::filesystem::path(name).extension() == ".mid";
  EXPECT_TRUE(midi) << "the MIDI file stays";
}

// The hand-over is offered only with a notation program; it saves
// MusicXML and starts the program with the file as its argument.
TEST_F(ScoreExportCommands, TheMusicXmlHandOverStartsTheProgramWithTheFile) {
  auto* orkenna = dynamic_cast<COrkenna4App*>(app);
  ASSERT_NE(orkenna, nullptr);
  const CString program = orkenna->m_strFinalePath;
  struct Probe : CCmdUI {
    void Enable(BOOL on) override { enabled = on != 0; }
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(LPCSTR) override {}
    bool enabled = true;
  };
  orkenna->m_strFinalePath.Empty();
  Probe off;
  off.m_nID = COrkenna4View::ID_SAVE_MUSICXML_AND_OPEN;
  view->OnCmdMsg(off.m_nID, CN_UPDATE_COMMAND_UI, &off, nullptr);
  EXPECT_FALSE(off.enabled);

  // A stand-in program that copies the file it is given beside itself.
  const std::string script = m_folder + "/notation program";
  {
    std::ofstream out(script);
    out << "#!/bin/sh\ncp \"$1\" \"$0.got\"\n";
  }
  chmod(script.c_str(), 0755);
  orkenna->m_strFinalePath = script.c_str();
  Probe on;
  on.m_nID = off.m_nID;
  view->OnCmdMsg(on.m_nID, CN_UPDATE_COMMAND_UI, &on, nullptr);
  EXPECT_TRUE(on.enabled);

  const std::string xml = m_folder + "/it's \"quoted\" $HOME.xml";
  plat::HeadlessFileChooser::QueueAnswer(xml);
  view->SendMessage(kWmCommand, COrkenna4View::ID_SAVE_MUSICXML_AND_OPEN, 0);
  EXPECT_EQ(std::filesystem::path(plat::HeadlessFileChooser::LastRequest().proposedName).filename(),
            "sample-score.xml");
  EXPECT_EQ(plat::HeadlessFileChooser::LastRequest().title, "Export MusicXML and Open");
  ASSERT_TRUE(std::filesystem::exists(xml));
  const std::string got = script + ".got";
  EXPECT_TRUE(pumpUntil([&] { return std::filesystem::exists(got) && Bytes(got) == Bytes(xml); }));
  EXPECT_NE(std::string(reinterpret_cast<const char*>(Bytes(xml).data()), 200).find("score-partwise"),
            std::string::npos);
  orkenna->m_strFinalePath = program;
}
