// The spanners' pieces as a loaded staff builds them: the measures that take
// them keep the chunk order, the events' time positions, the time lengths
// and the error flags that the load has always given them, for tuplets
// (whose notes take their ratio while the staff finishes), grace events,
// several voices, bars that do not fill their time on every staff and
// pieces that share their position with spanner markers; the loaded
// events hold the clefs and accidentals that a full set-up of the key
// signatures and clefs gives them; and the loaded spanners have the shapes
// that laying them all out again gives them.
#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "score-model/elements/CBeamChunk.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CSlurChunkData.h"
#include "score-model/elements/CTieChunkData.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/elements/CTupletChunkData.h"
#include "score-model/tests/NotationTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Per measure of each staff: its chunks' type codes in list order, each
// event's time position, the time length and the error flag.
std::string Fingerprint(CSystemManager* grid) {
  std::string out;
  for (int s = 0; s < grid->GetNumOfStaffs(); ++s) {
    CStaff* staff = grid->GetStaffRef(s);
    for (int m = 0; m < staff->GetNumOfMeasures(); ++m) {
      const CMeasure* measure = staff->GetMeasure(m);
      out += "[" + std::to_string(s) + "." + std::to_string(m);
      for (const CMeasureChunk* chunk : measure->GetChunks()) {
        const unsigned long type = chunk->GetType();
        out += ' ';
        for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((type >> shift) & 0xFF);
        if (type == CVerticalEventChunk::kType)
          out += "@" + std::to_string(static_cast<const CVerticalEventChunk*>(chunk)->GetTimePos());
      }
      out += " len " + std::to_string(measure->GetTimeLength()) + (measure->IsError() ? " error]" : "]");
    }
  }
  return out;
}

// Per event of each staff: the clef it names and the accidentals in force
// before and after it.
struct EventContext {
  const CClefChunk* clef;
  CAccidentalModifiers before, after;
  bool operator==(const EventContext& other) const {
    return clef == other.clef && before == other.before && after == other.after;
  }
};

std::vector<EventContext> EventContexts(CSystemManager* grid) {
  std::vector<EventContext> out;
  for (int s = 0; s < grid->GetNumOfStaffs(); ++s) {
    CStaff* staff = grid->GetStaffRef(s);
    for (int m = 0; m < staff->GetNumOfMeasures(); ++m)
      for (CMeasureChunk* chunk : staff->GetMeasure(m)->GetChunks())
        if (chunk->GetType() == CVerticalEventChunk::kType) {
          auto* event = static_cast<CVerticalEventChunk*>(chunk);
          out.push_back({event->GetOwnClef(), event->GetAccidentalsBefore(), event->GetAccidentalsAfter()});
        }
  }
  return out;
}

// A score of two staves and three bars, built directly, and the fingerprint
// of its reload.
class TwoStaves {
 public:
  TwoStaves() {
    n.bench.Grid()->InsertNewStaff(n.NewID(), STAFF_TYPE(0), 1);
    n.bench.Grid()->CreateMissingMeasures(1);
  }
  CMeasure* M(int staff, int bar) { return n.bench.Grid()->GetSystemRef(bar)->GetMeasureRef(staff); }
  CVerticalEventChunk* Event(int staff, int bar, int pos) {
    auto* event = new CVerticalEventChunk(n.NewID());
    event->SetLogicalPos(pos);
    event->InsertSelfToMeasure(M(staff, bar));
    return event;
  }
  CStemChunk* Chord(int staff, int bar, int pos, QVF_DURATION duration, int step = 0x8004) {
    return n.AddStem(Event(staff, bar, pos), duration, {step});
  }
  void Beam(std::initializer_list<CStemChunk*> stems) {
    CStaff* staff = (*stems.begin())->GetParentMeasure()->GetStaff();
    CBeamChunkData* beam = CBeamChunkData::CreateBeam(nullptr, staff);
    for (CStemChunk* stem : stems) beam->AssociateDirect(stem);
  }
  void Slur(int staff, int bar1, int pos1, int bar2, int pos2) {
    n.bench.Do([&](CScoreOperator& op) { CSlurChunkData::Create(&op, M(staff, bar1), pos1, M(staff, bar2), pos2); });
  }
  void Tie(CStemChunk* from, CStemChunk* to) {
    auto* tie = new CTieChunkData(n.NewID());
    tie->InsertSelf(from->GetParentMeasure()->GetStaff());
    tie->AssociateDirect(from->GetNotes().GetList().front());
    tie->AssociateDirect(to->GetNotes().GetList().front());
    tie->CheckMeasures();
  }
  void Tuplet(int bar, int pos1, int pos2) {
    CTupletChunkData* tuplet = nullptr;
    n.bench.Do([&](CScoreOperator& op) { tuplet = CTupletChunkData::Create(&op, M(0, bar), pos1, M(0, bar), pos2); });
    ASSERT_NE(tuplet, nullptr);
    tuplet->CheckMeasures();
  }
  // Three beamed eighths under a triplet, a quarter and a half.
  void TripletBar(int bar) {
    Beam({Chord(0, bar, 2000, QVF_EIGHTH), Chord(0, bar, 5000, QVF_EIGHTH), Chord(0, bar, 8000, QVF_EIGHTH)});
    Tuplet(bar, 1000, 9000);
    Chord(0, bar, 12000, QVF_QUARTER);
    Chord(0, bar, 18000, QVF_HALF);
  }
  // Four quarters on the staff, the middle two beamed.
  void QuarterBar(int staff, int bar) {
    Chord(staff, bar, 1000, QVF_QUARTER);
    Beam({Chord(staff, bar, 8000, QVF_QUARTER), Chord(staff, bar, 16000, QVF_QUARTER)});
    Chord(staff, bar, 24000, QVF_QUARTER);
  }
  // A key of two sharps from bar 0, a bass clef in the middle of bar 1 and
  // notes with accidentals on both sides of it, on the first staff.
  void KeysAndClefs() {
    n.bench.Do([&](CScoreOperator& op) { M(0, 0)->SetKeySignature(&op, 2, 128, 0); });
    QuarterBar(0, 0);
    n.AddNote(Chord(0, 1, 1000, QVF_QUARTER), 0x8005, ACC_SHARP);
    Chord(0, 1, 8000, QVF_QUARTER, 0x8005);
    auto* clef = new CClefChunk(n.NewID());
    clef->SetClefTypeDirect(CLEF_BASS);
    clef->SetLogicalPos(12000);
    clef->InsertSelfToMeasure(M(0, 1));
    n.AddNote(Chord(0, 1, 16000, QVF_QUARTER), 0x8003, ACC_FLAT);
    Chord(0, 1, 24000, QVF_QUARTER, 0x8003);
    Slur(0, 0, 500, 1, 30000);
  }
  std::string Reloaded() {
    GiveStavesTheirNameChunks(n.bench.m_Score);
    ReloadedScore copy(ScoreFileBytes(n.bench.m_Score));
    EXPECT_TRUE(copy.ok);
    return copy.ok ? Fingerprint(copy.score.GetPart(0)->GetSystemManager()) : "";
  }

  NotationBench n;
};

TEST(SpannerPiecesLoad, MeasuresKeepTheirChunkOrderTimesAndErrorFlags) {
  struct Case {
    const char* name;
    std::function<void(TwoStaves&)> build;
    const char* expected;
  } cases[] = {
      // A tuplet gives its notes their ratio after its own piece went into
      // the bar: the loaded bar has the times an edit of it gives, whether
      // or not a later spanner puts a piece there.
      {"a tuplet last over its bar", [](TwoStaves& t) { t.TripletBar(0); },
       "[0.0 meta tup[ vert@0 vert@14336 vert@28672 tup] vert@43008 vert@86016 bea~ tup~ len 172032][0.1 len 0][0.2 len 0][1.0 meta len 0][1.1 len 0][1.2 len 0]"},
      {"a tuplet with a slur after it", [](TwoStaves& t) {
         t.TripletBar(0);
         t.Slur(0, 0, 1000, 1, 3000);
       },
       "[0.0 meta tup[ slu[ vert@0 vert@14336 vert@28672 tup] vert@43008 vert@86016 bea~ tup~ slu~ len 172032][0.1 slu] slu~ len 0][0.2 len 0][1.0 meta len 0][1.1 len 0][1.2 len 0]"},
      {"a slur with a tuplet after it", [](TwoStaves& t) {
         t.Slur(0, 0, 1000, 1, 3000);
         t.TripletBar(0);
         t.QuarterBar(0, 1);
       },
       "[0.0 meta slu[ tup[ vert@0 vert@14336 vert@28672 tup] vert@43008 vert@86016 slu~ bea~ tup~ len 172032][0.1 vert@0 slu] vert@43008 vert@86016 vert@129024 slu~ bea~ len 172032][0.2 len 0][1.0 meta len 0][1.1 len 0][1.2 len 0]"},
      {"a grace event under a slur", [](TwoStaves& t) {
         t.Chord(0, 0, 1000, QVF_QUARTER);
         CVerticalEventChunk* grace = t.Event(0, 0, 6000);
         grace->SetGraceDirect(true);
         t.n.AddStem(grace, QVF_EIGHTH, {0x8006});
         t.Beam({t.Chord(0, 0, 8000, QVF_QUARTER), t.Chord(0, 0, 16000, QVF_QUARTER)});
         t.Chord(0, 0, 24000, QVF_QUARTER);
         t.Slur(0, 0, 5000, 0, 20000);
       },
       "[0.0 meta vert@0 slu[ vert@35840 vert@43008 vert@86016 slu] vert@129024 bea~ slu~ len 172032][0.1 len 0][0.2 len 0][1.0 meta len 0][1.1 len 0][1.2 len 0]"},
      {"two voices, one short, in an unlocked bar", [](TwoStaves& t) {
         t.n.bench.Grid()->GetSystemRef(0)->SetFavouriteSystemParamDirect(SYSTEM_LOCK_TO_TIME_SIGNATURE, 0);
         t.QuarterBar(1, 0);
         CVerticalEventChunk* first = t.Event(0, 0, 1000);
         t.n.AddStem(first, QVF_HALF, {0x8004});
         t.n.AddStem(first, QVF_QUARTER, {0x8001});
         t.Beam({t.Chord(0, 0, 16000, QVF_QUARTER), t.Chord(0, 0, 24000, QVF_QUARTER)});
         t.Slur(0, 0, 500, 1, 2000);
         t.Slur(1, 0, 500, 0, 30000);
       },
       "[0.0 meta slu[ vert@0 vert@86016 vert@129024 bea~ slu~ len 172032 error][0.1 slu] slu~ len 0][0.2 len 0][1.0 meta slu[ vert@0 vert@43008 vert@86016 vert@129024 slu] bea~ slu~ len 172032 error][1.1 len 0][1.2 len 0]"},
      {"a short bar on the upper staff", [](TwoStaves& t) {
         t.Beam({t.Chord(0, 0, 1000, QVF_QUARTER), t.Chord(0, 0, 8000, QVF_QUARTER)});
         t.QuarterBar(1, 0);
         t.QuarterBar(1, 1);
         t.Slur(1, 0, 500, 1, 30000);
       },
       "[0.0 meta vert@0 vert@43008 bea~ len 86016 error][0.1 len 0][0.2 len 0][1.0 meta slu[ vert@0 vert@43008 vert@86016 vert@129024 bea~ slu~ len 172032 error][1.1 vert@0 vert@43008 vert@86016 vert@129024 slu] bea~ slu~ len 172032][1.2 len 0]"},
      {"pieces where markers stand at the bar's end", [](TwoStaves& t) {
         t.QuarterBar(0, 0);
         t.QuarterBar(0, 1);
         t.Slur(0, 0, 32767, 1, 32767);
         t.Slur(0, 0, 30000, 2, 100);
       },
       "[0.0 meta vert@0 vert@43008 vert@86016 vert@129024 slu[ slu[ bea~ slu~ slu~ len 172032][0.1 vert@0 vert@43008 vert@86016 vert@129024 slu] bea~ slu~ slu~ len 172032][0.2 slu] slu~ len 0][1.0 meta len 0][1.1 len 0][1.2 len 0]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TwoStaves t;
    c.build(t);
    EXPECT_EQ(t.Reloaded(), c.expected);
  }
}

// Each event's time position, staff by staff and bar by bar, and each
// measure's time length after its events.
std::vector<unsigned int> Times(CSystemManager* grid) {
  std::vector<unsigned int> out;
  for (int s = 0; s < grid->GetNumOfStaffs(); ++s) {
    CStaff* staff = grid->GetStaffRef(s);
    for (int m = 0; m < staff->GetNumOfMeasures(); ++m) {
      for (const CMeasureChunk* chunk : staff->GetMeasure(m)->GetChunks())
        if (chunk->GetType() == CVerticalEventChunk::kType)
          out.push_back(static_cast<const CVerticalEventChunk*>(chunk)->GetTimePos());
      out.push_back(staff->GetMeasure(m)->GetTimeLength());
    }
  }
  return out;
}

// A loaded bar under a tuplet has the times the edited bar had, whether the
// tuplet's piece is the last one the bar takes or not.
TEST(SpannerPiecesLoad, ALoadedTupletBarHasTheTimesOfItsEdit) {
  const std::function<void(TwoStaves&)> builds[] = {
      [](TwoStaves& t) { t.TripletBar(0); },
      [](TwoStaves& t) {
        t.Slur(0, 0, 1000, 1, 3000);
        t.TripletBar(0);
      },
  };
  for (const auto& build : builds) {
    TwoStaves t;
    build(t);
    const std::vector<unsigned int> edited = Times(t.n.bench.Grid());
    ASSERT_EQ(edited[1], 14336u);  // the triplet's second eighth
    GiveStavesTheirNameChunks(t.n.bench.m_Score);
    ReloadedScore copy(ScoreFileBytes(t.n.bench.m_Score));
    ASSERT_TRUE(copy.ok);
    EXPECT_EQ(Times(copy.score.GetPart(0)->GetSystemManager()), edited);
  }
}

TEST(SpannerPiecesLoad, EventsKeepTheClefsAndAccidentalsOfAFullSetUp) {
  TwoStaves t;
  t.KeysAndClefs();
  GiveStavesTheirNameChunks(t.n.bench.m_Score);
  ReloadedScore copy(ScoreFileBytes(t.n.bench.m_Score));
  ASSERT_TRUE(copy.ok);
  CSystemManager* grid = copy.score.GetPart(0)->GetSystemManager();
  const std::vector<EventContext> loaded = EventContexts(grid);
  ASSERT_EQ(loaded.size(), 8u);
  EXPECT_NE(loaded[6].clef, nullptr);  // the events after the bass clef name it
  EXPECT_FALSE(loaded[6].after == loaded[6].before);  // the flat holds on in its bar
  for (int s = 0; s < grid->GetNumOfStaffs(); ++s) {
    grid->GetStaffRef(s)->CheckKeySignatures();
    grid->GetStaffRef(s)->RecalculateClefInfo();
  }
  EXPECT_TRUE(EventContexts(grid) == loaded);
}

// The batch's contract, seen through a note whose length changed without a
// set-up: the pieces leave the times alone until another measure's set-up,
// an explicit flush or the batch's end sets the measure up; a paused batch
// and a measure of another staff take their pieces the ordinary way.
TEST(SpannerPiecesLoad, APieceBatchHoldsBackTheTimeSetUpsOfItsStaffsMeasures) {
  TwoStaves t;
  CStemChunk* first = t.Chord(0, 0, 1000, QVF_QUARTER);
  CVerticalEventChunk* second = t.Chord(0, 0, 16000, QVF_QUARTER)->GetVerticalEvent();
  CStemChunk* lower = t.Chord(1, 0, 1000, QVF_QUARTER);
  CVerticalEventChunk* lowerSecond = t.Chord(1, 0, 16000, QVF_QUARTER)->GetVerticalEvent();
  const unsigned int quarter = second->GetTimePos();
  ASSERT_GT(quarter, 0u);
  auto piece = [&](int staff) { (new CSlurChunk(t.n.NewID(), nullptr))->InsertSelfToMeasure(t.M(staff, 0)); };
  {
    CMeasure::CPieceBatch batch(t.n.Staff());
    first->SetDurationDirect(QVF_HALF);
    piece(0);
    EXPECT_EQ(second->GetTimePos(), quarter);
    t.M(0, 1)->SetupTimePositions(false);  // any other set-up comes after the held-back ones
    EXPECT_EQ(second->GetTimePos(), 2 * quarter);

    first->SetDurationDirect(QVF_QUARTER);
    batch.SetPaused(true);
    piece(0);
    EXPECT_EQ(second->GetTimePos(), quarter);
    batch.SetPaused(false);

    lower->SetDurationDirect(QVF_HALF);
    piece(1);
    EXPECT_EQ(lowerSecond->GetTimePos(), 2 * quarter);

    first->SetDurationDirect(QVF_HALF);
    piece(0);
    batch.Flush();
    EXPECT_EQ(second->GetTimePos(), 2 * quarter);

    first->SetDurationDirect(QVF_QUARTER);
    piece(0);
    EXPECT_EQ(second->GetTimePos(), 2 * quarter);
  }
  EXPECT_EQ(second->GetTimePos(), quarter);
  // The pieces stand after every chunk of the bar but those past their
  // position.
  EXPECT_EQ(t.M(0, 0)->GetChunks().back()->GetType(), CSlurChunkData::kPieceType);
}

// A piece just made enters its measure once, with a batch of pieces
// standing and without one. The batch leaves out its search of the list for
// that piece's own insertion alone: the piece offered to its measure again,
// and a chunk the measure holds already, still stand in the list once.
TEST(SpannerPiecesLoad, ANewPieceIsListedOnceAndAChunkOfferedAgainIsNotListedTwice) {
  TwoStaves t;
  t.Chord(0, 0, 1000, QVF_QUARTER);
  CMeasure* measure = t.M(0, 0);
  auto listed = [&](const CMeasureChunk* chunk) {
    return std::count(measure->GetChunks().begin(), measure->GetChunks().end(), chunk);
  };
  auto* before = new CSlurChunk(t.n.NewID(), nullptr);
  CMeasure::InsertNewChunk(before, measure);  // no batch
  EXPECT_EQ(listed(before), 1);
  CSlurChunk* made = nullptr;
  {
    CMeasure::CPieceBatch batch(t.n.Staff());
    made = new CSlurChunk(t.n.NewID(), nullptr);
    CMeasure::InsertNewChunk(made, measure);
    EXPECT_EQ(listed(made), 1);
    EXPECT_EQ(made->GetMeasure(), measure);
    measure->InsertChunk(made);
    measure->InsertChunk(before);
    EXPECT_EQ(listed(made), 1);
    EXPECT_EQ(listed(before), 1);
  }
  measure->InsertChunk(made);
  EXPECT_EQ(listed(made), 1);
  EXPECT_EQ(measure->GetChunks().back()->GetType(), CSlurChunkData::kPieceType);
}

// Pieces of beams, slurs and ties that a batch takes into a measure whose
// list is out of order, with chunks before and after their place: the
// measure ends with the chunk order, times and error flags that the pieces'
// ordinary insertion, one by one without a batch, gives it, and each piece
// names its measure. A measure of another staff takes its pieces the
// ordinary way within the batch, and so does every measure of a paused one.
TEST(SpannerPiecesLoad, PiecesABatchTakesStandWhereTheirOrdinaryInsertionPutsThem) {
  enum class Batch { None, Standing, Paused };
  auto build = [](Batch kind) {
    TwoStaves t;
    for (int staff = 0; staff < 2; ++staff) {
      CStemChunk* first = t.Chord(staff, 0, 1000, QVF_QUARTER);
      t.Chord(staff, 0, 16000, QVF_QUARTER);
      t.Chord(staff, 0, 24000, QVF_QUARTER);
      // Out of order: 20000, 16000, 24000.
      first->GetVerticalEvent()->SetLogicalPos(20000);
    }
    std::vector<CLongChunk*> pieces;
    auto insert = [&] {
      for (int staff = 0; staff < 2; ++staff)
        for (int pos : {18000, LONG_CHUNK_PIECE_POS, 16000}) {
          for (int kind = 0; kind < 3; ++kind) {
            CLongChunk* piece = nullptr;
            if (kind == 0) piece = new CBeamChunk(t.n.NewID(), nullptr);
            if (kind == 1) piece = new CSlurChunk(t.n.NewID(), nullptr);
            if (kind == 2) piece = new CTieChunk(t.n.NewID(), nullptr);
            piece->SetLogicalPos(pos);
            CMeasure::InsertNewChunk(piece, t.M(staff, 0));
            pieces.push_back(piece);
          }
        }
    };
    if (kind == Batch::None) {
      insert();
    } else {
      CMeasure::CPieceBatch batch(t.n.Staff());
      batch.SetPaused(kind == Batch::Paused);
      insert();
    }
    std::string out = Fingerprint(t.n.bench.Grid());
    for (int staff = 0; staff < 2; ++staff) {
      const CMeasureChunksStorageType& chunks = t.M(staff, 0)->GetChunks();
      EXPECT_TRUE(std::is_sorted(chunks.begin(), chunks.end(), SortMeasureChunksHelper));
      out += " |";
      for (const CMeasureChunk* chunk : chunks)
        out += " " + std::to_string(chunk->GetID()) + "@" + std::to_string(chunk->GetLogicalPos());
    }
    for (size_t i = 0; i < pieces.size(); ++i)
      EXPECT_EQ(pieces[i]->GetMeasure(), t.M(static_cast<int>(i / 9), 0)) << "piece " << i;
    return out;
  };
  const std::string ordinary = build(Batch::None);
  EXPECT_EQ(build(Batch::Standing), ordinary);
  EXPECT_EQ(build(Batch::Paused), ordinary);
}

// A batch told that its measures have their times set up (as a load's are)
// sets up again only a measure whose set-up can come out otherwise: one a
// tuplet held back, or one whose bar is not locked to its time signature
// (its error check reads the other staves). Seen through a note whose
// length changed without a set-up.
TEST(SpannerPiecesLoad, ABatchOfSetUpMeasuresSetsUpOnlyWhatCanComeOutOtherwise) {
  TwoStaves t;
  t.n.bench.Do([&](CScoreOperator& op) {
    CTimeSignatureChunk* signature =
        CTimeSignatureChunk::InsertTimeSignature(&op, t.n.bench.Grid()->GetSystemRef(0), t.n.NewID());
    ASSERT_NE(signature, nullptr);
    signature->SetNumDenom(&op, 4, 4, true);
  });
  CStemChunk* first = t.Chord(0, 0, 1000, QVF_QUARTER);
  CVerticalEventChunk* second = t.Chord(0, 0, 16000, QVF_QUARTER)->GetVerticalEvent();
  const unsigned int quarter = second->GetTimePos();
  ASSERT_GT(quarter, 0u);
  auto piece = [&] { (new CSlurChunk(t.n.NewID(), nullptr))->InsertSelfToMeasure(t.M(0, 0)); };
  auto length = [&](QVF_DURATION value) {
    first->SetDurationDirect(value);
    return value == QVF_HALF ? 2 * quarter : quarter;
  };
  unsigned int before = quarter;
  {
    CMeasure::CPieceBatch batch(t.n.Staff(), true);
    length(QVF_HALF);
    piece();
  }
  EXPECT_EQ(second->GetTimePos(), before);  // pieces alone in a locked bar: no set-up

  {
    CMeasure::CPieceBatch batch(t.n.Staff(), true);
    before = length(QVF_HALF);
    piece();
    batch.HoldSetUp(t.M(0, 0));
  }
  EXPECT_EQ(second->GetTimePos(), before);  // a held-back set-up runs

  t.n.bench.Grid()->GetSystemRef(0)->SetFavouriteSystemParamDirect(SYSTEM_LOCK_TO_TIME_SIGNATURE, 0);
  {
    CMeasure::CPieceBatch batch(t.n.Staff(), true);
    before = length(QVF_QUARTER);
    piece();
  }
  EXPECT_EQ(second->GetTimePos(), before);  // an unlocked bar is set up again
}

// Every spanner's shape, staff by staff in list order: the pieces' extents,
// a beam's drawing data, its stems' lengths, shifts and head sides, an
// arc's points and a tie's insets.
std::string Shapes(CSystemManager* grid) {
  std::ostringstream out;
  auto pieces = [&](const CPooledList<CLongChunk*>& list, bool beam) {
    for (const CLongChunk* piece : list) {
      out << " (" << piece->GetBeginX() << ',' << piece->GetEndX() << ',' << piece->GetLengthBefore() << ','
          << piece->GetLengthAfter();
      if (beam)
        for (const CBeamStemData& e : static_cast<const CBeamChunk*>(piece)->GetDrawingData())
          out << ' ' << e.x << ':' << e.count << e.left << e.right << e.leftPointing;
      out << ')';
    }
  };
  for (int s = 0; s < grid->GetNumOfStaffs(); ++s) {
    for (CLongChunkData* data : grid->GetStaffRef(s)->GetLongChunks()) {
      out << '[' << data->GetType();
      if (auto* beam = dynamic_cast<CBeamChunkData*>(data)) {
        out << " len " << beam->GetTotalLength() << " end " << beam->GetFirstEnd() << " rise " << beam->GetRise();
        pieces(beam->GetPieces(), true);
        for (const CDurationChunk* chunk : beam->GetStems()) {
          const auto* stem = static_cast<const CStemChunk*>(chunk);
          out << " h" << stem->GetHeight() << " s" << stem->GetShift() << ' ';
          for (const CNoteChunk* note : stem->GetNotes().GetList()) out << (note->IsLeftOfStem() ? 'L' : 'R');
        }
      } else if (auto* pieced = dynamic_cast<CLongChunkPiecedData*>(data)) {
        out << " len " << pieced->GetTotalLength();
        pieces(pieced->GetPieces(), false);
        if (auto* arc = dynamic_cast<CArcChunkData*>(data))
          for (int i = 0; i < 4; ++i) out << ' ' << arc->GetPoint(i).x << ',' << arc->GetPoint(i).y;
        if (auto* tie = dynamic_cast<CTieChunkData*>(data)) out << " in " << tie->GetLeftInset() << ',' << tie->GetRightInset();
      }
      out << ']';
    }
  }
  return out.str();
}

// A load lays each spanner out right after its pieces are built: the
// shapes are those of building every spanner's pieces first and laying
// them all out after, for beams, slurs, ties and tuplets in the orders an
// edit lists them, beams over a bar line, voices sharing an event and heads
// with accidentals beside a stem.
TEST(SpannerPiecesLoad, ALoadGivesTheSpannersTheShapesOfLayingThemAllOutAgain) {
  const std::function<void(TwoStaves&)> builds[] = {
      // Beamed pairs of eighths (a chord in each second), a slur over the
      // first four and a tie into the next bar, as the dense score has them.
      [](TwoStaves& t) {
        CStemChunk* last = nullptr;
        for (int pair = 0; pair < 4; ++pair) {
          CStemChunk* a = t.Chord(0, 0, 1000 + pair * 7800, QVF_EIGHTH, 0x8002 + pair);
          last = t.Chord(0, 0, 4900 + pair * 7800, QVF_EIGHTH, 0x8004);
          t.n.AddNote(last, 0x8006);
          t.Beam({a, last});
        }
        t.Slur(0, 0, 900, 0, 12800);
        CStemChunk* next = t.Chord(0, 1, 1000, QVF_QUARTER, 0x8004);
        t.Tie(last, next);
        t.QuarterBar(1, 0);
      },
      // A triplet over a beam, a slur from before it into the next bar.
      [](TwoStaves& t) {
        t.Slur(0, 0, 500, 1, 3000);
        t.TripletBar(0);
        t.QuarterBar(0, 1);
      },
      // A beam over the bar line, an accidental beside a beamed head, a
      // second voice in a beamed stem's event and a tie listed before the
      // beam of its second note.
      [](TwoStaves& t) {
        CStemChunk* from = t.Chord(0, 0, 1000, QVF_HALF, 0x8006);
        CStemChunk* a = t.Chord(0, 0, 20000, QVF_EIGHTH, 0x8006);
        t.Tie(from, a);
        CStemChunk* b = t.Chord(0, 0, 28000, QVF_EIGHTH, 0x8005);
        t.n.AddNote(b, 0x8006, ACC_SHARP);
        t.n.AddStem(b->GetVerticalEvent(), QVF_QUARTER, {0x8001});
        CStemChunk* c = t.Chord(0, 1, 1000, QVF_EIGHTH, 0x8008);
        t.Beam({a, b, c});
        t.QuarterBar(1, 1);
      },
  };
  for (const auto& build : builds) {
    TwoStaves t;
    build(t);
    GiveStavesTheirNameChunks(t.n.bench.m_Score);
    ReloadedScore copy(ScoreFileBytes(t.n.bench.m_Score));
    ASSERT_TRUE(copy.ok);
    CSystemManager* grid = copy.score.GetPart(0)->GetSystemManager();
    const std::string loaded = Shapes(grid);
    for (int s = 0; s < grid->GetNumOfStaffs(); ++s) {
      CStaff* staff = grid->GetStaffRef(s);
      const std::vector<CLongChunkData*> spanners(staff->GetLongChunks().begin(), staff->GetLongChunks().end());
      for (CLongChunkData* data : spanners) data->CheckMeasuresBeforeLayOut();
      staff->RecalculateLongSymbols();
    }
    EXPECT_EQ(Shapes(grid), loaded);
  }
}

// While a staff holds its spanners, its load builds their pieces and lays
// them out when the hold ends.
TEST(SpannerPiecesLoad, AHeldStaffLaysItsSpannersOutWhenTheHoldEnds) {
  TwoStaves t;
  t.QuarterBar(0, 0);
  GiveStavesTheirNameChunks(t.n.bench.m_Score);
  ReloadedScore copy(ScoreFileBytes(t.n.bench.m_Score));
  ASSERT_TRUE(copy.ok);
  CStaff* staff = copy.Staff();
  auto* beam = static_cast<CBeamChunkData*>(staff->GetFirstLongChunk(CBeamChunkData::kType));
  ASSERT_NE(beam, nullptr);
  ASSERT_EQ(beam->GetPieces().size(), 1u);
  const auto* piece = static_cast<const CBeamChunk*>(beam->GetPieces().front());
  CDurationChunk* stem = beam->GetStems().back();
  auto drawnX = [&] {
    const std::span<const CBeamStemData> data = piece->GetDrawingData();
    return data.size() > 2 ? data[2].x : -1;
  };
  const int x = stem->GetCurrentPos(-1);
  ASSERT_EQ(drawnX(), x);
  stem->GetVerticalEvent()->SetLogicalPos(stem->GetVerticalEvent()->GetLogicalPos() + 2000);
  ASSERT_NE(stem->GetCurrentPos(-1), x);
  staff->HoldLongSymbolChecks(true);
  staff->BuildLongSymbolPieces(true);
  EXPECT_EQ(drawnX(), x);
  staff->HoldLongSymbolChecks(false);
  EXPECT_EQ(drawnX(), stem->GetCurrentPos(-1));
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
