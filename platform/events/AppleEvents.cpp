/*
 * Keeps one handler for each pair of event class and id, and delivers Apple events to it at once
 * or by way of the main event queue. Posting wraps the address of a heap copy in an ordinary
 * Event; deliverPosted, installed on the application target, takes the copy out, sends it
 * synchronously and deletes it. The handler table is shared between threads and is used under
 * g_mutex.
 */
#include "platform/events/AppleEvents.h"

#include <cstring>
#include <map>
#include <mutex>

#include "platform/events/Event.h"
#include "platform/events/EventLoop.h"
#include "platform/events/EventQueue.h"
#include "platform/events/EventTarget.h"

namespace plat {

namespace {

struct Installed {
  AppleEventHandler handler;
  intptr_t refcon;
};

std::mutex g_mutex;
// Allocated once and not destroyed, so the table stays usable while other statics are torn down at
// exit.
std::map<std::pair<FourCC, FourCC>, Installed>& handlers() {
  static auto* m = new std::map<std::pair<FourCC, FourCC>, Installed>;
  return *m;
}

// Posted Apple events travel as events of class 'aevt' whose direct object
// is the heap copy of the Apple event, sent by the application target's
// standard handling when delivered.
constexpr FourCC typeAppleEventPtr = fourCC("aevp");

int32_t deliverPosted(EventHandlerCallRef, Event* e, void*) {
  AppleEvent* ae = nullptr;
  if (!e->get(kEventParamDirectObject, typeAppleEventPtr, ae) || !ae) return kEventNotHandledErr;
  // The copy is deleted below, so its address must not stay behind in the event for a later
  // reader.
  e->removeParameter(kEventParamDirectObject);
  sendAppleEvent(*ae);
  delete ae;
  return kNoErr;
}

// The initializer of a local static runs once even with several threads posting, so the receiver
// is not installed twice.
void ensureReceiver() {
  static bool installed = [] {
    static const EventTypeSpec specs[] = {{kCoreEventClass, kAEOpenDocuments},
                                          {kCoreEventClass, kAEQuitApplication}};
    EventTarget::application()->installHandler(deliverPosted, specs, 2, nullptr);
    return true;
  }();
  (void)installed;
}

}  // namespace

int32_t AppleEvent::countItems(long* count) const {
  if (!m_hasList) return kErrAEDescNotFound;
  if (count) *count = long(m_paths.size());
  return 0;
}

// The terminator counts: a path of 4 characters needs a size of 5. Index 1 is the first path, and
// on failure the buffer is left untouched.
int32_t AppleEvent::getNthPath(long index, char* buffer, size_t size) const {
  if (!m_hasList) return kErrAEDescNotFound;
  if (index < 1 || size_t(index) > m_paths.size()) return kErrAEIllegalIndex;
  const std::string& p = m_paths[size_t(index - 1)];
  if (!buffer || p.size() + 1 > size) return kPathTooLongErr;
  std::memcpy(buffer, p.c_str(), p.size() + 1);
  return 0;
}

int32_t AppleEvent::getNthPath(long index, std::string* path) const {
  if (!m_hasList) return kErrAEDescNotFound;
  if (index < 1 || size_t(index) > m_paths.size() || path == nullptr) return kErrAEIllegalIndex;
  *path = m_paths[size_t(index - 1)];
  return 0;
}

bool installAppleEventHandler(FourCC eventClass, FourCC eventID, AppleEventHandler handler, intptr_t refcon) {
  if (!handler) return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  handlers()[{eventClass, eventID}] = Installed{handler, refcon};
  return true;
}

// The handler must match, so a caller whose handler has been replaced cannot remove its successor.
bool removeAppleEventHandler(FourCC eventClass, FourCC eventID, AppleEventHandler handler) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = handlers().find({eventClass, eventID});
  if (it == handlers().end() || it->second.handler != handler) return false;
  handlers().erase(it);
  return true;
}

int32_t sendAppleEvent(const AppleEvent& event) {
  // Copied out under the lock and called after it is released, because a handler that installs or
  // removes handlers would otherwise deadlock.
  Installed h{nullptr, 0};
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = handlers().find({event.eventClass(), event.eventID()});
    if (it != handlers().end()) h = it->second;
  }
  if (!h.handler) {
    if (event.eventClass() == kCoreEventClass && event.eventID() == kAEQuitApplication) {
      EventLoop::quitApplicationEventLoop();
      return 0;
    }
    return kErrAEEventNotHandled;
  }
  // The reply lives only for this call; the sender gets just the result code.
  AppleEvent reply(event.eventClass(), event.eventID());
  return h.handler(event, &reply, h.refcon);
}

bool postAppleEvent(const AppleEvent& event) {
  ensureReceiver();
  Event* e = Event::create(kCoreEventClass, event.eventID(), currentEventTime());
  AppleEvent* copy = new AppleEvent(event);
  // Stores the pointer itself, not the Apple event's contents. The queued event then carries the
  // copy until deliverPosted deletes it.
  e->set(kEventParamDirectObject, typeAppleEventPtr, copy);
  bool ok = EventQueue::main()->post(e, Event::kPriorityStandard);
  // An event that was not queued will not be delivered, so the copy is freed here.
  if (!ok) delete copy;
  e->release();
  return ok;
}

}  // namespace plat
