/*
 * Connects objects that have message maps to platform events and commands. InstallEventHandlers
 * walks the maps and registers ContainedHandler on a target; when an event arrives, that function
 * finds the handler for the info's id in a shared table. The handlers here push a record on a
 * shared stack, usually turn the event into a message for the thread to process, and return the
 * record's result to the platform. OnCmdMsg and ProcessCommand search the same maps for commands,
 * with _AfxDispatchCmdMsg making the typed call. The function table must be filled before handlers
 * are installed, since an id without a function is refused.
 */
#include "framework/windows/CCmdTarget.h"

#include <cmath>

#include "framework/windows/CCmdUI.h"
#include "framework/windows/CWinApp.h"
#include "framework/windows/CWnd.h"
#include "framework/windows/MessageRegistration.h"
#include "framework/windows/PostedMessage.h"
#include "platform/events/EventLoop.h"
#include "platform/events/SymbolicHotKeys.h"
#include "platform/windows/Keys.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

CWnd* CCmdTarget::m_pMac_MouseLocker = nullptr;
int CCmdTarget::sm_keyRepeatCount = 0;
UINT CCmdTarget::sm_keyModifiers = 0;
bool CCmdTarget::sm_SecondaryClickForced = false;

namespace {

// The stack of the handlers being run. It is never destroyed: windows that
// static objects own (the palettes' tool boxes and their items' views) are
// destroyed at exit, after a stack made later would have gone, and their
// destruction still runs handlers.
std::deque<CCmdTarget::EventHandlerData>& handlerStack() {
  static auto* stack = new std::deque<CCmdTarget::EventHandlerData>;
  return *stack;
}

// Static storage starts out null before any initialiser runs, so functions can be registered from
// static initialisers in any order.
CCmdTarget::EventHandlerFunc g_functions[CCmdTarget::kMacWinEventCount];

using plat::fourCC;

}  // namespace

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  // Message 0 ends the entry list, and the null base map ends each walk up the chain.
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

CCmdTarget::CCmdTarget() = default;

// Each info holds a plain pointer to its owner, so the handlers must go before the object does.
CCmdTarget::~CCmdTarget() { CCmdTarget::RemoveHandlers(); }

void CCmdTarget::InstallHandlers() {}

void CCmdTarget::BeginWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(1);
}

void CCmdTarget::EndWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(-1);
}

BOOL CCmdTarget::IsUsingTextInput() const { return FALSE; }

// By default the command is declined: this overrules the handled result that OnMacCommandProcess
// sets just before the call.
void CCmdTarget::OnCommandProcess(UINT) { SetHandlerResult(false); }

CCmdTarget::EventHandlerFunc CCmdTarget::HandlerFunction(MacWinEventId id) {
  return id >= 0 && id < kMacWinEventCount ? g_functions[id] : nullptr;
}

void CCmdTarget::SetHandlerFunction(MacWinEventId id, EventHandlerFunc fn) {
  if (id >= 0 && id < kMacWinEventCount) g_functions[id] = fn;
}

// The one function given to the platform for every info. Exceptions stop here rather than
// unwinding through the platform's event code; after the report the event counts as handled. An id
// without a function leaves the event to others.
int32_t CCmdTarget::ContainedHandler(plat::EventHandlerCallRef call, plat::Event* event, void* data) {
  auto* info = static_cast<HandlerInfo*>(data);
  EventHandlerFunc fn = info ? HandlerFunction(info->id) : nullptr;
  if (!fn) return plat::kEventNotHandledErr;
  try {
    return fn(call, event, data);
  } catch (...) {
    AfxReportEscapedException();
  }
  return plat::kNoErr;
}

// ---- Command dispatch ------------------------------------------------------

BOOL _AfxDispatchCmdMsg(CCmdTarget* pTarget, UINT nID, int nCode, AFX_PMSG pfn, void* pExtra, UINT_PTR nSig,
                        AFX_CMDHANDLERINFO* pHandlerInfo) {
  (void)nCode;
  // With pHandlerInfo the call is only a query: it reports who would handle the command and runs
  // nothing.
  if (pHandlerInfo) {
    pHandlerInfo->pTarget = pTarget;
    pHandlerInfo->pmf = pfn;
    return TRUE;
  }
  if (!pTarget || !pfn) return FALSE;
  BOOL result = TRUE;
  bool refreshCursor = false;
  // The signature selects the type that pfn is cast back to, so it must match the handler's real
  // declaration; a mismatch is undefined behaviour. Handlers returning void count as having taken
  // the command, while BOOL handlers decide for themselves.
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
      // A handler that set m_bContinueRouting yields FALSE, so the caller can look further. The
      // flag is then cleared, so that it does not carry over to the next handler.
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
  // The update code is tested whole, before any splitting, and is looked up under WM_COMMAND.
  // Other codes carry the message in the high word: 0x004E0005 means WM_NOTIFY with code 5, and a
  // high word of 0 means WM_COMMAND.
  if (code != CN_UPDATE_COMMAND_UI) {
    nMsg = HIWORD(code);
    code = LOWORD(code);
  }
  if (nMsg == 0) nMsg = WM_COMMAND;
  // The most derived map is searched first, and the first match ends the search even if its
  // handler returns FALSE; a base class entry is then not tried.
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pBaseMap) {
    const AFX_MSGMAP_ENTRY* e = AfxFindMessageEntry(map->lpEntries, nMsg, code, nID);
    if (e) return _AfxDispatchCmdMsg(this, nID, int(code), e->pfn, pExtra, e->nSig, pHandlerInfo);
  }
  return FALSE;
}

BOOL CCmdTarget::ProcessCommand(const MSG* pMsg) {
  if (!pMsg || pMsg->message != WM_COMMAND) return FALSE;
  // The low word is the command and the high word the notification code: 0x00010064 gives id 100
  // with code 1.
  UINT code = HIWORD(pMsg->wParam), id = LOWORD(pMsg->wParam);
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pBaseMap) {
    const AFX_MSGMAP_ENTRY* e = AfxFindMessageEntry(map->lpEntries, WM_COMMAND, code, id);
    if (!e) continue;
    // For a window the map search only shows that somebody would take the command; the message
    // then goes through the window procedure. Other objects are dispatched directly. Either way
    // the answer is TRUE whatever the handler returned.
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
  // The result starts as not handled, so a handler that returns early lets the event pass on.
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

// Only the top record changes, so an event handled inside another one cannot alter the outer
// event's result. Outside any event the call does nothing.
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

// Passes the current event down the platform's chain. The answer is returned but not stored in the
// record, so a caller that wants it to count must call SetHandlerResult itself.
int32_t CCmdTarget::CallNextEventHandler() {
  auto& s = handlerStack();
  if (s.empty() || !s.back().callRef || !s.back().event) return plat::kEventInternalErr;
  return plat::callNextEventHandler(s.back().callRef, s.back().event);
}

// ---- Registration ----------------------------------------------------------

namespace {

// What one entry installs, from its message's row of the registration table.
struct Registration {
  CCmdTarget::MacWinEventId id = CCmdTarget::kOnWinCommand;
  std::vector<plat::EventTypeSpec> specs;
  std::vector<UINT> related;  // the messages sharing the handler, the entry's own first
  // Stays true for a message without a table row; InstallHandler then reports success without
  // installing anything.
  bool none = true;
  // Asks for a heap copy of the entry's notification code as the handler's user data.
  bool notifyData = false;
  // Asks for the window's tracking area to be created before the handler is installed.
  bool tracking = false;
};

Registration registrationFor(const AFX_MSGMAP_ENTRY* e) {
  Registration r;
  r.related = {e->nMessage};
  const MessageRegistration* row = FindMessageRegistration(e->nMessage);
  if (!row) return r;  // reached through SendMessage and the window procedure only
  r.none = (row->flags & MessageRegistration::kControlCodesElsewhere) && IsControlCodeHandledElsewhere(e->nCode);
  r.id = row->handler;
  r.specs.assign(row->specs.begin(), row->specs.begin() + row->specCount);
  // The group list ends with 0. The entry's own message is already in the list and is skipped, so
  // it appears once.
  for (const UINT* m = row->group; m && *m; ++m)
    if (*m != e->nMessage) r.related.push_back(*m);
  r.notifyData = row->flags & MessageRegistration::kNotifyCode;
  r.tracking = row->flags & MessageRegistration::kTracking;
  return r;
}

}  // namespace

// Installs from the derived map towards the bases, so that where entries share an info the derived
// one is stored first and kept. FALSE means a missing map or entry list; a single entry that fails
// to install does not stop the walk or change the answer.
bool CCmdTarget::InstallEventHandlers(plat::EventTarget* target, bool includeBases) {
  const AFX_MSGMAP* map = GetMessageMap();
  if (!map) return false;
  for (; map; map = includeBases ? map->pBaseMap : nullptr) {
    if (!map->lpEntries) return false;
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nMessage != 0; ++e) InstallHandler(target, e);
  }
  return true;
}

// Defined with the window and view handlers.
bool AfxWindowTargetTakes(const CCmdTarget* owner, CCmdTarget::MacWinEventId id, const plat::EventTypeSpec& type);

bool CCmdTarget::InstallHandler(plat::EventTarget* target, const AFX_MSGMAP_ENTRY* entry) {
  if (!entry) return false;
  Registration r = registrationFor(entry);
  if (r.none) return true;
  if (r.tracking && IsKindOf(RUNTIME_CLASS(CWnd))) static_cast<CWnd*>(this)->CreateTrackingArea();
  if (target && target->kind() == plat::EventTarget::kWindow) {
    // A view object's handler on its window's target asks only for the
    // events it would take there.
    std::vector<plat::EventTypeSpec> kept;
    for (const plat::EventTypeSpec& type : r.specs)
      if (AfxWindowTargetTakes(this, r.id, type)) kept.push_back(type);
    // Having no event left to listen for is success, not failure.
    if (kept.empty()) return true;
    r.specs.swap(kept);
  }
  void* userData = nullptr;
  // A new info takes this copy over, and RemoveHandlers deletes it as a UINT, so the type must
  // stay the same in both places.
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

// Finds an info that a new entry can share. For most messages the same target and a related
// message are enough, so a group is served by one platform handler. WM_COMMAND and WM_NOTIFY also
// need the same id range: entries for 100 to 100 and 101 to 101 get separate infos.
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
    info->id = id;
    info->userData = userData;
    info->target = target;
    // The platform keeps the info's address as the handler's data, so the info must outlive the
    // registration. If this fails, only the info is deleted; userData still belongs to the caller.
    info->handlerRef = target->installHandler(ContainedHandler, specs, count, info);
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
    // The info leaves the list before the platform is called, so a nested call cannot meet it
    // again. It is deleted only after removeEventHandler, because until then an event could still
    // deliver its address.
    m_handlers.erase(m_handlers.begin());
    plat::removeEventHandler(info->handlerRef);
    if (info->entries.count(WM_NOTIFY)) delete static_cast<UINT*>(info->userData);
    delete info;
  }
}

// ---- Commands and posted messages ------------------------------------------

bool CCmdTarget::MacForwardHiCommand(plat::Event* event, plat::HICommand& command, uint32_t newID) {
  // Without a focused view nothing is changed and FALSE lets the caller go on with the original
  // id. Otherwise the same event is rewritten and sent again, and it counts as handled whatever
  // the focused view answered.
  plat::Window* focus = plat::Window::userFocusWindow();
  if (!focus || !focus->keyboardFocus()) return false;
  command.commandID = newID;
  event->set(plat::kEventParamDirectObject, plat::typeHICommand, command);
  plat::sendEventToEventTarget(event, focus->keyboardFocus()->target());
  SetHandlerResult(true);
  return true;
}

bool CCmdTarget::MacIsSystemHotKey(uint32_t code, uint32_t modifiers) {
  // Both key code and modifiers must match exactly; an extra modifier makes it a different key.
  for (const plat::SymbolicHotKey& key : plat::copySymbolicHotKeys())
    if (key.keyCode == code && key.modifiers == modifiers) return true;
  return false;
}

// TRUE tells the caller to stop, FALSE to carry on with the command, whose id may have been
// changed. Stopping does not by itself mean handled: only a forwarded command sets that result.
bool CCmdTarget::MacPreProcessCommand(plat::Event* event, plat::HICommand& command) {
  switch (command.commandID) {
    case 0:
      return true;
    // Edit commands go to the focused view under four-character codes. With no focused view they
    // continue as ordinary commands under their own ids.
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
    // The command is passed by reference, so the caller goes on with the new id.
    command.commandID = 35023;
    return false;
  }
  // These end processing here with the result still at not handled, which leaves them to the
  // platform's remaining handlers.
  if (command.commandID == plat::kHICommandQuit || command.commandID == fourCC("swin")) return true;
  return false;
}

namespace {

// Every handler of the bridge runs in this frame: a record pushed for the
// event, popped on every way out, whose result goes back to the platform.
struct HandlerFrame {
  HandlerFrame(plat::EventHandlerCallRef call, plat::Event* e) { CCmdTarget::PrepareHandlerData(call, e); }
  // Pops the record when finish was not reached, for example when an exception unwinds. After
  // finish it must not pop again, or it would remove the record of an enclosing event.
  ~HandlerFrame() { done ? void() : void(CCmdTarget::ReleaseHandlerData()); }
  int32_t finish() {
    done = true;
    return CCmdTarget::ReleaseHandlerData();
  }
  bool done = false;
};

// Offers a command in stages: to the thread as a whole unless the owner is a dialog object, then
// to the entry's own id range, then to the next platform handler, and last as a click of a
// matching button in the owner window.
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
    // Marked as handled before the message runs, so that code it reaches can still overrule this
    // through SetHandlerResult. If nobody takes the message, the mark is withdrawn.
    CCmdTarget::SetHandlerResult(true);
    if (CWinThread::MacProcessMessage(thread, msg)) return frame.finish();
    CCmdTarget::SetHandlerResult(false);
  }
  const AFX_MSGMAP_ENTRY* entry = nullptr;
  auto it = info->entries.find(WM_COMMAND);
  if (it == info->entries.end()) it = info->entries.find(WM_NOTIFY);
  if (it != info->entries.end()) entry = it->second;
  if (!entry) return frame.finish();
  // Both ends belong to the range: an entry for 100 to 110 takes 110, while 111 goes on to the
  // next handler. Inside the range the message's own return value is not consulted.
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
      // The button's handle in lParam tells this apart from the earlier messages, which carry 0
      // there.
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
  // This must precede the call, since OnCommandProcess may decline by setting the result back to
  // not handled.
  CCmdTarget::SetHandlerResult(true);
  info->owner->OnCommandProcess(command.commandID);
  return frame.finish();
}

int32_t OnMacQZMessageReceived(plat::EventHandlerCallRef call, plat::Event* event, void* data) {
  HandlerFrame frame(call, event);
  MSG record;
  size_t size = 0;
  // The posted record travels as raw bytes, so it is accepted only when it has exactly the size of
  // a MSG; anything else stays unhandled.
  if (event->getParameter(plat::kEventParamDirectObject, kEventClassPostedMessage, &record, sizeof record, &size) !=
          plat::kNoErr ||
      size != sizeof record)
    return frame.finish();
  CCmdTarget::SetHandlerResult(true);
  if (plat::EventLoop::isMainThread()) {
    CWinThread::MacProcessMessage(AfxGetThread(), record);
    return frame.finish();
  }
  // A worker's own loop: its thread object takes its thread messages; the
  // windows and the application belong to the main thread.
  auto* info = static_cast<CCmdTarget::HandlerInfo*>(data);
  CCmdTarget* owner = info ? info->owner : nullptr;
  if (!record.hwnd && owner && owner->IsKindOf(RUNTIME_CLASS(CWinThread)))
    static_cast<CWinThread*>(owner)->DispatchThreadMessageEx(&record);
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

// Initialising this constant fills the table as a side effect, during static initialisation. A
// handler installed before that would find no function and be refused.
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

// Nested messages form a chain through m_previous, so these objects must be destroyed in the
// reverse order of their making, as locals are. The MSG is only pointed to and must outlive the
// object.
CMacCurrentMessage::CMacCurrentMessage(MSG* msg) : m_msg(msg), m_previous(g_currentMessage) {
  g_currentMessage = this;
}
CMacCurrentMessage::~CMacCurrentMessage() { g_currentMessage = m_previous; }
MSG* CMacCurrentMessage::Get() { return g_currentMessage ? g_currentMessage->m_msg : nullptr; }

DWORD CWinMessage::SecondsOf(double seconds) {
  // The negated test also catches NaN, for which the cast below would be undefined. So -3 gives 0,
  // 12.9 gives 12, and values past the 32-bit range stop at the maximum.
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

// Takes the mouse position at the moment of construction, not that of the event. Fractions are cut
// towards zero, so 10.7 becomes 10 and -3.7 becomes -3.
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

// With no time given, the message takes the platform's current event time in whole seconds, along
// with the mouse position from the constructor above.
CWinMessage::CWinMessage(HWND hWnd, UINT nMsg, WPARAM w, LPARAM l)
    : CWinMessage(hWnd, nMsg, w, l, SecondsOf(plat::currentEventTime())) {}
