// Saving a score document natively: the save-fault table (full volume,
// refusing folders, links, long names, kills at every stage), the message a
// failed save shows and what the document keeps, and the round trip.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/COrkenna4Doc.h"
#include "file-formats/native/CQVFLoader.h"
#include "platform/tests/SaveFaults.h"
#include "platform/windows/Alert.h"
#include "score-model/structure/CScore.h"

namespace {

const std::string kSample = std::string(ORKENNA_APP_DIR) + "/Resources/samples/sample-score.qvf";

// A document holding the score of a native file, read as the document's
// own load reads it.
class CLoadedDocument : public COrkenna4Doc {
 public:
  bool Load(const std::string& path) {
    CQVFLoader loader(CString(path.c_str()), this);
    if (loader.LoadFromDisk() == 0) return false;
    m_pScore = new CScore;
    return m_pScore->CreateScore(this, loader);
  }
};

// Version 0 of the table's file: the sample with a long title (the larger);
// version 1: the sample as it is.
bool SaveVersion(const std::string& path, int version) {
  CLoadedDocument doc;
  if (!doc.Load(kSample)) return false;
  if (version == 0) doc.GetScore()->SetTitleDirect(CString(std::string(6000, 'T').c_str()));
  const bool saved = doc.SaveDocument(path.c_str(), SAVE_NATIVE, false);
  plat::HeadlessAlerts::TakeShown();
  return saved;
}

std::vector<std::string> Shown() {
  std::vector<std::string> texts;
  for (const plat::AlertRequest& a : plat::HeadlessAlerts::TakeShown()) texts.push_back(a.message + " " + a.informative);
  return texts;
}

}  // namespace

TEST(SaveDocument, SurvivesEveryFaultOfTheTable) {
  save_faults::Writer writer;
  writer.name = "score.qvf";
  writer.save = SaveVersion;
  save_faults::RunTable(writer);
}

// A save that fails says which file and why, leaves the file on the disk as
// it was, and leaves the document modified under its old name.
TEST(SaveDocument, AFailedSaveNamesTheCauseAndKeepsTheDocumentAndTheFile) {
  save_faults::Folder folder;
  const std::string saved = folder / "kept.qvf";
  ASSERT_TRUE(SaveVersion(saved, 1));
  const std::string before = save_faults::ReadFile(saved);
  const std::string longName = folder / (std::string(300, 'n') + ".qvf");

  struct Case {
    const char* fault;
    std::string path;
    long long sizeLimit;  // the process's file-size limit; -1: none
    const char* reason;   // what the message says of the cause
  };
  const Case cases[] = {
      {"a file-size limit below the score's size (a full disk as the process meets it)", saved, 4096,
       "File too large"},
      {"a folder that does not exist", folder / "missing/score.qvf", -1, "No such file or directory"},
      {"a name longer than a name may be", longName, -1, "File name too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    std::fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The child meets the fault; what it finds goes back as its status.
      if (c.sizeLimit >= 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {static_cast<rlim_t>(c.sizeLimit), static_cast<rlim_t>(c.sizeLimit)};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      CLoadedDocument doc;
      if (!doc.Load(kSample)) _exit(2);
      doc.SetPathName(saved.c_str(), FALSE);
      doc.SetModifiedFlag(TRUE);
      plat::HeadlessAlerts::TakeShown();
      if (doc.SaveDocument(c.path.c_str(), SAVE_NATIVE, false)) _exit(3);
      if (!doc.IsModified() || std::string(doc.GetPathName()) != saved) _exit(4);
      const std::vector<std::string> shown = Shown();
      if (shown.size() != 1) _exit(5);
      const std::string name = c.path.substr(c.path.rfind('/') + 1);
      if (shown[0].find(c.reason) == std::string::npos || shown[0].find(name) == std::string::npos) {
        std::fprintf(stderr, "message: %s\n", shown[0].c_str());
        _exit(6);
      }
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2 load, 3 reported success, 4 name or modified flag changed, "
                                         "5 not one message, 6 message without file or cause";
    EXPECT_EQ(save_faults::ReadFile(saved), before);
    EXPECT_EQ(save_faults::Names(folder.path(), {"kept.qvf"}), std::vector<std::string>{});
  }
}

// A save onto a full volume (a small tmpfs filled to its last byte) says
// which file and that the disk is full, leaves the file as it was and the
// document modified under its name; once there is room the save goes
// through.
TEST(SaveDocument, ASaveOntoAFullVolumeSaysTheDiskIsFullAndKeepsTheFile) {
  save_faults::Folder folder;
  const std::string volume = folder / "volume";
  std::filesystem::create_directory(volume);
  const int result = save_faults::RunOnSmallVolume(volume, 256 * 1024, [&] {
    const std::string path = volume + "/score.qvf";
    ASSERT_TRUE(SaveVersion(path, 1));
    const std::string before = save_faults::ReadFile(path);
    CLoadedDocument doc;
    ASSERT_TRUE(doc.Load(kSample));
    doc.GetScore()->SetTitleDirect(CString(std::string(6000, 'T').c_str()));
    doc.SetPathName(path.c_str(), FALSE);
    doc.SetModifiedFlag(TRUE);
    save_faults::FillVolume(volume, "filler");
    plat::HeadlessAlerts::TakeShown();
    EXPECT_FALSE(doc.SaveDocument(path.c_str(), SAVE_NATIVE, false));
    const std::vector<std::string> shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("score.qvf"), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("No space left on device"), std::string::npos) << shown[0];
    EXPECT_EQ(save_faults::ReadFile(path), before) << "the old file is whole";
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(std::string(doc.GetPathName()), path);
    EXPECT_EQ(save_faults::Names(volume, {"score.qvf", "filler"}), std::vector<std::string>{}) << "no file left over";
    std::filesystem::remove(volume + "/filler");
    EXPECT_TRUE(doc.SaveDocument(path.c_str(), SAVE_NATIVE, false));
    EXPECT_FALSE(doc.IsModified());
  });
  if (result == 77) GTEST_SKIP() << "making a small full volume needs the superuser (a tmpfs in a private mount namespace)";
  EXPECT_EQ(result, 0);
}

// Save, load, save again: the same bytes; the save takes the name, clears the
// modified flag, and a score saved as MIDI keeps its native name and flag.
// (The sample is of an older make: its first save numbers two objects the
// load makes afresh after all others, and a load of that file numbers them
// in place; files saved from then on read back to the same bytes.)
TEST(SaveDocument, ANativeSaveReadsBackToTheSameBytesAndTakesTheName) {
  save_faults::Folder folder;
  const std::string first = folder / "first.qvf";
  {
    CLoadedDocument doc;
    ASSERT_TRUE(doc.Load(kSample));
    doc.SetModifiedFlag(TRUE);
    ASSERT_TRUE(doc.SaveDocument(first.c_str(), SAVE_NATIVE, false));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(std::string(doc.GetPathName()), first);

    doc.SetModifiedFlag(TRUE);
    ASSERT_TRUE(doc.SaveDocument((folder / "tune.mid").c_str(), SAVE_MIDI1, true));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(std::string(doc.GetPathName()), first);
    EXPECT_EQ(save_faults::ReadFile(folder / "tune.mid").substr(0, 4), "MThd");
  }
  std::string saved[3];
  std::string from = first;
  for (int round = 0; round < 3; ++round) {
    CLoadedDocument doc;
    ASSERT_TRUE(doc.Load(from));
    from = folder / ("round" + std::to_string(round) + ".qvf");
    ASSERT_TRUE(doc.SaveDocument(from.c_str(), SAVE_NATIVE, false));
    saved[round] = save_faults::ReadFile(from);
  }
  for (int round = 1; round < 3; ++round) {
    SCOPED_TRACE(round);
    const std::string& a = saved[round - 1];
    const std::string& b = saved[round];
    EXPECT_TRUE(a == b) << "the save differs from the one before at byte "
                        << std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin();
  }
  EXPECT_TRUE(Shown().empty());
}

TEST(SaveDocument, SaveAsProposesTheTitleWithoutExtension) {
  CLoadedDocument doc;
  ASSERT_TRUE(doc.Load(kSample));
  struct Case {
    const char* path;
    const char* title;
    const char* proposed;
  };
  const Case cases[] = {
      {"/scores/old.qvf", "Ignored", "/scores/old"},
      {"", "Etude No.3", "Etude No.3"},  // only the added extension goes
      {"", "", "Untitled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    doc.GetScore()->SetTitleDirect(c.title);
    EXPECT_EQ(std::string(doc.CreateSaveAsFilePath(c.path, "qvf")), c.proposed);
  }
}

// An export that cannot be written says so, naming the file.
TEST(SaveDocument, AFailedExportSaysSo) {
  CLoadedDocument doc;
  ASSERT_TRUE(doc.Load(kSample));
  ASSERT_EQ(doc.GetScore()->GetNumOfParts(), 1);
  Shown();
  struct Case {
    SaveDocTypes type;
    const char* name;
  };
  const Case cases[] = {
      {SAVE_MIDI0, "tune.mid"}, {SAVE_MIDI1, "tune.mid"},   {SAVE_MUSICXML, "tune.xml"},
      {SAVE_NIFF6B, "tune.nif"}, {SAVE_FFIN, "tune.fin"},   {SAVE_NIFF6A, "tune.nif"},
      {SAVE_NIFF6B_OPTIONS, "tune.nif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::string path = std::string("/no-such-folder/") + c.name;
    EXPECT_FALSE(doc.SaveDocument(path.c_str(), c.type, true));
    const std::vector<std::string> shown = Shown();
    // (The writer's own notes may come first: an instrument on several
    // staves of a part.)
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.back().find(path), std::string::npos) << shown.back();
  }
}
