// Apple events of the application: the quit and open-documents requests.
// A handler is installed per (class, id) pair; sending an event calls it
// synchronously. Open-documents events carry a list of file paths. The
// desktop's file paths reach the program at start as one open-documents
// event posted after start-up; quit requests come from the Quit command,
// from the window manager closing a window that quits on close, and from
// SIGINT and SIGTERM.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/events/FourCC.h"

namespace plat {

constexpr FourCC kCoreEventClass = fourCC("aevt");
constexpr FourCC kAEQuitApplication = fourCC("quit");
constexpr FourCC kAEOpenDocuments = fourCC("odoc");

enum : int32_t {
  kErrAEDescNotFound = -1701,
  kErrAEEventNotHandled = -1708,
  kErrAEIllegalIndex = -1719,
  kPathTooLongErr = -2110,
};

class AppleEvent {
 public:
  AppleEvent(FourCC eventClass, FourCC eventID) : m_class(eventClass), m_id(eventID) {}
  AppleEvent(FourCC eventClass, FourCC eventID, std::vector<std::string> paths)
      : m_class(eventClass), m_id(eventID), m_hasList(true), m_paths(std::move(paths)) {}

  FourCC eventClass() const { return m_class; }
  FourCC eventID() const { return m_id; }

  // The direct object as a list of files: kErrAEDescNotFound when the event
  // has none.
  int32_t countItems(long* count) const;
  // Item index (from 1) as a zero-terminated path of at most size bytes
  // (terminator included): kErrAEIllegalIndex outside the list,
  // kPathTooLongErr when it does not fit.
  int32_t getNthPath(long index, char* buffer, size_t size) const;
  // Item index (from 1) as a path of any length: kErrAEIllegalIndex outside
  // the list.
  int32_t getNthPath(long index, std::string* path) const;

 private:
  FourCC m_class;
  FourCC m_id;
  bool m_hasList = false;
  std::vector<std::string> m_paths;
};

using AppleEventHandler = int32_t (*)(const AppleEvent& event, AppleEvent* reply, intptr_t refcon);

// Replaces any handler of the pair. False for a null handler.
bool installAppleEventHandler(FourCC eventClass, FourCC eventID, AppleEventHandler handler, intptr_t refcon);
// False when the pair has no such handler.
bool removeAppleEventHandler(FourCC eventClass, FourCC eventID, AppleEventHandler handler);
// Calls the pair's handler and answers its result. Without a handler a quit
// request ends the application loop (kNoErr); anything else answers
// kErrAEEventNotHandled.
int32_t sendAppleEvent(const AppleEvent& event);
// Queues the event on the main thread's queue; it is sent when the loop
// delivers it.
bool postAppleEvent(const AppleEvent& event);

}  // namespace plat
