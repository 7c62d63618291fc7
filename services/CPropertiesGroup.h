// A group of the preferences dialog: a titled box on one page that shows a
// few items. The group lists its items; the manager owns them.
#pragma once

#include <list>
#include <map>

#include "framework/foundation/CRect.h"
#include "framework/foundation/CString.h"
#include "framework/foundation/WinTypes.h"

class CDialog;
class CFont;
class CPropertiesPage;
class CPropertyItem;
class CWnd;

class CPropertiesGroup {
 public:
  CPropertiesGroup(CPropertiesPage* page, UINT nameId, const CRect& rect);
  CPropertiesGroup(CPropertiesPage* page, const CString& name, const CRect& rect);

  CPropertiesGroup(const CPropertiesGroup&) = delete;
  CPropertiesGroup& operator=(const CPropertiesGroup&) = delete;

  // Adds an item shown in the group; an identifier already present keeps its
  // first item.
  void AddItem(UINT id, CPropertyItem* item);

  // The string-table text of the name identifier.
  CString GetName() const;

  CPropertiesPage* GetPage() const { return m_page; }
  UINT GetNameId() const { return m_nameId; }
  const CString& GetNameText() const { return m_name; }
  const CRect& GetRect() const { return m_rect; }
  const std::map<UINT, CPropertyItem*>& GetItems() const { return m_items; }

  // The group box (moved by the page origin x, y) and its items' controls
  // at the group's item origin; all hidden until the page is shown.
  void CreateDialogGroup(CDialog* dialog, int x, int y, CFont* font);
  void DestroyDialogGroup();
  void ShowDialogGroup(int showCode);

 private:
  CPropertiesPage* m_page;
  CString m_name;
  UINT m_nameId;
  CRect m_rect;                            // pixels from the page's origin
  std::map<UINT, CPropertyItem*> m_items;  // not owned
  std::list<CWnd*> m_controls;             // the group box while a dialog is open
};
