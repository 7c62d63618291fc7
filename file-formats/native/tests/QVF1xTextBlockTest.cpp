// The text blocks of 1.x staves: texts with their styles (moved up by three
// in files of version 297 and below), lyrics with their separators, and
// references from the file that point outside the block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file-formats/native/CQVF1xTextBlockMgr.h"
#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Builds a block entry by entry, as the 1.x writer laid it out: six bytes
// (the sixth a lyric's first kind), the payload, then the end mark with the
// entry's length and style. Ref() gives an entry's reference once the block
// is complete.
class BlockBuilder {
 public:
  // A text entry; returns its index.
  size_t Text(const std::string& latin1, int style) {
    std::vector<unsigned char> payload(latin1.begin(), latin1.end());
    payload.push_back(0);
    return Entry(0, payload, style);
  }
  // A lyric entry from raw syllable bytes after the first kind byte.
  size_t Lyric(unsigned char firstKind, const std::vector<unsigned char>& rest) { return Entry(firstKind, rest, 0); }
  int Ref(size_t entry) const { return static_cast<int>(m_Bytes.size() - m_Marks[entry]); }
  const std::vector<unsigned char>& Bytes() const { return m_Bytes; }

 private:
  size_t Entry(unsigned char kind, const std::vector<unsigned char>& payload, int style) {
    const size_t start = m_Bytes.size();
    m_Bytes.insert(m_Bytes.end(), {0, 0, 0, 0, 0, kind});
    m_Bytes.insert(m_Bytes.end(), payload.begin(), payload.end());
    const size_t length = m_Bytes.size() - start;
    m_Marks.push_back(m_Bytes.size());
    m_Bytes.push_back(static_cast<unsigned char>(length & 0xFF));
    m_Bytes.push_back(static_cast<unsigned char>(length >> 8));
    m_Bytes.push_back(static_cast<unsigned char>(style & 0xFF));
    m_Bytes.push_back(static_cast<unsigned char>((style >> 8) & 0xFF));
    return m_Marks.size() - 1;
  }
  std::vector<unsigned char> m_Bytes;
  std::vector<size_t> m_Marks;
};

void LoadBlock(CQVF1xTextBlockMgr& manager, const std::vector<unsigned char>& bytes) {
  CQVFSaver saver("");
  for (unsigned char b : bytes) saver.AddValue(b, 1);
  CQVFLoader loader(&saver, nullptr);
  manager.Load(loader, static_cast<int>(bytes.size()));
  EXPECT_FALSE(loader.HasReadPastEnd());
}

TEST(QVF1xTextBlock, TextsKeepTheirStylesAndOldFilesShiftThem) {
  BlockBuilder b;
  const size_t plain = b.Text("Allegro", 1);
  const size_t styled = b.Text("Caf\xE9", 2);
  CQVF1xTextBlockMgr manager;
  LoadBlock(manager, b.Bytes());
  struct Case {
    unsigned short version;
    size_t entry;
    const char* text;
    int style;
  } const cases[] = {{297, plain, "Allegro", 1}, {297, styled, "Caf\xC3\xA9", 5}, {298, styled, "Caf\xC3\xA9", 2}};
  for (const Case& c : cases) {
    CString text;
    int style = -1;
    EXPECT_TRUE(manager.GetText(c.version, b.Ref(c.entry), text, style));
    EXPECT_EQ(text, CString(c.text)) << c.version;
    EXPECT_EQ(style, c.style) << c.version;
  }
}

TEST(QVF1xTextBlock, LyricsGiveOneSyllablePerVerseWithItsSeparator) {
  BlockBuilder b;
  // "Ky" continues a word (14), "ri" ends it (other), then an empty
  // extender (15).
  const size_t verses = b.Lyric(14, {'K', 'y', 4, 0x01, 'r', 'i', 4, 0x0F, 0});
  const size_t emptyHyphen = b.Lyric(12, {0});
  const size_t emptyWord = b.Lyric(14, {0});
  CQVF1xTextBlockMgr manager;
  LoadBlock(manager, b.Bytes());
  struct Case {
    size_t entry;
    std::vector<CString> syllables;
    std::vector<char> separators;
  } const cases[] = {
      {verses, {CString("Ky"), CString("ri"), CString("_")}, {'-', ' ', '_'}},
      {emptyHyphen, {CString("-")}, {'-'}},
      {emptyWord, {CString("")}, {'-'}},
  };
  for (const Case& c : cases) {
    std::vector<CString> syllables;
    std::vector<char> separators;
    EXPECT_TRUE(manager.GetLyric(b.Ref(c.entry), syllables, separators));
    EXPECT_EQ(syllables, c.syllables);
    EXPECT_EQ(separators, c.separators);
  }
}

TEST(QVF1xTextBlock, ReferencesOutsideTheBlockGiveEmptyTexts) {
  BlockBuilder b;
  b.Text("ok", 0);
  std::vector<unsigned char> bytes = b.Bytes();
  // An entry whose stored length reaches before the block.
  bytes.insert(bytes.end(), {0xFF, 0x7F, 0, 0});
  const int tooLong = 4;
  CQVF1xTextBlockMgr manager;
  LoadBlock(manager, bytes);
  for (int reference : {0, -3, static_cast<int>(bytes.size()) + 1, 65535, tooLong}) {
    CString text("x");
    int style = 7;
    EXPECT_FALSE(manager.GetText(298, reference, text, style)) << reference;
    EXPECT_EQ(text, CString("")) << reference;
    std::vector<CString> syllables;
    std::vector<char> separators;
    EXPECT_FALSE(manager.GetLyric(reference, syllables, separators)) << reference;
    EXPECT_TRUE(syllables.empty()) << reference;
  }
  // An empty block holds no entry.
  CQVF1xTextBlockMgr empty;
  LoadBlock(empty, {});
  CString text;
  int style = 0;
  EXPECT_FALSE(empty.GetText(264, 1, text, style));
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
