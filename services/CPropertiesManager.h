// CPropertiesManager: one set of property items keyed by identifier, with
// the pages and groups that arrange the visible ones in the preferences
// dialog.
//
// A write-through manager (the application's) writes an item to the profile
// whenever a typed setter changes it. A document's managers are not
// write-through; their items travel in the score file's document properties
// block (Save, Load).
#pragma once

#include <map>

#include "framework/foundation/CString.h"
#include "framework/foundation/WinFont.h"
#include "framework/foundation/WinTypes.h"

class CDialog;
class CFont;
class CListBox;
class CPropertiesPage;
class CWnd;
class CPropertyItem;
class CQVFLoader;
class CQVFSaver;

class CPropertiesManager {
 public:
  explicit CPropertiesManager(bool writeThrough);
  // Deletes every page (with its groups), then every item.
  ~CPropertiesManager();

  CPropertiesManager(const CPropertiesManager&) = delete;
  CPropertiesManager& operator=(const CPropertiesManager&) = delete;

  // Insert into the maps and take ownership. A key already present keeps its
  // first entry: the result is false and the caller keeps the rejected one.
  bool AddItem(UINT id, CPropertyItem* item);
  bool AddPage(UINT number, CPropertiesPage* page);

  // The item of an identifier, or null.
  CPropertyItem* GetItem(UINT id) const;

  // Typed getters: the item's value when an item of that identifier and
  // kind exists; otherwise false, -1, -1.0, "error", an all-zero font
  // record, "error" and 0.
  bool GetPropertyValue_bool(UINT id) const;
  int GetPropertyValue_int(UINT id) const;
  double GetPropertyValue_double(UINT id) const;
  CString GetPropertyValue_string(UINT id) const;
  tagLOGFONTA GetPropertyValue_font(UINT id) const;
  CString GetPropertyValue_filepath(UINT id) const;
  DWORD GetPropertyValue_dword(UINT id) const;

  // Typed setters: set the value of an item of that identifier and kind
  // (and write it to the profile when write-through); otherwise nothing.
  void SetPropertyValue_bool(UINT id, bool value);
  void SetPropertyValue_int(UINT id, int value);
  void SetPropertyValue_double(UINT id, double value);
  void SetPropertyValue_string(UINT id, const CString& value);
  void SetPropertyValue_font(UINT id, const tagLOGFONTA& value);
  void SetPropertyValue_filepath(UINT id, const CString& value);
  void SetPropertyValue_dword(UINT id, DWORD value);

  // Inverts a bool item's value without writing the profile.
  void SwitchPropertyValue_bool(UINT id);

  // The item operations of the same name on every item, in ascending
  // identifier order.
  void UpdateValues(bool toValue);
  void RestoreDefault();
  void RestoreFromRegistry(bool toWorking);
  // When write-through: every item writes itself to the profile.
  void PutItemsToRegistry();

  void SetDialogCaption(const CString& caption) { m_caption = caption; }
  const CString& GetDialogCaption() const { return m_caption; }
  bool IsWriteThrough() const { return m_writeThrough; }

  // The document properties block: per item its identifier (4 bytes) and
  // its own form, in ascending identifier order, then identifier 0.
  void Save(CQVFSaver& saver);
  // Reads a block written by Save. Items the manager lacks are skipped when
  // their kind is known; identifiers the block lacks keep their values. The
  // block ends at identifier 0 or at the end of the stream.
  void Load(CQVFLoader& loader);

  const std::map<UINT, CPropertiesPage*>& GetPages() const { return m_pages; }

  // The preferences dialog over this set: working values from the values,
  // the caption, run modally. Command items send their commands to
  // commandTarget (the main window when null); with revertToProfile the
  // Default button restores the profile after the defaults; pageNameId
  // (above 0) chooses the first page shown by its name. IDOK or IDCANCEL.
  INT_PTR DialogDoModal(CWnd* commandTarget, bool revertToProfile, int pageNameId);

  // The controls of every page at the page origin (x, y); destroyed again;
  // the page numbered index shown and every other hidden; the page names
  // appended to a list in page order.
  void CreateDialogPages(CDialog* dialog, int x, int y, CFont* font);
  void DestroyDialogPages();
  void ShowDialogPage(int index);
  void FillPagesList(CListBox* list);
  const std::map<UINT, CPropertyItem*>& GetItems() const { return m_items; }

 private:
  template <class T>
  T* Find(UINT id, UINT kind) const;
  void Changed(CPropertyItem* item);

  bool m_writeThrough;
  CString m_caption;
  std::map<UINT, CPropertiesPage*> m_pages;  // owned, by page number
  std::map<UINT, CPropertyItem*> m_items;    // owned, by identifier
};
