// The MusicXML import: the element tree (texts, entities, attributes,
// refused entity declarations), the time arithmetic, small hand-made files
// for the numbers a file may carry out of range, every file of the
// independent MusicXML suite (each imports without fault, or fails with a
// message), a table of suite files whose notes, measures, signatures, ties,
// slurs and lyrics are checked, and scores written through the model that
// go out and come back in.
#include <gtest/gtest.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "layout/CBarSpacer.h"
#include "layout/CLaidOutFactory.h"
#include "midi/model/CInstrumentList.h"
#include "musicxml/CMusicXMLImport.h"
#include "musicxml/CQVFtoMusicXML.h"
#include "musicxml/CQZXmlDocument.h"
#include "musicxml/CXMLCreator.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/CScoreOperator.h"
#include "operations/IScoreDocument.h"
#include "score-base/midi-link/CMidiInstrument.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CDynaSymbolChunk.h"
#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/elements/CLongChunkData.h"
#include "score-model/elements/CScoreUnits.h"
#include "score-model/elements/CGuitarChordChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CSlurChunkData.h"
#include "score-model/elements/CStemArticulation.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTabulatureNoteChunk.h"
#include "score-model/elements/CTabulatureStemChunk.h"
#include "score-model/elements/CTieChunkData.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CDrumSet.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "services/DocumentProperties.h"
#include "services/IPropertiesOwner.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

const std::string kSuite = std::string(ORKENNA_SHARED_TESTDATA) + "/musicxml/";

std::string TempPath(const std::string& name) {
  return testing::TempDir() + "xml-import-" + std::to_string(getpid()) + "-" + name;
}

std::string WriteTemp(const std::string& name, const std::string& text) {
  const std::string path = TempPath(name);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// A partwise document of one part "P1" around the measures given.
std::string Partwise(const std::string& partList, const std::string& measures) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"2.0\"><part-list>" + partList +
         "</part-list><part id=\"P1\">" + measures + "</part></score-partwise>";
}

const char* kOnePart = "<score-part id=\"P1\"><part-name>Music</part-name></score-part>";
const char* kFourFour =
    "<attributes><divisions>1</divisions><key><fifths>0</fifths></key><time><beats>4</beats><beat-type>4</beat-type>"
    "</time><clef><sign>G</sign><line>2</line></clef></attributes>";

std::string Note(const char* step, int octave, const std::string& extra = "", int duration = 1,
                 const char* type = "quarter") {
  return std::string("<note><pitch><step>") + step + "</step><octave>" + std::to_string(octave) +
         "</octave></pitch><duration>" + std::to_string(duration) + "</duration>" + extra + "<type>" + type +
         "</type></note>";
}

class Document : public IScoreDocument {
 public:
  Document() : m_Instruments(this) { BuildDocumentProperties(&m_Properties); }
  IPropertiesOwner* GetDocProperties() override { return &m_Properties; }
  CScore* GetScore() const override { return m_pScore; }
  CMidi* GetMidi() const override { return nullptr; }
  bool HasScore() const override { return m_pScore != nullptr; }
  void SetModifiedFlag(BOOL) override {}
  void ActionAutoSave() override {}
  CScoreIdGenerator* GetIDGen() override { return &m_Generator; }
  IInstrumentList* GetInstrumentList() const override { return const_cast<CInstrumentList*>(&m_Instruments); }
  CScoreIdGenerator m_Generator;
  IPropertiesOwner m_Properties;
  CScore* m_pScore = nullptr;
  CInstrumentList m_Instruments;
};

// Saves the score natively to path and loads it back into `loaded`, owned by
// `document`: true when the save, the reading and the making of the score
// all succeed.
bool SaveAndLoad(CScore& score, const std::string& path, Document& document, CScore& loaded) {
  CQVFSaver saver{CString(path.c_str())};
  score.Save(saver, false);
  if (saver.SaveToDisk() != 1) return false;
  document.m_pScore = &loaded;
  CQVFLoader loader(CString(path.c_str()), nullptr);
  return loader.LoadFromDisk() != 0 && loaded.CreateScore(&document, loader);
}

// One note head as the score holds it.
struct Head {
  int bar, staff, position, voice, duration, dots, pitch;  // pitch: the MIDI key
  bool tiedOut;
};

// A file imported into a fresh score.
class Imported {
 public:
  explicit Imported(const std::string& path) : m_Operator(&m_Document, nullptr, &m_Document.m_Generator) {
    CLaidOutFactory::Install();
    CBarSpacer::Install();
    m_Document.m_pScore = &m_Score;
    m_Score.CreateScoreEmpty(&m_Document);
    // The document's shared percussion instrument exists before the import,
    // as it does once any drum staff of the document has played.
    m_pPercussion = m_Document.m_Instruments.GetPercussionInstrument();
    CMusicXMLImport importer(&m_Score, nullptr);
    m_bResult = importer.Import(&m_Operator, CString(path.c_str()));
    m_nFailure = importer.GetFailure();
  }

  bool Ok() const { return m_bResult; }
  CMidiInstrument* SharedPercussion() const { return m_pPercussion; }
  CMusicXMLImport::Failure Failure() const { return m_nFailure; }
  CScore& Score() { return m_Score; }
  Document& Doc() { return m_Document; }
  CSystemManager* Grid() const { return m_Score.GetNumOfParts() > 0 ? m_Score.GetPart(0)->GetSystemManager() : nullptr; }
  int Bars() const { return Grid() != nullptr ? Grid()->GetNumOfSystems() : 0; }
  int Staves() const { return Grid() != nullptr ? Grid()->GetNumOfStaffs() : 0; }
  CMeasure* Measure(int bar, int staff) const {
    return Grid()->GetSystemRef(static_cast<unsigned long>(bar))->GetMeasureRef(staff);
  }
  CStaff* Staff(int s) const { return Grid()->GetStaffRef(s); }

  std::vector<CVerticalEventChunk*> Events(int bar, int staff) const {
    std::vector<CVerticalEventChunk*> events;
    CMeasure* m = Measure(bar, staff);
    for (CMeasureChunk* c = m->GetFirstChunk(CVerticalEventChunk::kType); c != nullptr;
         c = m->GetNextChunk(c, CVerticalEventChunk::kType))
      events.push_back(static_cast<CVerticalEventChunk*>(c));
    return events;
  }

  // The long names of the chord symbols of a measure, in order.
  std::vector<std::string> ChordNames(int bar, int staff) const {
    std::vector<std::string> names;
    CMeasure* m = Measure(bar, staff);
    for (CMeasureChunk* c = m->GetFirstChunk(CGuitarChordChunk::kType); c != nullptr;
         c = m->GetNextChunk(c, CGuitarChordChunk::kType)) {
      CString name;
      static_cast<CGuitarChordChunk*>(c)->ConstructChordName(name, true);
      names.push_back(name.GetString());
    }
    return names;
  }

  std::vector<Head> Heads() const {
    std::vector<Head> heads;
    for (int b = 0; b < Bars(); ++b)
      for (int s = 0; s < Staves(); ++s)
        for (CVerticalEventChunk* e : Events(b, s))
          for (int v = 0; v < 4; ++v)
            if (auto* stem = dynamic_cast<CStemChunk*>(e->GetStem(v)))
              for (CNoteChunk* n : stem->GetNotes().GetList())
                heads.push_back({b, s, e->GetLogicalPos(), v, stem->GetDuration(), stem->GetNumDots(),
                                 n->GetMidiPitch(true), n->GetTieOut() != nullptr});
    return heads;
  }

  int Rests() const {
    int count = 0;
    for (int b = 0; b < Bars(); ++b)
      for (int s = 0; s < Staves(); ++s)
        for (CVerticalEventChunk* e : Events(b, s))
          for (int v = 0; v < 4; ++v) count += dynamic_cast<CRestChunk*>(e->GetStem(v)) != nullptr;
    return count;
  }

  int Slurs() const {
    std::vector<CLongChunkData*> seen;
    for (int b = 0; b < Bars(); ++b)
      for (int s = 0; s < Staves(); ++s)
        for (CVerticalEventChunk* e : Events(b, s))
          for (int v = 0; v < 4; ++v)
            if (auto* stem = dynamic_cast<CStemChunk*>(e->GetStem(v)))
              for (int i = 0; stem->GetSlur(i) != nullptr; ++i)
                if (std::find(seen.begin(), seen.end(), stem->GetSlur(i)) == seen.end())
                  seen.push_back(stem->GetSlur(i));
    return static_cast<int>(seen.size());
  }

  // The syllables of a verse on the first staff, in order.
  std::vector<std::string> Lyrics(int verse, int staff = 0) const {
    std::vector<std::string> out;
    for (int b = 0; b < Bars(); ++b)
      for (CVerticalEventChunk* e : Events(b, staff))
        if (verse < e->GetNumLyricLines() && !e->GetLyric(verse).IsEmpty())
          out.push_back(std::string(e->GetLyric(verse).GetText().GetString()) + e->GetLyric(verse).GetSeparator());
    return out;
  }

 private:
  Document m_Document;
  CScore m_Score;
  CScoreOperator m_Operator;
  CMidiInstrument* m_pPercussion = nullptr;
  bool m_bResult = false;
  CMusicXMLImport::Failure m_nFailure = CMusicXMLImport::kNone;
};

// ---------------------------------------------------------------------------
// The element tree.

TEST(XmlTree, KeepsTextsAttributesAndOrder) {
  const std::string path = WriteTemp(
      "tree.xml",
      "<?xml version=\"1.0\"?>\n<root a=\"1\" b=\"x &amp; y\">\n  <one>A &amp;lt; B&#65;</one>\n  <two/>\n</root>");
  CQZXmlDocument document;
  ASSERT_TRUE(document.Parse(CString(path.c_str())));
  CQZXmlElement* root = document.GetRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(root->GetName(), "root");
  EXPECT_EQ(root->m_nChildren, 2);
  EXPECT_STREQ(root->m_pFirstChild->GetName(), "one");
  EXPECT_STREQ(root->m_pLastChild->GetName(), "two");
  // An escaped ampersand is resolved once: the rest stays plain text.
  EXPECT_STREQ(root->m_pFirstChild->m_strText, "A &lt; BA");
  // The text of an element with children holds the whitespace between them.
  EXPECT_STREQ(root->m_strText, "\n  \n  \n");
  CString value("kept");
  EXPECT_FALSE(root->Attribute(CString("A"), value));
  EXPECT_STREQ(value, "kept");
  EXPECT_TRUE(root->Attribute(CString("b"), value));
  EXPECT_STREQ(value, "x & y");
  EXPECT_STREQ(root->m_pFirstAttribute->GetName(), "a");
  EXPECT_STREQ(root->m_pLastAttribute->m_pPrev->GetName(), "a");
  std::remove(path.c_str());
}

TEST(XmlTree, RefusesWhatItCannotReadSafely) {
  const std::string laughs =
      "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;&lol;&lol;\">]>"
      "<lolz>&lol2;</lolz>";
  const std::string external =
      "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>";
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "<a>";
  for (int i = 0; i < 300; ++i) deep += "</a>";
  const struct {
    const char* name;
    std::string text;
    CQZXmlDocument::ParseError error;
  } cases[] = {
      {"empty", "", CQZXmlDocument::kMalformed},
      {"mismatched", "<a><b></a>", CQZXmlDocument::kMalformed},
      {"laughs", laughs, CQZXmlDocument::kEntities},
      {"external", external, CQZXmlDocument::kEntities},
      {"deep", deep, CQZXmlDocument::kTooDeep},
  };
  for (const auto& c : cases) {
    const std::string path = WriteTemp(c.name, c.text);
    CQZXmlDocument document;
    EXPECT_FALSE(document.Parse(CString(path.c_str()))) << c.name;
    EXPECT_EQ(document.GetError(), c.error) << c.name;
    std::remove(path.c_str());
  }
  CQZXmlDocument missing;
  EXPECT_FALSE(missing.Parse(CString(TempPath("absent.xml").c_str())));
  EXPECT_EQ(missing.GetError(), CQZXmlDocument::kCannotOpen);
}

TEST(XmlTree, RefusesAFileLargerThanTheLimitBeforeReadingIt) {
  const std::string path = TempPath("large.xml");
  {
    std::ofstream out(path, std::ios::binary);
    out << "<a>";
    out.seekp(CQZXmlDocument::kMaxFileBytes + 10);
    out << "</a>";
  }
  CQZXmlDocument document;
  EXPECT_FALSE(document.Parse(CString(path.c_str())));
  EXPECT_EQ(document.GetError(), CQZXmlDocument::kTooLarge);
  EXPECT_EQ(document.GetNodeCount(), 0u);
  std::remove(path.c_str());
}

// ---------------------------------------------------------------------------
// Time arithmetic.

TEST(ImportTime, DivisionLengthsPositionsAndDurations) {
  // beats, beat type, divisions, previous u -> u
  const int lengths[][5] = {
      {4, 4, 1, 8, 8192}, {4, 4, 480, 8, 17}, {6, 8, 2, 8, 5461}, {0, 4, 1, 77, 77},
      {3, 16, 1, 99, 99},  // a measure shorter than one division keeps the previous u
      {4, 4, 100000, 8, 1},  // longer than the scale: one unit a division
      {4, 0, 4, 5, 8},
  };
  for (const auto& l : lengths)
    EXPECT_EQ(CMusicXMLImport::DivisionLength(l[0], l[1], l[2], l[3]), l[4]) << l[0] << "/" << l[1] << " d=" << l[2];
  EXPECT_EQ(CMusicXMLImport::PositionFor(8192, 0, 0), 8191);
  EXPECT_EQ(CMusicXMLImport::PositionFor(8192, 1, 0), 16383);
  EXPECT_EQ(CMusicXMLImport::PositionFor(8192, 4, 1), 32768);
  EXPECT_EQ(CMusicXMLImport::PositionFor(8192, 7, 0), 32768);    // held to the measure
  EXPECT_EQ(CMusicXMLImport::PositionFor(8192, -3, 0), 0);
  EXPECT_EQ(CMusicXMLImport::PositionFor(0x7fffffff, 0x7fffffff, 0), 32768);

  // divisions in the note, divisions a quarter -> code, dots
  const int durations[][4] = {{8, 1, 1, 0}, {6, 1, 2, 1}, {4, 1, 2, 0}, {7, 2, 3, 2}, {3, 1, 3, 1},
                              {3, 2, 4, 1}, {1, 1, 4, 0}, {3, 4, 5, 0}, {1, 4, 6, 0}, {1, 64, 9, 0}};
  for (const auto& d : durations) {
    QVF_DURATION code;
    int dots = -1;
    CMusicXMLImport::CalculateDuration(d[0], d[1], code, dots);
    EXPECT_EQ(static_cast<int>(code), d[2]) << d[0] << "/" << d[1];
    EXPECT_EQ(dots, d[3]) << d[0] << "/" << d[1];
  }
}

// ---------------------------------------------------------------------------
// Hand-made files.

TEST(ImportFile, RefusedFilesSayWhy) {
  const struct {
    const char* name;
    std::string text;
    CMusicXMLImport::Failure failure;
  } cases[] = {
      {"timewise.xml", "<?xml version=\"1.0\"?><score-timewise><part-list/><measure number=\"1\"/></score-timewise>",
       CMusicXMLImport::kNotPartwise},
      {"broken.xml", "<score-partwise><part-list>", CMusicXMLImport::kMalformed},
      {"bare.xml", "<score-partwise/>", CMusicXMLImport::kEmpty},
  };
  for (const auto& c : cases) {
    const std::string path = WriteTemp(c.name, c.text);
    Imported file(path);
    EXPECT_FALSE(file.Ok()) << c.name;
    EXPECT_EQ(file.Failure(), c.failure) << c.name;
    EXPECT_NE(CMusicXMLImport::FailureMessage(file.Failure()), 0u);
    std::remove(path.c_str());
  }
  // A timewise file leaves the one part with one empty staff.
  const std::string path = WriteTemp("timewise.xml", cases[0].text);
  Imported timewise(path);
  EXPECT_EQ(timewise.Score().GetNumOfParts(), 1);
  EXPECT_EQ(timewise.Staves(), 1);
  std::remove(path.c_str());
  // The suite's compressed file is not XML.
  Imported compressed(kSuite + "90a-Compressed-MusicXML.mxl");
  EXPECT_FALSE(compressed.Ok());
  EXPECT_EQ(compressed.Failure(), CMusicXMLImport::kMalformed);
}

TEST(ImportFile, NotesLandInOrderWithVoicesChordsAndGraceNotes) {
  const std::string measures =
      "<measure number=\"1\">" + std::string(kFourFour) +
      "<note><grace/><pitch><step>D</step><octave>5</octave></pitch><voice>1</voice><type>eighth</type></note>"
      "<note><grace/><pitch><step>E</step><octave>5</octave></pitch><voice>1</voice><type>eighth</type></note>" +
      Note("C", 4, "<voice>1</voice>") + Note("E", 4, "<chord/><voice>1</voice>") +
      Note("G", 4, "<chord/><voice>1</voice>") +
      "<note><pitch><step>D</step><octave>4</octave></pitch><duration>3</duration><voice>1</voice><type>half</type>"
      "<dot/></note>"
      "<backup><duration>4</duration></backup>" +
      Note("A", 3, "<voice>2</voice>", 4, "whole") + "</measure>";
  const std::string path = WriteTemp("voices.xml", Partwise(kOnePart, measures));
  Imported file(path);
  ASSERT_TRUE(file.Ok());
  // The events in order with their keys: two grace notes, the chord and the
  // second voice's whole note in one event, the dotted half.
  std::vector<std::vector<int>> keys;
  std::vector<int> stemsWithThreeHeads;
  for (CVerticalEventChunk* e : file.Events(0, 0)) {
    std::vector<int> here;
    int three = 0;
    for (int v = 0; v < 4; ++v)
      if (auto* stem = dynamic_cast<CStemChunk*>(e->GetStem(v))) {
        for (CNoteChunk* n : stem->GetNotes().GetList()) here.push_back(n->GetMidiPitch(true));
        three += stem->GetNumNotes() == 3;
      }
    std::sort(here.begin(), here.end());
    keys.push_back(here);
    stemsWithThreeHeads.push_back(three);
  }
  EXPECT_EQ(keys, (std::vector<std::vector<int>>{{74}, {76}, {57, 60, 64, 67}, {62}}));
  EXPECT_EQ(stemsWithThreeHeads, (std::vector<int>{0, 0, 1, 0}));
  const std::vector<Head> heads = file.Heads();
  ASSERT_EQ(heads.size(), 7u);
  EXPECT_EQ(heads.back().duration, 3);
  EXPECT_EQ(heads.back().dots, 1);
  std::remove(path.c_str());
}

TEST(ImportFile, NumbersOutOfRangeAreBounded) {
  // Voices -1 and 99, staves 1000 and -5, verses -1 and 2000000000, a lyric
  // on verse 2 of the last staff.
  const std::string measures =
      "<measure number=\"1\">" + std::string(kFourFour) +
      Note("C", 4, "<voice>-1</voice><lyric number=\"-1\"><text>neg</text></lyric>") +
      Note("D", 4, "<voice>99</voice><lyric number=\"2000000000\"><text>far</text></lyric>") +
      Note("E", 4, "<voice>1</voice><staff>1000</staff><lyric number=\"2\"><text>two</text></lyric>") +
      Note("F", 4, "<voice>1</voice><staff>-5</staff>") + "</measure>";
  const std::string path = WriteTemp("bounds.xml", Partwise(kOnePart, measures));
  Imported file(path);
  ASSERT_TRUE(file.Ok());
  ASSERT_EQ(file.Staves(), CMusicXMLImport::kMaxStaves);
  EXPECT_EQ(file.Heads().size(), 4u);
  EXPECT_TRUE(file.Lyrics(0).empty());
  EXPECT_EQ(file.Lyrics(1, CMusicXMLImport::kMaxStaves - 1), std::vector<std::string>{"two "});
  for (CVerticalEventChunk* e : file.Events(0, 0)) EXPECT_LE(e->GetNumLyricLines(), CMusicXMLImport::kMaxVerses);
  std::remove(path.c_str());
}

// A key given by steps and alterations becomes the key signature of the
// circle of fifths it spells; any other key inserts none and the key in
// force stays (never a key of no accidentals in its place).
TEST(ImportFile, KeysByStepsAreTakenWhenTheScoreCanHoldThem) {
  struct Case {
    const char* key;
    int fifths;  // the key signature in force in the second measure; 99: none
  } cases[] = {
      {"<key-step>F</key-step><key-alter>1</key-alter><key-step>C</key-step><key-alter>1</key-alter>", 2},
      {"<key-step>B</key-step><key-alter>-1</key-alter><key-step>E</key-step><key-alter>-1</key-alter>"
       "<key-step>A</key-step><key-alter>-1</key-alter>",
       -3},
      {"<key-step>F</key-step><key-alter>1</key-alter><key-step>A</key-step><key-alter>-1</key-alter>", -1},
      {"<key-step>C</key-step><key-alter>1</key-alter>", -1},
      {"<key-step>F</key-step><key-alter>2</key-alter>", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const std::string measures =
        "<measure number=\"1\"><attributes><divisions>1</divisions><key><fifths>-1</fifths></key><time><beats>1"
        "</beats><beat-type>4</beat-type></time><clef><sign>G</sign><line>2</line></clef></attributes>" +
        Note("C", 4) + "</measure><measure number=\"2\"><attributes><key>" + c.key + "</key></attributes>" +
        Note("D", 4) + "</measure>";
    const std::string path = WriteTemp("keysteps.xml", Partwise(kOnePart, measures));
    Imported file(path);
    ASSERT_TRUE(file.Ok());
    CKeySignatureChunk* key = file.Measure(1, 0)->GetKeySignature();
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->GetKind() == 32 ? -key->GetCount() : key->GetCount(), c.fifths);
    std::remove(path.c_str());
  }
  Imported suite(kSuite + "13c-KeySignatures-NonTraditional.xml");
  ASSERT_TRUE(suite.Ok());
  EXPECT_EQ(suite.Measure(0, 0)->GetKeySignature(), nullptr);
}

TEST(ImportFile, ZeroDivisionsAndHugeMeasuresKeepPositionsInTheMeasure) {
  const std::string measures =
      "<measure number=\"1\"><attributes><divisions>1</divisions><time><beats>0</beats><beat-type>4</beat-type>"
      "</time></attributes>" +
      Note("C", 4) +
      "</measure><measure number=\"2\"><attributes><divisions>200000</divisions><time><beats>4</beats>"
      "<beat-type>4</beat-type></time></attributes>" +
      Note("C", 4, "", 200000) + "<backup><duration>900000</duration></backup>" + Note("D", 4, "", 200000) +
      "</measure>";
  const std::string path = WriteTemp("zero.xml", Partwise(kOnePart, measures));
  Imported file(path);
  ASSERT_TRUE(file.Ok());
  for (const Head& h : file.Heads()) {
    EXPECT_GE(h.position, 0);
    EXPECT_LE(h.position, 32768);
  }
  // The second measure's notes share the event at its start.
  EXPECT_EQ(file.Heads().size(), 3u);
  std::remove(path.c_str());
}

TEST(ImportFile, InstrumentsTakeOnlyValidMidiNumbersAndPercussionKeepsItsSharedInstrument) {
  const std::string partList =
      "<score-part id=\"P1\"><part-name>Drums</part-name>"
      "<score-instrument id=\"P1-I1\"><instrument-name>Snare</instrument-name></score-instrument>"
      "<score-instrument id=\"P1-I2\"><instrument-name>Gong</instrument-name></score-instrument>"
      "<midi-instrument id=\"P1-I1\"><midi-channel>10</midi-channel><midi-unpitched>39</midi-unpitched>"
      "</midi-instrument>"
      "<midi-instrument id=\"P1-I2\"><midi-channel>10</midi-channel><midi-unpitched>300</midi-unpitched>"
      "</midi-instrument>"
      // A pitched instrument of the drum part: the final assignment meets
      // the percussion staff.
      "<score-instrument id=\"P1-I3\"><instrument-name>Bells</instrument-name></score-instrument>"
      "<midi-instrument id=\"P1-I3\"><midi-program>15</midi-program></midi-instrument></score-part>"
      "<score-part id=\"P2\"><part-name>Voice</part-name>"
      "<score-instrument id=\"P2-I1\"><instrument-name>Flute</instrument-name></score-instrument>"
      "<midi-instrument id=\"P2-I1\"><midi-channel>3</midi-channel><midi-program>74</midi-program>"
      "<volume>80</volume><pan>90</pan></midi-instrument></score-part>";
  const std::string body =
      "<part id=\"P1\"><measure number=\"1\"><attributes><divisions>1</divisions><time><beats>4</beats>"
      "<beat-type>4</beat-type></time><clef><sign>percussion</sign></clef></attributes>"
      "<note><unpitched><display-step>C</display-step><display-octave>5</display-octave></unpitched>"
      "<duration>4</duration><instrument id=\"P1-I1\"/><type>whole</type></note>"
      "<note><unpitched><display-step>C</display-step><display-octave>40</display-octave></unpitched>"
      "<duration>4</duration><instrument id=\"P1-I1\"/><type>whole</type></note>"
      "<backup><duration>4</duration></backup>"
      "<note><unpitched><display-step>E</display-step><display-octave>4</display-octave></unpitched>"
      "<duration>4</duration><instrument id=\"P1-I2\"/><type>whole</type></note></measure></part>"
      "<part id=\"P2\"><measure number=\"1\"><attributes><clef><sign>G</sign><line>2</line></clef></attributes>" +
      Note("C", 5, "", 4, "whole") + "</measure></part>";
  const std::string path = WriteTemp(
      "drums.xml", "<?xml version=\"1.0\"?><score-partwise><part-list>" + partList + "</part-list>" + body +
                       "</score-partwise>");
  Imported file(path);
  ASSERT_TRUE(file.Ok());
  ASSERT_EQ(file.Staves(), 2);
  CStaff* drums = file.Staff(0);
  ASSERT_TRUE(drums->IsPercussionStaff());
  // The shared instrument is still the list's and the drum staff's.
  CMidiInstrument* shared = file.SharedPercussion();
  ASSERT_NE(shared, nullptr);
  const auto& listed = file.Doc().m_Instruments.GetInstruments();
  ASSERT_NE(std::find(listed.begin(), listed.end(), shared), listed.end());
  EXPECT_EQ(drums->GetInstrument(0), shared);
  // C5 on a five-line percussion staff is the snare's key (39 - 1).
  EXPECT_EQ(drums->GetDrumSet().GetMidiPitch(5, 0x80000 + 32738 + 35), 38);
  // A key beyond 128 is not taken: E4 keeps the drum set's own key.
  EXPECT_EQ(drums->GetDrumSet().GetMidiPitch(5, 0x80000 + 32768), CDrumSet().GetMidiPitch(5, 0x80000 + 32768));
  CMidiInstrument* flute = file.Staff(1)->GetInstrument(0);
  ASSERT_NE(flute, nullptr);
  EXPECT_EQ(flute->GetChannel(), 2);
  EXPECT_EQ(flute->GetStoredBasicInstrument(), 73);
  EXPECT_EQ(flute->GetVolume(), 101);
  EXPECT_EQ(flute->GetPan(), 127);
  std::remove(path.c_str());
}

TEST(ImportFile, OutOfRangeMidiNumbersAreIgnoredOrHeld) {
  const std::string partList =
      "<score-part id=\"P1\"><part-name>Bell</part-name>"
      "<score-instrument id=\"P1-I1\"><instrument-name>Bell</instrument-name></score-instrument>"
      "<midi-instrument id=\"P1-I1\"><midi-channel>40</midi-channel><midi-program>500</midi-program>"
      "<volume>1000</volume><pan>-400</pan></midi-instrument></score-part>";
  const std::string path = WriteTemp(
      "bell.xml", Partwise(partList, "<measure number=\"1\">" + std::string(kFourFour) + Note("C", 5, "", 4, "whole") +
                                         "</measure>"));
  Imported file(path);
  ASSERT_TRUE(file.Ok());
  CMidiInstrument* bell = file.Staff(0)->GetInstrument(0);
  ASSERT_NE(bell, nullptr);
  EXPECT_EQ(bell->GetChannel(), 0);
  EXPECT_EQ(bell->GetStoredBasicInstrument(), 0);
  EXPECT_EQ(bell->GetVolume(), 127);
  EXPECT_EQ(bell->GetPan(), 0);
  std::remove(path.c_str());
}

TEST(ImportFile, FramesBeyondTheirFieldsAreRefused) {
  const auto harmony = [](int strings, int frets) {
    return "<harmony><root><root-step>C</root-step></root><kind>major</kind><frame><frame-strings>" +
           std::to_string(strings) + "</frame-strings><frame-frets>" + std::to_string(frets) +
           "</frame-frets><frame-note><string>1</string><fret>1</fret></frame-note></frame></harmony>";
  };
  const std::string measures = "<measure number=\"1\">" + std::string(kFourFour) + harmony(6, 4) + Note("C", 4) +
                               harmony(40, 4) + Note("D", 4) + harmony(6, 300) + Note("E", 4) + "</measure>";
  const std::string path = WriteTemp("frames.xml", Partwise(kOnePart, measures));
  Imported file(path);
  ASSERT_TRUE(file.Ok());
  // The strings each chord's diagram marks (fretted or not played).
  std::vector<int> marked;
  CMeasure* m = file.Measure(0, 0);
  for (CMeasureChunk* c = m->GetFirstChunk(CGuitarChordChunk::kType); c != nullptr;
       c = m->GetNextChunk(c, CGuitarChordChunk::kType)) {
    auto* chord = static_cast<CGuitarChordChunk*>(c);
    int count = 0;
    for (int s = 0; s < chord->GetStringCount(); ++s) {
      int fret = 0, marks = 0;
      chord->MxGetShape(static_cast<unsigned>(s), fret, marks);
      count += marks != 0;
    }
    marked.push_back(count);
  }
  EXPECT_EQ(marked, (std::vector<int>{6, 0, 0}));
  std::remove(path.c_str());
}

// Each articulation mark lands on its stem on the side the file places it;
// a mark the file does not write stays off.
TEST(ImportFile, ArticulationsLandOnTheirSide) {
  struct Case {
    const char* marks;
    int staccato, accent, strongAccent, tenuto;  // -1 above, 1 below, 0 none
  };
  const std::vector<Case> cases = {
      {"<staccato/>", -1, 0, 0, 0},
      {"<accent placement=\"below\"/><tenuto placement=\"above\"/>", 0, 1, 0, -1},
      {"<strong-accent placement=\"below\"/><staccato placement=\"below\"/>", 1, 0, 1, 0},
      {"<breath-mark/>", 0, 0, 0, 0},
  };
  std::string notes;
  for (const Case& c : cases)
    notes += Note("C", 5, std::string("<notations><articulations>") + c.marks + "</articulations></notations>");
  const std::string path =
      WriteTemp("articulations.xml", Partwise(kOnePart, "<measure number=\"1\">" + std::string(kFourFour) + notes +
                                                            "</measure>"));
  Imported file(path);
  ASSERT_TRUE(file.Ok());
  const std::vector<CVerticalEventChunk*> events = file.Events(0, 0);
  ASSERT_EQ(events.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].marks);
    auto* stem = dynamic_cast<CStemChunk*>(events[i]->GetStem(0));
    ASSERT_NE(stem, nullptr);
    const CStemArticulation a = stem->GetArticulation();
    EXPECT_EQ(a.Get(CStemArticulation::kStaccato), cases[i].staccato);
    EXPECT_EQ(a.Get(CStemArticulation::kAccent), cases[i].accent);
    EXPECT_EQ(a.Get(CStemArticulation::kStrongAccent), cases[i].strongAccent);
    EXPECT_EQ(a.Get(CStemArticulation::kTenuto), cases[i].tenuto);
  }
  std::remove(path.c_str());
}

// Each accidental word of the file gives its head's accidental code; words
// the score has no sign for leave the head without one.
TEST(ImportFile, AccidentalWordsGiveTheirCodes) {
  const std::vector<std::pair<const char*, int>> cases = {
      {"sharp", 128},        {"natural-sharp", 128}, {"flat", 32},         {"natural-flat", 32}, {"natural", 8},
      {"double-sharp", 192}, {"sharp-sharp", 192},   {"flat-flat", 48},    {"quarter-sharp", 0}, {"Sharp", 0}};
  std::string measures;
  for (size_t i = 0; i < cases.size(); ++i)
    measures += "<measure number=\"" + std::to_string(i + 1) + "\">" + (i == 0 ? std::string(kFourFour) : "") +
                Note("F", 4, std::string("<accidental>") + cases[i].first + "</accidental>", 4, "whole") +
                "</measure>";
  const std::string path = WriteTemp("accidentals.xml", Partwise(kOnePart, measures));
  Imported file(path);
  ASSERT_TRUE(file.Ok());
  ASSERT_EQ(file.Bars(), static_cast<int>(cases.size()));
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].first);
    const std::vector<CVerticalEventChunk*> events = file.Events(static_cast<int>(i), 0);
    ASSERT_EQ(events.size(), 1u);
    auto* stem = dynamic_cast<CStemChunk*>(events[0]->GetStem(0));
    ASSERT_NE(stem, nullptr);
    ASSERT_EQ(stem->GetNumNotes(), 1);
    EXPECT_EQ(static_cast<int>(stem->GetNotes().GetList().front()->GetAccidental()), cases[i].second);
  }
  std::remove(path.c_str());
}

// A chord symbol's bass, added and altered degrees reach its name; a bass
// that names no letter leaves the chord without one.
TEST(ImportFile, ChordSymbolsTakeTheirBassAndDegrees) {
  const auto degree = [](int value, int alter, const char* type) {
    return "<degree><degree-value>" + std::to_string(value) + "</degree-value><degree-alter>" +
           std::to_string(alter) + "</degree-alter><degree-type>" + type + "</degree-type></degree>";
  };
  struct Case {
    std::string inside;
    const char* name;
  };
  const std::vector<Case> cases = {
      {"<bass><bass-step>B</bass-step><bass-alter>-1</bass-alter></bass>", "C7/Bb"},
      {"<bass><bass-step>E</bass-step></bass>", "C7/E"},
      {"<bass><bass-step>H</bass-step></bass>", "C7"},
      {degree(9, -1, "alter") + degree(13, 0, "add"), "C7b9add13"},
      {degree(5, 1, "alter") + "<bass><bass-step>G</bass-step><bass-alter>1</bass-alter></bass>", "C7#5/G#"},
  };
  std::string body;
  for (const Case& c : cases)
    body += "<harmony><root><root-step>C</root-step></root><kind>dominant</kind>" + c.inside + "</harmony>" +
            Note("C", 4);
  const std::string path =
      WriteTemp("chords.xml", Partwise(kOnePart, "<measure number=\"1\">" + std::string(kFourFour) + body +
                                                     "</measure>"));
  Imported file(path);
  ASSERT_TRUE(file.Ok());
  const std::vector<std::string> names = file.ChordNames(0, 0);
  std::vector<std::string> expected;
  for (const Case& c : cases) expected.push_back(c.name);
  EXPECT_EQ(names, expected);
  std::remove(path.c_str());
}

// The names chord symbols take from their root, kind and degrees: only
// "1" and "-1" alter a root, a root or kind outside the tables makes no
// chord, and degrees hidden, malformed or neither added nor altered are
// left out; parenthesised degrees share one group.
TEST(ImportFile, ChordSymbolsTakeTheirRootKindAndDegreeGroups) {
  const auto root = [](const char* step, const char* alter) {
    return std::string("<root><root-step>") + step + "</root-step>" +
           (alter != nullptr ? std::string("<root-alter>") + alter + "</root-alter>" : "") + "</root>";
  };
  const auto degree = [](int value, int alter, const char* type, const char* attributes = "",
                         const char* alterAttributes = "") {
    return std::string("<degree") + attributes + "><degree-value>" + std::to_string(value) +
           "</degree-value><degree-alter" + alterAttributes + ">" + std::to_string(alter) +
           "</degree-alter><degree-type>" + type + "</degree-type></degree>";
  };
  struct Case {
    std::string inside;
    const char* name;  // null: no chord is made
  };
  const std::vector<Case> cases = {
      {root("F", "1") + "<kind>minor</kind>", "F#min"},
      {root("B", "-1") + "<kind>major-seventh</kind>", "Bbmaj7"},
      {root("D", "1.0") + "<kind>major</kind>", "D"},
      {root("H", nullptr) + "<kind>major</kind>", nullptr},
      {"<root><root-alter>1</root-alter><root-step>C</root-step></root><kind>major</kind>", nullptr},
      {root("C", nullptr) + "<kind>none</kind>", nullptr},
      {"<kind>major</kind>", nullptr},
      {root("G", nullptr) + "<kind parentheses-degrees=\"yes\">dominant</kind>" + degree(9, -1, "alter") +
           degree(13, 0, "add"),
       "G7(b9add13)"},
      {root("G", nullptr) + "<kind>dominant</kind>" + degree(5, 1, "alter", "", " plus-minus=\"yes\"") +
           degree(9, -1, "alter", "", " plus-minus=\"yes\""),
       "G7+5-9"},
      {root("A", nullptr) + "<kind>minor</kind>" + degree(9, 0, "add", " print-object=\"no\"") +
           degree(5, 0, "subtract") + "<degree><degree-value>11</degree-value><degree-type>add</degree-type></degree>" +
           degree(0, 1, "alter") + degree(6, 0, "add"),
       "Aminadd6"},
  };
  std::string body;
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    body += "<harmony>" + c.inside + "</harmony>" + Note("C", 4);
    if (c.name != nullptr) expected.push_back(c.name);
  }
  const std::string path = WriteTemp("chord-names.xml",
                                     Partwise(kOnePart, "<measure number=\"1\"><attributes><divisions>1</divisions>"
                                                        "<time><beats>10</beats><beat-type>4</beat-type></time>"
                                                        "<clef><sign>G</sign><line>2</line></clef></attributes>" +
                                                            body + "</measure>"));
  Imported file(path);
  ASSERT_TRUE(file.Ok());
  const std::vector<std::string> names = file.ChordNames(0, 0);
  EXPECT_EQ(names, expected);
  std::remove(path.c_str());
}

// A frame's notes count from its first fret and its highest string; a barre
// runs from the string where it starts to the one where it stops, one that
// never stops is dropped, and strings the frame does not name are not
// played.
TEST(ImportFile, FrameNotesTakeTheirStringsFretsAndBarres) {
  const auto note = [](int string, int fret, const std::string& extra = "") {
    return "<frame-note><string>" + std::to_string(string) + "</string><fret>" + std::to_string(fret) + "</fret>" +
           extra + "</frame-note>";
  };
  const std::string barreStart = "<fingering>1</fingering><barre type=\"start\"/>";
  const std::string barreStop = "<barre type=\"stop\"/>";
  struct Case {
    std::string frame;
    int firstFret;
    std::vector<int> frets;  // per string index (lowest string first); -1 not played
    int barreFrom, barreTo;  // -1: no barre
  };
  const std::vector<Case> cases = {
      // The lowest string on the first fret shown; the others not played.
      {"<frame-strings>6</frame-strings><frame-frets>4</frame-frets><first-fret>3</first-fret>" + note(6, 3), 3,
       {1, -1, -1, -1, -1, -1}, -1, -1},
      // A barre over strings 5 to 1 on fret 1 with two fingers above it.
      {"<frame-strings>6</frame-strings><frame-frets>4</frame-frets>" + note(5, 1, barreStart) + note(4, 3) +
           note(3, 3) + note(2, 1) + note(1, 1, barreStop),
       0, {-1, 1, 3, 3, 1, 1}, 1, 5},
      // A barre that starts and never stops is dropped.
      {"<frame-strings>4</frame-strings><frame-frets>5</frame-frets>" + note(4, 2, barreStart) + note(1, 0), 0,
       {2, -1, -1, 0}, -1, -1},
      // A note beyond the frame ends the reading before the strings are
      // marked: what was read before it stays.
      {"<frame-strings>6</frame-strings><frame-frets>4</frame-frets>" + note(1, 2) + note(7, 1) + note(2, 2), 0,
       {0, 0, 0, 0, 0, 2}, -1, -1},
  };
  std::string body;
  for (const Case& c : cases)
    body += "<harmony><root><root-step>C</root-step></root><kind>major</kind><frame>" + c.frame +
            "</frame></harmony>" + Note("C", 4);
  const std::string path =
      WriteTemp("frame-notes.xml", Partwise(kOnePart, "<measure number=\"1\">" + std::string(kFourFour) + body +
                                                          "</measure>"));
  Imported file(path);
  ASSERT_TRUE(file.Ok());
  std::vector<CGuitarChordChunk*> chords;
  CMeasure* m = file.Measure(0, 0);
  for (CMeasureChunk* c = m->GetFirstChunk(CGuitarChordChunk::kType); c != nullptr;
       c = m->GetNextChunk(c, CGuitarChordChunk::kType))
    chords.push_back(static_cast<CGuitarChordChunk*>(c));
  ASSERT_EQ(chords.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const CGuitarChordChunk& chord = *chords[i];
    ASSERT_EQ(chord.GetStringCount(), static_cast<int>(c.frets.size())) << i;
    EXPECT_EQ(chord.GetChord().m_gridPosition & 15, c.firstFret) << i;
    std::vector<int> frets;
    int barreFrom = -1, barreTo = -1;
    for (int s = 0; s < chord.GetStringCount(); ++s) {
      int fret = 0, marks = 0;
      chord.MxGetShape(static_cast<unsigned>(s), fret, marks);
      frets.push_back(marks == 0x10 ? fret : marks == 0x20 ? -1 : 0);
      const unsigned short cell = chord.GetChord().m_strings[s];
      if ((cell & 0x80) != 0 && barreFrom < 0) {
        barreFrom = s;
        barreTo = (cell >> 12) & 15;
      }
    }
    EXPECT_EQ(frets, c.frets) << i;
    EXPECT_EQ(barreFrom, c.barreFrom) << i;
    EXPECT_EQ(barreTo, c.barreTo) << i;
  }
  std::remove(path.c_str());
}

// A chord stands on the staff it names; chords written before one note
// spread back from it toward the event before them, unless the last of them
// is placed by the file itself.
TEST(ImportFile, ChordSymbolsStandOnTheirStaffAndSpreadBeforeTheirNote) {
  const std::string chord = "<harmony><root><root-step>C</root-step></root><kind>major</kind></harmony>";
  const std::string placed =
      "<harmony relative-x=\"-30\" default-y=\"40\"><root><root-step>D</root-step></root><kind>major</kind></harmony>";
  const std::string onTwo =
      "<harmony><root><root-step>E</root-step></root><kind>major</kind><staff>2</staff></harmony>";
  const std::string measures =
      "<measure number=\"1\"><attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type>"
      "</time><staves>2</staves><clef number=\"1\"><sign>G</sign><line>2</line></clef><clef number=\"2\"><sign>F"
      "</sign><line>4</line></clef></attributes>" +
      Note("C", 4, "<staff>1</staff>", 2, "half") + chord + chord + Note("D", 4, "<staff>1</staff>", 2, "half") +
      "</measure><measure number=\"2\">" + Note("C", 4, "<staff>1</staff>", 2, "half") + chord + placed + onTwo +
      Note("D", 4, "<staff>1</staff>", 2, "half") + "</measure>";
  const std::string path = WriteTemp("chord-places.xml", Partwise(kOnePart, measures));
  Imported file(path);
  ASSERT_TRUE(file.Ok());
  ASSERT_EQ(file.Staves(), 2);
  const auto chords = [&](int bar, int staff) {
    std::vector<int> positions;
    CMeasure* m = file.Measure(bar, staff);
    for (CMeasureChunk* c = m->GetFirstChunk(CGuitarChordChunk::kType); c != nullptr;
         c = m->GetNextChunk(c, CGuitarChordChunk::kType))
      positions.push_back(c->GetLogicalPos());
    return positions;
  };
  // The bars are spaced once read: the chords keep their places between
  // the notes' events, the last at the second note, the first a quarter of
  // the way back from the middle between the notes.
  const int left = file.Events(0, 0).at(0)->GetLogicalPos();
  const int p = file.Events(0, 0).at(1)->GetLogicalPos();
  const std::vector<int> spread = chords(0, 0);
  ASSERT_EQ(spread.size(), 2u);
  EXPECT_NEAR(spread[0], (left + 3 * p) / 4, 2);
  EXPECT_EQ(spread[1], p);
  EXPECT_EQ(chords(0, 1), std::vector<int>{});
  // A chord the file places stays where its time puts it and spreads none
  // before it; a chord of the other staff stands alone at its time (a
  // measure without notes is not spaced).
  const int second = file.Events(1, 0).at(1)->GetLogicalPos();
  EXPECT_EQ(chords(1, 0), (std::vector<int>{second, second}));
  EXPECT_EQ(chords(1, 1), std::vector<int>{CMusicXMLImport::PositionFor(8192, 2, 0)});
  std::remove(path.c_str());
}

// ---------------------------------------------------------------------------
// The independent suite.

std::vector<std::string> SuiteFiles() {
  std::vector<std::string> names;
  if (DIR* dir = opendir(kSuite.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0) names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Every file imports, and the score it makes saves and loads back whole (no
// object the import made is left outside the score's structure).
TEST(ImportSuite, EveryFileImportsWithoutFaultAndSavesWhole) {
  const std::vector<std::string> names = SuiteFiles();
  ASSERT_GT(names.size(), 100u);
  const std::string saved = TempPath("saved.qvf");
  for (const std::string& name : names) {
    Imported file(kSuite + name);
    EXPECT_TRUE(file.Ok()) << name;
    EXPECT_GE(file.Bars(), 1) << name;
    Document document;
    CScore loaded;
    ASSERT_TRUE(SaveAndLoad(file.Score(), saved, document, loaded)) << name;
  }
  std::remove(saved.c_str());
}

// What the file itself says, read with plain patterns beside the import's
// tree: the measures of its first part, its pitched notes, tie starts, slur
// starts, the first verse's syllables, the first key and time.
struct Written {
  int measures = 0, notes = 0, ties = 0, slurs = 0, fifths = 0, beats = 0, beatType = 0;
  std::vector<std::string> lyrics;
};

Written ReadWritten(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  Written w;
  const size_t firstPart = text.find("<part ");
  const size_t secondPart = text.find("<part ", firstPart + 1);
  const std::string part = text.substr(firstPart, secondPart == std::string::npos ? std::string::npos : secondPart - firstPart);
  const auto count = [](const std::string& where, const std::string& pattern) {
    const std::regex re(pattern);
    return static_cast<int>(std::distance(std::sregex_iterator(where.begin(), where.end(), re), std::sregex_iterator()));
  };
  w.measures = count(part, "<measure[ >]");
  const std::regex note("<note[ >][\\s\\S]*?</note>");
  std::map<int, bool> open;  // slur numbers started
  for (auto it = std::sregex_iterator(text.begin(), text.end(), note); it != std::sregex_iterator(); ++it) {
    const std::string n = it->str();
    if (n.find("<rest") != std::string::npos) continue;
    ++w.notes;
    w.ties += count(n, "<tie [^>]*type=\"start\"");
    // A slur is made when a stop of its number follows its start.
    const std::regex slur("<slur ([^>]*)/?>");
    for (auto s = std::sregex_iterator(n.begin(), n.end(), slur); s != std::sregex_iterator(); ++s) {
      const std::string attributes = (*s)[1];
      std::smatch number;
      const int k = std::regex_search(attributes, number, std::regex("number=\"([0-9]+)\"")) ? std::stoi(number[1]) : 1;
      if (attributes.find("type=\"stop\"") != std::string::npos && open[k]) {
        ++w.slurs;
        open[k] = false;
      }
    }
    for (auto s = std::sregex_iterator(n.begin(), n.end(), slur); s != std::sregex_iterator(); ++s) {
      const std::string attributes = (*s)[1];
      std::smatch number;
      const int k = std::regex_search(attributes, number, std::regex("number=\"([0-9]+)\"")) ? std::stoi(number[1]) : 1;
      if (attributes.find("type=\"start\"") != std::string::npos) open[k] = true;
    }
  }
  // Lyrics of verse 1 (or without a number); the last text of a syllable.
  const std::regex lyric("<lyric([^>]*)>([\\s\\S]*?)</lyric>");
  for (auto it = std::sregex_iterator(part.begin(), part.end(), lyric); it != std::sregex_iterator(); ++it) {
    const std::string attributes = (*it)[1];
    if (attributes.find("number=") != std::string::npos && attributes.find("number=\"1\"") == std::string::npos)
      continue;
    const std::string body = (*it)[2];
    const std::regex textOf("<text[^>]*>([^<]*)</text>");
    std::string last;
    for (auto t = std::sregex_iterator(body.begin(), body.end(), textOf); t != std::sregex_iterator(); ++t) last = (*t)[1];
    w.lyrics.push_back(last);
  }
  std::smatch m;
  // A key signature holds at most seven sharps or flats.
  if (std::regex_search(text, m, std::regex("<fifths>(-?[0-9]+)</fifths>")))
    w.fifths = std::clamp(std::stoi(m[1]), -7, 7);
  if (std::regex_search(text, m, std::regex("<beats>([0-9]+)</beats>\\s*<beat-type>([0-9]+)</beat-type>"))) {
    w.beats = std::stoi(m[1]);
    w.beatType = std::stoi(m[2]);
  }
  return w;
}

// Note types the score cannot hold are kept at its limits with their dots:
// maxima and long as breves, 256th to 1024th as 128ths.
TEST(ImportSuite, ValuesBeyondTheScoresRangeKeepTheirDots) {
  Imported file(kSuite + "03a-Rhythm-Durations.xml");
  ASSERT_TRUE(file.Ok());
  std::vector<std::pair<int, int>> got;
  for (const Head& h : file.Heads()) got.emplace_back(h.duration, h.dots);
  const std::vector<int> codes = {1, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 9, 9};
  std::vector<std::pair<int, int>> expected;
  for (int dots = 0; dots < 3; ++dots)
    for (int code : codes) expected.emplace_back(code, dots);
  EXPECT_EQ(got, expected);
}

class SuiteFile : public testing::TestWithParam<const char*> {};

TEST_P(SuiteFile, HoldsWhatTheFileWrites) {
  const std::string path = kSuite + GetParam();
  const Written written = ReadWritten(path);
  Imported file(path);
  ASSERT_TRUE(file.Ok());
  EXPECT_EQ(file.Bars(), written.measures);
  const std::vector<Head> heads = file.Heads();
  EXPECT_EQ(static_cast<int>(heads.size()), written.notes);
  EXPECT_EQ(static_cast<int>(std::count_if(heads.begin(), heads.end(), [](const Head& h) { return h.tiedOut; })),
            written.ties);
  EXPECT_EQ(file.Slurs(), written.slurs);
  std::vector<std::string> lyrics;
  for (const std::string& syllable : file.Lyrics(0)) lyrics.push_back(syllable.substr(0, syllable.size() - 1));
  lyrics.erase(std::remove(lyrics.begin(), lyrics.end(), "_"), lyrics.end());
  EXPECT_EQ(lyrics, written.lyrics);
  CKeySignatureChunk* key = file.Measure(0, 0)->GetKeySignature();
  EXPECT_EQ(key != nullptr ? (key->GetKind() == 32 ? -key->GetCount() : key->GetCount()) : 0, written.fifths);
  if (written.beats > 0) {
    CTimeSignatureChunk* time = file.Grid()->GetSystemRef(0)->GetTimeSignature();
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->GetNumerator(), written.beats);
    EXPECT_EQ(time->GetDenominator(), written.beatType);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, SuiteFile,
    testing::Values("01a-Pitches-Pitches.xml", "01b-Pitches-Intervals.xml", "01c-Pitches-NoVoiceElement.xml",
                    "02a-Rests-Durations.xml", "02b-Rests-PitchedRests.xml", "02c-Rests-MultiMeasureRests.xml",
                    "03a-Rhythm-Durations.xml", "03b-Rhythm-Backup.xml", "03c-Rhythm-DivisionChange.xml",
                    "11a-TimeSignatures.xml", "12a-Clefs.xml", "13a-KeySignatures.xml", "21a-Chord-Basic.xml",
                    "23a-Tuplets.xml", "24a-GraceNotes.xml", "31a-Directions.xml", "32a-Notations.xml",
                    "33a-Spanners.xml", "33b-Spanners-Tie.xml", "33c-Spanners-Slurs.xml", "41a-MultiParts-Partorder.xml",
                    "41b-MultiParts-MoreThan10.xml", "43a-PianoStaff.xml", "45a-SimpleRepeat.xml",
                    "45b-RepeatWithAlternatives.xml", "46a-Barlines.xml", "52b-Breaks.xml", "61a-Lyrics.xml",
                    "61b-MultipleLyrics.xml", "71a-Chordnames.xml", "71c-ChordsFrets.xml",
                    "72a-TransposingInstruments.xml"),
    [](const testing::TestParamInfo<const char*>& info) {
      std::string name = info.param;
      name = name.substr(0, name.find('-'));
      return name;
    });

}  // namespace

// The import starts from an empty instrument list but for the shared
// percussion instrument, and the staves get instruments of their own.
TEST(ImportFile, TheInstrumentListStartsWithoutUnusedInstruments) {
  Document document;
  CScoreOperator op(&document, nullptr, &document.m_Generator);
  CLaidOutFactory::Install();
  CBarSpacer::Install();
  CScore score;
  document.m_pScore = &score;
  score.CreateScoreEmpty(&document);
  CMidiInstrument* unused = document.m_Instruments.MakeInstrument();
  ASSERT_NE(unused, nullptr);
  CMidiInstrument* percussion = document.m_Instruments.GetPercussionInstrument();
  const std::string path = WriteTemp("unused.xml", Partwise(kOnePart, "<measure number=\"1\">" +
                                                                          std::string(kFourFour) +
                                                                          Note("C", 4, "", 4, "whole") + "</measure>"));
  CMusicXMLImport importer(&score, nullptr);
  ASSERT_TRUE(importer.Import(&op, CString(path.c_str())));
  const auto& listed = document.m_Instruments.GetInstruments();
  EXPECT_EQ(std::find(listed.begin(), listed.end(), unused), listed.end());
  EXPECT_NE(std::find(listed.begin(), listed.end(), percussion), listed.end());
  EXPECT_NE(score.GetPart(0)->GetSystemManager()->GetStaffRef(0)->GetInstrument(0), nullptr);
  std::remove(path.c_str());
}

// A piano part opening with a pick-up of one quarter, then a beam begun on
// the lower staff that goes on to the staff above. The pick-up bar plays one
// quarter long (the bar after it comes in on time), and the note drawn on the
// upper staff sounds by the treble clef there, also once the score has been
// saved and loaded again (the visit of the other staff is never stored).
TEST(ImportFile, APickUpPlaysShortAndANoteOnTheStaffAboveKeepsItsPitchThroughASave) {
  const std::string piano = "<score-part id=\"P1\"><part-name>Piano</part-name></score-part>";
  const std::string attributes =
      "<attributes><divisions>2</divisions><key><fifths>0</fifths></key><time><beats>4</beats>"
      "<beat-type>4</beat-type></time><staves>2</staves><clef number=\"1\"><sign>G</sign><line>2</line></clef>"
      "<clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>";
  const auto note = [](const char* step, int octave, int staff, const char* beam, int voice) {
    return std::string("<note><pitch><step>") + step + "</step><octave>" + std::to_string(octave) +
           "</octave></pitch><duration>1</duration><voice>" + std::to_string(voice) +
           "</voice><type>eighth</type><staff>" + std::to_string(staff) + "</staff><beam number=\"1\">" + beam +
           "</beam></note>";
  };
  const std::string measures =
      "<measure number=\"0\" implicit=\"yes\">" + attributes +
      "<note><pitch><step>C</step><octave>5</octave></pitch><duration>2</duration><voice>1</voice>"
      "<type>quarter</type><staff>1</staff></note></measure>"
      "<measure number=\"1\"><note><rest/><duration>8</duration><voice>1</voice><type>whole</type>"
      "<staff>1</staff></note><backup><duration>8</duration></backup>" +
      note("D", 3, 2, "begin", 5) + note("D", 4, 1, "end", 5) +
      "<forward><duration>6</duration><voice>5</voice><staff>2</staff></forward></measure>";
  const std::string path = WriteTemp("pickup.xml", Partwise(piano, measures));
  Imported file(path);
  ASSERT_TRUE(file.Ok());
  ASSERT_EQ(file.Bars(), 2);
  CSystem* pickup = file.Grid()->GetSystemRef(0);
  EXPECT_FALSE(pickup->LockToTimeSignature());
  EXPECT_EQ(pickup->GetFullTime(), TIME_WHOLE_NOTE / 4);
  EXPECT_TRUE(file.Grid()->GetSystemRef(1)->LockToTimeSignature());

  // The lower staff's keys in the second bar, in order.
  const auto lowerKeys = [](CSystemManager* grid) {
    std::vector<int> keys;
    CMeasure* m = grid->GetSystemRef(1)->GetMeasureRef(1);
    for (CMeasureChunk* c = m->GetFirstChunk(CVerticalEventChunk::kType); c != nullptr;
         c = m->GetNextChunk(c, CVerticalEventChunk::kType))
      for (int v = 0; v < 4; ++v)
        if (auto* stem = dynamic_cast<CStemChunk*>(static_cast<CVerticalEventChunk*>(c)->GetStem(v)))
          for (CNoteChunk* n : stem->GetNotes().GetList()) keys.push_back(n->GetMidiPitch(true));
    return keys;
  };
  EXPECT_EQ(lowerKeys(file.Grid()), (std::vector<int>{50, 62}));

  const std::string saved = TempPath("pickup.qvf");
  Document document;
  CScore loaded;
  ASSERT_TRUE(SaveAndLoad(file.Score(), saved, document, loaded));
  CSystemManager* grid = loaded.GetPart(0)->GetSystemManager();
  EXPECT_FALSE(grid->GetSystemRef(0)->LockToTimeSignature());
  EXPECT_EQ(lowerKeys(grid), (std::vector<int>{50, 62}));
  std::remove(path.c_str());
  std::remove(saved.c_str());
}

// The bars count from the number the file gives its first bar (a pick-up
// numbered 0 makes the next bar 1), also once the score has been saved and
// loaded again; a first number that is not a whole number leaves the count
// at 1.
TEST(ImportFile, BarsCountFromTheFilesFirstNumberThroughASave) {
  const struct {
    const char* first;
    int number;
  } cases[] = {{"0\" implicit=\"yes", 0}, {"7", 7}, {"2b", 1}, {"-4", -4}};
  for (const auto& c : cases) {
    const std::string measures = std::string("<measure number=\"") + c.first + "\">" +
                                 "<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type>"
                                 "</time></attributes>" +
                                 Note("C", 5) + "</measure><measure number=\"x\">" + Note("D", 5, "", 4, "whole") +
                                 "</measure><measure>" + Note("E", 5, "", 4, "whole") + "</measure>";
    const std::string path = WriteTemp("numbers.xml", Partwise(kOnePart, measures));
    Imported file(path);
    ASSERT_TRUE(file.Ok()) << c.first;
    const auto numbers = [](CSystemManager* grid) {
      std::vector<int> out;
      for (int b = 0; b < grid->GetNumOfSystems(); ++b)
        out.push_back(grid->GetSystemRef(static_cast<unsigned long>(b))->GetNumber());
      return out;
    };
    const std::vector<int> expected = {c.number, c.number + 1, c.number + 2};
    EXPECT_EQ(numbers(file.Grid()), expected) << c.first;

    const std::string saved = TempPath("numbers.qvf");
    Document document;
    CScore loaded;
    ASSERT_TRUE(SaveAndLoad(file.Score(), saved, document, loaded)) << c.first;
    EXPECT_EQ(numbers(loaded.GetPart(0)->GetSystemManager()), expected) << c.first;
    std::remove(path.c_str());
    std::remove(saved.c_str());
  }
}

// Every tie of the score joins two notes of one voice.
void ExpectTiesWithinTheirVoices(Imported& file) {
  int ties = 0;
  for (int b = 0; b < file.Bars(); ++b)
    for (int s = 0; s < file.Staves(); ++s)
      for (CVerticalEventChunk* e : file.Events(b, s))
        for (int v = 0; v < 4; ++v)
          if (auto* stem = dynamic_cast<CStemChunk*>(e->GetStem(v)))
            for (CNoteChunk* n : stem->GetNotes().GetList())
              if (CNoteChunk* next = n->GetTieOut() != nullptr ? n->GetTieOut()->GetSecondNote() : nullptr) {
                ++ties;
                EXPECT_EQ(next->GetStem()->GetVoice(), stem->GetVoice())
                    << "bar " << b + 1 << " key " << n->GetMidiPitch(true);
              }
  EXPECT_GT(ties, 0);
}

// A note of the top voice tied over the barline, where the voices of the
// bar before stand in another order than the next bar's by pitch: the tied
// note keeps its voice into the next bar, where the tie then goes on to a
// note of the same voice. Voices 2 and 4 of the file hold the lower notes.
TEST(ImportFile, ANoteTiedOverTheBarlineKeepsItsVoice) {
  const std::string threeFour =
      "<attributes><divisions>2</divisions><key><fifths>0</fifths></key><time><beats>3</beats>"
      "<beat-type>4</beat-type></time><clef><sign>G</sign><line>2</line></clef></attributes>";
  const std::string rest = "<note><rest/><duration>2</duration><voice>%</voice><type>quarter</type></note>";
  const auto restIn = [&rest](const char* voice) { return std::regex_replace(rest, std::regex("%"), voice); };
  const std::string measures =
      "<measure number=\"1\">" + threeFour +
      Note("A", 4, "<tie type=\"start\"/><voice>1</voice><dot/>", 6, "half") + "<backup><duration>6</duration></backup>" +
      restIn("2") + Note("D", 4, "<voice>2</voice>", 2) + Note("C", 4, "<voice>2</voice>", 2) +
      "<backup><duration>6</duration></backup>" + restIn("4") + Note("B", 3, "<voice>4</voice>", 4, "half") +
      "</measure><measure number=\"2\">" +
      Note("A", 4, "<tie type=\"stop\"/><tie type=\"start\"/><voice>1</voice>", 4, "half") +
      Note("A", 4, "<tie type=\"stop\"/><voice>1</voice>", 1, "eighth") + Note("G", 4, "<voice>1</voice>", 1, "eighth") +
      "<backup><duration>6</duration></backup>" + Note("E", 4, "<voice>2</voice>", 4, "half") +
      Note("E", 4, "<voice>2</voice>", 2) + "<backup><duration>6</duration></backup>" +
      Note("C", 4, "<voice>4</voice><dot/>", 6, "half") + "</measure>";
  const std::string path = WriteTemp("tied-voices.xml", Partwise(kOnePart, measures));
  Imported file(path);
  ASSERT_TRUE(file.Ok());
  ExpectTiesWithinTheirVoices(file);
  std::remove(path.c_str());
}

// A triplet in one voice over a half note of another voice: the half note
// is no part of the triplet and keeps its full length.
TEST(ImportFile, ATupletHoldsOnlyTheVoiceItIsWrittenIn) {
  const std::string twoFour =
      "<attributes><divisions>3</divisions><key><fifths>0</fifths></key><time><beats>2</beats>"
      "<beat-type>4</beat-type></time><clef><sign>G</sign><line>2</line></clef></attributes>";
  const std::string triplet = "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes>"
                              "</time-modification>";
  const std::string measures =
      "<measure number=\"1\">" + twoFour +
      Note("E", 5, "<voice>1</voice>" + triplet + "<notations><tuplet type=\"start\"/></notations>", 1, "eighth") +
      Note("D", 5, "<voice>1</voice>" + triplet, 1, "eighth") +
      Note("C", 5, "<voice>1</voice>" + triplet + "<notations><tuplet type=\"stop\"/></notations>", 1, "eighth") +
      Note("G", 4, "<voice>1</voice>", 3) + "<backup><duration>6</duration></backup>" +
      Note("C", 4, "<voice>2</voice>", 6, "half") + "</measure>";
  const std::string path = WriteTemp("tuplet-voice.xml", Partwise(kOnePart, measures));
  Imported file(path);
  ASSERT_TRUE(file.Ok());
  std::map<int, int> tuplets;  // key -> tuplets the note's stem belongs to
  std::map<int, int> lengths;  // key -> logical length
  for (CVerticalEventChunk* e : file.Events(0, 0))
    for (int v = 0; v < 4; ++v)
      if (auto* stem = dynamic_cast<CStemChunk*>(e->GetStem(v)))
        for (CNoteChunk* n : stem->GetNotes().GetList()) {
          tuplets[n->GetMidiPitch(true)] = stem->GetTupletCount();
          lengths[n->GetMidiPitch(true)] = stem->GetLogTimeDur(false);
        }
  EXPECT_EQ(tuplets, (std::map<int, int>{{60, 0}, {67, 0}, {72, 1}, {74, 1}, {76, 1}}));
  EXPECT_EQ(lengths[60], 2 * lengths[67]);
  EXPECT_EQ(3 * lengths[72], lengths[67]);
  std::remove(path.c_str());
}

// A part that never names a clef reads as treble: C5 sounds as key 72 and
// the staff shows a treble clef, where it sounded far below the keyboard.
// A staff of pitched notes that changes to a percussion clef: the notes
// under it stand at their display places (the bottom line of five is E4),
// pitched or unpitched, as the export writes them.
TEST(ImportFile, NotesUnderAPercussionClefStandAtTheirDisplayPlaces) {
  const std::string measures =
      "<measure number=\"1\">" + std::string(kFourFour) + Note("C", 4, "", 4, "whole") +
      "</measure><measure number=\"2\"><attributes><clef><sign>percussion</sign></clef></attributes>" +
      Note("C", 4, "", 2, "half") +
      "<note><unpitched><display-step>E</display-step><display-octave>4</display-octave></unpitched>"
      "<duration>2</duration><type>half</type></note></measure>";
  Imported file(WriteTemp("drums.xml", Partwise(kOnePart, measures)));
  ASSERT_TRUE(file.Ok());
  ASSERT_EQ(file.Bars(), 2);
  ASSERT_FALSE(file.Staff(0)->IsPercussionStaff());
  std::vector<int> places;
  for (int bar = 0; bar < 2; ++bar)
    for (CVerticalEventChunk* e : file.Events(bar, 0))
      if (auto* stem = dynamic_cast<CStemChunk*>(e->GetStem(0)))
        for (CNoteChunk* n : stem->GetNotes().GetList()) places.push_back(n->GetStep());
  EXPECT_EQ(places, (std::vector<int>{32766, 32766, 32768}));
}

TEST(ImportFile, AStaffWithoutAClefReadsAsTreble) {
  const std::string path = WriteTemp(
      "noclef.xml", Partwise(kOnePart, "<measure number=\"1\"><attributes><divisions>1</divisions></attributes>" +
                                           Note("C", 5) + Note("E", 5) + "</measure><measure number=\"2\">" +
                                           Note("G", 4) + "</measure>"));
  Imported file(path);
  ASSERT_TRUE(file.Ok());
  std::vector<int> keys;
  for (const Head& h : file.Heads()) keys.push_back(h.pitch);
  EXPECT_EQ(keys, (std::vector<int>{72, 76, 67}));
  CClefChunk* clef = file.Measure(0, 0)->GetClefForPos(0);
  ASSERT_NE(clef, nullptr);
  EXPECT_EQ(clef->GetClefType(), static_cast<ClefType>(1));
  std::remove(path.c_str());
}

// Notes and rests the file does not print are hidden and still play; a
// chord is hidden only when none of its notes is printed. What we export
// says so again, and reads back the same.
TEST(ImportFile, NotesAndRestsNotPrintedStayHiddenThroughTheExport) {
  const auto hidden = [](const std::string& body) { return "<note print-object=\"no\">" + body + "</note>"; };
  const std::string rest = "<rest/><duration>1</duration><type>quarter</type>";
  const auto pitch = [](const char* step, bool chord, int duration, const char* type) {
    return std::string(chord ? "<chord/>" : "") + "<pitch><step>" + step + "</step><octave>5</octave></pitch>" +
           "<duration>" + std::to_string(duration) + "</duration><type>" + type + "</type>";
  };
  const std::string measures =
      std::string("<measure number=\"1\">") + kFourFour + hidden(rest) + hidden(pitch("C", false, 1, "quarter")) +
      hidden(pitch("D", false, 1, "quarter")) + "<note>" + pitch("F", true, 1, "quarter") + "</note>" +
      "<note>" + pitch("E", false, 1, "quarter") + "</note></measure><measure number=\"2\">" +
      hidden(pitch("G", false, 4, "whole")) + hidden(pitch("B", true, 4, "whole")) + "</measure>";
  // Per bar, each event's chunks: hidden or not.
  const auto shown = [](Imported& file) {
    std::vector<std::vector<bool>> out;
    for (int b = 0; b < file.Bars(); ++b) {
      out.emplace_back();
      for (CVerticalEventChunk* e : file.Events(b, 0))
        for (int v = 0; v < 4; ++v)
          if (CDurationChunk* chunk = e->GetStem(v)) out.back().push_back(chunk->IsHidden());
    }
    return out;
  };
  const std::vector<std::vector<bool>> expected = {{true, true, false, false}, {true}};
  const std::string path = WriteTemp("hidden.xml", Partwise(kOnePart, measures));
  Imported file(path);
  ASSERT_TRUE(file.Ok());
  EXPECT_EQ(shown(file), expected);
  EXPECT_EQ(file.Heads().size(), 6u);  // hidden notes still sound
  EXPECT_EQ(file.Rests(), 1);

  CQVFtoMusicXML exporter(&file.Score(), CString("unused.xml"));
  CXMLCreator x;
  exporter.WriteDocument(x, 0);
  const std::string doc(x.GetBuffer(), static_cast<size_t>(x.GetLength()));
  size_t count = 0;
  for (size_t at = doc.find("<note print-object=\"no\">"); at != std::string::npos;
       at = doc.find("<note print-object=\"no\">", at + 1))
    ++count;
  EXPECT_EQ(count, 4u);  // the rest, the C and both notes of the last chord
  const std::string again = WriteTemp("hidden-again.xml", doc);
  Imported back(again);
  ASSERT_TRUE(back.Ok());
  EXPECT_EQ(shown(back), expected);
  EXPECT_EQ(back.Heads().size(), 6u);
  std::remove(path.c_str());
  std::remove(again.c_str());
}

// A dynamic mark or a hairpin goes under its staff, where they are written,
// unless the file places it over the staff: by the placement of the mark or
// of its direction, or else by its height from the top line. Marks under a
// note count the same way; what the export writes comes back on its side.
TEST(ImportFile, DynamicMarksStandUnderTheStaffUnlessTheFilePlacesThemAbove) {
  struct Case {
    const char* what;
    std::string direction;  // a direction before the bar's note, or the note's notations
    bool above;
  } cases[] = {
      {"no placement", "<direction><direction-type><dynamics><p/></dynamics></direction-type></direction>", false},
      {"direction below",
       "<direction placement=\"below\"><direction-type><dynamics><p/></dynamics></direction-type></direction>", false},
      {"direction above",
       "<direction placement=\"above\"><direction-type><dynamics><p/></dynamics></direction-type></direction>", true},
      {"mark above in a plain direction",
       "<direction><direction-type><dynamics placement=\"above\"><f/></dynamics></direction-type></direction>", true},
      {"mark's own placement first",
       "<direction placement=\"above\"><direction-type><dynamics placement=\"below\"><f/></dynamics>"
       "</direction-type></direction>",
       false},
      {"high", "<direction><direction-type><dynamics default-y=\"15\"><mf/></dynamics></direction-type></direction>",
       true},
      {"low", "<direction><direction-type><dynamics default-y=\"-75\"><mf/></dynamics></direction-type></direction>",
       false},
      {"on a note", "<notations><dynamics><ff/></dynamics></notations>", false},
      {"on a note, above", "<notations><dynamics placement=\"above\"><ff/></dynamics></notations>", true},
      {"hairpin", "<direction><direction-type><wedge type=\"crescendo\"/></direction-type></direction>", false},
      {"hairpin above",
       "<direction placement=\"above\"><direction-type><wedge type=\"diminuendo\"/></direction-type></direction>",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool onNote = c.direction.rfind("<notations>", 0) == 0;
    constexpr unsigned long kHairpinStart = MakeTypeCode("dyn[");
    const std::string bar = std::string("<measure number=\"1\">") + kFourFour + (onNote ? "" : c.direction) +
                            Note("C", 5, onNote ? c.direction : "", 4, "whole") +
                            "<direction><direction-type><wedge type=\"stop\"/></direction-type></direction>" +
                            "</measure>";
    const std::string path = WriteTemp("dynamic.xml", Partwise(kOnePart, bar));
    Imported file(path);
    ASSERT_TRUE(file.Ok());
    const auto sides = [](Imported& score) {
      std::vector<bool> above;
      for (CMeasureChunk* chunk : score.Measure(0, 0)->GetChunks())
        if (auto* mark = dynamic_cast<CDynaSymbolChunk*>(chunk))
          above.push_back(((mark->GetPitchEx() & PITCHEX_STEP_MASK) >> 8) > PITCHEX_MIDDLE_LINE_STEP);
        else if (auto* end = dynamic_cast<CLongChunkEnd*>(chunk); end != nullptr && end->GetType() == kHairpinStart)
          above.push_back(((end->GetLongChunkData()->GetBasePitchEx() & PITCHEX_STEP_MASK) >> 8) >
                          PITCHEX_MIDDLE_LINE_STEP);
      return above;
    };
    EXPECT_EQ(sides(file), std::vector<bool>{c.above});

    CQVFtoMusicXML exporter(&file.Score(), CString("unused.xml"));
    CXMLCreator x;
    exporter.WriteDocument(x, 0);
    const std::string again = WriteTemp("dynamic-again.xml", std::string(x.GetBuffer(), size_t(x.GetLength())));
    Imported back(again);
    ASSERT_TRUE(back.Ok());
    EXPECT_EQ(sides(back), std::vector<bool>{c.above});
    std::remove(path.c_str());
    std::remove(again.c_str());
  }
}

// A wedge the file stops after the bar's last note runs to the bar's end,
// past that note, as the file draws it; spacing the bar keeps it there.
TEST(ImportFile, AHairpinStoppedAtTheBarsEndReachesIt) {
  const std::string wedge = [](const char* type) {
    return std::string("<direction placement=\"below\"><direction-type><wedge type=\"") + type +
           "\"/></direction-type></direction>";
  }("crescendo");
  const std::string stop = "<direction placement=\"below\"><direction-type><wedge type=\"stop\"/></direction-type></direction>";
  const std::string bars = std::string("<measure number=\"1\">") + kFourFour + wedge + Note("E", 4) + Note("F", 4) +
                           Note("G", 4) + Note("A", 4) + stop + "</measure><measure number=\"2\">" +
                           Note("B", 4, "", 4, "whole") + "</measure>";
  const std::string path = WriteTemp("hairpin-end.xml", Partwise(kOnePart, bars));
  Imported file(path);
  ASSERT_TRUE(file.Ok());
  constexpr unsigned long kHairpinEnd = MakeTypeCode("dyn]");
  CLongChunkEnd* end = nullptr;
  for (CMeasureChunk* chunk : file.Measure(0, 0)->GetChunks())
    if (chunk->GetType() == kHairpinEnd) end = static_cast<CLongChunkEnd*>(chunk);
  ASSERT_NE(end, nullptr);
  const std::vector<CVerticalEventChunk*> events = file.Events(0, 0);
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(end->GetLogicalPos(), 32768);
  EXPECT_EQ(end->GetCurrentPos(), file.Measure(0, 0)->LogicalToScreen(32768));
  EXPECT_GT(end->GetCurrentPos(), events.back()->GetCurrentPos() + file.Measure(0, 0)->GetCurrentLineDistance())
      << "ends short, at the last note";
  std::remove(path.c_str());
}

// What the suite's files say of their staves comes in and goes out again:
// the number of staff lines of each measure, also when it changes inside a
// part (14a); the transposition of a transposing instrument (72a, a part in
// B flat and one in E flat, the third in C); the string and fret of each
// tablature note (71e). The export writes the line count of tablature staves
// only, so the ordinary staves of 14a come back with five lines.
TEST(ImportSuite, StaffLinesTranspositionsAndTablatureComeFromTheFile) {
  const auto lines = [](Imported& file) {
    std::vector<std::vector<int>> out;
    for (int s = 0; s < file.Staves(); ++s) {
      out.emplace_back();
      for (int b = 0; b < file.Bars(); ++b) out.back().push_back(file.Measure(b, s)->GetRealNumStaffLines());
    }
    return out;
  };
  const auto transpositions = [](Imported& file) {
    std::vector<int> out;
    for (int s = 0; s < file.Staves(); ++s) {
      CMidiInstrument* instrument = file.Staff(s)->GetInstrument(0);
      out.push_back(instrument != nullptr ? instrument->GetTransposition() : -100);
    }
    return out;
  };
  // Each tablature note of the first staff: its string (1 the highest) and fret.
  const auto tablature = [](Imported& file) {
    std::vector<std::pair<int, int>> out;
    for (int b = 0; b < file.Bars(); ++b)
      for (CVerticalEventChunk* e : file.Events(b, 0))
        for (int v = 0; v < 4; ++v)
          if (auto* stem = dynamic_cast<CTabulatureStemChunk*>(e->GetStem(v)))
            for (CTabulatureNoteChunk* n : stem->GetNotes())
              out.emplace_back(file.Measure(b, 0)->GetRealNumStaffLines() - n->GetLine(), n->GetFret());
    return out;
  };
  const auto exported = [](Imported& file, const std::string& name) {
    CQVFtoMusicXML exporter(&file.Score(), CString("unused.xml"));
    CXMLCreator x;
    exporter.WriteDocument(x, 0);
    return WriteTemp(name, std::string(x.GetBuffer(), static_cast<size_t>(x.GetLength())));
  };

  Imported staffLines(kSuite + "14a-StaffDetails-LineChanges.xml");
  ASSERT_TRUE(staffLines.Ok());
  EXPECT_EQ(lines(staffLines), (std::vector<std::vector<int>>{{1, 1, 1, 1}, {5, 4, 3, 5}}));

  Imported transposing(kSuite + "72a-TransposingInstruments.xml");
  ASSERT_TRUE(transposing.Ok());
  EXPECT_EQ(transpositions(transposing), (std::vector<int>{-2, -9, 0}));
  const std::string transposingAgain = exported(transposing, "72a-again.xml");
  Imported transposingBack(transposingAgain);
  ASSERT_TRUE(transposingBack.Ok());
  EXPECT_EQ(transpositions(transposingBack), (std::vector<int>{-2, -9, 0}));

  Imported tab(kSuite + "71e-TabStaves.xml");
  ASSERT_TRUE(tab.Ok());
  ASSERT_TRUE(tab.Staff(0)->IsTabulature());
  const std::vector<std::pair<int, int>> written = {{4, 5}, {2, 17}, {2, 1}};
  const std::vector<std::pair<int, int>> read = tablature(tab);
  ASSERT_GE(read.size(), written.size());
  const std::vector<std::pair<int, int>> firstThree(read.begin(), read.begin() + 3);
  EXPECT_EQ(firstThree, written);
  EXPECT_EQ(tab.Measure(0, 0)->GetRealNumStaffLines(), 6);
  const std::string tabAgain = exported(tab, "71e-again.xml");
  Imported tabBack(tabAgain);
  ASSERT_TRUE(tabBack.Ok());
  ASSERT_TRUE(tabBack.Staff(0)->IsTabulature());
  EXPECT_EQ(tablature(tabBack), read);
  EXPECT_EQ(tabBack.Measure(0, 0)->GetRealNumStaffLines(), 6);
  std::remove(transposingAgain.c_str());
  std::remove(tabAgain.c_str());
}

// The chord symbols of the suite's guitar files come back from our export
// as they were read: root, bass, kind and extension, and the fretboard
// frame with its strings, frets and first fret (an unplayed string stays
// unplayed, a chord without a frame gets none). The alterations the export
// cannot say with its one degree are lost, as is a diagram's barre.
TEST(ImportSuite, ChordSymbolsAndFramesComeBackFromTheExport) {
  // Every chord of every staff: bar, staff, root and bass bytes, kind and
  // extension texts, and the grid with each string's fret and marks.
  const auto chords = [](Imported& file) {
    std::vector<std::string> out;
    for (int b = 0; b < file.Bars(); ++b)
      for (int s = 0; s < file.Staves(); ++s) {
        CMeasure* m = file.Measure(b, s);
        for (CMeasureChunk* c = m->GetFirstChunk(CGuitarChordChunk::kType); c != nullptr;
             c = m->GetNextChunk(c, CGuitarChordChunk::kType)) {
          const CGuitarChunkData& data = static_cast<CGuitarChordChunk*>(c)->GetChord();
          std::ostringstream text;
          text << b << "/" << s << " root " << int{data.m_root} << " bass " << int{data.m_bass} << " "
               << data.m_kind << "|" << data.m_extension << " grid " << (data.m_gridSize >> 4) << "x"
               << (data.m_gridSize & 15) << " from " << std::max(data.m_gridPosition & 15, 1) << ":";
          for (int k = 0; k < data.GetStringCount(); ++k) text << " " << (data.m_strings[k] & 0x3F);
          out.push_back(text.str());
        }
      }
    return out;
  };
  for (const char* name : {"71a-Chordnames.xml", "71b-Chordnames-Kinds.xml", "71c-ChordsFrets.xml",
                           "71d-ChordsFrets-Multistaff.xml", "71f-AllChordTypes.xml"}) {
    SCOPED_TRACE(name);
    Imported file(kSuite + name);
    ASSERT_TRUE(file.Ok());
    const std::vector<std::string> read = chords(file);
    EXPECT_FALSE(read.empty());
    CQVFtoMusicXML exporter(&file.Score(), CString("unused.xml"));
    CXMLCreator x;
    exporter.WriteDocument(x, 0);
    const std::string again =
        WriteTemp(std::string("again-") + name, std::string(x.GetBuffer(), static_cast<size_t>(x.GetLength())));
    Imported back(again);
    ASSERT_TRUE(back.Ok());
    EXPECT_EQ(chords(back), read);
    std::remove(again.c_str());
  }
  // What 71c's frames hold, as the file writes them: open strings (fret 0,
  // also in a frame that begins at fret 2), notes on a frame's last fret
  // (row 5 of the frame from fret 11, row 3 of the ten-string frame) and
  // strings the frame leaves out (32, not played) are all read.
  Imported frets(kSuite + "71c-ChordsFrets.xml");
  ASSERT_TRUE(frets.Ok());
  EXPECT_EQ(chords(frets), (std::vector<std::string>{
                               "0/0 root 1 bass 0 | grid 6x5 from 1: 16 19 18 16 17 16",
                               "0/0 root 1 bass 0 maj|7 grid 6x5 from 2: 16 18 20 19 20 17",
                               "0/0 root 7 bass 0 |7 grid 6x5 from 1: 16 18 17 18 19 19",
                               "0/0 root 131 bass 0 | grid 6x6 from 11: 17 19 21 18 17 17",
                               "1/0 root 5 bass 0 min| grid 6x5 from 3: 17 19 19 17 17 17",
                               "1/0 root 66 bass 0 maj|7 grid 6x5 from 1: 16 16 17 19 19 19",
                               "1/0 root 6 bass 0 dim|7 grid 6x5 from 1: 16 16 17 18 17 18",
                               "1/0 root 1 bass 0 | grid 10x4 from 1: 17 19 32 17 32 19 18 17 16 16"}));
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
