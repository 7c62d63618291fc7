/*
 * Converts trees of typed values to XML text and back, on top of the dictionary operations that
 * keep keys and values paired. For reading, Expat calls back into a stack of open elements: a
 * start tag pushes a frame, text gathers in a leaf's frame, and an end tag pops the frame and
 * hands its finished value to the one below, down to the root. Writing walks the tree recursively
 * and appends to one string, stopping at the first value that cannot be stored. Both directions
 * share one depth limit and change the caller's result only on success.
 */
#include "platform/prefs/PropertyList.h"

#include <expat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat {

// ---------------------------------------------------------------------------
// Values

PListValue PListValue::makeInteger(int64_t value) {
  PListValue v;
  v.kind_ = Kind::Integer;
  v.integer_ = value;
  return v;
}

PListValue PListValue::makeReal(double value) {
  PListValue v;
  v.kind_ = Kind::Real;
  v.real_ = value;
  return v;
}

PListValue PListValue::makeBoolean(bool value) {
  PListValue v;
  v.kind_ = Kind::Boolean;
  // Booleans live in the integer field, where boolean() takes anything but 0 as true.
  v.integer_ = value ? 1 : 0;
  return v;
}

PListValue PListValue::makeString(std::string utf8) {
  PListValue v;
  v.kind_ = Kind::String;
  v.text_ = std::move(utf8);
  return v;
}

PListValue PListValue::makeData(std::vector<uint8_t> bytes) {
  PListValue v;
  v.kind_ = Kind::Data;
  v.data_ = std::move(bytes);
  return v;
}

PListValue PListValue::makeDate(std::string isoText) {
  PListValue v;
  v.kind_ = Kind::Date;
  v.text_ = std::move(isoText);
  return v;
}

PListValue PListValue::makeArray() {
  PListValue v;
  v.kind_ = Kind::Array;
  return v;
}

PListValue PListValue::makeDictionary() { return PListValue(); }

PListValue::~PListValue() {
  if (elements_.empty()) return;
  // The nested values move to a list of their own and are taken apart one
  // by one: each is freed only once its own values have left it.
  std::vector<PListValue> pending = std::move(elements_);
  // Depth of nesting costs heap space in this list instead of stack frames.
  while (!pending.empty()) {
    PListValue last = std::move(pending.back());
    pending.pop_back();
    for (PListValue& child : last.elements_) pending.push_back(std::move(child));
    // Only moved-from shells without children are left here. Clearing them lets the destructor of
    // last take its early return, which is what stops the recursion.
    last.elements_.clear();
  }
}

// Binary search over the sorted keys. keys_ and elements_ run in parallel, so the position of the
// key is also that of its value. The pointer leads into elements_, so a later set or remove can
// invalidate it.
const PListValue* PListValue::find(const std::string& key) const {
  if (kind_ != Kind::Dictionary) return nullptr;
  auto it = std::lower_bound(keys_.begin(), keys_.end(), key);
  if (it == keys_.end() || *it != key) return nullptr;
  return &elements_[it - keys_.begin()];
}

// Replaces the value of an existing key, or inserts at the lower bound so that the keys stay
// sorted for the binary searches. Does nothing on a value that is not a dictionary.
void PListValue::set(const std::string& key, PListValue value) {
  if (kind_ != Kind::Dictionary) return;
  auto it = std::lower_bound(keys_.begin(), keys_.end(), key);
  size_t index = it - keys_.begin();
  if (it != keys_.end() && *it == key) {
    elements_[index] = std::move(value);
    return;
  }
  // This insert invalidates the iterator, which is why the index was taken beforehand.
  keys_.insert(it, key);
  elements_.insert(elements_.begin() + index, std::move(value));
}

// Erases key and value at the same index so that the two vectors stay aligned.
bool PListValue::remove(const std::string& key) {
  if (kind_ != Kind::Dictionary) return false;
  auto it = std::lower_bound(keys_.begin(), keys_.end(), key);
  if (it == keys_.end() || *it != key) return false;
  size_t index = it - keys_.begin();
  keys_.erase(it);
  elements_.erase(elements_.begin() + index);
  return true;
}

// ---------------------------------------------------------------------------
// Base64 of byte blocks

namespace {

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Digit(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Gathers four digits of six bits each and emits them as three bytes. Blanks are skipped anywhere,
// and after a '=' no further digit may come. The amount of padding does not matter: "TWE" and
// "TWE=" both give the bytes of "Ma". On failure, out may hold the bytes decoded so far.
bool decodeBase64(const std::string& text, std::vector<uint8_t>& out) {
  out.clear();
  uint32_t bits = 0;
  int count = 0;
  bool padding = false;
  for (unsigned char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    if (c == '=') {
      padding = true;
      continue;
    }
    int d = base64Digit(c);
    if (d < 0 || padding) return false;
    bits = (bits << 6) | static_cast<uint32_t>(d);
    if (++count == 4) {
      out.push_back(static_cast<uint8_t>(bits >> 16));
      out.push_back(static_cast<uint8_t>(bits >> 8));
      out.push_back(static_cast<uint8_t>(bits));
      bits = 0;
      count = 0;
    }
  }
  // A single leftover digit carries six bits, too few for a byte. Two carry 12 bits, of which the
  // low 4 are dropped; three carry 18, of which the low 2 are dropped.
  if (count == 1) return false;
  if (count == 2) out.push_back(static_cast<uint8_t>(bits >> 4));
  if (count == 3) {
    out.push_back(static_cast<uint8_t>(bits >> 10));
    out.push_back(static_cast<uint8_t>(bits >> 2));
  }
  return true;
}

std::string encodeBase64(const std::vector<uint8_t>& bytes) {
  std::string out;
  size_t i = 0;
  // Adding to i, rather than subtracting 3 from the unsigned size, keeps blocks shorter than three
  // bytes from wrapping around.
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t b = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out += kBase64[(b >> 18) & 63];
    out += kBase64[(b >> 12) & 63];
    out += kBase64[(b >> 6) & 63];
    out += kBase64[b & 63];
  }
  size_t rest = bytes.size() - i;
  if (rest == 1) {
    // The missing bytes count as zero bits: the lone byte 77 ('M') splits into 19 and 16, giving
    // "TQ==".
    uint32_t b = bytes[i] << 16;
    out += kBase64[(b >> 18) & 63];
    out += kBase64[(b >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    uint32_t b = (bytes[i] << 16) | (bytes[i + 1] << 8);
    out += kBase64[(b >> 18) & 63];
    out += kBase64[(b >> 12) & 63];
    out += kBase64[(b >> 6) & 63];
    out += '=';
  }
  return out;
}

std::string trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

bool parseInteger(const std::string& text, int64_t& out) {
  std::string t = trimmed(text);
  if (t.empty()) return false;
  const char* s = t.c_str();
  bool negative = false;
  if (*s == '-' || *s == '+') {
    negative = *s == '-';
    ++s;
  }
  // The base is fixed rather than left to strtoull, so a leading zero does not mean octal: "010"
  // is ten.
  int base = 10;
  if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s += 2;
  }
  // strtoull would take a sign of its own, so without this check "--5" would pass.
  if (*s == 0 || *s == '-' || *s == '+') return false;
  // strtoull sets errno on overflow but does not clear it on success, so an older error must be
  // wiped first.
  errno = 0;
  char* end = nullptr;
  unsigned long long magnitude = std::strtoull(s, &end, base);
  if (errno != 0 || *end != 0) return false;
  if (negative) {
    // The negative side reaches one further: "-9223372036854775808" has the magnitude INT64_MAX +
    // 1, and the unsigned subtraction below wraps to the bits of the smallest int64_t.
    if (magnitude > static_cast<unsigned long long>(INT64_MAX) + 1ull) return false;
    out = static_cast<int64_t>(0 - magnitude);
  } else {
    if (magnitude > static_cast<unsigned long long>(INT64_MAX)) return false;
    out = static_cast<int64_t>(magnitude);
  }
  return true;
}

// The whole trimmed text must be consumed, so "1.5x" fails. out is written even then.
bool parseReal(const std::string& text, double& out) {
  std::string t = trimmed(text);
  if (t.empty()) return false;
  char* end = nullptr;
  out = std::strtod(t.c_str(), &end);
  return *end == 0;
}

// ---------------------------------------------------------------------------
// Reading

struct Frame {
  std::string element;
  PListValue value;        // for dict and array frames, the value being filled
  std::string text;        // character data of leaf elements
  std::string pendingKey;  // dict frames: the key read last
  // True from the end of a key to the end of its value. It is separate from pendingKey because an
  // empty key is allowed.
  bool hasKey = false;
};

struct Reader {
  XML_Parser parser = nullptr;
  std::vector<Frame> stack;
  bool failed = false;
  bool haveRoot = false;
  bool plistSeen = false;
  PListValue root;

  // Records the first failure and stops Expat for good. Expat may still deliver a callback after
  // that, such as the end of an empty element, so end() and characters() test failed first.
  void fail() {
    if (!failed) {
      failed = true;
      XML_StopParser(parser, XML_FALSE);
    }
  }

  static bool isLeaf(const std::string& e) {
    return e == "key" || e == "string" || e == "integer" || e == "real" || e == "date" ||
           e == "data" || e == "true" || e == "false";
  }

  // Checks a start tag against the innermost open element before pushing its frame. The plist
  // element can only be the outermost one, and leaves may not contain elements.
  void start(const char* name) {
    std::string e = name;
    if (stack.empty() && !plistSeen && e == "plist") {
      plistSeen = true;
      stack.push_back(Frame{e, PListValue(), std::string(), std::string(), false});
      return;
    }
    if (stack.empty()) return fail();
    Frame& parent = stack.back();
    if (isLeaf(parent.element)) return fail();
    // A dictionary must alternate keys and values: a second key in a row fails here, a value
    // without a key just below.
    if (e == "key") {
      if (parent.element != "dict" || parent.hasKey) return fail();
    } else if (parent.element == "dict" && !parent.hasKey) {
      return fail();
    }
    if (!isLeaf(e) && e != "dict" && e != "array") return fail();
    // The plist element and the leaf below the deepest container take one
    // frame each beyond the containers.
    if (!isLeaf(e) && stack.size() > static_cast<size_t>(kPropertyListMaximumDepth)) return fail();
    Frame frame{e, PListValue(), std::string(), std::string(), false};
    // A new frame's value already is an empty dictionary, so only arrays need setting up.
    if (e == "array") frame.value = PListValue::makeArray();
    stack.push_back(std::move(frame));
  }

  // Hands a finished value to the enclosing element, which is on top of the stack because end()
  // has already popped the value's own frame.
  void attach(PListValue value) {
    Frame& parent = stack.back();
    if (parent.element == "plist") {
      if (haveRoot) return fail();
      root = std::move(value);
      haveRoot = true;
    } else if (parent.element == "array") {
      parent.value.append(std::move(value));
    } else if (parent.element == "dict") {
      // When a key occurs twice in a dictionary, the later value replaces the earlier one.
      parent.value.set(parent.pendingKey, std::move(value));
      parent.hasKey = false;
      parent.pendingKey.clear();
    } else {
      fail();
    }
  }

  // Expat reports mismatched tags itself, so the top frame is the element that ends and its name
  // need not be compared.
  void end() {
    if (failed || stack.empty()) return fail();
    Frame frame = std::move(stack.back());
    stack.pop_back();
    const std::string& e = frame.element;
    if (e == "plist") return;
    if (stack.empty()) return fail();
    if (e == "key") {
      Frame& parent = stack.back();
      parent.pendingKey = frame.text;
      parent.hasKey = true;
      return;
    }
    if (e == "dict" || e == "array") {
      // A key is still waiting for its value.
      if (e == "dict" && frame.hasKey) return fail();
      return attach(std::move(frame.value));
    }
    if (e == "string") return attach(PListValue::makeString(frame.text));
    if (e == "date") return attach(PListValue::makeDate(trimmed(frame.text)));
    if (e == "true") return attach(PListValue::makeBoolean(true));
    if (e == "false") return attach(PListValue::makeBoolean(false));
    if (e == "integer") {
      int64_t v = 0;
      if (!parseInteger(frame.text, v)) return fail();
      return attach(PListValue::makeInteger(v));
    }
    if (e == "real") {
      double v = 0;
      if (!parseReal(frame.text, v)) return fail();
      return attach(PListValue::makeReal(v));
    }
    if (e == "data") {
      std::vector<uint8_t> bytes;
      if (!decodeBase64(frame.text, bytes)) return fail();
      return attach(PListValue::makeData(std::move(bytes)));
    }
    fail();
  }

  // Expat may deliver one run of text in several calls, so the pieces are appended. Text outside
  // leaves, such as the indentation between tags, is dropped.
  void characters(const char* s, int len) {
    if (failed || stack.empty()) return;
    Frame& top = stack.back();
    if (isLeaf(top.element)) top.text.append(s, static_cast<size_t>(len));
  }
};

// The C callbacks pass Expat's user pointer back to the Reader. Attributes, such as the version of
// the plist element, are ignored.
void XMLCALL onPlistStart(void* user, const XML_Char* name, const XML_Char**) {
  static_cast<Reader*>(user)->start(name);
}

void XMLCALL onPlistEnd(void* user, const XML_Char*) { static_cast<Reader*>(user)->end(); }

void XMLCALL onCharacters(void* user, const XML_Char* s, int len) {
  static_cast<Reader*>(user)->characters(s, len);
}

// Entity declarations are never part of a settings file; refusing them keeps
// entity expansion out of the reader entirely.
void XMLCALL onEntityDecl(void* user, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                          const XML_Char*, const XML_Char*, const XML_Char*) {
  static_cast<Reader*>(user)->fail();
}

// ---------------------------------------------------------------------------
// Writing

void appendEscaped(std::string& out, const std::string& text) {
  // Going byte by byte is enough: each byte of a multi-byte UTF-8 character is 0x80 or above and
  // matches none of the cases.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      // A literal carriage return would come back as a line feed.
      case '\r': out += "&#13;"; break;
      default: out += c;
    }
  }
}

// Appends one value, indented by a tab per level, and calls itself for nested ones. On false, out
// holds a partial text that must be thrown away.
bool writeValue(const PListValue& v, std::string& out, int depth) {
  // Values inside the deepest allowed container still count; no container
  // may open there.
  const bool container = v.kind() == PListValue::Kind::Array || v.kind() == PListValue::Kind::Dictionary;
  // The root has depth 0, so with a limit of 256 containers may open at depths 0 to 255 and plain
  // values may stand at 256. The reader refuses the same containers, counting frames with the
  // plist element included.
  if (depth > kPropertyListMaximumDepth || (container && depth >= kPropertyListMaximumDepth))
    return false;
  std::string indent(static_cast<size_t>(depth), '\t');
  out += indent;
  switch (v.kind()) {
    case PListValue::Kind::Integer:
      out += "<integer>" + std::to_string(v.integer()) + "</integer>\n";
      return true;
    case PListValue::Kind::Real: {
      char buf[64];
      // 17 significant digits are enough to tell any two finite doubles apart; 0.1 becomes
      // 0.10000000000000001.
      std::snprintf(buf, sizeof buf, "%.17g", v.real());
      out += std::string("<real>") + buf + "</real>\n";
      return true;
    }
    case PListValue::Kind::Boolean:
      out += v.boolean() ? "<true/>\n" : "<false/>\n";
      return true;
    case PListValue::Kind::String:
      if (!IsStorableText(v.text())) return false;
      out += "<string>";
      appendEscaped(out, v.text());
      out += "</string>\n";
      return true;
    case PListValue::Kind::Date:
      if (!IsStorableText(v.text())) return false;
      out += "<date>";
      appendEscaped(out, v.text());
      out += "</date>\n";
      return true;
    case PListValue::Kind::Data:
      out += "<data>" + encodeBase64(v.data()) + "</data>\n";
      return true;
    case PListValue::Kind::Array:
      if (v.elements().empty()) {
        out += "<array/>\n";
        return true;
      }
      out += "<array>\n";
      for (const PListValue& e : v.elements())
        if (!writeValue(e, out, depth + 1)) return false;
      out += indent + "</array>\n";
      return true;
    case PListValue::Kind::Dictionary:
      if (v.count() == 0) {
        out += "<dict/>\n";
        return true;
      }
      out += "<dict>\n";
      for (size_t i = 0; i < v.count(); ++i) {
        if (!IsStorableText(v.keyAt(i))) return false;
        // The key gets its extra tab here, while the value indents itself through depth + 1.
        out += indent + "\t<key>";
        appendEscaped(out, v.keyAt(i));
        out += "</key>\n";
        if (!writeValue(v.valueAt(i), out, depth + 1)) return false;
      }
      out += indent + "</dict>\n";
      return true;
  }
  return false;
}

}  // namespace

// Decodes each UTF-8 sequence into its code point and tests that. For the bytes C3 A9, the lead
// gives 3 and the next byte 0x29, which makes 0xE9.
bool IsStorableText(const std::string& text) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text.data());
  size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    unsigned c = s[i];
    if (c < 0x80) {
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
      ++i;
      continue;
    }
    int extra;
    uint32_t cp;
    if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // The last continuation byte, at i + extra, must lie inside the text.
    if (i + static_cast<size_t>(extra) >= n) return false;
    for (int k = 1; k <= extra; ++k) {
      unsigned cc = s[i + k];
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // The smallest code point for each number of continuation bytes. Anything lower is an overlong
    // form, such as C0 80 for 0.
    static const uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[extra] || cp > 0x10FFFF) return false;
    // Surrogates are not characters in UTF-8, and XML also excludes FFFE and FFFF.
    if (cp >= 0xD800 && cp <= 0xDFFF) return false;
    if (cp == 0xFFFE || cp == 0xFFFF) return false;
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}

bool ParsePropertyList(const std::string& xml, PListValue& root) {
  Reader reader;
  reader.parser = XML_ParserCreate("UTF-8");
  if (!reader.parser) return false;
  XML_SetUserData(reader.parser, &reader);
  XML_SetElementHandler(reader.parser, onPlistStart, onPlistEnd);
  XML_SetCharacterDataHandler(reader.parser, onCharacters);
  XML_SetEntityDeclHandler(reader.parser, onEntityDecl);
  bool ok = true;
  // Fed in pieces: XML_Parse takes an int length.
  const size_t kChunk = 1 << 20;
  size_t pos = 0;
  // The body runs at least once, so an empty text still reaches Expat as a final piece and is
  // reported as an error.
  do {
    size_t len = std::min(kChunk, xml.size() - pos);
    bool last = pos + len >= xml.size();
    if (XML_Parse(reader.parser, xml.data() + pos, static_cast<int>(len), last ? 1 : 0) !=
        XML_STATUS_OK) {
      ok = false;
      break;
    }
    pos += len;
  } while (pos < xml.size());
  XML_ParserFree(reader.parser);
  // An empty plist element parses without error but leaves haveRoot false, so it is refused here.
  if (!ok || reader.failed || !reader.haveRoot || !reader.stack.empty()) return false;
  root = std::move(reader.root);
  return true;
}

// Builds the text in a local string, so xml keeps its old contents on failure.
bool WritePropertyList(const PListValue& root, std::string& xml) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
  if (!writeValue(root, out, 0)) return false;
  out += "</plist>\n";
  xml = std::move(out);
  return true;
}

}  // namespace plat
