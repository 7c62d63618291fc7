// The engine's event buffers: double-ended rings of 20-byte event records.
#include <new>

#include "playback/MidiTimerEngineState.h"

namespace {

TIMEREVENT* NextSlot(LPCIRCULARBUFFER b, TIMEREVENT* p) { return p + 1 == b->lpEnd ? b->lpFirst : p + 1; }
TIMEREVENT* prev(LPCIRCULARBUFFER b, TIMEREVENT* p) { return p == b->lpFirst ? b->lpEnd - 1 : p - 1; }

// The slot the next read in the buffer's direction takes.
TIMEREVENT* nextRead(LPCIRCULARBUFFER b) {
  // lpGet is the last slot read and is null before the first read. Reading then starts at the
  // oldest event held when going forward, and at the newest when going backward.
  if (b->lDir >= 0) return NextSlot(b, b->lpGet ? b->lpGet : b->lpPutBack);
  return prev(b, b->lpGet ? b->lpGet : b->lpPutFwd);
}

bool forward(LPCIRCULARBUFFER b) { return b->lDir >= 0; }

}  // namespace

LPCIRCULARBUFFER AllocCircularBuffer16(DWORD slots) {
  CMidiEngineLock lock;
  if (slots == 0) return nullptr;
  LPCIRCULARBUFFER b = new (std::nothrow) CIRCULARBUFFER{};
  if (!b) return nullptr;
  // Zeroed, so that no walk over the ring reads an unwritten record.
  b->lpFirst = new (std::nothrow) TIMEREVENT[slots]{};
  if (!b->lpFirst) {
    delete b;
    return nullptr;
  }
  b->dwCapacity = slots;
  b->lpEnd = b->lpFirst + slots;
  b->lpPutFwd = b->lpPutBack = b->lpFirst;
  // Limits the unread events on one side to a quarter of the ring and the events kept after
  // reading to a third: 400 slots give 100 and 133. With fewer than 4 slots the first limit is 0
  // and every put is refused.
  b->dwFullLimit = slots / 4;
  b->dwKeepLimit = slots / 3;
  b->lDir = 1;
  return b;
}

void ClearCircularBuffer16(LPCIRCULARBUFFER b) {
  CMidiEngineLock lock;
  if (!b) return;
  // Direction, pending flags and the stored records stay as they are; the reset of counts and
  // markers alone makes the ring empty.
  b->wStatus = 0;
  b->dwUsed = 0;
  b->lpGet = nullptr;
  b->lpPutFwd = b->lpPutBack = b->lpFirst;
  b->dwCountBack = b->dwCountFwd = 0;
}

void FreeCircularBuffer16(LPCIRCULARBUFFER b) {
  CMidiEngineLock lock;
  if (!b) return;
  // The engine may still name this buffer for playing, so that pointer is cleared under the lock
  // before the memory goes.
  if (timerstatus16.lpPlayBuf == b) timerstatus16.lpPlayBuf = nullptr;
  delete[] b->lpFirst;
  delete b;
}

void PutEvent16(LPCIRCULARBUFFER b, const TIMEREVENT* ev) {
  CMidiEngineLock lock;
  if (!b || !ev) return;
  b->wStatus = 0;
  // Both put markers name free slots. When they coincide, the event is written through each of
  // them into the same slot, and the markers then step apart to either side of it. It is counted
  // on both sides, so dwUsed becomes 2 and the event can be read in either direction.
  const bool emptyPositioned = b->lpPutFwd == b->lpPutBack;
  if (b->dwUsed >= b->dwCapacity) {
    // The function returns nothing, so wStatus 1 is the caller's sign that the event was dropped.
    b->wStatus = 1;
    return;
  }
  if (emptyPositioned || forward(b)) {
    if (b->dwCountFwd >= b->dwFullLimit) {
      b->wStatus = 1;
      return;
    }
    *b->lpPutFwd = *ev;
    ++b->dwUsed;
    ++b->dwCountFwd;
    b->lpPutFwd = NextSlot(b, b->lpPutFwd);
    if (!emptyPositioned) return;
  }
  if (b->dwCountBack >= b->dwFullLimit) {
    b->wStatus = 1;
    return;
  }
  *b->lpPutBack = *ev;
  ++b->dwUsed;
  ++b->dwCountBack;
  b->lpPutBack = prev(b, b->lpPutBack);
}

int GetEvent16(LPCIRCULARBUFFER b, TIMEREVENT* out) {
  CMidiEngineLock lock;
  if (!b || b->dwUsed == 0) return 0;
  if (forward(b)) {
    if (b->dwCountFwd == 0) return 0;
    b->lpGet = NextSlot(b, b->lpGet ? b->lpGet : b->lpPutBack);
    if (out) *out = *b->lpGet;
    // A read event is not removed but moves to the count behind, so it can be read again after a
    // change of direction.
    --b->dwCountFwd;
    ++b->dwCountBack;
    while (b->dwCountBack > b->dwKeepLimit) {  // drop the oldest read event
      --b->dwCountBack;
      --b->dwUsed;
      b->lpPutBack = NextSlot(b, b->lpPutBack);
    }
  } else {
    if (b->dwCountBack == 0) return 0;
    b->lpGet = prev(b, b->lpGet ? b->lpGet : b->lpPutFwd);
    if (out) *out = *b->lpGet;
    --b->dwCountBack;
    ++b->dwCountFwd;
    // Going backward, the events already read lie on the forward side, so the latest one is
    // dropped by pulling lpPutFwd back a slot.
    while (b->dwCountFwd > b->dwKeepLimit) {
      --b->dwCountFwd;
      --b->dwUsed;
      b->lpPutFwd = prev(b, b->lpPutFwd);
    }
  }
  return 1;
}

LONG GetNextTime16(LPCIRCULARBUFFER b, TIMEREVENT* out) {
  CMidiEngineLock lock;
  // Looks without moving lpGet. The result is converted to a stamp, while the copy in out keeps
  // its log time; -1 means nothing is left to read in this direction.
  if (!b || (forward(b) ? b->dwCountFwd : b->dwCountBack) == 0) return -1;
  const TIMEREVENT* e = nextRead(b);
  if (out) *out = *e;
  return LOG_TO_STAMP(e->dwTime);
}

BOOL IsBufFull16(LPCIRCULARBUFFER b) {
  CMidiEngineLock lock;
  if (!b) return FALSE;
  // Full refers to the unread events in the current direction, not to the whole ring.
  return (forward(b) ? b->dwCountFwd : b->dwCountBack) >= b->dwFullLimit;
}

BOOL IsBufEmpty16(LPCIRCULARBUFFER b) {
  CMidiEngineLock lock;
  if (!b) return TRUE;
  return (forward(b) ? b->dwCountFwd : b->dwCountBack) == 0;
}

namespace {
const TIMEREVENT* lastPut(LPCIRCULARBUFFER b) {
  if (!b || b->lpPutFwd == b->lpPutBack || b->dwUsed == 0) return nullptr;
  // Each put marker is one slot past the last event written, so this steps back by one.
  return forward(b) ? prev(b, b->lpPutFwd) : NextSlot(b, b->lpPutBack);
}
}  // namespace

LONG GetLastPutTime16(LPCIRCULARBUFFER b) {
  CMidiEngineLock lock;
  const TIMEREVENT* e = lastPut(b);
  // With no event, the answer is the extreme from which times run in this direction: 0 forward,
  // the largest LONG backward.
  if (!e) return b && !forward(b) ? 0x7FFFFFFF : 0;
  return e->dwTime;
}

TIMEREVENT* GetLastPutEvent16(LPCIRCULARBUFFER b, TIMEREVENT* out) {
  CMidiEngineLock lock;
  const TIMEREVENT* e = lastPut(b);
  if (!e || !out) return nullptr;
  *out = *e;
  return out;
}

void ChangeDir16(LPCIRCULARBUFFER b) {
  // GetEvent16 takes the lock again below, so the lock must let the same thread enter twice.
  CMidiEngineLock lock;
  if (!b) return;
  // Steps once more in the old direction before turning. With B read last and C next, this moves
  // lpGet to C, so the first read backward returns B; without the step it would return A.
  GetEvent16(b, nullptr);
  b->lDir = -b->lDir;
}

LONG CBufGetDir16(LPCIRCULARBUFFER b) {
  CMidiEngineLock lock;
  return b ? b->lDir : 1;
}

void CBufSetDir16(LPCIRCULARBUFFER b, LONG dir) {
  CMidiEngineLock lock;
  // Unlike ChangeDir16 this moves no marker, so the next read starts beside the last one.
  if (b) b->lDir = dir;
}

BOOL IsPending_WM_PERIOD16(LPCIRCULARBUFFER b) {
  CMidiEngineLock lock;
  return b ? b->bPendingPeriod : FALSE;
}

BOOL IsPending_WM_TAKENEVENT16(LPCIRCULARBUFFER b) {
  CMidiEngineLock lock;
  return b ? b->bPendingTaken : FALSE;
}

BOOL IsPending_WM_INPUTEVENT16(LPCIRCULARBUFFER b) {
  CMidiEngineLock lock;
  return b ? b->bPendingInput : FALSE;
}

void SetPending_WM_PERIOD16(LPCIRCULARBUFFER b, BOOL v) {
  CMidiEngineLock lock;
  if (b) b->bPendingPeriod = v;
}

void SetPending_WM_TAKENEVENT16(LPCIRCULARBUFFER b, BOOL up) {
  CMidiEngineLock lock;
  if (!b) return;
  if (up) {
    // The flag goes up at a count of 30 and comes down at 20. Between the two it keeps its value,
    // so it does not flicker around one threshold.
    if (++b->nTakenCount > 29) b->bPendingTaken = 1;
  } else {
    if (--b->nTakenCount <= 20) b->bPendingTaken = 0;
  }
}

void SetPending_WM_INPUTEVENT16(LPCIRCULARBUFFER b, BOOL v) {
  CMidiEngineLock lock;
  if (b) b->bPendingInput = v;
}
