// The score printer end to end: a score of two parts made through the model
// and saved as a native file is loaded, arranged into pages and printed to
// PDF; pdfinfo reads the page count and size back and pdftoppm renders every
// page (the first pages are kept as PNG in the build folder for a look).
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/IScoreDocument.h"
#include "platform/system/HelperProgram.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "services/DocumentProperties.h"
#include "services/IPropertiesOwner.h"

extern char** environ;

namespace {

// A document with its settings, as the application saves scores.
class Document : public IScoreDocument {
 public:
  Document() { BuildDocumentProperties(&m_Properties); }
  IPropertiesOwner* GetDocProperties() override { return &m_Properties; }
  CScore* GetScore() const override { return nullptr; }
  CMidi* GetMidi() const override { return nullptr; }
  bool HasScore() const override { return false; }
  void SetModifiedFlag(BOOL) override {}
  void ActionAutoSave() override {}
  CScoreIdGenerator* GetIDGen() override { return &m_Generator; }
  CScoreIdGenerator m_Generator;
  IPropertiesOwner m_Properties;
};

// The standard output of a program started with an argument vector; the exit
// status goes to status.
std::string Output(const std::vector<std::string>& args, int& status) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  status = -1;
  const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string out;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  if (started != 0) return out;
  int raw = 0;
  waitpid(pid, &raw, 0);
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

// A part of `bars` bars of the width on two staves (a treble and a bass
// staff joined by a brace), in 4/4.
void AddPart(CScore& score, Document& doc, const char* name, int bars, int width) {
  auto* part = new CPart(doc.m_Generator.GetNewID());
  part->CreatePart(&score);
  score.AddPart(part);
  part->SetNameDirect(CString(name));
  CSystemManager* grid = part->GetSystemManager();
  for (int i = 1; i < bars; ++i) grid->InsertNewSystem(static_cast<unsigned long>(i), width, 1);
  grid->InsertNewStaff(0u, 0, 1);
  grid->CreateMissingMeasures(1);
  grid->LinkMeasuresToStaves();
  grid->GetSystemRef(0)->SetFavouriteWidth(width);
  auto* time = new CTimeSignatureChunk(doc.m_Generator.GetNewID());
  time->Set(4, 4, true);
  for (int i = bars - 1; i >= 0; --i) time->AssociateToSystem(grid->GetSystemRef(static_cast<unsigned long>(i)), true);
  grid->GetStaffRef(0)->SetBracketing(0x101 | 0x200);
  grid->GetStaffRef(1)->SetBracketing(0x101 | 0x400);
  grid->GetSystemRef(0)->GetMeasureRef(0)->InsertBeginingClef(nullptr, doc.m_Generator.GetNewID());
  CClefChunk* bass = grid->GetSystemRef(0)->GetMeasureRef(1)->InsertBeginingClef(nullptr, doc.m_Generator.GetNewID());
  bass->SetClefTypeDirect(CLEF_BASS);
  grid->SetupClefsAndSignatures();
  grid->RenumberBarlines();
}

}  // namespace

TEST(ScorePdf, AScoreOfTwoPartsPrintsEveryPageAtItsTemplatesSize) {
  const std::string folder = ORKENNA_BINARY_DIR;
  const std::string file = folder + "/score-pdf-fixture.qvf";
  const std::string pdf = folder + "/score-pdf-fixture.pdf";
  std::remove(pdf.c_str());
  {
    Document doc;
    CScore score;
    score.CreateScoreEmpty(&doc);
    score.SetTitleDirect(CString("Two Parts"));
    AddPart(score, doc, "Violin", 48, 14000);
    AddPart(score, doc, "Piano", 30, 14000);
    score.GetPart(0)->SetParamDirect(PART_SHOW_TITLE, 1);
    CQVFSaver saver{CString(file.c_str())};
    score.Save(saver, false);
    ASSERT_EQ(saver.SaveToDisk(), 1);
  }
  ASSERT_EQ(plat::RunHelperProgram({SCORE_PDF_TOOL, file, pdf}), 0);

  int status = -1;
  const std::string info = Output({"pdfinfo", pdf}, status);
  ASSERT_EQ(status, 0) << info;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")));
  const int pages = std::stoi(m[1]);
  EXPECT_GE(pages, 4);
  // Letter paper: 8.5 x 11 inches.
  ASSERT_TRUE(std::regex_search(info, m, std::regex("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")));
  EXPECT_NEAR(std::stod(m[1]), 612, 1);
  EXPECT_NEAR(std::stod(m[2]), 792, 1);

  const std::string stem = folder + "/score-pdf-page";
  ASSERT_EQ(plat::RunHelperProgram({"pdftoppm", "-png", "-r", "60", pdf, stem}), 0);
  for (int p = 1; p <= pages; ++p) {
    const std::string png = stem + "-" + std::to_string(p) + ".png";
    std::ifstream in(png, std::ios::binary);
    EXPECT_TRUE(in.good()) << png;
  }
}
