// Segno and coda signs and grace notes in a real page run, against the
// source of the pages (recognition/corpus/jumps-grace: staff size 20 clean
// and scan-like, 16 clean). Each page goes through the recogniser's own path
// (staves, barlines, every notation stage) with the stem, key and leftover
// recognisers installed as the headless recogniser installs them; when the
// leftover scan starts, the page's jump-sign manager holds what the jump
// search and its classifier accepted, and the grace-note manager what the
// grace-note stage kept with its search in front of every stem; the
// grace-note classifier is also asked again in front of every stem the page
// holds then ("asked"). Per page and kind: written,
// found on the system the source puts it on (right) and found beyond that
// (extra). The committed figures (recognition/corpus/JUMPS-GRACE) must not
// get worse. ORKENNA_JUMP_GRACE_FIGURES=<file> appends the measured rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/IMGSTRUCT.h"
#include "imaging/ImgFile.h"
#include "recognition/driver/CRecogList.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/RecogPageInfo.h"
#include "recognition/localizers/CLocMgr.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStave.h"
#include "recognition/localizers/CLocStem.h"
#include "recognition/localizers/CPageNotation.h"
#include "recognition/recognizers/FirstBeamRecognizer.h"
#include "recognition/recognizers/KeySignRecognizers.h"
#include "recognition/recognizers/LeftoverRecognizers.h"
#include "recognition/recognizers/PageLibraryImages.h"

namespace {

const std::string kCorpus = ORKENNA_CORPUS;
const char* const kKinds[] = {"segno", "coda", "grace", "grace-asked"};
using Counts = std::map<int, std::map<std::string, int>>;  // system -> kind -> count

struct Figure {
  int source = 0, right = 0, extra = 0;
};

// The source's signs and grace notes per system (a \break ends one): each
// \segnoMark and \codaMark, every note of a \grace group and the note after
// \acciaccatura or \appoggiatura. The written grace notes count for both
// grace kinds.
Counts ReadSource(const std::string& path) {
  Counts c;
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  const size_t start = s.find("\\new Staff");
  if (start == std::string::npos) return c;
  std::istringstream words(s.substr(start));
  int system = 0;
  bool group = false, single = false;
  for (std::string w; words >> w;) {
    if (w == "\\break") ++system;
    else if (w == "\\segnoMark") ++c[system]["segno"];
    else if (w == "\\codaMark") ++c[system]["coda"];
    else if (w == "\\grace") group = true;
    else if (w == "\\acciaccatura" || w == "\\appoggiatura") single = true;
    else if (w == "}") group = false;
    else if ((group || single) && w[0] >= 'a' && w[0] <= 'g') {
      ++c[system]["grace"];
      single = false;
    }
  }
  for (auto& [system, kinds] : c) kinds["grace-asked"] = kinds["grace"];
  return c;
}

// The installed leftover recognisers with a look at the page when the scan
// starts.
class Observer : public ILeftoverRecognizers {
 public:
  mutable Counts found;

  std::unique_ptr<Run> Start(CLocPage& page, const RECOGNIZED_PAGE_INFO& info) const override {
    for (int i = 0; i < page.m_mgrJumps.GetSize(); ++i) {
      const CLocMgrJumps::TData& jump = *page.m_mgrJumps.Get(i);
      if (jump.kind == 'S') ++found[jump.stave]["segno"];
      if (jump.kind == 'C') ++found[jump.stave]["coda"];
    }
    for (int i = 0; i < page.m_mgrGraceNotes.GetSize(); ++i) ++found[page.m_mgrGraceNotes.GetSymbol(i)->stave]["grace"];
    CLocMgrGraceNotes asked(page);
    for (int s = 0; s < page.GetStaveCount(); ++s) {
      CLocStave& stave = *page.GetLocStave(s);
      for (int i = 0; i < stave.GetStemCount(); ++i) stave.GetLocStem(i).RecognizeGraceNote(asked, stave.GetParams());
    }
    for (int i = 0; i < asked.GetSize(); ++i) ++found[asked.GetSymbol(i)->stave]["grace-asked"];
    return m_real.Start(page, info);
  }

 private:
  LeftoverRecognizers m_real;
};

std::map<std::string, Figure> Measure(const std::string& image, const std::string& source) {
  std::map<std::string, Figure> figures;
  // Loaded as the recogniser loads a page.
  CRecogItem item(image.c_str(), 1, nullptr);
  EXPECT_TRUE(item.LoadImage(true)) << image;
  IMGSTRUCT* img = item.m_bilevel.m_pImage;
  if (!img) return figures;
  static const StemRecognizers stems;
  static const KeySignRecognizers keys;
  Observer observer;
  static const PageLibraryImages images;
  InstallPageNotation(&stems, &keys);
  InstallPageLibraryImages(&images);
  InstallLeftoverRecognizers(&observer);
  auto rr = std::make_unique<CRecogRoutines>();
  CRecogRoutines::SetPageNotationMaker(nullptr);
  InstallPageLibraryImages(nullptr);
  RECOGNIZED_PAGE_INFO info;
  info.pageImage = img;
  info.greyPage = item.m_grey.m_pImage;
  EXPECT_TRUE(rr->CallRecognition(&info, nullptr)) << image;
  rr.reset();
  InstallLeftoverRecognizers(nullptr);

  const Counts written = ReadSource(source);
  for (const char* kind : kKinds) {
    Figure f;
    for (int s = 0; s < kMaxStaves; ++s) {
      const int want = written.count(s) && written.at(s).count(kind) ? written.at(s).at(kind) : 0;
      const int got = observer.found.count(s) && observer.found.at(s).count(kind) ? observer.found.at(s).at(kind) : 0;
      f.source += want;
      f.right += std::min(want, got);
      f.extra += got - std::min(want, got);
    }
    figures[kind] = f;
  }
  return figures;
}

class JumpGraceCorpus : public testing::TestWithParam<std::string> {};

TEST_P(JumpGraceCorpus, FindsHoldTheCommittedFigures) {
  const std::string& page = GetParam();
  std::map<std::string, Figure> committed;
  {
    std::ifstream in(kCorpus + "/JUMPS-GRACE");
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream row(line);
      std::string name, kind;
      Figure f;
      if (row >> name >> kind >> f.source >> f.right >> f.extra && name == page) committed[kind] = f;
    }
  }
  const std::map<std::string, Figure> measured =
      Measure(kCorpus + "/jumps-grace/" + page + ".tif", kCorpus + "/jumps-grace/jumps-grace.ly");
  std::ostringstream rows;
  for (const char* kind : kKinds) {
    const Figure& f = measured.count(kind) ? measured.at(kind) : Figure{};
    rows << page << ' ' << kind << ' ' << f.source << ' ' << f.right << ' ' << f.extra << '\n';
  }
  std::printf("# page kind source right extra\n%s", rows.str().c_str());
  if (const char* out = std::getenv("ORKENNA_JUMP_GRACE_FIGURES")) std::ofstream(out, std::ios::app) << rows.str();
  for (const char* kind : kKinds) {
    const Figure got = measured.count(kind) ? measured.at(kind) : Figure{};
    ASSERT_TRUE(committed.count(kind)) << page << ' ' << kind << " has no committed figures";
    const Figure& want = committed.at(kind);
    EXPECT_EQ(got.source, want.source) << page << ' ' << kind;
    EXPECT_GE(got.right, want.right) << page << ' ' << kind;
    EXPECT_LE(got.extra, want.extra) << page << ' ' << kind;
  }
}

std::string PageName(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Pages, JumpGraceCorpus,
                         testing::Values("jumps-grace-clean", "jumps-grace-noise", "jumps-grace-small"), PageName);

}  // namespace
