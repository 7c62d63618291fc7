/*
 * Runs a font choice by pairing a hidden window with the toolkit's font panel and waiting in a
 * modal loop. DoModal makes the window, installs FontEventHandler on its event target, points the
 * panel at that target and runs the loop. Selections arrive as events and are written at once
 * through m_cf.lpLogFont, the LOGFONT that the setters and FillFontSelectionQDStyle share. The
 * static sm_fontDialog tells DoModal why a loop ended: still set means finished, cleared by
 * ReEnterModalLoop means another pass. Dispose must run before the window or target is forgotten,
 * since the panel holds the target.
 */
#include "framework/windows/CFontDialog.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "framework/drawing/CDC.h"
#include "platform/events/Event.h"
#include "platform/windows/Application.h"
#include "platform/events/EventLoop.h"
#include "platform/windows/FontPanel.h"
#include "platform/windows/Window.h"

namespace {

UINT_PTR FontDialogHook(HWND, UINT, WPARAM, LPARAM) { return 0; }
constexpr int kExtraStyle = 255;

// The font panel's events and their parameters.
using plat::kEventClassFont;
using plat::kEventFontPanelClosed;
using plat::kEventFontSelection;
constexpr uint32_t kEventWindowFocusAcquired = 200, kEventWindowFocusRelinquish = 201;
constexpr plat::FourCC kParamFontSize = plat::kEventParamFontSize, kParamFontFamily = plat::kEventParamFontFamily,
                       kParamFontStyle = plat::kEventParamFontStyle, kParamFontColor = plat::kEventParamFontColor;
constexpr plat::FourCC typeRGBColor = plat::fourCC("cRGB");
constexpr uint32_t kCommandShowHideFontPanel = plat::fourCC("shfp");

struct RGBColor {
  uint16_t red, green, blue;
};

// Rounds to the nearest integer, halves down.
long RoundHalfDown(double v) {
  double n = std::floor(v);
  // The strict comparison keeps an exact half at the floor: 10.5 gives 10, while 10.75 gives 11.
  return long(v - n > 0.5 ? n + 1 : n);
}

// Removes the first " <word>" from the name; true when it was there.
bool Strip(std::string& name, const char* word) {
  // The words passed in start with a space, so a family called just "Bold" is not emptied.
  size_t at = name.find(word);
  if (at == std::string::npos) return false;
  name.erase(at, std::strlen(word));
  return true;
}

}  // namespace

// Non-null only while a DoModal pass is running; it names the one dialog that ReEnterModalLoop can
// interrupt.
CFontDialog* CFontDialog::sm_fontDialog = nullptr;

IMPLEMENT_DYNAMIC(CFontDialog, CDialog)

CFontDialog::CFontDialog(LPLOGFONT lplfInitial, DWORD dwFlags, CDC* pdcPrinter, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd) {
  std::memset(&m_cf, 0, sizeof m_cf);
  std::memset(&m_lf, 0, sizeof m_lf);
  std::memset(m_szStyleName, 0, sizeof m_szStyleName);
  m_nIDHelp = 28678;
  m_cf.lStructSize = 60;
  m_cf.lpszStyle = m_szStyleName;
  m_cf.Flags = dwFlags | CF_ENABLEHOOK;
  m_cf.lpfnHook = FontDialogHook;
  if (lplfInitial) {
    // Edits go straight into the caller's structure, so it must outlive the dialog; m_lf only
    // receives a copy of its starting values.
    m_cf.lpLogFont = lplfInitial;
    m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
    m_lf = *lplfInitial;
  } else {
    // The zeroed m_lf has height 0 and no face name, which InstallHandlersEx turns into a 12-point
    // starting size.
    m_cf.lpLogFont = &m_lf;
  }
  if (pdcPrinter) {
    m_cf.hDC = pdcPrinter->GetSafeHdc();
    m_cf.Flags |= CF_PRINTERFONTS;
  }
}

CFontDialog::CFontDialog(const CHARFORMAT& charformat, DWORD dwFlags, CDC* pdcPrinter, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd) {
  std::memset(&m_cf, 0, sizeof m_cf);
  std::memset(&m_lf, 0, sizeof m_lf);
  std::memset(m_szStyleName, 0, sizeof m_szStyleName);
  m_nIDHelp = 28678;
  m_cf.lStructSize = 60;
  m_cf.lpszStyle = m_szStyleName;
  m_cf.lpLogFont = &m_lf;
  m_cf.Flags = dwFlags | CF_ENABLEHOOK | CF_INITTOLOGFONTSTRUCT;
  m_cf.lpfnHook = FontDialogHook;
  if (pdcPrinter) {
    m_cf.hDC = pdcPrinter->GetSafeHdc();
    m_cf.Flags |= CF_PRINTERFONTS;
  }
  // Without CFM_COLOR in the mask crTextColor carries no meaning, and the colour stays 0, black.
  if (charformat.dwMask & CFM_COLOR) m_cf.rgbColors = charformat.crTextColor;
}

void CFontDialog::GetCurrentFont(LPLOGFONT lplf) {
  if (lplf) *lplf = m_lf;
}

void CFontDialog::SetFontSize(short points) {
  LOGFONT* lf = m_cf.lpLogFont;
  // Converts points to pixels at 96 per inch; the negative sign marks a character height rather
  // than a cell height. 10 points give 13.33, stored as -13.
  lf->lfHeight = -RoundHalfDown(points * 96.0 / 72.0);
  lf->lfWidth = 0;
}

void CFontDialog::SetFontFamily(LPCSTR familyName) {
  if (!familyName) return;
  LOGFONT* lf = m_cf.lpLogFont;
  // strncpy pads the rest of the array with zeros and the terminator follows, which would wipe the
  // style byte, so it is saved first and put back below. A name of 255 characters or more needs
  // that byte as its terminator and loses the styles.
  const char extra = lf->lfFaceName[kExtraStyle];
  std::strncpy(lf->lfFaceName, familyName, LF_FACESIZE - 1);
  lf->lfFaceName[LF_FACESIZE - 1] = '\0';
  if (std::strlen(familyName) < size_t(kExtraStyle)) lf->lfFaceName[kExtraStyle] = extra;
}

void CFontDialog::SetFontStyle(short style) {
  LOGFONT* lf = m_cf.lpLogFont;
  lf->lfWeight = (style & 1) ? 700 : 0;
  lf->lfItalic = (style & 2) ? 1 : 0;
  lf->lfUnderline = (style & 4) ? 1 : 0;
  // The style bits from 0x08 to 0x40 sit two places lower in the extra byte: style 0x11 gives
  // weight 700 and sets 0x04 there.
  char& extra = lf->lfFaceName[kExtraStyle];
  if (style & 0x08) extra = char(extra | 0x02);
  if (style & 0x10) extra = char(extra | 0x04);
  if (style & 0x20) extra = char(extra | 0x08);
  if (style & 0x40) extra = char(extra | 0x10);
}

void CFontDialog::SetFontColor(uint16_t red, uint16_t green, uint16_t blue) {
  // COLORREF keeps red in the lowest byte: 0xFFFF, 0x8000, 0 becomes 0x0080FF.
  m_cf.rgbColors = COLORREF(red >> 8) | COLORREF(green >> 8) << 8 | COLORREF(blue >> 8) << 16;
}

void CFontDialog::FillFontSelectionQDStyle(FontSelectionQDStyle* style) const {
  if (!style) return;
  const LOGFONT* lf = m_cf.lpLogFont;
  style->version = 0;
  std::string name(lf->lfFaceName, strnlen(lf->lfFaceName, LF_FACESIZE));
  style->style = 0;
  // Style words in the face name become style bits, so the panel gets the bare family: "Arial Bold
  // Italic" yields "Arial" with style 3. The LOGFONT's own fields can add the same bits below.
  if (Strip(name, " Bold")) style->style |= 1;
  if (Strip(name, " Italic")) style->style |= 2;
  style->family = name;
  // Reverses SetFontSize, with either sign of height accepted: -13 gives 9.75, rounded back to 10
  // points.
  style->size = int(RoundHalfDown(std::labs(lf->lfHeight) * 72.0 / 96.0));
  if (lf->lfItalic) style->style |= 2;
  if (lf->lfWeight >= 600) style->style |= 1;
  if (lf->lfUnderline) style->style |= 4;
  // A name that fills the array leaves no room for the style byte, so it is read only behind a
  // shorter name.
  if (strnlen(lf->lfFaceName, LF_FACESIZE) < size_t(kExtraStyle)) {
    const char extra = lf->lfFaceName[kExtraStyle];
    if (extra & 0x02) style->style |= 0x08;
    if (extra & 0x04) style->style |= 0x10;
    if (extra & 0x08) style->style |= 0x20;
    if (extra & 0x10) style->style |= 0x40;
  }
  style->hasColor = TRUE;
  // Each colour byte goes into the high half of its component, where SetFontColor reads it, so a
  // colour survives the round trip unchanged.
  style->red = uint16_t((m_cf.rgbColors & 0xFF) << 8);
  style->green = uint16_t(((m_cf.rgbColors >> 8) & 0xFF) << 8);
  style->blue = uint16_t(((m_cf.rgbColors >> 16) & 0xFF) << 8);
}

BOOL CFontDialog::ReEnterModalLoop() {
  if (CFontDialog* running = sm_fontDialog) {
    // Must be cleared before the loop is told to quit: DoModal reads the null as a request for
    // another pass, not as the end of the dialog.
    sm_fontDialog = nullptr;
    plat::EventLoop::main()->quitModal(static_cast<CDialog*>(running));
  }
  return TRUE;
}

// Each turn of the loop is one pass. The hidden window is made on the first and reused while it
// remains valid, whereas the handler and the panel's selection are renewed every time. A failed
// setup returns 3.
INT_PTR CFontDialog::DoModal() {
  m_nDialogResult = IDOK;
  for (;;) {
    if (!plat::Window::isValid(PlatHandle(m_hWnd)) && !CreateEventTarget()) {
      Dispose();
      return 3;
    }
    if (!InstallHandlersEx()) return 3;
    sm_fontDialog = this;
    // The hidden window is not shown: a modal window of the toolkit would
    // keep the user's input from the panel. Its loop runs all the same.
    plat::EventLoop::main()->runModal(static_cast<CDialog*>(this));
    if (sm_fontDialog == this) {
      // The panel closed: the pass ended normally.
      Dispose();
      sm_fontDialog = nullptr;
      return m_nDialogResult;
    }
    // The application came back to the front: the panel hides and shows
    // again with the font chosen so far.
    if (plat::IsFontPanelVisible()) plat::ShowHideFontPanel();
  }
}

BOOL CFontDialog::CreateEventTarget() {
  if (!plat::openDisplay()) return FALSE;
  plat::Window* window = plat::Window::create(plat::Window::kModalWindow, 0, plat::makeRect(-500, -500, 100, 100));
  if (!window) return FALSE;
  m_hWnd = m_hWindow = HandleOf(window->handle());
  m_hView = nullptr;
  m_bOwnsHandle = true;
  // Dispose undoes this with RemovePtrFromProperty before it lets the window go.
  RememberPtrToProperty();
  m_fontTarget = window->target();
  return TRUE;
}

BOOL CFontDialog::InstallHandlersEx() {
  if (!m_fontTarget) return FALSE;
  // On a second pass the earlier handler is still installed; leaving it would deliver each event
  // twice.
  if (m_fontHandler) plat::removeEventHandler(m_fontHandler);
  static const plat::EventTypeSpec kinds[] = {{plat::kEventClassWindow, kEventWindowFocusAcquired},
                                              {plat::kEventClassWindow, kEventWindowFocusRelinquish},
                                              {kEventClassFont, kEventFontPanelClosed},
                                              {kEventClassFont, kEventFontSelection},
                                              {plat::kEventClassCommand, plat::kEventCommandProcess}};
  // The count must match the entries in kinds, and the handler keeps this as its data, so the
  // dialog has to live until Dispose removes it.
  m_fontHandler = m_fontTarget->installHandler(FontEventHandler, kinds, 5, this);
  if (!m_fontHandler) {
    Dispose();
    return FALSE;
  }
  // The panel shows the font being edited and reports to the hidden window.
  FontSelectionQDStyle current;
  FillFontSelectionQDStyle(&current);
  plat::FontChoice font;
  font.family = current.family;
  font.size = current.size > 0 ? current.size : 12;
  font.bold = (current.style & 1) != 0;
  font.italic = (current.style & 2) != 0;
  // Bold and italic travel in their own fields, so their bits are masked out: style 7 leaves 4,
  // underline.
  font.otherStyles = current.style & ~3;
  plat::SetFontPanelSelection(font, m_fontTarget);
  // ShowHideFontPanel is a toggle, so it is called only when the panel is hidden; otherwise it
  // would close it.
  if (!plat::IsFontPanelVisible() && !plat::ShowHideFontPanel()) {
    Dispose();
    return FALSE;
  }
  return TRUE;
}

int32_t CFontDialog::FontEventHandler(plat::EventHandlerCallRef, plat::Event* e, void* data) {
  auto* self = static_cast<CFontDialog*>(data);
  if (e->eventClass() == kEventClassFont && e->kind() == kEventFontPanelClosed) {
    // A close report that arrives while the panel is on screen does not end the dialog.
    if (plat::IsFontPanelVisible()) return plat::kNoErr;
    self->EndDialog(IDOK);
    return plat::kEventNotHandledErr;
  }
  if (e->eventClass() == kEventClassFont && e->kind() == kEventFontSelection) {
    int16_t size = 0, style = 0;
    // Each parameter is optional: one missing from the event leaves its part of the LOGFONT as it
    // was.
    if (e->get(kParamFontSize, plat::typeSInt16, size)) self->SetFontSize(size);
    char family[LF_FACESIZE] = {};
    size_t length = 0;
    if (e->getParameter(kParamFontFamily, plat::typeChar, family, sizeof family - 1, &length) == plat::kNoErr)
      self->SetFontFamily(std::string(family, length).c_str());
    if (e->get(kParamFontStyle, plat::typeSInt16, style)) self->SetFontStyle(style);
    RGBColor colour{};
    if (e->get(kParamFontColor, typeRGBColor, colour)) self->SetFontColor(colour.red, colour.green, colour.blue);
    return plat::kEventNotHandledErr;
  }
  if (e->eventClass() == plat::kEventClassWindow)
    return e->kind() == kEventWindowFocusAcquired || e->kind() == kEventWindowFocusRelinquish
               ? plat::kNoErr
               : plat::kEventNotHandledErr;
  plat::HICommand command;
  // The order of the tests matters: commandID is read only once get has filled the command.
  if (e->eventClass() == plat::kEventClassCommand && e->get(plat::kEventParamDirectObject, plat::typeHICommand, command) &&
      command.commandID == kCommandShowHideFontPanel)
    self->EndDialog(IDOK);
  return plat::kEventNotHandledErr;
}

// Works from any stage of setup, even with nothing created, because each step checks its own
// handle or pointer first.
void CFontDialog::Dispose() {
  // The panel reports to nobody until the next pass.
  if (m_fontTarget) plat::SetFontPanelSelection(plat::FontChoice{}, nullptr);
  // Disposing the window removes the handlers installed on it.
  if (m_fontHandler && plat::Window::isValid(PlatHandle(m_hWnd))) plat::removeEventHandler(m_fontHandler);
  // Cleared so that a later InstallHandlersEx neither removes a dead handler nor installs on a
  // target that has gone.
  m_fontHandler = nullptr;
  m_fontTarget = nullptr;
  if (plat::Window* window = plat::Window::fromHandle(PlatHandle(m_hWnd))) {
    RemovePtrFromProperty();
    // Ownership is given up before the window is disposed here, so that the handle is not left
    // marked as the dialog's to destroy.
    m_bOwnsHandle = false;
    window->dispose();
  }
  m_hWnd = m_hWindow = nullptr;
}
