/*
 * Implements the reference-counted event and its parameters, which are kept as raw bytes in a
 * short list searched by name. Storing under an existing name replaces the entry, so a name occurs
 * once. Readers must ask for the type that was stored. The event also holds a reference to its
 * post target until it is destroyed.
 */
#include "platform/events/Event.h"

#include <cstring>

#include "platform/system/Clock.h"
#include "platform/events/EventTarget.h"

namespace plat {

Event::Event(FourCC eventClass, uint32_t kind, double time, uint32_t attributes)
    : m_class(eventClass), m_kind(kind), m_time(time), m_attributes(attributes) {}

Event::~Event() {
  if (m_postTarget) m_postTarget->release();
}

Event* Event::create(FourCC eventClass, uint32_t kind, double time, uint32_t attributes) {
  return new Event(eventClass, kind, time, attributes);
}

Event* Event::copy() const {
  Event* e = new Event(m_class, m_kind, m_time, m_attributes);
  // Copies bytes only: a parameter holding a pointer leaves both events pointing at the same
  // object.
  e->m_params = m_params;
  e->setPostTarget(m_postTarget);
  return e;
}

Event* Event::retain() {
  m_refs.fetch_add(1, std::memory_order_relaxed);
  return this;
}

void Event::release() {
  // Acquire-release ordering makes the other threads' last writes visible before the delete.
  if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

bool Event::setParameter(FourCC name, FourCC type, const void* data, size_t size) {
  if (!data && size) return false;
  std::vector<uint8_t> bytes(size);
  if (size) std::memcpy(bytes.data(), data, size);
  for (Param& p : m_params) {
    if (p.name == name) {
      p.type = type;
      p.data = std::move(bytes);
      return true;
    }
  }
  m_params.push_back(Param{name, type, std::move(bytes)});
  return true;
}

// The stored size is reported even when the buffer is too small: 8 stored bytes read into 4 give
// kParamErr with actualSize 8, and out is untouched.
int32_t Event::getParameter(FourCC name, FourCC type, void* out, size_t size,
                            size_t* actualSize) const {
  for (const Param& p : m_params) {
    if (p.name != name) continue;
    if (p.type != type) return kEventParameterNotFoundErr;
    if (actualSize) *actualSize = p.data.size();
    if (p.data.size() > size) return kParamErr;
    if (!p.data.empty()) std::memcpy(out, p.data.data(), p.data.size());
    return kNoErr;
  }
  return kEventParameterNotFoundErr;
}

// Type 0 stands for absence, so a parameter stored with type 0 would read as missing.
bool Event::hasParameter(FourCC name) const { return parameterType(name) != 0; }

FourCC Event::parameterType(FourCC name) const {
  for (const Param& p : m_params)
    if (p.name == name) return p.type;
  return 0;
}

bool Event::removeParameter(FourCC name) {
  for (auto it = m_params.begin(); it != m_params.end(); ++it) {
    if (it->name == name) {
      m_params.erase(it);
      return true;
    }
  }
  return false;
}

void Event::setPostTarget(EventTarget* target) {
  // Retained before the old one is released, so setting the same target again cannot destroy it.
  if (target) target->retain();
  if (m_postTarget) m_postTarget->release();
  m_postTarget = target;
}

double currentEventTime() { return Clock::current()->now(); }

}  // namespace plat
