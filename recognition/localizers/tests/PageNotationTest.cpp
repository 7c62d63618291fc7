// The page's stage sequence: its results, the reset of the page model on
// every path, what it tells an installed stage observer, and the notehead
// widths it estimates per stave.
#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/RecogAlert.h"
#include "recognition/driver/RecogPageInfo.h"
#include "recognition/localizers/CPageNotation.h"
#include "recognition/localizers/IStageObserver.h"
#include "recognition/localizers/tests/PageScoreFixture.h"
#include "score-base/user-libraries/CGuchLibrary.h"
#include "score-model/elements/CGuitarChordChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CSystem.h"
#include "services/CProgressInterface.h"

namespace {

// A drawn 300 dpi page, 1-bits ink, rows bottom-up.
struct Drawn {
  int w, h;
  std::vector<BYTE> bits;
  Drawn(int width, int height) : w(width), h(height), bits(size_t(RowBytes()) * size_t(height)) {}
  int RowBytes() const { return ((w + 31) >> 5) * 4; }
  void Fill(int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) bits[size_t(h - 1 - y) * size_t(RowBytes()) + size_t(x >> 3)] |= BYTE(0x80 >> (x & 7));
  }
  void Load(CRecogRoutines& rr) {
    rr.m_page = {uint16_t(w), uint16_t(h), uint16_t(RowBytes()), uint32_t(RowBytes() * h), 0};
    rr.SetResolution(300);
  }
};

std::vector<UINT> gAlerts;
void RecordAlert(UINT text, UINT, UINT) { gAlerts.push_back(text); }

struct NotationFixture : ::testing::Test {
  NotationFixture() {
    InstallPageNotation();
    routines = std::make_unique<CRecogRoutines>();
    CRecogRoutines::SetPageNotationMaker(nullptr);
    notation = static_cast<CPageNotation*>(routines->GetPageNotation());
    // One stave: five lines 3 rows thick, 20 apart.
    for (int k = 0; k < 5; ++k) drawn.Fill(200, 400 + 20 * k, 1800, 403 + 20 * k);
    drawn.Load(*routines);
    old = SetRecogAlertHandler(&RecordAlert);
    gAlerts.clear();
  }
  void SetUp() override {
    ASSERT_EQ(1, routines->FileConvert(drawn.bits.data()));
    ASSERT_EQ(1, routines->m_pageDescr->staveCount);
  }
  ~NotationFixture() override { SetRecogAlertHandler(old); }
  PageDescr& page() { return *routines->m_pageDescr; }
  std::unique_ptr<CRecogRoutines> routines;
  CPageNotation* notation = nullptr;
  Drawn drawn{2000, 1000};
  BarlineRow bars[kMaxStaves] = {};
  RECOGNIZED_PAGE_INFO info;
  CProgressInterface progress{nullptr, nullptr, false};
  RECOG_ALERT_HANDLER old = nullptr;
};

TEST_F(NotationFixture, OnlyInstalledRecognisersRunTheStages) {
  ASSERT_NE(nullptr, notation);
  CRecogRoutines plain;
  EXPECT_EQ(nullptr, plain.GetPageNotation());
  EXPECT_EQ(0, plain.RecognizePageNotation(&page(), bars, &info, &progress));
}

TEST_F(NotationFixture, ResultsAndTheEmptiedPage) {
  struct Case {
    const char* what;
    int staves;
    bool cancel, failBuffers;
    int result;
    std::vector<UINT> alerts;
  } cases[] = {
      {"one stave without barlines", 1, false, false, 1, {}},
      {"no staves", 0, false, false, 0, {}},
      {"cancelled", 1, true, false, 0, {}},
      {"no memory", 1, false, true, 0, {24657}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gAlerts.clear();
    progress.Reset();
    if (c.cancel) progress.Cancel();
    page().staveCount = c.staves;
    notation->m_failBuffers = c.failBuffers;
    CRect clef(10, 10, 20, 20);
    notation->GetLocPage().m_mgrClef.Add(0, clef, 1);  // left from an earlier page
    const size_t depth = progress.GetDepth();
    EXPECT_EQ(c.result, routines->RecognizePageNotation(&page(), bars, &info, &progress));
    EXPECT_EQ(depth, progress.GetDepth());
    EXPECT_EQ(c.alerts, gAlerts);
    if (c.staves) {
      EXPECT_EQ(0, notation->GetLocPage().GetStaveCount());
      EXPECT_EQ(0, notation->GetLocPage().m_mgrClef.GetSize());
    }
    notation->GetLocPage().Clear();
  }
}

// The groups of stages in the order the observer is told of them.
struct GroupRecorder : IStageObserver {
  mutable int begun = 0;
  mutable std::vector<std::string> groups;
  void StagesBegin() const override { ++begun; }
  void StageEnded(const char* group) const override { groups.push_back(group); }
};

TEST_F(NotationFixture, AnInstalledObserverIsToldOfEachGroupOfStagesThatRan) {
  const GroupRecorder recorder;
  InstallStageObserver(&recorder);
  EXPECT_EQ(1, routines->RecognizePageNotation(&page(), bars, &info, &progress));
  const std::vector<std::string> all = {"text",      "signatures", "chord diagrams", "dynamics",
                                        "sticks",    "first beams and noteheads",   "beams",
                                        "stems",     "tablature",  "ottavas",        "image clean-up",
                                        "leftovers", "arcs",       "library pass",   "insertion"};
  EXPECT_EQ(1, recorder.begun);
  EXPECT_EQ(all, recorder.groups);
  // Once the observer is gone it hears nothing.
  InstallStageObserver(nullptr);
  recorder.groups.clear();
  EXPECT_EQ(1, routines->RecognizePageNotation(&page(), bars, &info, &progress));
  EXPECT_EQ(1, recorder.begun);
  EXPECT_TRUE(recorder.groups.empty());
  // A cancelled page tells only the groups that ended before the cancel.
  InstallStageObserver(&recorder);
  progress.Cancel();
  EXPECT_EQ(0, routines->RecognizePageNotation(&page(), bars, &info, &progress));
  InstallStageObserver(nullptr);
  EXPECT_EQ(2, recorder.begun);
  EXPECT_EQ(std::vector<std::string>{"text"}, recorder.groups);
}

// The staff lines' ink in line-sized squares: 3 rows of 20 columns.
TEST_F(NotationFixture, LinesProjectionMedian) {
  std::vector<int16_t> buffer(4 * 2000);
  EXPECT_EQ(60, notation->GetLocPage().CalculateLinesProjectionSumMedian(0, &page().stave[0], buffer.data()));
  StaveDescr none{};
  EXPECT_EQ(0, notation->GetLocPage().CalculateLinesProjectionSumMedian(0, &none, buffer.data()));
}

TEST(PageNotation, NoteheadWidthsFromTheFirstCut) {
  struct Case {
    int lines, d, quarter, half;
  } cases[] = {{5, 10, 11, 13}, {5, 20, 23, 25}, {2, 20, 30, 25}, {1, 9, 14, 11}};
  for (const Case& c : cases) {
    StaveDescr s{};
    s.w[StaveDescr::kSpacing] = c.d;
    s.cut[0].lineCount = c.lines;
    for (int j = 0; j < c.lines; ++j) s.cut[0].y[j] = 100 + j * c.d;
    const uint16_t w = CPageNotation::EstimateNoteheadWidths(s);
    EXPECT_EQ(c.quarter, w & 0xFF) << c.lines << " lines, " << c.d;
    EXPECT_EQ(c.half, w >> 8) << c.lines << " lines, " << c.d;
  }
}

}  // namespace

TEST_F(NotationFixture, ChordDiagramsAboveTheStaveReachThePageModel) {
  // A six-string, five-fret grid with a finger dot in the second fret space
  // of the third string.
  const int x0 = 600, y0 = 290, gap = 18, fret = 22;
  for (int f = 0; f < 5; ++f) drawn.Fill(x0, y0 + f * fret, x0 + 5 * gap + 2, y0 + f * fret + 2);
  for (int k = 0; k < 6; ++k) drawn.Fill(x0 + k * gap, y0, x0 + k * gap + 2, y0 + 4 * fret + 2);
  drawn.Fill(x0 + 2 * gap - 5, y0 + fret + 6, x0 + 2 * gap + 7, y0 + fret + 17);
  ASSERT_EQ(1, routines->FileConvert(drawn.bits.data()));
  std::vector<std::vector<int16_t>> store(11, std::vector<int16_t>(3200, 0));
  int16_t* buffers[11];
  for (int k = 0; k < 11; ++k) buffers[k] = store[size_t(k)].data(), buffers[k][0] = buffers[k][1] = 4;
  StaveDescr* stave = &page().stave[0];
  StaveDescr** staves[3] = {nullptr, &stave, nullptr};
  QZRECT rects[4] = {};
  EXPECT_EQ(1, routines->GetGuitarFretsInStave(0, &staves, &buffers, rects));
  CLocPage& model = notation->GetLocPage();
  ASSERT_EQ(1, model.m_mgrGuitarChord.GetSize());
  EXPECT_EQ(6 * 16 + 5, model.m_mgrGuitarChord.Get(0)->chord.m_gridSize);
  EXPECT_EQ(2 | 16, model.m_mgrGuitarChord.Get(0)->chord.m_strings[2]);
  ASSERT_EQ(1, model.m_mgrGuitar.GetSize());
  CRect inside(x0 + 20, y0 + 20, x0 + 30, y0 + 30);
  EXPECT_TRUE(model.IsGuitar(inside)) << "the trace searches leave the diagram out";
}

namespace {

// The notation stages with the chord records they receive kept aside (the
// page model is emptied when the stages end).
class RecordingNotation : public CPageNotation {
 public:
  using CPageNotation::CPageNotation;
  void AddGuitarChord(int stave, const QZRECT& frame, const CGuitarChunkData& chord) override {
    s_chords.push_back({stave, frame, chord});
    CPageNotation::AddGuitarChord(stave, frame, chord);
  }
  struct Chord {
    int stave;
    QZRECT frame;
    CGuitarChunkData chord;
  };
  static std::vector<Chord> s_chords;
};
std::vector<RecordingNotation::Chord> RecordingNotation::s_chords;

IPageNotation* MakeRecordingNotation(CRecogRoutines& owner) { return new RecordingNotation(owner); }

}  // namespace

// The stages look for chord diagrams above the first stave of the system,
// without being asked by hand.
TEST(PageNotationStages, AChordDiagramAboveTheSystemIsRead) {
  CRecogRoutines::SetPageNotationMaker(&MakeRecordingNotation);
  CRecogRoutines routines;
  CRecogRoutines::SetPageNotationMaker(nullptr);
  RecordingNotation::s_chords.clear();
  Drawn drawn{2000, 1000};
  for (int k = 0; k < 5; ++k) drawn.Fill(200, 400 + 20 * k, 1800, 403 + 20 * k);
  // A six-string, five-fret grid with a finger dot in the second fret space
  // of the third string.
  const int x0 = 600, y0 = 290, gap = 18, fret = 22;
  for (int f = 0; f < 5; ++f) drawn.Fill(x0, y0 + f * fret, x0 + 5 * gap + 2, y0 + f * fret + 2);
  for (int k = 0; k < 6; ++k) drawn.Fill(x0 + k * gap, y0, x0 + k * gap + 2, y0 + 4 * fret + 2);
  drawn.Fill(x0 + 2 * gap - 5, y0 + fret + 6, x0 + 2 * gap + 7, y0 + fret + 17);
  drawn.Load(routines);
  ASSERT_EQ(1, routines.FileConvert(drawn.bits.data()));
  BarlineRow bars[kMaxStaves] = {};
  RECOGNIZED_PAGE_INFO info;
  CProgressInterface progress{nullptr, nullptr, false};
  EXPECT_EQ(1, routines.RecognizePageNotation(routines.m_pageDescr, bars, &info, &progress));
  ASSERT_EQ(1u, RecordingNotation::s_chords.size());
  const RecordingNotation::Chord& c = RecordingNotation::s_chords[0];
  EXPECT_EQ(0, c.stave);
  EXPECT_EQ(6 * 16 + 5, c.chord.m_gridSize);
  EXPECT_EQ(2 | 16, c.chord.m_strings[2]);
  EXPECT_NEAR(x0, c.frame.left, 3);
  EXPECT_NEAR(y0, c.frame.top, 3);
}

namespace {

// The x of the thin and thick lines of a barline row.
std::vector<int> RowLines(const BarlineRow& row) {
  std::vector<int> xs;
  for (int j = 1; j < row[0][0]; ++j)
    if (row[j][4] & 6) xs.push_back(row[j][0]);
  return xs;
}

}  // namespace

// A short stave of lines 14 apart above the second measure: the
// ossia pass finds it once, enters it before its host with the host's
// barlines, and the barlines the page model holds follow the host.
TEST_F(NotationFixture, AnOssiaAboveTheStaveEntersBeforeItsHost) {
  for (int x : {700, 1200, 1797}) drawn.Fill(x, 400, x + 3, 483);
  for (int k = 0; k < 5; ++k) drawn.Fill(760, 300 + 14 * k, 1150, 302 + 14 * k);
  ASSERT_EQ(1, routines->FileConvert(drawn.bits.data()));
  ASSERT_EQ(1, page().staveCount) << "the short stave is not a stave of the page";
  ASSERT_EQ(1, routines->GetBarLines());
  auto* table = reinterpret_cast<int16_t(*)[kMaxStaves][kBarEntries][5]>(routines->StaveBarRow(0));
  routines->ConvertBarlinesToEmf(&page(), table, 1);
  const std::vector<int> lines = RowLines((*table)[0]);
  ASSERT_EQ(lines, (std::vector<int>{199, 693, 1193, 1799}));
  const CLocMgrBarline& barlines = notation->GetLocPage().m_mgrBarline;
  ASSERT_GT(barlines.GetSize(), 0);
  for (int i = 0; i < barlines.GetSize(); ++i) EXPECT_EQ(barlines.Get(i)->stave, 0);

  routines->RecognizeOssia(&page(), *table, &info, &progress);
  ASSERT_EQ(2, page().staveCount);
  const StaveDescr& ossia = page().stave[0];
  EXPECT_EQ(ossia.w[StaveDescr::kOssia], 1);
  // Its extent: the drawn lines, within the measure above which it stands.
  EXPECT_LE(ossia.w[StaveDescr::kLeftX], 760);
  EXPECT_GT(ossia.w[StaveDescr::kLeftX], 700);
  EXPECT_GE(ossia.w[StaveDescr::kRightX], 1150);
  EXPECT_LT(ossia.w[StaveDescr::kRightX], 1200);
  EXPECT_EQ(ossia.w[StaveDescr::kSpacing], 14);
  EXPECT_NEAR(ossia.cut[0].y[0], 300, 2);
  EXPECT_EQ(page().stave[1].w[StaveDescr::kOssia], 0);
  EXPECT_NEAR(page().stave[1].cut[0].y[0], 400, 2);
  EXPECT_EQ(RowLines((*table)[0]), lines);
  EXPECT_EQ(RowLines((*table)[1]), lines);
  for (int i = 0; i < barlines.GetSize(); ++i) EXPECT_EQ(barlines.Get(i)->stave, 1) << "the host's barlines";
  notation->GetLocPage().Clear();
}

// The same ossia on a page that holds all its stave records (the host and
// 35 copies of it after it): the pass finds it and refuses it, and the
// staves and their barline rows stay as they were.
TEST_F(NotationFixture, AnOssiaIsRefusedWhenThePageHoldsAllItsStaves) {
  for (int x : {700, 1200, 1797}) drawn.Fill(x, 400, x + 3, 483);
  for (int k = 0; k < 5; ++k) drawn.Fill(760, 300 + 14 * k, 1150, 302 + 14 * k);
  ASSERT_EQ(1, routines->FileConvert(drawn.bits.data()));
  ASSERT_EQ(1, routines->GetBarLines());
  auto* table = reinterpret_cast<int16_t(*)[kMaxStaves][kBarEntries][5]>(routines->StaveBarRow(0));
  routines->ConvertBarlinesToEmf(&page(), table, 1);
  for (int s = 1; s < kMaxStaves; ++s) {
    page().stave[s] = page().stave[0];
    std::memcpy((*table)[s], (*table)[0], sizeof(BarlineRow));
  }
  page().staveCount = kMaxStaves;
  const std::vector<StaveDescr> staves(page().stave, page().stave + kMaxStaves);
  const std::vector<int16_t> rows(&(*table)[0][0][0], &(*table)[0][0][0] + kMaxStaves * kBarEntries * 5);

  routines->RecognizeOssia(&page(), *table, &info, &progress);
  ASSERT_EQ(kMaxStaves, page().staveCount);
  for (int s = 0; s < kMaxStaves; ++s)
    EXPECT_EQ(0, std::memcmp(&page().stave[s], &staves[size_t(s)], sizeof(StaveDescr))) << s;
  EXPECT_EQ(rows, std::vector<int16_t>(&(*table)[0][0][0], &(*table)[0][0][0] + kMaxStaves * kBarEntries * 5));
  notation->GetLocPage().Clear();
}

namespace {

// The page's text as the page insertion meets it: a chord name read just
// above a chord diagram's frame names the diagram's chord.
struct ChordLabelReaders : IPageReaders {
  static inline CLocScoreCreator* creator = nullptr;
  const IRectTextReader* GetTextReader() const override { return nullptr; }
  const ITupletNumberReader* GetTupletNumberReader() const override { return nullptr; }
  void InsertPageText(CLocPage& page) override {
    CRect label(1320, 240, 1380, 280);
    page.UpdateGuitarText(label, CString("Bb"), creator->GetGuchLibrary());
  }
};
std::unique_ptr<IPageReaders> MakeChordLabelReaders(CRecogRoutines&, RECOGNIZED_PAGE_INFO*) {
  return std::make_unique<ChordLabelReaders>();
}

}  // namespace

// Cancels the page's progress once a group of stages has ended.
struct CancelAfter : IStageObserver {
  CancelAfter(const char* g, CProgressInterface* p) : group(g), progress(p) {}
  const char* group;
  CProgressInterface* progress;
  void StagesBegin() const override {}
  void StageEnded(const char* g) const override {
    if (std::string(g) == group) progress->Cancel();
  }
};

// A chord diagram of the page goes into the page score after the page's
// text, so that the name read over it chooses between the library's chords
// of that fingering: the A sharp and B flat shape labelled "Bb" is a B flat
// (by its fingering alone, without a key, the library's first, A sharp).
// A page cancelled after its stick pass puts nothing into the page score.
TEST_F(NotationFixture, AChordDiagramIsNamedByTheLabelReadOverIt) {
  CGuitarChunkData barre;
  barre.m_gridSize = 0x65;
  barre.m_gridPosition = 1;
  for (int s = 0; s < 6; ++s) barre.m_strings[s] = (unsigned short)((s == 0 || s >= 4 ? 1 : 3) | 16);
  const unsigned char kASharp = 6 | CGuitarChunkData::kSharp, kBFlat = 7 | CGuitarChunkData::kFlat;
  struct Case {
    const char* cancelAfter;
    int result;
    std::vector<unsigned char> roots;
  } cases[] = {{nullptr, 1, {kBFlat}}, {"sticks", 0, {}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.cancelAfter ? k.cancelAfter : "not cancelled");
    PageScoreDocument doc;
    CScore score;
    doc.m_pScore = &score;
    score.CreateScoreEmpty(&doc);
    FirstButtonHost host;
    CLocScoreCreator creator(&score, nullptr);
    creator.m_pHost = &host;
    auto library = std::make_unique<CGuchLibrary>();
    for (unsigned char root : {kASharp, kBFlat}) {
      CGuitarChunkData entry = barre;
      entry.m_root = root;
      library->Add(&entry);
    }
    creator.UseGuchLibrary(std::move(library));
    creator.BeginPart();
    CPageInfo pageInfo;
    pageInfo.SetDimensionsInPixels(drawn.w, drawn.h, 300);
    creator.BeginPage("page.tif", 1, pageInfo, 300);
    creator.CreatePageStructure(&page());
    routines->m_pCreator = &creator;
    ChordLabelReaders::creator = &creator;
    notation->m_readersMaker = &MakeChordLabelReaders;
    CRect frame(1300, 290, 1400, 380);
    notation->GetLocPage().m_mgrGuitarChord.Add(0, frame, barre);
    progress.Reset();
    const CancelAfter cancel(k.cancelAfter, &progress);
    if (k.cancelAfter) InstallStageObserver(&cancel);
    EXPECT_EQ(k.result, routines->RecognizePageNotation(&page(), bars, &info, &progress));
    InstallStageObserver(nullptr);
    notation->m_readersMaker = nullptr;
    routines->m_pCreator = nullptr;
    EXPECT_EQ(0, notation->GetLocPage().m_mgrGuitarChord.GetSize());
    creator.EndPage();
    std::vector<unsigned char> roots;
    for (CSystem* bar = creator.LineStarts()[0]; bar; bar = bar->GetNextSystem())
      for (auto* chunk = bar->GetMeasureRef(0)->GetFirstChunk(CGuitarChordChunk::kType); chunk;
           chunk = bar->GetMeasureRef(0)->GetNextChunk(chunk, CGuitarChordChunk::kType))
        roots.push_back(static_cast<CGuitarChordChunk*>(chunk)->GetChord().m_root);
    EXPECT_EQ(k.roots, roots);
  }
}
