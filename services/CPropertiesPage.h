// A page of the preferences dialog: a named list of groups, which it owns.
#pragma once

#include <map>

#include "framework/foundation/CString.h"
#include "framework/foundation/WinTypes.h"

class CDialog;
class CFont;
class CPropertiesGroup;
class CPropertiesManager;

class CPropertiesPage {
 public:
  CPropertiesPage(CPropertiesManager* manager, UINT nameId);
  CPropertiesPage(CPropertiesManager* manager, const CString& name);
  ~CPropertiesPage();

  CPropertiesPage(const CPropertiesPage&) = delete;
  CPropertiesPage& operator=(const CPropertiesPage&) = delete;

  // Adds a group under its number and takes ownership; a number already
  // present keeps its first group and the result is false (the caller keeps
  // the rejected group).
  bool AddGroup(UINT number, CPropertiesGroup* group);

  // The string-table text of the name identifier.
  CString GetName() const;

  CPropertiesManager* GetManager() const { return m_manager; }
  UINT GetNameId() const { return m_nameId; }
  const CString& GetNameText() const { return m_name; }
  const std::map<UINT, CPropertiesGroup*>& GetGroups() const { return m_groups; }

  // The dialog controls of every group (see CPropertiesGroup).
  void CreateDialogPage(CDialog* dialog, int x, int y, CFont* font);
  void DestroyDialogPage();
  void ShowDialogPage(int showCode);

 private:
  CPropertiesManager* m_manager;
  CString m_name;  // set only by the text form
  UINT m_nameId;
  std::map<UINT, CPropertiesGroup*> m_groups;  // owned, by group number
};
