// Property lists: the tree of typed values that the preferences store keeps in
// its files, and their XML text form.
//
// A value is an integer, a real number, a boolean, a text (UTF-8), a byte
// block, a date (kept as its text), an array or a dictionary from text keys
// to values. The preferences store itself only writes integers, texts, byte
// blocks and dictionaries, but keeps every other kind it finds in a file, so
// that rewriting a file never drops what another program put there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

class PListValue {
 public:
  enum class Kind { Integer, Real, Boolean, String, Data, Date, Array, Dictionary };

  PListValue() = default;  // an empty dictionary
  // Frees nested values without recursion, so that no depth of nesting can
  // exhaust the stack.
  ~PListValue();
  PListValue(const PListValue&) = default;
  PListValue(PListValue&&) noexcept = default;
  PListValue& operator=(const PListValue&) = default;
  PListValue& operator=(PListValue&&) noexcept = default;

  static PListValue makeInteger(int64_t value);
  static PListValue makeReal(double value);
  static PListValue makeBoolean(bool value);
  static PListValue makeString(std::string utf8);
  static PListValue makeData(std::vector<uint8_t> bytes);
  static PListValue makeDate(std::string isoText);
  static PListValue makeArray();
  static PListValue makeDictionary();

  Kind kind() const { return kind_; }
  bool isDictionary() const { return kind_ == Kind::Dictionary; }

  int64_t integer() const { return integer_; }
  double real() const { return real_; }
  bool boolean() const { return integer_ != 0; }
  // Text of a string or a date.
  const std::string& text() const { return text_; }
  const std::vector<uint8_t>& data() const { return data_; }

  // Arrays.
  const std::vector<PListValue>& elements() const { return elements_; }
  void append(PListValue value) { elements_.push_back(std::move(value)); }

  // Dictionaries: keys stay sorted, so that files are written in a stable
  // order.
  size_t count() const { return keys_.size(); }
  const std::string& keyAt(size_t i) const { return keys_[i]; }
  const PListValue& valueAt(size_t i) const { return elements_[i]; }
  const PListValue* find(const std::string& key) const;
  void set(const std::string& key, PListValue value);
  bool remove(const std::string& key);

 private:
  Kind kind_ = Kind::Dictionary;
  int64_t integer_ = 0;
  double real_ = 0;
  std::string text_;
  std::vector<uint8_t> data_;
  std::vector<std::string> keys_;      // dictionary keys, sorted
  std::vector<PListValue> elements_;   // array elements or dictionary values
};

// The deepest nesting of arrays and dictionaries that a property list may
// have: a settings file nests a few levels; anything deeper is damage.
const int kPropertyListMaximumDepth = 256;

// Parses the XML form. False, with root untouched, for text that is not a
// well-formed property list; document type declarations with entities are
// refused, and so is nesting deeper than kPropertyListMaximumDepth.
bool ParsePropertyList(const std::string& xml, PListValue& root);

// The XML form of a value, ready to be written to a file. Texts that XML
// cannot carry (control characters other than tab, line feed and carriage
// return, or bytes that are not UTF-8) and nesting deeper than
// kPropertyListMaximumDepth make the result false.
bool WritePropertyList(const PListValue& root, std::string& xml);

// Whether a text can be stored as a property-list string or key.
bool IsStorableText(const std::string& text);

}  // namespace plat
