/*
 * Serves the Win32 clipboard calls from one shared pasteboard object, CMacPasteboard::sClipboard.
 * OpenClipboard has it created, and emptying, setting and getting fail while it is absent. Only
 * text and images are carried: text travels in a memory block, an image as the handle value
 * itself.
 */
#include "framework/foundation/Win32Clipboard.h"

#include <cstring>
#include <string>

#include "framework/foundation/CMacPasteboard.h"
#include "framework/foundation/Win32Memory.h"
#include "platform/graphics/Image.h"
#include "platform/text/TextEncoding.h"

BOOL OpenClipboard(HWND) {
  CMacPasteboard::CreateClipboard();
  return CMacPasteboard::sClipboard != nullptr;
}

// The pasteboard object is kept, so closing does not end access to it.
BOOL CloseClipboard() { return TRUE; }

BOOL EmptyClipboard() {
  CMacPasteboard* clipboard = CMacPasteboard::sClipboard.get();
  return clipboard && clipboard->Clear();
}

HANDLE SetClipboardData(UINT uFormat, HANDLE hMem) {
  CMacPasteboard* clipboard = CMacPasteboard::sClipboard.get();
  if (!clipboard || !hMem) return nullptr;
  if (uFormat == CF_TEXT) {
    const char* data = static_cast<const char*>(LocalLock(hMem));
    if (!data) return nullptr;
    // The text ends at its first zero byte or at the end of the block, so a block without a
    // terminator is not overrun.
    size_t n = strnlen(data, LocalSize(hMem));
    std::string utf8;
    // The result is held in ok so that the block is unlocked on failure too; text that fails
    // conversion is not put on the pasteboard.
    bool ok = plat::ToUtf8WithFallback(data, n, utf8) && clipboard->PutText(utf8);
    LocalUnlock(hMem);
    return ok ? hMem : nullptr;
  }
  if (uFormat == CF_BITMAP) return clipboard->PutImage(static_cast<plat::Image*>(hMem)) ? hMem : nullptr;
  return nullptr;
}

HANDLE GetClipboardData(UINT uFormat) {
  CMacPasteboard* clipboard = CMacPasteboard::sClipboard.get();
  if (!clipboard) return nullptr;
  if (uFormat == CF_TEXT) {
    std::string text;
    if (!clipboard->CopyText(text)) return nullptr;
    HLOCAL h = LocalAlloc(LMEM_MOVEABLE, text.size());
    if (!h) return nullptr;
    if (!text.empty()) std::memcpy(LocalLock(h), text.data(), text.size());
    LocalUnlock(h);
    return h;
  }
  if (uFormat == CF_BITMAP) return clipboard->CopyImage();
  return nullptr;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  // Callers may ask for a format before opening the clipboard, so the object is created on demand.
  if (!CMacPasteboard::sClipboard) OpenClipboard(nullptr);
  CMacPasteboard* clipboard = CMacPasteboard::sClipboard.get();
  if (!clipboard) return FALSE;
  if (format == CF_TEXT) return clipboard->ContainsText();
  if (format == CF_BITMAP) return clipboard->ContainsImage();
  return FALSE;
}

// 0 is the Win32 failure value: private formats cannot be registered.
UINT RegisterClipboardFormat(LPCSTR) { return 0; }
