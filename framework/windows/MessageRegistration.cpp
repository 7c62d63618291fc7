/*
 * Translates a Win32 message number into what has to be installed to receive it as platform
 * events. Each table row ties one message to a handler id, the event class and kind pairs to
 * listen for with their count, an optional group of messages served by the same handler, and flags
 * for special cases. The table is constant and the functions keep no state, so lookups can come in
 * any order. The message is the key, not the event: mouse movement, for example, appears in the
 * rows of both WM_MOUSEMOVE and WM_SETCURSOR.
 */
#include "framework/windows/MessageRegistration.h"

#include <algorithm>
#include <iterator>

#include "framework/windows/PostedMessage.h"
#include "platform/events/Event.h"

namespace {

using C = CCmdTarget;
using R = MessageRegistration;
using namespace plat;

// Selection changes of the framework's own list and table controls.
constexpr FourCC kEventClassFrameworkControl = fourCC("Cntl");
// Used together with the class above by the WM_MAC_SELCHANGED row. Code that sends this event must
// use the same class and kind, or the handler will not be reached.
constexpr uint32_t kEventFrameworkControlSelChanged = fourCC("SelC");

// Messages that share one installed handler.
constexpr UINT kKeyDownGroup[] = {WM_KEYDOWN, WM_CHAR, 0};
// The platform has one mouse-down event for all buttons and for single and double clicks, so all
// five rows name the same handler and event. The closing 0 marks the end, because a row stores
// only a pointer to the group and no length. A message added here also needs its own row to be
// found by lookup.
constexpr UINT kButtonDownGroup[] = {WM_LBUTTONDBLCLK, WM_LBUTTONDOWN, WM_RBUTTONDBLCLK, WM_RBUTTONDOWN,
                                     WM_MBUTTONDOWN, 0};
// All three rows listen for the same mouse-up event, so the handler, not the registration, has to
// tell the buttons apart.
constexpr UINT kButtonUpGroup[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP, 0};
// WM_DRAWITEM belongs to the group although its own row names no group and registers nothing.
// Looking up WM_PAINT or WM_ERASEBKGND thus leads to a group containing it, while looking up
// WM_DRAWITEM itself gives null.
constexpr UINT kPaintGroup[] = {WM_PAINT, WM_ERASEBKGND, WM_DRAWITEM, 0};
// One bounds event covers both a new size and a new position. Both rows list the control and the
// window variant, so the same handler serves views and windows.
constexpr UINT kBoundsGroup[] = {WM_SIZE, WM_MOVE, 0};
// The counterpart for a change still in progress. Its rows list a window event only, with no
// control variant.
constexpr UINT kBoundsChangingGroup[] = {WM_SIZING, WM_MOVING, 0};

// One row per message that arrives as an event.
constexpr MessageRegistration kRegistrations[] = {
    {WM_COMMAND, C::kOnWinCommand, {{{kEventClassCommand, kEventCommandProcess}}}, 1, nullptr,
     R::kControlCodesElsewhere},
    {WM_NOTIFY, C::kOnWinCommand, {{{kEventClassCommand, kEventCommandProcess}}}, 1, nullptr, R::kNotifyCode},
    {WM_KEYDOWN, C::kOnKeyDownProcess,
     {{{kEventClassKeyboard, kEventRawKeyDown}, {kEventClassKeyboard, kEventRawKeyRepeat},
       {kEventClassKeyboard, kEventRawKeyModifiersChanged}}},
     3, kKeyDownGroup, 0},
    {WM_CHAR, C::kOnKeyDownProcess,
     {{{kEventClassKeyboard, kEventRawKeyDown}, {kEventClassKeyboard, kEventRawKeyRepeat},
       {kEventClassKeyboard, kEventRawKeyModifiersChanged}}},
     3, kKeyDownGroup, 0},
    {WM_KEYUP, C::kOnKeyUpProcess,
     {{{kEventClassKeyboard, kEventRawKeyUp}, {kEventClassKeyboard, kEventRawKeyModifiersChanged}}}, 2, nullptr, 0},
    {WM_LBUTTONDOWN, C::kOnMouseButtonDownProcess, {{{kEventClassMouse, kEventMouseDown}}}, 1, kButtonDownGroup, 0},
    {WM_LBUTTONDBLCLK, C::kOnMouseButtonDownProcess, {{{kEventClassMouse, kEventMouseDown}}}, 1, kButtonDownGroup, 0},
    {WM_RBUTTONDOWN, C::kOnMouseButtonDownProcess, {{{kEventClassMouse, kEventMouseDown}}}, 1, kButtonDownGroup, 0},
    {WM_RBUTTONDBLCLK, C::kOnMouseButtonDownProcess, {{{kEventClassMouse, kEventMouseDown}}}, 1, kButtonDownGroup, 0},
    {WM_MBUTTONDOWN, C::kOnMouseButtonDownProcess, {{{kEventClassMouse, kEventMouseDown}}}, 1, kButtonDownGroup, 0},
    {WM_LBUTTONUP, C::kOnMouseButtonUpProcess, {{{kEventClassMouse, kEventMouseUp}}}, 1, kButtonUpGroup, 0},
    {WM_RBUTTONUP, C::kOnMouseButtonUpProcess, {{{kEventClassMouse, kEventMouseUp}}}, 1, kButtonUpGroup, 0},
    {WM_MBUTTONUP, C::kOnMouseButtonUpProcess, {{{kEventClassMouse, kEventMouseUp}}}, 1, kButtonUpGroup, 0},
    {WM_MOUSEMOVE, C::kOnMouseMoveProcess,
     {{{kEventClassMouse, kEventMouseMoved}, {kEventClassMouse, kEventMouseDragged}}}, 2, nullptr, 0},
    {WM_MOUSEWHEEL, C::kOnMouseWheelProcess, {{{kEventClassMouse, kEventMouseWheelMoved}}}, 1, nullptr, 0},
    {WM_MOUSELEAVE, C::kOnMouseLeaveProcess, {{{kEventClassControl, kEventControlTrackingAreaExited}}}, 1, nullptr,
     R::kTracking},
    {WM_SETCURSOR, C::kOnSetCursorProcess,
     {{{kEventClassWindow, kEventWindowCursorChange}, {kEventClassMouse, kEventMouseMoved},
       {kEventClassMouse, kEventMouseDragged}, {kEventClassControl, kEventControlTrackingAreaExited}}},
     4, nullptr, R::kTracking},
    {WM_PAINT, C::kOnPaintProcess, {{{kEventClassControl, kEventControlDraw}}}, 1, kPaintGroup, 0},
    {WM_ERASEBKGND, C::kOnPaintProcess, {{{kEventClassControl, kEventControlDraw}}}, 1, kPaintGroup, 0},
    // Only owner-drawn push buttons draw through the parent; the button class
    // registers that case itself.
    {WM_DRAWITEM, C::kOnWinCommand, {}, 0, nullptr, R::kRegistersNothing},
    {WM_SIZE, C::kOnMacBoundsChanged,
     {{{kEventClassControl, kEventControlBoundsChanged}, {kEventClassWindow, kEventWindowBoundsChanged}}}, 2,
     kBoundsGroup, 0},
    {WM_MOVE, C::kOnMacBoundsChanged,
     {{{kEventClassControl, kEventControlBoundsChanged}, {kEventClassWindow, kEventWindowBoundsChanged}}}, 2,
     kBoundsGroup, 0},
    {WM_SIZING, C::kOnSizingProcess, {{{kEventClassWindow, kEventWindowBoundsChanging}}}, 1, kBoundsChangingGroup, 0},
    {WM_MOVING, C::kOnSizingProcess, {{{kEventClassWindow, kEventWindowBoundsChanging}}}, 1, kBoundsChangingGroup, 0},
    {WM_ACTIVATE, C::kOnActivateProcess,
     {{{kEventClassWindow, kEventWindowActivated}, {kEventClassWindow, kEventWindowDeactivated},
       {kEventClassWindow, kEventWindowGetClickActivation}, {kEventClassWindow, kEventWindowHandleActivate}}},
     4, nullptr, 0},
    {WM_CLOSE, C::kOnCloseProcess, {{{kEventClassWindow, kEventWindowClose}}}, 1, nullptr, 0},
    {WM_DESTROY, C::kOnDestroyProcess,
     {{{kEventClassWindow, kEventWindowClosed}, {kEventClassControl, kEventControlDispose}}}, 2, nullptr, 0},
    {WM_SHOWWINDOW, C::kOnShowWindowProcess,
     {{{kEventClassWindow, kEventWindowShowing}, {kEventClassWindow, kEventWindowHiding},
       {kEventClassWindow, kEventWindowCollapsing}, {kEventClassWindow, kEventWindowExpanding}}},
     4, nullptr, 0},
    {WM_SYSCOMMAND, C::kOnSysCommandProcess, {{{kEventClassWindow, kEventWindowZoom}}}, 1, nullptr, 0},
    {WM_NCHITTEST, C::kOnNcHitTestProcess, {{{kEventClassWindow, kEventWindowHitTest}}}, 1, nullptr, 0},
    {WM_KILLFOCUS, C::kOnSetFocusPartProcess, {{{kEventClassControl, kEventControlSetFocusPart}}}, 1, nullptr, 0},
    {WM_INITMENUPOPUP, C::kOnOpenMenuProcess,
     {{{kEventClassMenu, kEventMenuOpening}, {kEventClassMenu, kEventMenuClosed}}}, 2, nullptr, 0},
    {WM_MEASUREITEM, C::kOnMacMenuMeasureItem,
     {{{kEventClassMenu, kEventMenuMeasureItemWidth}, {kEventClassMenu, kEventMenuMeasureItemHeight}}}, 2, nullptr,
     0},
    {WM_MAC_APPACTIVATED, C::kOnMacAppActivated, {{{kEventClassApplication, kEventAppActivated}}}, 1, nullptr, 0},
    {WM_MAC_COMMANDPROCESS, C::kOnMacCommandProcess, {{{kEventClassCommand, kEventCommandProcess}}}, 1, nullptr, 0},
    {WM_MAC_CONTROLCLICK, C::kOnMacControlClick, {{{kEventClassControl, kEventControlClick}}}, 1, nullptr, 0},
    {WM_MAC_CONTROLSETDATA, C::kOnMacControlSetData, {{{kEventClassControl, kEventControlSetData}}}, 1, nullptr, 0},
    {WM_MAC_VALUEFIELDCHANGED, C::kOnMacControlValueFieldChanged,
     {{{kEventClassControl, kEventControlValueFieldChanged}}}, 1, nullptr, 0},
    {WM_MAC_COMBOITEMSELECTED, C::kOnMacHiComboBoxListItemSelected,
     {{{kEventClassComboBox, kEventComboBoxListItemSelected}}}, 1, nullptr, 0},
    {WM_MAC_MENUDRAWITEM, C::kOnMacMenuDrawItemContent, {{{kEventClassMenu, kEventMenuDrawItemContent}}}, 1, nullptr,
     0},
    {WM_MAC_TEXTDIDCHANGE, C::kOnMacTextFieldDidChange, {{{kEventClassTextField, kEventTextDidChange}}}, 1, nullptr,
     0},
    {WM_MAC_TEXTACCEPTED, C::kOnMacTextFieldAccepted, {{{kEventClassTextField, kEventTextAccepted}}}, 1, nullptr, 0},
    {WM_MAC_TEXTSHOULDCHANGE, C::kOnMacTextFieldShouldChangeInRange,
     {{{kEventClassTextField, kEventTextShouldChangeInRange}}}, 1, nullptr, 0},
    {WM_MAC_MESSAGERECEIVED, C::kOnMacQZMessageReceived, {{{kEventClassPostedMessage, kEventPostedMessage}}}, 1,
     nullptr, 0},
    {WM_MAC_SELCHANGED, C::kOnMacQZControlSelChanged,
     {{{kEventClassFrameworkControl, kEventFrameworkControlSelChanged}}}, 1, nullptr, 0},
};

}  // namespace

// Returns a pointer into the constant table, so it stays valid for the whole run and must not be
// freed. Null means there is nothing to install for this message. For WM_CHAR the result is the
// row with three keyboard events and the group it shares with WM_KEYDOWN.
const MessageRegistration* FindMessageRegistration(UINT message) {
  // The scan stops at the first match. Row order is therefore free as long as each message has a
  // single row; a second row for the same message would never be reached.
  auto row = std::find_if(std::begin(kRegistrations), std::end(kRegistrations),
                          [message](const MessageRegistration& r) { return r.message == message; });
  // The end test has to come first, since reading flags through the end iterator would go past the
  // table. A row flagged kRegistersNothing, as WM_DRAWITEM is, gives the same null as a message
  // without a row.
  if (row == std::end(kRegistrations) || (row->flags & R::kRegistersNothing)) return nullptr;
  return row;
}

// Exact matches only: 0x300 is accepted, 0x301 and 0 are not. The WM_COMMAND row carries the flag
// kControlCodesElsewhere, but the lookup above does not act on it or call this test, so a caller
// has to combine the two.
bool IsControlCodeHandledElsewhere(UINT code) { return code == 1 || code == 5 || code == 9 || code == 0x300; }
