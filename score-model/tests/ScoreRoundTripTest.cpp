// A whole score end to end: two parts, three staves, eight bars, with
// symbols in the measures, staff instruments and measure layouts. Saved,
// loaded into a fresh document and saved again it gives the same bytes with
// identifiers 1..N; a deletion in it, undone, gives back those bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "score-base/midi-link/CMidiInstrument.h"
#include "score-model/atoms/COpClefIns.h"
#include "score-model/atoms/COpKeySignatureIns.h"
#include "score-model/atoms/COpMeasureDel.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CScoreObjectFactory.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/tests/AtomRoundTrip.h"
#include "score-model/tests/MeasureTestSupport.h"
#include "score-model/tests/ScoreTestSupport.h"
#include "services/CProgressInterface.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Runs the score through a saver and returns the bytes as a value, so that two saves can be
// compared directly. CopyBuffer hands over an array that this function must release with delete[].
// A length of zero or below gives an empty vector, so a failed save shows up as differing or empty
// bytes, not as a read past the buffer.
std::vector<char> Save(CScore& score) {
  CQVFSaver saver{CString("")};
  score.Save(saver, false);
  char* data = nullptr;
  int length = saver.CopyBuffer(data);
  std::vector<char> bytes(data, data + (length > 0 ? length : 0));
  delete[] data;
  return bytes;
}

// Loads the bytes into score for document; false when the load fails.
bool Load(const std::vector<char>& bytes, CScore& score, IScoreDocument* document) {
  // The loader reads out of a saver's buffer, so the bytes are first written into one, eight bits
  // at a time. The cast keeps a byte such as 0xFF at 255 instead of -1. raw is declared before the
  // loader and so outlives it.
  CQVFSaver raw{CString("")};
  for (char c : bytes) raw.AddValue(static_cast<unsigned char>(c), 1);
  CQVFLoader loader(&raw, nullptr);
  loader.SetPosition(0);
  return score.CreateScore(document, loader);
}

// The identifiers of the records (the score's own is 0), sorted.
std::vector<unsigned int> RecordIDs(const std::vector<char>& bytes) {
  // Sorting keeps duplicates, which lets a caller find both gaps and repeated identifiers by
  // comparing each entry with its index.
  std::vector<unsigned int> ids;
  for (const RecordSpan& record : Records(bytes)) {
    unsigned int id = 0;
    // In a record's frame the identifier follows four type bytes and two length bytes, highest
    // byte first: 00 00 01 02 at offsets 6 to 9 gives 258.
    for (size_t i = 6; i < 10; ++i) id = (id << 8) | static_cast<unsigned char>(bytes[record.start + i]);
    if (id != 0) ids.push_back(id);
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

class ScoreRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    CProgressInterface::sWorkSyncAndDontShowProgress = true;
    // The loader can only meet these two test types in a file if the factory knows how to make
    // them, so they are registered before a test loads anything. TearDown clears both entries
    // again, since the registry outlives the fixture.
    CScoreObjectFactory::Register(TestSimplePosChunk::kType, [](unsigned long, unsigned int id) -> CScoreObject* {
      return new TestSimplePosChunk(id);
    });
    CScoreObjectFactory::Register(TestMeasureChunk::kType, [](unsigned long, unsigned int id) -> CScoreObject* {
      return new TestMeasureChunk(id, 0, -1);
    });
  }
  void TearDown() override {
    CScoreObjectFactory::Register(TestSimplePosChunk::kType, nullptr);
    CScoreObjectFactory::Register(TestMeasureChunk::kType, nullptr);
  }

  // Two parts (two staves and one), eight bars; a few symbols, instrument
  // settings and measure layouts apart from their defaults.
  void Build(CScore& score, TestScoreDocument& doc) {
    // The order matters: the score must exist before a part is created for it, and a part needs
    // its grid before bars and staves can go in. Identifiers come from the document's generator as
    // the objects are made.
    score.CreateScoreEmpty(&doc);
    for (int p = 0; p < 2; ++p) {
      CPart* part = new CPart(doc.m_Generator.GetNewID());
      part->CreatePart(&score);
      score.AddPart(part);
      CSystemManager* grid = part->GetSystemManager();
      // The part already has its first bar, so inserting at 1 to 7 brings it to eight.
      for (unsigned long b = 1; b < 8; ++b) grid->InsertNewSystem(b, SYSTEM_DEFAULT_WIDTH, 1);
      if (p == 0) {
        grid->InsertNewStaff(doc.m_Generator.GetNewID(), 0, 1);
        // The second staff is added after the bars, so its measures have to be filled in for the
        // bars that already exist.
        grid->CreateMissingMeasures(1);
      }
    }
    CSystemManager* grid = score.GetPart(0)->GetSystemManager();
    CStaff* lower = grid->GetStaffRef(1);
    lower->SetName(CString("Left hand"));
    lower->GetInstrument(0)->SetBasicInstrument(33);
    lower->GetInstrument(1)->SetPan(20);
    // Touches measures 1, 4 and 7 with the values 3001, 3004 and 3007. Measure 3 keeps its default
    // layout, which the deletion test depends on.
    for (int b = 1; b < 8; b += 3) lower->GetMeasure(b)->SetFavouriteMeasureParamDirect(MEASURE_TOP_DISTANCE, 3000 + b);
    // Measures 0, 3 and 6 each get two symbols. The offset b in pitch and position makes them
    // distinguishable: measure 6 holds 0x08800406 at 6000. Its second symbol, at 500, is inserted
    // later but belongs before it, so the order within the measure is tested too.
    for (int b = 0; b < 8; b += 3) {
      CMeasure* measure = lower->GetMeasure(b);
      auto* symbol = new TestSimplePosChunk(doc.m_Generator.GetNewID(), 0x08800400 + b);
      symbol->SetLogicalPos(1000 * b);
      measure->InsertChunk(symbol);
      measure->InsertChunk(new TestMeasureChunk(doc.m_Generator.GetNewID(), 500, -1));
    }
    score.GetPart(1)->GetSystemManager()->GetStaffRef(0)->GetMeasure(7)->SetShown(false);

    // Clefs (one with a tablature tuning), key signatures and time
    // signatures, each changing once along the part.
    CStaff* upper = grid->GetStaffRef(0);
    COpClefIns::DoIt(upper->GetMeasure(0), 0, doc.m_Generator.GetNewID());
    COpClefIns::DoIt(lower->GetMeasure(0), 0, doc.m_Generator.GetNewID());
    static_cast<CClefChunk*>(lower->GetMeasure(0)->GetFirstChunk(CClefChunk::kType))->SetClefTypeDirect(CLEF_BASS);
    // The identifier is kept so that this very clef can be found again in the measure after the
    // insertion.
    const unsigned int tuned = doc.m_Generator.GetNewID();
    COpClefIns::DoIt(lower->GetMeasure(4), 9000, tuned);
    auto* clef = static_cast<CClefChunk*>(lower->GetMeasure(4)->FindChunkByID(tuned));
    clef->SetClefTypeDirect(CLEF_TENOR);
    // Only string 2 is set, so the tuning grows to three entries, with 0 for strings 0 and 1.
    clef->SetMidiPitchForTabulatureStringDirect(2, 50);
    COpKeySignatureIns::DoIt(upper->GetMeasure(0), doc.m_Generator.GetNewID());
    upper->GetMeasure(0)->GetKeySignature()->Set(3, KEY_FLATS, false);
    COpKeySignatureIns::DoIt(upper->GetMeasure(5), doc.m_Generator.GetNewID());
    upper->GetMeasure(5)->GetKeySignature()->Set(2, KEY_SHARPS, true);
    upper->GetMeasure(5)->GetKeySignature()->SetHiddenDirect(true);
    // One time signature object is shared by four bars: 3/4 for bars 0 to 3 and 6/8 for bars 4 to
    // 7. A bar left out of the inner loop would not be associated with it.
    for (int first : {0, 4}) {
      auto* time = new CTimeSignatureChunk(doc.m_Generator.GetNewID());
      time->Set(first == 0 ? 3 : 6, first == 0 ? 4 : 8, first == 4);
      for (int b = first; b < first + 4; ++b) time->AssociateToSystem(grid->GetSystemRef(b), true);
    }
    GiveStavesTheirNameChunks(score);
  }

  // As a fixture member it records message boxes from before SetUp until the test has ended, so
  // building and saving are covered as well as loading.
  MessageIds messages;
};

TEST_F(ScoreRoundTrip, SavesReloadsAndSavesAgainByteForByteWithIdentifiersFromOne) {
  TestScoreDocument doc;
  CScore score;
  Build(score, doc);
  std::vector<char> built = Save(score);

  TestScoreDocument fresh;
  CScore loaded;
  ASSERT_TRUE(Load(built, loaded, &fresh));
  EXPECT_TRUE(messages.m_ids.empty());
  std::vector<char> first = Save(loaded);
  // Only the sizes are compared here, because the built score was numbered in order of creation
  // and the loaded one takes new identifiers. The byte comparison starts with the next generation.
  EXPECT_EQ(built.size(), first.size());
  TestScoreDocument fresh2;
  CScore again;
  ASSERT_TRUE(Load(first, again, &fresh2));
  EXPECT_EQ(first, Save(again));

  // Every object numbered once, from 1 without gaps.
  std::vector<unsigned int> ids = RecordIDs(first);
  // Without this check an unreadable file, for which no records are found, would let the loop
  // below pass without testing anything.
  ASSERT_FALSE(ids.empty());
  // Since the list is sorted, this finds gaps and duplicates alike: 1, 3 fails at index 1 and 1,
  // 2, 2 fails at index 2.
  for (size_t i = 0; i < ids.size(); ++i) ASSERT_EQ(ids[i], i + 1) << "identifier " << i;
  // The generator's last number equals the count of records with an identifier, so loading used up
  // none that the file does not contain.
  EXPECT_EQ(fresh.m_Generator.GetLastID(), ids.size());

  ASSERT_EQ(again.GetNumOfParts(), 2);
  CSystemManager* grid = again.GetPart(0)->GetSystemManager();
  ASSERT_EQ(grid->GetNumOfStaffs(), 2);
  ASSERT_EQ(grid->GetNumOfSystems(), 8);
  EXPECT_TRUE(grid->IsConsistent());
  CStaff* lower = grid->GetStaffRef(1);
  EXPECT_STREQ(lower->GetName().GetString(), "Left hand");
  EXPECT_EQ(lower->GetInstrument(0)->GetStoredBasicInstrument(), 33);
  EXPECT_TRUE(lower->GetInstrument(1)->IsPanFixed());
  EXPECT_EQ(lower->GetMeasure(7)->GetFavouriteMeasureParam(MEASURE_TOP_DISTANCE), 3007);
  // Index 6 is the seventh bar, the last one to which Build gave symbols.
  CMeasure* sixth = lower->GetMeasure(6);
  ASSERT_EQ(sixth->GetNumOfChunks(), 2);
  // Sorted by position, and connected to their measure.
  EXPECT_EQ(sixth->GetFirstChunk(0)->GetType(), TestMeasureChunk::kType);
  EXPECT_EQ(sixth->GetLastChunk(0)->GetLogicalPos(), 6000);
  EXPECT_EQ(sixth->GetLastChunk(0)->GetMeasure(), sixth);
  EXPECT_EQ(sixth->GetLastChunk(0)->GetPitchEx(), 0x08800406);
  EXPECT_FALSE(again.GetPart(1)->GetSystemManager()->GetStaffRef(0)->GetMeasure(7)->IsShown());

  // Clefs, keys and time signatures govern the same measures and bars as
  // before, though each record names only where it stands.
  CMeasure* last = lower->GetMeasure(7);
  // Measure 7 has no clef of its own; the one inserted in measure 4 must still reach it, while
  // measure 2 stays under the bass clef from measure 0.
  ASSERT_NE(last->GetBeginingClef(), nullptr);
  EXPECT_EQ(last->GetBeginingClef()->GetClefType(), CLEF_TENOR);
  EXPECT_EQ(last->GetBeginingClef()->GetTuning(), (std::vector<int>{0, 0, 50}));
  EXPECT_EQ(lower->GetMeasure(2)->GetBeginingClef()->GetClefType(), CLEF_BASS);
  CKeySignatureChunk* key = grid->GetStaffRef(0)->GetMeasure(7)->GetKeySignature();
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->GetCount(), 2);
  EXPECT_TRUE(key->IsHidden());
  // Measure 4 lies before the change in measure 5, so it still shows the key set in measure 0, and
  // that must be the predecessor of the later key.
  EXPECT_EQ(key->GetPrevious(), grid->GetStaffRef(0)->GetMeasure(4)->GetKeySignature());
  ASSERT_NE(grid->GetSystemRef(7)->GetTimeSignature(), nullptr);
  // Both bars last equally long: 3 quarters of 43008 and 6 eighths of 21504 each make 129024. The
  // numerator is therefore checked as well, to tell the two signatures apart.
  EXPECT_EQ(grid->GetSystemRef(7)->GetTimeSignature()->GetTimeDuration(), 129024u);
  EXPECT_EQ(grid->GetSystemRef(3)->GetTimeSignature()->GetTimeDuration(), 129024u);
  EXPECT_EQ(grid->GetSystemRef(3)->GetTimeSignature()->GetNumerator(), 3);
}

TEST_F(ScoreRoundTrip, ADeletionUndoneGivesBackTheSavedBytes) {
  TestScoreDocument doc;
  CScore score;
  Build(score, doc);
  std::vector<char> built = Save(score);

  // The loaded score with an undo history.
  EditTestDocument document;
  CScore loaded;
  // The document is pointed at the score before loading, and the operator below draws on the same
  // generator, so new identifiers continue after the loaded ones.
  document.m_pScore = &loaded;
  ASSERT_TRUE(Load(built, loaded, &document));
  CUndoManager undo;
  undo.SetDocument(&document);
  CScoreOperator op(&document, &undo, &document.m_Generator);
  // The reference is a save of the loaded score, not the built bytes, whose identifiers may
  // differ.
  std::vector<char> before = Save(loaded);

  // One action: the symbols of a measure, then the measure itself (its
  // layout is the default one, which a re-created measure has).
  CMeasure* measure = loaded.GetPart(0)->GetSystemManager()->GetStaffRef(1)->GetMeasure(3);
  ASSERT_EQ(measure->GetNumOfChunks(), 2);
  // Everything up to FinishOperation forms one undo step, so a single Undo must bring back both
  // symbols and the measure. The loop ends because each Remove takes the first chunk out of the
  // measure.
  op.BeginOperation(1);
  while (CMeasureChunk* chunk = measure->GetFirstChunk(0)) ASSERT_TRUE(chunk->Remove(&op));
  auto* removal = new COpMeasureDel(measure);
  // An atom that was not executed still belongs to the caller and is deleted here; an executed one
  // is left alone, as the undo history needs it.
  if (!op.ExecuteAtom(removal)) delete removal;
  op.FinishOperation();
  std::vector<char> after = Save(loaded);
  // Makes sure the deletion changed the file; otherwise the comparisons after Undo would prove
  // nothing.
  EXPECT_NE(before, after);

  ASSERT_TRUE(undo.Undo());
  EXPECT_EQ(before, Save(loaded));
  ASSERT_TRUE(undo.Redo());
  EXPECT_EQ(after, Save(loaded));
  // A second Undo after the Redo shows that redoing leaves the action in a state that can be
  // reversed again.
  ASSERT_TRUE(undo.Undo());
  EXPECT_EQ(before, Save(loaded));
  EXPECT_TRUE(loaded.GetPart(0)->GetSystemManager()->IsConsistent());
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
