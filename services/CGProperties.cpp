#include "services/CGProperties.h"

CGProperties g_Properties;

IPropertiesOwner* CGProperties::operator->() const {
  if (m_pOwner) return m_pOwner;
  // Made on first use and never destroyed, so that it outlives every static
  // object that may still read a setting at exit.
  static IPropertiesOwner* empty = new IPropertiesOwner;
  return empty;
}
