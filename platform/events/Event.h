// Events of the platform's event model: a class and a kind (four-character
// codes), a time stamp in seconds since start-up, attribute bits and typed
// parameters addressed by name. Events are reference counted: the poster, the
// queue and the handlers each hold a reference while they use one. The count
// is atomic so that an event built on one thread may be posted to another.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/events/FourCC.h"
#include "platform/graphics/Geometry.h"

namespace plat {

class EventTarget;

// Result codes of the event model.
enum : int32_t {
  kNoErr = 0,
  kParamErr = -50,
  kUserCanceledErr = -128,
  kEventInternalErr = -9868,
  kEventParameterNotFoundErr = -9870,
  kEventNotHandledErr = -9874,
  kEventLoopTimedOutErr = -9875,
  kEventLoopQuitErr = -9876,
  kWindowRegionCodeInvalidErr = -30593,
};

// Event classes.
constexpr FourCC kEventClassCommand = fourCC("cmds");
constexpr FourCC kEventClassKeyboard = fourCC("keyb");
constexpr FourCC kEventClassMouse = fourCC("mous");
constexpr FourCC kEventClassWindow = fourCC("wind");
constexpr FourCC kEventClassControl = fourCC("cntl");
constexpr FourCC kEventClassApplication = fourCC("appl");
constexpr FourCC kEventClassMenu = fourCC("menu");
constexpr FourCC kEventClassTextField = fourCC("txfd");
constexpr FourCC kEventClassComboBox = fourCC("hicb");

// Kinds used by the platform itself (the classes above).
enum : uint32_t {
  kEventCommandProcess = 1,
  kEventRawKeyDown = 1,
  kEventRawKeyRepeat = 2,
  kEventRawKeyUp = 3,
  kEventRawKeyModifiersChanged = 4,
  kEventMouseDown = 1,
  kEventMouseUp = 2,
  kEventMouseMoved = 5,
  kEventMouseDragged = 6,
  kEventMouseWheelMoved = 10,
  kEventAppActivated = 1,
  kEventAppDeactivated = 2,
  kEventWindowActivated = 5,
  kEventWindowDeactivated = 6,
  kEventWindowShowing = 22,
  kEventWindowHiding = 23,
  kEventWindowBoundsChanging = 26,
  kEventWindowBoundsChanged = 27,
  kEventWindowClose = 72,
  kEventWindowClosed = 73,
  kEventWindowCollapsing = 86,
  kEventWindowExpanding = 87,
  kEventControlDraw = 4,
  kEventControlSetFocusPart = 7,
  kEventControlTrackingAreaEntered = 23,
  kEventControlTrackingAreaExited = 24,
  kEventControlValueFieldChanged = 151,
  kEventControlBoundsChanged = 154,
  kEventControlDispose = 1001,
  // Kinds that the framework's message maps register for, sent by controls,
  // menus and window parts as they come.
  kEventWindowGetClickActivation = 7,
  kEventWindowCursorChange = 40,
  kEventWindowZoom = 75,
  kEventWindowHandleActivate = 91,
  kEventWindowHitTest = 1003,
  kEventControlClick = 13,
  kEventControlSetData = 103,
  kEventMenuOpening = 4,
  kEventMenuClosed = 5,
  kEventMenuMeasureItemWidth = 100,
  kEventMenuMeasureItemHeight = 101,
  kEventMenuDrawItemContent = 103,
  kEventTextAccepted = 1,
  kEventTextShouldChangeInRange = 2,
  kEventTextDidChange = 3,
  kEventComboBoxListItemSelected = 1,
};

// Attribute bits of an event.
enum : uint32_t { kEventAttributeNone = 0, kEventAttributeUserEvent = 1 };

// Parameter names.
constexpr FourCC kEventParamDirectObject = fourCC("----");
constexpr FourCC kEventParamKeyCode = fourCC("kcod");
constexpr FourCC kEventParamKeyMacCharCodes = fourCC("kchr");
constexpr FourCC kEventParamKeyModifiers = fourCC("kmod");
constexpr FourCC kEventParamMouseLocation = fourCC("mloc");
constexpr FourCC kEventParamWindowMouseLocation = fourCC("wmou");
constexpr FourCC kEventParamMouseButton = fourCC("mbtn");
constexpr FourCC kEventParamClickCount = fourCC("ccnt");
constexpr FourCC kEventParamMouseWheelAxis = fourCC("mwax");
constexpr FourCC kEventParamMouseWheelDelta = fourCC("mwdl");
constexpr FourCC kEventParamMouseChord = fourCC("chor");
constexpr FourCC kEventParamWindowRef = fourCC("wind");
constexpr FourCC kEventParamControlRef = fourCC("ctrl");
constexpr FourCC kEventParamDrawingContext = fourCC("cntx");
constexpr FourCC kEventParamAttributes = fourCC("attr");
constexpr FourCC kEventParamCurrentBounds = fourCC("crct");
constexpr FourCC kEventParamPreviousBounds = fourCC("prct");
constexpr FourCC kEventParamControlPart = fourCC("cprt");
constexpr FourCC kEventParamWindowPartCode = fourCC("wpar");
constexpr FourCC kEventParamComboBoxListSelectedItemIndex = fourCC("cbli");

// Parameter types.
constexpr FourCC typeUInt32 = fourCC("magn");
constexpr FourCC typeSInt32 = fourCC("long");
constexpr FourCC typeUInt16 = fourCC("ushr");
constexpr FourCC typeSInt16 = fourCC("shor");
constexpr FourCC typeChar = fourCC("TEXT");
constexpr FourCC typeBoolean = fourCC("bool");
constexpr FourCC typeHICommand = fourCC("hcmd");
constexpr FourCC typeHIPoint = fourCC("hipt");
constexpr FourCC typeHIRect = fourCC("hirc");
constexpr FourCC typeWindowRef = fourCC("wind");
constexpr FourCC typeViewRef = fourCC("ctrl");
constexpr FourCC typeDrawingContext = fourCC("cntx");
constexpr FourCC typeMouseButton = fourCC("mbtn");
constexpr FourCC typeMouseWheelAxis = fourCC("mwax");
constexpr FourCC typePointer = fourCC("ptr ");
constexpr FourCC typeWindowPartCode = fourCC("wpar");
constexpr FourCC typeCFIndex = fourCC("cfix");  // a list index, 64 bits signed

// Modifier bits (kEventParamKeyModifiers).
enum : uint32_t {
  kCmdKey = 0x0100,
  kShiftKey = 0x0200,
  kAlphaLock = 0x0400,
  kOptionKey = 0x0800,
  kControlKey = 0x1000,
};

// Mouse buttons and wheel axes.
enum : uint16_t { kMouseButtonPrimary = 1, kMouseButtonSecondary = 2, kMouseButtonTertiary = 3 };
enum : uint16_t { kMouseWheelAxisX = 0, kMouseWheelAxisY = 1 };

// Bounds-change attribute bits.
enum : uint32_t { kBoundsChangeUserDrag = 1, kBoundsChangeSizeChanged = 4, kBoundsChangeOriginChanged = 8 };

// Command record carried by command events (typeHICommand). The command is
// a four-character code or a small number; menu fields name the menu item
// that produced it, when a menu did.
struct HICommand {
  uint32_t attributes = 0;
  uint32_t commandID = 0;
  void* menu = nullptr;
  uint16_t menuItemIndex = 0;
};
enum : uint32_t { kHICommandFromMenu = 1 };
constexpr uint32_t kHICommandQuit = fourCC("quit");
constexpr uint32_t kHICommandPreferences = fourCC("pref");

class Event {
 public:
  enum Priority { kPriorityLow = 0, kPriorityStandard = 1, kPriorityHigh = 2 };

  // A new event with one reference held by the caller.
  static Event* create(FourCC eventClass, uint32_t kind, double time, uint32_t attributes = 0);
  // A copy of the event (class, kind, time, attributes, parameters) with
  // one reference; when kind is non-zero the copy gets that kind.
  Event* copy() const;

  Event* retain();
  void release();

  FourCC eventClass() const { return m_class; }
  uint32_t kind() const { return m_kind; }
  double time() const { return m_time; }
  void setTime(double t) { m_time = t; }
  uint32_t attributes() const { return m_attributes; }
  void setKind(uint32_t kind) { m_kind = kind; }

  // Stores a parameter (replacing one of the same name).
  bool setParameter(FourCC name, FourCC type, const void* data, size_t size);
  // Reads a parameter of exactly this type into out. The stored size must
  // be no larger than size; actualSize receives it. kEventParameterNotFoundErr
  // when absent or of another type.
  int32_t getParameter(FourCC name, FourCC type, void* out, size_t size,
                       size_t* actualSize = nullptr) const;
  bool hasParameter(FourCC name) const;
  // The type of a parameter, 0 when absent.
  FourCC parameterType(FourCC name) const;
  bool removeParameter(FourCC name);

  template <class T>
  bool set(FourCC name, FourCC type, const T& value) {
    return setParameter(name, type, &value, sizeof(T));
  }
  template <class T>
  bool get(FourCC name, FourCC type, T& value) const {
    size_t actual = 0;
    return getParameter(name, type, &value, sizeof(T), &actual) == kNoErr && actual == sizeof(T);
  }

  // The target a posted event is delivered to (the application target when
  // none is set). The event holds a reference to it.
  void setPostTarget(EventTarget* target);
  EventTarget* postTarget() const { return m_postTarget; }

 private:
  struct Param {
    FourCC name;
    FourCC type;
    std::vector<uint8_t> data;
  };
  Event(FourCC eventClass, uint32_t kind, double time, uint32_t attributes);
  ~Event();

  std::atomic<int> m_refs{1};
  FourCC m_class;
  uint32_t m_kind;
  double m_time;
  uint32_t m_attributes;
  std::vector<Param> m_params;
  EventTarget* m_postTarget = nullptr;
};

// Seconds since the process started, by the event model's clock.
double currentEventTime();

}  // namespace plat
