// The barline manager's insertion into a page score: the records handed in
// by the page pass, then the barlines gathered from sticks, each on the
// first stave of the system it crosses.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "operations/CScoreIdGenerator.h"
#include "operations/IScoreDocument.h"
#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/IRecognitionHost.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CPageNotation.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "recognition/localizers/tests/PageScoreFixture.h"
#include "recognition/localizers/tests/TwoSystemsPage.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"

namespace {

struct Insertion : TwoSystemsPage {
  // The style of the barline opening each bar of the line after its first.
  std::vector<int> Styles(int n) const {
    std::vector<int> out;
    const CSystem* stop = size_t(n + 1) < creator->LineStarts().size() ? Line(n + 1) : nullptr;
    for (CSystem* bar = Line(n)->GetNextSystem(); bar && bar != stop; bar = bar->GetNextSystem())
      out.push_back(bar->GetBarline(true)->GetStyle());
    return out;
  }
};

TEST_F(Insertion, RecordsThenBarlinesOnTheFirstStaveOfTheirSystems) {
  CLocMgrBarline& m = page.m_mgrBarline;
  CRect kept(600, 400, 603, 480), skipped(1700, 600, 1703, 680);
  m.Add(0, kept, false, 3);
  m.Add(1, skipped, true, 1);
  m.AddStick(varnok::Rect(1500, 395, 3, 290));  // through both staves of the first system
  m.AddStick(varnok::Rect(900, 395, 3, 90));    // through one of them only
  m.AddStick(varnok::Rect(1800, 995, 3, 90));   // through the second system's stave
  m.Manage();
  ASSERT_EQ(2u, m.GetBarlines().size());
  page.InsertToEMF(*creator, 0);
  // Records at their x from the stave's left edge; barlines at their
  // centre (to a pixel, through layout units).
  EXPECT_EQ((std::vector<int>{3, 1}), Styles(0));
  EXPECT_EQ(std::vector<int>{1}, Styles(1));
  auto left = [](const CSystem* bar) { return bar->GetMeasureRef(0)->GetRecogRect().GetRect().left; };
  auto right = [](const CSystem* bar) { return bar->GetMeasureRef(0)->GetRecogRect().GetRect().right; };
  const CSystem* second = Line(0)->GetNextSystem();
  EXPECT_EQ(600 + 200, left(second));
  EXPECT_NEAR(1501, left(second->GetNextSystem()), 1);
  EXPECT_EQ(right(second), left(second->GetNextSystem()));  // a bar split twice keeps its pixels
  EXPECT_EQ(2200, right(second->GetNextSystem()));
  EXPECT_NEAR(1801, left(Line(1)->GetNextSystem()), 1);
}

// A stick through the thin line of a repeat or a double bar lands on the
// barline the records placed there: the record's kind stays, and a stick
// elsewhere still makes a plain barline.
TEST_F(Insertion, ASticksBarlineKeepsTheKindOfTheRecordItLandsOn) {
  CLocMgrBarline& m = page.m_mgrBarline;
  CRect repeat(600, 400, 603, 480), dbl(1000, 400, 1003, 480);
  m.Add(0, repeat, false, 5);
  m.Add(0, dbl, false, 2);
  m.AddStick(varnok::Rect(799, 395, 3, 290));   // the end repeat's thin line
  m.AddStick(varnok::Rect(1199, 395, 3, 290));  // the double bar's first line
  m.AddStick(varnok::Rect(1500, 395, 3, 290));  // a barline of its own
  m.Manage();
  page.InsertToEMF(*creator, 0);
  EXPECT_EQ((std::vector<int>{5, 2, 1}), Styles(0));
}

TEST_F(Insertion, WithoutSticksOnlyTheRecords) {
  CRect r(1000, 1000, 1003, 1080);
  page.m_mgrBarline.Add(2, r, false, 1);
  page.InsertToEMF(*creator, 0);
  EXPECT_TRUE(Styles(0).empty());
  EXPECT_EQ(std::vector<int>{1}, Styles(1));
}

// A stick through a clef (a C clef's bar or a curl's straight edge) is the
// clef's own stroke: no barline, so no empty bar in front of the line's first.
TEST_F(Insertion, SticksThroughAClefMakeNoBarline) {
  CRect clef(1780, 980, 1830, 1100);
  page.m_mgrClef.Add(2, clef, 4);
  page.m_mgrBarline.AddStick(varnok::Rect(1500, 395, 3, 290));  // a barline of the first system
  page.m_mgrBarline.AddStick(varnok::Rect(1800, 995, 3, 90));   // the clef's edge on the second
  page.m_mgrBarline.Manage();
  page.InsertToEMF(*creator, 0);
  EXPECT_EQ(std::vector<int>{1}, Styles(0));
  EXPECT_TRUE(Styles(1).empty());
}

// The stick finder bridges short white gaps, so the two strokes of a printed
// figure standing one above the other on a 150 dpi page (a time signature's
// digits) come as one stick through the stave. The pixels show the break: no
// barline there, so no empty bar in front of the line's first; a solid
// barline beside it on the same stave still makes one.
TEST_F(Insertion, ASticksWhiteBreakMakesNoBarline) {
  const int width = 2400, height = 3300, rowBytes = ((width + 31) >> 5) * 4;
  routines.m_page = {uint16_t(width), uint16_t(height), uint16_t(rowBytes), uint32_t(rowBytes * height), 0};
  std::vector<BYTE> bits(size_t(rowBytes) * height);
  auto fill = [&](int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        bits[size_t(height - 1 - y) * size_t(rowBytes) + size_t(x >> 3)] |= BYTE(0x80 >> (x & 7));
  };
  fill(1500, 395, 1503, 685);   // a barline of the first system
  fill(1800, 995, 1803, 1036);  // the upper figure's stroke on the second
  fill(1800, 1040, 1803, 1086);  // the lower one, four white rows below
  fill(2000, 995, 2003, 1086);  // a barline of the second system
  ASSERT_TRUE(routines.m_rle.RegenerateRLE(&routines.m_page, bits.data()));
  page.m_mgrBarline.AddStick(varnok::Rect(1500, 395, 3, 290));
  page.m_mgrBarline.AddStick(varnok::Rect(1800, 995, 3, 91));
  page.m_mgrBarline.AddStick(varnok::Rect(2000, 995, 3, 91));
  page.m_mgrBarline.Manage();
  page.InsertToEMF(*creator, 0);
  EXPECT_EQ(std::vector<int>{1}, Styles(0));
  ASSERT_EQ(std::vector<int>{1}, Styles(1));
  EXPECT_NEAR(2001, Line(1)->GetNextSystem()->GetMeasureRef(0)->GetRecogRect().GetRect().left, 1);
}

}  // namespace

// The page inserts its key signatures after the barlines: each record as a
// key signature of the measure of its stave under its rectangle; sharps and
// flats by kind, naturals alone as a key of no accidentals. The driver's
// keys reach the manager through the page notation's recording call.
TEST_F(Insertion, KeySignaturesOfThePageGoIntoTheirStavesMeasures) {
  CLocMgrKeySign& keys = page.m_mgrKeySign;
  const QZRECT flats[3] = {{260, 400, 272, 450}, {274, 390, 286, 440}, {288, 410, 300, 460}};
  keys.Add(0, 1, 3, flats);
  KeySignature naturals(2, KeySignature::Treble, KeySignature::Naturals, 0);
  naturals.rects[0] = varnok::Rect(260, 1000, 10, 60);
  naturals.count = 1;
  keys.AddConditionally(naturals);
  ASSERT_EQ(2, keys.GetSize());
  page.InsertToEMF(*creator, 0);

  const CKeySignatureChunk* first = Line(0)->GetMeasureRef(0)->GetKeySignature();
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(3, first->GetCount());
  EXPECT_EQ(0x20, first->GetKind());
  EXPECT_EQ(nullptr, Line(0)->GetMeasureRef(1)->GetKeySignature());
  // The second system's stave is the part's lower staff there.
  const CKeySignatureChunk* cancelled = nullptr;
  for (int k = 0; k < Line(1)->GetNumOfMeasures(); ++k)
    if (Line(1)->GetMeasureRef(k)->GetKeySignature()) cancelled = Line(1)->GetMeasureRef(k)->GetKeySignature();
  ASSERT_NE(nullptr, cancelled);
  EXPECT_EQ(0, cancelled->GetCount());
}

TEST(PageNotationKeys, TheDriversKeyReachesTheManager) {
  CRecogRoutines routines;
  CPageNotation notation(routines);
  const QZRECT sharps[4] = {{300, 390, 312, 430}, {314, 400, 326, 440}, {328, 380, 340, 420}, {342, 395, 354, 435}};
  IPageNotation& recording = notation;
  recording.AddKeySign(2, 0, 4, sharps[0]);
  const CLocMgrKeySign& keys = notation.GetLocPage().m_mgrKeySign;
  ASSERT_EQ(1, keys.GetSize());
  EXPECT_EQ(2, keys.Get(0)->stave);
  EXPECT_EQ(0, keys.Get(0)->flats);
  ASSERT_EQ(4, keys.Get(0)->accCount);
  EXPECT_EQ(CRect(342, 395, 354, 435), keys.Get(0)->GetAccRc(3));
  EXPECT_EQ(CRect(300, 380, 354, 440), keys.Get(0)->rect);
}
