// Text recognition on the recognition corpus pages that carry text (the
// lyrics of the choir and the song): the staves found by the driver, the
// page's text read between them, and the words compared with the lyrics of
// the page's source. A page that reads fewer lyric words right, or more
// words wrong, than its recorded figures fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/ImgEdit.h"
#include "imaging/ImgFile.h"
#include "imaging/IMGSTRUCT.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/RecogPageInfo.h"
#include "recognition/text/CQZOcr.h"
#include "recognition/text/CTextRecognitionData.h"

namespace {

const std::string kCorpus = std::string(ORKENNA_SOURCE_DIR) + "/recognition/corpus";

// The syllables of the source's lyrics, in order.
std::vector<std::string> SourceLyrics(const std::string& piece) {
  std::ifstream in(kCorpus + "/sources/" + piece + ".ly");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> words;
  const size_t at = text.find("\\lyricsto");
  if (at == std::string::npos) return words;
  const size_t open = text.find('{', at), close = text.find('}', open);
  std::istringstream list(text.substr(open + 1, close - open - 1));
  for (std::string w; list >> w;) words.push_back(w);
  return words;
}

size_t CommonSubsequence(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::vector<size_t> row(b.size() + 1, 0), prev(b.size() + 1, 0);
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j)
      row[j] = a[i - 1] == b[j - 1] ? prev[j - 1] + 1 : std::max(prev[j], row[j - 1]);
    std::swap(row, prev);
  }
  return prev[b.size()];
}

struct Figures {
  size_t expected = 0;  // syllables of the source
  size_t read = 0;      // words read
  size_t right = 0;     // read words in the source's order
};

Figures Measure(const std::string& page, const std::string& piece) {
  Figures f;
  const std::vector<std::string> lyrics = SourceLyrics(piece);
  f.expected = lyrics.size();
  IMGSTRUCT* img = LoadImg((kCorpus + "/pages/" + page + ".tif").c_str());
  EXPECT_NE(nullptr, img) << page;
  if (img == nullptr) return f;
  CRecogRoutines rr;
  EXPECT_TRUE(rr.SetPage(img));
  EXPECT_EQ(1, rr.FileConvert(nullptr)) << page;
  // The page record holds paper as set bits.
  int w = 0, h = 0;
  GetImgSize(img, &w, &h);
  IMGSTRUCT* paper = ExtractImgArea(img, 0, 0, w, h);
  InvertImg(paper);
  RECOGNIZED_PAGE_INFO info;
  info.pageImage = paper;
  varnok::Varnok library;
  CQZOcr ocr(library, nullptr);
  ocr.Recognize(&info, rr.m_pageDescr, nullptr);
  std::vector<std::string> words;
  for (const CLineResults& line : ocr.GetLinesResults())
    for (const COCRInfo& word : line.words) {
      std::string t = word.Recognized.GetString();
      std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
      words.push_back(t);
    }
  f.read = words.size();
  f.right = CommonSubsequence(words, lyrics);
  FreeImg(paper);
  FreeImg(img);
  return f;
}

TEST(CorpusText, LyricsAreReadAsRecorded) {
  std::string error;
  ASSERT_TRUE(LoadTextRecognitionTables(std::string(ORKENNA_APP_DIR) + "/Resources", error)) << error;
  struct Recorded {
    const char* page;
    const char* piece;
    size_t right;  // at least
    size_t wrong;  // at most (words read that are not in the lyrics' order)
  } recorded[] = {
      // Measured when the page's text recognition was built.
      {"choir-hymn-clean", "choir-hymn", 38, 15},
      {"choir-hymn-noise", "choir-hymn", 28, 19},
      {"song-voice-piano-clean", "song-voice-piano", 58, 2},
      {"song-voice-piano-rotate", "song-voice-piano", 54, 6},
  };
  std::printf("%-26s %9s %6s %6s %6s %8s\n", "page", "syllables", "read", "right", "wrong", "right(%)");
  for (const Recorded& r : recorded) {
    const Figures f = Measure(r.page, r.piece);
    const size_t wrong = f.read - f.right;
    std::printf("%-26s %9zu %6zu %6zu %6zu %8.1f\n", r.page, f.expected, f.read, f.right, wrong,
                f.expected ? 100.0 * f.right / f.expected : 0.0);
    EXPECT_GT(f.expected, 0u) << r.page;
    EXPECT_GE(f.right, r.right) << r.page;
    EXPECT_LE(wrong, r.wrong) << r.page;
  }
}

}  // namespace
