/*
 * Finds one registered component by walking the matches of a description, and holds at most one
 * open instance. Both ways of opening close the held instance first and the destructor closes the
 * last one, so an instance is not left open. OpenDefault leaves m_component alone, so the type and
 * name queries keep describing the component found by index.
 */
#include "playback/CMacComponent.h"

CMacComponent::CMacComponent(int index, plat::FourCC type, plat::FourCC subtype, plat::FourCC manufacturer,
                             uint32_t flagsMask, uint32_t flags) {
  plat::ComponentDescription d;
  FillDescription(d, type, subtype, manufacturer, flagsMask, flags);
  plat::Component c = nullptr;
  // Each search resumes after the previous match, so index 2 takes three calls. A null result must
  // end the loop, because passing null again would restart from the first match.
  for (int i = 0; i <= index; ++i) {
    c = plat::FindNextComponent(c, d);
    if (!c) break;
  }
  // A negative index wraps nothing.
  m_component = index >= 0 ? c : nullptr;
}

CMacComponent::~CMacComponent() { Close(); }

void CMacComponent::FillDescription(plat::ComponentDescription& d, plat::FourCC type, plat::FourCC subtype,
                                    plat::FourCC manufacturer, uint32_t flagsMask, uint32_t flags) {
  d.type = type;
  d.subType = subtype;
  d.manufacturer = manufacturer;
  d.flags = flags;
  d.flagsMask = flagsMask;
}

long CMacComponent::Count(plat::FourCC type, plat::FourCC subtype, plat::FourCC manufacturer, uint32_t flagsMask,
                          uint32_t flags) {
  plat::ComponentDescription d;
  FillDescription(d, type, subtype, manufacturer, flagsMask, flags);
  return plat::CountComponents(d);
}

plat::ComponentInstance CMacComponent::OpenDefault(plat::FourCC type, plat::FourCC subtype) {
  Close();
  m_instance = plat::OpenDefaultComponent(type, subtype);
  return m_instance;
}

plat::ComponentInstance CMacComponent::Open() {
  Close();
  m_instance = plat::OpenComponent(m_component);
  return m_instance;
}

void CMacComponent::Close() {
  // Makes repeated calls harmless, which Open, OpenDefault and the destructor rely on.
  if (!m_instance) return;
  plat::CloseComponent(m_instance);
  m_instance = nullptr;
}

namespace {
plat::ComponentDescription describe(plat::Component c) {
  plat::ComponentDescription d;
  plat::GetComponentInfo(c, &d, nullptr);
  return d;
}
}  // namespace

plat::FourCC CMacComponent::GetType() const { return describe(m_component).type; }
plat::FourCC CMacComponent::GetSubType() const { return describe(m_component).subType; }
plat::FourCC CMacComponent::GetManufacturer() const { return describe(m_component).manufacturer; }

std::string CMacComponent::GetName() const {
  std::string name;
  // A failed lookup gives an empty name.
  return plat::GetComponentInfo(m_component, nullptr, &name) ? name : std::string();
}
