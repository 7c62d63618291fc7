/*
 * Keeps an editable text's selection, item list and drawing on top of a View, which holds the text
 * itself. Typing runs from typeText through offerChange, where a handler can refuse, to
 * takeEditedText, which stores the result and reports it. Setting the text as tagged data takes
 * another path: the text waits in m_pendingText while an event goes out, and the standard handler
 * stores it. Selection positions are UTF-16 units while the text is UTF-8, so edits convert back
 * and forth. Drawing measures the text through a cache that prefixWidths keeps.
 */
#include "platform/windows/TextField.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/events/EventTarget.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/internal/ToolkitRef.h"
#include "platform/text/TextDrawing.h"
#include "platform/text/TextEncoding.h"
#include "platform/windows/View.h"
#include "platform/windows/internal/ControlWidget.h"

namespace plat {

namespace {

// An event with no direct object, or one that names another view, is not the field's; without this
// test it would be answered here.
bool isTextFieldEvent(Event* e, const View* v) {
  Handle h = 0;
  return e->get(kEventParamDirectObject, typeViewRef, h) && h == v->handle();
}

std::u16string utf16(const std::string& s) {
  std::u16string out;
  Utf8ToUtf16(s.data(), s.size(), out);
  return out;
}

// The text's length in UTF-16 units, the units of the selection: counted
// over the bytes (every character but the supplementary ones is one unit),
// since a selection change must not convert a long text.
int32_t unitsIn(const std::string& s) {
  // Counting lead bytes matches the conversion only for well-formed text, so malformed text is
  // really converted and measured.
  if (!IsValidUtf8(s.data(), s.size())) return int32_t(std::min<size_t>(utf16(s).size(), INT32_MAX));
  size_t units = 0;
  // Continuation bytes count nothing, and a lead byte of 0xF0 or more counts twice, for a
  // surrogate pair. The bytes C3 A9 give 1 + 0 = 1 unit; F0 9F 98 80 gives 2.
  for (unsigned char b : s) units += ((b & 0xC0) != 0x80) + (b >= 0xF0);
  return int32_t(std::min<size_t>(units, INT32_MAX));
}

std::string utf8(const std::u16string& s) {
  std::string out;
  Utf16ToUtf8(s.data(), s.size(), out);
  return out;
}

// Takes over the caller's reference to the event. The target is retained because a handler may
// dispose the view, which releases the view's own reference while the event is still under way.
int32_t send(View* v, Event* e) {
  Handle h = v->handle();
  e->set(kEventParamDirectObject, typeViewRef, h);
  EventTarget* target = v->target()->retain();
  int32_t r = sendEventToEventTarget(e, target);
  target->release();
  e->release();
  return r;
}

}  // namespace

TextField* TextField::attachTo(View* view, bool combo) {
  if (!view) return nullptr;
  auto* field = new TextField;
  field->m_combo = combo;
  // The order matters: install() works on view(), so the field is attached first, and makeControl
  // is given the kind set just before it.
  ViewSubclass::attach(view, field);
  view->setKind(combo ? kComboBoxFieldKind : kTextFieldKind);
  view->setFocusOnClick(true);
  field->install();
  view->makeControl(view->kind());
  return field;
}

TextField* TextField::of(View* view) { return dynamic_cast<TextField*>(ViewSubclass::of(view)); }

// The field's own handling: drawing, and storing the text a set-data
// event carries once the handlers let it through.
void TextField::install() {
  View* v = view();
  // The handler captures the view and looks the field up at each event, so it holds no field
  // pointer that could outlive the field.
  v->target()->setStandardHandler([v](Event* e) -> int32_t {
    TextField* self = TextField::of(v);
    if (!self || e->eventClass() != kEventClassControl || !isTextFieldEvent(e, v)) return kEventNotHandledErr;
    if (e->kind() == kEventControlDraw) {
      GraphicsContext* gc = nullptr;
      if (!e->get(kEventParamDrawingContext, typeDrawingContext, gc) || !gc) return kEventNotHandledErr;
      self->draw(gc);
      return kNoErr;
    }
    if (e->kind() == kEventControlSetData) {
      // The event carries no text; setData has left it in m_pendingText before sending. The
      // selection becomes a caret after the last character.
      v->setText(self->m_pendingText);
      self->m_selStart = self->m_selEnd = unitsIn(self->m_pendingText);
      v->setNeedsDisplay();
      return kNoErr;
    }
    return kEventNotHandledErr;
  });
}

void TextField::setSingleLine(bool single) {
  // Remaking the toolkit widget is not done for a value that stays the same. A combo field keeps
  // its widget in either case.
  if (single == m_singleLine) return;
  m_singleLine = single;
  if (!m_combo) ControlWidget::remake(view());
}

void TextField::selection(int32_t* start, int32_t* end) const {
  if (start) *start = m_selStart;
  if (end) *end = m_selEnd;
}

void TextField::setSelection(int32_t start, int32_t end) {
  const int32_t n = unitsIn(view()->text());
  // The end is raised to the start, then both are held inside the text. With 5 units, (3, 1)
  // becomes a caret at 3 and (-2, 99) selects 0 to 5.
  m_selStart = std::clamp<int32_t>(start, 0, n);
  m_selEnd = std::clamp<int32_t>(std::max(start, end), m_selStart, n);
  view()->setNeedsDisplay();
}

// ---- List ------------------------------------------------------------------

bool TextField::insertItem(size_t index, const std::string& text) {
  // An index equal to the count is allowed and appends. Since a field without a list is refused
  // here, its m_items stays empty and the lookups below fail by their range check.
  if (!m_combo || index > m_items.size()) return false;
  m_items.insert(m_items.begin() + std::ptrdiff_t(index), text);
  view()->setNeedsDisplay();
  return true;
}

bool TextField::removeItem(size_t index) {
  if (!m_combo || index >= m_items.size()) return false;
  m_items.erase(m_items.begin() + std::ptrdiff_t(index));
  view()->setNeedsDisplay();
  return true;
}

bool TextField::itemText(size_t index, std::string* text) const {
  if (index >= m_items.size()) return false;
  if (text) *text = m_items[index];
  return true;
}

bool TextField::chooseItem(size_t index) {
  if (index >= m_items.size()) return false;
  view()->setText(m_items[index]);
  // The text is set first, as the selection is clamped to it; INT32_MAX then means the end of the
  // text. Both are in place before the handlers hear of the choice.
  setSelection(0, INT32_MAX);
  Event* e = Event::create(kEventClassComboBox, kEventComboBoxListItemSelected, currentEventTime());
  int64_t i = int64_t(index);
  e->set(kEventParamComboBoxListSelectedItemIndex, typeCFIndex, i);
  send(view(), e);
  return true;
}

// ---- Input -----------------------------------------------------------------

bool TextField::typeText(const std::string& text) {
  View* v = view();
  if (!v->isEnabled()) return false;
  // Edited as UTF-16 because the selection counts in those units. With "abcd", selection 1 to 3
  // and "X" typed, the range is {1, 2}, the result "aXd" and the caret 2.
  std::u16string current = utf16(v->text()), added = utf16(text);
  if (m_singleLine) {
    std::u16string kept;
    // Line breaks go before the change is offered, so the handlers see just what would be
    // inserted.
    for (char16_t c : added)
      if (c != u'\r' && c != u'\n') kept += c;
    added = kept;
  }
  TextRange range{m_selStart, m_selEnd - m_selStart};
  if (!offerChange(range, utf8(added))) return false;
  current.replace(size_t(range.location), size_t(range.length), added);
  const int32_t caret = int32_t(std::min<size_t>(size_t(range.location) + added.size(), INT32_MAX));
  takeEditedText(utf8(current), caret, caret);
  return true;
}

bool TextField::offerChange(TextRange range, const std::string& text) {
  // The event carries only a pointer to this local string, so a handler must copy what it wants to
  // keep. Changes to it are not read back.
  std::string candidate = text;
  const std::string* candidatePtr = &candidate;
  Event* should = Event::create(kEventClassTextField, kEventTextShouldChangeInRange, currentEventTime());
  should->set(kEventParamTextSelection, typeCFRange, range);
  should->set(kEventParamCandidateText, typePointer, candidatePtr);
  return send(view(), should) == kEventNotHandledErr;
}

void TextField::takeEditedText(const std::string& text, int32_t selStart, int32_t selEnd) {
  View* v = view();
  // The selection is set ahead of setText, which updates the control at once, so the control never
  // meets the new text with the old selection. The positions are not clamped here; the caller
  // passes ones that fit the text.
  m_selStart = selStart;
  m_selEnd = std::max(selStart, selEnd);
  v->setText(text);
  v->setNeedsDisplay();
  sendTextEvent(kEventTextDidChange);
}

void TextField::setJustification(Justification j) {
  m_justification = j;
  view()->setNeedsDisplay();
}

void TextField::accept() {
  if (m_singleLine) sendTextEvent(kEventTextAccepted);
}

void TextField::sendTextEvent(uint32_t kind) {
  send(view(), Event::create(kEventClassTextField, kind, currentEventTime()));
}

// ---- Data ------------------------------------------------------------------

int32_t TextField::getData(FourCC tag, size_t size, void* data, size_t* outSize) {
  if (tag == fourCC("text")) {
    const std::string& t = view()->text();
    // The full length is reported even when the buffer is shorter: for "hello" and a size of 3,
    // three bytes are copied and outSize is 5. A null data pointer just asks for the size.
    if (outSize) *outSize = t.size();
    if (data) std::memcpy(data, t.data(), std::min(size, t.size()));
    return kNoErr;
  }
  if (tag == fourCC("sele")) {
    int32_t sel[2] = {m_selStart, m_selEnd};
    if (outSize) *outSize = sizeof sel;
    if (data) std::memcpy(data, sel, std::min(size, sizeof sel));
    return kNoErr;
  }
  if (tag == fourCC("sglc")) {
    uint8_t single = m_singleLine ? 1 : 0;
    if (outSize) *outSize = 1;
    if (data && size >= 1) std::memcpy(data, &single, 1);
    return kNoErr;
  }
  return kControlPropertyNotFoundErr;
}

int32_t TextField::setData(FourCC tag, size_t size, const void* data) {
  if (tag == fourCC("text")) {
    // A null pointer means an empty text, whatever the size says. The return value is kNoErr even
    // if a handler kept the event from reaching the field.
    m_pendingText.assign(static_cast<const char*>(data), data ? size : 0);
    send(view(), Event::create(kEventClassControl, kEventControlSetData, currentEventTime()));
    return kNoErr;
  }
  if (tag == fourCC("sele")) {
    int32_t sel[2];
    if (size < sizeof sel || !data) return kParamErr;
    std::memcpy(sel, data, sizeof sel);
    setSelection(sel[0], sel[1]);
    return kNoErr;
  }
  if (tag == fourCC("sglc")) {
    if (size < 1 || !data) return kParamErr;
    setSingleLine(*static_cast<const uint8_t*>(data) != 0);
    return kNoErr;
  }
  return kControlPropertyNotFoundErr;
}

// ---- Drawing ---------------------------------------------------------------

const std::vector<double>& TextField::prefixWidths(const std::string& text, const TextStyle& style, double reach) {
  // The cache is keyed by the text alone. That holds because draw() varies only the colour of the
  // style; a style of another size would get the old widths.
  const bool sameText = !m_prefix.empty() && text == m_measuredText;
  if (sameText && (m_measuredAll || m_prefix.back() >= reach)) return m_prefix;
  if (!sameText) {
    m_measuredText = text;
    // The g_utf8 functions used here and in draw() need well-formed text, so they work on
    // m_shownText, while m_measuredText keeps the original for the comparison.
    if (g_utf8_validate(text.data(), gssize(text.size()), nullptr)) {
      m_shownText = text;
    } else {
      ToolkitRef<char> valid(g_utf8_make_valid(text.data(), gssize(text.size())));
      m_shownText = valid.get();
    }
  }
  // The text's head, doubled until it reaches past the width: the
  // characters near the head's cut lie beyond what is drawn, so that their
  // shaping without what follows them does not show.
  const char* begin = m_shownText.c_str();
  const size_t characters = size_t(g_utf8_strlen(begin, gssize(m_shownText.size())));
  // For 1000 characters the heads are 256, 512 and then the whole text, since 1024 exceeds it. An
  // unbounded reach is never met, so the loop ends with the whole text.
  for (size_t head = 256;; head *= 2) {
    if (head >= characters) {
      m_prefix = MeasureTextPrefixes(style, m_shownText);
      m_measuredAll = true;
      break;
    }
    const char* cut = g_utf8_offset_to_pointer(begin, glong(head));
    m_prefix = MeasureTextPrefixes(style, std::string(begin, size_t(cut - begin)));
    m_measuredAll = false;
    if (m_prefix.back() >= reach) break;
  }
  return m_prefix;
}

void TextField::draw(GraphicsContext* gc) {
  View* v = view();
  const Rect f = v->frame();
  const double w = f.size.width, h = f.size.height;
  const double arrow = m_combo ? std::min(20.0, h) : 0;
  gc->saveGState();
  gc->setFillColor(v->isEnabled() ? Color{1, 1, 1, 1} : Color{0.94, 0.94, 0.94, 1});
  gc->fillRect(makeRect(0, 0, w, h));
  TextStyle style;
  style.size = 12;
  style.color = v->isEnabled() ? Color{0, 0, 0, 1} : Color{0.5, 0.5, 0.5, 1};
  double ascent = 10, descent = 3;
  GetTextStyleExtent(style, &ascent, &descent);
  const std::string& text = v->text();
  const double inner = w - arrow - 8;
  // A left-aligned single line needs the widths only as far as the field
  // shows (and a margin for the shaping at the measured head's end); a
  // centred or right-aligned text, or lines, need the whole width.
  const double reach = m_singleLine && m_justification == kLeft ? inner + 64 : HUGE_VAL;
  const std::vector<double>& prefix = prefixWidths(text, style, reach);
  const double textWidth = prefix.empty() ? 0 : prefix.back();
  double x = 4;
  // In a field 100 wide without an arrow, inner is 92; a text 40 wide starts at 30 when centred
  // and at 56 when right-aligned.
  if (m_justification == kCenter) x = 4 + (inner - textWidth) / 2;
  if (m_justification == kRight) x = 4 + inner - textWidth;
  const double baseline = m_singleLine ? (h + ascent - descent) / 2 : 3 + ascent;
  const double clipRight = std::max(1.0, w - arrow - 1);
  gc->clipToRect(makeRect(1, 1, std::max(0.0, w - arrow - 2), std::max(0.0, h - 2)));
  // The prefix widths count characters; the selection counts UTF-16 units,
  // which agree outside the supplementary planes.
  auto at = [&](int32_t i) { return prefix.empty() ? 0.0 : prefix[std::min<size_t>(size_t(i), prefix.size() - 1)]; };
  if (m_selEnd > m_selStart) {
    gc->setFillColor(Color{0.7, 0.82, 1, 1});
    gc->fillRect(makeRect(x + at(m_selStart), baseline - ascent, at(m_selEnd) - at(m_selStart), ascent + descent));
  }
  // Filled by the prefixWidths call above, which must come first.
  const std::string& shown = m_shownText;
  const char* begin = shown.c_str();
  if (m_singleLine) {
    // Only the characters inside the field are drawn: those whose extent
    // meets the visible width, and one more on either side.
    size_t first = 0, last = prefix.size() - 1;
    if (prefix.size() > 1) {
      // prefix[i] is the width before character i. With characters 10 wide and x = -194, the first
      // entry above 195 is number 20; stepping back two starts at 18, one before the character
      // that crosses the edge.
      first = size_t(std::upper_bound(prefix.begin(), prefix.end(), 1 - x) - prefix.begin());
      first = first >= 2 ? first - 2 : 0;
      last = size_t(std::lower_bound(prefix.begin(), prefix.end(), clipRight - x) - prefix.begin());
      last = std::min(last + 1, prefix.size() - 1);
    }
    const char* from = g_utf8_offset_to_pointer(begin, glong(first));
    const char* to = g_utf8_offset_to_pointer(from, glong(last - first));
    DrawText(*gc, style, std::string(from, size_t(to - from)), x + prefix[first], baseline, 1, 0);
  } else {
    // The lines that fit the field's height (and one more).
    const char* end = begin + shown.size();
    const char* to = begin;
    // A height of 60 with lines of 13 gives 4 + 2 = 6 lines. The lower bound of 1 keeps the
    // division from failing on an empty extent.
    const int lines = int(h / std::max(1.0, ascent + descent)) + 2;
    for (int i = 0; i < lines && to < end; ++i) {
      const char* newline = static_cast<const char*>(std::memchr(to, '\n', size_t(end - to)));
      to = newline ? newline + 1 : end;
    }
    DrawText(*gc, style, std::string(begin, size_t(to - begin)), x, baseline, 1, 0);
  }
  // Ends the clip, which leaves out the arrow's area and the outer edge drawn next.
  gc->restoreGState();
  if (m_combo) {
    gc->setFillColor(Color{0.9, 0.9, 0.9, 1});
    gc->fillRect(makeRect(w - arrow, 0, arrow, h));
    gc->setFillColor(Color{0.2, 0.2, 0.2, 1});
    gc->beginPath();
    gc->moveToPoint(w - arrow + arrow * 0.3, h * 0.42);
    gc->addLineToPoint(w - arrow * 0.3, h * 0.42);
    gc->addLineToPoint(w - arrow / 2, h * 0.62);
    gc->closePath();
    gc->fillPath();
  }
  // The half-pixel inset puts the one-unit frame line squarely on a row or column of pixels.
  gc->setStrokeColor(Color{0.55, 0.55, 0.55, 1});
  gc->setLineWidth(1);
  gc->strokeRect(makeRect(0.5, 0.5, w - 1, h - 1));
}

}  // namespace plat
