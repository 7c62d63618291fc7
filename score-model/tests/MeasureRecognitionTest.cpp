// The measure's post-recognition share: events the page showed at one x
// join under the hidden tolerance setting, and the noteheads that recognised
// arcs end on are found, shared out between arcs that want the same note.
#include <gtest/gtest.h>

#include <vector>

#include "score-model/elements/CLyricSyllabe.h"
#include "score-model/elements/IRecognisedArc.h"
#include "score-model/tests/NotationTestSupport.h"
#include "services/CGProperties.h"
#include "services/IPropertiesOwner.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// An arc as the recognition hands it over.
class TestArc : public IRecognisedArc {
 public:
  TestArc(CPoint start, CPoint end, int orientation) : m_Start(start), m_End(end), m_nOrientation(orientation) {}
  CPoint GetStartPoint() const override { return m_Start; }
  CPoint GetEndPoint() const override { return m_End; }
  int GetOrientation() const override { return m_nOrientation; }

 private:
  CPoint m_Start, m_End;
  int m_nOrientation;
};

// A note whose head the page showed in the rectangle.
CNoteChunk* Head(NotationBench& n, CStemChunk* stem, int step, const CRect& rect) {
  CNoteChunk* note = n.AddNote(stem, step);
  note->SetRecogRect(CRecogRect(0, rect));
  return note;
}

// The head (100, 100)-(110, 108): ten wide, eight high, centre (105, 104).
TEST(RecognisedTies, AnArcEndPassesNearItsHeadOnTheSideFacingTheArc) {
  struct Case {
    const char* what;
    CPoint point;
    bool atStart;
    int orientation;
    int distance;  // -1: the head does not pass
  } cases[] = {
      {"a start just after the head", {115, 104}, true, 0, 100},
      {"a start three widths before it", {70, 104}, true, 0, 35 * 35},
      {"a start further before it", {69, 104}, true, 0, -1},
      {"an end three widths after it", {140, 104}, false, 0, 35 * 35},
      {"an end further after it", {141, 104}, false, 0, -1},
      {"an arc above: the outer step counts double", {115, 91}, true, 0, 100 + 26 * 26},
      {"an arc above: past its band above", {115, 90}, true, 0, -1},
      {"an arc above: past its band below", {115, 113}, true, 0, -1},
      {"an arc below: the outer step counts double", {115, 117}, true, 1, 100 + 26 * 26},
      {"an arc below: past its band above", {115, 95}, true, 1, -1},
      {"too far from the centre", {200, 104}, true, 0, -1},
  };
  NotationBench n;
  CStemChunk* stem = n.Chord(0, 8000, QVF_QUARTER, {});
  CNoteChunk* note = Head(n, stem, 0x8004, CRect(100, 100, 110, 108));
  CNoteChunk* unseen = n.AddNote(stem, 0x8008);
  for (const Case& c : cases) {
    const TestArc arc(c.atStart ? c.point : CPoint(0, 0), c.atStart ? CPoint(0, 0) : c.point, c.orientation);
    int distance = -1;
    EXPECT_EQ(c.distance >= 0, note->Recog_IsNoteHeadForTie(arc, c.atStart, distance)) << c.what;
    if (c.distance >= 0) {
      EXPECT_EQ(c.distance, distance) << c.what;
    }
  }
  int distance = 0;
  EXPECT_FALSE(unseen->Recog_IsNoteHeadForTie(TestArc({115, 104}, {0, 0}, 0), true, distance))
      << "a note recognition did not place";
}

TEST(RecognisedTies, TwoArcsWantingOneHeadShareTheChordInTheCheaperPairing) {
  NotationBench n;
  CStemChunk* stem = n.Chord(0, 8000, QVF_QUARTER, {});
  CNoteChunk* lower = Head(n, stem, 0x8000, CRect(100, 116, 110, 124));
  CNoteChunk* upper = Head(n, stem, 0x8004, CRect(100, 100, 110, 108));
  // Both start nearest the upper head: a at 97 (to the lower 657), b at 117
  // (to the lower 481). a on the upper and b on the lower cost 578, the
  // other way round 774.
  const TestArc a({114, 108}, {300, 108}, 0);
  const TestArc b({114, 110}, {300, 110}, 0);
  const std::vector<const IRecognisedArc*> all{&a, &b};
  CMeasure* measure = n.Measure(0);
  int distance = 0;
  EXPECT_EQ(upper, measure->Recog_FindNoteHeadForTie(b, true, false, distance, nullptr)) << "alone";
  EXPECT_EQ(117, distance);
  EXPECT_EQ(upper, measure->Recog_FindNoteHeadForTie(a, true, true, distance, &all));
  EXPECT_EQ(97, distance);
  EXPECT_EQ(lower, measure->Recog_FindNoteHeadForTie(b, true, true, distance, &all));
  EXPECT_EQ(481, distance);

  // A third arc wanting the upper head too: with two competitors it stands.
  const TestArc c({113, 108}, {300, 108}, 0);
  const std::vector<const IRecognisedArc*> three{&a, &b, &c};
  EXPECT_EQ(upper, measure->Recog_FindNoteHeadForTie(b, true, true, distance, &three));
}

TEST(RecognisedTies, TheNeighbouringMeasuresOfferTheirHeadsWhenAsked) {
  NotationBench n;
  CNoteChunk* here = Head(n, n.Chord(0, 8000, QVF_QUARTER, {}), 0x8004, CRect(100, 100, 110, 108));
  CNoteChunk* next = Head(n, n.Chord(1, 8000, QVF_QUARTER, {}), 0x8004, CRect(130, 100, 140, 108));
  const TestArc arc({0, 104}, {133, 104}, 0);
  int distance = 0;
  EXPECT_EQ(here, n.Measure(0)->Recog_FindNoteHeadForTie(arc, false, false, distance, nullptr));
  EXPECT_EQ(28 * 28, distance);
  EXPECT_EQ(next, n.Measure(0)->Recog_FindNoteHeadForTie(arc, false, true, distance, nullptr));
  EXPECT_EQ(2 * 2, distance);
  EXPECT_EQ(nullptr, n.Measure(2)->Recog_FindNoteHeadForTie(arc, false, false, distance, nullptr));
}

class RecognisedJoining : public ::testing::Test {
 protected:
  void TearDown() override { g_Properties.SetOwner(nullptr); }
};

// Three events whose heads the page showed at x 100-110, 108-118 (they
// overlap) and 119-129 (a gap of one after the joined pair); heads are ten
// wide, so the tolerance is the setting's share of ten.
TEST_F(RecognisedJoining, TheSettingChoosesHowCloseEventsMustStandToJoin) {
  struct Case {
    int setting;
    int events;
  } cases[] = {{-1, 3}, {0, 2}, {1, 1}, {5, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    IPropertiesOwner application;
    application.InitializeHiddenProperties(false);
    application.CreateItem_int(525, false, c.setting);
    g_Properties.SetOwner(&application);
    NotationBench n;
    CStemChunk* stems[3] = {};
    const int lefts[3] = {100, 108, 119};
    for (int i = 0; i < 3; ++i) {
      stems[i] = n.Chord(0, 4000 + 8000 * i, QVF_QUARTER, {});
      Head(n, stems[i], 0x8000 + 2 * i, CRect(lefts[i], 100, lefts[i] + 10, 108));
    }
    stems[0]->GetVerticalEvent()->SetLyricLineDirect(CLyricSyllabe("Glo", '-', 0), 0);
    stems[1]->GetVerticalEvent()->SetLyricLineDirect(CLyricSyllabe("ria", ' ', 0), 0);
    n.Measure(0)->PostRecogRecalculation(nullptr);
    EXPECT_EQ(c.events, n.Measure(0)->GetNumVEs());
    if (c.setting >= 0) {
      CVerticalEventChunk* first = stems[0]->GetVerticalEvent();
      EXPECT_EQ(first, stems[1]->GetVerticalEvent());
      EXPECT_STREQ("Gloria", first->GetLyric(0).GetText().GetString());
      EXPECT_EQ(' ', first->GetLyric(0).GetSeparator());
    }
    g_Properties.SetOwner(nullptr);
  }
}

TEST_F(RecognisedJoining, GraceEventsAndStavesOfMoreThanFiveLinesStayApart) {
  NotationBench n;
  CStemChunk* main = n.Chord(0, 4000, QVF_QUARTER, {});
  Head(n, main, 0x8000, CRect(100, 100, 110, 108));
  CStemChunk* grace = n.Chord(0, 8000, QVF_EIGHTH, {});
  Head(n, grace, 0x8002, CRect(100, 100, 110, 108));
  grace->GetVerticalEvent()->SetGraceDirect(true);
  n.Measure(0)->PostRecogJoinVEs(100, nullptr);
  EXPECT_EQ(2, n.Measure(0)->GetNumVEs());

  CStemChunk* other = n.Chord(1, 4000, QVF_QUARTER, {});
  Head(n, other, 0x8000, CRect(100, 100, 110, 108));
  Head(n, n.Chord(1, 8000, QVF_QUARTER, {}), 0x8002, CRect(100, 100, 110, 108));
  n.Measure(1)->SetFavouriteMeasureParamDirect(MEASURE_NUM_LINES, 6);
  n.Measure(1)->PostRecogJoinVEs(100, nullptr);
  EXPECT_EQ(2, n.Measure(1)->GetNumVEs());
  n.Measure(1)->SetFavouriteMeasureParamDirect(MEASURE_NUM_LINES, 5);
  n.Measure(1)->PostRecogJoinVEs(100, nullptr);
  EXPECT_EQ(1, n.Measure(1)->GetNumVEs());
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
