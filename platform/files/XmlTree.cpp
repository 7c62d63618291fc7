/*
 * Builds a tree of elements with expat and reads resource files as text. ParseXmlTree gives the
 * parser the address of its current-element variable: onStart adds a child there and steps down to
 * it, onEnd steps back to the parent. Text between tags is dropped, as no handler is set for it.
 */
#include "platform/files/XmlTree.h"

#include <expat.h>

#include <fstream>
#include <sstream>

#include "platform/files/Bundle.h"

namespace plat {

std::string XmlElement::attribute(const char* key) const {
  auto it = attributes.find(key);
  return it == attributes.end() ? std::string() : it->second;
}

namespace {

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** atts) {
  auto** current = static_cast<XmlElement**>(data);
  auto element = std::make_unique<XmlElement>();
  element->name = name;
  // expat passes names and values in turn, ended by a null name.
  for (int i = 0; atts[i]; i += 2) element->attributes[atts[i]] = atts[i + 1];
  element->parent = *current;
  // Taken before the move below empties the pointer; the element itself stays at the same address.
  XmlElement* raw = element.get();
  (*current)->children.push_back(std::move(element));
  *current = raw;
}

void XMLCALL onEnd(void* data, const XML_Char*) {
  auto** current = static_cast<XmlElement**>(data);
  if ((*current)->parent) *current = (*current)->parent;
}

}  // namespace

std::unique_ptr<XmlElement> ParseXmlTree(const std::string& xml, const char* rootName) {
  // The document element hangs below an unnamed holder while parsing.
  XmlElement holder;
  XmlElement* current = &holder;
  XML_Parser parser = XML_ParserCreate("UTF-8");
  XML_SetUserData(parser, &current);
  XML_SetElementHandler(parser, onStart, onEnd);
  // The final 1 marks the end of input, so a document with unclosed elements fails.
  bool ok = XML_Parse(parser, xml.data(), int(xml.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(parser);
  if (!ok || holder.children.size() != 1 || holder.children[0]->name != rootName) return nullptr;
  std::unique_ptr<XmlElement> root = std::move(holder.children[0]);
  // The holder is a local variable, so the root must not keep pointing to it.
  root->parent = nullptr;
  return root;
}

bool ReadResourceText(const std::string& fileName, std::string& text) {
  std::ifstream in(BundleResourcePath(fileName), std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  text = content.str();
  return true;
}

}  // namespace plat
