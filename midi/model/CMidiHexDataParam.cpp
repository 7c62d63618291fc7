/*
 * Holds a MIDI event parameter made of raw bytes and converts it to and from text of hexadecimal
 * pairs. Text from an edit control and text from the event both pass through Set, which replaces
 * the value only if the whole text is accepted. m_SavedValue keeps the value as last taken from
 * the constructor or the event.
 */
#include "midi/model/CMidiHexDataParam.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "framework/windows/CEdit.h"

namespace {
std::vector<unsigned char> Bytes(int count, const unsigned char* bytes) {
  if (count <= 0 || bytes == nullptr) return {};
  return std::vector<unsigned char>(bytes, bytes + count);
}
}  // namespace

// m_SavedValue is copied from m_Value, so m_Value has to be declared first in the class.
CMidiHexDataParam::CMidiHexDataParam(int count, const unsigned char* bytes, CMidiTrackEvent* event, int index,
                                     UINT labelID, int maxLength)
    : CMidiParam(event, index, labelID),
      m_Value(Bytes(count, bytes)),
      m_SavedValue(m_Value),
      m_nMaxLength(maxLength) {}

CMidiHexDataParam::CMidiHexDataParam(int count, const unsigned char* bytes, CMidiTrackEvent* event, int index,
                                     const CString& label, int maxLength)
    : CMidiParam(event, index, label),
      m_Value(Bytes(count, bytes)),
      m_SavedValue(m_Value),
      m_nMaxLength(maxLength) {}

void CMidiHexDataParam::SetValue(int count, const unsigned char* bytes) { m_Value = Bytes(count, bytes); }

CString CMidiHexDataParam::GetString() const {
  CString text;
  for (unsigned char byte : m_Value) {
    CString pair;
    // Two digits and a space for each byte: 0 and 171 give "00 AB ", which Set reads back
    // unchanged.
    pair.Format("%02X ", byte);
    text += pair;
  }
  return text;
}

// Tests single characters; how they group into bytes is checked in Set.
bool CMidiHexDataParam::IsValid(const CString& text) const {
  const CString allowed = GetAllowedChars();
  for (int i = 0; i < text.GetLength(); ++i)
    if (allowed.Find(text[i]) < 0) return false;
  return true;
}

bool CMidiHexDataParam::Set(const CString& text) {
  if (!IsValid(text)) return false;
  std::vector<unsigned char> bytes;
  std::string token;
  const char* chars = text;
  // The loop also handles the terminator, so that the last token is stored without a space after
  // it. "F0 7" gives F0 07, and blank text gives an empty value.
  for (const char* at = chars;; ++at) {
    if (*at != '\0' && !std::isspace(static_cast<unsigned char>(*at))) {
      token += *at;
      continue;
    }
    if (!token.empty()) {
      // A byte is at most two digits; a longer token is refused.
      if (token.size() > 2) return false;
      bytes.push_back(static_cast<unsigned char>(std::strtol(token.c_str(), nullptr, 16)));
      token.clear();
    }
    if (*at == '\0') break;
  }
  // Assigned at the end, so refused text leaves the old value in place.
  m_Value = bytes;
  return true;
}

bool CMidiHexDataParam::UpdateFromControl(CWnd* control) {
  auto* edit = dynamic_cast<CEdit*>(control);
  if (edit == nullptr) return false;
  CString text;
  edit->GetWindowTextA(text);
  return Set(text);
}

void CMidiHexDataParam::UpdateFromEvent() {
  if (m_pEvent == nullptr) return;
  Set(m_pEvent->GetParamString(m_nIndex, m_nTimeType));
  m_SavedValue = m_Value;
}
