// The time-signature manager: the driver's signs gathered per system, the
// page search's finds joined and set against them, the stems standing in a
// sign, the signs put into the page score (a cautionary one at the end of a
// line left out) and erased from the page image in the stage sequence.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/RecogPageInfo.h"
#include "recognition/localizers/CLocMgrTimeSign.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStem.h"
#include "recognition/localizers/CPageNotation.h"
#include "recognition/localizers/tests/PageScoreFixture.h"
#include "recognition/localizers/tests/RecordPage.h"
#include "recognition/localizers/tests/TwoSystemsPage.h"
#include "recognition/localizers/tests/SymbolPage.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CSystem.h"
#include "services/CProgressInterface.h"

namespace {

// Finds the search reports per stave.
struct ScriptedSearch : ITimeSignRecognizer {
  std::map<int, std::vector<Found>> finds;
  void RecognizeInStave(const CLocPage&, int stave, std::vector<Found>& out) const override {
    const auto it = finds.find(stave);
    if (it != finds.end()) out.insert(out.end(), it->second.begin(), it->second.end());
  }
};

// The two systems' page with its description in force.
struct TimeSigns : TwoSystemsPage {
  TimeSigns() { descr = &pd; }
  ~TimeSigns() override { page.SetTimeSignRecognizer(nullptr); }
  // The time signatures that start in the line's bars: numerator and
  // denominator as the score holds them.
  std::vector<std::pair<int, int>> Signs(int n) const {
    std::vector<std::pair<int, int>> out;
    const CSystem* stop = size_t(n + 1) < creator->LineStarts().size() ? Line(n + 1) : nullptr;
    for (CSystem* bar = Line(n); bar && bar != stop; bar = bar->GetNextSystem())
      if (bar->GetTimeSignature() && bar->TimeSignatureStartsHere())
        out.emplace_back(bar->GetTimeSignature()->GetNumerator(), bar->GetTimeSignature()->GetDenominator());
    return out;
  }
  static CRect Box(int x, int top) { return CRect(x, top, x + 20, top + 80); }

  ScriptedSearch search;
};

using Data = CLocMgrTimeSign::TLocMgrTimeSignData;

}  // namespace

// The driver's signs: one record per system with an occurrence per stave; a
// sign that differs from its system's record is dropped.
TEST_F(TimeSigns, TheDriversSignsGatherPerSystem) {
  CPageNotation notation(routines);
  IPageNotation& recording = notation;
  const QZRECT a{300, 400, 320, 480}, b{300, 600, 320, 680}, c{300, 1000, 320, 1080};
  recording.AddTimeSign(1, 0, a, 3, 4);
  recording.AddTimeSign(0, 1, b, 3, 4);
  recording.AddTimeSign(0, 1, b, 2, 4);  // not the system's values
  recording.AddTimeSign(1, 2, c, 2, 4);
  const CLocMgrTimeSign& m = notation.GetLocPage().m_mgrTimeSign;
  ASSERT_EQ(2, m.GetSize());
  EXPECT_EQ(0, m.Get(0)->stave);
  EXPECT_EQ(2u, m.Get(0)->occurrences.size());
  EXPECT_TRUE(m.Get(0)->rect.EqualRect(CRect(300, 400, 320, 680)));
  EXPECT_FALSE(m.Get(0)->IsFullyRecognizedByVarnok());
  EXPECT_EQ(2, m.Get(1)->numerator);
  EXPECT_EQ(1u, m.Get(1)->occurrences.size());
}

// The search's finds against the driver's records: joined when equal,
// else the wholly network-read record or the one seen on more staves.
TEST_F(TimeSigns, FindsOfTheSearchAgainstTheDriversRecords) {
  struct Add {
    int startNew, stave, x, num, den;
  };
  struct Find {
    int stave, x, num, den;
  };
  struct Case {
    const char* name;
    std::vector<Add> driver;
    std::vector<Find> finds;
    // Per surviving record: numerator, denominator, occurrences, read wholly
    // by the networks.
    std::vector<std::array<int, 4>> kept;
  } cases[] = {
      {"3/4 on both staves of the system is one record", {}, {{0, 300, 3, 4}, {1, 302, 3, 4}}, {{3, 4, 2, 1}}},
      {"a network 6/8 over a driver 3/4 wins", {{1, 0, 300, 3, 4}}, {{0, 302, 6, 8}}, {{6, 8, 1, 1}}},
      {"the same values join, the copy on one stave is not taken twice",
       {{1, 0, 300, 3, 4}, {0, 1, 300, 3, 4}},
       {{0, 305, 3, 4}, {1, 400, 3, 4}},
       {{3, 4, 2, 0}, {3, 4, 1, 1}}},
      {"two driver records: the one on more staves stays",
       {{1, 0, 300, 2, 4}, {0, 1, 300, 2, 4}, {1, 0, 305, 3, 4}},
       {},
       {{2, 4, 2, 0}}},
      {"an equal count keeps the earlier", {{1, 0, 300, 2, 4}, {1, 1, 305, 3, 4}}, {}, {{2, 4, 1, 0}}},
      {"other systems and other columns do not conflict",
       {{1, 0, 300, 2, 4}, {1, 2, 300, 3, 4}},
       {{0, 900, 0, 4}},
       {{2, 4, 1, 0}, {3, 4, 1, 0}, {0, 4, 1, 1}}},
  };
  const int tops[3] = {400, 600, 1000};
  for (const Case& c : cases) {
    CLocMgrTimeSign& m = page.m_mgrTimeSign;
    m.Clear();
    search.finds.clear();
    for (const Add& a : c.driver) m.Add(a.startNew, a.stave, Box(a.x, tops[a.stave]), a.num, a.den);
    for (const Find& f : c.finds)
      search.finds[f.stave].push_back({ToVarnokRect(Box(f.x, tops[f.stave])), f.num, f.den});
    page.SetTimeSignRecognizer(&search);
    page.RecognizeTimeSignAndRemoveCollidingStems();
    ASSERT_EQ(int(c.kept.size()), m.GetSize()) << c.name;
    for (int i = 0; i < m.GetSize(); ++i) {
      const Data* r = m.Get(i);
      EXPECT_EQ(c.kept[size_t(i)][0], r->numerator) << c.name << " " << i;
      EXPECT_EQ(c.kept[size_t(i)][1], r->denominator) << c.name << " " << i;
      EXPECT_EQ(c.kept[size_t(i)][2], int(r->occurrences.size())) << c.name << " " << i;
      EXPECT_EQ(c.kept[size_t(i)][3] != 0, r->IsFullyRecognizedByVarnok()) << c.name << " " << i;
    }
  }
}

// Stems found inside a sign go before beams and noteheads are looked for;
// the others stay.
TEST_F(TimeSigns, StemsInsideASignGo) {
  page.m_mgrTimeSign.Add(1, 0, Box(300, 400), 3, 4);
  page.m_mgrTimeSign.Add(0, 1, Box(300, 600), 3, 4);
  for (int s = 0; s < 2; ++s) {
    CLocStave& stave = *page.GetLocStave(s);
    const int top = s == 0 ? 400 : 600;
    for (int x : {700, 310, 250}) {  // right to left
      CLocStem stem(&page, true);
      stem.m_rcStem = CRect(x, top - 30, x + 2, top + 40);
      stem.m_rcFull = stem.m_rcStem;
      stave.InsertStem(stave.GetStemCount(), stem);
    }
  }
  page.RecognizeTimeSignAndRemoveCollidingStems();
  for (int s = 0; s < 2; ++s) {
    const CLocStave& stave = *static_cast<const CLocPage&>(page).GetLocStave(s);
    ASSERT_EQ(2, stave.GetStemCount()) << s;
    EXPECT_EQ(700, stave.GetLocStem(0).m_rcStem.left) << s;
    EXPECT_EQ(250, stave.GetLocStem(1).m_rcStem.left) << s;
  }
}

// Numbers and symbols go into the bar of their system at their place; the
// rightmost sign of a system touching the stave's right end is a
// cautionary sign and stays out.
TEST_F(TimeSigns, SignsGoIntoTheirSystemsExceptAtTheLinesEnd) {
  CLocMgrTimeSign& m = page.m_mgrTimeSign;
  m.Add(1, 0, Box(300, 400), 3, 4);
  m.Add(0, 1, Box(300, 600), 3, 4);
  m.Add(1, 0, Box(2170, 400), 6, 8);  // at the right end of the first line
  m.Add(1, 2, Box(300, 1000), 0, 2);  // cut time
  m.Add(1, 2, Box(1200, 1000), 0, 4);  // common time inside the line
  CRect bar(800, 1000, 803, 1080);       // a barline at page x 1000
  page.m_mgrBarline.Add(2, bar, false, 1);
  ASSERT_EQ(4, m.GetSize());  // the 3/4 of both staves is one record
  EXPECT_TRUE(m.IsTimeSignatureAtEndOfSystem(1));
  EXPECT_FALSE(m.IsTimeSignatureAtEndOfSystem(0));
  EXPECT_FALSE(m.IsTimeSignatureAtEndOfSystem(3));  // rightmost, but clear of the end
  page.InsertToEMF(*creator, 0);
  EXPECT_EQ((std::vector<std::pair<int, int>>{{3, 4}}), Signs(0));
  // Symbol signs hold their denominator as the numerator, 0 below.
  EXPECT_EQ((std::vector<std::pair<int, int>>{{2, 0}, {4, 0}}), Signs(1));
}

// Through the stage sequence: the installed search runs on every page and
// what it found is erased from the page image; other ink stays.
TEST(TimeSignStages, TheSearchRunsAndItsSignsAreErased) {
  ScriptedSearch found;
  found.finds[0] = {{varnok::Rect(600, 395, 24, 90), 3, 4}};
  InstallPageNotation();
  InstallTimeSignRecognizer(&found);
  auto routines = std::make_unique<CRecogRoutines>();
  CRecogRoutines::SetPageNotationMaker(nullptr);
  InstallTimeSignRecognizer(nullptr);
  auto* notation = static_cast<CPageNotation*>(routines->GetPageNotation());
  ASSERT_NE(nullptr, notation);
  EXPECT_EQ(&found, notation->GetLocPage().GetTimeSignRecognizer());
  RecordPage p;
  for (int k = 0; k < 5; ++k) p.ink.Fill(200, 400 + 20 * k, 1800, 403 + 20 * k);
  p.ink.Fill(605, 405, 620, 418);   // the sign's ink in the top space
  p.ink.Fill(1005, 405, 1020, 418);  // other ink
  routines->m_page = {uint16_t(p.kW), uint16_t(p.kH), uint16_t((p.kW + 31) / 32 * 4),
                      uint32_t((p.kW + 31) / 32 * 4 * p.kH), 0};
  routines->SetResolution(300);
  ASSERT_EQ(1, routines->FileConvert(p.ink.bits.data()));
  ASSERT_EQ(1, routines->m_pageDescr->staveCount);
  p.Finish();
  BarlineRow bars[kMaxStaves] = {};
  CProgressInterface progress{nullptr, nullptr, false};
  EXPECT_EQ(1, routines->RecognizePageNotation(routines->m_pageDescr, bars, &p.info, &progress));
  EXPECT_FALSE(p.InkAt(610, 410));
  EXPECT_TRUE(p.InkAt(1010, 410));
}
