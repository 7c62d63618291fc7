// Arcs and grace notes put into a page score: an arc is first offered as a
// tie between the noteheads at its ends and only then as a slur, an arc
// enclosed between two ties only as a tie; grace-note groups without stem
// or note insert nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "operations/CScoreIdGenerator.h"
#include "operations/IScoreDocument.h"
#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/IRecognitionHost.h"
#include "recognition/localizers/CLocArches.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/tests/PageScoreFixture.h"
#include "recognition/localizers/CLocOttava.h"
#include "recognition/localizers/CLocStem.h"
#include "score-model/elements/CAll8ChunkData.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CSlurChunkData.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTieChunkData.h"
#include "score-model/elements/CTupletChunkData.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"

namespace {

// One system of one stave from x 200 to 2200, top line at 400, lines 20
// apart (bottom line 480, pitch 128); chords of noteheads 30 x 20 at x 600
// and 1000.
struct ArcInsertion : ::testing::Test {
  ArcInsertion() : cuts(descr), page(&routines.m_rle, &cuts, &routines) {
    doc.m_pScore = &score;
    score.CreateScoreEmpty(&doc);
    creator = std::make_unique<CLocScoreCreator>(&score, nullptr);
    creator->m_pHost = &host;
    DescribeFiveLineStaves(pd, {400});
    BeginPageScore(*creator, pd);
    routines.m_page.width = 2400;
    routines.m_page.height = 3300;
    page.SetStaveParams(0, &pd.stave[0], &routines.m_page, 30, 32, 0);
    creator->SetCurrentSystem(0, 0);
    creator->SetCurrentStave(0, 0);
    for (int x : {600, 1000}) {
      creator->InsertStemWithVEToCurrentStaff(0, x + 16, QVF_QUARTER, 0, true, nullptr);
      for (int step : {128, 132, 136}) {
        const int y = 480 - (step - 128) * 10;
        notes[x == 600 ? 0 : 1][(step - 128) / 4] =
            creator->InsertNoteToCurrentStem(0, step, 0, 0, CRect(x - 15, y - 10, x + 15, y + 10));
      }
    }
  }
  CArcheInfo Arc(CPoint start, CPoint end, int orientation, int kind) {
    CArcheInfo a = page.GetArches().MakeArc();
    const int mid = (start.x + end.x) / 2;
    a.m_rect = orientation ? CRect(mid - 20, start.y + 10, mid + 20, start.y + 14)
                           : CRect(mid - 20, start.y - 14, mid + 20, start.y - 10);
    a.m_start = start;
    a.m_end = end;
    a.m_orientation = orientation;
    a.m_kind = kind;
    a.CalculateBigRect();
    return a;
  }
  int Count(unsigned long type) const {
    int n = 0;
    for (CLongChunkData* d : creator->GetStaffForCurrentPos(0)->GetLongChunks()) n += d->GetType() == type;
    return n;
  }

  PageScoreDocument doc;
  CScore score;
  FirstButtonHost host;
  std::unique_ptr<CLocScoreCreator> creator;
  PageDescr pd;
  CRecogRoutines routines;
  PageDescr* descr = nullptr;
  CStaffCuts cuts;
  CLocPage page;
  CNoteChunk* notes[2][3] = {};  // bottom line, middle line, top line
};

TEST_F(ArcInsertion, TiesFirstThenSlurs) {
  CLocArches& arcs = page.GetArches();
  // A tie below the bottom notes, traced as a slur (its ends differ a little).
  arcs.AddArc(Arc({620, 495}, {985, 492}, 1, CArcheInfo::kSlur));
  // A slur far above the stave: no note at either end.
  arcs.AddArc(Arc({650, 250}, {950, 200}, 0, CArcheInfo::kSlur));
  page.InsertToEMF(*creator, 0);
  EXPECT_EQ(CArcheInfo::kTie, arcs.GetArc(0).m_kind);
  EXPECT_EQ(1, arcs.GetArc(0).m_inserted);
  ASSERT_NE(nullptr, notes[0][0]->GetTie(1));
  EXPECT_EQ(notes[1][0], notes[0][0]->GetTie(1)->GetSecondNote());
  EXPECT_TRUE(notes[0][0]->GetTie(1)->IsBelow());
  EXPECT_EQ(CArcheInfo::kSlur, arcs.GetArc(1).m_kind);
  EXPECT_EQ(1, arcs.GetArc(1).m_inserted);
  EXPECT_EQ(1, Count(CTieChunkData::kType));
  EXPECT_EQ(1, Count(CSlurChunkData::kType));
}

TEST_F(ArcInsertion, AnArcBetweenTwoTiesIsOnlyATie) {
  CLocArches& arcs = page.GetArches();
  arcs.AddArc(Arc({620, 375}, {985, 375}, 0, CArcheInfo::kTie));  // above the top notes
  arcs.AddArc(Arc({620, 495}, {985, 495}, 1, CArcheInfo::kTie));  // below the bottom notes
  // Between them, its ends too far apart in height for a tie: no tie, and
  // no slur.
  arcs.AddArc(Arc({700, 460}, {900, 390}, 0, CArcheInfo::kSlur));
  page.InsertToEMF(*creator, 0);
  EXPECT_EQ(1, arcs.GetArc(0).m_inserted);
  EXPECT_EQ(1, arcs.GetArc(1).m_inserted);
  EXPECT_EQ(0, arcs.GetArc(2).m_inserted);
  EXPECT_EQ(2, Count(CTieChunkData::kType));
  EXPECT_EQ(0, Count(CSlurChunkData::kType));
  // Alone, the same arc becomes a slur.
  arcs.Clear();
  arcs.AddArc(Arc({700, 460}, {900, 390}, 0, CArcheInfo::kSlur));
  page.InsertToEMF(*creator, 0);
  EXPECT_EQ(1, arcs.GetArc(0).m_inserted);
  EXPECT_EQ(1, Count(CSlurChunkData::kType));
}

TEST_F(ArcInsertion, GraceGroupsWithoutNotesInsertNothing) {
  CLocMgrGraceNotes& m = page.m_mgrGraceNotes;
  const size_t before = creator->GetVesFromCurrentStaff(0).size();
  m.InsertSymbolToEMF(0, *creator, 0);  // an empty list
  CRect r(1400, 420, 1420, 440);
  CLocMgrGraceNotes::TLocMgrGraceNoteData* group = m.Add(0, r);
  ASSERT_NE(nullptr, group);
  m.InsertSymbolToEMF(0, *creator, 0);  // no stem
  group->stems.emplace_back();
  m.InsertSymbolToEMF(0, *creator, 0);  // a stem without note
  m.InsertSymbolToEMF(1, *creator, 0);  // outside the list
  m.InsertSymbolToEMF(-1, *creator, 0);
  EXPECT_EQ(before, creator->GetVesFromCurrentStaff(0).size());
  group->stems.front().AddNote(CRect(1400, 430, 1412, 438), 133);
  m.InsertSymbolToEMF(0, *creator, 0);
  ASSERT_EQ(before + 1, creator->GetVesFromCurrentStaff(0).size());
}

// Tuplets go in after the arcs: only complete ones of a known source, each
// once; a bracket under the notes lower than half a stave gets the other
// placement of its number.
TEST_F(ArcInsertion, ValidTupletsAreEnteredOnTheirStave) {
  CLocArches& arcs = page.GetArches();
  auto tuplet = [&](CRect left, CRect right, int source, int direction, int number) {
    CTuplet t(nullptr, &page);
    if (!left.IsRectEmpty()) t.SetLeftRect(left);
    if (!right.IsRectEmpty()) t.SetRightRect(right);
    t.SetSource(CTuplet::RecognitionSource(source));
    t.SetDirection(direction);
    t.SetNumber(number);
    arcs.AddTuplet(t);
  };
  const CRect none(0, 0, 0, 0);
  tuplet(CRect(580, 340, 760, 352), CRect(840, 340, 1020, 352), 1, -1, 3);  // over the notes
  tuplet(CRect(580, 340, 760, 352), CRect(840, 340, 1020, 352), 1, -1, 3);  // its duplicate
  tuplet(CRect(580, 520, 760, 530), none, 1, 1, 3);                         // half a bracket
  tuplet(CRect(580, 340, 760, 352), CRect(840, 340, 1020, 352), 3, 1, 5);   // no source
  page.InsertToEMF(*creator, 0);
  ASSERT_EQ(1, Count(CTupletChunkData::kType));
  arcs.Clear();
  // A beam number under the notes, its rectangle 10 rows high: turned
  // upside down by half the stave height.
  tuplet(CRect(580, 520, 760, 530), CRect(840, 520, 1020, 530), 2, 1, 6);
  page.InsertToEMF(*creator, 0);
  ASSERT_EQ(2, Count(CTupletChunkData::kType));
  int placed = 0;
  for (CLongChunkData* d : creator->GetStaffForCurrentPos(0)->GetLongChunks())
    if (auto* t = dynamic_cast<CTupletChunkData*>(d); t && t->GetParam(TUPLET_LEFT_HEIGHT) == 142604800) ++placed;
  EXPECT_EQ(1, placed);
}

// An 8 whose number lies on an octave line is the line's mark: the tuplet
// is not entered, while the same 8 elsewhere is.
TEST_F(ArcInsertion, AnEightOnAnOctaveLineIsNotEntered) {
  for (bool onLine : {true, false}) {
    SCOPED_TRACE(onLine ? "on an octave line" : "elsewhere");
    CTuplet t(nullptr, &page);
    t.SetLeftRect(CRect(580, 340, 760, 352));
    t.SetRightRect(CRect(840, 340, 1020, 352));
    t.SetSource(CTuplet::kBracket);
    t.SetDirection(-1);
    t.SetNumber(8);
    t.SetNumberRect(CRect(790, 330, 804, 350));
    page.GetOttava().GetLines().clear();
    if (onLine) {
      CLocAll8 line;
      line.rect = CRect(780, 325, 1400, 352);
      page.GetOttava().GetLines().push_back(line);
    }
    const int before = Count(CTupletChunkData::kType);
    t.InsertToEMF(*creator, 0);
    EXPECT_EQ(Count(CTupletChunkData::kType) - before, onLine ? 0 : 1);
  }
}

}  // namespace

TEST_F(ArcInsertion, EndingsMultiMeasureRestsAndOctaveLines) {
  for (bool guitar : {false, true}) {
    SCOPED_TRACE(guitar ? "guitar-chord text at the ending" : "plain");
    PageScoreDocument d;
    CScore s;
    d.m_pScore = &s;
    s.CreateScoreEmpty(&d);
    CLocScoreCreator c(&s, nullptr);
    c.m_pHost = &host;
    BeginPageScore(c, pd);
    c.SetStaveWithNumber(0, 0);
    c.InsertBarlineToCurrentSystem(0, 1200, -1);
    CSystem* second = c.LineStarts()[0]->GetNextSystem();
    ASSERT_NE(nullptr, second);
    CEnding e;
    e.m_rect = CRect(1210, 300, 1900, 330);
    e.m_begins = e.m_ends = true;
    e.m_numbers = 0x02;
    page.GetArches().AddEnding(e);
    if (guitar) {
      CRect frame(1500, 290, 1600, 340);
      page.m_mgrGuitar.Add(0, frame);
    }
    page.m_mgrMultiMeasureRests.Add(0, CRect(1400, 420, 1600, 460), 7);
    CLocAll8 octave;
    octave.rect = CRect(600, 300, 1500, 330);
    page.GetOttava().GetLines().push_back(octave);
    page.InsertToEMF(c, 0);
    EXPECT_EQ(guitar ? 0u : 2u, second->GetBarline(true)->GetAltRepeatNum());
    EXPECT_EQ(!guitar, bool(second->GetBarline(false)->GetAltRepeatEnd()));
    EXPECT_EQ(7, second->GetMultiRest());
    int octaves = 0;
    for (CLongChunkData* l : c.GetStaffForCurrentPos(0)->GetLongChunks()) octaves += l->GetType() == CAll8ChunkData::kType;
    EXPECT_EQ(1, octaves);
    page.Clear();
  }
}
