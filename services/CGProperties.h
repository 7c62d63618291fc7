// g_Properties: the application's settings from everywhere.
//
// The application's start-up hands its IPropertiesOwner over before any
// setting is read. Until then (and in programs without an application
// object) the global answers as an owner with no sets: false, 0, 0.0, the
// empty text, and setters do nothing.
#pragma once

#include "services/IPropertiesOwner.h"

class CGProperties {
 public:
  CGProperties() : m_pOwner(nullptr) {}

  void SetOwner(IPropertiesOwner* owner) { m_pOwner = owner; }
  // The application's owner, or null before start-up.
  IPropertiesOwner* GetOwner() const { return m_pOwner; }

  // The application's owner, or the empty owner before start-up.
  IPropertiesOwner* operator->() const;

 private:
  IPropertiesOwner* m_pOwner;
};

extern CGProperties g_Properties;
