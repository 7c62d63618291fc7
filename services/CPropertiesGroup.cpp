/*
 * Keeps a group's page, title, rectangle and item pointers for the preferences dialog; the title
 * is looked up in the string table at each GetName call.
 */
#include "services/CPropertiesGroup.h"

CPropertiesGroup::CPropertiesGroup(CPropertiesPage* page, UINT nameId, const CRect& rect)
    : m_page(page), m_nameId(nameId), m_rect(rect) {}

CPropertiesGroup::CPropertiesGroup(CPropertiesPage* page, const CString& name, const CRect& rect)
    : m_page(page), m_name(name), m_nameId(0), m_rect(rect) {}

void CPropertiesGroup::AddItem(UINT id, CPropertyItem* item) { m_items.emplace(id, item); }

CString CPropertiesGroup::GetName() const {
  CString name;
  name.LoadString(m_nameId);
  return name;
}
