/*
 * Builds the element tree by letting expat send start, end, text and entity events to handlers
 * that share one XML_Parse_data. The front of its stack is the innermost open element, and new
 * elements, attributes and text attach there. A node registers itself with the document while it
 * is constructed, so the handlers need not keep or free what they create. A handler that refuses
 * the input sets a flag and stops the parser, and Parse reads the flags afterwards to choose the
 * error.
 */
#include "musicxml/CQZXmlDocument.h"

#include <expat.h>

#include <cstdio>
#include <list>

#include "services/PathUtils.h"

CQZXmlBase::CQZXmlBase(CQZXmlDocument* document, const CString& name) : m_pDocument(document), m_strName(name) {
  if (document != nullptr) document->Register(this);
}

CQZXmlAttribute::CQZXmlAttribute(CQZXmlDocument* document, CQZXmlElement* owner, const CString& name,
                                 const CString& value)
    : CQZXmlBase(document, name), m_strValue(value), m_pOwner(owner) {
  // Without an owner the attribute is registered, and so freed with the document, but stands in no
  // element's list.
  if (owner == nullptr) return;
  m_pPrev = owner->m_pLastAttribute;
  if (m_pPrev != nullptr)
    m_pPrev->m_pNext = this;
  else
    owner->m_pFirstAttribute = this;
  owner->m_pLastAttribute = this;
}

CQZXmlElement::CQZXmlElement(CQZXmlDocument* document, CQZXmlElement* parent, const CString& name)
    : CQZXmlBase(document, name), m_pParent(parent) {
  if (parent == nullptr) return;
  // Keeping the last child makes an append equally quick however many siblings there are.
  if (parent->m_pLastChild != nullptr)
    parent->m_pLastChild->m_pNext = this;
  else
    parent->m_pFirstChild = this;
  parent->m_pLastChild = this;
  ++parent->m_nChildren;
}

bool CQZXmlElement::Attribute(const CString& name, CString& value) const {
  for (CQZXmlAttribute* a = m_pFirstAttribute; a != nullptr; a = a->m_pNext)
    if (a->GetName().Compare(name) == 0) {
      value = a->m_strValue;
      return true;
    }
  return false;
}

CQZXmlElement* CQZXmlElement::Child(const char* name) const {
  for (CQZXmlElement* c = m_pFirstChild; c != nullptr; c = c->m_pNext)
    if (c->Is(name)) return c;
  return nullptr;
}

CString CQZXmlBase::Utf8ToASCI(const CString& text) {
  CString result = convUTF8toASCII(text);
  result.Replace("&lt;", "<");
  result.Replace("&gt;", ">");
  result.Replace("&amp;", "&");
  result.Replace("&quot;", "\"");
  result.Replace("&apos;", "'");
  // CXMLCreator::AddTextCharacter writes a line feed as this reference, so it becomes "\n" here
  // and not a carriage return.
  result.Replace("&#xd;", "\n");
  return result;
}

CQZXmlDocument::~CQZXmlDocument() {
  // The links between nodes are plain pointers that no node deletes, so this list frees each node
  // once and without recursion.
  for (CQZXmlBase* node : m_Nodes) delete node;
}

namespace {

// The state of one parse: the document and the open elements, innermost
// first.
struct XML_Parse_data {
  CQZXmlDocument* document;
  std::list<CQZXmlElement*> stack;
  XML_Parser parser;
  bool refusedEntities = false;
  bool tooDeep = false;
};

void XMLCALL XML_Parse_start(void* userData, const XML_Char* name, const XML_Char** attributes) {
  auto* data = static_cast<XML_Parse_data*>(userData);
  // Tested before the push: with 256 elements open, a start tag for a 257th level ends the parse.
  if (data->stack.size() >= static_cast<size_t>(CQZXmlDocument::kMaxDepth)) {
    data->tooDeep = true;
    XML_StopParser(data->parser, XML_FALSE);
    return;
  }
  CQZXmlElement* parent = data->stack.empty() ? nullptr : data->stack.front();
  auto* element = new CQZXmlElement(data->document, parent, CString(name));
  if (parent == nullptr) data->document->SetRoot(element);
  data->stack.push_front(element);
  // expat passes names and values in turn and ends the array with a null, hence the step of two.
  for (int i = 0; attributes[i] != nullptr && attributes[i + 1] != nullptr; i += 2)
    new CQZXmlAttribute(data->document, element, CString(attributes[i]), CString(attributes[i + 1]));
}

void XMLCALL XML_Parse_end(void* userData, const XML_Char*) {
  auto* data = static_cast<XML_Parse_data*>(userData);
  if (!data->stack.empty()) data->stack.pop_front();
}

void XMLCALL XML_Parse_text(void* userData, const XML_Char* text, int length) {
  auto* data = static_cast<XML_Parse_data*>(userData);
  // expat may split one run of text over several calls and does not end it with a zero, so the
  // pieces are appended by length. For "<a>x<b>y</b>z</a>" the text of a becomes "xz".
  if (!data->stack.empty() && length > 0) data->stack.front()->m_strText += CString(text, length);
}

// Any entity declared by the document stops the parse.
void XMLCALL XML_Parse_entity(void* userData, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                              const XML_Char*, const XML_Char*, const XML_Char*) {
  auto* data = static_cast<XML_Parse_data*>(userData);
  data->refusedEntities = true;
  XML_StopParser(data->parser, XML_FALSE);
}

}  // namespace

bool CQZXmlDocument::Parse(const CString& path) {
  m_nError = kNone;
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    m_nError = kCannotOpen;
    return false;
  }
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long size = std::ftell(file);
    if (size > kMaxFileBytes) {
      std::fclose(file);
      m_nError = kTooLarge;
      return false;
    }
    std::rewind(file);
  }
  XML_Parser parser = XML_ParserCreate(nullptr);
  // The handlers reach this local through its address, so it has to outlive the parser.
  XML_Parse_data data{this, {}, parser};
  XML_SetUserData(parser, &data);
  XML_SetElementHandler(parser, XML_Parse_start, XML_Parse_end);
  XML_SetCharacterDataHandler(parser, XML_Parse_text);
  XML_SetEntityDeclHandler(parser, XML_Parse_entity);
  bool ok = false;
  char buffer[1024];
  for (;;) {
    const size_t bytes = std::fread(buffer, 1, sizeof buffer, file);
    if (std::ferror(file)) break;
    // The end shows only once a read comes up short. A file of 2048 bytes takes three reads, and
    // the last hands expat 0 bytes with the final flag, which completes the parse.
    const bool final = std::feof(file) != 0;
    if (XML_Parse(parser, buffer, static_cast<int>(bytes), final ? 1 : 0) == XML_STATUS_ERROR) break;
    if (final) {
      ok = true;
      break;
    }
  }
  XML_ParserFree(parser);
  std::fclose(file);
  // A stop by a handler looks like any other expat error, so the flags are asked first. A read
  // error or an empty file ends as kMalformed.
  if (!ok) m_nError = data.refusedEntities ? kEntities : data.tooDeep ? kTooDeep : kMalformed;
  return ok;
}
