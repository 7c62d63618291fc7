/*
 * Implements a list with columns, sorting and selection on top of a plain view. Items are just the
 * numbers 1 to m_count; texts, custom cells and comparisons come from callbacks. When the list is
 * sorted, an order vector maps rows to items. A mouse-down becomes a control click, which tracking
 * resolves to the header, a row or empty space. The new selection is then compared with the
 * earlier one, and a difference leads to the notification and the view's command. Drawing walks
 * the rows from the scroll offset and asks the callbacks for each visible cell.
 */
#include "platform/windows/DataBrowser.h"

#include <algorithm>
#include <cmath>

#include "platform/events/EventLoop.h"
#include "platform/events/EventTarget.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/text/TextDrawing.h"
#include "platform/windows/View.h"

namespace plat {

namespace {

constexpr FourCC kDataBrowserKind = fourCC("datb");

bool isEventOf(Event* e, const View* v) {
  Handle h = 0;
  // Views are compared by handle, so a control event about another view is left alone.
  return e->get(kEventParamDirectObject, typeViewRef, h) && h == v->handle();
}

void sendClick(View* v, Event* mouse) {
  Event* click = Event::create(kEventClassControl, kEventControlClick, mouse->time());
  Handle h = v->handle();
  click->set(kEventParamDirectObject, typeViewRef, h);
  // Values absent from the mouse event stay absent from the click; without a window location the
  // standard handling leaves the click unhandled.
  Point global, local;
  if (mouse->get(kEventParamMouseLocation, typeHIPoint, global)) click->set(kEventParamMouseLocation, typeHIPoint, global);
  if (mouse->get(kEventParamWindowMouseLocation, typeHIPoint, local))
    click->set(kEventParamWindowMouseLocation, typeHIPoint, local);
  uint32_t mods = 0;
  if (mouse->get(kEventParamKeyModifiers, typeUInt32, mods)) click->set(kEventParamKeyModifiers, typeUInt32, mods);
  // The extra reference keeps the target valid through the send, even if a handler disposes of the
  // view.
  EventTarget* target = v->target()->retain();
  sendEventToEventTarget(click, target);
  target->release();
  click->release();
}

}  // namespace

DataBrowser* DataBrowser::create(View* superview, const Rect& frame) {
  View* v = View::create(superview, frame);
  return v ? attachTo(v) : nullptr;
}

DataBrowser* DataBrowser::attachTo(View* view) {
  if (!view) return nullptr;
  auto* browser = new DataBrowser;
  // The browser is attached before install() asks it for its view, and the kind is set before
  // makeControl() is given it.
  ViewSubclass::attach(view, browser);
  view->setKind(kDataBrowserKind);
  browser->install();
  view->makeControl(view->kind());
  return browser;
}

// Null for a view without a subclass object or with one of another class.
DataBrowser* DataBrowser::of(View* view) { return dynamic_cast<DataBrowser*>(ViewSubclass::of(view)); }

// The browser's own handling of the events its handlers leave: drawing,
// a mouse-down becoming a control click, the click's tracking, arrow keys.
void DataBrowser::install() {
  View* v = view();
  v->target()->setStandardHandler([v](Event* e) -> int32_t {
    // Looked up at each event and not captured, so a view that no longer has a browser leaves the
    // event unhandled.
    DataBrowser* self = DataBrowser::of(v);
    if (!self) return kEventNotHandledErr;
    if (e->eventClass() == kEventClassControl && isEventOf(e, v)) {
      if (e->kind() == kEventControlDraw) {
        GraphicsContext* gc = nullptr;
        if (!e->get(kEventParamDrawingContext, typeDrawingContext, gc) || !gc) return kEventNotHandledErr;
        self->draw(gc);
        return kNoErr;
      }
      if (e->kind() == kEventControlClick) {
        Point local;
        uint32_t mods = 0;
        e->get(kEventParamKeyModifiers, typeUInt32, mods);
        if (!e->get(kEventParamWindowMouseLocation, typeHIPoint, local)) return kEventNotHandledErr;
        // The event carries window coordinates, while tracking works in those of the view.
        self->trackClick(View::convertPoint(local, nullptr, v), mods);
        return kNoErr;
      }
      return kEventNotHandledErr;
    }
    if (e->eventClass() == kEventClassMouse && e->kind() == kEventMouseDown) {
      // Sent as an event of its own and not tracked directly, so that handlers installed on the
      // view can take the click before the standard handling does.
      sendClick(v, e);
      return kNoErr;
    }
    if (e->eventClass() == kEventClassKeyboard && e->kind() == kEventRawKeyDown) {
      uint32_t code = 0;
      if (!e->get(kEventParamKeyCode, typeUInt32, code)) return kEventNotHandledErr;
      // Code 125 moves one row down and 126 one row up; other keys are left unhandled.
      if (code == 125 || code == 126) {
        self->moveSelection(code == 125 ? 1 : -1);
        return kNoErr;
      }
    }
    return kEventNotHandledErr;
  });
}

// ---- Items -----------------------------------------------------------------

int32_t DataBrowser::addItems(uint32_t count) {
  // With 5 items present, adding 3 creates the IDs 6, 7 and 8; the existing IDs keep their heights
  // and selection.
  m_count += count;
  sortItems();
  view()->setNeedsDisplay();
  return kNoErr;
}

int32_t DataBrowser::removeAllItems() {
  // What is stored by ID goes too, since the next addItems() starts again at 1 and the new items
  // would otherwise inherit old heights and selection.
  m_count = 0;
  m_order.clear();
  m_selection.clear();
  m_itemHeights.clear();
  view()->setNeedsDisplay();
  return kNoErr;
}

int32_t DataBrowser::itemRow(uint32_t itemID, uint32_t* row) const {
  if (itemID < 1 || itemID > m_count) return kItemNotFoundErr;
  uint32_t r = itemID - 1;
  // The order holds every ID once, so a valid ID is found. With the order 3, 1, 2, item 1 is in
  // row 1. The search is linear in the number of items.
  if (!m_order.empty()) r = uint32_t(std::find(m_order.begin(), m_order.end(), itemID) - m_order.begin());
  if (row) *row = r;
  return kNoErr;
}

int32_t DataBrowser::itemAtRow(uint32_t row, uint32_t* itemID) const {
  if (row >= m_count) return kItemNotFoundErr;
  // The inverse of itemRow(): with the order 3, 1, 2, row 0 gives item 3.
  if (itemID) *itemID = m_order.empty() ? row + 1 : m_order[row];
  return kNoErr;
}

// ---- Sorting ---------------------------------------------------------------

void DataBrowser::sortItems() {
  m_order.clear();
  // An empty order stands for the natural one, in which row r shows item r + 1. Without a compare
  // callback a sort property has no effect on the rows.
  if (!m_compare || m_sortProperty == 0 || m_count == 0) return;
  m_order.resize(m_count);
  for (uint32_t i = 0; i < m_count; ++i) m_order[i] = i + 1;
  View* v = view();
  const FourCC property = m_sortProperty;
  ItemCompareProc compare = m_compare;
  // The callback has to behave as a strict "comes before", as std::stable_sort requires; answering
  // true for equal items breaks the sort.
  std::stable_sort(m_order.begin(), m_order.end(),
                   [&](uint32_t a, uint32_t b) { return compare(v, a, b, property); });
  // Reversing also turns equal items round: if 3 comes before the equal items 1 and 2, ascending
  // gives 3, 1, 2 and descending 2, 1, 3.
  if (m_sortOrder == kSortDescending) std::reverse(m_order.begin(), m_order.end());
}

int32_t DataBrowser::setSortProperty(FourCC property) {
  // Zero is accepted without a matching column and switches sorting off.
  if (property != 0 && std::none_of(m_columns.begin(), m_columns.end(),
                                    [property](const Column& c) { return c.property == property; }))
    return kPropertyNotFoundErr;
  m_sortProperty = property;
  return updateItems();
}

int32_t DataBrowser::setSortOrder(SortOrder order) {
  m_sortOrder = order;
  return updateItems();
}

int32_t DataBrowser::updateItems() {
  sortItems();
  view()->setNeedsDisplay();
  return kNoErr;
}

void DataBrowser::clickHeader(double x) {
  // Columns are laid out from the negative scroll offset, as in draw(): scrolled by 30, a first
  // column 100 wide covers x from -30 to 70.
  double left = -double(m_scrollLeft);
  for (size_t c = 0; c < m_columns.size(); ++c) {
    // The last column takes everything to its right, because draw() stretches it to the edge. With
    // widths 100 and 80, x = 500 still hits the second.
    const double right = c + 1 == m_columns.size() ? 1e9 : left + m_columns[c].width;
    if (x >= left && x < right) {
      // A click on the column already sorted by flips the direction; a click on another column
      // keeps the present direction.
      if (m_columns[c].property == m_sortProperty)
        setSortOrder(m_sortOrder == kSortAscending ? kSortDescending : kSortAscending);
      else
        setSortProperty(m_columns[c].property);
      return;
    }
    left = right;
  }
}

// ---- Selection -------------------------------------------------------------

int32_t DataBrowser::setSelectedItems(const std::vector<uint32_t>& ids, SelectionOperation operation) {
  // This path sends no notification and no command; those come from selectionChanged(), which the
  // click and arrow-key code calls.
  if (operation == kItemsAssign) m_selection.clear();
  for (uint32_t id : ids) {
    // IDs outside the list are skipped without an error, so the selection holds only existing
    // items.
    if (id < 1 || id > m_count) continue;
    switch (operation) {
      case kItemsAdd:
      case kItemsAssign: m_selection.insert(id); break;
      case kItemsRemove: m_selection.erase(id); break;
      case kItemsToggle:
        // erase() returns 0 when the item was not selected, and only then is it inserted. An ID
        // listed twice ends as it began.
        if (!m_selection.erase(id)) m_selection.insert(id);
        break;
    }
  }
  // Removing with no list clears the selection.
  if (operation == kItemsRemove && ids.empty()) m_selection.clear();
  view()->setNeedsDisplay();
  return kNoErr;
}

int32_t DataBrowser::selectionAnchors(uint32_t* first, uint32_t* last) const {
  // The set is ordered by ID, so its ends are the lowest and highest selected IDs, whatever rows
  // they are in. Zero means that nothing is selected.
  uint32_t f = m_selection.empty() ? 0 : *m_selection.begin();
  uint32_t l = m_selection.empty() ? 0 : *m_selection.rbegin();
  if (first) *first = f;
  if (last) *last = l;
  return kNoErr;
}

void DataBrowser::selectionChanged(const std::set<uint32_t>& before) {
  // Clicking the only selected row again ends here, with nothing sent.
  if (before == m_selection) return;
  view()->setNeedsDisplay();
  // The loop runs over a copy because the callback may change the selection. Only newly selected
  // items are reported, not deselected ones.
  if (m_notify)
    for (uint32_t id : std::set<uint32_t>(m_selection))
      if (!before.count(id)) m_notify(view(), id, kItemSelected);
  uint32_t command = view()->commandID();
  // The command is optional; 0 means that the view has none.
  if (command == 0) return;
  Event* e = Event::create(kEventClassCommand, kEventCommandProcess, currentEventTime());
  HICommand cmd;
  cmd.commandID = command;
  e->set(kEventParamDirectObject, typeHICommand, cmd);
  EventTarget* target = view()->target()->retain();
  sendEventToEventTarget(e, target);
  target->release();
  e->release();
}

// ---- Columns ---------------------------------------------------------------

int32_t DataBrowser::addColumn(const Column& column) {
  // The property is the key by which columns are looked up, so a second column with the same one
  // is refused.
  for (const Column& c : m_columns)
    if (c.property == column.property) return kParamErr;
  m_columns.push_back(column);
  view()->setNeedsDisplay();
  return kNoErr;
}

int32_t DataBrowser::columnWidth(FourCC property, uint16_t* width) const {
  for (const Column& c : m_columns)
    if (c.property == property) {
      if (width) *width = uint16_t(c.width);
      return kNoErr;
    }
  return kPropertyNotFoundErr;
}

int32_t DataBrowser::setColumnWidth(FourCC property, uint16_t width) {
  for (Column& c : m_columns)
    if (c.property == property) {
      // The width is stored as a signed 16-bit number: 40000 is capped at 32767 and does not turn
      // negative.
      c.width = int16_t(std::min<int>(width, 0x7FFF));
      view()->setNeedsDisplay();
      return kNoErr;
    }
  return kPropertyNotFoundErr;
}

int32_t DataBrowser::setColumnCustom(FourCC property, bool custom) {
  for (Column& c : m_columns)
    if (c.property == property) {
      c.custom = custom;
      view()->setNeedsDisplay();
      return kNoErr;
    }
  return kPropertyNotFoundErr;
}

// ---- Geometry --------------------------------------------------------------

int32_t DataBrowser::setRowHeight(uint16_t height) {
  m_rowHeight = height;
  view()->setNeedsDisplay();
  return kNoErr;
}

int32_t DataBrowser::itemRowHeight(uint32_t itemID, uint16_t* height) const {
  if (itemID < 1 || itemID > m_count) return kItemNotFoundErr;
  auto it = m_itemHeights.find(itemID);
  // A height set for the single item takes precedence over the common row height.
  if (height) *height = it == m_itemHeights.end() ? m_rowHeight : it->second;
  return kNoErr;
}

int32_t DataBrowser::setItemRowHeight(uint32_t itemID, uint16_t height) {
  if (itemID < 1 || itemID > m_count) return kItemNotFoundErr;
  m_itemHeights[itemID] = height;
  view()->setNeedsDisplay();
  return kNoErr;
}

int32_t DataBrowser::setHeaderHeight(uint16_t height) {
  m_headerHeight = height;
  view()->setNeedsDisplay();
  return kNoErr;
}

int32_t DataBrowser::scrollPosition(uint32_t* top, uint32_t* left) const {
  if (top) *top = m_scrollTop;
  if (left) *left = m_scrollLeft;
  return kNoErr;
}

int32_t DataBrowser::setScrollPosition(uint32_t top, uint32_t left) {
  // Never beyond the last row's bottom.
  uint32_t content = rowTop(m_count);
  // With 100 rows of 20, a view 217 high and a header of 17, 200 is visible and the largest top is
  // 2000 - 200 = 1800; a request for 5000 ends there. A list shorter than the view stays at 0.
  double visible = std::max(0.0, view()->frame().size.height - m_headerHeight);
  uint32_t maxTop = content > visible ? uint32_t(content - visible) : 0;
  m_scrollTop = std::min(top, maxTop);
  m_scrollLeft = left;
  view()->setNeedsDisplay();
  return kNoErr;
}

void DataBrowser::scrollBars(bool* horizontal, bool* vertical) const {
  if (horizontal) *horizontal = m_hScroll;
  if (vertical) *vertical = m_vScroll;
}

void DataBrowser::setScrollBars(bool horizontal, bool vertical) {
  m_hScroll = horizontal;
  m_vScroll = vertical;
  view()->setNeedsDisplay();
}

uint16_t DataBrowser::heightOfRow(uint32_t row) const {
  auto it = m_itemHeights.find(row + 1);
  return it == m_itemHeights.end() ? m_rowHeight : it->second;
}

uint32_t DataBrowser::rowTop(uint32_t row) const {
  // With one common height a product is enough; otherwise the heights above the row are added up.
  // Passing m_count gives the height of the whole content, as scrolling and drawing use it.
  if (m_itemHeights.empty()) return row * uint32_t(m_rowHeight);
  uint32_t top = 0;
  for (uint32_t r = 0; r < row && r < m_count; ++r) top += heightOfRow(r);
  return top;
}

int32_t DataBrowser::rowAt(double contentY) const {
  // The coordinate counts from the top of the first row with scrolling included. With rows of 20,
  // 45 falls in row 2; a position below the last row gives -1.
  if (contentY < 0) return -1;
  uint32_t top = 0;
  for (uint32_t r = 0; r < m_count; ++r) {
    uint32_t h = heightOfRow(r);
    if (contentY < top + h) return int32_t(r);
    top += h;
  }
  return -1;
}

int32_t DataBrowser::revealItem(uint32_t itemID, uint32_t options) {
  uint32_t row;
  if (int32_t err = itemRow(itemID, &row)) return err;
  uint32_t top = rowTop(row), bottom = top + heightOfRow(row);
  double visible = std::max(0.0, view()->frame().size.height - m_headerHeight - (m_hScroll ? View::kScrollBarWidth : 0));
  // Scrolls no further than needed: a row above the view is aligned with its top, one below with
  // its bottom. With 200 visible from 0, a row from 400 to 420 sets the top to 420 - 200 = 220,
  // and a row already in view causes no scrolling.
  if (top < m_scrollTop)
    setScrollPosition(top, m_scrollLeft);
  else if (bottom > m_scrollTop + visible)
    setScrollPosition(uint32_t(std::max(0.0, bottom - visible)), m_scrollLeft);
  // Without the option the revealed item becomes the whole selection.
  if (!(options & kRevealWithoutSelecting)) setSelectedItems({itemID}, kItemsAssign);
  return kNoErr;
}

// ---- Tracking --------------------------------------------------------------

void DataBrowser::trackClick(Point where, uint32_t modifiers) {
  if (!view()->isEnabled()) return;
  if (where.y < m_headerHeight) {
    // Header clicks serve only to sort, so without a compare callback they do nothing.
    if (m_compare) clickHeader(where.x);
    return;
  }
  // Turns the view position into a content position: y = 60 with a header of 17 and a scroll of 40
  // gives 83, which is row 4 when rows are 20 high.
  int32_t row = rowAt(where.y - m_headerHeight + m_scrollTop);
  std::set<uint32_t> before = m_selection;
  if (row < 0) {
    // A click below the last row clears the selection, but not with Shift or Command held, when
    // the user is extending it.
    if (!(modifiers & (kShiftKey | kCmdKey))) m_selection.clear();
  } else {
    uint32_t id = 0;
    itemAtRow(uint32_t(row), &id);
    // Command is tested first, so with both keys held the click toggles the item.
    if (modifiers & kCmdKey) {
      if (!m_selection.erase(id)) m_selection.insert(id);
    } else if ((modifiers & kShiftKey) && !m_selection.empty()) {
      uint32_t from = std::min(id, *m_selection.begin()), to = std::max(id, *m_selection.rbegin());
      for (uint32_t i = from; i <= to; ++i) m_selection.insert(i);
    } else {
      m_selection = {id};
    }
  }
  selectionChanged(before);
}

void DataBrowser::moveSelection(int step) {
  if (m_count == 0) return;
  std::set<uint32_t> before = m_selection;
  // By rows, which follow the sort order.
  int64_t row;
  if (m_selection.empty()) {
    // With nothing selected, down starts at the first row and up at the last.
    row = step > 0 ? 0 : int64_t(m_count) - 1;
  } else {
    // These start values lie outside the rows, so the first selected item replaces both.
    int64_t first = int64_t(m_count), last = -1;
    for (uint32_t id : m_selection) {
      uint32_t r = 0;
      if (itemRow(id, &r) != kNoErr) continue;
      first = std::min<int64_t>(first, r);
      last = std::max<int64_t>(last, r);
    }
    // Moves on from the edge of the selection that faces the direction: with rows 2 and 5
    // selected, down goes to row 6 and up to row 1. At either end of the list the clamp keeps the
    // row valid.
    row = std::clamp<int64_t>((step > 0 ? last : first) + step, 0, int64_t(m_count) - 1);
  }
  uint32_t id = 1;
  itemAtRow(uint32_t(row), &id);
  m_selection = {id};
  // The selection is already set, so this only scrolls, and the row is in view before any callback
  // runs.
  revealItem(id, kRevealWithoutSelecting);
  selectionChanged(before);
}

// ---- Drawing ---------------------------------------------------------------

void DataBrowser::draw(GraphicsContext* gc) {
  const Rect frame = view()->frame();
  const double width = frame.size.width, height = frame.size.height;
  const double sb = View::kScrollBarWidth;
  // The list area leaves out the strips of the scroll bars that are switched on.
  const double listRight = width - (m_vScroll ? sb : 0), listBottom = height - (m_hScroll ? sb : 0);
  gc->saveGState();
  gc->setFillColor(Color{1, 1, 1, 1});
  gc->fillRect(makeRect(0, 0, width, height));
  TextStyle style;
  style.size = 12;
  double ascent = 10, descent = 3;
  GetTextStyleExtent(style, &ascent, &descent);
  if (m_headerHeight > 0) {
    gc->setFillColor(Color{0.92, 0.92, 0.92, 1});
    gc->fillRect(makeRect(0, 0, listRight, m_headerHeight));
    // Column titles, and a triangle on the column the rows are sorted by.
    double x = -double(m_scrollLeft);
    gc->saveGState();
    gc->clipToRect(makeRect(0, 0, listRight, m_headerHeight));
    for (size_t c = 0; c < m_columns.size(); ++c) {
      const Column& col = m_columns[c];
      // The last column fills the remaining width: with a right edge of 300 and widths 100 and 80,
      // the second starts at 100 and becomes 200 wide.
      const double w = c + 1 == m_columns.size() ? std::max(double(col.width), listRight - x) : double(col.width);
      style.color = Color{0.15, 0.15, 0.15, 1};
      // The baseline centres the text: a header of 17 with ascent 10 and descent 3 gives 12, so
      // the text spans 2 to 15.
      if (!col.title.empty()) DrawText(*gc, style, col.title, x + 4, (m_headerHeight + ascent - descent) / 2, 1, 0);
      if (m_sortProperty != 0 && col.property == m_sortProperty) {
        const double cx = x + w - 10, cy = m_headerHeight / 2.0;
        // y grows downwards, so -1 puts the tip above the base and the triangle points up for
        // ascending order.
        const double d = m_sortOrder == kSortAscending ? -1 : 1;
        gc->beginPath();
        gc->moveToPoint(cx - 4, cy - 2 * d);
        gc->addLineToPoint(cx + 4, cy - 2 * d);
        gc->addLineToPoint(cx, cy + 2.5 * d);
        gc->closePath();
        gc->setFillColor(Color{0.3, 0.3, 0.3, 1});
        gc->fillPath();
      }
      gc->setFillColor(Color{0.7, 0.7, 0.7, 1});
      gc->fillRect(makeRect(x + w - 1, 3, 1, std::max(0.0, m_headerHeight - 6.0)));
      x += w;
    }
    gc->restoreGState();
  }
  gc->saveGState();
  // The clip keeps a partly scrolled row from painting over the header or the horizontal scroll
  // bar.
  gc->clipToRect(makeRect(0, m_headerHeight, listRight, std::max(0.0, listBottom - m_headerHeight)));
  double y = double(m_headerHeight) - double(m_scrollTop);
  for (uint32_t row = 0; row < m_count && y < listBottom; ++row) {
    const double h = heightOfRow(row);
    uint32_t id = row + 1;
    itemAtRow(row, &id);
    // Rows scrolled out above the header are not drawn, but their height still counts towards y.
    // The loop itself stops at the first row below the list.
    if (y + h > m_headerHeight) {
      const bool selected = isItemSelected(id);
      if (selected) {
        gc->setFillColor(Color{0.22, 0.45, 0.85, 1});
        gc->fillRect(makeRect(0, y, listRight, h));
      }
      double x = -double(m_scrollLeft);
      for (size_t c = 0; c < m_columns.size(); ++c) {
        const Column& col = m_columns[c];
        // The last column reaches the right edge.
        double w = c + 1 == m_columns.size() ? std::max(double(col.width), listRight - x) : double(col.width);
        Rect cell = makeRect(x, y, w, h);
        if (col.custom) {
          if (m_drawItem) {
            // Saved around the callback so that its colours, clip and other drawing state do not
            // carry over to the next cell.
            gc->saveGState();
            m_drawItem(view(), id, col.property, selected ? 1 : 0, cell, gc);
            gc->restoreGState();
          }
        } else if (m_itemData) {
          std::string text;
          // A callback error or an empty text leaves the cell blank, with the selection colour
          // still showing.
          if (m_itemData(view(), id, col.property, &text) == kNoErr && !text.empty()) {
            gc->saveGState();
            // Ends 2 short of the column's edge, so long text does not touch the next column.
            gc->clipToRect(makeRect(x, y, std::max(0.0, w - 2), h));
            style.color = selected ? Color{1, 1, 1, 1} : Color{0, 0, 0, 1};
            DrawText(*gc, style, text, x + 4, y + (h + ascent - descent) / 2, 1, 0);
            gc->restoreGState();
          }
        }
        x += w;
      }
    }
    y += h;
  }
  gc->restoreGState();
  // Scroll bars: a grey track with a thumb sized to the visible part.
  const double content = rowTop(m_count);
  if (m_vScroll) {
    gc->setFillColor(Color{0.88, 0.88, 0.88, 1});
    gc->fillRect(makeRect(listRight, 0, sb, listBottom));
    // At least 1, so that a list with no room for rows does not give a zero or negative size.
    double visible = std::max(1.0, listBottom - m_headerHeight);
    if (content > visible) {
      double track = listBottom - 4;
      // The thumb is at least 16 long. With a list bottom of 217, 200 visible and a content of
      // 2000, the track is 213 and the thumb 21.3.
      double thumb = std::max(16.0, track * visible / content);
      // The free part of the track stands for the scrolling range: with the same sizes and a
      // scroll of 900 out of 1800, the thumb starts at 2 + 191.7 / 2 = 97.85.
      double pos = 2 + (track - thumb) * double(m_scrollTop) / std::max(1.0, content - visible);
      gc->setFillColor(Color{0.6, 0.6, 0.6, 1});
      gc->fillRect(makeRect(listRight + 3, pos, sb - 6, thumb));
    }
  }
  if (m_hScroll) {
    gc->setFillColor(Color{0.88, 0.88, 0.88, 1});
    gc->fillRect(makeRect(0, listBottom, width, sb));
  }
  gc->setStrokeColor(Color{0.55, 0.55, 0.55, 1});
  gc->setLineWidth(1);
  // The half-unit inset centres the 1-wide line on whole pixels and keeps it inside the view.
  gc->strokeRect(makeRect(0.5, 0.5, width - 1, height - 1));
  gc->restoreGState();
}

}  // namespace plat
