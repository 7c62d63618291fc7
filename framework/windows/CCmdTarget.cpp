#include "framework/windows/CCmdTarget.h"

#include <cmath>

#include "framework/windows/CCmdUI.h"
#include "framework/windows/CWinApp.h"
#include "framework/windows/CWnd.h"
#include "platform/windows/Keys.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

CWnd* CCmdTarget::m_pMac_MouseLocker = nullptr;
int CCmdTarget::sm_keyRepeatCount = 0;
UINT CCmdTarget::sm_keyModifiers = 0;
bool CCmdTarget::sm_SecondaryClickForced = false;

namespace {

std::deque<CCmdTarget::EventHandlerData>& handlerStack() {
  static std::deque<CCmdTarget::EventHandlerData> stack;
  return stack;
}

CCmdTarget::EventHandlerFunc g_functions[CCmdTarget::kMacWinEventCount];

constexpr plat::FourCC kEventClassPostedMessage = plat::fourCC("Msg ");
constexpr uint32_t kEventPostedMessage = plat::fourCC("MsgR");

}  // namespace

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

CCmdTarget::CCmdTarget() = default;

CCmdTarget::~CCmdTarget() { CCmdTarget::RemoveHandlers(); }

void CCmdTarget::InstallHandlers() {}

void CCmdTarget::BeginWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(1);
}

void CCmdTarget::EndWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(-1);
}

BOOL CCmdTarget::IsUsingTextInput() const { return FALSE; }

void CCmdTarget::OnCommandProcess(UINT) { SetHandlerResult(false); }

CCmdTarget::EventHandlerFunc CCmdTarget::HandlerFunction(MacWinEventId id) {
  return id >= 0 && id < kMacWinEventCount ? g_functions[id] : nullptr;
}

void CCmdTarget::SetHandlerFunction(MacWinEventId id, EventHandlerFunc fn) {
  if (id >= 0 && id < kMacWinEventCount) g_functions[id] = fn;
}

// ---- Command dispatch ------------------------------------------------------

BOOL _AfxDispatchCmdMsg(CCmdTarget* pTarget, UINT nID, int nCode, AFX_PMSG pfn, void* pExtra, UINT_PTR nSig,
                        AFX_CMDHANDLERINFO* pHandlerInfo) {
  (void)nCode;
  if (pHandlerInfo) {
    pHandlerInfo->pTarget = pTarget;
    pHandlerInfo->pmf = pfn;
    return TRUE;
  }
  if (!pTarget || !pfn) return FALSE;
  BOOL result = TRUE;
  bool refreshCursor = false;
  switch (nSig) {
    case AfxSig_v_v:
      (pTarget->*pfn)();
      break;
    case AfxSigCmd_v:
      (pTarget->*pfn)();
      refreshCursor = true;
      break;
    case AfxSigCmd_b:
      result = (pTarget->*AfxMemberCast<BOOL (CCmdTarget::*)()>(pfn))();
      refreshCursor = true;
      break;
    case AfxSigCmd_RANGE:
      (pTarget->*AfxMemberCast<void (CCmdTarget::*)(UINT)>(pfn))(nID);
      refreshCursor = true;
      break;
    case AfxSigCmd_EX:
      result = (pTarget->*AfxMemberCast<BOOL (CCmdTarget::*)(UINT)>(pfn))(nID);
      refreshCursor = true;
      break;
    case AfxSigNotify_v:
    case AfxSigNotify_b:
    case AfxSigNotify_RANGE:
    case AfxSigNotify_EX: {
      AFX_NOTIFY* notify = static_cast<AFX_NOTIFY*>(pExtra);
      NMHDR* hdr = notify ? notify->pNMHDR : nullptr;
      LRESULT* res = notify ? notify->pResult : nullptr;
      if (nSig == AfxSigNotify_v)
        (pTarget->*AfxMemberCast<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(pfn))(hdr, res);
      else if (nSig == AfxSigNotify_b)
        result = (pTarget->*AfxMemberCast<BOOL (CCmdTarget::*)(NMHDR*, LRESULT*)>(pfn))(hdr, res);
      else if (nSig == AfxSigNotify_RANGE)
        (pTarget->*AfxMemberCast<void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(pfn))(nID, hdr, res);
      else
        result = (pTarget->*AfxMemberCast<BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(pfn))(nID, hdr, res);
      break;
    }
    case AfxSigCmdUI:
    case AfxSigCmdUI_RANGE: {
      CCmdUI* ui = static_cast<CCmdUI*>(pExtra);
      if (!ui) return TRUE;
      if (nSig == AfxSigCmdUI)
        (pTarget->*AfxMemberCast<void (CCmdTarget::*)(CCmdUI*)>(pfn))(ui);
      else
        (pTarget->*AfxMemberCast<void (CCmdTarget::*)(CCmdUI*, UINT)>(pfn))(ui, nID);
      result = !ui->m_bContinueRouting;
      ui->m_bContinueRouting = FALSE;
      break;
    }
    case AfxSigCmd_v_pv:
      (pTarget->*AfxMemberCast<void (CCmdTarget::*)(void*)>(pfn))(pExtra);
      refreshCursor = true;
      break;
    case AfxSigCmd_b_pv:
      result = (pTarget->*AfxMemberCast<BOOL (CCmdTarget::*)(void*)>(pfn))(pExtra);
      refreshCursor = true;
      break;
    default:
      return FALSE;
  }
  // Let the cursor show the state the command left.
  if (refreshCursor && nID != 0xE102 && nID != 0x51FF && pTarget->IsKindOf(RUNTIME_CLASS(CWnd)) &&
      CWnd::GetCapture() == nullptr) {
    CWnd* wnd = static_cast<CWnd*>(pTarget);
    wnd->OnSetCursor(wnd, HTCLIENT, 0);
  }
  return result;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  UINT nMsg = 0;
  UINT code = UINT(nCode);
  if (code != CN_UPDATE_COMMAND_UI) {
    nMsg = HIWORD(code);
    code = LOWORD(code);
  }
  if (nMsg == 0) nMsg = WM_COMMAND;
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pBaseMap) {
    const AFX_MSGMAP_ENTRY* e = AfxFindMessageEntry(map->lpEntries, nMsg, code, nID);
    if (e) return _AfxDispatchCmdMsg(this, nID, int(code), e->pfn, pExtra, e->nSig, pHandlerInfo);
  }
  return FALSE;
}

BOOL CCmdTarget::ProcessCommand(const MSG* pMsg) {
  if (!pMsg || pMsg->message != WM_COMMAND) return FALSE;
  UINT code = HIWORD(pMsg->wParam), id = LOWORD(pMsg->wParam);
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pBaseMap) {
    const AFX_MSGMAP_ENTRY* e = AfxFindMessageEntry(map->lpEntries, WM_COMMAND, code, id);
    if (!e) continue;
    if (IsKindOf(RUNTIME_CLASS(CWnd))) {
      CWnd* wnd = static_cast<CWnd*>(this);
      AfxCallWndProc(wnd, wnd->m_hWnd, pMsg->message, pMsg->wParam, pMsg->lParam);
    } else if (e->pfn) {
      _AfxDispatchCmdMsg(this, id, int(code), e->pfn, nullptr, e->nSig, nullptr);
    } else {
      return FALSE;
    }
    return TRUE;
  }
  return FALSE;
}

// ---- Per-event bookkeeping -------------------------------------------------

bool CCmdTarget::PrepareHandlerData(plat::EventHandlerCallRef callRef, plat::Event* event) {
  handlerStack().push_back(EventHandlerData{callRef, event, plat::kEventNotHandledErr});
  return true;
}

int32_t CCmdTarget::ReleaseHandlerData() {
  auto& s = handlerStack();
  if (s.empty()) return plat::kEventNotHandledErr;
  int32_t r = s.back().result;
  s.pop_back();
  return r;
}

void CCmdTarget::SetHandlerResult(bool handled) {
  auto& s = handlerStack();
  if (!s.empty()) s.back().result = handled ? plat::kNoErr : plat::kEventNotHandledErr;
}

bool CCmdTarget::GetHandlerResult() {
  auto& s = handlerStack();
  return !s.empty() && s.back().result == plat::kNoErr;
}

plat::Event* CCmdTarget::GetCurrentEvent() {
  auto& s = handlerStack();
  return s.empty() ? nullptr : s.back().event;
}

double CCmdTarget::GetLastEventTime() {
  plat::Event* e = GetCurrentEvent();
  return e ? e->time() : 0.0;
}

int32_t CCmdTarget::CallNextEventHandler() {
  auto& s = handlerStack();
  if (s.empty() || !s.back().callRef || !s.back().event) return plat::kEventInternalErr;
  return plat::callNextEventHandler(s.back().callRef, s.back().event);
}

// ---- Registration ----------------------------------------------------------

namespace {

struct Registration {
  CCmdTarget::MacWinEventId id;
  std::vector<plat::EventTypeSpec> specs;
  std::vector<UINT> related;  // the messages sharing the handler, the entry's own first
  bool none = false;
  bool notifyData = false;
  bool tracking = false;
};

using plat::fourCC;
const plat::FourCC kCmds = plat::kEventClassCommand, kKeyb = plat::kEventClassKeyboard,
                   kMous = plat::kEventClassMouse, kWind = plat::kEventClassWindow,
                   kCntl = plat::kEventClassControl, kMenu = plat::kEventClassMenu,
                   kAppl = plat::kEventClassApplication, kTxfd = plat::kEventClassTextField,
                   kHicb = plat::kEventClassComboBox;

Registration registrationFor(const AFX_MSGMAP_ENTRY* e) {
  using C = CCmdTarget;
  Registration r{C::kOnWinCommand, {}, {e->nMessage}};
  auto related = [&](std::initializer_list<UINT> msgs) {
    for (UINT m : msgs)
      if (m != e->nMessage) r.related.push_back(m);
  };
  switch (e->nMessage) {
    case WM_COMMAND:
      if (e->nCode == 1 || e->nCode == 5 || e->nCode == 9 || e->nCode == 0x300) r.none = true;
      r.specs = {{kCmds, 1}};
      break;
    case WM_NOTIFY:
      r.specs = {{kCmds, 1}};
      r.notifyData = true;
      break;
    case WM_KEYDOWN:
    case WM_CHAR:
      r.id = C::kOnKeyDownProcess;
      r.specs = {{kKeyb, 1}, {kKeyb, 2}, {kKeyb, 4}};
      related({WM_KEYDOWN, WM_CHAR});
      break;
    case WM_KEYUP:
      r.id = C::kOnKeyUpProcess;
      r.specs = {{kKeyb, 3}, {kKeyb, 4}};
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
      r.id = C::kOnMouseButtonDownProcess;
      r.specs = {{kMous, 1}};
      related({WM_LBUTTONDBLCLK, WM_LBUTTONDOWN, WM_RBUTTONDBLCLK, WM_RBUTTONDOWN, WM_MBUTTONDOWN});
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      r.id = C::kOnMouseButtonUpProcess;
      r.specs = {{kMous, 2}};
      related({WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP});
      break;
    case WM_MOUSEMOVE:
      r.id = C::kOnMouseMoveProcess;
      r.specs = {{kMous, 5}, {kMous, 6}};
      break;
    case WM_MOUSEWHEEL:
      r.id = C::kOnMouseWheelProcess;
      r.specs = {{kMous, 10}};
      break;
    case WM_MOUSELEAVE:
      r.id = C::kOnMouseLeaveProcess;
      r.specs = {{kCntl, 24}};
      r.tracking = true;
      break;
    case WM_SETCURSOR:
      r.id = C::kOnSetCursorProcess;
      r.specs = {{kWind, 40}, {kMous, 5}, {kMous, 6}, {kCntl, 24}};
      r.tracking = true;
      break;
    case WM_PAINT:
    case WM_ERASEBKGND:
      r.id = C::kOnPaintProcess;
      r.specs = {{kCntl, 4}};
      related({WM_PAINT, WM_ERASEBKGND, WM_DRAWITEM});
      break;
    case WM_DRAWITEM:
      // Only owner-drawn push buttons draw through the parent; the button
      // class registers that case itself.
      r.none = true;
      break;
    case WM_SIZE:
    case WM_MOVE:
      r.id = C::kOnMacBoundsChanged;
      r.specs = {{kCntl, 154}, {kWind, 27}};
      related({WM_SIZE, WM_MOVE});
      break;
    case WM_SIZING:
      r.id = C::kOnSizingProcess;
      r.specs = {{kWind, 26}};
      break;
    case WM_ACTIVATE:
      r.id = C::kOnActivateProcess;
      r.specs = {{kWind, 5}, {kWind, 6}, {kWind, 7}, {kWind, 91}};
      break;
    case WM_CLOSE:
      r.id = C::kOnCloseProcess;
      r.specs = {{kWind, 72}};
      break;
    case WM_DESTROY:
      r.id = C::kOnDestroyProcess;
      r.specs = {{kWind, 73}, {kCntl, 1001}};
      break;
    case WM_SHOWWINDOW:
      r.id = C::kOnShowWindowProcess;
      r.specs = {{kWind, 22}, {kWind, 23}, {kWind, 86}, {kWind, 87}};
      break;
    case WM_SYSCOMMAND:
      r.id = C::kOnSysCommandProcess;
      r.specs = {{kWind, 75}};
      break;
    case WM_NCHITTEST:
      r.id = C::kOnNcHitTestProcess;
      r.specs = {{kWind, 1003}};
      break;
    case WM_KILLFOCUS:
      r.id = C::kOnSetFocusPartProcess;
      r.specs = {{kCntl, 7}};
      break;
    case WM_INITMENUPOPUP:
      r.id = C::kOnOpenMenuProcess;
      r.specs = {{kMenu, 4}, {kMenu, 5}};
      break;
    case WM_MEASUREITEM:
      r.id = C::kOnMacMenuMeasureItem;
      r.specs = {{kMenu, 100}, {kMenu, 101}};
      break;
    case WM_MAC_APPACTIVATED: r.id = C::kOnMacAppActivated; r.specs = {{kAppl, 1}}; break;
    case WM_MAC_COMMANDPROCESS: r.id = C::kOnMacCommandProcess; r.specs = {{kCmds, 1}}; break;
    case WM_MAC_CONTROLCLICK: r.id = C::kOnMacControlClick; r.specs = {{kCntl, 13}}; break;
    case WM_MAC_CONTROLSETDATA: r.id = C::kOnMacControlSetData; r.specs = {{kCntl, 103}}; break;
    case WM_MAC_VALUEFIELDCHANGED: r.id = C::kOnMacControlValueFieldChanged; r.specs = {{kCntl, 151}}; break;
    case WM_MAC_COMBOITEMSELECTED: r.id = C::kOnMacHiComboBoxListItemSelected; r.specs = {{kHicb, 1}}; break;
    case WM_MAC_MENUDRAWITEM: r.id = C::kOnMacMenuDrawItemContent; r.specs = {{kMenu, 103}}; break;
    case WM_MAC_TEXTDIDCHANGE: r.id = C::kOnMacTextFieldDidChange; r.specs = {{kTxfd, 3}}; break;
    case WM_MAC_TEXTACCEPTED: r.id = C::kOnMacTextFieldAccepted; r.specs = {{kTxfd, 1}}; break;
    case WM_MAC_TEXTSHOULDCHANGE: r.id = C::kOnMacTextFieldShouldChangeInRange; r.specs = {{kTxfd, 2}}; break;
    case WM_MAC_MESSAGERECEIVED:
      r.id = C::kOnMacQZMessageReceived;
      r.specs = {{kEventClassPostedMessage, kEventPostedMessage}};
      break;
    case WM_MAC_SELCHANGED:
      r.id = C::kOnMacQZControlSelChanged;
      r.specs = {{fourCC("Cntl"), fourCC("SelC")}};
      break;
    default:
      r.none = true;  // reached through SendMessage and the window procedure only
      break;
  }
  return r;
}

}  // namespace

bool CCmdTarget::InstallEventHandlers(plat::EventTarget* target, bool includeBases) {
  const AFX_MSGMAP* map = GetMessageMap();
  if (!map) return false;
  for (; map; map = includeBases ? map->pBaseMap : nullptr) {
    if (!map->lpEntries) return false;
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nMessage != 0; ++e) InstallHandler(target, e);
  }
  return true;
}

bool CCmdTarget::InstallHandler(plat::EventTarget* target, const AFX_MSGMAP_ENTRY* entry) {
  if (!entry) return false;
  Registration r = registrationFor(entry);
  if (r.none) return true;
  if (r.tracking && IsKindOf(RUNTIME_CLASS(CWnd))) static_cast<CWnd*>(this)->CreateTrackingArea();
  void* userData = nullptr;
  if (r.notifyData) userData = new UINT(entry->nCode);
  bool ok = InstallHandler(target, r.id, r.specs.data(), unsigned(r.specs.size()), r.related, entry, userData);
  if (userData) {
    // Kept by a new info; a shared or failed one does not need it.
    bool kept = false;
    for (HandlerInfo* info : m_handlers) kept = kept || info->userData == userData;
    if (!kept) delete static_cast<UINT*>(userData);
  }
  return ok;
}

CCmdTarget::HandlerInfo* CCmdTarget::FindHandlerInfo(plat::EventTarget* target, const std::vector<UINT>& messages,
                                                     UINT nID, UINT nLastID) {
  for (HandlerInfo* info : m_handlers) {
    if (info->target != target) continue;
    for (UINT m : messages) {
      auto it = info->entries.find(m);
      if (it == info->entries.end()) continue;
      if (m != WM_COMMAND && m != WM_NOTIFY) return info;
      const AFX_MSGMAP_ENTRY* mapped = it->second;
      if (!mapped) return nullptr;
      if (mapped->nID == nID && mapped->nLastID == nLastID) return info;
    }
  }
  return nullptr;
}

bool CCmdTarget::InstallHandler(plat::EventTarget* target, MacWinEventId id, const plat::EventTypeSpec* specs,
                                unsigned count, const std::vector<UINT>& messages, const AFX_MSGMAP_ENTRY* entry,
                                void* userData) {
  if (!target || !specs || !entry) return false;
  EventHandlerFunc fn = HandlerFunction(id);
  if (!fn) return false;
  HandlerInfo* info = FindHandlerInfo(target, messages, entry->nID, entry->nLastID);
  if (!info) {
    info = new HandlerInfo;
    info->owner = this;
    info->userData = userData;
    info->target = target;
    info->handlerRef = target->installHandler(fn, specs, count, info);
    if (!info->handlerRef) {
      delete info;
      return false;
    }
    m_handlers.push_back(info);
  }
  info->entries.emplace(entry->nMessage, entry);  // the first entry of a message wins
  return true;
}

void CCmdTarget::RemoveHandlers() {
  while (!m_handlers.empty()) {
    HandlerInfo* info = m_handlers.front();
    if (!info || !info->handlerRef) break;
    m_handlers.erase(m_handlers.begin());
    plat::removeEventHandler(info->handlerRef);
    if (info->entries.count(WM_NOTIFY)) delete static_cast<UINT*>(info->userData);
    delete info;
  }
}

// ---- Commands and posted messages ------------------------------------------

bool CCmdTarget::MacForwardHiCommand(plat::Event* event, plat::HICommand& command, uint32_t newID) {
  plat::Window* focus = plat::Window::userFocusWindow();
  if (!focus || !focus->keyboardFocus()) return false;
  command.commandID = newID;
  event->set(plat::kEventParamDirectObject, plat::typeHICommand, command);
  plat::sendEventToEventTarget(event, focus->keyboardFocus()->target());
  SetHandlerResult(true);
  return true;
}

bool CCmdTarget::MacPreProcessCommand(plat::Event* event, plat::HICommand& command) {
  switch (command.commandID) {
    case 0:
      return true;
    case ID_EDIT_COPY: return MacForwardHiCommand(event, command, fourCC("copy"));
    case ID_EDIT_CUT: return MacForwardHiCommand(event, command, fourCC("cut "));
    case ID_EDIT_PASTE: return MacForwardHiCommand(event, command, fourCC("past"));
    case ID_EDIT_SELECT_ALL: return MacForwardHiCommand(event, command, fourCC("sall"));
    case ID_EDIT_UNDO: return MacForwardHiCommand(event, command, fourCC("undo"));
    case ID_EDIT_REDO: return MacForwardHiCommand(event, command, fourCC("redo"));
    default:
      break;
  }
  if (command.commandID == plat::kHICommandPreferences) {
    command.commandID = 35023;
    return false;
  }
  if (command.commandID == plat::kHICommandQuit || command.commandID == fourCC("swin")) return true;
  return false;
}

namespace {

// Every handler of the bridge runs in this frame: a record pushed for the
// event, popped on every way out, whose result goes back to the platform.
struct HandlerFrame {
  HandlerFrame(plat::EventHandlerCallRef call, plat::Event* e) { CCmdTarget::PrepareHandlerData(call, e); }
  ~HandlerFrame() { done ? void() : void(CCmdTarget::ReleaseHandlerData()); }
  int32_t finish() {
    done = true;
    return CCmdTarget::ReleaseHandlerData();
  }
  bool done = false;
};

int32_t OnWinCommand(plat::EventHandlerCallRef call, plat::Event* event, void* data) {
  HandlerFrame frame(call, event);
  auto* info = static_cast<CCmdTarget::HandlerInfo*>(data);
  plat::HICommand command;
  if (!event->get(plat::kEventParamDirectObject, plat::typeHICommand, command)) return frame.finish();
  if (CCmdTarget::MacPreProcessCommand(event, command) || !info) return frame.finish();
  CCmdTarget* owner = info->owner;
  HWND hWnd = owner->IsKindOf(RUNTIME_CLASS(CWnd)) ? static_cast<CWnd*>(owner)->m_hWnd : nullptr;
  CWinThread* thread = AfxGetThread();
  DWORD time = CWinMessage::SecondsOf(event->time());
  if (!owner->IsDialogObject()) {
    CWinMessage msg(hWnd, WM_COMMAND, WPARAM(command.commandID), 0, time);
    CCmdTarget::SetHandlerResult(true);
    if (CWinThread::MacProcessMessage(thread, msg)) return frame.finish();
    CCmdTarget::SetHandlerResult(false);
  }
  const AFX_MSGMAP_ENTRY* entry = nullptr;
  auto it = info->entries.find(WM_COMMAND);
  if (it == info->entries.end()) it = info->entries.find(WM_NOTIFY);
  if (it != info->entries.end()) entry = it->second;
  if (!entry) return frame.finish();
  if (command.commandID >= entry->nID && command.commandID <= entry->nLastID) {
    CWinMessage msg(hWnd, WM_COMMAND, WPARAM(command.commandID), 0, time);
    CCmdTarget::SetHandlerResult(true);
    CWinThread::MacProcessMessage(thread, msg);
    return frame.finish();
  }
  int32_t next = CCmdTarget::CallNextEventHandler();
  if (next == plat::kNoErr) {
    CCmdTarget::SetHandlerResult(true);
  } else if (owner->IsKindOf(RUNTIME_CLASS(CWnd))) {
    // A button of the window whose command nobody took: its click.
    CWnd* child = static_cast<CWnd*>(owner)->GetDlgItem(int(command.commandID));
    if (child && child->m_kind == fourCC("Bton")) {
      CWinMessage msg(hWnd, WM_COMMAND, WPARAM(LOWORD(command.commandID)), LPARAM(child->m_hWnd), time);
      if (CWinThread::MacProcessMessage(thread, msg)) CCmdTarget::SetHandlerResult(true);
    }
  }
  return frame.finish();
}

int32_t OnMacCommandProcess(plat::EventHandlerCallRef call, plat::Event* event, void* data) {
  HandlerFrame frame(call, event);
  auto* info = static_cast<CCmdTarget::HandlerInfo*>(data);
  plat::HICommand command;
  if (!info || !event->get(plat::kEventParamDirectObject, plat::typeHICommand, command)) return frame.finish();
  CCmdTarget::SetHandlerResult(true);
  info->owner->OnCommandProcess(command.commandID);
  return frame.finish();
}

int32_t OnMacQZMessageReceived(plat::EventHandlerCallRef call, plat::Event* event, void*) {
  HandlerFrame frame(call, event);
  MSG record;
  size_t size = 0;
  if (event->getParameter(plat::kEventParamDirectObject, kEventClassPostedMessage, &record, sizeof record, &size) !=
          plat::kNoErr ||
      size != sizeof record)
    return frame.finish();
  CCmdTarget::SetHandlerResult(true);
  CWinThread::MacProcessMessage(AfxGetThread(), record);
  return frame.finish();
}

int32_t OnMacAppActivated(plat::EventHandlerCallRef call, plat::Event* event, void* data) {
  HandlerFrame frame(call, event);
  auto* info = static_cast<CCmdTarget::HandlerInfo*>(data);
  if (info && info->owner->IsKindOf(RUNTIME_CLASS(CWinApp))) {
    CCmdTarget::SetHandlerResult(true);
    static_cast<CWinApp*>(info->owner)->OnAppActivated();
  }
  return frame.finish();
}

[[maybe_unused]] const bool g_registered = [] {
  CCmdTarget::SetHandlerFunction(CCmdTarget::kOnWinCommand, OnWinCommand);
  CCmdTarget::SetHandlerFunction(CCmdTarget::kOnMacCommandProcess, OnMacCommandProcess);
  CCmdTarget::SetHandlerFunction(CCmdTarget::kOnMacQZMessageReceived, OnMacQZMessageReceived);
  CCmdTarget::SetHandlerFunction(CCmdTarget::kOnMacAppActivated, OnMacAppActivated);
  return true;
}();

}  // namespace

// ---- Current message and message records ----------------------------------

namespace {
CMacCurrentMessage* g_currentMessage = nullptr;
}  // namespace

CMacCurrentMessage::CMacCurrentMessage(MSG* msg) : m_msg(msg), m_previous(g_currentMessage) {
  g_currentMessage = this;
}
CMacCurrentMessage::~CMacCurrentMessage() { g_currentMessage = m_previous; }
MSG* CMacCurrentMessage::Get() { return g_currentMessage ? g_currentMessage->m_msg : nullptr; }

DWORD CWinMessage::SecondsOf(double seconds) {
  if (!(seconds > 0)) return 0;
  if (seconds >= 4294967295.0) return 0xFFFFFFFFu;
  return DWORD(seconds);
}

CWinMessage::CWinMessage(HWND hWnd, UINT nMsg, WPARAM w, LPARAM l, DWORD dwTime, POINT point) {
  hwnd = hWnd;
  message = nMsg;
  wParam = w;
  lParam = l;
  time = dwTime;
  pt = point;
}

CWinMessage::CWinMessage(HWND hWnd, UINT nMsg, WPARAM w, LPARAM l, DWORD dwTime) {
  hwnd = hWnd;
  message = nMsg;
  wParam = w;
  lParam = l;
  time = dwTime;
  double x = 0, y = 0;
  plat::getGlobalMouse(&x, &y);
  pt.x = LONG(std::trunc(x));
  pt.y = LONG(std::trunc(y));
}

CWinMessage::CWinMessage(HWND hWnd, UINT nMsg, WPARAM w, LPARAM l)
    : CWinMessage(hWnd, nMsg, w, l, SecondsOf(plat::currentEventTime())) {}
