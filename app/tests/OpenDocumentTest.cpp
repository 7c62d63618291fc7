// Opening files in the running application, under the private X server: the
// application started as the program starts it (preferences, templates,
// main frame), then files opened as the open-documents request opens them.
// Each file opens by its extension or is refused with a message, which the
// alert presenter records; nothing else changes. A file that is already open
// is not opened a second time.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "app/COrkenna4App.h"
#include "app/tests/RunningApplication.h"
#include "app/COrkenna4Doc.h"
#include "framework/foundation/AfxState.h"
#include "framework/foundation/CMacThread.h"
#include "framework/windows/CFrameWnd.h"
#include "musicxml/CMusicXMLImport.h"
#include "operations/CScoreOperator.h"
#include "operations/CUndoManager.h"
#include "platform/events/AppleEvents.h"
#include "platform/threads/Thread.h"
#include "platform/tests/EventPump.h"
#include "platform/tests/ScopedSettingsFolder.h"
#include "platform/windows/Alert.h"
#include "platform/windows/Application.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "services/CGProperties.h"
#include "services/CMacProgressThread.h"
#include "services/CProgressInterface.h"

namespace {

namespace fs = std::filesystem;

const std::string kSample = std::string(ORKENNA_APP_DIR) + "/Resources/samples/sample-score.qvf";
const std::string kMidi = std::string(ORKENNA_SHARED_TESTDATA) + "/midi/midi/";

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string FirstBytes(const std::string& path, size_t count) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(count, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(count));
  return bytes;
}

// The progress jobs run while a RecordedJobs is in place: for each, the
// thread it ran on and, once the job had returned on it, its message, the
// last position it showed and its result.
struct JobSeen {
  std::thread::id thread;
  std::string message;
  double position;
  int result;
};

class RecordedJobs {
 public:
  RecordedJobs() { plat::SetTaskFactory(&Start); }
  ~RecordedJobs() { plat::SetTaskFactory(nullptr); }
  std::vector<JobSeen> Take() {
    std::lock_guard<std::mutex> lock(s_lock);
    std::vector<JobSeen> seen;
    seen.swap(s_seen);
    return seen;
  }

 private:
  struct Pending {
    plat::TaskEntry entry;
    void* parameter;
  };
  static plat::TaskID Start(plat::TaskEntry entry, void* parameter, size_t stack) {
    auto* pending = new Pending{entry, parameter};
    plat::SetTaskFactory(nullptr);
    plat::TaskID task = plat::CreateTask(&Run, pending, stack);
    plat::SetTaskFactory(&Start);
    if (task == nullptr) delete pending;
    return task;
  }
  // The job's interface outlives its task: the display's owner waits for
  // the task before it goes on.
  static int32_t Run(void* data) {
    const Pending pending = *static_cast<Pending*>(data);
    delete static_cast<Pending*>(data);
    const int32_t result = pending.entry(pending.parameter);
    if (pending.entry != &CMacThread::TaskProc) return result;
    auto* worker = dynamic_cast<CMacProgressThread*>(static_cast<CMacThread*>(pending.parameter));
    if (worker == nullptr || worker->m_pOwner == nullptr) return result;
    CProgressInterface* job = worker->m_pOwner;
    std::lock_guard<std::mutex> lock(s_lock);
    CProgressDlg& display = job->GetDialog();
    s_seen.push_back({std::this_thread::get_id(), display.GetMessageText().GetString(), display.GetFraction(),
                      job->GetResult()});
    return result;
  }
  static inline std::mutex s_lock;
  static inline std::vector<JobSeen> s_seen;
};

// A score's parts, staves and bars, and its note heads: part, bar, staff,
// logical position, voice, duration code, dots and MIDI key.
typedef std::tuple<int, int, int, int, int, int, int, int> NoteHead;
struct ScoreContent {
  std::vector<std::pair<int, int>> grids;  // per part: bars, staves
  std::vector<NoteHead> heads;
  bool operator==(const ScoreContent& other) const { return grids == other.grids && heads == other.heads; }
};

ScoreContent ContentOf(CScore* score) {
  ScoreContent content;
  for (int p = 0; p < score->GetNumOfParts(); ++p) {
    CSystemManager* grid = score->GetPart(p)->GetSystemManager();
    const int bars = grid->GetNumOfSystems(), staves = grid->GetNumOfStaffs();
    content.grids.emplace_back(bars, staves);
    for (int b = 0; b < bars; ++b)
      for (int s = 0; s < staves; ++s) {
        CMeasure* m = grid->GetSystemRef(static_cast<unsigned long>(b))->GetMeasureRef(s);
        for (CMeasureChunk* c = m->GetFirstChunk(CVerticalEventChunk::kType); c != nullptr;
             c = m->GetNextChunk(c, CVerticalEventChunk::kType)) {
          auto* event = static_cast<CVerticalEventChunk*>(c);
          for (int v = 0; v < 4; ++v)
            if (auto* stem = dynamic_cast<CStemChunk*>(event->GetStem(v)))
              for (CNoteChunk* n : stem->GetNotes().GetList())
                content.heads.emplace_back(p, b, s, event->GetLogicalPos(), v, stem->GetDuration(),
                                           stem->GetNumDots(), n->GetMidiPitch(true));
        }
      }
  }
  return content;
}

// A score document that imports a MusicXML file itself, on the calling
// thread, with none of the application's opening around the import.
class DirectlyImported : public COrkenna4Doc {
 public:
  explicit DirectlyImported(const std::string& path) {
    m_pScore = new CScore;
    m_pScore->CreateScoreEmpty(this);
    CScoreOperator op(this, nullptr, GetIDGen());
    CMusicXMLImport importer(m_pScore, nullptr);
    m_bImported = importer.Import(&op, CString(path.c_str()));
  }
  bool m_bImported = false;
};

class OpenDocuments : public RunningApplication {
 protected:
  void SetUp() override {
    RunningApplication::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    folder = m_Settings.ConfigFolder() + "/files/";
    fs::create_directories(folder);
  }
  std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const plat::AlertRequest& a : plat::HeadlessAlerts::TakeShown()) texts.push_back(a.message + " " + a.informative);
    return texts;
  }
  std::string folder;
};

}  // namespace

TEST_F(OpenDocuments, EachFileOpensByItsExtensionOrIsRefusedWithAMessage) {
  fs::copy_file(kSample, folder + "score.qvf");
  fs::copy_file(kMidi + "test-c-major-scale.mid", folder + "SCALE.MID");
  fs::copy_file(kMidi + "test-2-tracks-type-1.mid", folder + "tracks.midi");
  fs::copy_file(kMidi + "test-not-a-midi-file.mid", folder + "bad.rmi");
  WriteText(folder + "notes.txt", "a list of notes\n");
  WriteText(folder + "letter.qvf", "Dear friend, this is not a score.\n");
  WriteText(folder + "cut.qvf", FirstBytes(kSample, 300));
  fs::create_directory(folder + "folder.qvf");
  WriteText(folder + ".startrecognition", "");
  fs::copy_file(std::string(ORKENNA_SHARED_TESTDATA) + "/musicxml/01a-Pitches-Pitches.xml", folder + "pitches.musicxml");
  WriteText(folder + "broken.xml", "<?xml version=\"1.0\"?><score-partwise><part-list>");
  fs::copy_file(std::string(ORKENNA_SOURCE_DIR) + "/fuzz/seeds/niff_read/accidentals-ffin.nif", folder + "piece.nif");
  WriteText(folder + "letter.nif", "RIFX, but only a letter.\n");
  fs::copy_file(kSample, folder + "locked.qvf");
  ASSERT_EQ(chmod((folder + "locked.qvf").c_str(), 0), 0);

  struct Case {
    const char* file;
    bool opens;
    bool score;           // the document holds a score (else MIDI only)
    const char* message;  // the refusal's text; null: no message
  };
  const Case cases[] = {
      {"score.qvf", true, true, nullptr},
      {"SCALE.MID", true, false, nullptr},
      {"tracks.midi", true, false, nullptr},
      {"bad.rmi", false, false, "MIDI File Error"},
      {"notes.txt", false, false, "notes.txt cannot be opened"},
      {"letter.qvf", false, false, "could not be read"},
      {"cut.qvf", false, false, "could not be read"},
      {"folder.qvf", false, false, "folder could not be opened"},
      {"missing.qvf", false, false, "missing.*could not be found"},
      {".startrecognition", false, false, nullptr},
      {"pitches.musicxml", true, true, nullptr},
      {"broken.xml", false, false, "not well-formed XML.*broken.xml"},
      {"piece.nif", true, true, nullptr},
      {"letter.nif", false, false, "letter.nif is not a NIFF file"},
      {"locked.qvf", false, false, "locked could not be read: access to it was denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Permissions do not bind the superuser: there the file would open.
    if (std::string(c.file) == "locked.qvf" && geteuid() == 0) continue;
    const int before = Documents();
    CDocument* doc = app->OpenDocumentFile((folder + c.file).c_str());
    const std::vector<std::string> shown = Messages();
    if (c.opens) {
      auto* score = dynamic_cast<COrkenna4Doc*>(doc);
      ASSERT_NE(score, nullptr);
      EXPECT_EQ(score->HasScore(), c.score);
      EXPECT_TRUE(score->HasMidi());
      EXPECT_EQ(Documents(), before + 1);
    } else {
      EXPECT_EQ(doc, nullptr);
      EXPECT_EQ(Documents(), before);
    }
    if (c.message == nullptr) {
      EXPECT_TRUE(shown.empty()) << shown.front();
    } else {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_TRUE(std::regex_search(shown[0], std::regex(c.message))) << shown[0];
    }
  }
  // The native score is remembered as the last one opened, with its folder.
  EXPECT_EQ(std::string(LPCSTR(g_Properties->GetHiddenPropertyValue_string(265))), folder + "score.qvf");
  EXPECT_EQ(std::string(LPCSTR(g_Properties->GetHiddenPropertyValue_string(266))), folder);
}

TEST_F(OpenDocuments, AFileAlreadyOpenIsBroughtForwardOrReadAgainNeverOpenedTwice) {
  fs::copy_file(kSample, folder + "score.qvf");
  const std::string path = folder + "score.qvf";
  CDocument* first = app->OpenDocumentFile(path.c_str());
  ASSERT_NE(first, nullptr);
  // Unchanged: the same document, no question.
  EXPECT_EQ(app->OpenDocumentFile(path.c_str()), first);
  EXPECT_EQ(Documents(), 1);
  EXPECT_TRUE(Messages().empty());
  // Changed, and the user keeps the changes: the same document.
  first->SetModifiedFlag(TRUE);
  plat::HeadlessAlerts::QueueAnswer(plat::kAlertCancelButton);
  EXPECT_EQ(app->OpenDocumentFile(path.c_str()), first);
  EXPECT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Documents(), 1);
  EXPECT_TRUE(first->IsModified());
  // Changed, and the user discards the changes: the file is read again.
  plat::HeadlessAlerts::QueueAnswer(plat::kAlertDefaultButton);
  CDocument* again = app->OpenDocumentFile(path.c_str());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Documents(), 1);
  EXPECT_FALSE(again->IsModified());
}

TEST_F(OpenDocuments, TheOpenRequestRefusesAPathTooLongWithAMessageAndOpensTheOthers) {
  fs::copy_file(kSample, folder + "score.qvf");
  std::string deep = folder;
  while (deep.size() < 300) deep += "a-folder-with-a-long-name/";
  fs::create_directories(deep);
  fs::copy_file(kSample, deep + "far.qvf");
  plat::sendAppleEvent(plat::AppleEvent(plat::kCoreEventClass, plat::kAEOpenDocuments,
                                        {deep + "far.qvf", folder + "score.qvf"}));
  const std::vector<std::string> shown = Messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("far.qvf cannot be opened: the path"), std::string::npos) << shown[0];
  EXPECT_EQ(Documents(), 1);
}

// A MusicXML file is imported behind the progress display, on its worker:
// the window's thread only waits in the display's loop. The score is the one
// the import makes by itself, and the import leaves nothing to undo; a file
// that fails is still refused with its message and leaves no document.
TEST_F(OpenDocuments, AMusicXmlFileImportsOnTheWorkerOfItsProgressJob) {
  const std::string suite = std::string(ORKENNA_SHARED_TESTDATA) + "/musicxml/";
  fs::copy_file(suite + "01a-Pitches-Pitches.xml", folder + "pitches.xml");
  fs::copy_file(suite + "43a-PianoStaff.xml", folder + "piano.musicxml");
  WriteText(folder + "broken.xml", "<?xml version=\"1.0\"?><score-partwise><part-list>");
  RecordedJobs jobs;
  for (const char* name : {"pitches.xml", "piano.musicxml", "broken.xml"}) {
    SCOPED_TRACE(name);
    const std::string path = folder + name;
    const bool opens = std::string(name) != "broken.xml";
    const int before = Documents();
    CDocument* doc = app->OpenDocumentFile(path.c_str());
    const std::vector<JobSeen> seen = jobs.Take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].thread, std::this_thread::get_id());
    EXPECT_EQ(seen[0].message, "Loading " + path);
    EXPECT_EQ(seen[0].result, opens ? 1 : 0);
    // The import's own steps reached the end of the job's range.
    EXPECT_DOUBLE_EQ(seen[0].position, opens ? 1.0 : 0.0);
    const std::vector<std::string> shown = Messages();
    if (!opens) {
      EXPECT_EQ(doc, nullptr);
      EXPECT_EQ(Documents(), before);
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_TRUE(std::regex_search(shown[0], std::regex("not well-formed XML.*broken.xml"))) << shown[0];
      continue;
    }
    EXPECT_TRUE(shown.empty()) << shown.front();
    auto* score = dynamic_cast<COrkenna4Doc*>(doc);
    ASSERT_NE(score, nullptr);
    ASSERT_TRUE(score->HasScore());
    EXPECT_EQ(Documents(), before + 1);
    EXPECT_FALSE(score->GetUndoManager()->CanUndo());
    EXPECT_FALSE(score->IsModified());
    DirectlyImported direct(path);
    ASSERT_TRUE(direct.m_bImported);
    const ScoreContent opened = ContentOf(score->GetScore()), expected = ContentOf(direct.GetScore());
    EXPECT_FALSE(expected.heads.empty());
    EXPECT_TRUE(opened == expected);
  }
}
