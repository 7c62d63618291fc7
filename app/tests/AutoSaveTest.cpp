// Autosave: the numbering of the files, when the timer and the edits write
// them, the private folder, and which files recovery offers and deletes.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/COrkenna4App.h"
#include "app/COrkenna4Doc.h"
#include "app/tests/RunningApplication.h"
#include "file-formats/native/CQVFLoader.h"
#include "platform/tests/ScopedSettingsFolder.h"
#include "platform/tests/EventPump.h"
#include "platform/tests/SaveFaults.h"
#include "platform/windows/Alert.h"
#include "score-model/structure/CScore.h"
#include "services/ApplicationProperties.h"
#include "services/CGProperties.h"

namespace {

namespace fs = std::filesystem;

const std::string kSample = std::string(ORKENNA_APP_DIR) + "/Resources/samples/sample-score.qvf";

class CLoadedDocument : public COrkenna4Doc {
 public:
  explicit CLoadedDocument(const std::string& path = kSample) {
    CQVFLoader loader(CString(path.c_str()), this);
    if (loader.LoadFromDisk() == 0) return;
    m_pScore = new CScore;
    m_pScore->CreateScore(this, loader);
  }
};

// The application's settings with their defaults, and TEMP pointing at a
// fresh folder: the autosave folder is TEMP/Autosave.
class AutoSaveTest : public ::testing::Test {
 protected:
  AutoSaveTest() {
    BuildApplicationProperties(&m_Application);
    BuildApplicationHiddenProperties(&m_Application, CString());
    g_Properties.SetOwner(&m_Application);
    if (const char* temp = std::getenv("TEMP")) m_OldTemp = temp, m_HadTemp = true;
    setenv("TEMP", m_Temp.path().c_str(), 1);
    plat::HeadlessAlerts::Reset();
    CAutoSave::ResetRetrieveAnswer();
  }
  ~AutoSaveTest() override {
    g_Properties.SetOwner(nullptr);
    if (m_HadTemp)
      setenv("TEMP", m_OldTemp.c_str(), 1);
    else
      unsetenv("TEMP");
    CAutoSave::ResetRetrieveAnswer();
    plat::HeadlessAlerts::Reset();
  }
  std::string Folder() const { return m_Temp / "Autosave"; }

  ScopedSettingsFolder m_Settings;
  IPropertiesOwner m_Application;
  save_faults::Folder m_Temp;
  std::string m_OldTemp;
  bool m_HadTemp = false;
};

}  // namespace

TEST_F(AutoSaveTest, EachDocumentTakesTheNextNumberAndTheCounterWraps) {
  g_Properties->SetHiddenPropertyValue_int(1537, 9998);
  COrkenna4Doc first;
  COrkenna4Doc second;
  EXPECT_EQ(std::string(first.GetAutoSave().GetFileName()), "recover9999.qvf");
  EXPECT_EQ(std::string(second.GetAutoSave().GetFileName()), "recover0000.qvf");
  EXPECT_EQ(g_Properties->GetHiddenPropertyValue_int(1537), 0);
  EXPECT_EQ(std::string(second.GetAutoSave().GetDocFilePath()), Folder() + "/recover0000.qvf");
}

// Which ticks and edits write the file, with the periods as stored; a
// stored period outside 1 to 100 counts as the nearest end of that range.
TEST_F(AutoSaveTest, TheTimerAndTheEditsWriteTheFileAsTheModeSays) {
  struct Case {
    const char* name;
    int mode, minutes, edits;
    int ticks, actions;  // counted, in that order
    bool written;
  };
  const Case cases[] = {
      {"both, the ninth minute", 2, 10, 30, 9, 0, false},
      {"both, the tenth minute", 2, 10, 30, 10, 0, true},
      {"both, the thirtieth edit", 2, 10, 30, 0, 30, true},
      {"by time only: edits write nothing", 0, 10, 1, 0, 5, false},
      {"by edits only: minutes write nothing", 1, 1, 30, 5, 0, false},
      {"never", 3, 1, 1, 5, 5, false},
      {"a stored period of 0 minutes writes every minute", 0, 0, 30, 1, 0, true},
      {"a stored period of -5 edits writes every edit", 1, 10, -5, 0, 1, true},
      {"a stored period of 1000 edits writes every hundredth", 1, 10, 1000, 0, 100, true},
      {"... and not before", 1, 10, 1000, 0, 99, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_Properties->SetPropertyValue_int(112, c.mode);
    g_Properties->SetPropertyValue_int(116, c.minutes);
    g_Properties->SetPropertyValue_int(118, c.edits);
    std::string path;
    {
      CLoadedDocument doc;
      ASSERT_TRUE(doc.HasScore());
      path = LPCSTR(doc.GetAutoSave().GetDocFilePath());
      for (int i = 0; i < c.ticks; ++i) doc.GetAutoSave().TimerAutoSave();
      for (int i = 0; i < c.actions; ++i) doc.GetAutoSave().ActionAutoSave();
      doc.GetAutoSave().FinishWriting();
      EXPECT_EQ(fs::exists(path), c.written);
      if (c.written) {
        // The whole score, natively, and the document untouched.
        EXPECT_EQ(save_faults::ReadFile(path).substr(0, 3), "QVF");
        EXPECT_TRUE(doc.GetPathName().IsEmpty());
        EXPECT_FALSE(doc.IsModified());
      }
    }
    EXPECT_FALSE(fs::exists(path)) << "a document that closes leaves no file";
  }
}

namespace {

std::string TitleOf(const std::string& path) {
  CLoadedDocument doc(path);
  return doc.HasScore() ? std::string(LPCSTR(doc.GetScore()->GetTitle())) : "(not a score)";
}

// Holds every autosave write at its start until let go, and says whether a
// write began on the thread that asked for it.
struct HeldWrites {
  HeldWrites() {
    CAutoSave::sWriteStarting = [this] {
      std::unique_lock<std::mutex> lock(mutex);
      if (std::this_thread::get_id() == asking) {
        onAskingThread = true;
        return;
      }
      ++started;
      changed.notify_all();
      changed.wait(lock, [this] { return released >= started; });
    };
  }
  ~HeldWrites() {
    Release();
    CAutoSave::sWriteStarting = nullptr;
  }
  void WaitForStart(int count) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return started >= count || onAskingThread; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex);
    released = started + 1000;
    changed.notify_all();
  }
  std::mutex mutex;
  std::condition_variable changed;
  std::thread::id asking = std::this_thread::get_id();
  bool onAskingThread = false;
  int started = 0, released = 0;
};

}  // namespace

// The disk write runs beside the window: the edit that asked for it returns
// while the file is still being written, a save that comes due meanwhile
// follows it, and closing the document waits for the write and leaves no
// file.
TEST_F(AutoSaveTest, TheFileIsWrittenBesideTheWindowAndTheNextSaveFollowsIt) {
  g_Properties->SetPropertyValue_int(112, 2);
  g_Properties->SetPropertyValue_int(116, 1);
  g_Properties->SetPropertyValue_int(118, 100);
  std::string path;
  {
    HeldWrites held;
    CLoadedDocument doc;
    CAutoSave& autoSave = doc.GetAutoSave();
    path = LPCSTR(autoSave.GetDocFilePath());
    doc.GetScore()->SetTitleDirect("Before");
    autoSave.TimerAutoSave();
    held.WaitForStart(1);
    ASSERT_FALSE(held.onAskingThread) << "the file was written on the window's thread";
    EXPECT_TRUE(autoSave.IsWriting());
    EXPECT_FALSE(fs::exists(path)) << "the write is held at its start";

    // Due again while the first is held: it waits for the next edit.
    doc.GetScore()->SetTitleDirect("After");
    autoSave.TimerAutoSave();
    held.Release();
    autoSave.FinishWriting();
    EXPECT_EQ(TitleOf(path), "Before");
    autoSave.ActionAutoSave();
    autoSave.FinishWriting();
    EXPECT_EQ(TitleOf(path), "After");

    // A document closed while its file is being written.
    autoSave.TimerAutoSave();
  }
  EXPECT_FALSE(fs::exists(path)) << "a document that closes leaves no file";
  EXPECT_FALSE(CAutoSave::IsAnythingToRetrieve());
}

TEST_F(AutoSaveTest, TheFolderIsPrivateToTheUser) {
  ASSERT_EQ(std::string(CAutoSave::GetAutoSaveDir()), Folder() + "/");
  struct stat st;
  ASSERT_EQ(stat(Folder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A folder left open to others is closed.
  chmod(Folder().c_str(), 0777);
  EXPECT_FALSE(CAutoSave::GetAutoSaveDir().IsEmpty());
  ASSERT_EQ(stat(Folder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A link in the folder's place is refused: nothing is written through it.
  const std::string elsewhere = m_Temp / "elsewhere";
  fs::create_directory(elsewhere);
  fs::remove_all(Folder());
  fs::create_directory_symlink(elsewhere, Folder());
  EXPECT_TRUE(CAutoSave::GetAutoSaveDir().IsEmpty());
  {
    CLoadedDocument doc;
    g_Properties->SetPropertyValue_int(118, 1);
    doc.GetAutoSave().ActionAutoSave();
  }
  EXPECT_TRUE(fs::is_empty(elsewhere));
  EXPECT_FALSE(CAutoSave::IsAnythingToRetrieve());

  // A folder of another user is refused (only the superuser can make one).
  fs::remove(Folder());
  fs::create_directory(Folder());
  if (geteuid() == 0) {
    ASSERT_EQ(chown(Folder().c_str(), 65534, 65534), 0);
    EXPECT_TRUE(CAutoSave::GetAutoSaveDir().IsEmpty());
  }
}

// Recovery offers only autosave files that no live document holds, and
// deletes nothing else.
TEST_F(AutoSaveTest, RecoveryOffersOnlyWaitingAutosaveFiles) {
  g_Properties->SetPropertyValue_int(118, 1);
  CLoadedDocument live;
  live.GetAutoSave().ActionAutoSave();
  live.GetAutoSave().FinishWriting();
  const std::string liveFile(LPCSTR(live.GetAutoSave().GetDocFilePath()));
  ASSERT_TRUE(fs::exists(liveFile));
  EXPECT_FALSE(CAutoSave::IsAnythingToRetrieve()) << "another document's live file";

  const std::string outside = m_Temp / "precious.qvf";
  fs::copy_file(kSample, outside);
  std::ofstream(Folder() + "/notes.txt") << "not a score";
  fs::copy_file(kSample, Folder() + "/recover12.qvf");
  fs::copy_file(kSample, Folder() + "/recover0001.qvf.bak");
  fs::create_symlink(outside, Folder() + "/recover0002.qvf");
  fs::create_directory(Folder() + "/recover0003.qvf");
  EXPECT_FALSE(CAutoSave::IsAnythingToRetrieve());

  fs::copy_file(kSample, Folder() + "/recover0007.qvf");
  EXPECT_TRUE(CAutoSave::IsAnythingToRetrieve());
  // The user declines: that file goes, and nothing else.
  plat::HeadlessAlerts::QueueAnswer(plat::kAlertCancelButton);
  CAutoSave::Retrieve();
  ASSERT_EQ(plat::HeadlessAlerts::TakeShown().size(), 1u);
  EXPECT_FALSE(fs::exists(Folder() + "/recover0007.qvf"));
  for (const char* kept : {"notes.txt", "recover12.qvf", "recover0001.qvf.bak", "recover0003.qvf"})
    EXPECT_TRUE(fs::exists(Folder() + "/" + kept)) << kept;
  EXPECT_TRUE(fs::is_symlink(Folder() + "/recover0002.qvf"));
  EXPECT_EQ(save_faults::ReadFile(outside), save_faults::ReadFile(kSample));
  EXPECT_TRUE(fs::exists(liveFile));
  // Nothing more to offer, and the question is not asked again.
  CAutoSave::Retrieve();
  EXPECT_TRUE(plat::HeadlessAlerts::TakeShown().empty());
}

namespace {

// A run killed after its autosave, then the application started again.
class RecoveryAfterAKill : public RunningApplication {
 protected:
  void SetUp() override {
    if (const char* temp = std::getenv("TEMP")) m_OldTemp = temp, m_HadTemp = true;
    setenv("TEMP", m_Temp.path().c_str(), 1);
    CAutoSave::ResetRetrieveAnswer();
  }
  void TearDown() override {
    RunningApplication::TearDown();
    if (m_HadTemp)
      setenv("TEMP", m_OldTemp.c_str(), 1);
    else
      unsetenv("TEMP");
    CAutoSave::ResetRetrieveAnswer();
  }
  // A process edits the sample's title and makes thirty edits (the default
  // period of an edit-driven autosave), then is killed.
  void RunAndKill(const std::string& title, int number) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      IPropertiesOwner settings;
      BuildApplicationProperties(&settings);
      BuildApplicationHiddenProperties(&settings, CString());
      g_Properties.SetOwner(&settings);
      g_Properties->SetHiddenPropertyValue_int(1537, number - 1);
      CLoadedDocument doc;
      doc.GetScore()->SetTitleDirect(title.c_str());
      for (int edit = 0; edit < 30; ++edit) doc.GetAutoSave().ActionAutoSave();
      doc.GetAutoSave().FinishWriting();
      kill(getpid(), SIGKILL);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
  }
  std::vector<COrkenna4Doc*> ScoreDocuments() {
    std::vector<COrkenna4Doc*> docs;
    for (POSITION pos = app->m_pScoreTemplate->GetFirstDocPosition(); pos != nullptr;)
      if (auto* doc = dynamic_cast<COrkenna4Doc*>(app->m_pScoreTemplate->GetNextDoc(pos))) docs.push_back(doc);
    return docs;
  }

  save_faults::Folder m_Temp;
  std::string m_OldTemp;
  bool m_HadTemp = false;
};

}  // namespace

TEST_F(RecoveryAfterAKill, TheNextStartOffersEveryAutosavedScoreAndReopensItUntitled) {
  RunAndKill("First Kill", 41);
  RunAndKill("Second Kill", 42);
  ASSERT_EQ(fs::is_empty(m_Temp / "Autosave"), false);
  // Yes to the recovery question; No to saving each recovered score now.
  plat::HeadlessAlerts::Reset();
  plat::HeadlessAlerts::QueueAnswer(plat::kAlertDefaultButton);
  plat::HeadlessAlerts::QueueAnswer(plat::kAlertCancelButton);
  plat::HeadlessAlerts::QueueAnswer(plat::kAlertCancelButton);
  RunningApplication::SetUp();
  if (IsSkipped() || HasFatalFailure()) return;
  ASSERT_TRUE(test_support::pumpUntil([&] { return ScoreDocuments().size() == 2 && fs::is_empty(m_Temp / "Autosave"); }));
  std::vector<std::string> titles;
  for (COrkenna4Doc* doc : ScoreDocuments()) {
    ASSERT_TRUE(doc->HasScore());
    titles.push_back(LPCSTR(doc->GetScore()->GetTitle()));
    EXPECT_TRUE(doc->GetPathName().IsEmpty());
    EXPECT_TRUE(doc->IsModified());
  }
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ(titles, (std::vector<std::string>{"First Kill", "Second Kill"}));
  // The question was asked once.
  int asked = 0;
  for (const plat::AlertRequest& a : plat::HeadlessAlerts::TakeShown())
    if ((a.message + a.informative).find("did not close normally") != std::string::npos) ++asked;
  EXPECT_EQ(asked, 1);
}
