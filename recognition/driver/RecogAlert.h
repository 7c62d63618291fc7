// Alerts of the recognition routines: a string-table text with a caption
// (0 for none) and the message-box style, shown through the framework's
// message box. Tests replace the route to record what was shown.
#pragma once

#include "framework/foundation/WinTypes.h"

typedef void (*RECOG_ALERT_HANDLER)(UINT textId, UINT captionId, UINT type);
void RecogAlert(UINT textId, UINT captionId, UINT type);
// The same with a text whose format takes one number (every %d).
void RecogAlertNumber(UINT textId, UINT captionId, UINT type, int number);
// Replaces the route (null restores the message box); returns the old one.
RECOG_ALERT_HANDLER SetRecogAlertHandler(RECOG_ALERT_HANDLER handler);
