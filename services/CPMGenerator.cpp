/*
 * Builds a property set step by step, with each call working on what the earlier ones made
 * current. The order is SetPM, then a page, a group, an item and finally that item's control
 * descriptions; a hidden set goes straight from SetPM to its items. Objects are created first and
 * then offered to their container, and one that is refused is deleted here and null is returned.
 * Calls that lack the manager, page or item they need do nothing, so set-up code need not test
 * every result.
 */
#include "services/CPMGenerator.h"

#include "services/CPropertiesGroup.h"
#include "services/CPropertiesManager.h"
#include "services/CPropertiesPage.h"
#include "services/CPropertyItem.h"
#include "services/SWndDescr.h"

CPMGenerator::CPMGenerator()
    : m_manager(nullptr), m_page(nullptr), m_nextPage(0), m_group(nullptr), m_nextGroup(0),
      m_item(nullptr) {}

void CPMGenerator::SetPM(CPropertiesManager* manager) {
  // The counters restart along with the pointers, so each set numbers its own pages and groups
  // from 0. The previous set is only let go of, not deleted.
  m_manager = manager;
  m_page = nullptr;
  m_nextPage = 0;
  m_group = nullptr;
  m_nextGroup = 0;
  m_item = nullptr;
}

CPropertiesPage* CPMGenerator::AddPage(CPropertiesPage* page) {
  // The number is used up even when the page is refused, and the earlier page then stays current.
  if (!m_manager->AddPage(m_nextPage++, page)) {
    delete page;
    return nullptr;
  }
  m_page = page;
  // Without this, items made before the new page's first group would still join the last group of
  // the page before.
  m_group = nullptr;
  return page;
}

CPropertiesPage* CPMGenerator::CreatePage(UINT nameId) {
  if (!m_manager) return nullptr;
  return AddPage(new CPropertiesPage(m_manager, nameId));
}

CPropertiesPage* CPMGenerator::CreatePage(const CString& name) {
  if (!m_manager) return nullptr;
  return AddPage(new CPropertiesPage(m_manager, name));
}

CPropertiesGroup* CPMGenerator::AddGroup(CPropertiesGroup* group) {
  // The counter is not reset by a new page: if page 0 has groups 0 and 1, the first group of page
  // 1 is number 2.
  if (!m_page->AddGroup(m_nextGroup++, group)) {
    delete group;
    return nullptr;
  }
  m_group = group;
  return group;
}

CPropertiesGroup* CPMGenerator::CreateGroup(UINT nameId, const CRect& rect) {
  if (!m_page) return nullptr;
  return AddGroup(new CPropertiesGroup(m_page, nameId, rect));
}

CPropertiesGroup* CPMGenerator::CreateGroup(const CString& name, const CRect& rect) {
  if (!m_page) return nullptr;
  return AddGroup(new CPropertiesGroup(m_page, name, rect));
}

CPropertyItem* CPMGenerator::AddItem(CPropertyItem* item) {
  // The manager decides first, and the group lists the item only after it was accepted, so a
  // refused item can be deleted without leaving a pointer in the group.
  if (!m_manager->AddItem(item->GetID(), item)) {
    // Identifiers are unique within a set: the first item stays.
    delete item;
    // With no current item, the descriptions that follow a refused duplicate are dropped instead
    // of being attached to the item made before it.
    m_item = nullptr;
    return nullptr;
  }
  if (m_group) m_group->AddItem(item->GetID(), item);
  m_item = item;
  return item;
}

namespace {

// A new item of one kind whose value comes from the profile (fromRegistry) or
// is the default; extra arguments go to the kind's profile read.
template <class Item, class Value, class... Extra>
Item* MakeValuedItem(CPropertiesGroup* group, UINT id, bool fromRegistry, const Value& defaultValue,
                     Extra... extra) {
  // The group may be null here, as it is for items of a set without pages.
  auto* item = new Item(group, id);
  using Stored = decltype(item->m_value);
  if (fromRegistry)
    item->SetValueFromRegistry(defaultValue, false, extra...);
  else
    item->m_value = static_cast<Stored>(defaultValue);
  // The default is recorded in both cases, so it stays known when the profile supplied a different
  // value. The cast allows the default's type to differ from the type the item stores.
  item->m_default = static_cast<Stored>(defaultValue);
  return item;
}

}  // namespace

CPropertyItem* CPMGenerator::CreateItem_bool(UINT id, bool fromRegistry, bool defaultValue) {
  if (!m_manager) return nullptr;
  return AddItem(MakeValuedItem<CPropertyItem_bool>(m_group, id, fromRegistry, defaultValue));
}

CPropertyItem* CPMGenerator::CreateItem_int(UINT id, bool fromRegistry, int defaultValue) {
  if (!m_manager) return nullptr;
  return AddItem(MakeValuedItem<CPropertyItem_int>(m_group, id, fromRegistry, defaultValue));
}

CPropertyItem* CPMGenerator::CreateItem_double(UINT id, bool fromRegistry, double defaultValue) {
  if (!m_manager) return nullptr;
  return AddItem(MakeValuedItem<CPropertyItem_double>(m_group, id, fromRegistry, defaultValue));
}

CPropertyItem* CPMGenerator::CreateItem_string(UINT id, bool fromRegistry,
                                               const CString& defaultValue,
                                               bool emptyMeansDefault) {
  if (!m_manager) return nullptr;
  return AddItem(MakeValuedItem<CPropertyItem_string>(m_group, id, fromRegistry, defaultValue,
                                                      emptyMeansDefault));
}

CPropertyItem* CPMGenerator::CreateItem_font(UINT id, bool fromRegistry,
                                             const tagLOGFONTA& defaultValue) {
  if (!m_manager) return nullptr;
  return AddItem(MakeValuedItem<CPropertyItem_font>(m_group, id, fromRegistry, defaultValue));
}

CPropertyItem* CPMGenerator::CreateItem_filepath(UINT id, bool fromRegistry,
                                                 const CString& defaultValue) {
  if (!m_manager) return nullptr;
  return AddItem(
      MakeValuedItem<CPropertyItem_filepath>(m_group, id, fromRegistry, defaultValue, false));
}

CPropertyItem* CPMGenerator::CreateItem_dword(UINT id, bool fromRegistry, DWORD defaultValue) {
  if (!m_manager) return nullptr;
  return AddItem(MakeValuedItem<CPropertyItem_dword>(m_group, id, fromRegistry, defaultValue));
}

CPropertyItem* CPMGenerator::CreateItem_command(UINT id, UINT commandId) {
  if (!m_manager) return nullptr;
  // A command item has no stored value or default to set up, so it bypasses MakeValuedItem and
  // records just the command.
  auto* item = new CPropertyItem_command(m_group, id);
  item->m_commandId = commandId;
  return AddItem(item);
}

void CPMGenerator::PutItemToRegistry() {
  // This reaches only the item made last, so it has to be called before the next CreateItem call.
  if (m_item) m_item->PutValueToRegistry();
}

namespace {
CString LoadedText(UINT id) {
  CString text;
  // Identifier 0 means no text and is never looked up in the string table.
  if (id != 0) text.LoadString(id);
  return text;
}
// Fills in what all control kinds share; the caller adds the rest and hands the description to the
// current item.
SWndDescr* Described(UINT kind, const CRect& rect) {
  auto* d = new SWndDescr;
  d->kind = kind;
  d->rect = rect;
  return d;
}
}  // namespace

void CPMGenerator::ItemStatic(const CString& text, const CRect& rect, UINT link, UINT colourMode, DWORD colour) {
  // Tested before the description is allocated, so a call without an item leaves nothing behind.
  // The other Item functions do the same.
  if (!m_item) return;
  SWndDescr* d = Described(WND_STATIC, rect);
  d->texts.push_back(text);
  d->colourMode = colourMode;
  d->colour = colour;
  m_item->AddDescription(d, link);
}
void CPMGenerator::ItemStatic(UINT textId, const CRect& rect, UINT link, UINT colourMode, DWORD colour) {
  ItemStatic(LoadedText(textId), rect, link, colourMode, colour);
}

void CPMGenerator::ItemButton(const CString& text, const CRect& rect, UINT link) {
  if (!m_item) return;
  SWndDescr* d = Described(WND_BUTTON, rect);
  d->texts.push_back(text);
  m_item->AddDescription(d, link);
}
void CPMGenerator::ItemButton(UINT textId, const CRect& rect, UINT link) { ItemButton(LoadedText(textId), rect, link); }

void CPMGenerator::ItemCheck(const CString& text, const CRect& rect, UINT link) {
  if (!m_item) return;
  SWndDescr* d = Described(WND_CHECK, rect);
  d->texts.push_back(text);
  m_item->AddDescription(d, link);
}
void CPMGenerator::ItemCheck(UINT textId, const CRect& rect, UINT link) { ItemCheck(LoadedText(textId), rect, link); }

void CPMGenerator::ItemRadio(const CString& text, const CRect& rect, UINT link, int index) {
  if (!m_item) return;
  SWndDescr* d = Described(WND_RADIO, rect);
  d->texts.push_back(text);
  // Several radio buttons can describe one item, and the index tells them apart.
  d->radioIndex = index;
  m_item->AddDescription(d, link);
}
void CPMGenerator::ItemRadio(UINT textId, const CRect& rect, UINT link, int index) {
  ItemRadio(LoadedText(textId), rect, link, index);
}

void CPMGenerator::ItemCombo(const std::list<CString>* entries, const CRect& rect, UINT link, bool sorted) {
  if (!m_item) return;
  SWndDescr* d = Described(WND_COMBO, rect);
  // For a combo box the texts are its entries, where other controls keep a single label. A null
  // list leaves it empty.
  if (entries) d->texts = *entries;
  d->sorted = sorted;
  m_item->AddDescription(d, link);
}
void CPMGenerator::ItemCombo(const std::list<UINT>* entryIds, const CRect& rect, UINT link, bool) {
  std::list<CString> entries;
  if (entryIds)
    for (UINT id : *entryIds) entries.push_back(LoadedText(id));
  // Sorting is forced off whatever the caller passed, so the entries keep the order of their
  // identifiers: the third identifier is always the third entry.
  ItemCombo(&entries, rect, link, false);
}

void CPMGenerator::ItemEdit(const CRect& rect, UINT link, UINT companion, int minimum, int maximum,
                            const RECT* companionRect, const CString& companionText) {
  if (!m_item) return;
  SWndDescr* d = Described(WND_EDIT, rect);
  d->companionKind = companion;
  d->minimum = minimum;
  d->maximum = maximum;
  // Text and rectangle go together here: without a rectangle the text is dropped, even if the
  // identifier form has already loaded it.
  if (companionRect) {
    d->companionRect = CRect(*companionRect);
    d->texts.push_back(companionText);
  }
  m_item->AddDescription(d, link);
}
void CPMGenerator::ItemEdit(const CRect& rect, UINT link, UINT companion, int minimum, int maximum,
                            const RECT* companionRect, UINT companionTextId) {
  ItemEdit(rect, link, companion, minimum, maximum, companionRect, LoadedText(companionTextId));
}

void CPMGenerator::ItemSlider(const CRect& rect, int minimum, int maximum, UINT link, UINT companion,
                              const RECT* companionRect, const char* companionFormat) {
  if (!m_item) return;
  SWndDescr* d = Described(WND_SLIDER, rect);
  d->companionKind = companion;
  d->minimum = minimum;
  d->maximum = maximum;
  if (companionRect) d->companionRect = CRect(*companionRect);
  // Unlike the edit field's text, the format is kept even without a companion rectangle. The null
  // test is needed because the format is a plain character pointer.
  if (companionFormat) d->texts.push_back(CString(companionFormat));
  m_item->AddDescription(d, link);
}
