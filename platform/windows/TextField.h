// Text fields: an editable text (the view's text, UTF-8) with a selection,
// single-line or multi-line; a combo-box field (view kind 'cbbx') is a
// single-line field with a list of texts to choose from, an edit field
// has the kind 'etxt'. Drawn with cairo: a framed box, the text, the
// selection; a combo field shows an arrow at its right end.
//
// Tagged data (getViewData / setViewData):
//   'text'  the text (UTF-8 bytes, no terminator)
//   'sele'  the selection: two int32, start and end, in characters
//   'sglc'  one byte: 1 single line, 0 multi-line
// Setting the text sends 'cntl' 103 (set data) to the view's target first,
// with the view as direct object; the field stores the text in its own
// handling of that event, which runs after the installed handlers.
//
// Typing (typeText) offers the change to the handlers as 'txfd' 2 (should
// change in range: the range in characters as 'tsel' of type 'cfrn', two
// int64 location and length; the new text as 'tstx' of type 'ptr ', a
// pointer to a std::string): a handler that takes it refuses the change;
// otherwise the text changes and 'txfd' 3 (did change) follows. Return
// in a single-line field sends 'txfd' 1 (accepted). Choosing a list item
// of a combo field puts its text into the field and sends 'hicb' 1 with
// its index as 'cbli'. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/events/FourCC.h"
#include "platform/graphics/Geometry.h"
#include "platform/windows/ViewSubclass.h"

namespace plat {

class View;
struct TextStyle;

constexpr FourCC kEventParamTextSelection = fourCC("tsel");
constexpr FourCC kEventParamCandidateText = fourCC("tstx");
constexpr FourCC typeCFRange = fourCC("cfrn");
constexpr FourCC kTextFieldKind = fourCC("etxt");
constexpr FourCC kComboBoxFieldKind = fourCC("cbbx");

struct TextRange {
  int64_t location = 0;
  int64_t length = 0;
};

class TextField : public ViewSubclass {
 public:
  enum Justification { kLeft = 0, kCenter = 1, kRight = -1 };

  // Makes the view a text field (with a list when combo is set).
  static TextField* attachTo(View* view, bool combo);
  static TextField* of(View* view);

  bool isCombo() const { return m_combo; }
  bool singleLine() const { return m_singleLine; }
  // A field that changes between one line and several shows another
  // toolkit widget (an entry, a text view).
  void setSingleLine(bool single);
  void setJustification(Justification j);
  Justification justification() const { return m_justification; }
  // The selection in characters, end >= start.
  void selection(int32_t* start, int32_t* end) const;
  void setSelection(int32_t start, int32_t end);

  // ---- The list of a combo field ----
  size_t itemCount() const { return m_items.size(); }
  bool insertItem(size_t index, const std::string& utf8);
  bool removeItem(size_t index);
  bool itemText(size_t index, std::string* utf8) const;
  // Puts the item's text into the field and reports the choice.
  bool chooseItem(size_t index);

  // ---- User input ----
  // Replaces the selection with the text as typing does; false when a
  // handler refused it.
  bool typeText(const std::string& utf8);
  // Return or Enter.
  void accept();
  // The two halves of typing, for an editor that changes its text itself
  // (the toolkit entry showing the field): offers the replacement of a
  // range (UTF-16 units) to the handlers, true when none refused it; then
  // takes the edited text with its selection and reports the change.
  bool offerChange(TextRange range, const std::string& utf8);
  void takeEditedText(const std::string& utf8, int32_t selStart, int32_t selEnd);

  int32_t getData(FourCC tag, size_t size, void* data, size_t* outSize) override;
  int32_t setData(FourCC tag, size_t size, const void* data) override;
  void draw(GraphicsContext* context) override;

 private:
  TextField() = default;
  void install();
  void sendTextEvent(uint32_t kind);

  bool m_combo = false;
  bool m_singleLine = true;
  Justification m_justification = kLeft;
  int32_t m_selStart = 0, m_selEnd = 0;
  std::vector<std::string> m_items;
  std::string m_pendingText;  // the text a set-data event carries
  // The widths of the text's leading parts, measured once for each text
  // the field shows (drawing reads them on every redraw). Only as much of
  // the text is measured as reaches past the given width (all of it when the
  // width is unbounded): a long text in a narrow field costs what is shown.
  // m_shownText is the text as drawn (malformed bytes replaced);
  // m_measuredAll says the widths cover all of it.
  std::string m_measuredText, m_shownText;
  std::vector<double> m_prefix;
  bool m_measuredAll = false;
  const std::vector<double>& prefixWidths(const std::string& text, const TextStyle& style, double reach);
};

}  // namespace plat
