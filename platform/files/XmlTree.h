// XmlTree: an XML text read whole into a tree of elements and their
// attributes (character data is not kept). The menu and dialog layouts are
// read this way and then walked by their own builders.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace plat {

struct XmlElement {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::vector<std::unique_ptr<XmlElement>> children;
  XmlElement* parent = nullptr;

  // The attribute's value; empty when the element has none of that name.
  std::string attribute(const char* key) const;
  bool has(const char* key) const { return attributes.count(key) != 0; }
};

// The document element of a well-formed text when it is named rootName;
// null otherwise.
std::unique_ptr<XmlElement> ParseXmlTree(const std::string& xml, const char* rootName);

// The whole text of a file among the application's resources; false when it
// cannot be read.
bool ReadResourceText(const std::string& fileName, std::string& text);

}  // namespace plat
