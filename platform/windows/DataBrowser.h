// The data browser: a list view of items (IDs 1 ... count) in columns, each
// column naming a property that the owner's item-data procedure turns into
// the cell's text, or that the owner draws itself (a custom column). The
// browser keeps the items, the selection, the row heights, the scroll
// position, the header height and the columns; it draws them with cairo
// and tracks clicks and arrow keys over them.
//
// Events: a mouse-down over the browser that no handler took becomes a
// control-click event ('cntl' 13, the view as direct object, the mouse
// location) sent to the view's target; the browser's own handling of that
// event, which runs after every handler installed later, tracks the click:
// a plain click selects the row under it alone, Shift extends the selection
// from the first selected row, Command toggles the row. The up and down
// arrows move a single selection. A click on a column's header (with a
// compare procedure installed) sorts the rows by that column, and a second
// click reverses the order; rows then show the items in the sorted order,
// and the row of an item and the item of a row follow it. Every item that becomes selected is
// reported to the notification procedure (kItemSelected); when the
// browser's command ID is not 0, a changed selection also sends that
// command ('cmds' 1) to the view's target. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/events/FourCC.h"
#include "platform/graphics/Geometry.h"
#include "platform/windows/ViewSubclass.h"

namespace plat {

class GraphicsContext;
class View;

class DataBrowser : public ViewSubclass {
 public:
  // Status codes of the browser's requests.
  enum : int32_t { kNoErr = 0, kParamErr = -50, kItemNotFoundErr = -4971, kPropertyNotFoundErr = -4972 };
  // Ways to change the selection.
  enum SelectionOperation { kItemsAdd = 0, kItemsAssign = 1, kItemsToggle = 2, kItemsRemove = 3 };
  // Notification messages.
  enum : uint32_t { kItemSelected = 5, kItemDeselected = 6, kItemDoubleClicked = 7 };
  // Reveal options.
  enum : uint32_t { kRevealOnly = 0, kRevealAndCenterInView = 1, kRevealWithoutSelecting = 2 };

  enum SortOrder { kSortAscending = 1, kSortDescending = 2 };

  struct Column {
    FourCC property = 0;
    std::string title;    // shown in the header
    bool custom = false;  // drawn by the draw-item procedure
    int16_t width = 0;
    int16_t minWidth = 0;
    int16_t maxWidth = 0x7FFF;
  };

  // The text of a cell; kNoErr when it has one.
  using ItemDataProc = int32_t (*)(View* browser, uint32_t itemID, FourCC property, std::string* text);
  using NotificationProc = void (*)(View* browser, uint32_t itemID, uint32_t message);
  // Whether item one comes before item two in the ascending order of the
  // sort column.
  using ItemCompareProc = bool (*)(View* browser, uint32_t itemOne, uint32_t itemTwo, FourCC sortProperty);
  // Draws a custom cell: itemState 1 when selected; the context is the
  // browser's, origin at its top left.
  using DrawItemProc = void (*)(View* browser, uint32_t itemID, FourCC property, int itemState,
                                const Rect& itemRect, GraphicsContext* context);

  // A new browser view (kind 'datb') in the superview.
  static DataBrowser* create(View* superview, const Rect& frame);
  // Makes an existing view a browser (kind 'datb'); the view owns it.
  static DataBrowser* attachTo(View* view);
  static DataBrowser* of(View* view);

  // ---- Items ----
  uint32_t itemCount() const { return m_count; }
  // Appends count items (IDs go on from the count).
  int32_t addItems(uint32_t count);
  // Removes every item; the selection goes with them.
  int32_t removeAllItems();
  // The display row of an item and the item of a row.
  int32_t itemRow(uint32_t itemID, uint32_t* row) const;
  int32_t itemAtRow(uint32_t row, uint32_t* itemID) const;

  // ---- Selection ----
  int32_t setSelectedItems(const std::vector<uint32_t>& ids, SelectionOperation operation);
  bool isItemSelected(uint32_t itemID) const { return m_selection.count(itemID) != 0; }
  std::vector<uint32_t> selectedItems() const { return {m_selection.begin(), m_selection.end()}; }
  // The first and last selected IDs; both 0 when nothing is selected.
  int32_t selectionAnchors(uint32_t* first, uint32_t* last) const;

  // ---- Columns ----
  int32_t addColumn(const Column& column);
  uint32_t columnCount() const { return uint32_t(m_columns.size()); }
  const std::vector<Column>& columns() const { return m_columns; }
  int32_t columnWidth(FourCC property, uint16_t* width) const;
  int32_t setColumnWidth(FourCC property, uint16_t width);
  // Whether the draw-item procedure draws the column's cells.
  int32_t setColumnCustom(FourCC property, bool custom);

  // ---- Geometry ----
  uint16_t rowHeight() const { return m_rowHeight; }
  int32_t setRowHeight(uint16_t height);
  int32_t itemRowHeight(uint32_t itemID, uint16_t* height) const;
  int32_t setItemRowHeight(uint32_t itemID, uint16_t height);
  uint16_t headerHeight() const { return m_headerHeight; }
  int32_t setHeaderHeight(uint16_t height);
  int32_t scrollPosition(uint32_t* top, uint32_t* left) const;
  int32_t setScrollPosition(uint32_t top, uint32_t left);
  void scrollBars(bool* horizontal, bool* vertical) const;
  void setScrollBars(bool horizontal, bool vertical);
  // The top of a row in content coordinates (row heights summed).
  uint32_t rowTop(uint32_t row) const;
  // ---- Sorting ----
  // The column the rows are sorted by (0: none, the items in ID order) and
  // the direction; either change sorts the rows again.
  int32_t setSortProperty(FourCC property);
  FourCC sortProperty() const { return m_sortProperty; }
  int32_t setSortOrder(SortOrder order);
  SortOrder sortOrder() const { return m_sortOrder; }
  // The items' data changed: sorts again and redraws.
  int32_t updateItems();
  // A click on the header at x (view coordinates): sorts by the column
  // there, or reverses the order of the column already sorted by.
  void clickHeader(double x);

  // Scrolls the item into view; with kRevealWithoutSelecting the selection
  // stays, otherwise the item becomes selected.
  int32_t revealItem(uint32_t itemID, uint32_t options);

  // ---- Procedures ----
  void setItemDataProc(ItemDataProc proc) { m_itemData = proc; }
  void setNotificationProc(NotificationProc proc) { m_notify = proc; }
  void setDrawItemProc(DrawItemProc proc) { m_drawItem = proc; }
  void setItemCompareProc(ItemCompareProc proc) { m_compare = proc; }
  ItemDataProc itemDataProc() const { return m_itemData; }
  NotificationProc notificationProc() const { return m_notify; }
  DrawItemProc drawItemProc() const { return m_drawItem; }

  // ---- Tracking ----
  // The click at a point in view coordinates with these modifiers, as a
  // control-click's default handling tracks it.
  void trackClick(Point where, uint32_t modifiers);
  // An arrow key: up (-1) or down (+1) moves a single selection.
  void moveSelection(int step);

  void draw(GraphicsContext* context) override;

 private:
  DataBrowser() = default;
  void install();
  void selectionChanged(const std::set<uint32_t>& before);
  void sortItems();
  uint16_t heightOfRow(uint32_t row) const;
  int32_t rowAt(double contentY) const;

  uint32_t m_count = 0;
  std::set<uint32_t> m_selection;
  std::vector<Column> m_columns;
  std::map<uint32_t, uint16_t> m_itemHeights;
  uint16_t m_rowHeight = 20;
  uint16_t m_headerHeight = 0;
  uint32_t m_scrollTop = 0, m_scrollLeft = 0;
  bool m_hScroll = false, m_vScroll = false;
  ItemDataProc m_itemData = nullptr;
  NotificationProc m_notify = nullptr;
  DrawItemProc m_drawItem = nullptr;
  ItemCompareProc m_compare = nullptr;
  FourCC m_sortProperty = 0;
  SortOrder m_sortOrder = kSortAscending;
  std::vector<uint32_t> m_order;  // item IDs by row while sorted; empty: ID order
};

}  // namespace plat
