// Rests: widths, extents and commands by note value, the staff a base pitch
// names, hit-test rectangles (whole rests, fermatas, tablature staves),
// removal through the fermata or of the whole rest with undo, dragging,
// pasting, drawing, and the record in a saved score.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "score-drawing/CScoreDC.h"
#include "score-model/atoms/COpClefIns.h"
#include "score-model/atoms/COpRestBasePitch.h"
#include "score-model/atoms/COpStemIns.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CEditShapePoint.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/ILaidOutStaff.h"
#include "score-model/structure/CPasteAssociationsMap.h"
#include "score-model/tests/NotationTestSupport.h"
#include "score-model/tests/ScoreTestSupport.h"
#include "services/CGProperties.h"
#include "services/IPropertiesOwner.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Records what a rest draws, in a few words per call.
class RestDC : public CScoreDC {
 public:
  // The flags are kept and the other two arguments dropped. Each call appends one string, so a
  // test can compare the whole list and thereby check the order of the calls as well as their
  // content.
  void SetDefaultColor(unsigned long flags, int, unsigned long) override { calls.push_back("color " + std::to_string(flags)); }
  void RestoreColor(int) override { calls.push_back("restore"); }
  void DrawRest(int x, int duration, int pitch) override {
    calls.push_back("rest x" + std::to_string(x) + " code " + std::to_string(duration) + " at " + Hex(pitch));
  }
  void DrawTabulatureRest(int x, int duration, int dots, bool above) override {
    calls.push_back("tab rest x" + std::to_string(x) + " code " + std::to_string(duration) + " dots " +
                    std::to_string(dots) + (above ? " above" : " below"));
  }
  // Just the first pitch is written down. With a count of zero the array is not read at all and
  // "-" takes its place.
  void DrawStemDots(int x, int dots, int count, const int* pitches) override {
    calls.push_back("dots x" + std::to_string(x) + " " + std::to_string(dots) + " at " +
                    (count > 0 ? Hex(pitches[0]) : std::string("-")));
  }
  // The char is promoted to int by std::to_string, so the kind shows up as a number and not as a
  // character.
  void DrawStemArticulation(int x, int upper, int lower, const signed char*, char fermata) override {
    calls.push_back("fermata x" + std::to_string(x) + " " + Hex(upper) + ".." + Hex(lower) + " kind " +
                    std::to_string(fermata));
  }
  // Upper-case digits without a prefix, so 0x88004 reads "88004" in the expected strings. Sixteen
  // chars leave ample room for the eight digits of a 32-bit int and the terminator.
  static std::string Hex(int v) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", v);
    return text;
  }
  // Grows over successive Draw calls, so a test clears it before the next drawing it wants to look
  // at alone.
  std::vector<std::string> calls;
};

// The staff that Rects() ties the rectangles to. Its removal callbacks do nothing because it keeps
// no list of rectangles or points; the pools of the fixture hold them.
class LaidStaff : public ILaidOutStaff {
 public:
  void RemoveRect(int) override {}
  void RemoveEditShapePoint(int) override {}
  int GetLineDistance() const override { return 200; }
};

class Rests : public ::testing::Test {
 protected:
  CVerticalEventChunk* Event(int pos) { return n.AddEvent(0, pos); }
  // The voice is set before the rest goes into the event. No CScoreOperator takes part here, so
  // tests that count undo steps read the starting length after this setup. EXPECT is used because
  // the fatal ASSERT form needs a function returning void.
  CRestChunk* Rest(CVerticalEventChunk* event, QVF_DURATION d, int voice = -1) {
    auto* rest = new CRestChunk(n.NewID(), d, 0);
    rest->SetVoice(voice);
    EXPECT_TRUE(rest->InsertSelfToVE(event));
    return rest;
  }
  // The rest's rectangles at unit 800 (u = 900) with the event at x 0.
  std::vector<CStaffRect*> Rects(CRestChunk* rest) {
    std::list<int> indices;
    // The call hands back pool indices, not rectangles. Tests rely on their order: the rest's own
    // rectangle comes first and the fermata's, if there is one, second.
    rest->CalculateChunkRectangles(&pool, -1, 800, 0, indices, 0);
    std::vector<CStaffRect*> out;
    for (int i : indices) {
      pool.GetAt(i)->SetStaff(&staff);
      out.push_back(pool.GetAt(i));
    }
    return out;
  }
  // Gives three bars six lines, but puts the tablature clef into bar 0 alone, where the tests that
  // call this have their rests. A failing ASSERT leaves just this helper; the calling test would
  // go on.
  void MakeTablature() {
    for (int bar = 0; bar < 3; ++bar) n.Measure(bar)->AutoSetupNumLines(6);
    COpClefIns::DoIt(n.Measure(0), 0, n.NewID());
    n.Measure(0)->GetBeginingClef()->SetClefTypeDirect(CLEF_TABLATURE);
    ASSERT_TRUE(n.Measure(0)->IsTabulatureMeasure());
  }

  // The pools outlive the score, whose chunks give their items back.
  CRectManager<CStaffRect> pool;
  CRectManager<CEditShapePoint> points;
  LaidStaff staff;
  // Must stay the last member: members are destroyed in reverse order of declaration, so the score
  // goes first, while the pools its chunks return items to still exist.
  NotationBench n;
};

TEST_F(Rests, WidthExtentAndCommandFollowTheNoteValue) {
  // Extents in the table are pitch steps relative to this base. The shift by 8 turns steps into
  // vertical units of 256, so the quarter's 3 up and 2 down mean 768 above and 512 below the base.
  const int b = REST_DEFAULT_BASE_PITCH;
  struct Case {
    int code, width, up, down;
    unsigned int command;
  } const cases[] = {
      {1, 6, 2, -2, 16422}, {2, 8, 2, 0, 16423},   {3, 8, 2, 0, 16424},   {4, 4, 3, -2, 16425},
      {5, 4, 2, -2, 16426}, {6, 4, 2, -3, 16427},  {7, 6, 4, -3, 16428},  {8, 6, 4, -3, 16429},
      {9, 6, 4, -5, 16430}, {10, 2, 2, -2, 16403}, {12, 2, 2, -2, 16403},
  };
  // For codes 1 to 9 the command is 16421 plus the code, so the quarter, code 4, gives 16425.
  // Codes 10 and 12 fall outside that run and share 16403.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    CRestChunk rest(1, static_cast<QVF_DURATION>(c.code), 0);
    EXPECT_EQ(rest.GetWidth(), c.width);
    EXPECT_EQ(rest.CalculateRightSize(), c.width);
    EXPECT_EQ(rest.GetUpEnd(false), (b + c.up) << 8);
    EXPECT_EQ(rest.GetDownEnd(true), (b + c.down) << 8);
    EXPECT_EQ(rest.GetMainCommand(nullptr), c.command);
    // High and low pitch are both the base itself, however far the symbol reaches beyond it.
    EXPECT_EQ(rest.GetHiPitch(), b);
    EXPECT_EQ(rest.GetLoPitch(), b);
  }
}

TEST_F(Rests, TheBasePitchNamesTheStaffTheRestStandsOn) {
  CRestChunk rest(1, QVF_QUARTER, 0);
  // The three pitches share their low 16 bits, 0x8004, and differ above them: 0x8 is the rest's
  // own staff, 0x20 the one above and 0x1 the one below. Exactly one of the three answers is true
  // for each.
  struct Case {
    int pitch;
    bool up, down, own;
  } const cases[] = {{0x88004, false, false, true}, {0x208004, true, false, false}, {0x18004, false, true, false}};
  for (const Case& c : cases) {
    rest.SetBasePitchDirect(c.pitch);
    EXPECT_EQ(rest.IsVisitingUp(), c.up) << std::hex << c.pitch;
    EXPECT_EQ(rest.IsVisitingDown(), c.down) << std::hex << c.pitch;
    EXPECT_EQ(rest.IsNotVisiting(), c.own) << std::hex << c.pitch;
  }
  // A rest takes no beam, notes, tremolo or velocity.
  EXPECT_FALSE(rest.SetBeam(reinterpret_cast<CBeamChunkData*>(&rest)));
  // The pointer just offered is not null but is no beam either, just the rest's own address, so it
  // must be refused without being followed or kept.
  EXPECT_FALSE(rest.HasBeam());
  EXPECT_EQ(rest.GetBeam(), nullptr);
  EXPECT_FALSE(rest.HasVelocity());
  EXPECT_EQ(rest.CreateNote(2), nullptr);
}

TEST_F(Rests, AWholeRestAloneInItsEventStandsOneUnitFurtherLeft) {
  CRestChunk* alone = Rest(Event(0), QVF_WHOLE);
  CVerticalEventChunk* shared = Event(8192);
  CRestChunk* beside = Rest(shared, QVF_WHOLE);
  // This second rest is what makes the event shared; without it both whole rests would be alone
  // and their offsets equal.
  Rest(shared, QVF_QUARTER);
  const int aloneX = alone->GetVerticalEvent()->GetCurrentPos();
  const int besideX = beside->GetVerticalEvent()->GetCurrentPos();
  const std::vector<CStaffRect*> a = Rects(alone), b = Rects(beside);
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  // The events stand at different places, so each one's position is taken off before the left
  // edges are compared. The remaining difference is one unit, 900.
  EXPECT_EQ(a[0]->GetRect().left - aloneX, b[0]->GetRect().left - besideX - 900);
  // A width of 8 counts quarters of the unit: 8 * 900 / 4 = 1800.
  EXPECT_EQ(b[0]->GetRect().Width(), 8 * 900 / 4);
  // Larger y lies higher, so top holds the smaller value. A whole rest reaches 0 steps down and 2
  // up, hence the base for top and base + 2 for bottom.
  EXPECT_EQ(b[0]->GetRect().top, REST_DEFAULT_BASE_PITCH << 8);
  EXPECT_EQ(b[0]->GetRect().bottom, (REST_DEFAULT_BASE_PITCH + 2) << 8);
}

TEST_F(Rests, AFermataGetsItsOwnRectangleAboveOrBelow) {
  CRestChunk* rest = Rest(Event(0), QVF_QUARTER);
  const int up = rest->GetUpEnd(false), down = rest->GetDownEnd(false);
  // Both fermata rectangles are 1024 high and leave a gap of 512, two pitch steps, to the rest.
  // The negative value goes above and the positive one below.
  struct Case {
    int fermata;
    unsigned long flag;
    int top, bottom;
  } const cases[] = {{-1, CRestChunk::kFermataAboveRect, up + 512, up + 1536},
                     {2, CRestChunk::kFermataBelowRect, down - 1536, down - 512}};
  for (const Case& c : cases) {
    rest->SetFermataDirect(c.fermata);
    const std::vector<CStaffRect*> rects = Rects(rest);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[1]->GetFlags(), c.flag);
    EXPECT_EQ(rects[1]->GetRect().top, c.top);
    EXPECT_EQ(rects[1]->GetRect().bottom, c.bottom);
    // The same rest answers with a different command depending on which rectangle is asked about:
    // the fermata's own, or the one of the quarter value.
    EXPECT_EQ(rest->GetMainCommand(rects[1]), 16439u);
    EXPECT_EQ(rest->GetMainCommand(rects[0]), 16425u);
  }
}

TEST_F(Rests, RemovingThroughTheFermataKeepsTheRest) {
  CRestChunk* rest = Rest(Event(0), QVF_HALF);
  rest->SetFermataDirect(static_cast<unsigned char>(-1));
  const std::vector<CStaffRect*> rects = Rects(rest);
  ASSERT_EQ(rects.size(), 2u);
  // Read after the setup, so that the difference below counts the removal alone.
  const int actions = n.bench.m_Undo.GetUndoStackLength();
  // The rectangle passed in decides what goes: with the fermata's, the rest stays in its event and
  // just the mark is cleared.
  EXPECT_TRUE(rest->Remove(&n.bench.m_Operator, rects[1]));
  EXPECT_EQ(rest->GetFermata(), 0);
  EXPECT_EQ(n.bench.m_Undo.GetUndoStackLength(), actions + 1);
  ASSERT_TRUE(n.bench.m_Undo.Undo());
  // The cast reads the stored byte as signed, so 0xFF compares equal to -1 whatever the signedness
  // of the getter's type.
  EXPECT_EQ(static_cast<signed char>(rest->GetFermata()), -1);
}

TEST_F(Rests, RemovingARestAndUndoingRestoresEveryField) {
  CVerticalEventChunk* event = Event(0);
  CRestChunk* rest = Rest(event, QVF_EIGHTH);
  // Noted before the removal, because afterwards the rest is looked up in its event by identifier
  // and not through the old pointer.
  const unsigned int id = rest->GetID();
  rest->SetNumDotsDirect(2);
  rest->SetFermataDirect(1);
  rest->SetFermataValueDirect(80);
  rest->SetHiddenDirect(true);
  rest->SetBasePitchDirect(0x88006);
  n.bench.ExpectRoundTrip("removal", [&](CScoreOperator& op) { EXPECT_TRUE(rest->Remove(&op)); });
  // After the last redo the rest is gone; undo brings it back whole.
  EXPECT_EQ(event->FindSubChunkByID(id), nullptr);
  ASSERT_TRUE(n.bench.m_Undo.Undo());
  auto* back = dynamic_cast<CRestChunk*>(event->FindSubChunkByID(id));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetNumDots(), 2);
  EXPECT_EQ(back->GetBasePitch(), 0x88006);
  EXPECT_TRUE(back->IsHidden());
  EXPECT_EQ(back->GetFermataValue(), 80);
}

TEST_F(Rests, DraggingJoinsIntoOneUndoableStep) {
  CRestChunk* rest = Rest(Event(0), QVF_QUARTER);
  const std::vector<CStaffRect*> rects = Rects(rest);
  std::list<int> indices;
  rest->CreateEditShapePoints(&points, indices, rects[0]);
  ASSERT_EQ(indices.size(), 1u);
  CEditShapePoint* point = points.GetAt(indices.front());
  EXPECT_EQ(point->GetKind(), CRestChunk::kBasePitchPoint);
  EXPECT_EQ(point->GetY(), REST_DEFAULT_BASE_PITCH << 8);
  // The handle sits midway between the left and right edges of the rest's rectangle, at the height
  // of the base pitch.
  EXPECT_EQ(point->GetX(), (rects[0]->GetRect().left + rects[0]->GetRect().right) / 2);
  const int actions = n.bench.m_Undo.GetUndoStackLength();
  // Both moves run inside one Do. The y value becomes a pitch by dropping its low 8 bits, so
  // 0x8800800 gives 0x88008.
  n.bench.Do([&](CScoreOperator& op) {
    rest->RealizeMoveTo(point, 0, 0x8800600, &op);
    rest->RealizeMoveTo(point, 0, 0x8800800, &op);
  });
  EXPECT_EQ(rest->GetBasePitch(), 0x88008);
  EXPECT_EQ(n.bench.m_Undo.GetUndoStackLength(), actions + 1);
  // One undo must go back past both moves to the default pitch; stopping at 0x88006 would mean the
  // moves had not joined.
  ASSERT_TRUE(n.bench.m_Undo.Undo());
  EXPECT_EQ(rest->GetBasePitch(), REST_DEFAULT_BASE_PITCH);
  // A tablature staff gives a rest no point.
  MakeTablature();
  // Emptied first, or the index of the earlier point would still be in the list and the check
  // below would fail.
  indices.clear();
  rest->CreateEditShapePoints(&points, indices, rects[0]);
  EXPECT_TRUE(indices.empty());
}

TEST_F(Rests, CommandsThatApplyToARest) {
  CRestChunk rest(1, QVF_QUARTER, 0);
  // With tools 0x10 the quarter refuses 16425, the value it already has, and takes 16426. With
  // 0x40 the dot and fermata commands are refused while the rest has neither. Command 0 is refused
  // under 0x10 but accepted once bit 0x10000 is added.
  struct Case {
    int tools;
    unsigned int command;
    unsigned long flags;
    bool expected;
  } const cases[] = {
      {0, 12345, 1, true},         {0x10, 16425, 0, false},    {0x10, 16426, 0, true},  {0x10, 16432, 0, true},
      {0x10, 16439, 0, true},      {0x10, 16561, 0, true},     {0x40, 16432, 0, false}, {0x40, 0, 0, true},
      {0x40, 16439, 0, false},     {0x400, 99, 0, true},       {0x10010, 0, 0, true},   {0x10, 0, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(rest.IsOperationRealizable(nullptr, c.tools, c.command, c.flags), c.expected)
        << c.tools << " " << c.command;
  rest.SetNumDotsDirect(2);
  // The sub-command follows the number of dots as 16431 plus the count: 16433 for two, 16432 for
  // one.
  EXPECT_EQ(rest.GetSubCommand1(nullptr), 16433u);
  rest.SetNumDotsDirect(1);
  EXPECT_EQ(rest.GetSubCommand1(nullptr), 16432u);
  // The rest now has one dot, and 0x40 accepts even the command of two dots; in the table, without
  // any dot, it refused 16432.
  EXPECT_TRUE(rest.IsOperationRealizable(nullptr, 0x40, 16433, 0));
}

TEST_F(Rests, DrawingOnAStaffAndOnTablature) {
  CRestChunk* rest = Rest(Event(0), QVF_QUARTER, 0);
  rest->SetNumDotsDirect(1);
  rest->SetFermataDirect(static_cast<unsigned char>(-1));
  std::vector<CStaffRect*> rects = Rects(rest);
  RestDC dc;
  const int left = rects[0]->GetRect().left, right = rects[0]->GetRect().right;
  // The rest's own rectangle draws everything, fermata included. The dot goes one pitch step above
  // the rest, 88005 against 88004, and the fermata is centred between the edges. The colour is set
  // first and restored last.
  rest->Draw(&dc, rects[0], DRAW_ON_STAFF, true);
  EXPECT_EQ(dc.calls, (std::vector<std::string>{
                          "color 8", "rest x" + std::to_string(left) + " code 4 at 88004",
                          "dots x" + std::to_string(right + 100) + " 1 at 88005",
                          "fermata x" + std::to_string((left + right) / 2) + " 88009..87FFE kind -1", "restore"}));
  // The fermata's own rectangle draws nothing.
  dc.calls.clear();
  rest->Draw(&dc, rects[1], DRAW_ON_STAFF, true);
  EXPECT_TRUE(dc.calls.empty());

  MakeTablature();
  // The rectangles are worked out again because the tablature staff gives the rest another place;
  // the earlier ones still describe the ordinary staff.
  rects = Rects(rest);
  // Voice 0 stands above the six strings: the rectangle reaches five steps
  // over the top line.
  EXPECT_EQ(rects[0]->GetRect().bottom, (0x8000000 | ((32767 + 10) << 8)) + 1280);
  // Six lines span ten fields, two for each gap, starting at 32767. The edges come to 0x87FFF00
  // and 0x8800E00, a height of 3840: ten steps of staff plus the five above it.
  EXPECT_EQ(rects[0]->GetRect().top, 0x8000000 | (32767 << 8));
  dc.calls.clear();
  rest->Draw(&dc, rects[0], DRAW_ON_STAFF, true);
  // On tablature the dots travel as an argument of the one rest call, and the fermata set earlier
  // gives no call of its own.
  EXPECT_EQ(dc.calls, (std::vector<std::string>{"color 24", "tab rest x" + std::to_string(rects[0]->GetRect().left) +
                                                                 " code 4 dots 1 above",
                                                "restore"}));
  // Off the staff being drawn it is left out, unless the preference shows
  // tablature symbols in full.
  dc.calls.clear();
  rest->Draw(&dc, rects[0], 0, true);
  EXPECT_TRUE(dc.calls.empty());
  IPropertiesOwner application;
  application.InitializeProperties(false);
  application.CreateItem_bool(72, false, true);
  application.SetPropertyValue_bool(72, true);
  g_Properties.SetOwner(&application);
  rest->Draw(&dc, rects[0], 0, true);
  // The owner is a local object, so the global must let go of it before the test ends. No ASSERT
  // stands between setting and clearing, so this line is reached even when a check fails.
  g_Properties.SetOwner(nullptr);
  EXPECT_EQ(dc.calls.size(), 3u);
  EXPECT_EQ(dc.calls.front(), "color 0");
}

TEST_F(Rests, CreatePasteAndTheAtomsRoundTrip) {
  CVerticalEventChunk* event = Event(0);
  CVerticalEventChunk* target = Event(16384);
  CRestChunk* rest = nullptr;
  n.bench.Do([&](CScoreOperator& op) { rest = CRestChunk::Create(&op, event, 1, QVF_HALF); });
  ASSERT_NE(rest, nullptr);
  EXPECT_EQ(event->GetStem(1), rest);
  rest->SetNumDotsDirect(1);
  rest->SetFermataDirect(2);
  rest->SetBasePitchDirect(0x208002);
  CPasteAssociationsMap map;
  // The copy goes to voice 2 although the original is in voice 1: the voice passed in decides,
  // while value, dots, fermata and base pitch come from the original.
  n.bench.Do([&](CScoreOperator& op) { rest->PasteCopyOfSelfToVerticalEventChunk(target, 2, &op, &map, nullptr); });
  auto* copy = dynamic_cast<CRestChunk*>(target->GetStem(2));
  ASSERT_NE(copy, nullptr);
  // The map leads from the original's identifier to its copy.
  EXPECT_EQ(map.find(rest->GetID()), copy);
  EXPECT_EQ(copy->GetDuration(), QVF_HALF);
  EXPECT_EQ(copy->GetNumDots(), 1);
  EXPECT_EQ(copy->GetFermata(), 2);
  EXPECT_EQ(copy->GetBasePitch(), 0x208002);
  // Uses voice 3, since voice 2 of the target is already taken by the first copy, and a map of its
  // own so that no earlier association plays a part.
  n.bench.ExpectRoundTrip("paste", [&](CScoreOperator& op) {
    CPasteAssociationsMap again;
    rest->PasteCopyOfSelfToVerticalEventChunk(target, 3, &op, &again, nullptr);
  });
  n.bench.ExpectAtomRoundTrip("rest insertion",
                              [&] { return new COpStemIns(event, 3, CRestChunk::kType, QVF_EIGHTH, n.NewID()); });
  n.bench.ExpectAtomRoundTrip("base pitch", [&] { return new COpRestBasePitch(rest, 0x88001); });
  n.bench.ExpectRoundTrip("mass pitch change", [&](CScoreOperator& op) { rest->MassPitchChange(&op, 3, 0); });
}

TEST_F(Rests, ARestReloadsByteForByteAndSeedsTheStreamFuzzer) {
  CRestChunk* rest = Rest(Event(0), QVF_SIXTEENTH);
  rest->SetNumDotsDirect(1);
  rest->SetFermataDirect(static_cast<unsigned char>(-1));
  rest->SetBasePitchDirect(0x18003);
  Rest(Event(16384), QVF_WHOLE);
  EditTestDocument doc;
  CScore loaded;
  // The document has to know the score it is to load into before the reload starts.
  doc.m_pScore = &loaded;
  ExpectReloadsByteForByte(n.bench.m_Score, loaded, doc);
  CMeasure* measure = loaded.GetPart(0)->GetSystemManager()->GetSystemRef(0)->GetMeasureRef(0);
  auto* event = static_cast<CVerticalEventChunk*>(measure->GetFirstChunk(CVerticalEventChunk::kType));
  ASSERT_NE(event, nullptr);
  auto* back = dynamic_cast<CRestChunk*>(event->GetStem(0));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetBasePitch(), 0x18003);
  EXPECT_EQ(back->GetDuration(), QVF_SIXTEENTH);
  // The pitch 0x18003 names the staff below, so this shows that the rest's link to another staff
  // survives the file.
  EXPECT_TRUE(back->IsVisitingDown());
  ReloadedScore copy(ScoreFileBytes(n.bench.m_Score));
  ASSERT_TRUE(copy.ok);
  // The seed is saved from a score that has itself been loaded, not from the one built by hand.
  const std::vector<char> seed = ScoreFileBytes(copy.score);
  // Binary mode keeps the bytes as they are on platforms that translate line ends. The temporary
  // stream closes the file at the end of the statement.
  std::ofstream(std::string(ORKENNA_BINARY_DIR) + "/qvf-seed-rests.qvf", std::ios::binary)
      .write(seed.data(), static_cast<std::streamsize>(seed.size()));
}

TEST_F(Rests, InsertionsAtAFractionOfTheBar) {
  CMeasure* m = n.Measure(0);
  const unsigned int width = m->GetTimeWidth();
  // A length of 128 is a quarter, so 128 + 64 + 32 is a quarter with two dots and 1024 a breve. A
  // length of 3 still yields a quarter without dots.
  struct Case {
    double fraction;
    int length, voice;
    QVF_DURATION duration;
    int dots;
  } const cases[] = {{0.0, 128, 0, QVF_QUARTER, 0}, {0.25, 128 + 64 + 32, 1, QVF_QUARTER, 2},
                     {0.5, 3, 0, QVF_QUARTER, 0},   {0.75, 1024, 2, QVF_BREVE, 0}};
  for (const Case& c : cases) {
    // Reset for each case, so that an insertion that fails cannot pass on the rest of the case
    // before.
    CRestChunk* rest = nullptr;
    n.bench.Do([&](CScoreOperator& op) { rest = m->InsertRestAtPercentPos(&op, c.fraction, c.length, c.voice); });
    ASSERT_NE(rest, nullptr) << c.fraction;
    EXPECT_EQ(rest->GetDuration(), c.duration);
    EXPECT_EQ(rest->GetNumDots(), c.dots);
    EXPECT_EQ(rest->GetVoice(), c.voice);
    // A bar is divided into 32768 logical positions, so the fraction 0.25 lands at 8192.
    EXPECT_EQ(rest->GetVerticalEvent()->GetLogicalPos(), static_cast<int>(c.fraction * 32768));
  }
  // The event at the time is found again; a taken place refuses.
  CRestChunk* second = nullptr;
  n.bench.Do([&](CScoreOperator& op) { second = m->InsertRestAtPercentPos(&op, 0.25, 256, 0); });
  ASSERT_NE(second, nullptr);
  // Finding the double-dotted rest of voice 1 in the new rest's event shows that the existing
  // event was used and no second one made at the same time.
  EXPECT_EQ(second->GetVerticalEvent()->GetStem(1)->GetNumDots(), 2);
  n.bench.Do([&](CScoreOperator& op) { EXPECT_EQ(m->InsertRestAtPercentPos(&op, 0.25, 256, 0), nullptr); });
  // One event for each of the four fractions; neither the added rest at 0.25 nor the refused one
  // made another.
  EXPECT_EQ(m->GetNumVEs(), 4);
  // A note joins a stem of its value and dots in the voice; another value
  // there refuses it.
  CMeasure* empty = n.Measure(1);
  CNoteBaseChunk* a = nullptr;
  CNoteBaseChunk* b = nullptr;
  n.bench.Do([&](CScoreOperator& op) {
    a = empty->InsertNoteAtPercentPos(&op, 60, 0.0, 256, 0);
    b = empty->InsertNoteAtPercentPos(&op, 64, 0.0, 256, 0);
    // The voice already holds a half-note stem at this time, so a quarter is turned away and no
    // event is added for it.
    EXPECT_EQ(empty->InsertNoteAtPercentPos(&op, 67, 0.0, 128, 0), nullptr);
  });
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->GetParent(), b->GetParent());
  EXPECT_EQ(a->GetParent()->GetDuration(), QVF_HALF);
  EXPECT_EQ(empty->GetNumVEs(), 1);
  // Bar 0 keeps its time width through the insertions, including the breve placed at three
  // quarters of the bar.
  EXPECT_EQ(width, m->GetTimeWidth());
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
