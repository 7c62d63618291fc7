// Property items: the typed settings of the preferences framework.
//
// An item has an identifier, a kind, a value, a working value and a default.
// The value is what the rest of the system reads and changes through its
// owner (IPropertiesOwner). The working value belongs to the preferences
// dialog: it is filled from the value before the dialog opens, exchanged with
// the dialog's controls, and copied back on OK or Apply. The default is fixed
// when the item is made.
//
// Items persist in two forms: an entry of the application's profile in
// section "Settings", named by the identifier in lower-case hexadecimal, and
// an entry of a score file's document properties block (written and read
// through the native stream, big-endian).
#pragma once

#include "framework/foundation/CString.h"
#include "framework/foundation/WinFont.h"
#include "framework/foundation/WinTypes.h"

class CPropertiesGroup;
class CQVFLoader;
class CQVFSaver;

// The profile section of every item.
#define PROPERTY_PROFILE_SECTION "Settings"

class CPropertyItem {
 public:
  // Kind codes; only the low byte reaches a file.
  enum {
    kUnknown = 'u',
    kBool = 'b',
    kInt = 'i',
    kDouble = 'd',
    kString = 's',
    kFilepath = 'p',
    kFont = 'f',
    kDword = '2',
    kCommand = 'c',
  };

  CPropertyItem(CPropertiesGroup* group, UINT id);
  virtual ~CPropertyItem();

  CPropertyItem(const CPropertyItem&) = delete;
  CPropertyItem& operator=(const CPropertyItem&) = delete;

  UINT GetType() const { return m_type; }
  UINT GetID() const { return m_id; }
  CPropertiesGroup* GetGroup() const { return m_group; }

  // Writes the value (never the working value) to the profile.
  virtual void PutValueToRegistry() = 0;
  // true: working value -> value; false: value -> working value.
  virtual void UpdateValue(bool toValue) = 0;
  // The default into the working value.
  virtual void RestoreDefault() = 0;
  // The profile entry (or the default when there is none) into the working
  // value (toWorking) or the value.
  virtual void RestoreFromRegistry(bool toWorking) = 0;
  // The file form: one kind byte, then the value.
  virtual void Load(CQVFLoader& loader);
  virtual void Save(CQVFSaver& saver);

  // The name of an identifier's profile entry: "%x".
  static CString ProfileEntryName(UINT id);

 protected:
  CPropertiesGroup* m_group;  // the dialog group showing the item, or null
  UINT m_id;
  UINT m_type;
};

class CPropertyItem_bool : public CPropertyItem {
 public:
  CPropertyItem_bool(CPropertiesGroup* group, UINT id);
  void PutValueToRegistry() override;
  void UpdateValue(bool toValue) override;
  void RestoreDefault() override;
  void RestoreFromRegistry(bool toWorking) override;
  void Load(CQVFLoader& loader) override;
  void Save(CQVFSaver& saver) override;
  void SetValueFromRegistry(bool defaultValue, bool toWorking);

  BYTE m_value;         // 0 or 1
  int m_workingValue;   // 0 or 1, exchanged with a check box
  BYTE m_default;
};

class CPropertyItem_int : public CPropertyItem {
 public:
  CPropertyItem_int(CPropertiesGroup* group, UINT id);
  void PutValueToRegistry() override;
  void UpdateValue(bool toValue) override;
  void RestoreDefault() override;
  void RestoreFromRegistry(bool toWorking) override;
  void Load(CQVFLoader& loader) override;
  void Save(CQVFSaver& saver) override;
  void SetValueFromRegistry(int defaultValue, bool toWorking);

  int m_value;
  int m_workingValue;
  int m_default;
};

// A number with two decimals: the profile and the file keep value x 100,
// rounded to the nearest integer. Negative numbers cannot be kept.
class CPropertyItem_double : public CPropertyItem {
 public:
  CPropertyItem_double(CPropertiesGroup* group, UINT id);
  void PutValueToRegistry() override;
  void UpdateValue(bool toValue) override;
  void RestoreDefault() override;
  void RestoreFromRegistry(bool toWorking) override;
  void Load(CQVFLoader& loader) override;
  void Save(CQVFSaver& saver) override;
  void SetValueFromRegistry(double defaultValue, bool toWorking);

  // value x 100 rounded to the nearest integer, as stored.
  static int ToHundredths(double value);

  double m_value;
  double m_workingValue;
  double m_default;
};

class CPropertyItem_string : public CPropertyItem {
 public:
  CPropertyItem_string(CPropertiesGroup* group, UINT id);
  void PutValueToRegistry() override;
  void UpdateValue(bool toValue) override;
  void RestoreDefault() override;
  void RestoreFromRegistry(bool toWorking) override;
  void Load(CQVFLoader& loader) override;
  void Save(CQVFSaver& saver) override;
  // With emptyMeansDefault, an empty stored text also gives the default.
  void SetValueFromRegistry(CString defaultValue, bool toWorking, bool emptyMeansDefault);

  CString m_value;
  CString m_workingValue;
  CString m_default;
};

// A file path: a text item that the dialog shows with a browse button.
class CPropertyItem_filepath : public CPropertyItem_string {
 public:
  CPropertyItem_filepath(CPropertiesGroup* group, UINT id);
};

class CPropertyItem_font : public CPropertyItem {
 public:
  CPropertyItem_font(CPropertiesGroup* group, UINT id);
  void PutValueToRegistry() override;
  void UpdateValue(bool toValue) override;
  void RestoreDefault() override;
  void RestoreFromRegistry(bool toWorking) override;
  void Load(CQVFLoader& loader) override;
  void Save(CQVFSaver& saver) override;
  void SetValueFromRegistry(const tagLOGFONTA& defaultValue, bool toWorking);
  void SetValue(const tagLOGFONTA& value) { m_value = value; }
  void SetDefault(const tagLOGFONTA& value) { m_default = value; }

  tagLOGFONTA m_value;
  tagLOGFONTA m_workingValue;
  tagLOGFONTA m_default;
};

// Colours (0x00BBGGRR), key codes and flag words.
class CPropertyItem_dword : public CPropertyItem {
 public:
  CPropertyItem_dword(CPropertiesGroup* group, UINT id);
  void PutValueToRegistry() override;
  void UpdateValue(bool toValue) override;
  void RestoreDefault() override;
  void RestoreFromRegistry(bool toWorking) override;
  void Load(CQVFLoader& loader) override;
  void Save(CQVFSaver& saver) override;
  void SetValueFromRegistry(DWORD defaultValue, bool toWorking);

  DWORD m_value;
  DWORD m_workingValue;
  DWORD m_default;
};

// A button of the preferences dialog that sends a command: no value, no
// profile entry, nothing in a file.
class CPropertyItem_command : public CPropertyItem {
 public:
  CPropertyItem_command(CPropertiesGroup* group, UINT id);
  void PutValueToRegistry() override {}
  void UpdateValue(bool) override {}
  void RestoreDefault() override {}
  void RestoreFromRegistry(bool) override {}

  UINT m_commandId;  // sent as WM_COMMAND
};
