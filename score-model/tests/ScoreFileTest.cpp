// Whole scores in the native stream: a score built through the model saves,
// loads through the document's loading entry and saves again unchanged; the
// score, part and bar records have their fixed layout; older versions read
// the fields their gates allow; damaged files fail with message 162 and
// newer ones with message 35; copies renumber their objects.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "file-formats/native/CQVFLoader.h"
#include "framework/drawing/CBitmap.h"
#include "framework/drawing/CDC.h"
#include "file-formats/native/CQVFSaver.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CJumpChunk.h"
#include "score-base/palette-state/CPalSavedState.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CRecogRect.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "score-model/tests/AtomRoundTrip.h"
#include "score-model/tests/ScoreTestSupport.h"
#include "services/CProgressInterface.h"
#include "services/DocumentProperties.h"
#include "services/IPropertiesOwner.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

std::vector<char> SaveScore(CScore& score) {
  CQVFSaver saver{CString("")};
  score.Save(saver, false);
  char* data = nullptr;
  int length = saver.CopyBuffer(data);
  std::vector<char> bytes(data, data + (length > 0 ? length : 0));
  delete[] data;
  return bytes;
}

// A loader over a file's bytes, as the document hands it to the score.
std::unique_ptr<CQVFLoader> LoaderOver(const std::vector<char>& bytes) {
  CQVFSaver raw{CString("")};
  for (char c : bytes) raw.AddValue(static_cast<unsigned char>(c), 1);
  auto loader = std::make_unique<CQVFLoader>(&raw, nullptr);
  loader->SetPosition(0);
  return loader;
}

class ScoreFile : public ::testing::Test {
 protected:
  void SetUp() override { CProgressInterface::sWorkSyncAndDontShowProgress = true; }

  // A score of two parts: the first with two staves and three bars carrying
  // barline styles, a volta, a break and two jump symbols; the second the
  // smallest part.
  void Build(CScore& score, TestScoreDocument& doc) {
    score.CreateScoreEmpty(&doc);
    score.SetTitleDirect(CString("Title"));
    score.SetComposerDirect(CString("Composer"));
    score.SetDefaultTempoDirect(QVF_HALF, 1, 72);
    score.SetVolumes(3, 1000, 2000);
    score.SetScoreParamDirect(SCORE_PAGE_IMAGE_SYNC, 1);
    CPart* first = new CPart(doc.m_Generator.GetNewID());
    first->CreatePart(&score);
    first->SetNameDirect(CString("Piano"));
    first->SetParamDirect(PART_SHOW_TITLE, 1);
    first->SetParamDirect(PART_TITLE_POSITION, -300);
    first->AssociateImage(1, "/scans/page.tif", 2);
    CSystemManager* grid = first->GetSystemManager();
    grid->InsertNewSystem(1, 5000, 1);
    grid->InsertNewSystem(2, 6000, 1);
    grid->InsertNewStaff(0u, 0, 1);
    grid->CreateMissingMeasures(1);
    CSystem* bar = grid->GetSystemRef(1);
    bar->SetFavouriteSystemParamDirect(SYSTEM_DISTANCE, -100);
    bar->SetFavouriteSystemParamDirect(SYSTEM_LOCK_TO_TIME_SIGNATURE, 0);
    bar->SetMultiRestDirect(4);
    CBarlineChunk* barline = bar->GetBarline(false);
    barline->SetPropertyDirect(BARLINE_STYLE, 5);
    barline->SetPropertyDirect(BARLINE_BREAK, BARLINE_BREAK_PAGE);
    barline->SetPropertyDirect(BARLINE_REPEAT_COUNT, 3);
    barline->SetAltRepeatNumDirect(3);
    barline->SetAltRepeatEndDirect(true);
    (new CJumpChunk(doc.m_Generator.GetNewID(), 8))->InsertSelfToBarline(barline);
    CJumpChunk* fine = new CJumpChunk(doc.m_Generator.GetNewID(), 5);
    fine->SetPosDirect(1234, -56);
    fine->InsertSelfToBarline(barline);
    score.AddPart(first);
    CPart* second = new CPart(doc.m_Generator.GetNewID());
    second->CreatePart(&score);
    score.AddPart(second);
    score.SetDrumPatternList(nullptr, second);
  }

  MessageIds messages;
};

// A document with a view: it lends the view's device context (a bitmap
// context here) and counts what it lent and got back.
class DocumentWithView : public TestScoreDocument {
 public:
  DocumentWithView() {
    m_Bitmap.Mac_CreateGrayBitmap(4, 4, m_Grey.data());
    m_DC.Mac_CreateBitmapDC(&m_Bitmap);
  }
  ~DocumentWithView() override { m_DC.DeleteDC(); }
  CDC* GetFirstViewDC() override {
    ++m_nLent;
    return &m_DC;
  }
  void ReleaseFirstViewDC(CDC* dc) override {
    if (dc == &m_DC) ++m_nReturned;
  }
  int m_nLent = 0;
  int m_nReturned = 0;

 private:
  std::vector<unsigned char> m_Grey = std::vector<unsigned char>(16, 255);
  CBitmap m_Bitmap;
  CDC m_DC;
};

// A score loaded into a document with a view is measured on the view's
// context, which goes back, and laid out twice; without a view it is left
// for the first view to lay out.
TEST_F(ScoreFile, ALoadedScoreIsLaidOutWhenItsDocumentHasAView) {
  TestScoreDocument doc;
  CScore score;
  Build(score, doc);
  std::vector<char> bytes = SaveScore(score);

  DocumentWithView withView;
  CScore shown;
  auto loader = LoaderOver(bytes);
  ASSERT_TRUE(shown.CreateScore(&withView, *loader));
  EXPECT_EQ(1, withView.m_nLent);
  EXPECT_EQ(1, withView.m_nReturned);

  TestScoreDocument withoutView;
  CScore hidden;
  auto loader2 = LoaderOver(bytes);
  ASSERT_TRUE(hidden.CreateScore(&withoutView, *loader2));
  // A layout moves the score's context stamp on; loading alone does not.
  EXPECT_LT(hidden.GetContextStamp(), shown.GetContextStamp());
}

TEST_F(ScoreFile, SavesLoadsThroughTheDocumentEntryAndSavesAgainUnchanged) {
  TestScoreDocument doc;
  CScore score;
  Build(score, doc);
  GiveStavesTheirNameChunks(score);
  std::vector<char> first = SaveScore(score);

  TestScoreDocument doc2;
  CScore loaded;
  auto loader = LoaderOver(first);
  ASSERT_TRUE(loaded.CreateScore(&doc2, *loader));
  EXPECT_TRUE(messages.m_ids.empty());
  std::vector<char> second = SaveScore(loaded);
  // Loading renumbers the objects in record order; beyond that the bytes
  // are the same, and a second round changes nothing at all.
  EXPECT_EQ(first.size(), second.size());
  TestScoreDocument doc3;
  CScore again;
  auto loader2 = LoaderOver(second);
  ASSERT_TRUE(again.CreateScore(&doc3, *loader2));
  EXPECT_EQ(second, SaveScore(again));

  ASSERT_EQ(2, loaded.GetNumOfParts());
  EXPECT_EQ(loaded.GetPart(1), loaded.GetDrumPart());
  EXPECT_STREQ("Title", loaded.GetTitle().GetString());
  EXPECT_EQ(1000u, loaded.GetLeftVolume(3));
  EXPECT_EQ(1, loaded.GetScoreParam(SCORE_PAGE_IMAGE_SYNC));
  CPart* part = loaded.GetPart(0);
  EXPECT_EQ(0, part->GetPartIndex());
  EXPECT_EQ(-300, part->GetParam(PART_TITLE_POSITION));
  CString path;
  int imagePage = -1;
  ASSERT_TRUE(part->GetImageData(1, path, imagePage));
  EXPECT_STREQ("/scans/page.tif", path.GetString());
  EXPECT_EQ(1, imagePage);
  CSystemManager* grid = part->GetSystemManager();
  ASSERT_EQ(3, grid->GetNumOfSystems());
  ASSERT_EQ(2, grid->GetNumOfStaffs());
  EXPECT_TRUE(grid->IsConsistent());
  CSystem* bar = grid->GetSystemRef(1);
  EXPECT_EQ(-100, bar->GetFavouriteSystemParam(SYSTEM_DISTANCE));
  EXPECT_EQ(0, bar->GetFavouriteSystemParam(SYSTEM_LOCK_TO_TIME_SIGNATURE));
  CBarlineChunk* barline = bar->GetBarline(false);
  EXPECT_EQ(5, barline->GetStyle());
  EXPECT_EQ(3, barline->GetRepeatCount());
  EXPECT_EQ(3u, barline->GetAltRepeatNum());
  EXPECT_TRUE(bar->BreakPageAfter());
  ASSERT_EQ(2, barline->GetNumOfJumps());
  EXPECT_TRUE(barline->HasJumpSymbol(8));
  EXPECT_EQ(1234, barline->GetJumpSymbolOfKind(5)->GetY());
  EXPECT_EQ(-56, barline->GetJumpSymbolOfKind(5)->GetXOffset());
  // Bar numbers: the multi-measure rest of bar 2 counts four bars.
  EXPECT_EQ(2, bar->GetNumber());
  EXPECT_EQ(6, grid->GetSystemRef(2)->GetNumber());
  // Identifiers of the loaded objects come from the receiving document.
  EXPECT_GT(doc2.m_Generator.GetLastID(), 10u);
}

// A long score: a part and a staff of so many bars that their records pass
// the 16-bit record length save (with the extended frame) and load back,
// with all their bars. Its staff has its name chunk, as every staff of a
// document has (loading a staff without one adds it, after every other
// object). Loading renumbers the objects in record order, so the first load
// keeps every record's type and length; from then on a load and a save give
// back the same bytes.
TEST_F(ScoreFile, RecordsBeyondTheShortLengthSaveAndLoadBackByteForByte) {
  const int bars = 16500;  // four bytes a measure in the staff record
  TestScoreDocument doc;
  CScore score;
  score.CreateScoreEmpty(&doc);
  CPart* part = new CPart(doc.m_Generator.GetNewID());
  part->CreatePart(&score);
  CSystemManager* grid = part->GetSystemManager();
  while (grid->GetNumOfSystems() < bars) grid->InsertNewSystem(grid->GetNumOfSystems(), SYSTEM_DEFAULT_WIDTH, 1);
  score.AddPart(part);
  GiveStavesTheirNameChunks(score);
  std::vector<char> first = SaveScore(score);
  ASSERT_GT(first.size(), static_cast<size_t>(bars) * 4);

  TestScoreDocument doc2;
  CScore loaded;
  auto loader = LoaderOver(first);
  ASSERT_TRUE(loaded.CreateScore(&doc2, *loader));
  EXPECT_TRUE(messages.m_ids.empty());
  ASSERT_EQ(1, loaded.GetNumOfParts());
  EXPECT_EQ(bars, loaded.GetPart(0)->GetSystemManager()->GetNumOfSystems());
  // The part's record (its list of bars) and the staff's come first after
  // the score record, both in the extended frame.
  std::vector<RecordSpan> records = Records(first);
  ASSERT_GE(records.size(), 3u);
  for (size_t r : {1, 2}) {
    EXPECT_EQ(records[r].type, r == 1 ? "part" : "staf");
    EXPECT_GT(records[r].length, static_cast<size_t>(QVF_MAX_ITEM_LENGTH));
    EXPECT_EQ(first[records[r].start + 4] | first[records[r].start + 5], 0);
  }
  auto shape = [](const std::vector<char>& bytes) {
    std::vector<std::pair<std::string, size_t>> kinds;
    for (const RecordSpan& r : Records(bytes)) kinds.emplace_back(r.type, r.length);
    return kinds;
  };
  std::vector<char> second = SaveScore(loaded);
  EXPECT_EQ(shape(first), shape(second));
  TestScoreDocument doc3;
  CScore again;
  auto loader2 = LoaderOver(second);
  ASSERT_TRUE(again.CreateScore(&doc3, *loader2));
  EXPECT_EQ(bars, again.GetPart(0)->GetSystemManager()->GetNumOfSystems());
  std::vector<char> third = SaveScore(again);
  EXPECT_TRUE(second == third) << Difference(second, third);
}

TEST_F(ScoreFile, RecordsHaveTheirFixedLayout) {
  TestScoreDocument doc;
  CScore score;
  score.CreateScoreEmpty(&doc);
  score.SetTitleDirect(CString("Title"));
  CPart* part = new CPart(1);
  part->CreatePart(&score, 2, 3, 4, 5, 6);
  part->SetNameDirect(CString("P"));
  part->SetParamDirect(PART_SHOW_TITLE, 1);
  CSystem* bar = part->GetSystemManager()->GetSystemRef(0);
  bar->SetFavouriteSystemParamDirect(SYSTEM_DISTANCE, -100);
  bar->SetFavouriteSystemParamDirect(SYSTEM_LEFT_INDENT, 7);
  score.AddPart(part);
  std::vector<char> bytes = SaveScore(score);
  auto hex = [&](size_t from, size_t count) {
    std::string text;
    char cell[4];
    for (size_t i = from; i < from + count && i < bytes.size(); ++i) {
      std::snprintf(cell, sizeof cell, "%02X", static_cast<unsigned char>(bytes[i]));
      text += cell;
    }
    return text;
  };
  EXPECT_EQ("5156462002" "4A", hex(0, 6));  // "QVF " 586
  std::vector<RecordSpan> records = Records(bytes);
  std::vector<std::string> types;
  for (const RecordSpan& r : records) types.push_back(r.type);
  EXPECT_EQ((std::vector<std::string>{"scor", "part", "staf", "brln", "syst", "meas", "brln"}), types);

  const RecordSpan& scor = records[0];
  EXPECT_EQ("73636F72" + hex(scor.start + 4, 2) + "00000000" "0001" "00000001" "030005" "5469746C65" "030000"
            "0004" "00" "0064",
            hex(scor.start, 10 + 2 + 4 + 8 + 3 + 5));
  std::string tail = "0000" "00000000";  // no drum pattern; no drum part
  for (int i = 0; i < 32; ++i) tail += "FFFFFFFF";
  tail += "00000040" "00000064" "00";
  EXPECT_EQ(tail, hex(scor.start + scor.length - tail.size() / 2, tail.size() / 2));

  const RecordSpan& partRecord = records[1];
  EXPECT_EQ("70617274" + hex(partRecord.start + 4, 2) + "00000001" "03000150" "01" "00" "00000000" "00000000",
            hex(partRecord.start, 10 + 4 + 2 + 8));
  EXPECT_EQ("0001" "00000002" "0001" "00000003" "0000", hex(partRecord.start + partRecord.length - 14, 14));

  const RecordSpan& syst = records[4];
  EXPECT_EQ(59u, syst.length);
  EXPECT_EQ("73797374" "003B" "00000003" "00000001" "00000005" "00000006" "00000000" "00000000" "0001" "00000004"
            "000029AC" "FF9C" "00000007" "00000000" "00000000" "00000000" "01",
            hex(syst.start, syst.length));
  const RecordSpan& brln = records[6];
  EXPECT_EQ("62726C6E" "0024" "00000006" "00000001" "00000003" "00000000" "00000001" "0000" "00000000" "00" "02"
            "00" "00",
            hex(brln.start, brln.length));
}

// A system distance beyond 16 bits is held at the nearest end of the field.
TEST_F(ScoreFile, SystemDistanceIsClampedToItsField) {
  for (int distance : {40000, -40000}) {
    TestScoreDocument doc;
    CScore score;
    score.CreateScoreEmpty(&doc);
    CPart* part = new CPart(doc.m_Generator.GetNewID());
    part->CreatePart(&score);
    part->GetSystemManager()->GetSystemRef(0)->SetFavouriteSystemParamDirect(SYSTEM_DISTANCE, distance);
    score.AddPart(part);
    TestScoreDocument doc2;
    CScore loaded;
    auto loader = LoaderOver(SaveScore(score));
    ASSERT_TRUE(loaded.CreateScore(&doc2, *loader));
    EXPECT_EQ(distance > 0 ? 32767 : -32768,
              loaded.GetPart(0)->GetSystemManager()->GetSystemRef(0)->GetFavouriteSystemParam(SYSTEM_DISTANCE));
  }
}

// Older files: the score record's fields by version gate, read from
// hand-made bodies (strings before version 583 carry no encoding byte).
TEST_F(ScoreFile, OlderVersionGatesOfTheScoreRecord) {
  struct Gate {
    unsigned short version;
    bool drumPartId, drumSet, volumes, panVolume, syncFlag;
  };
  const Gate gates[] = {
      {512, false, true, false, false, false}, {513, true, true, false, false, false},
      {516, true, true, false, false, true},   {525, true, true, false, true, true},
      {528, true, true, true, true, true},     {575, true, true, true, true, true},
      {576, true, false, true, true, true},    {580, true, false, true, true, true},
      {581, true, false, true, true, true},    {585, true, false, true, true, true},
      {586, true, false, true, true, true},
  };
  for (const Gate& gate : gates) {
    SCOPED_TRACE(gate.version);
    CQVFSaver body{CString("")};
    auto emptyString = [&]() {
      if (gate.version >= QVF_FIRST_ENCODED_VERSION) body.AddValue(3, 1);
      body.AddValue(0, 2);
    };
    emptyString();  // title
    emptyString();  // composer
    body.AddValue(QVF_EIGHTH, 2);
    body.AddValue(2, 1);
    body.AddValue(90, 2);
    body.AddValue(0, 2);  // no instrument templates
    body.AddValue(0, 2);
    body.AddValue(0, 4);  // no text styles
    if (gate.version >= 586) {
      body.AddValue(0, 4);  // the document settings: both sets empty
      body.AddValue(0, 4);
    }
    if (gate.version >= 581) body.AddValue(0, 1);  // a palette state that is not valid
    body.AddValue(0, 2);  // no drum patterns
    if (gate.drumPartId) body.AddValue(77, 4);
    if (gate.drumSet)  // files up to version 575 hold one row of 25 drum positions
      for (int i = 0; i < 25; ++i) body.AddValue(0, 1);
    if (gate.volumes)
      for (int i = 0; i < 32; ++i) {
        body.AddValue(100 + i, 2);
        body.AddValue(200 + i, 2);
      }
    if (gate.panVolume) {
      body.AddValue(10, 4);
      body.AddValue(20, 4);
    }
    if (gate.syncFlag) body.AddValue(1, 1);
    body.AddValue(0xAB, 1);  // a marker after the body

    CQVFLoader loader(&body, nullptr);
    loader.SetVersion(gate.version);
    TestScoreDocument doc;
    CScore score;
    score.CreateScoreEmpty(&doc);
    score.LoadContents(loader);
    EXPECT_FALSE(loader.HasReadPastEnd());
    EXPECT_EQ(0xABu, loader.GetValue(1));
    EXPECT_TRUE(loader.IsAtEnd());
    QVF_DURATION note;
    int dots = 0, value = 0;
    score.GetDefaultTempo(note, dots, value);
    EXPECT_EQ(QVF_EIGHTH, note);
    EXPECT_EQ(90, value);
    EXPECT_EQ(gate.volumes ? 131u : 65535u, score.GetLeftVolume(31));
    EXPECT_EQ(gate.panVolume ? 20u : 100u, score.GetDrumVolume());
    EXPECT_EQ(gate.syncFlag ? 1 : 0, score.GetScoreParam(SCORE_PAGE_IMAGE_SYNC));
  }
}

// A document that keeps settings and one that keeps none read each other's
// files: the score record holds both sets of the settings block always.
TEST_F(ScoreFile, TheSettingsBlockIsThereWhateverTheDocumentKeeps) {
  class SettingsDocument : public TestScoreDocument {
   public:
    SettingsDocument() {
      BuildDocumentProperties(&m_Properties);
      BuildDocumentHiddenProperties(&m_Properties);
    }
    IPropertiesOwner* GetDocProperties() override { return &m_Properties; }
    IPropertiesOwner m_Properties;
  };
  // Only the normal set, as the print tool's document keeps.
  class NormalSetDocument : public TestScoreDocument {
   public:
    NormalSetDocument() { BuildDocumentProperties(&m_Properties); }
    IPropertiesOwner* GetDocProperties() override { return &m_Properties; }
    IPropertiesOwner m_Properties;
  };
  SettingsDocument withSettings;
  withSettings.m_Properties.SetPropertyValue_int(8320, 0);
  withSettings.m_Properties.SetHiddenPropertyValue_int(8299, 1);
  TestScoreDocument without;
  NormalSetDocument normalOnly;
  normalOnly.m_Properties.SetPropertyValue_int(8320, 0);
  struct Case {
    const char* what;
    IScoreDocument* writer;
    IScoreDocument* reader;
    int grace;  // 8320 as the reader has it afterwards; -1: the reader keeps none
  } const cases[] = {
      {"settings to none", &withSettings, &without, -1},
      {"none to settings", &without, &withSettings, 0},
      {"normal set to both sets", &normalOnly, &withSettings, 0},
      {"both sets to the normal set", &withSettings, &normalOnly, 0},
      {"settings to settings", &withSettings, &withSettings, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CScore score;
    score.CreateScoreEmpty(c.writer);
    CPart* part = new CPart(c.writer->GetIDGen()->GetNewID());
    part->CreatePart(&score);
    score.AddPart(part);
    score.SetTitleDirect(CString("Kept"));
    const std::vector<char> bytes = SaveScore(score);
    CScore loaded;
    auto loader = LoaderOver(bytes);
    ASSERT_TRUE(loaded.CreateScore(c.reader, *loader));
    EXPECT_STREQ(loaded.GetTitle().GetString(), "Kept");
    ASSERT_EQ(loaded.GetNumOfParts(), 1);
    if (c.grace >= 0) {
      EXPECT_EQ(c.reader->GetDocProperties()->GetPropertyValue_int(8320), c.grace);
    }
  }
  EXPECT_EQ(withSettings.m_Properties.GetHiddenPropertyValue_int(8299), 1);
}

// The part record's title and composer positions arrive with version 523,
// the barline's repeat count with version 518.
TEST_F(ScoreFile, OlderVersionGatesOfPartAndBarline) {
  for (unsigned short version : {522, 523}) {
    CQVFSaver body{CString("")};
    body.AddValue(0, 2);  // name
    body.AddValue(1, 1);
    body.AddValue(1, 1);
    if (version >= 523) {
      body.AddValue(11, 4);
      body.AddValue(22, 4);
    }
    CPageInfoManager().Save(body);
    body.AddValue(0, 2);
    body.AddValue(0, 2);
    body.AddValue(0, 2);
    CQVFLoader loader(&body, nullptr);
    loader.SetVersion(version);
    CPart part(1);
    EXPECT_TRUE(part.Load(loader) || version < 585);
    EXPECT_TRUE(loader.IsAtEnd());
    EXPECT_EQ(version >= 523 ? 22 : 0, part.GetParam(PART_COMPOSER_POSITION));
  }
  for (unsigned short version : {517, 518}) {
    CQVFSaver body{CString("")};
    for (unsigned int v : {4u, 0u, 0u, 0u}) body.AddValue(v, 4);
    body.AddValue(0, 2);
    body.AddValue(0, 4);
    body.AddValue(0, 1);
    if (version >= 518) body.AddValue(5, 1);
    body.AddValue(2, 1);
    body.AddValue(0, 1);
    CQVFLoader loader(&body, nullptr);
    loader.SetVersion(version);
    CBarlineChunk barline(1);
    EXPECT_TRUE(barline.Load(loader));
    EXPECT_TRUE(loader.IsAtEnd());
    EXPECT_EQ(version >= 518 ? 5 : 2, barline.GetRepeatCount());
    EXPECT_EQ(BARLINE_KEEP_IN_LINE, barline.GetBreak());
  }
}

TEST_F(ScoreFile, HeaderDecidesBeforeAnyRecordIsRead) {
  TestScoreDocument doc;
  CScore score;
  Build(score, doc);
  std::vector<char> bytes = SaveScore(score);

  std::vector<char> qvmf = bytes;
  std::memcpy(qvmf.data(), "QVMF", 4);
  TestScoreDocument d1;
  CScore s1;
  auto l1 = LoaderOver(qvmf);
  EXPECT_TRUE(s1.CreateScore(&d1, *l1));

  std::vector<char> newer = bytes;
  newer[5] = static_cast<char>(0x4B);  // 587
  TestScoreDocument d2;
  CScore s2;
  auto l2 = LoaderOver(newer);
  EXPECT_FALSE(s2.CreateScore(&d2, *l2));
  EXPECT_EQ(0, s2.GetNumOfParts());

  std::vector<char> foreign = bytes;
  std::memcpy(foreign.data(), "ABCD", 4);
  TestScoreDocument d3;
  CScore s3;
  auto l3 = LoaderOver(foreign);
  EXPECT_FALSE(s3.CreateScore(&d3, *l3));
  EXPECT_EQ((std::vector<unsigned int>{IDS_QVF_NEWER_VERSION}), messages.m_ids);
}

// Damaged files: cut short anywhere, or whole records left out or changed
// so that slots stay empty or objects stray. Each fails with message 162,
// leaves the score without parts and frees what was read (the sanitizers
// watch the last part).
TEST_F(ScoreFile, DamagedFilesFailWithMessage162) {
  TestScoreDocument doc;
  CScore score;
  Build(score, doc);
  std::vector<char> bytes = SaveScore(score);
  std::vector<RecordSpan> records = Records(bytes);

  std::vector<std::pair<std::string, std::vector<char>>> cases;
  for (size_t cut = 0; cut < bytes.size(); cut += 7) {
    bool atRecordEnd = false;
    for (const RecordSpan& r : records) atRecordEnd = atRecordEnd || r.start + r.length == cut;
    if (!atRecordEnd) cases.emplace_back("cut at " + std::to_string(cut), std::vector<char>(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
  }
  auto without = [&](const std::string& type, int nth) {
    int seen = 0;
    for (const RecordSpan& r : records) {
      if (r.type != type || seen++ != nth) continue;
      std::vector<char> damaged = bytes;
      damaged.erase(damaged.begin() + static_cast<long>(r.start), damaged.begin() + static_cast<long>(r.start + r.length));
      return damaged;
    }
    ADD_FAILURE() << "no record " << type << " " << nth;
    return bytes;
  };
  cases.emplace_back("the last barline", std::vector<char>(bytes.begin(), bytes.begin() + static_cast<long>(records.back().start)));
  cases.emplace_back("a shared barline", without("brln", 1));
  cases.emplace_back("a bar", without("syst", 1));
  cases.emplace_back("a measure", without("meas", 2));
  cases.emplace_back("a staff", without("staf", 1));
  cases.emplace_back("a part", without("part", 1));
  // The score's part list names a part that no record carries.
  std::vector<char> unknownPart = bytes;
  unknownPart[records[0].start + 12 + 3] = 99;
  cases.emplace_back("an unknown part", unknownPart);
  // A part with neither staff nor bar.
  {
    TestScoreDocument d;
    CScore empty;
    empty.CreateScoreEmpty(&d);
    CPart* part = new CPart(1);
    part->CreatePartEmpty(&empty);
    empty.AddPart(part);
    cases.emplace_back("an empty part", SaveScore(empty));
  }

  for (const auto& [name, damaged] : cases) {
    SCOPED_TRACE(name);
    messages.m_ids.clear();
    TestScoreDocument d;
    CScore loaded;
    auto loader = LoaderOver(damaged);
    EXPECT_FALSE(loaded.CreateScore(&d, *loader));
    EXPECT_EQ((std::vector<unsigned int>{IDS_QVF_LOAD_FAILED}), messages.m_ids);
    EXPECT_EQ(0, loaded.GetNumOfParts());
  }
}

// Layout values that no version of the program writes (a staff of a billion
// lines, a first line far from the middle field, lines metres apart, bars
// and indents wider than any paper) damage the file: layout would multiply
// them past the range of an int or draw lines without end. Values at the
// bounds load.
TEST_F(ScoreFile, LayoutValuesBeyondTheirBoundsFailWithMessage162) {
  TestScoreDocument doc;
  CScore score;
  Build(score, doc);
  const std::vector<char> bytes = SaveScore(score);
  const std::vector<RecordSpan> records = Records(bytes);
  auto first = [&](const std::string& type) {
    for (const RecordSpan& r : records)
      if (r.type == type) return r;
    ADD_FAILURE() << "no record " << type;
    return records.front();
  };
  const RecordSpan meas = first("meas"), syst = first("syst");
  const size_t measures = (static_cast<unsigned char>(bytes[syst.start + 30]) << 8) | static_cast<unsigned char>(bytes[syst.start + 31]);
  const size_t width = syst.start + 32 + 4 * measures;
  // Field offsets in the records: the measure's top and bottom distance, line
  // distance (16 bits), first line field and number of lines; the bar's
  // width, left and right indent, staff-name position and top offset.
  const size_t kTop = meas.start + 22, kBottom = meas.start + 26, kLine = meas.start + 30, kOffset = meas.start + 32,
               kFirst = meas.start + 36, kLines = meas.start + 40, kRest = syst.start + 26;
  // The vertical offset as a staff position on the staff's own lines, fields
  // from the first line (two feet at an inch between lines are 48 fields).
  auto offset = [](int fields) { return int64_t{0x08000000} | (int64_t{32768 + fields} << 8); };
  struct Patch {
    size_t at;
    int width;
    int64_t value;
  };
  struct Case {
    const char* what;
    std::vector<Patch> patches;
    bool loads;
  };
  const Case cases[] = {
      {"1.2 billion staff lines", {{kLines, 4, 1200000000}}, false},
      {"33 staff lines", {{kLines, 4, 33}, {kFirst, 4, 32740}}, false},
      {"a negative number of lines", {{kLines, 4, -1}}, false},
      {"32 staff lines", {{kLines, 4, 32}, {kFirst, 4, 32741}}, true},
      {"no staff line", {{kLines, 4, 0}}, true},
      {"first line at field 0", {{kFirst, 4, 0}}, false},
      {"first line near the int limit", {{kFirst, 4, 0x7FFFFFF0}}, false},
      {"top line beyond the band", {{kFirst, 4, 32768 + 256 - 7}}, false},
      {"lowest first line", {{kFirst, 4, 32768 - 256}}, true},
      {"highest top line", {{kFirst, 4, 32768 + 256 - 8}}, true},
      {"line distance of 7 inches", {{kLine, 2, 65535}}, false},
      {"line distance of an inch", {{kLine, 2, 9144}}, true},
      {"top distance near the int limit", {{kTop, 4, INT32_MIN}}, false},
      {"bottom distance beyond two feet", {{kBottom, 4, 219457}}, false},
      {"distances of two feet", {{kTop, 4, -219456}, {kBottom, 4, 219456}}, true},
      {"a negative bar width", {{width, 4, -1}}, false},
      {"a bar wider than 50 inches", {{width, 4, 457201}}, false},
      {"a bar of 50 inches", {{width, 4, 457200}}, true},
      {"a left indent near the int limit", {{width + 6, 4, INT32_MAX}}, false},
      {"a right indent beyond 50 inches", {{width + 10, 4, -457201}}, false},
      {"a staff-name position beyond 50 inches", {{width + 14, 4, 457201}}, false},
      {"a top offset near the int limit", {{width + 18, 4, INT32_MIN}}, false},
      {"indents of 50 inches", {{width + 6, 4, 457200}, {width + 10, 4, -457200}}, true},
      {"a vertical offset with bits beyond a staff position", {{kOffset, 4, 0x40000000 | offset(-7)}}, false},
      {"a vertical offset beyond two feet below", {{kLine, 2, 9144}, {kFirst, 4, 32768}, {kOffset, 4, offset(-49)}}, false},
      {"a vertical offset beyond two feet above", {{kLine, 2, 9144}, {kFirst, 4, 32768}, {kOffset, 4, offset(49)}}, false},
      {"vertical offsets of two feet", {{kLine, 2, 9144}, {kFirst, 4, 32768}, {kOffset, 4, offset(-48)}}, true},
      {"a vertical offset of two feet above", {{kLine, 2, 9144}, {kFirst, 4, 32768}, {kOffset, 4, offset(48)}}, true},
      {"a negative multi-measure rest", {{kRest, 4, -1}}, false},
      {"a multi-measure rest near the int limit", {{kRest, 4, INT32_MAX}}, false},
      {"a rest of more than 10,000 bars", {{kRest, 4, 10001}}, false},
      {"a rest of 10,000 bars", {{kRest, 4, 10000}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<char> damaged = bytes;
    for (const Patch& p : c.patches)
      for (int i = 0; i < p.width; ++i)
        damaged[p.at + static_cast<size_t>(i)] = static_cast<char>(static_cast<uint64_t>(p.value) >> (8 * (p.width - 1 - i)));
    messages.m_ids.clear();
    TestScoreDocument d;
    CScore loaded;
    auto loader = LoaderOver(damaged);
    EXPECT_EQ(c.loads, loaded.CreateScore(&d, *loader));
    EXPECT_EQ(c.loads ? std::vector<unsigned int>{} : std::vector<unsigned int>{IDS_QVF_LOAD_FAILED}, messages.m_ids);
  }
}

// Multi-measure rests count the bars they stand for towards the 100,000 bars
// of a part: ten bars of 10,000 load, eleven are refused as damaged.
TEST_F(ScoreFile, RestsCountTheirBarsTowardsThePartLimit) {
  for (int bars : {10, 11}) {
    SCOPED_TRACE(bars);
    TestScoreDocument doc;
    CScore score;
    score.CreateScoreEmpty(&doc);
    CPart* part = new CPart(doc.m_Generator.GetNewID());
    part->CreatePart(&score);
    CSystemManager* grid = part->GetSystemManager();
    while (grid->GetNumOfSystems() < bars) grid->InsertNewSystem(grid->GetNumOfSystems(), SYSTEM_DEFAULT_WIDTH, 1);
    for (int i = 0; i < bars; ++i) grid->GetSystemRef(static_cast<unsigned long>(i))->SetMultiRestDirect(10000);
    score.AddPart(part);
    const std::vector<char> bytes = SaveScore(score);
    messages.m_ids.clear();
    TestScoreDocument d;
    CScore loaded;
    auto loader = LoaderOver(bytes);
    EXPECT_EQ(bars == 10, loaded.CreateScore(&d, *loader));
    EXPECT_EQ(bars == 10 ? std::vector<unsigned int>{} : std::vector<unsigned int>{IDS_QVF_LOAD_FAILED}, messages.m_ids);
  }
}

// A part of more than 1,000 staves is refused as damaged; 1,000 load.
TEST_F(ScoreFile, APartOfMoreThanAThousandStavesFailsWithMessage162) {
  for (int staves : {1000, 1001}) {
    SCOPED_TRACE(staves);
    TestScoreDocument doc;
    CScore score;
    score.CreateScoreEmpty(&doc);
    CPart* part = new CPart(doc.m_Generator.GetNewID());
    part->CreatePart(&score);
    CSystemManager* grid = part->GetSystemManager();
    while (grid->GetNumOfStaffs() < staves) {
      grid->InsertNewStaff(0u, 0, static_cast<unsigned long>(grid->GetNumOfStaffs()));
      grid->CreateMissingMeasures(static_cast<unsigned long>(grid->GetNumOfStaffs() - 1));
    }
    score.AddPart(part);
    const std::vector<char> bytes = SaveScore(score);
    messages.m_ids.clear();
    TestScoreDocument d;
    CScore loaded;
    auto loader = LoaderOver(bytes);
    EXPECT_EQ(staves <= 1000, loaded.CreateScore(&d, *loader));
    EXPECT_EQ(staves <= 1000 ? std::vector<unsigned int>{} : std::vector<unsigned int>{IDS_QVF_LOAD_FAILED}, messages.m_ids);
  }
}

TEST_F(ScoreFile, ClonesNumberTheirObjectsFromOne) {
  TestScoreDocument doc;
  CScore score;
  Build(score, doc);
  TestScoreDocument target;
  std::unique_ptr<CScore> one(score.Clone(&target, score.GetPart(0)));
  ASSERT_NE(nullptr, one);
  ASSERT_EQ(1, one->GetNumOfParts());
  EXPECT_EQ(one.get(), one->GetPart(0)->GetScore());
  EXPECT_TRUE(one->GetPart(0)->GetSystemManager()->IsConsistent());
  // Part, 2 staves, 3 bars, 6 measures, 4 barlines, 2 jumps; then the name
  // chunk each staff makes as it finishes.
  EXPECT_EQ(18u + 2u, target.m_Generator.GetLastID());
  EXPECT_STREQ("Composer", one->GetComposer().GetString());

  TestScoreDocument target2;
  std::unique_ptr<CScore> all(score.Clone(&target2, nullptr));
  ASSERT_NE(nullptr, all);
  ASSERT_EQ(2, all->GetNumOfParts());
  EXPECT_EQ(all->GetPart(1), all->GetDrumPart());
  EXPECT_NE(all->GetPart(0)->GetID(), all->GetPart(1)->GetID());
  EXPECT_EQ(18u + 6u + 3u, target2.m_Generator.GetLastID());
}

TEST_F(ScoreFile, PartsAreInsertedDeletedAndRenumbered) {
  TestScoreDocument doc;
  CScore score;
  Build(score, doc);
  unsigned int stamp = score.GetContextStamp();
  CPart* inserted = score.InsertPart(1, 500, 501, 502, 503, 504, 505);
  EXPECT_EQ(3, score.GetNumOfParts());
  EXPECT_EQ(1, inserted->GetPartIndex());
  EXPECT_EQ(2, score.GetPart(2)->GetPartIndex());
  EXPECT_NE(stamp, score.GetContextStamp());
  EXPECT_EQ(505u, inserted->GetSystemManager()->GetSystemRef(0)->GetBarline(false)->GetID());
  score.DeletePart(2);  // the drum part
  EXPECT_EQ(nullptr, score.GetDrumPart());
  std::vector<char> bytes = SaveScore(score);
  std::vector<RecordSpan> records = Records(bytes);
  const RecordSpan& scor = records[0];
  // The drum part identifier now reads 0: after the empty drum pattern list.
  size_t drumId = scor.start + scor.length - (4 + 32 * 4 + 4 + 4 + 1);
  EXPECT_EQ(0, bytes[drumId] | bytes[drumId + 1] | bytes[drumId + 2] | bytes[drumId + 3]);
}

}  // namespace

namespace {

TEST(RecognitionRectangle, StreamFormByPageIndex) {
  CQVFSaver saver{CString("")};
  CRecogRect(3, CRect(10, 20, 30, 40)).Save(saver);
  CRecogRect().Save(saver);
  CRecogRect(-70000, CRect(1, 2, 3, 4)).Save(saver);  // 16 bits of the index are kept
  CQVFLoader loader(&saver, nullptr);
  EXPECT_EQ(0x0003u, loader.GetValue(2));
  EXPECT_EQ(10u, loader.GetValue(4));  // left, right, top, bottom
  EXPECT_EQ(30u, loader.GetValue(4));
  EXPECT_EQ(20u, loader.GetValue(4));
  EXPECT_EQ(40u, loader.GetValue(4));
  loader.SetPosition(0);
  CRecogRect a, b, c;
  a.Load(loader);
  b.Load(loader);
  c.Load(loader);
  EXPECT_TRUE(loader.IsAtEnd());
  EXPECT_FALSE(loader.HasReadPastEnd());
  EXPECT_EQ(3, a.GetPage());
  EXPECT_EQ(40, a.GetRect().bottom);
  EXPECT_FALSE(b.IsSet());
  EXPECT_EQ(static_cast<short>(-70000), c.GetPage());
}

TEST(PageImages, SlotsTravelInThePartRecordWithoutTrailingEmptyOnes) {
  CAssociatedImage images;
  images.SetAssociation(1, "/a/scan.tif", 4, CString(), CString());
  images.SetAssociation(3, "", 0, CString(), CString());
  EXPECT_EQ(4, images.GetCount());
  CQVFSaver saver{CString("")};
  images.Save(saver);
  CQVFLoader loader(&saver, nullptr);
  CAssociatedImage read;
  read.Load(loader);
  EXPECT_TRUE(loader.IsAtEnd());
  ASSERT_EQ(2, read.GetCount());
  EXPECT_EQ(nullptr, read.GetPage(0));
  EXPECT_EQ("/a/scan.tif", read.GetPage(1)->GetPath());
  EXPECT_EQ(4, read.GetPage(1)->GetImagePage());

  // A part with three laid-out pages would list its images, then empty
  // entries; without pages only the slots are listed.
  CPart part(1);
  part.AssociateImage(0, "/a/scan.tif", 1);
  CImgList list;
  part.EnumerateImageFiles(&list);
  ASSERT_EQ(1u, list.size());
  EXPECT_EQ(1, list[0].m_nImagePage);
}

}  // namespace

// Every file from version 581 on carries the document's palette state after
// its properties: a document keeping one gets it back; a document keeping
// none still reads over it, so that the records after it load.
TEST_F(ScoreFile, ThePaletteStateTravelsWithTheScoreAndIsReadOverWithoutOne) {
  struct PaletteDocument : TestScoreDocument {
    CPalSavedState* GetPaletteState() override { return &state; }
    CPalSavedState state;
  };
  PaletteDocument doc;
  doc.state.m_bValid = true;
  doc.state.m_nFlags = 0x810;
  doc.state.m_checked[5] = 1;
  doc.state.m_barPos[2] = {true, 40, 50};
  CScore score;
  Build(score, doc);
  const std::vector<char> saved = SaveScore(score);

  PaletteDocument again;
  CScore reloaded;
  ASSERT_TRUE(reloaded.CreateScore(&again, *LoaderOver(saved)));
  EXPECT_TRUE(again.state.m_bValid);
  EXPECT_EQ(again.state.m_nFlags, 0x810u);
  EXPECT_EQ(again.state.m_checked[5], 1);
  EXPECT_EQ(again.state.m_barPos[2].top, 50);

  TestScoreDocument without;
  CScore other;
  ASSERT_TRUE(other.CreateScore(&without, *LoaderOver(saved)));
  ASSERT_EQ(other.GetNumOfParts(), 2);
  EXPECT_EQ(other.GetLeftVolume(3), 1000u);
  EXPECT_EQ(other.GetDrumPart(), other.GetPart(1));
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
