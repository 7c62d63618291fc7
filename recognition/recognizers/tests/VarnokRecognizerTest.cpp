// The library pass over drawn pages: which leftover rectangles reach the
// network (outside the page, repaired across erased staff lines, merged,
// empty), and where the network's sure results land in the page model
// (rests with their durations, pedal marks, accidentals on their notes),
// with a stand-in musical-symbol network that names one class everywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "recognition/localizers/CLocStem.h"
#include "recognition/recognizers/StaffLinesLocalizer.h"
#include "recognition/recognizers/VarnokRecognizer.h"
#include "recognition/recognizers/tests/DrawnPage.h"
#include "varnok/Environment.h"
#include "varnok/TrainedNets.h"
#include "varnok/Varnok.h"
#include "varnok/tests/VarnokTestUtil.h"

namespace {

// The page with its five staff lines drawn (rows 100 to 141, 2 thick).
struct LinedPage : DrawnPage {
  LinedPage() {
    for (int j = 0; j < 5; ++j) Fill(20, kTop + j * kD, kWidth - 20, kTop + j * kD + 2);
  }
};

// A library whose musical-symbol network answers one symbol for every
// rectangle (none loaded for NoSymbol).
class SymbolLibrary {
 public:
  explicit SymbolLibrary(varnok::SymbolType answer) {
    const varnok::Environment* before = varnok::Environment::get();
    m_previous = before ? before->getResourcesDir() : std::string();
    const auto& symbols = varnok::MusicalSymbolsNet::s_symbols;
    const auto at = std::find(std::begin(symbols), std::end(symbols), int(answer));
    if (at != std::end(symbols))
      varnok::writeNet(m_folder.path(), "musicalSymbolsNet", varnok::MusicalSymbolsNet::N,
                       varnok::biasNet(varnok::MusicalSymbolsNet::N, unsigned(at - std::begin(symbols))));
    varnok::Environment::init(m_folder.path() + "/");
    m_source = varnok::pageWith(DrawnPage::kWidth, DrawnPage::kHeight, {});
    m_facade.setSourceImage(m_source);
    m_facade.loadNets();
  }
  ~SymbolLibrary() {
    if (!m_previous.empty()) varnok::Environment::init(m_previous);
  }
  const varnok::Varnok* facade() const { return &m_facade; }
  std::shared_ptr<varnok::Image> source() const { return m_source; }

 private:
  varnok::ScopedFolder m_folder;
  std::string m_previous;
  std::shared_ptr<varnok::Image> m_source;
  varnok::Varnok m_facade;
};

bool Same(const varnok::Rect& a, const varnok::Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

}  // namespace

TEST(LibraryPass, LeftoversAreKeptOnThePageRepairedAndMergedBeforeTheNetwork) {
  LinedPage drawn;
  drawn.Done();
  StaffLinesLocalizer lines(drawn.page);
  lines.set(drawn.routines.m_rle);
  ASSERT_EQ(lines.getNStaffLines(0), 5);
  // The symbols image: the staff lines erased, a bar of ink cut in two by
  // the erased line at rows 110 and 111.
  auto symbols = varnok::pageWith(DrawnPage::kWidth, DrawnPage::kHeight, {{200, 104, 8, 6}, {200, 112, 8, 7}});
  SymbolLibrary library(varnok::NoSymbol);  // no network loaded
  VarnokRecognizer recognizer(library.facade(), library.source(), symbols.get(), &drawn.page, nullptr);
  recognizer.setStaffLinesLocalizer(&lines);
  const std::vector<varnok::Rect> input = {
      {200, 104, 8, 6},                          // the upper part ...
      {200, 112, 8, 7},                          // ... and the lower part: one symbol
      {300, 60, 10, 10},                         // no ink
      {DrawnPage::kWidth - 10, 50, 11, 10},      // one column beyond the page
      {DrawnPage::kWidth - 10, 50, 10, 10},      // ending on the last column
      {-1, 50, 10, 10},
  };
  recognizer.run(input, nullptr);
  EXPECT_EQ(recognizer.insideRects().size(), 4u);
  // Sorted by x: the marker of the two rectangles without ink (merged),
  // then the bar grown over the line painted back between its parts.
  ASSERT_EQ(recognizer.correctedRects().size(), 2u);
  EXPECT_TRUE(Same(recognizer.correctedRects()[0], varnok::Rect(-1, -1, -1, -1)));
  EXPECT_TRUE(Same(recognizer.correctedRects()[1], varnok::Rect(200, 104, 8, 15)));
  ASSERT_EQ(recognizer.toRecogniseRects().size(), 1u);
  EXPECT_EQ(recognizer.sizeRejectedRects().size(), 1u);
  // One network call for the two parts; nothing loaded answers nothing sure.
  EXPECT_EQ(recognizer.networkCalls(), 1);
  EXPECT_TRUE(recognizer.sureSymbols().empty());
  recognizer.insertSymbolsToLocPage();
  EXPECT_TRUE(recognizer.insertedSymbols().empty());
  EXPECT_EQ(drawn.page.m_mgrRest.GetSize(), 0);
}

TEST(LibraryPass, SureRestsAndPedalMarksGoWhereTheyFit) {
  // Stave lines at rows 100 to 140, 10 apart.
  struct Case {
    const char* what;
    varnok::SymbolType answer;
    varnok::Rect rect;
    int rests, duration, pedalsDown, pedalsUp;
    int lines = 5;  // staff lines at every cut
  };
  const Case cases[] = {
      {"whole rest hanging from the second line", varnok::Rest1, {100, 110, 12, 6}, 1, 2, 0, 0},
      {"half rest on the middle line, named whole", varnok::Rest1, {100, 115, 12, 6}, 1, 3, 0, 0},
      {"whole rest above the stave", varnok::Rest1, {100, 80, 12, 6}, 0, 0, 0, 0},
      {"whole rest on a stave cut with four lines", varnok::Rest1, {100, 110, 12, 6}, 0, 0, 0, 0, 4},
      {"whole rest on a stave cut with six lines", varnok::Rest1, {100, 110, 12, 6}, 0, 0, 0, 0, 6},
      {"quarter rest", varnok::Rest4, {150, 105, 8, 28}, 1, 4, 0, 0},
      {"quarter rest too short", varnok::Rest4, {150, 105, 8, 12}, 0, 0, 0, 0},
      {"eighth rest", varnok::Rest8, {150, 112, 8, 18}, 1, 5, 0, 0},
      {"sixteenth rest", varnok::Rest16, {150, 100, 8, 25}, 1, 6, 0, 0},
      {"32nd rest leaving the stave", varnok::Rest32, {150, 100, 8, 45}, 0, 0, 0, 0},
      {"pedal mark below the stave", varnok::PedalDown, {100, 150, 20, 15}, 0, 0, 1, 0},
      {"release mark below the stave", varnok::PedalUp, {100, 150, 15, 15}, 0, 0, 0, 1},
      {"pedal mark on the bottom line", varnok::PedalDown, {100, 140, 20, 15}, 0, 0, 0, 0},
      {"a note is not inserted", varnok::Note4Up, {100, 110, 10, 30}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawnPage drawn;
    for (StaveVCut& cut : drawn.stave.cut) cut.lineCount = c.lines;
    drawn.Done();
    SymbolLibrary library(c.answer);
    auto symbols = varnok::pageWith(DrawnPage::kWidth, DrawnPage::kHeight, {});
    VarnokRecognizer recognizer(library.facade(), library.source(), symbols.get(), &drawn.page, nullptr);
    recognizer.run({c.rect}, nullptr);
    ASSERT_EQ(recognizer.sureSymbols().size(), 1u);
    EXPECT_EQ(recognizer.sureSymbols()[0]->type, c.answer);
    recognizer.insertSymbolsToLocPage();
    const bool inserted = c.rests + c.pedalsDown + c.pedalsUp > 0;
    EXPECT_EQ(recognizer.insertedSymbols().size(), inserted ? 1u : 0u);
    EXPECT_EQ(recognizer.rejectedSymbols().size(), inserted ? 0u : 1u);
    ASSERT_EQ(drawn.page.m_mgrRest.GetSize(), c.rests);
    if (c.rests) { EXPECT_EQ(drawn.page.m_mgrRest.Get(0)->duration, c.duration); }
    EXPECT_EQ(drawn.page.m_pedalPed.GetSize(), c.pedalsDown);
    EXPECT_EQ(drawn.page.m_pedalStar.GetSize(), c.pedalsUp);
  }
}

TEST(LibraryPass, AnAccidentalGoesOnTheNoteAfterItUnlessThatHasOne) {
  // A sharp (12 wide, 26 high, rows 108 to 133) whose middle row names the
  // note that stands right of it on a stem.
  const varnok::Rect sharp(100, 108, 12, 26);
  for (const bool taken : {false, true}) {
    SCOPED_TRACE(taken ? "the note has a flat already" : "the note has none");
    DrawnPage drawn;
    drawn.Done();
    CLocStave& stave = *drawn.page.GetLocStave(0);
    const CPoint anchor(sharp.x + sharp.width - 1, (2 * sharp.y + sharp.height - 1) / 2);
    const int pitch = CLocStem::CalculatePitch(stave.GetParams(), CRect(anchor.x, anchor.y, anchor.x + 1, anchor.y + 1));
    CLocStem stem(&drawn.page, 4, CLocStem::kUp);
    stem.m_rcStem = CRect(130, 80, 132, 125);
    stem.m_rcNotes = stem.m_rcFull = CRect(116, 115, 132, 125);
    CLocNote& note = stem.AddNote(CRect(116, 115, 130, 125), pitch);
    if (taken) note.SetAccidental(0x20, QZRECT{90, 110, 100, 130}, 0);
    stave.InsertExternalStem(stem);
    SymbolLibrary library(varnok::AccSharp);
    auto symbols = varnok::pageWith(DrawnPage::kWidth, DrawnPage::kHeight, {});
    VarnokRecognizer recognizer(library.facade(), library.source(), symbols.get(), &drawn.page, nullptr);
    recognizer.run({sharp}, nullptr);
    recognizer.insertSymbolsToLocPage();
    EXPECT_EQ(recognizer.insertedSymbols().size(), taken ? 0u : 1u);
    EXPECT_EQ(recognizer.rejectedSymbols().size(), taken ? 1u : 0u);
    const CLocNote& placed = stave.GetExternalStem(0).GetLocNote(0);
    EXPECT_EQ(placed.m_accidentalCode, taken ? 0x20u : 0x80u);
  }
}

TEST(LibraryPass, DurationsOfTheNetworksNoteAndRestClasses) {
  const std::pair<varnok::SymbolType, int> cases[] = {
      {varnok::Note0, 1},    {varnok::Note1, 2},     {varnok::Rest1, 2},      {varnok::Note2Up, 3},
      {varnok::Note2Down, 3}, {varnok::Rest2, 3},    {varnok::Note4Down, 4},  {varnok::Rest4, 4},
      {varnok::Note8Up, 5},  {varnok::Rest8, 5},     {varnok::Note16Down, 6}, {varnok::Rest16, 6},
      {varnok::Note32Up, 7}, {varnok::Rest32, 7},    {varnok::Note64Down, 8}, {varnok::Rest64, 8},
      {varnok::Note128Up, 9}, {varnok::Rest128, 9},  {varnok::AccSharp, 0},   {varnok::NoSymbol, 0},
  };
  for (const auto& [type, duration] : cases) EXPECT_EQ(VarnokRecognizer::toQvfDuration(type), duration) << type;
}
