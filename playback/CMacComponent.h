// A component of the platform's static registry (platform/audio/Components)
// and its open instance: found by index among the components matching a
// description, opened, closed when the wrapper goes.
#pragma once

#include <string>

#include "platform/audio/Components.h"

class CMacComponent {
 public:
  CMacComponent() = default;
  // Wraps an open instance (no component).
  explicit CMacComponent(plat::ComponentInstance instance) : m_instance(instance) {}
  // The (index + 1)-th component matching the description; not opened.
  CMacComponent(int index, plat::FourCC type, plat::FourCC subtype, plat::FourCC manufacturer, uint32_t flagsMask,
                uint32_t flags);
  ~CMacComponent();
  CMacComponent(const CMacComponent&) = delete;
  CMacComponent& operator=(const CMacComponent&) = delete;

  static void FillDescription(plat::ComponentDescription& description, plat::FourCC type, plat::FourCC subtype,
                              plat::FourCC manufacturer, uint32_t flagsMask, uint32_t flags);
  static long Count(plat::FourCC type, plat::FourCC subtype, plat::FourCC manufacturer, uint32_t flagsMask,
                    uint32_t flags);

  // Opens the first component of that type and subtype (0: any) into the
  // instance; returns the instance (null on failure).
  plat::ComponentInstance OpenDefault(plat::FourCC type, plat::FourCC subtype);
  plat::ComponentInstance Open();
  void Close();

  plat::FourCC GetType() const;
  plat::FourCC GetSubType() const;
  plat::FourCC GetManufacturer() const;
  std::string GetName() const;

  plat::Component GetComponent() const { return m_component; }
  plat::ComponentInstance GetInstance() const { return m_instance; }

 protected:
  plat::Component m_component = nullptr;
  plat::ComponentInstance m_instance = nullptr;
};
