// CMacPreferences: one preferences domain seen as Win32-style sections of
// keys.
//
// A domain is "com." + company + "." + application. Each section is one value
// of the domain: a dictionary from key names to integers (signed 32-bit),
// texts or byte blocks. Reads copy the section's dictionary; every write puts
// the whole section back into the platform's preferences store at once. An
// object lives for one profile or registry call (or one open registry key)
// and keeps no dictionary between calls.
#pragma once

#include "framework/foundation/CString.h"
#include "framework/foundation/WinTypes.h"
#include "platform/prefs/Preferences.h"

class CMacPreferences {
 public:
  // The kind of a stored value, as QueryValue reports it.
  enum ValueType { kValueNone = 0, kValueNumber, kValueString, kValueData, kValueOther };
  // The representation of a number, as QueryValue reports it.
  enum NumberType { kNumberSInt32 = 3, kNumberSInt64 = 4, kNumberFloat64 = 6 };

  CMacPreferences(const char* company, const char* application, const char* section,
                  plat::PrefUser user = plat::PrefUser::Current,
                  plat::PrefHost host = plat::PrefHost::Any);
  ~CMacPreferences();

  CMacPreferences(const CMacPreferences&) = delete;
  CMacPreferences& operator=(const CMacPreferences&) = delete;

  // "com." + company + "." + application.
  static CString MakeDomain(const char* company, const char* application);

  // The domain as the store sees it (UTF-8); empty when it could not be made.
  const std::string& GetDomain() const { return m_appId; }
  bool HasDomain() const { return m_hasAppId; }
  const char* GetSection() const { return m_section; }
  plat::PrefUser GetUser() const { return m_user; }
  plat::PrefHost GetHost() const { return m_host; }

  // Drops the working copy and the dictionary found last.
  void Release();

  // Reads section (the default section when null) into the found dictionary.
  bool FindDictionary(const char* section);

  // The value of key in the working copy, else in the found dictionary; null
  // when absent. Not owned by the caller.
  const plat::PListValue* GetObject(const char* key) const;

  // Looks key up in the default section. When found: *type is its kind,
  // *numberType the representation of a number, and the value's bytes (a text
  // with its terminating zero; a byte block; a number in host order, 4 or 8
  // bytes) are copied into data when data is given and *size is large enough;
  // *size becomes the number of bytes the value needs. False when the section
  // or the key is missing.
  bool QueryValue(const char* key, ValueType* type, NumberType* numberType, unsigned char* data,
                  DWORD* size);

  // Getters: the default for a missing section or key. GetInt answers 0 for
  // a value that is not a number.
  int GetInt(const char* section, const char* key, int defaultValue);
  CString GetString(const char* section, const char* key, const char* defaultValue);
  // A new array (freed by the caller with delete[]) holding a copy of the
  // stored byte block; true when the block has bytes.
  bool GetBinary(const char* section, const char* key, unsigned char** data, unsigned* size);

  // Setters: put the value into the section and store the section at once.
  bool SetInt(const char* section, const char* key, int value);
  bool SetString(const char* section, const char* key, const char* value);
  bool SetBinary(const char* section, const char* key, unsigned char* data, unsigned size);

  // Removes one key (a missing section counts as success) or a whole section.
  bool RemoveKey(const char* section, const char* key);
  bool RemoveDictionary(const char* section);

  // Lower-level steps.
  bool SetObject(const char* key, const plat::PListValue& value);
  bool CreateDictionary(long capacity);
  bool CreateMutableCopy(long capacity);
  bool ApplyChanges(const char* section);

 private:
  // Common head of the setters: the working copy to change.
  bool PrepareWorkingCopy(const char* section);
  bool SetValue(const char* section, const char* key, const plat::PListValue& value);

  std::string m_appId;
  bool m_hasAppId;
  plat::PrefUser m_user;
  plat::PrefHost m_host;
  char* m_section;                            // owned copy, or null
  plat::PListValue* m_dictionary;             // the section found last
  plat::PListValue* m_mutableDictionary;      // the working copy a write changes
};
