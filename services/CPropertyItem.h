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

#include <cstdint>
#include <list>

#include "framework/foundation/CString.h"
#include "framework/foundation/WinFont.h"
#include "framework/foundation/WinTypes.h"

class CDC;
class CDialog;
class CFont;
class CPropertiesGroup;
class CQVFLoader;
class CWnd;
struct SWndDescr;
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

  // The control descriptions, in the order made; the item owns them.
  // Adding a bound description sets the primary control kind and the
  // description's control identifier; see SWndDescr.h for the rules.
  void AddDescription(SWndDescr* description, UINT link);
  const std::list<SWndDescr*>& GetDescriptions() const { return m_descriptions; }
  // The kind of the control that exchanges the working value; 0 when none.
  UINT GetPrimaryKind() const { return m_primaryKind; }

  // The dialog's controls of this item, made from the descriptions at the
  // item origin (x, y) of its group, hidden until their page is shown.
  void CreateDialogItem(CDialog* dialog, int x, int y, CFont* font);
  void DestroyDialogItem();
  void ShowDialogItem(int showCode);
  const std::list<CWnd*>& GetControls() const { return m_controls; }
  bool HasWindowID(UINT id) const;
  // The position of the radio button with that identifier among the item's
  // radio buttons (0 when none); the first checked one (the number of radio
  // buttons when none is); checking one clears the others.
  int GetRadioPos(UINT id) const;
  int GetCheckedRadio() const;
  void CheckRadio(int position);

 protected:
  CPropertiesGroup* m_group;  // the dialog group showing the item, or null
  UINT m_id;
  UINT m_type;
  UINT m_primaryKind = 0;
  std::list<SWndDescr*> m_descriptions;  // owned
  std::list<CWnd*> m_controls;           // owned while a dialog is open
};

// The value, the dialog's working copy and the default of one item kind, and
// the exchange between the value and the working copy. Value-initialised
// (zero, or empty) until the item is set up.
template <typename TValue, typename TWorking = TValue>
class CValuedPropertyItem : public CPropertyItem {
 public:
  using CPropertyItem::CPropertyItem;
  // true: working value -> value; false: value -> working value.
  void UpdateValue(bool toValue) override {
    if (toValue)
      m_value = static_cast<TValue>(m_workingValue);
    else
      m_workingValue = m_value;
  }
  void RestoreDefault() override { m_workingValue = m_default; }

  TValue m_value{};
  TWorking m_workingValue{};
  TValue m_default{};
};

class CPropertyItem_bool : public CValuedPropertyItem<BYTE, int> {
 public:
  CPropertyItem_bool(CPropertiesGroup* group, UINT id);
  void PutValueToRegistry() override;
  void UpdateValue(bool toValue) override;
  void RestoreFromRegistry(bool toWorking) override;
  void Load(CQVFLoader& loader) override;
  void Save(CQVFSaver& saver) override;
  void SetValueFromRegistry(bool defaultValue, bool toWorking);
};

class CPropertyItem_int : public CValuedPropertyItem<int> {
 public:
  CPropertyItem_int(CPropertiesGroup* group, UINT id);
  void PutValueToRegistry() override;
  void RestoreFromRegistry(bool toWorking) override;
  // A value read from a file outside the item's range is held at its
  // nearest end.
  void Load(CQVFLoader& loader) override;
  void Save(CQVFSaver& saver) override;
  void SetValueFromRegistry(int defaultValue, bool toWorking);
  // The values a file may bring in (any int unless set).
  void SetRange(int low, int high) {
    m_low = low;
    m_high = high;
  }

 private:
  int m_low = INT32_MIN;
  int m_high = INT32_MAX;
};

// A number with two decimals: the profile and the file keep value x 100,
// rounded to the nearest integer. Negative numbers cannot be kept.
class CPropertyItem_double : public CValuedPropertyItem<double> {
 public:
  CPropertyItem_double(CPropertiesGroup* group, UINT id);
  void PutValueToRegistry() override;
  void RestoreFromRegistry(bool toWorking) override;
  void Load(CQVFLoader& loader) override;
  void Save(CQVFSaver& saver) override;
  void SetValueFromRegistry(double defaultValue, bool toWorking);

  // value x 100 rounded to the nearest integer, as stored.
  static int ToHundredths(double value);
};

class CPropertyItem_string : public CValuedPropertyItem<CString> {
 public:
  CPropertyItem_string(CPropertiesGroup* group, UINT id);
  void PutValueToRegistry() override;
  void RestoreFromRegistry(bool toWorking) override;
  void Load(CQVFLoader& loader) override;
  void Save(CQVFSaver& saver) override;
  // With emptyMeansDefault, an empty stored text also gives the default.
  void SetValueFromRegistry(CString defaultValue, bool toWorking, bool emptyMeansDefault);
};

// A file path: a text item that the dialog shows with a browse button.
class CPropertyItem_filepath : public CPropertyItem_string {
 public:
  CPropertyItem_filepath(CPropertiesGroup* group, UINT id);
};

class CPropertyItem_font : public CValuedPropertyItem<tagLOGFONTA> {
 public:
  CPropertyItem_font(CPropertiesGroup* group, UINT id);
  void PutValueToRegistry() override;
  void RestoreFromRegistry(bool toWorking) override;
  void Load(CQVFLoader& loader) override;
  void Save(CQVFSaver& saver) override;
  void SetValueFromRegistry(const tagLOGFONTA& defaultValue, bool toWorking);
  void SetValue(const tagLOGFONTA& value) { m_value = value; }
  void SetDefault(const tagLOGFONTA& value) { m_default = value; }
};

// Colours (0x00BBGGRR), key codes and flag words.
class CPropertyItem_dword : public CValuedPropertyItem<DWORD> {
 public:
  CPropertyItem_dword(CPropertiesGroup* group, UINT id);
  void PutValueToRegistry() override;
  void RestoreFromRegistry(bool toWorking) override;
  void Load(CQVFLoader& loader) override;
  void Save(CQVFSaver& saver) override;
  void SetValueFromRegistry(DWORD defaultValue, bool toWorking);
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
