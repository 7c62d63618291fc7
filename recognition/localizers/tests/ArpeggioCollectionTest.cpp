// The page's arpeggio lines: strokes joined into arpeggios, the page's
// limit, the staves an arpeggio reaches, and the attachment to the chords
// it precedes on each of them, the two parts linked.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CArpeggio.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/tests/PageScoreFixture.h"
#include "score-model/elements/CArpeggioChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CScore.h"

namespace {

// One system of two staves, top lines at 400 and 600 (bottom lines at 480
// and 680), lines 20 apart, x 200 to 2200.
struct ArpeggioPage : ::testing::Test {
  ArpeggioPage() : descr(&pd), cuts(descr), page(&routines.m_rle, &cuts, &routines) {
    doc.m_pScore = &score;
    score.CreateScoreEmpty(&doc);
    creator = std::make_unique<CLocScoreCreator>(&score, nullptr);
    creator->m_pHost = &host;
    DescribeFiveLineStaves(pd, {400, 600});
    pd.stave[0].w[StaveDescr::kConnection] |= 4;
    BeginPageScore(*creator, pd);
    routines.m_page.width = 2400;
    routines.m_page.height = 3300;
    for (int s = 0; s < 2; ++s) page.SetStaveParams(s, &pd.stave[s], &routines.m_page, 30, 32, 0);
  }
  // A chord of the given staff steps (128 the bottom line) at x on the
  // stave, its noteheads 2 * half wide.
  CVerticalEventChunk* Chord(int stave, int x, std::initializer_list<int> steps, int half = 15) {
    creator->SetCurrentSystem(0, 0);
    creator->SetCurrentStave(0, stave);
    CStemChunk* stem = creator->InsertStemWithVEToCurrentStaff(0, x + 16, QVF_QUARTER, 0, true, nullptr);
    const int bottom = 480 + 200 * stave;
    for (int step : steps) {
      const int y = bottom - (step - 128) * 10;
      creator->InsertNoteToCurrentStem(0, step, 0, 0, CRect(x - half, y - 10, x + half, y + 10));
    }
    return stem ? stem->GetVerticalEvent() : nullptr;
  }

  PageScoreDocument doc;
  CScore score;
  FirstButtonHost host;
  std::unique_ptr<CLocScoreCreator> creator;
  PageDescr pd;
  CRecogRoutines routines;
  PageDescr* descr;
  CStaffCuts cuts;
  CLocPage page;
};

}  // namespace

TEST_F(ArpeggioPage, StrokesJoinUpAndDown) {
  struct Case {
    const char* what;
    CRect first, second;
    int count;
    QZRECT joined;  // the first arpeggio afterwards
  };
  const Case cases[] = {
      {"a stroke 3 rows below the first's bottom", CRect(900, 300, 904, 340), CRect(900, 343, 904, 380), 1,
       {900, 300, 904, 380}},
      {"a stroke ending 3 rows above the first's top", CRect(900, 300, 904, 340), CRect(901, 250, 905, 297), 1,
       {900, 250, 904, 340}},
      {"a stroke 8 rows below (the tolerance)", CRect(900, 300, 904, 340), CRect(900, 348, 904, 380), 2,
       {900, 300, 904, 340}},
      {"a stroke 8 columns to the right", CRect(900, 300, 904, 340), CRect(908, 343, 912, 380), 2,
       {900, 300, 904, 340}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CArpeggio a(&page);
    EXPECT_EQ(a.AddArpeggio(c.first, 0), 1);
    EXPECT_EQ(a.AddArpeggio(c.second, 0), 1);
    EXPECT_DOUBLE_EQ(a.GetTolerance(), 8.0);
    ASSERT_EQ(a.GetCount(), c.count);
    const QZRECT& r = a.GetRect(0);
    EXPECT_EQ(r.left, c.joined.left);
    EXPECT_EQ(r.top, c.joined.top);
    EXPECT_EQ(r.right, c.joined.right);
    EXPECT_EQ(r.bottom, c.joined.bottom);
  }
}

TEST_F(ArpeggioPage, TheHundredFirstIsDropped) {
  CArpeggio& a = page.m_arpeggio;
  for (int k = 0; k < CArpeggio::kMaxArpeggios; ++k)
    ASSERT_EQ(a.AddArpeggio(CRect(210 + 20 * k, 300, 214 + 20 * k, 340), 0), 1) << k;
  EXPECT_EQ(a.AddArpeggio(CRect(2300, 300, 2304, 340), 0), 0);
  EXPECT_EQ(a.GetCount(), CArpeggio::kMaxArpeggios);
  // A stroke continuing a held one is still joined.
  EXPECT_EQ(a.AddArpeggio(CRect(210, 343, 214, 380), 0), 1);
  EXPECT_EQ(a.GetRect(0).bottom, 380);
  page.Clear();
  EXPECT_EQ(page.m_arpeggio.GetCount(), 0);
}

TEST_F(ArpeggioPage, StavesReachedAndAttachment) {
  CArpeggio& a = page.m_arpeggio;
  // Across both staves: found on stave 1, its top above stave 0's bottom line.
  a.AddArpeggio(CRect(970, 470, 978, 660), 1);
  // Inside stave 0 only, reaching right of the narrow chord at 600.
  a.AddArpeggio(CRect(600, 400, 620, 470), 0);
  EXPECT_EQ(a.GetUpperStave(0), 0);
  EXPECT_EQ(a.GetLowerStave(0), 1);
  EXPECT_EQ(a.GetUpperStave(1), 0);
  EXPECT_EQ(a.GetLowerStave(1), 0);

  CVerticalEventChunk* upper = Chord(0, 1000, {128, 132});
  CVerticalEventChunk* lower = Chord(1, 1000, {132, 136});
  CVerticalEventChunk* covered = Chord(0, 600, {130, 134}, 5);
  ASSERT_TRUE(upper && lower && covered);
  EXPECT_EQ(a.InsertToQVF(*creator, 0), 1);
  EXPECT_EQ(a.GetCount(), 0);

  auto* top = static_cast<CArpeggioChunk*>(upper->GetArpeggio());
  auto* bottom = static_cast<CArpeggioChunk*>(lower->GetArpeggio());
  ASSERT_NE(top, nullptr);
  ASSERT_NE(bottom, nullptr);
  EXPECT_NE(top, bottom);
  EXPECT_EQ(top->GetDown(), bottom) << "the two parts are linked";
  EXPECT_EQ(covered->GetArpeggio(), nullptr) << "a chord reaching no further right than the line gets none";
}

TEST_F(ArpeggioPage, InsertionStopsWithoutASystem) {
  CScore empty;
  PageScoreDocument emptyDoc;
  emptyDoc.m_pScore = &empty;
  empty.CreateScoreEmpty(&emptyDoc);
  CLocScoreCreator bare(&empty, nullptr);
  page.m_arpeggio.AddArpeggio(CRect(970, 470, 978, 660), 1);
  EXPECT_EQ(page.m_arpeggio.InsertToQVF(bare, 0), 0);
}
