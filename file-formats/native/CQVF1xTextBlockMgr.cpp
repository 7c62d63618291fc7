/*
 * Looks up texts and lyrics in a staff's block, which Load first brings into memory whole. GetText
 * and GetLyric both let FindEntry turn a reference into a start and an end mark, then read forward
 * and stop at the mark at the latest. Until Load has filled the block, every reference fails.
 */
#include "file-formats/native/CQVF1xTextBlockMgr.h"

#include "file-formats/native/CQVFLoader.h"
#include "framework/foundation/CEncodingConversion.h"

namespace {

// Text begins this far into an entry; a lyric's first kind byte one before.
const size_t kTextOffset = 6;
const size_t kLyricOffset = 5;

CString FromLatin1(const std::string& bytes) {
  std::string utf8;
  CEncodingConversion::ConvertToUtf8(bytes, CEncodingConversion::WindowsLatin1, utf8);
  return CString(utf8.c_str(), static_cast<int>(utf8.size()));
}

}  // namespace

void CQVF1xTextBlockMgr::Load(CQVFLoader& loader, int size) {
  m_Block.assign(size > 0 ? static_cast<size_t>(size) : 0, 0);
  if (!m_Block.empty()) loader.LoadBuffer(reinterpret_cast<char*>(m_Block.data()), static_cast<int>(m_Block.size()));
}

bool CQVF1xTextBlockMgr::FindEntry(int reference, int markBytes, size_t& start, size_t& mark) const {
  const size_t size = m_Block.size();
  // Tested before the subtraction, which is unsigned and would wrap. In a 100-byte block,
  // reference 10 puts the mark at 90, and a stored length of 30 puts the start at 60.
  if (reference <= 0 || static_cast<size_t>(reference) > size) return false;
  mark = size - static_cast<size_t>(reference);
  if (mark + static_cast<size_t>(markBytes) > size) return false;
  const size_t length = m_Block[mark] | (static_cast<size_t>(m_Block[mark + 1]) << 8);
  if (length > mark) return false;
  start = mark - length;
  return true;
}

bool CQVF1xTextBlockMgr::GetText(unsigned short version, int reference, CString& text, int& style) const {
  text = CString();
  style = 0;
  size_t start = 0, mark = 0;
  if (!FindEntry(reference, 4, start, mark)) return false;
  style = static_cast<short>(m_Block[mark + 2] | (m_Block[mark + 3] << 8));
  // Style 2 becomes 5, while 1, 0 and negative styles stay.
  if (version <= 297 && style > 1) style += 3;
  std::string bytes;
  // An entry shorter than the offset gives an empty text, still with true.
  for (size_t i = start + kTextOffset; i < mark && m_Block[i] != 0; ++i) bytes.push_back(static_cast<char>(m_Block[i]));
  text = FromLatin1(bytes);
  return true;
}

bool CQVF1xTextBlockMgr::GetLyric(int reference, std::vector<CString>& syllables, std::vector<char>& separators) const {
  // Results are appended; the caller's vectors are not cleared.
  size_t start = 0, mark = 0;
  if (!FindEntry(reference, 2, start, mark)) return false;
  size_t i = start + kLyricOffset;
  while (i < mark) {
    const unsigned char kind = m_Block[i++];
    std::string bytes;
    while (i < mark && m_Block[i] != 0 && m_Block[i] != 4) bytes.push_back(static_cast<char>(m_Block[i++]));
    char separator = ' ';
    // Only the low four bits choose the separator, so 0x1E acts as 14. Kinds 12 and 15 also give
    // an empty syllable a visible sign.
    switch (kind & 0x0F) {
      case 14:
        separator = '-';
        break;
      case 12:
        separator = '-';
        if (bytes.empty()) bytes = "-";
        break;
      case 15:
        separator = '_';
        if (bytes.empty()) bytes = "_";
        break;
      default:
        break;
    }
    syllables.push_back(FromLatin1(bytes));
    separators.push_back(separator);
    // A 4 ends a syllable that another follows; a 0 (or the entry's end)
    // ends the last.
    if (i >= mark || m_Block[i] != 4) break;
    // Steps over the 4 to the next kind byte.
    ++i;
  }
  return true;
}
