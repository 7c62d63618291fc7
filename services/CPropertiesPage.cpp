/*
 * Holds a page's groups in a map ordered by number, takes ownership of a group only when its
 * insertion succeeds, and deletes the held groups with the page.
 */
#include "services/CPropertiesPage.h"

#include "services/CPropertiesGroup.h"

CPropertiesPage::CPropertiesPage(CPropertiesManager* manager, UINT nameId)
    : m_manager(manager), m_nameId(nameId) {}

CPropertiesPage::CPropertiesPage(CPropertiesManager* manager, const CString& name)
    : m_manager(manager), m_name(name), m_nameId(0) {}

CPropertiesPage::~CPropertiesPage() {
  for (auto& entry : m_groups) delete entry.second;
}

bool CPropertiesPage::AddGroup(UINT number, CPropertiesGroup* group) {
  return m_groups.emplace(number, group).second;
}

CString CPropertiesPage::GetName() const {
  CString name;
  name.LoadString(m_nameId);
  return name;
}
