/*
 * Edits a text held as separate byte lines and moves it to and from the score stream. The
 * character edits and the line split work on a std::string copy of a line and then store the
 * result back, with HasLine turning away a bad line index first. Saving and loading must keep the
 * same field order, since the stream holds only values and no field names.
 */
#include "score-base/styled-text/CTextData.h"

#include <algorithm>
#include <string>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"

namespace {

// Passing the length keeps a zero byte inside a line from cutting it short.
std::string bytes(const CString& s) { return std::string(s.GetString(), size_t(s.GetLength())); }

CString text(const std::string& s) { return CString(s.c_str(), int(s.size())); }

}  // namespace

bool CTextData::IsEmpty() const {
  return std::all_of(m_lines.begin(), m_lines.end(),
                     [](const CString& l) { return l.GetLength() == 0; });
}

CString CTextData::GetLine(int line) const {
  if (m_lines.empty() || line < 0) return CString();
  // With three lines, index 7 becomes min(7, 2) = 2, the last line.
  return m_lines[size_t(std::min(line, int(m_lines.size()) - 1))];
}

void CTextData::InsertCharacter(int pos, int line, char c) {
  if (!HasLine(line)) return;
  std::string s = bytes(m_lines[size_t(line)]);
  // In "abc" position 9 becomes 3 and appends; a negative position inserts at the front.
  s.insert(size_t(std::clamp(pos, 0, int(s.size()))), 1, c);
  m_lines[size_t(line)] = text(s);
}

void CTextData::DeleteCharacter(int pos, int line) {
  if (!HasLine(line)) return;
  std::string s = bytes(m_lines[size_t(line)]);
  // The position just past the last byte is refused too, so deleting there never joins lines.
  if (pos < 0 || pos >= int(s.size())) return;
  s.erase(size_t(pos), 1);
  m_lines[size_t(line)] = text(s);
}

void CTextData::DivideLine(int pos, int line) {
  if (!HasLine(line)) return;
  // The copy is needed because the line is shortened before its tail is taken: "abcd" divided at 1
  // gives "a" and "bcd".
  const std::string s = bytes(m_lines[size_t(line)]);
  const size_t at = size_t(std::clamp(pos, 0, int(s.size())));
  m_lines[size_t(line)] = text(s.substr(0, at));
  m_lines.insert(m_lines.begin() + line + 1, text(s.substr(at)));
}

void CTextData::JoinLines(int line) {
  if (!HasLine(line) || !HasLine(line + 1)) return;
  m_lines[size_t(line)] = text(bytes(m_lines[size_t(line)]) + bytes(m_lines[size_t(line + 1)]));
  m_lines.erase(m_lines.begin() + line + 1);
}

void CTextData::SaveSelf(CQVFSaver& saver) const {
  saver.AddValue(static_cast<unsigned int>(m_nStyle) & 0xFFFF, 2);
  saver.AddValue(static_cast<unsigned int>(m_lines.size()) & 0xFFFF, 2);
  for (const CString& line : m_lines) saver.AddStringMFC(line, CEncodingConversion::UTF8);
}

void CTextData::LoadSelf(CQVFLoader& loader) {
  m_nStyle = static_cast<int>(loader.GetValue(2));
  const unsigned int count = loader.GetValue(2);
  m_lines.clear();
  for (unsigned int i = 0; i < count && !loader.HasReadPastEnd(); ++i)
    m_lines.push_back(loader.GetStringMFC(CEncodingConversion::UTF8));
  // If the stream ended early, empty lines fill the text up to the stored count.
  m_lines.resize(count);
}

bool CTextData::operator==(const CTextData& other) const {
  if (m_nStyle != other.m_nStyle || m_lines.size() != other.m_lines.size()) return false;
  for (size_t i = 0; i < m_lines.size(); ++i)
    if (bytes(m_lines[i]) != bytes(other.m_lines[i])) return false;
  return true;
}
