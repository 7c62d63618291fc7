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
#include "varnok/Environment.h"
#include "varnok/TrainedNets.h"
#include "varnok/Varnok.h"
#include "varnok/tests/VarnokTestUtil.h"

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
// else the wholly network-read record (but not a common or cut time against
// numbers) or the one seen on more staves.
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
      // The semicircle network's guess does not outrank two numbers read.
      {"a network cut time over a driver 12/8 loses", {{1, 0, 300, 12, 8}}, {{0, 302, 0, 2}}, {{12, 8, 1, 0}}},
      {"a network cut time over a driver common time wins", {{1, 0, 300, 0, 4}}, {{0, 302, 0, 2}}, {{0, 2, 1, 1}}},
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

// A sign the library gives by its box alone joins its system's record when
// it overlaps it enough, has its values and is not one of its occurrences
// again; otherwise it starts a record on the system's first stave.
TEST_F(TimeSigns, ALibrarySignByItsBoxJoinsItsSystemsRecord) {
  struct Case {
    const char* name;
    int top, x, num, den;
    int records, firstOccurrences, newStave;  // newStave -1: none started
  } cases[] = {
      {"the second stave's 3/4 joins", 600, 308, 3, 4, 1, 2, -1},
      {"less than 600 per mille of the columns starts a record", 600, 313, 3, 4, 2, 1, 0},
      {"other values start a record", 600, 300, 6, 8, 2, 1, 0},
      {"the record's own occurrence again starts a record", 400, 304, 3, 4, 2, 1, 0},
      {"the other system's sign starts a record there", 1000, 300, 3, 4, 2, 1, 2},
  };
  for (const Case& c : cases) {
    CLocMgrTimeSign& m = page.m_mgrTimeSign;
    m.Clear();
    m.Add(1, 0, Box(300, 400), 3, 4);
    m.Add(ToVarnokRect(Box(c.x, c.top)), c.num, c.den);
    ASSERT_EQ(c.records, m.GetSize()) << c.name;
    EXPECT_EQ(c.firstOccurrences, int(m.Get(0)->occurrences.size())) << c.name;
    if (c.records == 2) {
      EXPECT_EQ(c.newStave, m.Get(1)->stave) << c.name;
      EXPECT_TRUE(m.Get(1)->IsFullyRecognizedByVarnok()) << c.name;
    } else {
      EXPECT_TRUE(m.Get(0)->occurrences.back().second) << c.name;  // read by the networks
    }
  }
}

// The box of a sign in an area of the page image: the ink off the staff
// lines; empty when a stem stands in it (one the stem search found reaching
// out of the stave, or a stroke it did not), or when a record holds it.
TEST_F(TimeSigns, TheBestBoxOfASignInAnArea) {
  for (int s = 0; s < 3; ++s) pd.stave[s].w[StaveDescr::kLineThickness] = 3;
  std::vector<varnok::Box> ink;
  for (int top : {400, 600, 1000})
    for (int k = 0; k < 5; ++k) ink.push_back({200, top + 20 * k - 1, 2000, 3});
  ink.push_back({600, 404, 18, 30});   // a sign's ink: top digit
  ink.push_back({602, 444, 16, 32});   // and bottom digit
  ink.push_back({900, 404, 18, 70});   // a sign with a stem found through it
  ink.push_back({1300, 404, 18, 70});  // a sign beside a stroke the search missed
  ink.push_back({1330, 385, 3, 96});
  auto image = varnok::pageWith(2400, 3300, std::initializer_list<varnok::Box>{});
  for (const varnok::Box& b : ink) image->fillRect(b.x, b.y, b.w, b.h, 0x000000);
  varnok::Varnok facade;
  facade.setSourceImage(image);
  page.SetVarnok(&facade);
  CLocStave& stave = *page.GetLocStave(0);
  CLocStem stem(&page, true);
  stem.m_rcStem = CRect(910, 370, 913, 470);  // 30 above the top line
  stem.m_rcFull = stem.m_rcStem;
  stave.InsertStem(0, stem);

  CLocMgrTimeSign& m = page.m_mgrTimeSign;
  struct Case {
    const char* name;
    CRect area, best;
  } cases[] = {
      {"the digits' ink", CRect(570, 380, 660, 500), CRect(600, 404, 618, 476)},
      {"no ink off the lines", CRect(1500, 380, 1600, 500), CRect(0, 0, 0, 0)},
      {"a found stem reaching out", CRect(870, 380, 960, 500), CRect(0, 0, 0, 0)},
      {"a stroke from above the stave", CRect(1280, 380, 1360, 500), CRect(0, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    const CRect got = m.FindBestRect(0, c.area);
    EXPECT_TRUE(c.best.IsRectEmpty() ? bool(got.IsRectEmpty()) : bool(got.EqualRect(c.best))) << c.name;
  }
  // The found stem is no ink of the image: the boundaries hold the sign.
  EXPECT_TRUE(m.FindBoundaries(0, CRect(870, 380, 960, 500)).EqualRect(CRect(900, 404, 918, 474)));
  EXPECT_FALSE(m.AntiStemTest(0, CRect(900, 404, 918, 474)));
  EXPECT_TRUE(m.AntiStemTest(0, CRect(600, 404, 618, 476)));
  EXPECT_TRUE(m.AntiStemTest2(0, CRect(600, 404, 618, 476)));
  EXPECT_FALSE(m.AntiStemTest2(0, CRect(1300, 404, 1340, 476)));
  // A record over the sign holds it already.
  m.Add(1, 0, CRect(598, 400, 620, 480), 3, 4);
  EXPECT_TRUE(m.IsAlreadyRecognized(CRect(600, 404, 618, 476)));
  EXPECT_TRUE(m.FindBestRect(0, CRect(570, 380, 660, 500)).IsRectEmpty());
  page.SetVarnok(nullptr);
}

// The halves of a box either side of the middle line read by the library's
// text-symbol network, the digit network reading what that one does not.
TEST_F(TimeSigns, NumeratorAndDenominatorReadByTheNetworks) {
  const varnok::Environment* before = varnok::Environment::get();
  const std::string previous = before ? before->getResourcesDir() : std::string();
  varnok::ScopedFolder folder;
  // The text-symbol network always reads 3, the digit network always 4.
  varnok::writeNet(folder.path(), "all", varnok::AllNet::N, varnok::biasNet(varnok::AllNet::N, 55));
  varnok::writeNet(folder.path(), "digitRecognitionNet", varnok::NetDigits::N,
                   varnok::biasNet(varnok::NetDigits::N, 4));
  varnok::Environment::init(folder.path() + "/");
  auto image = varnok::pageWith(2400, 3300, {{600, 404, 18, 70}});
  varnok::Varnok facade;
  facade.setSourceImage(image);
  facade.loadNets();
  page.SetVarnok(&facade);
  const CRect box(598, 400, 620, 480);
  CLocMgrTimeSign& m = page.m_mgrTimeSign;
  EXPECT_TRUE(m.RecognizeNumeratorAndDenominator(box, 0, 3, 3));
  EXPECT_TRUE(m.RecognizeNumeratorAndDenominator(box, 0, 3, 4));
  EXPECT_TRUE(m.RecognizeNumeratorAndDenominator(box, 0, 4, 4));
  EXPECT_FALSE(m.RecognizeNumeratorAndDenominator(box, 0, 6, 8));
  EXPECT_FALSE(m.RecognizeNumeratorAndDenominator(box, 0, 12, 4));  // one digit a half
  EXPECT_FALSE(m.RecognizeNumeratorAndDenominator(CRect(598, 400, 620, 430), 0, 3, 4));  // above the middle
  page.SetVarnok(nullptr);
  if (!previous.empty()) varnok::Environment::init(previous);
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
