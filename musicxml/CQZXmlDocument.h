// CQZXmlDocument: a whole XML file read into a small in-memory tree of
// elements and attributes, for the MusicXML import to walk. The tree is
// built by expat fed in blocks of 1024 bytes; each element keeps its
// children in document order, its attributes in start-tag order and all
// character data directly inside it (the whitespace between its children
// included), UTF-8 with entities resolved. The document owns every node.
//
// A document that declares entities of its own is refused: such a file can
// make a small text expand without end, and an external entity is never
// fetched. Files larger than kMaxFileBytes are refused before they are read.
#pragma once

#include <list>

#include "framework/foundation/CString.h"

class CQZXmlDocument;
class CQZXmlElement;

class CQZXmlBase {
 public:
  // Registers the node with the document, which owns it from then on.
  CQZXmlBase(CQZXmlDocument* document, const CString& name);
  virtual ~CQZXmlBase() = default;
  CQZXmlBase(const CQZXmlBase&) = delete;
  CQZXmlBase& operator=(const CQZXmlBase&) = delete;

  const CString& GetName() const { return m_strName; }
  bool Is(const char* name) const { return m_strName.Compare(name) == 0; }

  // The text in 7-bit form with the predefined entities and "&#xd;" turned
  // back into characters.
  static CString Utf8ToASCI(const CString& text);

 protected:
  CQZXmlDocument* m_pDocument;
  CString m_strName;
};

class CQZXmlAttribute : public CQZXmlBase {
 public:
  // Linked as the owner's last attribute.
  CQZXmlAttribute(CQZXmlDocument* document, CQZXmlElement* owner, const CString& name, const CString& value);

  CString m_strValue;
  CQZXmlElement* m_pOwner;
  CQZXmlAttribute* m_pNext = nullptr;
  CQZXmlAttribute* m_pPrev = nullptr;
};

class CQZXmlElement : public CQZXmlBase {
 public:
  // Linked as the parent's last child when a parent is given.
  CQZXmlElement(CQZXmlDocument* document, CQZXmlElement* parent, const CString& name);

  // The value of the first attribute of exactly that name; false (value
  // left as it was) when there is none.
  bool Attribute(const CString& name, CString& value) const;
  // The first child of that name; null when none.
  CQZXmlElement* Child(const char* name) const;

  CQZXmlElement* m_pParent;
  CQZXmlElement* m_pNext = nullptr;
  CQZXmlElement* m_pFirstChild = nullptr;
  CQZXmlElement* m_pLastChild = nullptr;
  CQZXmlAttribute* m_pFirstAttribute = nullptr;
  CQZXmlAttribute* m_pLastAttribute = nullptr;
  int m_nChildren = 0;
  CString m_strText;
};

class CQZXmlDocument {
 public:
  // Why a parse failed.
  enum ParseError { kNone, kCannotOpen, kTooLarge, kMalformed, kEntities, kTooDeep };
  static constexpr long kMaxFileBytes = 32L * 1024 * 1024;
  static constexpr int kMaxDepth = 256;

  CQZXmlDocument() = default;
  // Deletes every node in creation order.
  ~CQZXmlDocument();
  CQZXmlDocument(const CQZXmlDocument&) = delete;
  CQZXmlDocument& operator=(const CQZXmlDocument&) = delete;

  // Reads the file into the tree; true when the whole file was parsed. On
  // false the nodes built so far stay (and are freed with the document) but
  // the tree must not be used.
  bool Parse(const CString& path);
  ParseError GetError() const { return m_nError; }

  CQZXmlElement* GetRoot() const { return m_pRoot; }
  void SetRoot(CQZXmlElement* root) { m_pRoot = root; }
  void Register(CQZXmlBase* node) { m_Nodes.push_back(node); }
  size_t GetNodeCount() const { return m_Nodes.size(); }

 private:
  CQZXmlElement* m_pRoot = nullptr;
  std::list<CQZXmlBase*> m_Nodes;
  ParseError m_nError = kNone;
};
