// The NIFF import: what the exporter writes of the corpus pieces imports
// back with the same bars, staves, clefs, signatures, notes and rests, in
// every output form; damaged files are refused with their message and leave
// the score as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "file-formats/native/CQVFSaver.h"
#include "file-formats/niff/CEMF_FIN.h"
#include "file-formats/niff/CNiffImport.h"
#include "framework/foundation/AfxMessageBox.h"
#include "operations/CScoreOperator.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CDynaSymbolChunk.h"
#include "score-model/elements/CHairpinChunkData.h"
#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/elements/CScoreUnits.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CLyricSyllabe.h"
#include "score-model/elements/CMetaEvChunk.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "tools/score-pdf/tests/PrintCorpus.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// A scratch directory for one test. The tests declare it before documents, scores and importers,
// so it is destroyed after them and its files are still there while those are in use.
class TempFolder {
 public:
  TempFolder() {
    // mkdtemp writes the generated letters over the X's, so the template has to be a writable
    // array; a pointer to a string literal would not do.
    char name[] = "/tmp/niff-import-XXXXXX";
    m_path = mkdtemp(name) != nullptr ? name : "/tmp";
  }
  ~TempFolder() { std::system(("rm -rf '" + m_path + "'").c_str()); }
  std::string File(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

// Messages shown while alive.
class MessageCatcher {
 public:
  // The list outlives the catcher, so it is emptied here; otherwise messages from an earlier
  // catcher would be counted against the new one. The lambda captures nothing and therefore writes
  // to the static list. Its return value answers the box at once, so no dialog can hold up the
  // test.
  MessageCatcher() {
    Messages().clear();
    AfxSetDoMessageBoxHandler([](LPCSTR text, UINT, UINT) {
      Messages().push_back(text);
      return 1;
    });
  }
  ~MessageCatcher() { AfxSetDoMessageBoxHandler(nullptr); }
  static std::vector<std::string>& Messages() {
    static std::vector<std::string> messages;
    return messages;
  }
};

// What a part holds, staff by staff and bar by bar: clefs, keys, time
// signatures, and every event's voices (duration code, dots, and a rest or
// the notes' pitches and accidentals), in order.
std::string Summary(CPart* part) {
  std::ostringstream out;
  CSystemManager* grid = part->GetSystemManager();
  out << "bars " << grid->GetNumOfSystems() << " staves " << grid->GetNumOfStaffs() << "\n";
  for (int b = 0; b < grid->GetNumOfSystems(); ++b) {
    CSystem* bar = grid->GetSystemRef(static_cast<unsigned long>(b));
    // IsFirst limits the output to the bar where the signature begins, so a change that comes back
    // in the wrong bar alters the text.
    if (CTimeSignatureChunk* time = bar->GetTimeSignature(); time != nullptr && time->IsFirst(bar))
      out << "bar " << b << " time " << time->GetNumerator() << "/" << time->GetDenominator() << "\n";
  }
  for (int s = 0; s < grid->GetNumOfStaffs(); ++s) {
    for (int b = 0; b < grid->GetNumOfSystems(); ++b) {
      CMeasure* measure = grid->GetSystemRef(static_cast<unsigned long>(b))->GetMeasureRef(s);
      // A missing measure gives no line at all, while an empty one still gives its "staff s bar
      // b:" line, so the two cases differ in the text.
      if (measure == nullptr) continue;
      out << "staff " << s << " bar " << b << ":";
      if (CKeySignatureChunk* key = measure->GetKeySignature(); key != nullptr && key->IsFirst(measure))
        out << " key " << key->GetCount() << "x" << static_cast<int>(key->GetKind());
      for (CMeasureChunk* chunk : measure->GetChunks()) {
        if (auto* clef = dynamic_cast<CClefChunk*>(chunk)) {
          out << " clef " << clef->GetClefType();
          continue;
        }
        auto* event = dynamic_cast<CVerticalEventChunk*>(chunk);
        // Chunks that are neither clefs nor events are passed over here; Marks counts them by kind
        // instead.
        if (event == nullptr) continue;
        out << (event->IsGrace() ? " [g" : " [");
        for (int v = 0; v < 4; ++v) {
          CDurationChunk* d = event->GetStem(v);
          // Empty voice slots are skipped without a trace: the text keeps the order of the voices
          // but not their slot numbers.
          if (d == nullptr) continue;
          out << " " << d->GetDuration() << "." << d->GetNumDots();
          if (auto* stem = dynamic_cast<CStemChunk*>(d)) {
            // Pitches are written in hexadecimal and the accidental in decimal after an "a": pitch
            // 0x3c with accidental 0 reads "3ca0". The stream has to go back to std::dec, or the
            // numbers that follow would come out in hexadecimal too.
            for (CNoteChunk* note : stem->GetNotes().GetList())
              out << " " << std::hex << note->GetPitch() << std::dec << "a" << static_cast<int>(note->GetAccidental());
          } else {
            out << " r";
          }
        }
        out << " ]";
      }
      out << "\n";
    }
  }
  return out.str();
}

// The marks of a part: per staff, how many measure chunks of each kind
// (dynamics, spanner ends, texts, chord symbols...), the lyric syllables
// with their joiners (syllables: a NIFF file without the FFIN details
// gives a hyphenated word as one text), beamed stems, tied notes and dotted
// values. The staff's name, not how the model keeps it.
std::string Marks(CPart* part, bool syllables) {
  std::ostringstream out;
  CSystemManager* grid = part->GetSystemManager();
  for (int s = 0; s < grid->GetNumOfStaffs(); ++s) {
    // An ordered map, so the kinds are printed by their code and not in the order in which the
    // chunks were met.
    std::map<std::string, int> kinds;
    std::string lyrics;
    int beamed = 0, tied = 0, dotted = 0;
    for (int b = 0; b < grid->GetNumOfSystems(); ++b) {
      CMeasure* measure = grid->GetSystemRef(static_cast<unsigned long>(b))->GetMeasureRef(s);
      if (measure == nullptr) continue;
      for (CMeasureChunk* chunk : measure->GetChunks()) {
        const unsigned long type = chunk->GetType();
        // The type holds four characters with the first in the top byte: 0x41424344 becomes
        // "ABCD". The fifth element is the zero that ends the string, which the map lookup needs
        // to build its key.
        const char code[5] = {static_cast<char>(type >> 24), static_cast<char>(type >> 16),
                              static_cast<char>(type >> 8), static_cast<char>(type), 0};
        auto* event = dynamic_cast<CVerticalEventChunk*>(chunk);
        if (event == nullptr) {
          // Meta events are left out of the count, so a difference in them does not fail the
          // comparison.
          if (type != CMetaEvChunk::kType) ++kinds[code];
          continue;
        }
        for (int verse = 0; verse < event->GetNumLyricLines(); ++verse) {
          const CLyricSyllabe syllable = event->GetLyric(verse);
          // With syllables false the lyrics stay blank on both sides of a comparison, and the
          // other counts can still be compared. With it true, a text "la" whose separator is "-"
          // adds "la-|".
          if (!syllable.GetText().IsEmpty() && syllables)
            lyrics += std::string(syllable.GetText().GetString()) + syllable.GetSeparator() + "|";
        }
        for (int v = 0; v < 4; ++v) {
          CDurationChunk* d = event->GetStem(v);
          if (d == nullptr) continue;
          // Counted before the cast to a stem, so dotted rests count as well as dotted notes.
          if (d->GetNumDots() > 0) ++dotted;
          auto* stem = dynamic_cast<CStemChunk*>(d);
          if (stem == nullptr) continue;
          if (stem->GetBeam() != nullptr) ++beamed;
          // A tie is counted at the note it leaves from, so a chain of three tied notes adds two,
          // not three.
          for (CNoteChunk* note : stem->GetNotes().GetList())
            if (note->GetTieOut() != nullptr) ++tied;
        }
      }
    }
    out << "staff " << s << " " << grid->GetStaffRef(s)->GetName().GetString() << ":";
    for (const auto& [kind, n] : kinds) out << " " << kind << "=" << n;
    out << " beamed=" << beamed << " tied=" << tied << " dotted=" << dotted << " lyrics=" << lyrics << "\n";
  }
  return out.str();
}

// Keeps a document and its score together. The document points at the score inside the same
// object, so the pair is held on the heap, where its address stays put when the unique_ptr is
// returned. The score is declared second and is therefore destroyed before the document.
struct Imported {
  CorpusDocument document;
  CScore score;
};

std::unique_ptr<Imported> ImportFile(const std::string& path, BOOL* result) {
  auto back = std::make_unique<Imported>();
  // The document and its score are linked and the empty score created before the operator is built
  // on the document, so the import starts from a score without music.
  back->document.m_pScore = &back->score;
  back->score.CreateScoreEmpty(&back->document);
  CScoreOperator op(&back->document, nullptr, &back->document.m_Generator);
  {
    // The inner scope destroys the importer while the operator and the score it was given still
    // exist.
    CNiffImport importer(&back->score);
    *result = importer.Import(&op, CString(path.c_str()));
  }
  return back;
}

// Takes the text of Summary and Marks from the laid-out original, exports it in three forms and
// compares the same texts after the import. Modes 0 and 1 use EMFtoNIF with its first flag off and
// on; mode 2 uses EMFtoFIN.
TEST(NiffImport, ExportedCorpusPiecesImportBackWithTheirMusic) {
  TempFolder folder;
  for (const char* name : {"piano", "quartet", "accidentals", "song"}) {
    CorpusDocument document;
    CScore score;
    WriteCorpusPiece(name, folder.File(std::string(name) + ".qvf"));
    ASSERT_TRUE(LoadAndLayOut(folder.File(std::string(name) + ".qvf"), document, score)) << name;
    const std::string expected = Summary(score.GetPart(0));
    // Taken before the first export, so all three forms are measured against the untouched score.
    // The second text leaves the lyrics out, for the two forms that do not keep syllables apart.
    const std::string marks = Marks(score.GetPart(0), true), words = Marks(score.GetPart(0), false);
    for (int mode = 0; mode < 3; ++mode) {
      SCOPED_TRACE(std::string(name) + " form " + std::to_string(mode));
      const std::string path = folder.File(std::string(name) + std::to_string(mode) + ".nif");
      CEMF_FIN exporter;
      const int written = mode == 2 ? exporter.EMFtoFIN(&score, path.c_str())
                                    : exporter.EMFtoNIF(&score, path.c_str(), mode == 1, false, false, false);
      ASSERT_EQ(written, 0) << exporter.GetReason();
      // Installed after the export, so what it holds at the check below was shown during the
      // import.
      MessageCatcher messages;
      BOOL ok = FALSE;
      std::unique_ptr<Imported> back = ImportFile(path, &ok);
      ASSERT_TRUE(ok);
      EXPECT_TRUE(MessageCatcher::Messages().empty());
      ASSERT_EQ(back->score.GetNumOfParts(), 1);
      EXPECT_EQ(Summary(back->score.GetPart(0)), expected);
      // Mode 2 has to give the lyrics back syllable by syllable; for modes 0 and 1 the lyrics are
      // not compared, but all the other counts still are.
      EXPECT_EQ(Marks(back->score.GetPart(0), mode == 2), mode == 2 ? marks : words);
    }
  }
}


// Dynamic marks and hairpins come back on the side of the staff the file
// places them: the piano piece's marks stand under the staff, and one set
// over it stays over it; so does a hairpin under it and one over it.
TEST(NiffImport, DynamicMarksComeBackOnTheSideOfTheStaffTheyStandOn) {
  TempFolder folder;
  // On the first staff, in order: whether each mark and hairpin stands
  // over the middle line.
  const auto sides = [](CScore& score) {
    // A hairpin is found by its end chunk, recognised by this type code, and its height is read
    // from the data that chunk refers to. It therefore takes its place in the list by where it
    // ends.
    constexpr unsigned long kHairpinStart = MakeTypeCode("dyn[");
    // The step is masked out and shifted down by eight bits before the comparison. A symbol
    // exactly on the middle line counts as not above.
    const auto above = [](int pitchEx) { return ((pitchEx & PITCHEX_STEP_MASK) >> 8) > PITCHEX_MIDDLE_LINE_STEP; };
    std::vector<bool> found;
    CSystemManager* grid = score.GetPart(0)->GetSystemManager();
    for (int b = 0; b < grid->GetNumOfSystems(); ++b)
      for (CMeasureChunk* chunk : grid->GetSystemRef(static_cast<unsigned long>(b))->GetMeasureRef(0)->GetChunks())
        if (auto* mark = dynamic_cast<CDynaSymbolChunk*>(chunk))
          found.push_back(above(mark->GetPitchEx()));
        else if (auto* end = dynamic_cast<CLongChunkEnd*>(chunk); end != nullptr && end->GetType() == kHairpinStart)
          found.push_back(above(end->GetLongChunkData()->GetBasePitchEx()));
    return found;
  };
  WriteCorpusPiece("piano", folder.File("piano.qvf"));
  {
    CorpusDocument document;
    CScore score;
    ASSERT_TRUE(LoadAndLayOut(folder.File("piano.qvf"), document, score));
    CSystemManager* grid = score.GetPart(0)->GetSystemManager();
    // Moves the dynamic marks of the first bar over the staff, while marks in later bars keep
    // their place, so the piece then has marks on both sides.
    for (CMeasureChunk* chunk : grid->GetSystemRef(0)->GetMeasureRef(0)->GetChunks())
      if (auto* mark = dynamic_cast<CDynaSymbolChunk*>(chunk)) mark->SetPitchExDirect(PITCHEX_FREE_SYMBOL_DEFAULT);
    CScoreOperator op(&document, nullptr, &document.m_Generator);
    // The hairpins are created and moved through the operator, so these changes stand between
    // BeginOperation and FinishOperation, and the score is saved after the operation is finished.
    op.BeginOperation(1);
    CMeasure* under = grid->GetSystemRef(2)->GetMeasureRef(0);
    CMeasure* over = grid->GetSystemRef(3)->GetMeasureRef(0);
    CHairpinChunkData* low = CHairpinChunkData::Create(&op, under, 4096, under, 24576, LONG_SUBTYPE_CRESCENDO);
    ASSERT_NE(low, nullptr);
    low->SetBasePitchExOp(&op, CDynaSymbolChunk::kUnderTheStaffPitchEx);
    ASSERT_NE(CHairpinChunkData::Create(&op, over, 4096, over, 24576, LONG_SUBTYPE_DECRESCENDO), nullptr);
    op.FinishOperation();
    // The changed score goes through a file, so the export below starts from a freshly loaded and
    // laid-out score.
    CQVFSaver saver{CString(folder.File("above.qvf").c_str())};
    score.Save(saver, false);
    ASSERT_EQ(saver.SaveToDisk(), 1);
  }
  CorpusDocument document;
  CScore score;
  ASSERT_TRUE(LoadAndLayOut(folder.File("above.qvf"), document, score));
  // Checks the starting point before the export, so a failure after the import points at the NIFF
  // round trip. In order: the mark moved over the staff, the hairpin under it, the hairpin over
  // it, and a later mark still under it.
  ASSERT_EQ(sides(score), (std::vector<bool>{true, false, true, false}));
  const std::string path = folder.File("piano.nif");
  CEMF_FIN exporter;
  ASSERT_EQ(exporter.EMFtoNIF(&score, path.c_str(), false, false, false, false), 0) << exporter.GetReason();
  BOOL ok = FALSE;
  std::unique_ptr<Imported> back = ImportFile(path, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(sides(back->score), (std::vector<bool>{true, false, true, false}));
}

}  // namespace

// The gatherers' rules, as tables.
TEST(NiffGatherers, ChordTextsLyricsTupletsAndBarlineStyles) {
  // Roots and basses count the letters from C as 1, so F is 4 and B is 7. A sharp adds 64 and a
  // flat, written "b" or "@", adds 128: "F#dim" gives 4 + 64 = 68, "Bbm7/F" gives 135 with bass 4.
  // A bass of 0 means none. A text with no known root, such as "Hm", goes whole into the
  // alterations with root 0, and blanks around a chord are dropped.
  struct Chord {
    const char* text;
    int root, bass;
    const char *kind, *extension, *alterations;
  } chords[] = {{"Cmaj7", 1, 0, "maj", "7", ""},    {"Dsus4", 2, 0, "", "sus", "4"}, {"G@", 5 + 128, 0, "", "", ""},
                {"Hm", 0, 0, "", "", "Hm"},         {"Bbm7/F", 7 + 128, 4, "m", "7", ""},
                {" F#dim ", 4 + 64, 0, "dim", "", ""}, {"", 0, 0, "", "", ""}};
  for (const Chord& c : chords) {
    SCOPED_TRACE(c.text);
    unsigned char root = 0, bass = 0;
    CString kind, extension, alterations;
    CChordAnalysis(c.text).GetInfo(root, bass, kind, extension, alterations);
    EXPECT_EQ(root, c.root);
    EXPECT_EQ(bass, c.bass);
    EXPECT_STREQ(kind.GetString(), c.kind);
    EXPECT_STREQ(extension.GetString(), c.extension);
    EXPECT_STREQ(alterations.GetString(), c.alterations);
  }

  CLyricData lyrics;
  // The text holds a backslash before each hyphen, and that pair parts the syllables. GetSyllable
  // uses up what it returns, so the order of the calls below matters: "Hal", "le", "lu", then an
  // empty string.
  lyrics.Add("Hal\\-le\\-lu", 5);
  EXPECT_STREQ(lyrics.GetSyllable(5).GetString(), "Hal");
  EXPECT_STREQ(lyrics.GetSyllable(5).GetString(), "le");
  EXPECT_FALSE(lyrics.IsEmpty(5));
  EXPECT_STREQ(lyrics.GetSyllable(5).GetString(), "lu");
  EXPECT_TRUE(lyrics.IsEmpty(5));
  EXPECT_STREQ(lyrics.GetSyllable(5).GetString(), "");

  CPedalData pedals;
  pedals.Add(CPoint(1, 1), 4);  // before its beginning: nothing
  EXPECT_EQ(pedals.Find(4), nullptr);
  pedals.AddBeg(CPoint(10, 20), 2, 5, 4, 6);
  pedals.Add(CPoint(30, 20), 4);
  // A second beginning under the same number 4 does not open a new record: its point joins the
  // line, and its kind and two values replace the earlier ones. Hence kind 3 and 7 + 8 = 15 below,
  // where the first beginning would have left 5 + 6 = 11.
  pedals.AddBeg(CPoint(40, 20), 3, 7, 4, 8);
  ASSERT_NE(pedals.Find(4), nullptr);
  EXPECT_EQ(pedals.Find(4)->points, (std::vector<CPoint>{CPoint(10, 20), CPoint(30, 20), CPoint(40, 20)}));
  EXPECT_EQ(pedals.Find(4)->kind, 3);
  EXPECT_EQ(pedals.Find(4)->a + pedals.Find(4)->b, 15);

  CTuplData tuplets;
  // Three notes in the time of two, with three nodes, under number 7. The first two references
  // report that more are to come, the third completes the tuplet, and later ones keep returning
  // false.
  tuplets.DesTuplet(3, 2, 3, 7, 0, 0);
  CTuplData::Record record;
  ASSERT_TRUE(tuplets.GetWaiting(record));
  EXPECT_EQ(record.actual, 3);
  EXPECT_EQ(record.normal, 2);
  EXPECT_TRUE(tuplets.RefTuplet(7));
  EXPECT_TRUE(tuplets.RefTuplet(7));
  EXPECT_FALSE(tuplets.RefTuplet(7)) << "a three-node tuplet is complete";
  EXPECT_FALSE(tuplets.RefTuplet(7));

  // Pairs of a barline code and the style expected for it, with the codes partly written as sums:
  // 4 + 8 + 128 is 140 and gives style 4. The code 999 gets the same style as code 2.
  for (auto [code, style] : std::vector<std::pair<int, int>>{{4 + 8 + 128, 4}, {1 + 2 + 16, 5}, {18, 3}, {2, 1},
                                                              {10, 2}, {139, 6}, {999, 1}})
    EXPECT_EQ(CMapBarlType::GetTypeENF(code), style) << code;
  EXPECT_EQ(CMapBarlType::EnumVal(0, 1) + CMapBarlType::EnumVal(1, 0) + CMapBarlType::EnumVal(3, 1), 4 + 8);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
