// New scores from the parts, staves and voices of the open scores: the tree
// made from two open documents, the descriptions made from an edited tree,
// the documents built from them (segments one after the other, empty
// segments as hidden bars, the sources left as they were), and the main
// frame's command from the editor's OK to the new documents.
#include <gtest/gtest.h>

#include <unistd.h>

#include <bitset>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CMainFrame.h"
#include "app/CScoreStructure4.h"
#include "app/tests/ModalSteps.h"
#include "app/tests/ScoreWindowSteps.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"
#include "services/CGProperties.h"
#include "services/CProgressInterface.h"
#include "ui/CScrStrucDlg.h"

namespace fs = std::filesystem;

namespace {

// Each test works on its own two copies of one sample score, opened in order as m_docs[0] and
// m_docs[1]. Since both hold the same music, the tests tell them apart by document pointer and
// position, not by content.
class ScoreStructureBuild : public RunningApplication {
 protected:
  void SetUp() override {
    RunningApplication::SetUp();
    // A skip or fatal failure in the base set-up only returns from that function, so it has to be
    // asked for here before app is used.
    if (IsSkipped() || HasFatalFailure()) return;
    // mkdtemp writes the final name over the X characters, so the pattern must be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/score-structure-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_dir = pattern;
    // This is a static that outlives the test, which is why TearDown puts it back to false.
    CProgressInterface::sWorkSyncAndDontShowProgress = true;
    for (const char* name : {"first.qvf", "second.qvf"}) {
      const std::string path = m_dir + "/" + name;
      fs::copy_file(SampleScorePath(), path);
      auto* doc = dynamic_cast<COrkenna4Doc*>(app->OpenDocumentFile(path.c_str()));
      ASSERT_NE(doc, nullptr);
      ASSERT_NE(doc->GetScore(), nullptr);
      m_docs.push_back(doc);
    }
  }
  void TearDown() override {
    CProgressInterface::sWorkSyncAndDontShowProgress = false;
    // The application goes down first, so the score files still exist while its documents are
    // being closed. The directory name is empty when SetUp left early, and then there is nothing
    // to remove.
    RunningApplication::TearDown();
    if (!m_dir.empty()) fs::remove_all(m_dir);
  }
  // The documents made since the set-up, in the template's order.
  std::vector<COrkenna4Doc*> NewDocuments() {
    std::vector<COrkenna4Doc*> made;
    CDocTemplate* templ = app->m_pScoreTemplate;
    for (POSITION pos = templ->GetFirstDocPosition(); pos != nullptr;) {
      auto* doc = dynamic_cast<COrkenna4Doc*>(templ->GetNextDoc(pos));
      // Indexing both entries relies on SetUp having opened two documents; a fatal failure there
      // keeps the test body from running.
      if (doc != nullptr && doc != m_docs[0] && doc != m_docs[1]) made.push_back(doc);
    }
    return made;
  }
  static CPart* FirstPart(COrkenna4Doc* doc) { return doc->GetScore()->GetPart(0); }
  static int Bars(COrkenna4Doc* doc) { return FirstPart(doc)->GetSystemManager()->GetNumOfSystems(); }
  // What a build must not change in a source: per part its bars, per
  // measure its chunks and whether it shows.
  static std::vector<int> Music(COrkenna4Doc* doc) {
    std::vector<int> music;
    CScore* score = doc->GetScore();
    for (int p = 0; p < score->GetNumOfParts(); ++p) {
      CPart* part = score->GetPart(p);
      CSystemManager* grid = part->GetSystemManager();
      music.push_back(grid->GetNumOfSystems());
      for (int s = 0; s < grid->GetNumOfStaffs(); ++s)
        for (int m = 0; m < grid->GetStaffRef(s)->GetNumOfMeasures(); ++m) {
          CMeasure* measure = grid->GetStaffRef(s)->GetMeasure(m);
          // Chunk count and visibility share one number: three chunks give 7 when shown and 6 when
          // hidden. A missing measure gives -1, which no real measure can produce.
          music.push_back(measure != nullptr ? measure->GetNumOfChunks() * 2 + (measure->IsShown() ? 1 : 0) : -1);
        }
    }
    return music;
  }

  std::string m_dir;
  std::vector<COrkenna4Doc*> m_docs;
};

}  // namespace

TEST_F(ScoreStructureBuild, TheTreeStandsForEveryPartStaffAndVoiceOfTheOpenScores) {
  CScrStrucTree tree;
  CMapScrStrucTree map(tree);
  // Fatal, because the next lines index both document cells.
  ASSERT_EQ(tree.Col(0).GetSize(), 2);
  EXPECT_EQ(tree.Col(0)[0].m_names[0], m_docs[0]->GetTitle());
  EXPECT_EQ(map.m_docMap[0], m_docs[0]);
  EXPECT_EQ(map.m_docMap[1], m_docs[1]);
  int parts = 0, staves = 0, voices = 0;
  for (COrkenna4Doc* doc : m_docs) {
    CScore* score = doc->GetScore();
    parts += score->GetNumOfParts();
    for (int p = 0; p < score->GetNumOfParts(); ++p) {
      CSystemManager* grid = score->GetPart(p)->GetSystemManager();
      staves += grid->GetNumOfNoOssiaStaffs();
      // GetVoiceUsage gets a bare pointer without a size, so the buffer must be large enough
      // beforehand. The extra entry also keeps it non-empty for a part without staves.
      std::vector<unsigned short> usage(size_t(grid->GetNumOfNoOssiaStaffs()) + 1, 0);
      score->GetPart(p)->GetVoiceUsage(usage.data());
      // The low four bits of a staff's entry stand for one voice each: a value of 5 has bits 0 and
      // 2 set and adds two voice cells to the expected total.
      for (int s = 0; s < grid->GetNumOfNoOssiaStaffs(); ++s)
        voices += static_cast<int>(std::bitset<4>(usage[size_t(s)] & 15u).count());
    }
  }
  EXPECT_EQ(tree.Col(1).GetSize(), parts);
  EXPECT_EQ(tree.Col(2).GetSize(), staves);
  ASSERT_EQ(tree.Col(3).GetSize(), voices);
  // Without a voice the loop below would pass without checking anything.
  ASSERT_GT(voices, 0);
  // Voice cells are numbered by their index and carry their voice's colour.
  for (int v = 0; v < voices; ++v) {
    const CScrStrucElem& e = tree.Col(3)[v];
    EXPECT_EQ(e.m_nID, v);
    // The colour properties lie one after another from 1554, so a cell that maps to voice 2 is
    // compared with property 1556.
    EXPECT_EQ(e.m_color, g_Properties->GetPropertyValue_dword(1554 + UINT(map.m_voiceMap[v])));
  }
  // The initial tree is kept, and a tree as built passes the editor's checks.
  EXPECT_EQ(map.m_orgTree.Col(3).GetSize(), voices);
  CScrStrucPos bad;
  EXPECT_EQ(tree.VerifyTreeWithOrgTree(map.m_orgTree, bad), 0);
}

TEST_F(ScoreStructureBuild, AStaffOfTwoSegmentsPlaysTheFirstScoreThenTheSecond) {
  CScrStrucTree tree;
  CMapScrStrucTree map(tree);
  // Taken before the build, so that the comparison at the end shows any change to the sources.
  const std::vector<int> before[2] = {Music(m_docs[0]), Music(m_docs[1])};
  // The second document's first part is joined after the first's: its first
  // staff after the first staff, the other staves padded.
  const int secondPart = m_docs[0]->GetScore()->GetNumOfParts();
  int secondStaff = 0;
  for (int p = 0; p < secondPart; ++p)
    secondStaff += m_docs[0]->GetScore()->GetPart(p)->GetSystemManager()->GetNumOfNoOssiaStaffs();
  // With the second document's branch gone, its music is reached only through the source indices
  // added below. They still count by the tree as first built, not by the shortened one.
  tree.RemoveBranch(CScrStrucPos(0, 1));
  // Sources and names grow in step: entry 0 is the cell's own origin, entry 1 the segment joined
  // after it.
  tree.Col(1)[0].m_src.push_back(int16_t(secondPart));
  tree.Col(1)[0].m_names.push_back(CString("second"));
  tree.Col(2)[0].m_src.push_back(int16_t(secondStaff));
  tree.Col(2)[0].m_names.push_back(CString("second"));
  tree.FillChildBranches(CScrStrucPos(1, 0), 2);
  CMyList<CScrStrucDoc> list;
  ASSERT_TRUE(map.CreateDocList(tree, list));
  // One document cell is left in the tree, so one description comes out.
  ASSERT_EQ(list.GetCount(), 1);
  const CScrStrucScorePart& sp = list.GetHead().m_scoreParts.GetHead();
  EXPECT_EQ(std::string(sp.m_strName.GetString()), std::string(FirstPart(m_docs[0])->GetName().GetString()) + " / second");
  const CScrStrucPart& staff = sp.m_staves.GetHead();
  ASSERT_EQ(staff.m_docs.GetCount(), 2);
  EXPECT_EQ(staff.m_docs.GetHead(), m_docs[0]);
  EXPECT_EQ(staff.m_docs.GetTail(), m_docs[1]);
  // The description counts within each source document: the tree-wide staff and part indices
  // pushed above come back as 0 in the second score.
  EXPECT_EQ(staff.m_staves.GetTail(), 0);
  EXPECT_EQ(staff.m_parts.GetTail(), 0);
  EXPECT_GT(staff.m_voices.GetCount(), 0);
  {
    // The builder registers itself in m_pThis while it lives; the inner scope ends it so that the
    // check after the block sees the pointer cleared.
    CScoreStructure4 builder;
    EXPECT_EQ(CScoreStructure4::m_pThis, &builder);
    ASSERT_TRUE(builder.CreateAllDocs(list));
  }
  EXPECT_EQ(CScoreStructure4::m_pThis, nullptr);
  EXPECT_EQ(app->m_nRequestFlags & kRequestScoreStructure, 0u);
  const std::vector<COrkenna4Doc*> made = NewDocuments();
  ASSERT_EQ(made.size(), 1u);
  CPart* part = FirstPart(made[0]);
  ASSERT_NE(part, nullptr);
  // A join lengthens a part instead of adding one, so the part count stays that of the first
  // score.
  EXPECT_EQ(made[0]->GetScore()->GetNumOfParts(), FirstPart(m_docs[0]) != nullptr ? secondPart : 0);
  const int firstBars = Bars(m_docs[0]);
  const int secondBars = Bars(m_docs[1]);
  CSystemManager* grid = part->GetSystemManager();
  // Segments follow each other in time: two scores of 8 bars give 16, with bars 0 to 7 from the
  // first and 8 to 15 from the second.
  EXPECT_EQ(grid->GetNumOfSystems(), firstBars + secondBars);
  EXPECT_EQ(grid->GetNumOfNoOssiaStaffs(), FirstPart(m_docs[0])->GetSystemManager()->GetNumOfNoOssiaStaffs());
  // The joined staff holds music in both halves, a padded staff in its
  // first.
  CStaff* joined = grid->GetNoOssiaStaffRef(0);
  // Counts over the half-open range from..to; a missing measure adds nothing.
  auto chunks = [](CStaff* s, int from, int to) {
    int n = 0;
    for (int m = from; m < to; ++m)
      if (CMeasure* measure = s->GetMeasure(m)) n += measure->GetNumOfChunks();
    return n;
  };
  EXPECT_GT(chunks(joined, 0, firstBars), 0);
  EXPECT_GT(chunks(joined, firstBars, firstBars + secondBars), 0);
  if (grid->GetNumOfNoOssiaStaffs() > 1) {
    EXPECT_GT(chunks(grid->GetNoOssiaStaffRef(1), 0, firstBars), 0);
  }
  // The sources keep their bars and music.
  EXPECT_EQ(Music(m_docs[0]), before[0]);
  EXPECT_EQ(Music(m_docs[1]), before[1]);
}

TEST_F(ScoreStructureBuild, AStaffOfOnlyAnEmptySegmentIsOneHiddenBar) {
  CScrStrucTree tree;
  CMapScrStrucTree map(tree);
  // Built cell by cell instead of edited from the map's tree, so no cell is given a source.
  CScrStrucTree edited;
  const int doc = edited.InsertCell(CScrStrucPos(0, 0));
  const int part = edited.InsertCell(CScrStrucPos(1, 0));
  // Cells hang together by the parent's id, while InsertCell returns an index, so the id is read
  // from the cell just inserted.
  edited.Col(1)[part].m_nParent = edited.Col(0)[doc].m_nID;
  const int staff = edited.InsertCell(CScrStrucPos(2, 0));
  edited.Col(2)[staff].m_nParent = edited.Col(1)[part].m_nID;
  // A voice copied by a join without a counterpart: no origin of its own.
  const int voice = edited.InsertCell(CScrStrucPos(3, 0));
  edited.Col(3)[voice].m_nParent = edited.Col(2)[staff].m_nID;
  CMyList<CScrStrucDoc> list;
  ASSERT_TRUE(map.CreateDocList(edited, list));
  const CScrStrucVoice& described = list.GetHead().m_scoreParts.GetHead().m_staves.GetHead().m_voices.GetHead();
  // Voice -1 together with a null document marks a segment without music.
  EXPECT_EQ(described.m_nVoice, -1);
  EXPECT_EQ(described.m_pDoc, nullptr);
  {
    CScoreStructure4 builder;
    builder.CreateAllDocs(list);
  }
  const std::vector<COrkenna4Doc*> made = NewDocuments();
  ASSERT_EQ(made.size(), 1u);
  CSystemManager* grid = FirstPart(made[0])->GetSystemManager();
  ASSERT_EQ(grid->GetNumOfSystems(), 1);
  ASSERT_EQ(grid->GetNumOfStaffs(), 1);
  EXPECT_FALSE(grid->GetStaffRef(0)->GetMeasure(0)->IsShown());
  EXPECT_EQ(CScoreStructure4().CreateDocument(nullptr), 0);
}

TEST_F(ScoreStructureBuild, TheCommandBuildsADocumentPerDocumentOfTheEditedTree) {
  auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
  ASSERT_NE(frame, nullptr);
  // The step has to be in place before the command is sent, since the dialog's modal loop runs
  // inside that SendMessage. Returning false leaves the step to be tried again until the dialog is
  // visible.
  Ticker steps({[&] {
    CScrStrucDlg* dialog = RunningDialog<CScrStrucDlg>();
    if (dialog == nullptr || !dialog->IsWindowVisible()) return false;
    // Not fatal on purpose: an ASSERT cannot return from a lambda with a bool result, and OK must
    // still be sent or the dialog would stay open.
    EXPECT_EQ(dialog->m_workTree.Col(0).GetSize(), 2);
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    return true;
  }});
  frame->SendMessage(WM_COMMAND, 32820, 0);
  ASSERT_TRUE(steps.Done());
  EXPECT_FALSE(app->m_bCreatingDocs);
  const std::vector<COrkenna4Doc*> made = NewDocuments();
  ASSERT_EQ(made.size(), 2u);
  // The unedited tree keeps the order of the open scores, so the new document at i is compared
  // with the source at i.
  for (size_t i = 0; i < made.size(); ++i) {
    EXPECT_EQ(made[i]->GetScore()->GetNumOfParts(), m_docs[i]->GetScore()->GetNumOfParts());
    EXPECT_EQ(Bars(made[i]), Bars(m_docs[i]));
  }
  EXPECT_TRUE(plat::HeadlessAlerts::TakeShown().empty());
}
