// The page's key-signature manager: the driver's keys, found keys against
// the records already there, the resolution of overlapping candidates, the
// naturals, the stems in keys and keys that are a note's accidentals, and
// the whole search on a drawn stave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognition/localizers/CLocMgrKeySign.h"
#include "recognition/recognizers/KeySignRecognizers.h"
#include "recognition/recognizers/tests/KeySignaturePage.h"

namespace {

using Record = CLocMgrKeySign::TLocMgrKeySignData;

// Accidentals 10 wide and 30 high at the columns, on rows 90 to 120.
std::vector<QZRECT> Rects(std::initializer_list<int> xs) {
  // The right and bottom edges lie just past the rectangle: an accidental at 60 covers columns 60
  // to 69, so steps of 12 leave 2 columns of white between neighbours.
  std::vector<QZRECT> out;
  for (int x : xs) out.push_back(QZRECT{int16_t(x), 90, int16_t(x + 10), 120});
  return out;
}
std::vector<varnok::Rect> VRects(std::initializer_list<int> xs) {
  std::vector<varnok::Rect> out;
  // These are the same boxes as in Rects, but given as corner, width and height. A driver's key
  // and a candidate built from equal columns therefore cover equal areas.
  for (int x : xs) out.push_back(varnok::Rect(x, 90, 10, 30));
  return out;
}
KeySignature Candidate(int stave, KeySignature::KIND kind, std::initializer_list<int> xs) {
  KeySignature k(stave, KeySignature::Treble, kind, 0);
  // Count serves as the next free slot and relies on the constructor leaving it at zero. Nothing
  // checks the capacity, so a list must fit in rects; the columns are expected from left to right.
  for (const varnok::Rect& r : VRects(xs)) k.rects[k.count++] = r;
  return k;
}

// "f3c" is a record of three flats made by a search, "s2" two sharps of the
// driver, "n3" three naturals alone; naturals joined to a key follow it.
std::string Describe(const CLocMgrKeySign& mgr) {
  // Records are written in the manager's own order, so the expected strings also fix where a new
  // or replacing record ends up. Stave 0 has no prefix; two found flats on stave 1 read "1:f2c".
  std::string s;
  for (int i = 0; i < mgr.GetSize(); ++i) {
    const Record* r = mgr.Get(i);
    if (!s.empty()) s += " ";
    if (r->stave != 0) s += std::to_string(r->stave) + ":";
    if (r->accCount > 0) s += std::string(r->flats ? "f" : "s") + std::to_string(r->accCount);
    if (r->naturalCount > 0) s += "n" + std::to_string(r->naturalCount);
    // This mark is what tells a kept driver's key from a found one of the same kind and size: "s3"
    // against "s3c".
    if (r->conditional) s += "c";
  }
  return s;
}

TEST(KeySignatureManager, DriverKeysOfNoAccidentalsAddNothing) {
  DrawnPage p;
  CLocMgrKeySign& mgr = p.page.m_mgrKeySign;
  // A count of zero comes with a null pointer here, so the manager must look at the count before
  // it reads a rectangle.
  mgr.Add(0, 0, 0, nullptr);
  const std::vector<QZRECT> one = Rects({60});
  mgr.Add(0, 1, 0, one.data());
  mgr.Add(0, 1, -1, one.data());
  EXPECT_EQ(mgr.GetSize(), 0);
  // More than eight accidentals keep the first eight.
  const std::vector<QZRECT> nine = Rects({60, 72, 84, 96, 108, 120, 132, 144, 156});
  mgr.Add(2, 0, 9, nine.data());
  ASSERT_EQ(mgr.GetSize(), 1);
  const Record* r = mgr.Get(0);
  EXPECT_EQ(r->stave, 2);
  EXPECT_EQ(r->accCount, 8);
  EXPECT_FALSE(r->conditional);
  // The record's rectangle spans the kept accidentals alone: the eighth starts at 144 and ends at
  // 154. Had the ninth been counted, the right edge would be 166.
  EXPECT_EQ(r->rect, CRect(60, 90, 154, 120));
  EXPECT_EQ(r->GetAccRc(7), CRect(144, 90, 154, 120));
  // Index 8 is refused although nine rectangles were passed in, since valid indices run from 0 to
  // accCount - 1.
  EXPECT_THROW(r->GetAccRc(8), CLocExc_BadNum);
  EXPECT_THROW(r->GetAccRc(-1), CLocExc_BadNum);
}

TEST(KeySignatureManager, FoundKeysAgainstTheRecordsThere) {
  struct Case {
    const char* what;
    // Passed on as the second argument of Add, where 0 makes sharps and 1 flats. The rows below
    // all use 0, so the driver's keys here are sharps.
    int flats;
    std::vector<QZRECT> record;  // the driver's
    KeySignature found;
    std::string after;
  };
  // The gap cases count the white between rectangles. Columns 60, 72 and 84 leave gaps of 2. A
  // next one at 98 leaves 98 - 94 = 4, just twice that, and the five stay; one at 120 leaves 26,
  // and the shorter found key wins. In the touching case the record ends at 82, where the found
  // key begins, so both are kept.
  const Case cases[] = {
      {"the same three sharps: the driver's record stays", 0, Rects({60, 72, 84}),
       Candidate(0, KeySignature::Sharps, {60, 72, 84}), "s3"},
      {"four flats over two sharps replace them", 0, Rects({60, 72}),
       Candidate(0, KeySignature::Flats, {58, 70, 82, 94}), "f4c"},
      {"two flats over two sharps replace them too: other kind", 0, Rects({60, 72}),
       Candidate(0, KeySignature::Flats, {60, 72}), "f2c"},
      {"three sharps over two replace them", 0, Rects({60, 72}), Candidate(0, KeySignature::Sharps, {60, 72, 84}),
       "s3c"},
      {"two sharps inside three are dropped", 0, Rects({60, 72, 84}), Candidate(0, KeySignature::Sharps, {60, 72}),
       "s3"},
      {"three sharps where the fourth of five stands far off replace the five", 0,
       Rects({60, 72, 84, 120, 132}), Candidate(0, KeySignature::Sharps, {60, 72, 84}), "s3c"},
      {"three sharps inside five evenly spaced are dropped", 0, Rects({60, 72, 84, 96, 108}),
       Candidate(0, KeySignature::Sharps, {60, 72, 84}), "s5"},
      {"just twice the widest gap keeps the five", 0, Rects({60, 72, 84, 98, 110}),
       Candidate(0, KeySignature::Sharps, {60, 72, 84}), "s5"},
      {"another stave", 0, Rects({60, 72}), Candidate(1, KeySignature::Flats, {60, 72}), "s2 1:f2c"},
      {"touching rectangles do not meet", 0, Rects({60, 72}), Candidate(0, KeySignature::Flats, {82, 94}),
       "s2 f2c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawnPage p;
    CLocMgrKeySign& mgr = p.page.m_mgrKeySign;
    // The driver's record has to go in first, because AddConditionally weighs the found key
    // against the records already present.
    mgr.Add(0, c.flats, int(c.record.size()), c.record.data());
    mgr.AddConditionally(c.found);
    EXPECT_EQ(Describe(mgr), c.after);
  }
}

TEST(KeySignatureManager, OverlappingCandidatesOfAllSearches) {
  struct Entry {
    // The index of the search table the candidate is put in. It matters when two candidates are
    // equal in count and column, as the order of comparison then decides which one goes.
    int table;
    KeySignature k;
  };
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    std::vector<std::string> kept;  // table and first x of the survivors, table by table
  };
  // In the last case the sharps end at 82 and the naturals start at 79, so they share 3 columns
  // and still both stay. In the case before it, dropping 0@60 leaves 0@140 as its table's first
  // entry, which must be neither skipped nor lost.
  const Case cases[] = {
      {"more symbols win whatever their kind",
       {{0, Candidate(0, KeySignature::Sharps, {60, 72})}, {1, Candidate(0, KeySignature::Flats, {62, 74, 86})}},
       {"1@62"}},
      {"equal counts: the leftmost wins",
       {{0, Candidate(0, KeySignature::Sharps, {64, 76})}, {3, Candidate(0, KeySignature::Flats, {60, 72})}},
       {"3@60"}},
      {"equal counts at the same column: the one compared first goes",
       {{2, Candidate(0, KeySignature::Sharps, {60, 72})}, {4, Candidate(0, KeySignature::Sharps, {60, 72})}},
       {"4@60"}},
      {"a run inside a longer one of the same table",
       {{4, Candidate(0, KeySignature::Sharps, {72, 84})}, {4, Candidate(0, KeySignature::Sharps, {60, 72, 84})}},
       {"4@60"}},
      {"a removed candidate's successor is compared too",
       {{0, Candidate(0, KeySignature::Sharps, {60, 72})},
        {0, Candidate(0, KeySignature::Sharps, {140, 152})},
        {1, Candidate(0, KeySignature::Flats, {58, 70, 82})}},
       {"0@140", "1@58"}},
      {"other staves and small overlaps stay",
       {{0, Candidate(0, KeySignature::Sharps, {60, 72})},
        {1, Candidate(1, KeySignature::Flats, {60, 72})},
        {5, Candidate(0, KeySignature::Naturals, {79, 91})}},
       {"0@60", "1@60", "5@79"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The storage must be one contiguous block, because the cast below views it as kTables rows of
    // kCapacity: slot i of table t is element t * kCapacity + i.
    std::vector<KeySignature> storage(size_t(IKeySignRecognizers::kTables) * IKeySignRecognizers::kCapacity);
    auto* tables = reinterpret_cast<KeySignature(*)[IKeySignRecognizers::kCapacity]>(storage.data());
    int counts[IKeySignRecognizers::kTables] = {};
    // The counts double as the next free slot, so entries of one table keep the order in which the
    // case lists them.
    for (const Entry& e : c.entries) tables[e.table][counts[e.table]++] = e.k;
    // Works in place: losers leave their table and its count drops, so afterwards just the first
    // counts[t] slots hold survivors.
    CLocMgrKeySign::ResolveConflicts(tables, counts, IKeySignRecognizers::kTables);
    std::vector<std::string> kept;
    // Survivors are gathered by rising table, then by slot, and the expected lists must be written
    // in that order.
    for (int t = 0; t < IKeySignRecognizers::kTables; ++t)
      for (int i = 0; i < counts[t]; ++i) kept.push_back(std::to_string(t) + "@" + std::to_string(tables[t][i].rects[0].x));
    EXPECT_EQ(kept, c.kept);
  }
}

TEST(KeySignatureManager, NaturalsJoinTheKeyRightOfThem) {
  struct Case {
    const char* what;
    std::vector<QZRECT> record;  // two flats of the driver
    KeySignature naturals;
    std::string after;
  };
  // Three line distances are 30 columns: naturals ending at column 89 join
  // a key starting at 119 at most.
  const Case cases[] = {
      {"just left of the key", Rects({100, 112}), Candidate(0, KeySignature::Naturals, {60, 72, 80}), "f2n3"},
      {"three line distances away", Rects({119, 131}), Candidate(0, KeySignature::Naturals, {60, 72, 80}), "f2n3"},
      {"farther: a key of no accidentals", Rects({120, 132}), Candidate(0, KeySignature::Naturals, {60, 72, 80}),
       "f2 n3c"},
      {"over the key: dropped", Rects({60, 72}), Candidate(0, KeySignature::Naturals, {66, 78}), "f2"},
      {"a key left of them does not take them", Rects({20, 32}), Candidate(0, KeySignature::Naturals, {60, 72}),
       "f2 n2c"},
      {"on another stave", Rects({100, 112}), Candidate(1, KeySignature::Naturals, {60, 72}), "f2 1:n2c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawnPage p;
    CLocMgrKeySign& mgr = p.page.m_mgrKeySign;
    // The flag 1 makes these flats. The key must be there before the naturals arrive, since they
    // look for a key to join at the moment they are added.
    mgr.Add(0, 1, int(c.record.size()), c.record.data());
    mgr.AddConditionally(c.naturals);
    // Naturals that join leave the driver's record unconditional, as in "f2n3"; those that find no
    // key become a conditional record of their own, as in "n3c".
    EXPECT_EQ(Describe(mgr), c.after);
  }
  // The joined naturals widen the record to the left.
  DrawnPage p;
  CLocMgrKeySign& mgr = p.page.m_mgrKeySign;
  const std::vector<QZRECT> flats = Rects({100, 112});
  mgr.Add(0, 1, 2, flats.data());
  mgr.AddConditionally(Candidate(0, KeySignature::Naturals, {60, 72}));
  // The left edge comes from the first natural at 60 and the right edge from the second flat, 112
  // + 10 = 122.
  EXPECT_EQ(mgr.Get(0)->rect, CRect(60, 90, 122, 120));
  EXPECT_EQ(mgr.Get(0)->naturals[1], CRect(72, 90, 82, 120));
}

TEST(KeySignatureManager, StemsInKeysAndKeysThatAreANotesAccidentals) {
  DrawnPage p;
  CLocStave& stave = *p.page.GetLocStave(0);
  CLocMgrKeySign& mgr = p.page.m_mgrKeySign;
  const std::vector<QZRECT> driver = Rects({60, 72});
  mgr.Add(0, 0, 2, driver.data());
  mgr.AddConditionally(Candidate(0, KeySignature::Flats, {200, 212}));   // 8 columns left of a stem
  mgr.AddConditionally(Candidate(0, KeySignature::Flats, {280, 292}));   // 11 columns left of one
  mgr.AddConditionally(Candidate(0, KeySignature::Sharps, {140, 152, 164}));  // three, left of one
  // Stops the test here on a mismatch, because the later steps count on these four records being
  // present.
  ASSERT_EQ(Describe(mgr), "s2 f2c f2c s3c");
  // Stems: two upright strokes of the driver's sharps, one of the found
  // sharps, and the notes right of the keys.
  for (int x : {61, 66, 142}) stave.InsertStem(CRect(x, 85, x + 2, 125));
  const int notes[] = {230, 313, 182};
  for (int x : notes) stave.InsertStem(CRect(x, 60, x + 2, 110));
  // Has to run before the check for a note's accidentals: the strokes of the signs must be gone
  // first, so that the stems left are those of notes.
  mgr.RemoveKeySignStems();
  ASSERT_EQ(stave.GetStemCount(), 3);
  for (int i = 0; i < stave.GetStemCount(); ++i) {
    CLocStem& s = stave.GetLocStem(i);
    // The stems were inserted without heads, so the full rectangle is set by hand. Its rows 60 to
    // 125 take in the keys' rows 90 to 120.
    s.m_rcFull = CRect(s.m_rcStem.left, 60, s.m_rcStem.right + 12, 125);  // the stem with a head right of it
  }
  mgr.RemoveKeySignThatAreAccidentals();
  // The three sharps end at 174, also 8 columns before a stem at 182, and stay, so nearness alone
  // does not remove a key. Of the two pairs of flats one goes.
  EXPECT_EQ(Describe(mgr), "s2 f2c s3c");
}

TEST(KeySignatureManager, SearchesOnADrawnStave) {
  struct Case {
    const char* what;
    varnok::SymbolType library;
    char kind;
    // Staff levels from left to right, 0 being the top line and 5 rows a level: 0, 3, -1 puts
    // sharps at rows 100, 115 and 95.
    std::initializer_list<int> levels;
    std::vector<QZRECT> driver;  // sharps of the driver, or none
    std::string after;
  };
  // The driver's columns lie 2 or 3 left of the drawn ones, which start at 60, so a found key
  // meets the driver's record without matching it exactly.
  const Case cases[] = {
      {"four flats found replace two sharps of the driver", varnok::AccFlat, 'f', {4, 1, 5, 2}, Rects({58, 70}),
       "f4c"},
      {"three sharps of the driver found again stay the driver's", varnok::AccSharp, 's', {0, 3, -1},
       Rects({57, 69, 81}), "s3"},
      {"tenor sharps: the pattern's tail runs give way to the whole key", varnok::AccSharp, 's', {6, 2, 5, 1, 4},
       {}, "s5c"},
      {"naturals alone", varnok::AccNatural, 'n', {4, 1, 5}, {}, "n3c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeySignaturePage p;
    int x = 60;
    for (int level : c.levels) {
      if (c.kind == 's') p.Sharp(x, level);
      else if (c.kind == 'f') p.Flat(x, level);
      else p.Natural(x, level);
      // A sharp's bars run from x - 2 to x + 10, so at this step the bars of neighbours meet at
      // column 70 without overlapping.
      x += 12;
    }
    // Must follow the drawing, since the runs and the stave's sticks are taken from the pixels as
    // they are now.
    p.Finish();
    StandInLibrary library(c.library);
    p.page.SetVarnok(&library.facade());
    const KeySignRecognizers searches;
    p.page.SetKeySignRecognizers(&searches);
    CLocMgrKeySign& mgr = p.page.m_mgrKeySign;
    // Goes in before the search so that the found keys are resolved against it.
    if (!c.driver.empty()) mgr.Add(0, 0, int(c.driver.size()), c.driver.data());
    mgr.Recognize();
    EXPECT_EQ(Describe(mgr), c.after);
    // The library and the searches are declared after the page and so are destroyed before it; the
    // page must let go of both pointers first.
    p.page.SetVarnok(nullptr);
    p.page.SetKeySignRecognizers(nullptr);
  }
}

TEST(KeySignatureManager, NoSearchesInstalledKeepsTheDriversKeys) {
  DrawnPage p;
  const std::vector<QZRECT> driver = Rects({60, 72});
  p.page.m_mgrKeySign.Add(0, 1, 2, driver.data());
  // With no searches set, this must return without touching the driver's record, which stays
  // unconditional.
  p.page.m_mgrKeySign.Recognize();
  EXPECT_EQ(Describe(p.page.m_mgrKeySign), "f2");
  p.page.Clear();
  EXPECT_EQ(p.page.m_mgrKeySign.GetSize(), 0);
}

}  // namespace
