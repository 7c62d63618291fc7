// CTextData: a text of one or more lines (byte strings without line
// separators) in one of the score's text styles (an index into the score's
// text-style table). A new text holds one empty line in style 0. Free texts,
// titles, staff names and lyric syllables carry one; the in-place editor
// edits a copy of one. Positions are byte columns; the editing members
// leave the text as it is for a line index outside the text.
//
// Record body: style u16 (read without sign), line count u16, the lines as
// native strings (written as UTF-8).
#pragma once

#include <vector>

#include "framework/foundation/CString.h"

class CQVFLoader;
class CQVFSaver;

class CTextData {
 public:
  CTextData() : m_lines(1), m_nStyle(0) {}
  CTextData(const CString& line, int style) : m_lines(1, line), m_nStyle(style) {}

  // True when every line is empty (also when there is no line).
  bool IsEmpty() const;
  int GetLineCount() const { return int(m_lines.size()); }
  // A copy of the line; the last line for a larger index; empty when the
  // text has no line or the index is negative.
  CString GetLine(int line) const;
  std::vector<CString>& GetLines() { return m_lines; }
  const std::vector<CString>& GetLines() const { return m_lines; }
  int GetStyle() const { return m_nStyle; }
  void SetStyle(int style) { m_nStyle = style; }

  // Inserts c before byte pos of the line, pos clamped to the line.
  void InsertCharacter(int pos, int line, char c);
  // Deletes the byte at pos when it lies inside the line.
  void DeleteCharacter(int pos, int line);
  // The line keeps its first pos bytes (pos clamped to the line); the rest
  // becomes a new line right after it.
  void DivideLine(int pos, int line);
  // Appends the next line to the line and removes the next line; nothing
  // for the last line.
  void JoinLines(int line);

  // The record body; loading resizes the lines to the stored count.
  void SaveSelf(CQVFSaver& saver) const;
  void LoadSelf(CQVFLoader& loader);

  bool operator==(const CTextData& other) const;
  bool operator!=(const CTextData& other) const { return !(*this == other); }

 private:
  bool HasLine(int line) const { return line >= 0 && line < int(m_lines.size()); }

  std::vector<CString> m_lines;
  int m_nStyle;
};
