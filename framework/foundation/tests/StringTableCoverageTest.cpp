// The application's string table as the build lays it out: every identifier
// the program's code passes to a string function has a text (found by
// scanning the code, so that a new identifier without a text fails here), and
// the texts that callers fill in have the form they need.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/foundation/CString.h"
#include "platform/files/Bundle.h"
#include "platform/text/StringTable.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// The source folder of the repository, from the fixture folder of these tests.
std::string SourceRoot() {
  std::string data = ORKENNA_TEST_DATA;
  const std::string tail = "/framework/foundation/tests/data";
  return data.size() > tail.size() ? data.substr(0, data.size() - tail.size()) : data;
}

// The program's source files: .cpp and .h outside tests, benchmarks, fuzz
// targets and build folders.
std::vector<std::filesystem::path> SourceFiles() {
  std::vector<std::filesystem::path> files;
  const std::filesystem::path root = SourceRoot();
  for (auto it = std::filesystem::recursive_directory_iterator(root);
       it != std::filesystem::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory()) {
      if (name == "tests" || name == "bench" || name == "fuzz" || name == "resources" ||
          name.rfind("build", 0) == 0 || name[0] == '.')
        it.disable_recursion_pending();
      continue;
    }
    const std::string ext = it->path().extension().string();
    if (ext == ".cpp" || ext == ".h") files.push_back(it->path());
  }
  return files;
}

// The text of a source file without its comments (string literals kept).
std::string WithoutComments(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"' || text[i] == '\'') {
      const char quote = text[i];
      out += text[i];
      for (++i; i < text.size() && text[i] != quote; ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) out += text[i++];
        out += text[i];
      }
      if (i < text.size()) out += text[i];
    } else if (text.compare(i, 2, "//") == 0) {
      while (i < text.size() && text[i] != '\n') ++i;
      out += '\n';
    } else if (text.compare(i, 2, "/*") == 0) {
      size_t end = text.find("*/", i + 2);
      i = end == std::string::npos ? text.size() : end + 1;
      out += ' ';
    } else {
      out += text[i];
    }
  }
  return out;
}

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string Trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\n");
  size_t e = s.find_last_not_of(" \t\n");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// An integer literal (decimal or hexadecimal, with an optional u suffix).
bool ParseNumber(std::string text, unsigned& value) {
  while (!text.empty() && (text.back() == 'u' || text.back() == 'U')) text.pop_back();
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  char* end = nullptr;
  unsigned long v = std::strtoul(text.c_str(), &end, 0);
  if (*end != '\0') return false;
  value = static_cast<unsigned>(v);
  return true;
}

// Named numbers: "#define NAME 123" and "NAME = 123" (constants, enumerators).
void CollectNames(const std::string& code, std::map<std::string, std::set<unsigned>>& names) {
  for (size_t at = code.find("#define"); at != std::string::npos; at = code.find("#define", at + 1)) {
    std::istringstream line(code.substr(at + 7, code.find('\n', at) - at - 7));
    std::string name, number;
    unsigned value;
    if (line >> name >> number && ParseNumber(number, value)) names[name].insert(value);
  }
  for (size_t at = code.find('='); at != std::string::npos; at = code.find('=', at + 1)) {
    if (at + 1 < code.size() && code[at + 1] == '=') {
      ++at;
      continue;
    }
    size_t nameEnd = at;
    while (nameEnd > 0 && code[nameEnd - 1] == ' ') --nameEnd;
    size_t nameStart = nameEnd;
    while (nameStart > 0 && IsNameChar(code[nameStart - 1])) --nameStart;
    size_t valueEnd = code.find_first_of(";,}\n", at);
    unsigned value;
    if (nameStart < nameEnd && valueEnd != std::string::npos &&
        ParseNumber(Trimmed(code.substr(at + 1, valueEnd - at - 1)), value))
      names[code.substr(nameStart, nameEnd - nameStart)].insert(value);
  }
}

// The functions that take a string identifier, and which argument it is.
struct StringFunction {
  const char* name;
  int argument;
};
const StringFunction kStringFunctions[] = {
    {"LoadString", 0},       {"LoadStringA", 1},      {"AfxMessageBox", 0},
    {"Format", 0},           {"AfxFormatString1", 1}, {"AfxFormatString2", 1},
    {"AfxFormatStrings", 1}, {"MAKEINTRESOURCE", 0},  {"ButtonTitle", 0},
    {"CreatePage", 0},       {"CreateGroup", 0},      {"SetMessage", 0},
    {"AfxGetStringTableText", 0}, {"LoadText", 0},    {"ParseEntry", 0},
    // The code's own wrappers around them.
    {"Text", 0},             {"Numbered", 0},         {"SetError", 0},
    {"SetWarning", 0},
};

// Identifiers the code reaches by arithmetic from a named base, which the
// scan cannot follow.
struct ComputedRange {
  unsigned first, last;
  const char* where;
};
const ComputedRange kComputedIdentifiers[] = {
    {25101, 25109, "CDurString's value names: 25100 + duration code"},
};

// The leaves of an argument: the argument itself, or each branch of a
// conditional expression, without the parentheses around it.
std::vector<std::string> Leaves(const std::string& argument) {
  std::vector<std::string> leaves;
  std::string leaf;
  auto flush = [&]() {
    std::string t = Trimmed(leaf);
    while (!t.empty() && t.front() == '(') t = Trimmed(t.substr(1));
    while (!t.empty() && t.back() == ')') t = Trimmed(t.substr(0, t.size() - 1));
    if (!t.empty()) leaves.push_back(t);
    leaf.clear();
  };
  for (size_t i = 0; i < argument.size(); ++i) {
    const char c = argument[i];
    // "::" is a scope, not a branch.
    if (c == ':' && ((i + 1 < argument.size() && argument[i + 1] == ':') || (i > 0 && argument[i - 1] == ':'))) {
      leaf += c;
      continue;
    }
    if (c == '?' || c == ':') {
      flush();
      continue;
    }
    leaf += c;
  }
  flush();
  return leaves;
}

// The argument texts at the given position of every call of `function`.
std::vector<std::string> Arguments(const std::string& code, const std::string& function, int index) {
  std::vector<std::string> found;
  for (size_t at = code.find(function); at != std::string::npos; at = code.find(function, at + 1)) {
    const size_t open = at + function.size();
    if ((at > 0 && IsNameChar(code[at - 1])) || open >= code.size() || code[open] != '(') continue;
    int depth = 0, argument = 0;
    std::string text;
    for (size_t i = open + 1; i < code.size(); ++i) {
      const char c = code[i];
      if (depth == 0 && (c == ')' || c == ',')) {
        if (argument == index) found.push_back(Trimmed(text));
        if (c == ')' || argument == index) break;
        ++argument;
        continue;
      }
      if (c == '(') ++depth;
      if (c == ')') --depth;
      if (argument == index) text += c;
    }
  }
  return found;
}

// Every string identifier that the program's code passes to a string function
// as a number or a named number, and every named string identifier (IDS_...).
std::map<unsigned, std::string> IdentifiersInCode() {
  std::map<std::string, std::string> code;
  std::map<std::string, std::set<unsigned>> names;
  for (const auto& file : SourceFiles()) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    code[file.string()] = WithoutComments(text.str());
    CollectNames(code[file.string()], names);
  }
  // Names of constants (kName, IDS_..., AFX_IDS_...), not of types or
  // variables that happen to have a default somewhere.
  auto isConstant = [](const std::string& name) {
    return name.rfind("ID", 0) == 0 || name.rfind("AFX_ID", 0) == 0 ||
           (name.size() > 1 && name[0] == 'k' && std::isupper(static_cast<unsigned char>(name[1])));
  };
  std::map<unsigned, std::string> ids;
  for (const auto& [name, values] : names)
    if ((name.rfind("IDS_", 0) == 0 || name.rfind("AFX_IDS_", 0) == 0) && values.size() == 1)
      ids.emplace(*values.begin(), name);
  for (const auto& [file, text] : code)
    for (const StringFunction& f : kStringFunctions)
      for (const std::string& whole : Arguments(text, f.name, f.argument))
        for (const std::string& argument : Leaves(whole)) {
          unsigned id;
          auto named = names.find(argument);
          if (ParseNumber(argument, id) ||
              (named != names.end() && isConstant(argument) && named->second.size() == 1 &&
               (id = *named->second.begin(), true)))
            ids.emplace(id, std::string(f.name) + "(" + argument + ") in " + file);
        }
  for (const ComputedRange& range : kComputedIdentifiers)
    for (unsigned id = range.first; id <= range.last; ++id) ids.emplace(id, range.where);
  return ids;
}

// The texts that must have a form of their own.
enum class Form {
  FileName,      // formatted with the file name in place of %1
  ProfileEntry,  // section, key and default value, one per line
};

struct Use {
  UINT id;
  Form form;
  const char* where;
};

const Use kShapedUses[] = {
    // Profile entries of the magnifier and the palettes.
    {296, Form::ProfileEntry, "magnifier options"},
    {297, Form::ProfileEntry, "magnifier window"},
    {63513, Form::ProfileEntry, "palette placement"},
    // Archive errors: string 61872 + the cause.
    {61872, Form::FileName, "archive error 0"},
    {61873, Form::FileName, "archive error 1"},
    {61874, Form::FileName, "archive error 2"},
    {61875, Form::FileName, "archive error 3"},
    {61876, Form::FileName, "archive error 4"},
    {61877, Form::FileName, "archive error 5"},
    {61878, Form::FileName, "archive error 6"},
    {61879, Form::FileName, "archive error 7"},
};

std::string Digits(UINT id) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%u", id);
  return digits;
}

TEST(StringTableCoverage, EveryIdentifierTheCodeUsesHasAText) {
  // A malformed line would silently lose its entry.
  std::ifstream file(plat::BundleResourcePath("Strings"), std::ios::binary);
  ASSERT_TRUE(file.is_open()) << plat::BundleResourcePath("Strings");
  std::ostringstream contents;
  contents << file.rdbuf();
  plat::StringTable table;
  EXPECT_TRUE(table.Parse(contents.str())) << "a malformed entry in the string table";

  const std::map<unsigned, std::string> ids = IdentifiersInCode();
  // The scan sees calls of every kind it looks for.
  for (unsigned known : {35u, 162u, 1176u, 24604u, 25104u, 25112u, 25129u, 50002u, 51003u, 54016u, 54017u, 61446u,
                         63539u})
    EXPECT_EQ(ids.count(known), 1u) << known << " not found in the code";

  for (const auto& [id, where] : ids) {
    SCOPED_TRACE(Digits(id) + ": " + where);
    CString text;
    EXPECT_TRUE(text.LoadString(id)) << "no text";
    EXPECT_STRNE(text, Digits(id).c_str());
  }
}

TEST(StringTableCoverage, TextsHaveTheFormTheirCallersNeed) {
  for (const Use& use : kShapedUses) {
    SCOPED_TRACE(Digits(use.id) + " (" + use.where + ")");
    CString text;
    if (!text.LoadString(use.id)) {
      ADD_FAILURE() << "no text";
      continue;
    }
    const std::string s(text, static_cast<size_t>(text.GetLength()));
    const size_t lines = 1 + static_cast<size_t>(std::count(s.begin(), s.end(), '\n'));
    switch (use.form) {
      case Form::FileName:
        EXPECT_EQ(lines, 1u) << s;
        EXPECT_NE(s.find("%1"), std::string::npos) << s;
        break;
      case Form::ProfileEntry: {
        EXPECT_EQ(lines, 3u) << s;
        if (lines != 3) break;
        const size_t keyStart = s.find('\n') + 1;
        EXPECT_GT(keyStart, 1u) << "empty section";
        EXPECT_GT(s.find('\n', keyStart), keyStart) << "empty key";
        break;
      }
    }
  }
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
