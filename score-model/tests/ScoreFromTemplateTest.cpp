// New scores from the new-score settings: the custom layout built on the
// staff layout of the template matching its staff count, a template score
// read from the resources and given the chosen page templates, the clefs
// and key signatures the settings ask for, and the refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "operations/CScoreOperator.h"
#include "score-base/new-score/CNewScoreTemplates.h"
#include "score-base/new-score/CScoreSetup.h"
#include "score-base/new-score/CSystemSetup.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "score-model/tests/ScoreTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Used both as the manager's plain m_form number and, cast to EnumPageForm, as the form of each
// page, so the two agree.
const int kA4 = 1;

// Builds a set of page templates that can be told apart: each position gets its own top margin,
// 1000 plus the position's number. A page dropped or stored at the wrong position then shows up as
// a wrong margin.
CPageInfoManager A4Pages() {
  CPageInfoManager pages;
  pages.m_form = kA4;
  pages.m_orientation = PAGE_PORTRAIT;
  // Relies on the PagePosition values running without gaps from PAGE_POSITION_NORMAL to
  // PAGE_POSITION_RIGHT.
  for (int p = PAGE_POSITION_NORMAL; p <= PAGE_POSITION_RIGHT; ++p) {
    CPageInfo info;
    info.SetValues(EnumPageForm(kA4), PAGE_PORTRAIT);
    // Set after SetValues, so nothing that call fills in can replace the marker margin.
    info.m_nTopMargin = 1000 + p;
    pages.SetPageAtPosition(PagePosition(p), info);
  }
  return pages;
}

// The settings the dialog gives for the custom layout.
CScoreSetup Custom(int staves, int lines, int bars) {
  CScoreSetup setup;
  setup.m_nScoreType = CScoreSetup::kCustomType;
  setup.m_strTitle = "Etude";
  setup.m_strComposer = "Someone";
  setup.m_nStaves = staves;
  setup.m_nLines = lines;
  setup.m_nBarsPerLine = bars;
  setup.m_nStaffDistance = 200;
  setup.m_nSystemDistance = 500;
  setup.m_nLineDistance = 40;
  setup.m_nTempoDuration = 3;
  setup.m_nTempoValue = 66;
  return setup;
}

// Fills one entry per staff, with the staff index as the second value so that entries differ. The
// count isn't checked, so staves must fit the m_Staves array.
CSystemSetup DialogSystem(int staves) {
  CSystemSetup system;
  system.m_nStaves = static_cast<uint16_t>(staves);
  for (int i = 0; i < staves; ++i) system.m_Staves[i] = CSystemSetupStaff{90, uint8_t(i), 999, 0, 1, 0};
  return system;
}

// Probes chunk IDs 0 to 999 in the first measure and returns the clef with the lowest ID, which
// need not be the leftmost one. An ID without a chunk just fails the cast. The result is null both
// when there is no first measure and when it holds no clef, so callers check it before use.
CClefChunk* FirstClef(CStaff* staff) {
  CMeasure* m = staff->GetMeasure(0);
  for (int i = 0; m != nullptr && i < 1000; ++i)
    if (auto* clef = dynamic_cast<CClefChunk*>(m->FindChunkByID(unsigned(i)))) return clef;
  return nullptr;
}

}  // namespace

TEST(ScoreFromTemplate, ACustomLayoutTakesTheStaffLayoutOfTheTemplateOfItsStaffCount) {
  TestScoreDocument doc;
  CScore score;
  CNewScoreTemplates templates;
  ASSERT_TRUE(score.CreateScoreFromTemplate(&doc, CPageInfo(), Custom(2, 3, 4), DialogSystem(2), A4Pages(),
                                            templates));
  EXPECT_EQ(score.GetTitle(), "Etude");
  EXPECT_EQ(score.GetComposer(), "Someone");
  QVF_DURATION note;
  int dots = -1, value = 0;
  score.GetDefaultTempo(note, dots, value);
  EXPECT_EQ(int(note), 3);
  EXPECT_EQ(value, 66);
  ASSERT_EQ(score.GetNumOfParts(), 1);
  CSystemManager* grid = score.GetPart(0)->GetSystemManager();
  ASSERT_EQ(grid->GetNumOfStaffs(), 2);
  // Each system here is one bar: 3 lines of 4 bars give 12.
  ASSERT_EQ(grid->GetNumOfSystems(), 12);
  for (int b = 0; b < 12; ++b) {
    CSystem* bar = grid->GetSystemRef(b);
    // Only the very first bar of the score is indented; bars 4 and 8, which begin the second and
    // third lines, expect 0.
    EXPECT_EQ(bar->GetFavouriteSystemParam(SYSTEM_LEFT_INDENT), b == 0 ? 6705 : 0) << b;
    EXPECT_EQ(bar->GetFavouriteSystemParam(SYSTEM_STAFF_NAME_POS), -4572) << b;
    // The gap is what remains of the system distance after the staff distance: 300 * 127 / 2 =
    // 19050.
    EXPECT_EQ(bar->GetFavouriteSystemParam(SYSTEM_DISTANCE), (500 - 200) * 127 / 2) << b;
    for (int s = 0; s < 2; ++s) EXPECT_NE(bar->GetMeasureRef(s), nullptr) << b << " " << s;
  }
  ASSERT_NE(grid->GetSystemRef(0)->GetTimeSignature(), nullptr);
  EXPECT_EQ(grid->GetSystemRef(0)->GetTimeSignature()->GetNumerator(), 4);
  // The piano template's bracketing and instruments, not the dialog's.
  const int piano = templates.FindTemplateById("IDR_ST_SYSTEM_PIANO");
  for (int s = 0; s < 2; ++s) {
    CStaff* staff = grid->GetStaffRef(s);
    EXPECT_EQ(int(staff->GetBracketing()), templates.Get(piano).staff[s].bracketing);
    EXPECT_EQ(staff->GetTemplateIndex(), templates.Get(piano).staff[s].templateIndex);
    // A bar from the middle of the score, to show that the distances reach more than the opening
    // measure.
    CMeasure* m = staff->GetMeasure(5);
    EXPECT_EQ(m->GetFavouriteMeasureParam(MEASURE_TOP_DISTANCE), 1270);
    EXPECT_EQ(m->GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE), 508);
    // The custom layout puts the second staff's clef on every staff and no key.
    ASSERT_NE(FirstClef(staff), nullptr);
    EXPECT_EQ(FirstClef(staff)->GetClefType(), templates.Get(piano).staff[1].clef);
    EXPECT_EQ(staff->GetMeasure(0)->GetKeySignature(), nullptr);
  }
}

TEST(ScoreFromTemplate, ATemplateScoreIsReadAndTakesThePageTemplates) {
  TestScoreDocument doc;
  CScore score;
  CNewScoreTemplates templates;
  CScoreSetup setup;
  // The score type doubles as the index of the template, which is why it can be passed to Get
  // below.
  setup.m_nScoreType = templates.FindTemplateById("IDR_ST_SYSTEM_VOCAL_PIANO");
  setup.m_strTitle = "Song";
  const CPageInfoManager pages = A4Pages();
  ASSERT_TRUE(score.CreateScoreFromTemplate(&doc, CPageInfo(), setup, CSystemSetup(), pages, templates));
  EXPECT_EQ(score.GetTitle(), "Song");
  ASSERT_EQ(score.GetNumOfParts(), 1);
  CPart* part = score.GetPart(0);
  EXPECT_EQ(part->GetSystemManager()->GetNumOfStaffs(), 3);
  const NewScoreTemplateData& t = templates.Get(setup.m_nScoreType);
  // The bar count comes from the template's A4 line count, matching the A4 pages passed in, and
  // not from the setup, whose line and bar counts are left untouched.
  EXPECT_EQ(part->GetSystemManager()->GetNumOfSystems(), t.linesA4 * t.barsPerLine);
  const CPageInfoManager& kept = part->GetPageTemplates();
  EXPECT_EQ(kept.m_form, kA4);
  for (int p = PAGE_POSITION_NORMAL; p <= PAGE_POSITION_RIGHT; ++p)
    EXPECT_EQ(kept.GetPageAtPosition(PagePosition(p)).m_nTopMargin, 1000 + p);
  for (int s = 0; s < 3; ++s) {
    CStaff* staff = part->GetSystemManager()->GetStaffRef(s);
    ASSERT_NE(FirstClef(staff), nullptr);
    // Each staff keeps its own template clef here, unlike the custom layout, where the second
    // staff's clef goes on both.
    EXPECT_EQ(FirstClef(staff)->GetClefType(), t.staff[s].clef) << s;
  }
}

// Calls InsertPart directly on an empty score, so the clef and key settings are tested without the
// rest of CreateScoreFromTemplate. Negative keys count flats and positive ones sharps.
TEST(ScoreFromTemplate, ClefsAndKeySignaturesFollowTheSettings) {
  struct Case {
    const char* name;
    int setClefs;
    int key;
  };
  // The last case keeps a key of -3 to show that switching clefs off suppresses the key signature
  // as well.
  for (const Case& c : {Case{"three flats", 1, -3}, Case{"two sharps", 1, 2}, Case{"no key", 1, 0},
                        Case{"no clefs", 0, -3}}) {
    SCOPED_TRACE(c.name);
    TestScoreDocument doc;
    CScore score;
    score.CreateScoreEmpty(&doc);
    CScoreSetup setup = Custom(2, 1, 2);
    // Overwrites the custom type set by Custom(), because that layout gives both staves the same
    // clef and no key signature, while this test expects them per staff.
    setup.m_nScoreType = 4;
    setup.m_bSetClefs = c.setClefs;
    setup.m_Clefs[0] = 4;
    setup.m_Clefs[1] = 2;
    setup.m_KeySignatures[0] = c.key;
    setup.m_KeySignatures[1] = c.key;
    CScoreOperator op(&doc, nullptr, &doc.m_Generator);
    op.SetScore(&score);
    // The insertion runs between BeginOperation and FinishOperation, on an operator already bound
    // to the score by SetScore.
    op.BeginOperation(0);
    CPart* part = score.InsertPart(0, &op, CPageInfo(), setup, DialogSystem(2), CPageInfoManager());
    op.FinishOperation();
    ASSERT_NE(part, nullptr);
    for (int s = 0; s < 2; ++s) {
      CStaff* staff = part->GetSystemManager()->GetStaffRef(s);
      CKeySignatureChunk* key = staff->GetMeasure(0)->GetKeySignature();
      if (!c.setClefs) {
        EXPECT_EQ(FirstClef(staff), nullptr);
        EXPECT_EQ(key, nullptr);
        continue;
      }
      ASSERT_NE(FirstClef(staff), nullptr);
      // The two staves ask for different clefs, so swapped or shared settings would be caught.
      EXPECT_EQ(FirstClef(staff)->GetClefType(), s == 0 ? 4 : 2);
      // A key of 0 still produces a key signature chunk, with a count of 0.
      ASSERT_NE(key, nullptr);
      // The chunk stores size and kind apart: -3 becomes a count of 3 with KEY_FLATS, 2 a count of
      // 2 with KEY_SHARPS. The kind is left unchecked for 0, which is neither.
      EXPECT_EQ(key->GetCount(), c.key < 0 ? -c.key : c.key);
      if (c.key != 0) { EXPECT_EQ(key->GetKind(), c.key > 0 ? KEY_SHARPS : KEY_FLATS); }
    }
  }
}

// Covers two refusals: no template for the requested staff count, and a template whose score file
// can't be read. Both must return false and leave the score without parts.
TEST(ScoreFromTemplate, NoScoreWithoutAFittingTemplateOrItsFile) {
  TestScoreDocument doc;
  CNewScoreTemplates none;
  // A set that was never loaded does offer a two-staff template, as the first test shows, so the
  // refusal depends on this failed load leaving none behind.
  none.Load("/no/such/SysTempl.dat");
  CScore custom;
  EXPECT_FALSE(custom.CreateScoreFromTemplate(&doc, CPageInfo(), Custom(2, 1, 1), DialogSystem(2),
                                              CPageInfoManager(), none));
  EXPECT_EQ(custom.GetNumOfParts(), 0);

  const std::string path = std::string(ORKENNA_BINARY_DIR) + "/missing-file-templates.dat";
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  // The leading 2 is the number of records. The first record names a score file that is meant not
  // to exist.
  std::fputs("2 IDR_ST_SYSTEM_GONE templates/NoSuchFile.qvf 1 1 1 1 T P 50 50 0 300 300 0x0000 1 0\n"
             "IDR_ST_SYSTEM_SOLO_PART templates/SoloPart.qvf 1 1 1 1 T P 50 50 0 300 300 0x0000 1 0\n",
             f);
  // Closing flushes the buffered text, so Load reads the complete table.
  std::fclose(f);
  CNewScoreTemplates missing;
  missing.Load(path.c_str());
  // Load accepts the record with the absent score file; the refusal comes only when a score is
  // created from it.
  ASSERT_EQ(missing.GetCount(), 2);
  CScoreSetup setup;
  // Index 0 picks the record whose score file is absent.
  setup.m_nScoreType = 0;
  CScore fromFile;
  MessageIds messages;
  EXPECT_FALSE(fromFile.CreateScoreFromTemplate(&doc, CPageInfo(), setup, CSystemSetup(), CPageInfoManager(),
                                                missing));
  EXPECT_EQ(fromFile.GetNumOfParts(), 0);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
