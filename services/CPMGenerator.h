// CPMGenerator: the builder through which an owner's set-up code fills a
// properties manager with pages, groups and items.
//
// Pages are numbered 0, 1, 2 ... in creation order, and groups likewise
// across the whole set, so that every page lists its groups in the order
// they were made. An item belongs to the current group (none for a hidden
// set, which has no pages).
#pragma once

#include <list>

#include "framework/foundation/CRect.h"
#include "framework/foundation/CString.h"
#include "framework/foundation/WinFont.h"
#include "framework/foundation/WinTypes.h"

class CPropertiesGroup;
class CPropertiesManager;
class CPropertiesPage;
class CPropertyItem;

class CPMGenerator {
 public:
  CPMGenerator();

  // Makes manager the set being built and clears the current page, group,
  // item and both counters.
  void SetPM(CPropertiesManager* manager);
  CPropertiesManager* GetPM() const { return m_manager; }

  // A new page (named by a string-table identifier, or by a text), added
  // under the next page number; it becomes the current page.
  CPropertiesPage* CreatePage(UINT nameId);
  CPropertiesPage* CreatePage(const CString& name);
  // A new group on the current page under the next group number; it becomes
  // the current group. Null without a current page.
  CPropertiesGroup* CreateGroup(UINT nameId, const CRect& rect);
  CPropertiesGroup* CreateGroup(const CString& name, const CRect& rect);

  // A new item in the current group and the manager; it becomes the current
  // item. With fromRegistry the value is read from the profile (the default
  // when there is no entry), otherwise it is the default. Null when the
  // manager already has an item of that identifier (the first one stays).
  CPropertyItem* CreateItem_bool(UINT id, bool fromRegistry, bool defaultValue);
  CPropertyItem* CreateItem_int(UINT id, bool fromRegistry, int defaultValue);
  CPropertyItem* CreateItem_double(UINT id, bool fromRegistry, double defaultValue);
  CPropertyItem* CreateItem_string(UINT id, bool fromRegistry, const CString& defaultValue,
                                   bool emptyMeansDefault);
  CPropertyItem* CreateItem_font(UINT id, bool fromRegistry, const tagLOGFONTA& defaultValue);
  CPropertyItem* CreateItem_filepath(UINT id, bool fromRegistry, const CString& defaultValue);
  CPropertyItem* CreateItem_dword(UINT id, bool fromRegistry, DWORD defaultValue);
  CPropertyItem* CreateItem_command(UINT id, UINT commandId);

  // The current item writes itself to the profile.
  void PutItemToRegistry();

  // Control descriptions of the current item (nothing without one). Texts
  // given by identifier are loaded now (0: empty). link: PROPERTY_LINK_*.
  void ItemStatic(const CString& text, const CRect& rect, UINT link, UINT colourMode, DWORD colour);
  void ItemStatic(UINT textId, const CRect& rect, UINT link, UINT colourMode, DWORD colour);
  void ItemButton(const CString& text, const CRect& rect, UINT link);
  void ItemButton(UINT textId, const CRect& rect, UINT link);
  void ItemCheck(const CString& text, const CRect& rect, UINT link);
  void ItemCheck(UINT textId, const CRect& rect, UINT link);
  void ItemRadio(const CString& text, const CRect& rect, UINT link, int index);
  void ItemRadio(UINT textId, const CRect& rect, UINT link, int index);
  void ItemCombo(const std::list<CString>* entries, const CRect& rect, UINT link, bool sorted);
  // The identifier form never sorts.
  void ItemCombo(const std::list<UINT>* entryIds, const CRect& rect, UINT link, bool sorted);
  // The companion rectangle and text are kept only with a companion
  // rectangle.
  void ItemEdit(const CRect& rect, UINT link, UINT companion, int minimum, int maximum,
                const RECT* companionRect, const CString& companionText);
  void ItemEdit(const CRect& rect, UINT link, UINT companion, int minimum, int maximum,
                const RECT* companionRect, UINT companionTextId);
  void ItemSlider(const CRect& rect, int minimum, int maximum, UINT link, UINT companion,
                  const RECT* companionRect, const char* companionFormat);

  CPropertiesPage* GetCurrentPage() const { return m_page; }
  CPropertiesGroup* GetCurrentGroup() const { return m_group; }
  CPropertyItem* GetCurrentItem() const { return m_item; }

 private:
  CPropertiesPage* AddPage(CPropertiesPage* page);
  CPropertiesGroup* AddGroup(CPropertiesGroup* group);
  CPropertyItem* AddItem(CPropertyItem* item);

  CPropertiesManager* m_manager;
  CPropertiesPage* m_page;
  UINT m_nextPage;
  CPropertiesGroup* m_group;
  UINT m_nextGroup;
  CPropertyItem* m_item;
};
