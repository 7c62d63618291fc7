/*
 * Writes an XML document as UTF-8 into one growing memory buffer, which SaveToFile then puts on
 * disk in a single write. Each element starts on its own line, indented by the number of open
 * elements, and the stack remembers what the end tag needs: the name and whether child elements
 * came between. Calls must follow document order: header, then StartElement, its attributes,
 * FinishAttributeSection, the content and FinishElement. Text and attribute values go through
 * escaping, while names and the DTD text are copied as they are.
 */
#include "musicxml/CXMLCreator.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/foundation/CException.h"
#include "framework/foundation/CMirrorFile.h"
#include "platform/text/TextEncoding.h"

namespace {

const int kGrowth = 10240;
const char kLineBreak[] = "\r\n";

}  // namespace

CXMLCreator::CXMLCreator() { Reallocate(0); }

CXMLCreator::~CXMLCreator() { delete[] m_pBuffer; }

void CXMLCreator::Reallocate(int n) {
  // The strict comparison keeps at least one byte free after the content. With 10000 of 10240
  // bytes used, a request for 300 fails the test and the capacity becomes 20480.
  if (m_nUsed + n < m_nCapacity) return;
  // At least 10240 bytes, and at least doubling: a document of megabytes
  // is not copied over again for every few kilobytes it grows.
  const int capacity = m_nCapacity + std::max(n, std::max(kGrowth, m_nCapacity));
  // Allocated before the old buffer is released, so if new throws, the content and the counts are
  // still as they were.
  char* grown = new char[static_cast<size_t>(capacity)];
  if (m_nUsed > 0) std::memcpy(grown, m_pBuffer, static_cast<size_t>(m_nUsed));
  delete[] m_pBuffer;
  m_pBuffer = grown;
  m_nCapacity = capacity;
}

void CXMLCreator::Reserve(long long bytes) {
  // Pages of the buffer are only touched as the document reaches them, so
  // room reserved beyond the end costs no more than address space.
  const long long capped = std::min<long long>(bytes, 1LL << 30);
  // The bytes already used count towards the wish, so only the rest is requested; a wish within
  // the present capacity changes nothing.
  if (capped > m_nCapacity) Reallocate(static_cast<int>(capped - m_nUsed));
}

void CXMLCreator::PushToBuffer(const char* bytes, int count) {
  // AddText relies on this for the empty runs between two neighbouring escaped characters.
  if (count <= 0) return;
  if (m_nUsed + count >= m_nCapacity) Reallocate(count);
  std::memcpy(m_pBuffer + m_nUsed, bytes, static_cast<size_t>(count));
  m_nUsed += count;
}

void CXMLCreator::Push(const char* text) { PushToBuffer(text, static_cast<int>(std::strlen(text))); }

void CXMLCreator::CreateIdent() {
  // A line break and one tab per open element, in one copy.
  static const std::string kIndent = std::string(kLineBreak) + std::string(64, '\t');
  size_t depth = m_Stack.size();
  // The 2 is the line break: at depth 3 this copies 5 bytes. At depth 70 it copies 66, and the
  // loop below adds the 6 missing tabs.
  PushToBuffer(kIndent.data(), static_cast<int>(2 + std::min<size_t>(depth, 64)));
  for (; depth > 64; --depth) PushToBuffer("\t", 1);
}

void CXMLCreator::Initialize(bool standalone) {
  Push("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"");
  Push(standalone ? "yes" : "no");
  Push("\"?>");
  // StartElement begins with a line break of its own, so an empty line separates the header from
  // the root.
  Push(kLineBreak);
}

void CXMLCreator::AddDTD(const char* text) {
  Push("<!DOCTYPE ");
  Push(text != nullptr ? text : "");
  Push(">");
  Push(kLineBreak);
}

void CXMLCreator::AddSeparator() {
  Push("<!--");
  Push(kLineBreak);
  // XML forbids two hyphens in a row inside a comment, which a rule drawn with "=" avoids.
  Push(std::string(59, '=').c_str());
  Push(kLineBreak);
  Push("-->");
  Push(kLineBreak);
}

// Leaves the tag open as "<name" when attributes follow; the caller then has to call
// FinishAttributeSection once. Otherwise the tag is closed here, and an element marked empty is
// already off the stack on return, so it gets no FinishElement.
void CXMLCreator::StartElement(const char* name, bool empty, bool attributesFollow) {
  if (!m_Stack.empty()) m_Stack.back().hasChildren = true;
  // Comes before the push, so the depth counts only the ancestors.
  CreateIdent();
  const size_t length = std::strlen(name);
  char* at = Room(static_cast<int>(length) + 1);
  at[0] = '<';
  std::memcpy(at + 1, name, length);
  CXMLOpenedElement element;
  // The names of all open elements lie end to end in one string. With "score" and "part" open they
  // start at 0 and 5, and the innermost name runs to the end of the string.
  element.nameStart = m_Names.size();
  m_Names.append(name, length);
  element.empty = empty;
  m_Stack.push_back(element);
  if (!attributesFollow) FinishAttributeSection();
}

void CXMLCreator::AddAttribute(const char* name, const CString& value) {
  AddAttribute(name, value.GetString());
}

void CXMLCreator::AddAttribute(const char* name, const char* value) {
  StartAttribute(name);
  AddText(value, static_cast<int>(std::strlen(value)));
  PushToBuffer("\"", 1);
}

void CXMLCreator::AddAttribute(const char* name, int value) {
  // Digits need no escaping: written as the text of a number is.
  StartAttribute(name);
  AddText(value);
  PushToBuffer("\"", 1);
}

// Writes the name up to the opening quote; the caller adds the escaped value and the closing
// quote.
void CXMLCreator::StartAttribute(const char* name) {
  const size_t length = std::strlen(name);
  char* at = Room(static_cast<int>(length) + 3);
  at[0] = ' ';
  std::memcpy(at + 1, name, length);
  at[length + 1] = '=';
  at[length + 2] = '"';
}

void CXMLCreator::AddAttribute(const char* name, double value) {
  char text[64];
  // Four decimals are always written, so 1.5 becomes "1.5000".
  std::snprintf(text, sizeof text, "%.4lf", value);
  AddAttribute(name, static_cast<const char*>(text));
}

void CXMLCreator::AddAttribute(const char* name, unsigned long colour) {
  char text[16];
  // The lowest byte is written first and bits above the 24th are dropped: 0x336699 gives
  // "#996633".
  std::snprintf(text, sizeof text, "#%02X%02X%02X", static_cast<unsigned>(colour & 0xFF),
                static_cast<unsigned>((colour >> 8) & 0xFF), static_cast<unsigned>((colour >> 16) & 0xFF));
  AddAttribute(name, static_cast<const char*>(text));
}

void CXMLCreator::FinishAttributeSection() {
  if (m_Stack.empty()) return;
  CXMLOpenedElement& element = m_Stack.back();
  element.startTagClosed = true;
  if (element.empty) {
    PushToBuffer("/>", 2);
    // The name is cut off before the pop, because element refers to the entry that the pop
    // destroys.
    m_Names.resize(element.nameStart);
    m_Stack.pop_back();
  } else {
    PushToBuffer(">", 1);
  }
}

void CXMLCreator::AddText(const CString& text) { AddText(text.GetString(), text.GetLength()); }

void CXMLCreator::AddText(const char* text) { AddText(text, static_cast<int>(std::strlen(text))); }

void CXMLCreator::AddText(const char* text, int length) {
  if (length <= 0) return;
  // Plain ASCII (most names, numbers and words) needs no decoding: runs of
  // characters that need no escaping go in at once.
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
  if (std::all_of(bytes, bytes + length, [](unsigned char c) { return c < 0x80; })) {
    int run = 0;
    for (int i = 0; i < length; ++i) {
      const unsigned char c = bytes[i];
      // Characters below 32 also leave the run, so that AddTextCharacter decides which of them may
      // be written. For "a<b" the run "a" goes out, then "&lt;", and the last push below adds "b".
      if (c >= 32 && c != '"' && c != '&' && c != '\'' && c != '<' && c != '>') continue;
      PushToBuffer(text + run, i - run);
      AddTextCharacter(static_cast<wchar_t>(c));
      run = i + 1;
    }
    PushToBuffer(text + run, length - run);
    return;
  }
  std::u16string units;
  // Text that does not convert as UTF-8 is tried again in the application's encoding; if that
  // fails too, nothing is written.
  if (!plat::Utf8ToUtf16(text, static_cast<size_t>(length), units)) {
    std::string converted;
    if (!plat::ConvertText(text, static_cast<size_t>(length), plat::ApplicationTextEncoding(),
                           plat::TextEncoding::UTF16, converted))
      return;
    units.resize(converted.size() / sizeof(char16_t));
    std::memcpy(units.data(), converted.data(), units.size() * sizeof(char16_t));
  }
  // A surrogate pair is one character of four UTF-8 bytes; a surrogate
  // without its partner is not a character at all.
  for (size_t i = 0; i < units.size(); ++i) {
    const char32_t unit = units[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      // The pair D834 DD1E gives 0x10000 + 0xD000 + 0x11E = 0x1D11E, so wchar_t must be wide
      // enough to hold it.
      AddTextCharacter(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00)));
      ++i;
    } else {
      AddTextCharacter(static_cast<wchar_t>(unit));
    }
  }
}

void CXMLCreator::AddText(int value) {
  // Decimal digits without the formatting machinery: numbers are most of a
  // score's text.
  char text[16];
  char* end = text + sizeof text;
  char* at = end;
  // Negating in unsigned arithmetic also works for the smallest int, whose magnitude does not fit
  // an int. Its 11 characters fit the array.
  unsigned int magnitude = value < 0 ? 0u - static_cast<unsigned int>(value) : static_cast<unsigned int>(value);
  // The digits are filled in from the back, and the loop runs at least once so that 0 is written
  // as "0".
  do {
    *--at = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--at = '-';
  PushToBuffer(at, static_cast<int>(end - at));
}

void CXMLCreator::AddTextCharacter(wchar_t character) {
  unsigned long code = static_cast<unsigned long>(character);
  switch (code) {
    // Utf8ToASCI in CQZXmlBase turns this reference back into a line feed.
    case 10: Push("&#xd;"); return;
    case 34: Push("&quot;"); return;
    case 38: Push("&amp;"); return;
    case 39: Push("&apos;"); return;
    case 60: Push("&lt;"); return;
    case 62: Push("&gt;"); return;
    default: break;
  }
  // XML allows no other C0 control than tab and CR, and neither U+FFFE nor
  // U+FFFF: a reader refuses the whole file for one of them.
  if ((code < 32 && code != 9 && code != 13) || code == 0xFFFE || code == 0xFFFF) return;
  // A surrogate without its partner is written as the replacement character U+FFFD.
  if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;
  char bytes[4];
  if (code <= 127) {
    bytes[0] = static_cast<char>(code);
    PushToBuffer(bytes, 1);
  } else if (code <= 2047) {
    // For example, U+00E9 becomes C3 A9: 0xC0 + 3, then 0x80 + 0x29.
    bytes[0] = static_cast<char>(0xC0 + (code >> 6));
    bytes[1] = static_cast<char>(0x80 + (code & 63));
    PushToBuffer(bytes, 2);
  } else if (code <= 65535) {
    bytes[0] = static_cast<char>(0xE0 + (code >> 12));
    bytes[1] = static_cast<char>(0x80 + ((code >> 6) & 63));
    bytes[2] = static_cast<char>(0x80 + (code & 63));
    PushToBuffer(bytes, 3);
  } else if (code <= 0x1FFFFF) {
    bytes[0] = static_cast<char>(0xF0 + (code >> 18));
    bytes[1] = static_cast<char>(0x80 + ((code >> 12) & 63));
    bytes[2] = static_cast<char>(0x80 + ((code >> 6) & 63));
    bytes[3] = static_cast<char>(0x80 + (code & 63));
    PushToBuffer(bytes, 4);
  }
}

void CXMLCreator::AddSimpleElement(const char* name, const CString& text) { AddSimpleElement(name, text.GetString()); }

void CXMLCreator::AddSimpleElement(const char* name, const char* text) {
  const size_t length = OpenSimpleElement(name);
  AddText(text, static_cast<int>(std::strlen(text)));
  CloseSimpleElement(name, length);
}

void CXMLCreator::AddSimpleElement(const char* name, int value) {
  const size_t length = OpenSimpleElement(name);
  AddText(value);
  CloseSimpleElement(name, length);
}

// An element holding only text starts and ends at once, as StartElement and
// FinishElement would write it, without a place on the stack of open
// elements.
size_t CXMLCreator::OpenSimpleElement(const char* name) {
  // Marks the parent as StartElement does, so that its end tag gets a line of its own.
  if (!m_Stack.empty()) m_Stack.back().hasChildren = true;
  CreateIdent();
  const size_t length = std::strlen(name);
  char* at = Room(static_cast<int>(length) + 2);
  at[0] = '<';
  std::memcpy(at + 1, name, length);
  at[length + 1] = '>';
  return length;
}

void CXMLCreator::CloseSimpleElement(const char* name, size_t length) {
  char* at = Room(static_cast<int>(length) + 3);
  at[0] = '<';
  at[1] = '/';
  std::memcpy(at + 2, name, length);
  at[length + 2] = '>';
}

void CXMLCreator::AddSimpleElement(const char* name, double value) {
  char text[64];
  const int length = std::snprintf(text, sizeof text, "%.2lf", value);
  // Goes by way of the stack, yet gives the same form as the other overloads; 2.5 is written as
  // "2.50".
  StartElement(name, false, false);
  AddText(text, length);
  FinishElement();
}

void CXMLCreator::FinishElement() {
  if (m_Stack.empty()) return;
  const bool children = m_Stack.back().hasChildren;
  const size_t start = m_Stack.back().nameStart;
  const size_t length = m_Names.size() - start;
  m_Stack.pop_back();
  // Runs after the pop, so the end tag lines up with its start tag. An element without child
  // elements gets no break, since white space there would become part of its text.
  if (children) CreateIdent();
  char* at = Room(static_cast<int>(length) + 3);
  at[0] = '<';
  at[1] = '/';
  std::memcpy(at + 2, m_Names.data() + start, length);
  at[length + 2] = '>';
  // Last, because the end tag was copied from this part of the string.
  m_Names.resize(start);
}

// Counts the bytes as used before they are written, so the caller must fill all of them. The
// pointer holds only until the next write, which may move the buffer.
char* CXMLCreator::Room(int count) {
  if (m_nUsed + count >= m_nCapacity) Reallocate(count);
  char* at = m_pBuffer + m_nUsed;
  m_nUsed += count;
  return at;
}

bool CXMLCreator::SaveToFile(const CString& path) const {
  CMirrorFile file;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) return false;
  try {
    if (m_nUsed > 0) file.Write(m_pBuffer, static_cast<UINT>(m_nUsed));
    // Closed inside the try, so that an exception from closing also makes the save return false.
    file.Close();
  } catch (CException* e) {
    // The exception is caught by pointer and has to be released by the handler.
    e->Delete();
    file.Abort();
    return false;
  }
  return true;
}
