/*
 * Stores settings as one dictionary per section in the preferences of an application domain. A
 * read loads the section into m_dictionary, looks the key up and releases it. A write copies the
 * section into m_mutableDictionary, changes one key there, writes the whole dictionary back and
 * synchronises. Both dictionaries are shared working state owned by the object, so the public
 * getters and setters release them before returning, and pointers from GetObject must not outlive
 * that release.
 */
#include "framework/foundation/CMacPreferences.h"

#include <cmath>
#include <cstring>

#include "platform/text/TextEncoding.h"

using plat::PListValue;
using plat::Preferences;

namespace {

// Names and texts reach the store as UTF-8: taken as they are when they are
// UTF-8, else converted from the application's text encoding.
bool ToStoreText(const char* text, std::string& out) {
  if (!text) return false;
  return plat::ToUtf8WithFallback(text, std::strlen(text), out);
}

// Returns a new[] copy including the terminating zero (n + 1 bytes), or null for null. The
// constructor keeps it in m_section, and the destructor frees it with delete[].
char* CopySectionText(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text);
  char* copy = new char[n + 1];
  std::memcpy(copy, text, n + 1);
  return copy;
}

// A number read as a signed 32-bit integer; false when it does not fit.
bool ReadInt32(const PListValue& v, int& out) {
  if (v.kind() == PListValue::Kind::Integer) {
    int64_t i = v.integer();
    if (i < INT32_MIN || i > INT32_MAX) return false;
    out = static_cast<int>(i);
    return true;
  }
  if (v.kind() == PListValue::Kind::Real) {
    double d = v.real();
    // A real counts only when it is a whole number in range: 3.0 gives 3, while 3.5, infinity and
    // 3e9 are refused. The range is tested before the cast because converting an out-of-range
    // double to int is undefined.
    if (!std::isfinite(d) || d != std::trunc(d) || d < INT32_MIN || d > INT32_MAX) return false;
    out = static_cast<int>(d);
    return true;
  }
  return false;
}

bool IsNumber(const PListValue& v) {
  return v.kind() == PListValue::Kind::Integer || v.kind() == PListValue::Kind::Real;
}

}  // namespace

// Joins the names as "com.<company>.<application>"; a null name leaves its part empty.
CString CMacPreferences::MakeDomain(const char* company, const char* application) {
  CString domain("com.");
  domain += company ? company : "";
  domain += '.';
  domain += application ? application : "";
  return domain;
}

CMacPreferences::CMacPreferences(const char* company, const char* application,
                                 const char* section, plat::PrefUser user, plat::PrefHost host)
    : m_hasAppId(false),
      m_user(user),
      m_host(host),
      m_section(CopySectionText(section)),
      m_dictionary(nullptr),
      m_mutableDictionary(nullptr) {
  // Without both names, or when the domain is not valid, m_hasAppId stays false. Reads then find
  // nothing and writes fail without reaching the store.
  if (company && application) {
    CString domain = MakeDomain(company, application);
    m_hasAppId = ToStoreText(domain, m_appId) && Preferences::IsValidDomain(m_appId);
    if (!m_hasAppId) m_appId.clear();
  }
}

CMacPreferences::~CMacPreferences() {
  Release();
  delete[] m_section;
}

// Drops both dictionaries and resets the pointers, so it may be called repeatedly or when nothing
// is loaded.
void CMacPreferences::Release() {
  delete m_mutableDictionary;
  m_mutableDictionary = nullptr;
  delete m_dictionary;
  m_dictionary = nullptr;
}

// Loads a section into m_dictionary for GetObject; a null section means the one given to the
// constructor. After success the caller must call Release when done. A stored value that is not a
// dictionary counts as not found.
bool CMacPreferences::FindDictionary(const char* section) {
  if (!m_hasAppId) return false;
  if (!section) section = m_section;
  if (!section) return false;
  std::string name;
  if (!ToStoreText(section, name)) return false;
  // The previous section goes before the lookup, so a failed lookup cannot leave its values
  // behind.
  delete m_dictionary;
  m_dictionary = nullptr;
  PListValue value;
  if (!Preferences::CopyValue(name, m_appId, m_user, m_host, value)) return false;
  if (!value.isDictionary()) return false;
  m_dictionary = new PListValue(std::move(value));
  return true;
}

// The result points into the loaded dictionary, so it must be used or copied before Release. A
// working copy takes precedence, which makes pending changes visible.
const PListValue* CMacPreferences::GetObject(const char* key) const {
  if (!key) return nullptr;
  const PListValue* dict = m_mutableDictionary ? m_mutableDictionary : m_dictionary;
  if (!dict) return nullptr;
  std::string name;
  if (!ToStoreText(key, name)) return nullptr;
  return dict->find(name);
}

bool CMacPreferences::QueryValue(const char* key, ValueType* type, NumberType* numberType,
                                 unsigned char* data, DWORD* size) {
  // Looks only in the constructor's section, since no section can be passed.
  if (!key || !FindDictionary(nullptr)) return false;
  const PListValue* v = GetObject(key);
  if (!v) {
    Release();
    return false;
  }
  ValueType kind = kValueOther;
  NumberType number = kNumberSInt32;
  std::vector<unsigned char> bytes;
  switch (v->kind()) {
    case PListValue::Kind::String:
      kind = kValueString;
      bytes.assign(v->text().begin(), v->text().end());
      // The terminating zero is part of the reported size: "abc" takes 4 bytes.
      bytes.push_back(0);
      break;
    case PListValue::Kind::Data:
      kind = kValueData;
      bytes = v->data();
      break;
    case PListValue::Kind::Integer: {
      kind = kValueNumber;
      int64_t i = v->integer();
      // The smallest fitting width is reported: 5 gives 4 bytes as kNumberSInt32, 3000000000 gives
      // 8 bytes as kNumberSInt64.
      if (i >= INT32_MIN && i <= INT32_MAX) {
        int32_t i32 = static_cast<int32_t>(i);
        bytes.resize(4);
        std::memcpy(bytes.data(), &i32, 4);
      } else {
        number = kNumberSInt64;
        bytes.resize(8);
        std::memcpy(bytes.data(), &i, 8);
      }
      break;
    }
    case PListValue::Kind::Real: {
      kind = kValueNumber;
      number = kNumberFloat64;
      double d = v->real();
      bytes.resize(8);
      std::memcpy(bytes.data(), &d, 8);
      break;
    }
    // Other kinds still succeed, as kValueOther with a size of 0.
    default:
      break;
  }
  if (type) *type = kind;
  if (numberType) *numberType = number;
  // On input *size is the buffer's capacity, on output the size needed. A buffer that is too small
  // gets nothing, yet the call returns true, so callers must compare sizes: with "abc" and a
  // capacity of 2, *size becomes 4 and data is untouched.
  if (size) {
    if (data && *size >= bytes.size() && !bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
    *size = static_cast<DWORD>(bytes.size());
  }
  Release();
  return true;
}

// The default covers a missing section or key and a number that is no 32-bit integer, such as 2.5.
// A value of another kind, such as a string, gives 0 instead.
int CMacPreferences::GetInt(const char* section, const char* key, int defaultValue) {
  if (!FindDictionary(section)) return defaultValue;
  const PListValue* v = GetObject(key);
  if (!v) {
    Release();
    return defaultValue;
  }
  if (!IsNumber(*v)) {
    Release();
    return 0;
  }
  int value = 0;
  bool ok = ReadInt32(*v, value);
  Release();
  return ok ? value : defaultValue;
}

CString CMacPreferences::GetString(const char* section, const char* key,
                                   const char* defaultValue) {
  if (!FindDictionary(section)) return CString(defaultValue);
  const PListValue* v = GetObject(key);
  if (v && v->kind() == PListValue::Kind::String) {
    // Copied out before Release, which destroys the dictionary holding the text.
    CString text(v->text().data(), static_cast<int>(v->text().size()));
    Release();
    return text;
  }
  Release();
  return CString(defaultValue);
}

bool CMacPreferences::GetBinary(const char* section, const char* key, unsigned char** data,
                                unsigned* size) {
  if (!data || !size || !FindDictionary(section)) return false;
  const PListValue* v = GetObject(key);
  if (v && v->kind() == PListValue::Kind::Data) {
    const std::vector<uint8_t>& bytes = v->data();
    *size = static_cast<unsigned>(bytes.size());
    // Empty data gives a null pointer, size 0 and a false result. Otherwise the caller owns the
    // new[] buffer and must free it with delete[].
    if (bytes.empty()) {
      *data = nullptr;
    } else {
      *data = new unsigned char[bytes.size()];
      std::memcpy(*data, bytes.data(), bytes.size());
    }
    bool hasBytes = !bytes.empty();
    Release();
    return hasBytes;
  }
  Release();
  return false;
}

// Makes m_mutableDictionary ready for a change. An existing section is copied whole, because
// ApplyChanges replaces the entire section and keys left out would be lost. When no dictionary is
// found, it starts empty.
bool CMacPreferences::PrepareWorkingCopy(const char* section) {
  if (FindDictionary(section)) {
    if (!CreateMutableCopy(-1)) {
      Release();
      return false;
    }
    return true;
  }
  return CreateDictionary(0);
}

// The common path of the typed setters: prepare, change one key, write back. Release runs whether
// or not the write succeeded.
bool CMacPreferences::SetValue(const char* section, const char* key, const PListValue& value) {
  if (!PrepareWorkingCopy(section)) return false;
  bool ok = SetObject(key, value);
  if (ok) ok = ApplyChanges(section);
  Release();
  return ok;
}

bool CMacPreferences::SetInt(const char* section, const char* key, int value) {
  return SetValue(section, key, PListValue::makeInteger(value));
}

bool CMacPreferences::SetString(const char* section, const char* key, const char* value) {
  if (!value) return false;
  std::string text;
  if (!ToStoreText(value, text)) return false;
  return SetValue(section, key, PListValue::makeString(std::move(text)));
}

bool CMacPreferences::SetBinary(const char* section, const char* key, unsigned char* data,
                                unsigned size) {
  if (!data || size == 0) return false;
  return SetValue(section, key, PListValue::makeData(std::vector<uint8_t>(data, data + size)));
}

bool CMacPreferences::RemoveKey(const char* section, const char* key) {
  // A section that cannot be found has no key to remove, so this counts as success.
  if (!FindDictionary(section)) return true;
  if (!CreateMutableCopy(-1)) {
    Release();
    return false;
  }
  std::string name;
  if (key && ToStoreText(key, name)) m_mutableDictionary->remove(name);
  bool ok = ApplyChanges(section);
  Release();
  return ok;
}

bool CMacPreferences::RemoveDictionary(const char* section) {
  if (!m_hasAppId) return false;
  if (!section) section = m_section;
  std::string name;
  if (!ToStoreText(section, name)) return false;
  // Passes null where ApplyChanges passes a dictionary, so the whole section goes without being
  // loaded first.
  if (!Preferences::SetValue(name, nullptr, m_appId, m_user, m_host)) return false;
  return Preferences::Synchronize(m_appId, m_user, m_host);
}

// Changes only the working copy; nothing reaches the store until ApplyChanges.
bool CMacPreferences::SetObject(const char* key, const PListValue& value) {
  if (!key || !m_mutableDictionary || !m_mutableDictionary->isDictionary()) return false;
  std::string name;
  if (!ToStoreText(key, name)) return false;
  m_mutableDictionary->set(name, value);
  return true;
}

bool CMacPreferences::CreateDictionary(long capacity) {
  // The capacity is only checked for being negative; the new dictionary starts empty whatever its
  // value.
  if (capacity < 0) return false;
  delete m_mutableDictionary;
  m_mutableDictionary = new PListValue(PListValue::makeDictionary());
  return true;
}

bool CMacPreferences::CreateMutableCopy(long) {
  // The capacity is only a hint; the copy holds every key of the section.
  if (!m_dictionary || !m_dictionary->isDictionary()) return false;
  delete m_mutableDictionary;
  // A separate copy, so edits leave m_dictionary as it was read.
  m_mutableDictionary = new PListValue(*m_dictionary);
  return true;
}

// Writes the working copy, or the dictionary as read when there is none, under the section's name.
// Success needs both the store's acceptance and the synchronisation. The dictionaries stay loaded,
// so releasing them is left to the caller.
bool CMacPreferences::ApplyChanges(const char* section) {
  if (!section) section = m_section;
  if (!section || !m_hasAppId) return false;
  const PListValue* dict = m_mutableDictionary ? m_mutableDictionary : m_dictionary;
  if (!dict) return false;
  std::string name;
  if (!ToStoreText(section, name)) return false;
  if (!Preferences::SetValue(name, dict, m_appId, m_user, m_host)) return false;
  return Preferences::Synchronize(m_appId, m_user, m_host);
}
