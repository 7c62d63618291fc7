// Printed pages of scores with notes: every piece of the corpus is written
// through the model, printed by the score printer and read back with
// independent tools: pdfinfo (pages), pdffonts (every font embedded, the
// music font among them) and pdftoppm, whose pages a raster analysis reads:
// staff lines in fives (sixes on tablature), fret numbers that are not
// blobs, more than one line of music a page, no ink at the paper's edge, no
// coloured ink unless colour printing is on. On the printed layout of the
// corpus, every event's symbols stand clear of the clef and signatures and
// of the next event's symbols. The pages stay in the build
// folder as PNG (print-corpus/) for a look, beside each piece written for
// LilyPond (tools/score-pdf/engrave-reference engraves them when it is
// installed).
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "framework/windows/CWinApp.h"
#include "layout/ScorePdfPrinting.h"
#include "platform/files/Bundle.h"
#include "score-model/elements/CGuitarChordChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "services/CPropertyItem.h"
#include "tools/score-pdf/tests/PageRaster.h"
#include "tools/score-pdf/tests/PrintCorpus.h"

extern char** environ;

namespace {

// String-table identifier of the application's registry key.
const UINT kIdRegistryKey = 75;
// Application setting: print in colour.
const UINT kPrintInColour = 1539;
const int kDpi = 100;

std::string Folder() {
  const std::string folder = std::string(ORKENNA_BINARY_DIR) + "/print-corpus";
  mkdir(folder.c_str(), 0755);
  return folder;
}

// The environment of this process with `set` entries put in place and the
// names in `unset` left out.
std::vector<std::string> Environment(const std::map<std::string, std::string>& set,
                                     const std::vector<std::string>& unset = {}) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (set.count(name) == 0 && std::find(unset.begin(), unset.end(), name) == unset.end()) env.push_back(entry);
  }
  for (const auto& [name, value] : set) env.push_back(name + "=" + value);
  return env;
}

// Runs a program with an argument vector and an environment; its standard
// output and error together come back, the exit status goes to status.
std::string Spawn(const std::vector<std::string>& args, int& status, const std::vector<std::string>* env = nullptr) {
  int fds[2];
  status = -1;
  if (pipe(fds) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  if (env != nullptr) {
    for (const std::string& e : *env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
  }
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env != nullptr ? envp.data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string out;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  if (started != 0) return out;
  int raw = 0;
  waitpid(pid, &raw, 0);
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

// A settings folder of its own for the printer (XDG_CONFIG_HOME), so that
// the tests neither read nor write the user's settings; with colour set,
// "print in colour" is stored on, as the application's preferences dialog
// stores it.
std::string SettingsFolder(const std::string& name, bool colour) {
  const std::string folder = Folder() + "/" + name;
  int status = -1;
  Spawn({"rm", "-rf", folder}, status);
  mkdir(folder.c_str(), 0700);
  if (colour) {
    const char* previous = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = previous != nullptr ? previous : "";
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    {
      CString title;
      title.LoadString(128);
      CWinApp app(title);
      app.SetRegistryKey(kIdRegistryKey);
      EXPECT_TRUE(app.WriteProfileInt(PROPERTY_PROFILE_SECTION, CPropertyItem::ProfileEntryName(kPrintInColour), 1));
    }
    if (previous != nullptr)
      setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }
  return folder;
}

int PageCount(const std::string& pdf) {
  int status = -1;
  const std::string info = Spawn({"pdfinfo", pdf}, status);
  std::smatch m;
  if (status != 0 || !std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)"))) return 0;
  return std::stoi(m[1]);
}

// Page p (from 1) rendered at dpi as PPM and as PNG (kept for a look).
PageImage Render(const std::string& pdf, int p, const std::string& stem, int dpi = kDpi) {
  const std::string page = std::to_string(p);
  int status = -1;
  Spawn({"pdftoppm", "-r", std::to_string(dpi), "-f", page, "-l", page, "-singlefile", pdf, stem + "-" + page}, status);
  EXPECT_EQ(status, 0);
  Spawn({"pdftoppm", "-png", "-r", std::to_string(dpi), "-f", page, "-l", page, "-singlefile", pdf,
       stem + "-" + page},
      status);
  PageImage image;
  EXPECT_TRUE(image.Load(stem + "-" + page + ".ppm")) << stem;
  std::remove((stem + "-" + page + ".ppm").c_str());
  return image;
}

// The staves of a page of a piece. The piece's last line keeps its natural
// width: on its last page the staff lines may be short. A lone long stroke
// under the music there (a hairpin, a beam) is no staff: the corpus's
// staves have five or six lines.
std::vector<std::vector<int>> StavesOn(const PageImage& page, bool tablature, bool lastPage, int dpi = kDpi) {
  std::vector<std::vector<int>> found = FindStaves(page, !tablature);
  if (lastPage) {
    const int below = found.empty() ? 0 : found.back().back() + dpi / 4;
    for (const std::vector<int>& staff : FindStaves(page, !tablature, 0.1, below))
      if (staff.size() > 1) found.push_back(staff);
  }
  return found;
}

struct Printed {
  CorpusPiece piece;
  std::string pdf;
  int status = -1;
  std::string output;
};

Printed Print(const std::string& name, const std::string& settings, const std::string& suffix = "") {
  Printed printed;
  const std::string stem = Folder() + "/" + name + suffix;
  const std::string file = stem + ".qvf";
  printed.pdf = stem + ".pdf";
  std::remove(printed.pdf.c_str());
  printed.piece = WriteCorpusPiece(name, file);
  const std::vector<std::string> env = Environment({{"XDG_CONFIG_HOME", settings}});
  printed.output = Spawn({SCORE_PDF_TOOL, file, printed.pdf}, printed.status, &env);
  return printed;
}

}  // namespace

TEST(PrintedPages, EveryPieceOfTheCorpusPrintsReadableStavesInBlack) {
  const std::string settings = SettingsFolder("settings-default", false);
  for (const std::string& name : CorpusPieceNames()) {
    SCOPED_TRACE(name);
    Printed printed = Print(name, settings);
    ASSERT_EQ(printed.status, 0) << printed.output;
    const int pages = PageCount(printed.pdf);
    ASSERT_GE(pages, 1);

    int status = -1;
    const std::string fonts = Spawn({"pdffonts", printed.pdf}, status);
    ASSERT_EQ(status, 0);
    EXPECT_NE(fonts.find("Marcanto"), std::string::npos) << fonts;
    // Every font row says "yes" in the embedded column.
    std::regex row("\\n([^\\n]+?)\\s+(Type 1C?|TrueType|CID TrueType|Type 3|CID Type 0C?)\\s+\\S+\\s+(yes|no)");
    for (auto it = std::sregex_iterator(fonts.begin(), fonts.end(), row); it != std::sregex_iterator(); ++it)
      EXPECT_EQ((*it)[3], "yes") << (*it)[0];

    int staves = 0;
    for (int p = 1; p <= pages; ++p) {
      SCOPED_TRACE("page " + std::to_string(p));
      const PageImage page = Render(printed.pdf, p, Folder() + "/" + name);
      ASSERT_GT(page.width, 0);
      std::vector<std::vector<int>> found = StavesOn(page, printed.piece.tablature, p == pages);
      // Fret numbers print on the paper's white, not as blobs.
      if (printed.piece.tablature) {
        EXPECT_EQ(SolidSquaresOnStaves(page, found, 3), 0);
      }
      for (const std::vector<int>& staff : found) EXPECT_EQ(static_cast<int>(staff.size()), printed.piece.linesPerStaff);
      staves += static_cast<int>(found.size());
      // Lines of music one above the other keep white between them: a path
      // of white, a pixel clear of ink on either side, runs across the page
      // between the last staff of a line and the first of the next, however
      // the two lines' outlines interleave.
      for (size_t k = static_cast<size_t>(printed.piece.staves); k < found.size();
           k += static_cast<size_t>(printed.piece.staves)) {
        EXPECT_TRUE(WhitePathAcross(page, found[k - 1].back(), found[k].front(), 2))
            << "between the lines of music at " << found[k - 1].back() << " and " << found[k].front();
      }
      const int lines = static_cast<int>(found.size()) / std::max(1, printed.piece.staves);
      EXPECT_EQ(static_cast<int>(found.size()) % printed.piece.staves, 0);
      if (p < pages || pages == 1) {
        EXPECT_GE(lines, 2);
      }
      // Nothing printed in the outer quarter inch of the paper, and no
      // coloured ink anywhere: colour printing is off.
      const int edge = kDpi / 4;
      int atEdge = 0, coloured = 0;
      for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
          if (page.Coloured(x, y)) ++coloured;
          if ((x < edge || y < edge || x >= page.width - edge || y >= page.height - edge) && page.Dark(x, y)) ++atEdge;
        }
      EXPECT_EQ(atEdge, 0);
      EXPECT_EQ(coloured, 0);
    }
    EXPECT_GE(staves, 2 * printed.piece.staves);
  }
}

TEST(PrintedPages, ColourPrintingOnPrintsTheLyricsInTheirColour) {
  const std::string settings = SettingsFolder("settings-colour", true);
  Printed printed = Print("piano", settings, "-colour");
  ASSERT_EQ(printed.status, 0) << printed.output;
  const PageImage page = Render(printed.pdf, 1, Folder() + "/piano-colour");
  int coloured = 0;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x) coloured += page.Coloured(x, y) ? 1 : 0;
  EXPECT_GT(coloured, 0);
}

TEST(PrintedPages, WithoutTheMusicFontThePrinterFailsAndFindsItsFolderBesideItself) {
  const std::string settings = SettingsFolder("settings-font", false);
  const std::string file = Folder() + "/font.qvf";
  const std::string pdf = Folder() + "/font.pdf";
  WriteCorpusPiece("accidentals", file);
  // An application folder without fonts: no letters in place of notes.
  const std::string empty = Folder() + "/no-application";
  mkdir(empty.c_str(), 0755);
  std::vector<std::string> env = Environment({{"XDG_CONFIG_HOME", settings}, {"ORKENNA_APP_DIR", empty}});
  std::remove(pdf.c_str());
  int status = -1;
  const std::string output = Spawn({SCORE_PDF_TOOL, file, pdf}, status, &env);
  EXPECT_EQ(status, 1);
  EXPECT_NE(output.find("music font"), std::string::npos) << output;
  EXPECT_NE(access(pdf.c_str(), F_OK), 0);
  // Told nothing, the printer finds the application folder beside itself.
  env = Environment({{"XDG_CONFIG_HOME", settings}}, {"ORKENNA_APP_DIR"});
  Spawn({SCORE_PDF_TOOL, file, pdf}, status, &env);
  ASSERT_EQ(status, 0);
  const std::string fonts = Spawn({"pdffonts", pdf}, status);
  EXPECT_NE(fonts.find("Marcanto"), std::string::npos) << fonts;
}

TEST(PrintingDeathTest, WithoutTheMusicFontAScoreIsNotPrinted) {
  // An application folder with everything but the fonts: the string table,
  // the templates and the rest are the build's own.
  namespace fs = std::filesystem;
  const fs::path folder = Folder() + "/no-fonts";
  fs::remove_all(folder);
  fs::create_directories(folder / "Resources");
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(ORKENNA_APP_DIR) / "Resources"))
    if (entry.path().filename() != "fonts") fs::create_symlink(entry.path(), folder / "Resources" / entry.path().filename());
  const std::string pdf = Folder() + "/no-fonts.pdf";
  std::remove(pdf.c_str());
  // In a process of its own, which has registered no fonts yet: printing
  // fails and draws no page of letters in place of the notes.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        plat::SetApplicationFolder(folder.c_str());
        const std::string file = Folder() + "/no-fonts.qvf";
        WriteCorpusPiece("accidentals", file);
        CorpusDocument document;
        CScore score;
        if (!LoadAndLayOut(file, document, score)) _exit(2);
        _exit(PrintScoreToPdf(score, &document.m_Properties, pdf, false) ? 0 : 3);
      },
      ::testing::ExitedWithCode(3), "");
  EXPECT_FALSE(fs::exists(pdf));
}

// The noteheads on the printed pages are the notes written: the music
// font's characters (U+F000 plus the glyph's code) that pdftotext reads back
// from the pages, counted by the codes of noteheads (whole, breve, filled,
// hollow, grace and the shaped heads); chords count every head. So do the
// heads found in the ink of the pages rendered at 300 dots per inch.
// Tablature prints fret numbers on its own staff and rhythm without heads
// above it, so it is left out.
class PrintedHeads : public ::testing::TestWithParam<std::string> {};

TEST_P(PrintedHeads, TheNoteheadsOnThePagesAreTheNotesWritten) {
  const std::string name = GetParam();
  const std::string settings = SettingsFolder("settings-heads-" + name, false);
  const std::vector<int> heads = {39, 40, 48, 50, 62, 165, 166, 167, 168, 169};
  Printed printed = Print(name, settings, "-heads");
  ASSERT_EQ(printed.status, 0) << printed.output;
  ASSERT_FALSE(printed.piece.tablature);
  int status = -1;
  // In the content's own order: sorted into lines, pdftotext drops a
  // character that overlaps its like (a chord's heads a third apart).
  const std::string text = Spawn({"pdftotext", "-raw", "-enc", "UTF-8", printed.pdf, "-"}, status);
  ASSERT_EQ(status, 0) << text;
  int count = 0;
  for (size_t i = 0; i + 2 < text.size(); ++i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    if ((byte(i) & 0xF0) != 0xE0 || (byte(i + 1) & 0xC0) != 0x80 || (byte(i + 2) & 0xC0) != 0x80) continue;
    const int code = ((byte(i) & 0x0F) << 12 | (byte(i + 1) & 0x3F) << 6 | (byte(i + 2) & 0x3F)) - 0xF000;
    if (std::find(heads.begin(), heads.end(), code) != heads.end()) ++count;
    i += 2;
  }
  EXPECT_EQ(count, printed.piece.noteheads);
  const int pages = PageCount(printed.pdf);
  ASSERT_GE(pages, 1);
  int inked = 0;
  for (int p = 1; p <= pages; ++p) {
    const PageImage page = Render(printed.pdf, p, Folder() + "/" + name + "-heads", 300);
    inked += CountNoteheads(page, StavesOn(page, false, p == pages, 300));
  }
  EXPECT_EQ(inked, printed.piece.noteheads) << "the heads in the ink of the rendered pages";
}

// One test a piece: each renders its pages at 300 dots per inch. The
// tablature has no heads.
INSTANTIATE_TEST_SUITE_P(Corpus, PrintedHeads, ::testing::Values("piano", "quartet", "accidentals", "orchestra", "song", "phrases"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

namespace {

std::vector<CVerticalEventChunk*> EventsOf(CMeasure* measure) {
  std::vector<CVerticalEventChunk*> events;
  for (CMeasureChunk* chunk : measure->GetChunks())
    if (chunk->GetType() == CVerticalEventChunk::kType) events.push_back(static_cast<CVerticalEventChunk*>(chunk));
  return events;
}

}  // namespace

TEST(PrintedPages, PrintingMeasuresTheLyricsItPlacesHyphensBy) {
  // A loaded score knows its syllables but not their widths, by which the
  // hyphens between them are placed.
  const std::string file = Folder() + "/measured.qvf";
  WriteCorpusPiece("piano", file);
  CorpusDocument document;
  CScore score;
  ASSERT_TRUE(LoadAndLayOut(file, document, score));
  std::vector<CVerticalEventChunk*> events =
      EventsOf(score.GetPart(0)->GetSystemManager()->GetSystemRef(0)->GetMeasureRef(0));
  ASSERT_FALSE(events.empty());
  CVerticalEventChunk* sung = events.front();
  ASSERT_EQ(sung->GetNumLyricLines(), 1);
  EXPECT_EQ(sung->GetLyricWidth(0), 0);
  ASSERT_TRUE(PrintScoreToPdf(score, &document.m_Properties, Folder() + "/measured.pdf", false));
  EXPECT_GT(sung->GetLyricWidth(0), 0);
}

TEST(PrintedPages, TheCorpusEventsKeepWhiteBetweenTheirSymbolsAndClearOfTheClef) {
  // On the printed layout of every piece, each event's symbols (accidentals
  // to the left; heads, flags and dots to the right; its lyric syllables
  // centred under the head) stand clear of the clef, key and time signature
  // before them and keep a notehead of white from the next event's; chord
  // names keep inside their bars and clear of each other.
  for (const std::string& name : CorpusPieceNames()) {
    SCOPED_TRACE(name);
    const std::string file = Folder() + "/" + name + "-measured.qvf";
    WriteCorpusPiece(name, file);
    CorpusDocument document;
    CScore score;
    ASSERT_TRUE(LoadAndLayOut(file, document, score));
    MeasureScoreTexts(score);
    CSystemManager* grid = score.GetPart(0)->GetSystemManager();
    int intoTheZone = 0, tooClose = 0, pairs = 0, names = 0, namesTouching = 0;
    for (int b = 0; b < grid->GetNumOfSystems(); ++b) {
      CSystem* bar = grid->GetSystemRef(static_cast<unsigned long>(b));
      for (int m = 0; m < bar->GetNumOfMeasures(); ++m) {
        CMeasure* measure = bar->GetMeasureRef(static_cast<unsigned long>(m));
        const int head = measure->GetCurrentLineDistance() * 9 / 8;
        int previousRight = measure->GetCurrentBeginZoneWidth();
        bool first = true;
        for (CVerticalEventChunk* event : EventsOf(measure)) {
          const int x = measure->LogicalToScreen(event->GetLogicalPos());
          int left = x - event->CalculateLeftSize() * head / 4;
          int right = x + event->CalculateRightSize() * head / 4;
          for (int verse = 0; verse < event->GetNumLyricLines(); ++verse) {
            left = std::min(left, x + head / 2 - event->GetLyricWidth(verse) / 2);
            right = std::max(right, x + head / 2 + event->GetLyricWidth(verse) / 2);
          }
          if (first && left < previousRight) ++intoTheZone;
          if (!first) {
            ++pairs;
            if (left - previousRight < head) ++tooClose;
          }
          previousRight = right;
          first = false;
        }
        // Chord names stand inside their bar, clear of the begin zone, with
        // a quarter notehead of white between neighbours.
        int previousName = measure->GetCurrentBeginZoneWidth() - head / 4;
        for (CMeasureChunk* chunk : measure->GetChunks()) {
          if (chunk->GetType() != CGuitarChordChunk::kType) continue;
          const int half = static_cast<CGuitarChordChunk*>(chunk)->GetNameHalfWidth();
          const int x = measure->LogicalToScreen(chunk->GetLogicalPos());
          ++names;
          if (x - half - previousName < head / 4) ++namesTouching;
          previousName = x + half;
        }
        if (previousName > measure->GetCurrentWidth()) ++namesTouching;
      }
    }
    EXPECT_GT(pairs, 0);
    EXPECT_EQ(intoTheZone, 0);
    EXPECT_EQ(tooClose, 0) << "of " << pairs;
    EXPECT_EQ(namesTouching, 0) << "of " << names;
  }
}

TEST(PrintedPages, TheQuartetsStavesStandInABracketWhoseHooksKeepClearOfTheBarNumber) {
  // Every line of the quartet opens with a square bracket over its four
  // staves: a bar of ink left of the staves from the top line of the first
  // to the bottom line of the last. Its hooks, the bar and nothing else
  // make one piece of ink: the bar number above the first bar stands apart.
  const std::string settings = SettingsFolder("settings-bracket", false);
  Printed printed = Print("quartet", settings, "-bracket");
  ASSERT_EQ(printed.status, 0) << printed.output;
  const std::string stem = Folder() + "/quartet-bracket-fine";
  int status = -1;
  Spawn({"pdftoppm", "-r", "200", "-f", "1", "-l", "1", "-singlefile", printed.pdf, stem}, status);
  ASSERT_EQ(status, 0);
  PageImage page;
  ASSERT_TRUE(page.Load(stem + ".ppm"));
  std::remove((stem + ".ppm").c_str());
  const std::vector<std::vector<int>> staves = FindStaves(page, true);
  ASSERT_GE(staves.size(), 8u);
  ASSERT_EQ(staves.size() % 4, 0u);
  for (size_t k = 0; k < staves.size(); k += 4) {
    SCOPED_TRACE("line " + std::to_string(k / 4 + 1));
    const int top = staves[k].front(), bottom = staves[k + 3].back();
    const int space = (staves[k].back() - staves[k].front()) / 4;
    // Where the top line starts: the first run of ink along it three spaces long.
    int left = 0;
    for (int run = 0; left < page.width && run < 3 * space; ++left) run = page.Dark(left, top) ? run + 1 : 0;
    left -= 3 * space;
    // The bracket's bar: a column left of the staves inked from top to bottom.
    int bar = -1;
    for (int x = left - 1; x > left - 2 * space && x > 0 && bar < 0; --x) {
      int inked = 0;
      for (int y = top; y <= bottom; ++y) inked += page.Dark(x, y) ? 1 : 0;
      if (inked * 10 >= (bottom - top + 1) * 9) bar = x;
    }
    ASSERT_GE(bar, 0) << "no bracket left of x " << left;
    // The piece of ink the bar belongs to, left of the staves' start and a
    // space to the right of it (the hooks), and the rows it reaches.
    std::vector<char> seen(static_cast<size_t>(page.width) * static_cast<size_t>(page.height), 0);
    std::vector<std::pair<int, int>> todo = {{bar, (top + bottom) / 2}};
    int highest = top;
    while (!todo.empty()) {
      auto [x, y] = todo.back();
      todo.pop_back();
      if (x < 0 || y < 0 || x >= page.width || y >= page.height || x > left + space) continue;
      if (x >= left && y >= top - space / 2) continue;  // the staves themselves
      char& mark = seen[static_cast<size_t>(y) * static_cast<size_t>(page.width) + static_cast<size_t>(x)];
      if (mark != 0 || !page.Dark(x, y)) continue;
      mark = 1;
      highest = std::min(highest, y);
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) todo.push_back({x + dx, y + dy});
    }
    // The hook rises about a space and a half over the top line; the
    // number stands above it with half a space of white between.
    EXPECT_GT(highest, top - 2 * space) << "the bracket's ink reaches " << top - highest << " px over the top line";
    int white = 0;
    for (int y = highest - 1; y > 0 && white < space / 2; --y, ++white) {
      bool inked = false;
      for (int x = bar - space / 2; x <= left + space && !inked; ++x) inked = page.Dark(x, y);
      if (inked) break;
    }
    EXPECT_GE(white, space / 2) << "rows of white over the hook";
  }
}
