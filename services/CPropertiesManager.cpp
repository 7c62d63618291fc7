/*
 * Holds the preference items and pages by identifier and gives typed access to the item values.
 * Getters and setters go through Find, which checks an item's kind before casting; the
 * SetPropertyValue setters then call Changed, which passes the value on to the registry when
 * write-through is on. Whole-set operations walk the item map and leave the work to the items.
 * Save and Load exchange the same items with a document as a list of identifiers and entries that
 * ends with identifier 0.
 */
#include "services/CPropertiesManager.h"

#include <cstring>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "services/CPropertiesPage.h"
#include "services/CPropertyItem.h"

CPropertiesManager::CPropertiesManager(bool writeThrough) : m_writeThrough(writeThrough) {}

// Items and pages must come from new, and nobody else may delete them once they are added.
// Pointers obtained from GetItem end with the manager.
CPropertiesManager::~CPropertiesManager() {
  for (auto& entry : m_pages) delete entry.second;
  for (auto& entry : m_items) delete entry.second;
}

// False means the identifier is taken: the first item stays, and the rejected one is not stored,
// so it still belongs to the caller.
bool CPropertiesManager::AddItem(UINT id, CPropertyItem* item) {
  return m_items.emplace(id, item).second;
}

bool CPropertiesManager::AddPage(UINT number, CPropertiesPage* page) {
  return m_pages.emplace(number, page).second;
}

// Uses find rather than an inserting lookup, so an unknown identifier never leaves a null entry
// for the whole-set loops to dereference.
CPropertyItem* CPropertiesManager::GetItem(UINT id) const {
  auto it = m_items.find(id);
  return it == m_items.end() ? nullptr : it->second;
}

// The kind must be the one that belongs to T, because static_cast checks nothing itself. Asking
// for an integer item as bool therefore finds nothing: the getter returns its fallback and the
// setter changes nothing.
template <class T>
T* CPropertiesManager::Find(UINT id, UINT kind) const {
  CPropertyItem* item = GetItem(id);
  if (!item || item->GetType() != kind) return nullptr;
  return static_cast<T*>(item);
}

void CPropertiesManager::Changed(CPropertyItem* item) {
  if (m_writeThrough) item->PutValueToRegistry();
}

// --- getters

bool CPropertiesManager::GetPropertyValue_bool(UINT id) const {
  auto* item = Find<CPropertyItem_bool>(id, CPropertyItem::kBool);
  return item ? item->m_value != 0 : false;
}

// A stored -1 looks the same as a missing item or one of another kind; GetItem tells them apart.
int CPropertiesManager::GetPropertyValue_int(UINT id) const {
  auto* item = Find<CPropertyItem_int>(id, CPropertyItem::kInt);
  return item ? item->m_value : -1;
}

double CPropertiesManager::GetPropertyValue_double(UINT id) const {
  auto* item = Find<CPropertyItem_double>(id, CPropertyItem::kDouble);
  return item ? item->m_value : -1.0;
}

CString CPropertiesManager::GetPropertyValue_string(UINT id) const {
  auto* item = Find<CPropertyItem_string>(id, CPropertyItem::kString);
  return item ? item->m_value : CString("error");
}

tagLOGFONTA CPropertiesManager::GetPropertyValue_font(UINT id) const {
  auto* item = Find<CPropertyItem_font>(id, CPropertyItem::kFont);
  if (item) return item->m_value;
  tagLOGFONTA zero;
  std::memset(&zero, 0, sizeof zero);
  return zero;
}

CString CPropertiesManager::GetPropertyValue_filepath(UINT id) const {
  auto* item = Find<CPropertyItem_filepath>(id, CPropertyItem::kFilepath);
  return item ? item->m_value : CString("error");
}

DWORD CPropertiesManager::GetPropertyValue_dword(UINT id) const {
  auto* item = Find<CPropertyItem_dword>(id, CPropertyItem::kDword);
  return item ? item->m_value : 0;
}

// --- setters

void CPropertiesManager::SetPropertyValue_bool(UINT id, bool value) {
  if (auto* item = Find<CPropertyItem_bool>(id, CPropertyItem::kBool)) {
    item->m_value = value ? 1 : 0;
    Changed(item);
  }
}

void CPropertiesManager::SetPropertyValue_int(UINT id, int value) {
  if (auto* item = Find<CPropertyItem_int>(id, CPropertyItem::kInt)) {
    item->m_value = value;
    Changed(item);
  }
}

void CPropertiesManager::SetPropertyValue_double(UINT id, double value) {
  if (auto* item = Find<CPropertyItem_double>(id, CPropertyItem::kDouble)) {
    item->m_value = value;
    Changed(item);
  }
}

void CPropertiesManager::SetPropertyValue_string(UINT id, const CString& value) {
  if (auto* item = Find<CPropertyItem_string>(id, CPropertyItem::kString)) {
    item->m_value = value;
    Changed(item);
  }
}

void CPropertiesManager::SetPropertyValue_font(UINT id, const tagLOGFONTA& value) {
  if (auto* item = Find<CPropertyItem_font>(id, CPropertyItem::kFont)) {
    item->m_value = value;
    Changed(item);
  }
}

void CPropertiesManager::SetPropertyValue_filepath(UINT id, const CString& value) {
  if (auto* item = Find<CPropertyItem_filepath>(id, CPropertyItem::kFilepath)) {
    item->m_value = value;
    Changed(item);
  }
}

void CPropertiesManager::SetPropertyValue_dword(UINT id, DWORD value) {
  if (auto* item = Find<CPropertyItem_dword>(id, CPropertyItem::kDword)) {
    item->m_value = value;
    Changed(item);
  }
}

void CPropertiesManager::SwitchPropertyValue_bool(UINT id) {
  if (auto* item = Find<CPropertyItem_bool>(id, CPropertyItem::kBool))
    item->m_value = item->m_value ? 0 : 1;
}

// --- whole set

void CPropertiesManager::UpdateValues(bool toValue) {
  for (auto& entry : m_items) entry.second->UpdateValue(toValue);
}

void CPropertiesManager::RestoreDefault() {
  for (auto& entry : m_items) entry.second->RestoreDefault();
}

// Reads whether or not write-through is on; m_writeThrough holds back only the writing side.
void CPropertiesManager::RestoreFromRegistry(bool toWorking) {
  for (auto& entry : m_items) entry.second->RestoreFromRegistry(toWorking);
}

void CPropertiesManager::PutItemsToRegistry() {
  if (!m_writeThrough) return;
  for (auto& entry : m_items) entry.second->PutValueToRegistry();
}

// --- document properties block

void CPropertiesManager::Save(CQVFSaver& saver) {
  for (auto& entry : m_items) {
    uint32_t id = entry.first;
    saver.AddNumber(reinterpret_cast<const char*>(&id), 4);
    entry.second->Save(saver);
  }
  uint32_t end = 0;
  saver.AddNumber(reinterpret_cast<const char*>(&end), 4);
}

namespace {

// A throw-away item that reads and drops an entry of a known kind.
CPropertyItem* MakeSkipper(unsigned char kind, UINT id) {
  switch (kind) {
    case CPropertyItem::kBool: return new CPropertyItem_bool(nullptr, id);
    case CPropertyItem::kInt: return new CPropertyItem_int(nullptr, id);
    case CPropertyItem::kDouble: return new CPropertyItem_double(nullptr, id);
    case CPropertyItem::kString: return new CPropertyItem_string(nullptr, id);
    case CPropertyItem::kFilepath: return new CPropertyItem_filepath(nullptr, id);
    case CPropertyItem::kFont: return new CPropertyItem_font(nullptr, id);
    case CPropertyItem::kDword: return new CPropertyItem_dword(nullptr, id);
    default: return nullptr;
  }
}

}  // namespace

void CPropertiesManager::Load(CQVFLoader& loader) {
  for (;;) {
    uint32_t id = 0;
    loader.GetNumber(reinterpret_cast<char*>(&id), 4);
    // A cut stream ends the block where its data ends.
    if (id == 0 || loader.HasReadPastEnd()) return;
    // Items absent from the document are not touched and keep their current values.
    if (CPropertyItem* item = GetItem(id)) {
      item->Load(loader);
      continue;
    }
    // Look at the kind byte without taking it.
    unsigned int position = loader.GetPosition();
    unsigned char kind = 0;
    loader.GetNumber(reinterpret_cast<char*>(&kind), 1);
    // Goes back one byte so that the skipper's Load starts at the kind byte, just as a known
    // item's Load does above. The skipper never enters m_items, so a later Save does not write the
    // dropped entry.
    loader.SetPosition(position);
    if (CPropertyItem* skipper = MakeSkipper(kind, id)) {
      skipper->Load(loader);
      delete skipper;
    }
    // Otherwise nothing more is taken: the next identifier starts with this
    // byte.
  }
}
