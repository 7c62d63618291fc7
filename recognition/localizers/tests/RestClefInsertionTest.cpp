// Clefs and rests leaving the page model for the page score: a clef at the
// measure's start or as a change inside it; a rest with its duration, the
// augmentation dots right of it and a fermata over or under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/localizers/CLocMgr.h"
#include "recognition/localizers/tests/PageScoreFixture.h"
#include "recognition/localizers/tests/SymbolPage.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CSystem.h"
#include "varnok/Environment.h"
#include "varnok/Varnok.h"
#include "varnok/tests/BiasedLibrary.h"
#include "varnok/tests/VarnokTestUtil.h"

namespace {

// The page model's score: its staves as the score creator's page.
struct PageScore {
  explicit PageScore(PageDescr& pd) {
    doc.m_pScore = &score;
    score.CreateScoreEmpty(&doc);
    creator = std::make_unique<CLocScoreCreator>(&score, nullptr);
    creator->m_pHost = &host;
    BeginPageScore(*creator, pd);
  }
  // Every chunk of the kind in the bars of line n (a line of one stave).
  template <class T>
  std::vector<T*> Chunks(int n) const {
    std::vector<T*> out;
    const std::vector<CSystem*>& lines = creator->LineStarts();
    CSystem* stop = size_t(n + 1) < lines.size() ? lines[size_t(n + 1)] : nullptr;
    for (CSystem* bar = lines[size_t(n)]; bar && bar != stop; bar = bar->GetNextSystem())
      for (CMeasureChunk* c : bar->GetMeasureRef(0)->GetChunks())
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
  }
  // The duration chunks of stave n's vertical events.
  std::vector<CDurationChunk*> Events(int n) {
    creator->SetStaveWithNumber(0, n);
    std::vector<CDurationChunk*> out;
    for (CVerticalEventChunk* ve : creator->GetVesFromCurrentStaff(0))
      if (CDurationChunk* d = ve->GetStem(0)) out.push_back(d);
    return out;
  }
  PageScoreDocument doc;
  CScore score;
  FirstButtonHost host;
  std::unique_ptr<CLocScoreCreator> creator;
};

// Two staves of one system each; the clefs found at their starts and a
// change inside the first stave's measure go in through the page's
// insertion, where the clef manager follows the key signatures.
TEST(ClefInsertion, StaveStartClefsAndAChangeInsideTheMeasure) {
  PageDescr pd;
  DescribeFiveLineStaves(pd, {400, 1000});
  PageScore s(pd);
  CRecogRoutines routines;
  routines.m_page.width = 2400;
  routines.m_page.height = 3300;
  PageDescr* descr = nullptr;
  CStaffCuts cuts(descr);
  CLocPage page(&routines.m_rle, &cuts, &routines);
  for (int i = 0; i < 2; ++i) page.SetStaveParams(i, &pd.stave[i], &routines.m_page, 30, 32, 0);
  CRect treble(210, 370, 250, 500), bass(210, 1000, 250, 1070), change(1200, 400, 1230, 460);
  page.m_mgrClef.Add(0, change, CLEF_BASS | 128);
  page.m_mgrClef.Add(1, bass, CLEF_BASS);
  page.m_mgrClef.Add(0, treble, CLEF_TREBLE);
  page.InsertToEMF(*s.creator, 0);

  const std::vector<CClefChunk*> first = s.Chunks<CClefChunk>(0), second = s.Chunks<CClefChunk>(1);
  ASSERT_EQ(2u, first.size());
  ASSERT_EQ(1u, second.size());
  // Right to left within a stave: the change first.
  std::vector<std::pair<int, bool>> kinds;
  for (CClefChunk* c : first) kinds.emplace_back(c->GetClefType(), c->GetLogicalPos() > 0);
  std::sort(kinds.begin(), kinds.end());
  EXPECT_EQ((std::vector<std::pair<int, bool>>{{CLEF_TREBLE, false}, {CLEF_BASS, true}}), kinds);
  EXPECT_EQ(CLEF_BASS, second[0]->GetClefType());
  EXPECT_EQ(0, second[0]->GetLogicalPos());
}

// A stave of line distance 32 with its lines drawn (t = 4), a rest block
// in it and, per case, dots right of it and a fermata over or under it.
struct RestPage : SymbolPage {
  RestPage() : SymbolPage(32, 160), score(*descr) {}
  // The rest: a block of 0.75 d by 2 d from the second line's row.
  CRect Rest(int x) {
    Ink(x, Y(1), x + 24, Y(3));
    return TakeBox();
  }
  // A dot of 11 pixels centred in the second space.
  void Dot(int x) { Ink(x, Y(1) + 11, x + 11, Y(1) + 22), TakeBox(); }
  // Half a ring round (cx, cy), radii 13 to 18, and its dot of 7 pixels.
  void Fermata(int cx, int cy, bool up) {
    for (int y = cy - 18; y <= cy + 18; ++y)
      for (int x = cx - 18; x <= cx + 18; ++x) {
        const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        if ((up ? y <= cy : y >= cy) && d2 >= 169 && d2 <= 324) image.Fill(x, y, x + 1, y + 1);
      }
    image.Fill(cx - 3, up ? cy - 7 : cy + 1, cx + 4, up ? cy : cy + 8);
  }
  PageScore score;
};

TEST(RestInsertion, DurationDotsAndFermata) {
  // A stand-in dot network that confirms every candidate.
  varnok::BiasedLibrary dots("dotNet", 2, 0, varnok::pageWith(640, 600, {}));
  varnok::Varnok& facade = dots.facade;

  struct Case {
    const char* what;
    int duration;
    std::vector<int> dots;  // dot columns from the rest's right edge
    int fermata;            // drawn: -1 over, 1 under, 0 none
    bool network;           // the dot network is there
    bool buffers;           // the stave's trace buffers are installed
    int wantDots;
  };
  const Case cases[] = {
      {"a quarter rest alone", 4, {}, 0, true, true, 0},
      {"a half rest keeps its duration", 3, {}, 0, true, true, 0},
      {"two dots confirmed one after the other", 5, {10, 30}, 0, true, true, 2},
      {"without the network one dot is seen beside the rest", 5, {10, 30}, 0, false, true, 1},
      {"a dot beyond 1.5 d is no dot", 4, {52}, 0, false, true, 0},
      {"a fermata over the rest", 4, {}, -1, true, true, 0},
      {"a fermata under the rest", 4, {}, 1, true, true, 0},
      {"without trace buffers: the dot beside, no fermata", 4, {10}, -1, true, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RestPage p;
    const CRect rest = p.Rest(300);
    for (int x : c.dots) p.Dot(rest.right + x);
    if (c.fermata) p.Fermata(312, c.fermata < 0 ? p.Y(0) - 6 : p.Y(4) + 6, c.fermata < 0);
    p.Load();
    if (!c.buffers) p.params().SetTrBufs(nullptr, 0);
    p.rr.m_facade = c.network ? &facade : nullptr;
    p.page.m_mgrRest.Add(0, rest, c.duration, varnok::Rest4);
    p.page.m_mgrRest.InsertToEMF(*p.score.creator, 0);
    p.rr.m_facade = nullptr;

    const std::vector<CDurationChunk*> events = p.score.Events(0);
    ASSERT_EQ(1u, events.size());
    ASSERT_NE(nullptr, dynamic_cast<CRestChunk*>(events[0]));
    EXPECT_EQ(c.duration, events[0]->GetDuration());
    EXPECT_EQ(c.wantDots, events[0]->GetNumDots());
    const int fermata = c.buffers ? c.fermata : 0;
    EXPECT_EQ(fermata & 0xFF, events[0]->GetFermata());
    // The fermata found is the record's: a mark inside it is the rest's.
    const CRect& kept = p.page.m_mgrRest.Get(0)->fermata;
    EXPECT_EQ(fermata != 0, !kept.IsRectEmpty());
    if (fermata) {
      EXPECT_TRUE(fermata < 0 ? kept.bottom <= p.Y(0) : kept.top >= p.Y(4)) << kept.top << " " << kept.bottom;
      CRect inside(kept.left + 1, kept.top + 1, kept.right - 1, kept.bottom - 1);
      EXPECT_TRUE(p.page.m_mgrRest.IsFermata(inside));
    }
  }
}

}  // namespace
