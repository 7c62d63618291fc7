// CLyricSyllabe: the syllable one verse sings at one vertical event, with
// what follows it (nothing, a hyphen to the next syllable, an extender
// line) and its drawn width. A plain value type; an event keeps one per
// verse.
#pragma once

#include "framework/foundation/CString.h"

class CQVFLoader;
class CQVFSaver;

class CLyricSyllabe {
 public:
  // Empty line of verse 0: no text, separator ' ', width 0.
  CLyricSyllabe();
  // Empty when the text is empty.
  CLyricSyllabe(const CString& text, char separator, int verse);

  const CString& GetText() const { return m_strText; }
  char GetSeparator() const { return m_cSeparator; }
  int GetWidth() const { return m_nWidth; }
  void SetWidth(int width) { m_nWidth = width; }
  int GetVerse() const { return m_nVerse; }
  void SetVerse(int verse) { m_nVerse = verse; }
  bool IsEmpty() const { return m_bEmpty; }
  // A text that is drawn as a line, not measured: the extender "_" and the
  // lone hyphen "-" have no width of their own.
  bool IsLineText() const;

  // Merges the other syllable into this one: false when both are empty;
  // when the other is empty nothing changes; when this one is empty it
  // becomes a copy of the other; otherwise the texts are joined and the
  // separator becomes the other's. True in every case but the first.
  bool JoinWith(const CLyricSyllabe& other);
  // One line of an event's description, for the score's text dump.
  CString GetDescription() const;

  // The lyric record: empty flag, and for a filled line the verse, the
  // separator and the text. The verse goes into one byte: a verse outside
  // 0..255 cannot be written (false, nothing written).
  bool SaveSelf(CQVFSaver& saver) const;
  // Any first byte but 1 reads as a filled line. False when the record runs
  // past the end of the data.
  bool LoadSelf(CQVFLoader& loader);

  bool operator==(const CLyricSyllabe& other) const;

 private:
  CString m_strText;
  char m_cSeparator;
  int m_nWidth;
  int m_nVerse;
  bool m_bEmpty;
};
