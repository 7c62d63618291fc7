// CXMLCreator: the forward-only XML text writer of the MusicXML export. The
// whole document gathers as UTF-8 bytes in one growing buffer (declaration,
// document type, separator comments, nested elements with attributes and
// text), indented with one tab per level and broken with CR LF; a stack of
// the open elements decides how end tags line up. SaveToFile writes the
// buffer in one go through a temporary file that replaces the target only
// once complete.
//
// Calling order (not checked): Initialize, AddDTD, the root element; every
// StartElement with attributes to follow takes its AddAttribute calls and one
// FinishAttributeSection before anything else; every non-empty element one
// FinishElement; SaveToFile last.
#pragma once

#include <string>
#include <vector>

#include "framework/foundation/CString.h"

class CXMLCreator {
 public:
  struct CXMLOpenedElement {
    size_t nameStart = 0;  // where its name begins in the names of the open elements
    bool startTagClosed = false;
    bool empty = false;
    bool hasChildren = false;
  };

  // An empty document with room for 10240 bytes.
  CXMLCreator();
  ~CXMLCreator();
  CXMLCreator(const CXMLCreator&) = delete;
  CXMLCreator& operator=(const CXMLCreator&) = delete;

  // The XML declaration: version 1.0, encoding UTF-8, standalone yes or no.
  void Initialize(bool standalone);
  // "<!DOCTYPE " text ">" and CR LF.
  void AddDTD(const char* text);
  // A comment holding one line of 59 equals signs.
  void AddSeparator();
  // "<" and the name on a new line indented by the open elements. An empty
  // element ends with "/>" and takes no FinishElement; without attributes to
  // follow the start tag is finished at once.
  void StartElement(const char* name, bool empty, bool attributesFollow);
  // name="value", the value escaped as text.
  void AddAttribute(const char* name, const CString& value);
  void AddAttribute(const char* name, const char* value);
  void AddAttribute(const char* name, int value);      // "%i"
  void AddAttribute(const char* name, double value);   // "%.4lf"
  // #RRGGBB from red bits 0-7, green 8-15, blue 16-23.
  void AddAttribute(const char* name, unsigned long colour);
  // ">" or, for an empty element, "/>" (the element is then complete).
  void FinishAttributeSection();
  // The text (UTF-8, else the application's text encoding; dropped when
  // neither reads it), escaped and written as UTF-8.
  void AddText(const CString& text);
  void AddText(const char* text);
  void AddText(const char* text, int length);
  void AddText(int value);
  // One character: markup characters as entities, a line feed as "&#xd;",
  // characters XML does not allow (C0 controls other than tab, CR and line
  // feed; U+FFFE, U+FFFF) dropped, a lone surrogate as U+FFFD, the rest UTF-8.
  void AddTextCharacter(wchar_t code);
  void AddSimpleElement(const char* name, const CString& text);
  void AddSimpleElement(const char* name, const char* text);
  void AddSimpleElement(const char* name, int value);     // "%i"
  void AddSimpleElement(const char* name, double value);  // "%.2lf"
  // The end tag of the innermost element, on a line of its own when the
  // element has child elements.
  void FinishElement();
  // True when the whole document reached the file. The file at the path is
  // replaced only by a complete document: a failed save leaves it as it was.
  // The buffer stays, so the document can be saved again.
  bool SaveToFile(const CString& path) const;

  // The document so far.
  const char* GetBuffer() const { return m_pBuffer; }
  int GetLength() const { return m_nUsed; }
  int GetCapacity() const { return m_nCapacity; }
  // Room for a document of about that many bytes (at most 1 GiB), so that
  // a large one is not copied as it grows.
  void Reserve(long long bytes);

 private:
  void Reallocate(int n);
  void PushToBuffer(const char* bytes, int count);
  void Push(const char* text);
  // " name=\"" at the end of the document.
  void StartAttribute(const char* name);
  // "<name>" on its own line, and its length; "</name>".
  size_t OpenSimpleElement(const char* name);
  void CloseSimpleElement(const char* name, size_t length);
  void CreateIdent();
  // count bytes at the end of the document for the caller to fill.
  char* Room(int count);

  char* m_pBuffer = nullptr;
  int m_nUsed = 0;
  int m_nCapacity = 0;
  std::vector<CXMLOpenedElement> m_Stack;  // innermost last
  std::string m_Names;                     // the open elements' names, one after another
};
