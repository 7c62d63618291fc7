/*
 * Routes an alert either to an installed handler, which gets only the ids and the style, or to the
 * framework's message box with texts loaded from the string table. Both entry points share one
 * path and differ only in the number.
 */
#include "recognition/driver/RecogAlert.h"

#include <atomic>

#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/CString.h"

namespace {
std::atomic<RECOG_ALERT_HANDLER> g_handler{nullptr};
}

namespace {
void Show(UINT textId, UINT captionId, UINT type, const int* number) {
  // The pointer is read once, so a handler replaced meanwhile cannot become null between test and
  // call.
  if (RECOG_ALERT_HANDLER h = g_handler.load()) {
    h(textId, captionId, type);
    return;
  }
  CString text, caption;
  text.LoadString(textId);
  if (number) {
    // The text's every %d takes the number.
    CString filled;
    const char* s = text;
    for (; *s; ++s) {
      if (s[0] == '%' && s[1] == 'd') {
        CString n;
        n.Format("%d", *number);
        filled += n;
        // Steps over the 'd'; any other percent sign is copied as it stands.
        ++s;
      } else {
        filled += *s;
      }
    }
    text = filled;
  }
  if (captionId) caption.LoadString(captionId);
  AfxDefaultDoMessageBox(text, type, 0, captionId ? (LPCSTR)caption : "");
}
}  // namespace

void RecogAlert(UINT textId, UINT captionId, UINT type) { Show(textId, captionId, type, nullptr); }

void RecogAlertNumber(UINT textId, UINT captionId, UINT type, int number) {
  Show(textId, captionId, type, &number);
}

RECOG_ALERT_HANDLER SetRecogAlertHandler(RECOG_ALERT_HANDLER handler) { return g_handler.exchange(handler); }
