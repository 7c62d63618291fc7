#include "score-model/elements/CLyricSyllabe.h"

#include <cstdarg>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"

namespace {

// The largest value of the record's one-byte verse field.
const int kMaxStoredVerse = 0xFF;

// Formats without turning the line ends into carriage returns (the
// description keeps "\r\n" as its line end).
CString Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
CString Formatted(const char* format, ...) {
  CString text;
  va_list args;
  va_start(args, format);
  text.FormatV(format, args);
  va_end(args);
  return text;
}

}  // namespace

CLyricSyllabe::CLyricSyllabe() : m_cSeparator(' '), m_nWidth(0), m_nVerse(0), m_bEmpty(true) {}

CLyricSyllabe::CLyricSyllabe(const CString& text, char separator, int verse)
    : m_strText(text),
      m_cSeparator(separator),
      m_nWidth(0),
      m_nVerse(verse),
      m_bEmpty(text.GetLength() == 0) {}

bool CLyricSyllabe::IsLineText() const { return m_strText == "_" || m_strText == "-"; }

bool CLyricSyllabe::JoinWith(const CLyricSyllabe& other) {
  if (m_bEmpty && other.m_bEmpty) return false;
  if (other.m_bEmpty) return true;
  if (m_bEmpty) {
    *this = other;
    return true;
  }
  m_strText += other.m_strText;
  m_cSeparator = other.m_cSeparator;
  return true;
}

CString CLyricSyllabe::GetDescription() const {
  if (m_bEmpty) return Formatted("\t%i: ---- empty lyric line\r\n", m_nVerse);
  return Formatted("\t%i: \"%s\"\t '%c'\r\n", m_nVerse, m_strText.GetString(), m_cSeparator);
}

bool CLyricSyllabe::SaveSelf(CQVFSaver& saver) const {
  if (!m_bEmpty && (m_nVerse < 0 || m_nVerse > kMaxStoredVerse)) return false;
  saver.AddValue(m_bEmpty ? 1 : 0, 1);
  if (m_bEmpty) return true;
  saver.AddValue(static_cast<unsigned int>(m_nVerse), 1);
  saver.AddValue(static_cast<unsigned char>(m_cSeparator), 1);
  saver.AddStringMFC(m_strText, CEncodingConversion::UTF8);
  return true;
}

bool CLyricSyllabe::LoadSelf(CQVFLoader& loader) {
  *this = CLyricSyllabe();
  m_bEmpty = loader.GetValue(1) == 1;
  if (!m_bEmpty) {
    m_nVerse = static_cast<int>(loader.GetValue(1));
    m_cSeparator = static_cast<char>(loader.GetValue(1));
    m_strText = loader.GetStringMFC(CEncodingConversion::UTF8);
  }
  return !loader.HasReadPastEnd();
}

bool CLyricSyllabe::operator==(const CLyricSyllabe& other) const {
  return m_bEmpty == other.m_bEmpty && m_strText == other.m_strText &&
         m_cSeparator == other.m_cSeparator && m_nVerse == other.m_nVerse &&
         m_nWidth == other.m_nWidth;
}
