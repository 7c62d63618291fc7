/*
 * Shows a DataBrowser as a GTK tree view in a scrolled window. The browser keeps the columns,
 * items, selection and scroll position; show() carries them over to the toolkit and rebuilds
 * columns and rows only where they differ from what was shown. The list store holds nothing but
 * item ids, and a cell's content is fetched from the browser's procedures when GTK asks for it.
 * The other way round, mouse buttons are converted to view coordinates and given to the view's own
 * handling, and scrolling is written back to the browser. The scroll callbacks do nothing while
 * isUpdating() holds, so that positions set here are not taken for the user's.
 */
#include "platform/windows/internal/BrowserWidget.h"

#include <algorithm>
#include <string>

#include "platform/events/EventLoop.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/internal/ToolkitRef.h"
#include "platform/windows/DataBrowser.h"
#include "platform/windows/View.h"
#include "platform/windows/internal/WindowGlue.h"

namespace plat {

namespace {

// Rows exactly as high as their cells, headers as high as their labels:
// the list's places then agree with the browser's row and header geometry.
GtkCssProvider* ListStyle() {
  // Built at first use and kept for the life of the process; the lists and their header buttons
  // share this one provider.
  static GtkCssProvider* css = [] {
    GtkCssProvider* p = gtk_css_provider_new();
    gtk_css_provider_load_from_data(p,
                                    "treeview { -GtkTreeView-vertical-separator: 0; "
                                    "-GtkTreeView-horizontal-separator: 0; }\n"
                                    "treeview header button { padding: 0 4px; margin: 0; min-height: 0; "
                                    "border-top-width: 0; border-bottom-width: 0; }",
                                    -1, nullptr);
    return p;
  }();
  return css;
}

// A provider added to a style context reaches that widget alone, not its children, which is why
// showColumns() styles the header buttons separately.
void Style(GtkWidget* w) {
  gtk_style_context_add_provider(gtk_widget_get_style_context(w), GTK_STYLE_PROVIDER(ListStyle()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace

// The store's single column holds the item id. Pointers to this object go into the signal
// connections, so the destructor has to cut them.
BrowserWidget::BrowserWidget(View* view)
    : ControlWidget(view, kKind, gtk_scrolled_window_new(nullptr, nullptr)),
      m_store(gtk_list_store_new(1, G_TYPE_UINT)) {
  m_tree = GTK_TREE_VIEW(gtk_tree_view_new_with_model(GTK_TREE_MODEL(m_store.get())));
  Style(GTK_WIDGET(m_tree));
  gtk_tree_view_set_show_expanders(m_tree, FALSE);
  gtk_tree_view_set_level_indentation(m_tree, 0);
  gtk_tree_view_set_enable_search(m_tree, FALSE);
  // The keys go to the view (the browser moves its selection itself).
  gtk_widget_set_can_focus(GTK_WIDGET(m_tree), FALSE);
  // Lets showSelection() mirror a set of chosen items of whatever size.
  gtk_tree_selection_set_mode(gtk_tree_view_get_selection(m_tree), GTK_SELECTION_MULTIPLE);
  GtkScrolledWindow* scroller = GTK_SCROLLED_WINDOW(widget());
  // Overlay bars would float above the cells; without them a bar has its own space beside the
  // rows.
  gtk_scrolled_window_set_overlay_scrolling(scroller, FALSE);
  gtk_scrolled_window_set_shadow_type(scroller, GTK_SHADOW_NONE);
  gtk_container_add(GTK_CONTAINER(scroller), GTK_WIDGET(m_tree));
  gtk_widget_show(GTK_WIDGET(m_tree));
  // These run before the tree's own button handling, and their TRUE keeps the tree from changing
  // the selection by itself.
  g_signal_connect(m_tree, "button-press-event", G_CALLBACK(onRowsButton), this);
  g_signal_connect(m_tree, "button-release-event", G_CALLBACK(onRowsButton), this);
  g_signal_connect(gtk_scrolled_window_get_vadjustment(scroller), "value-changed", G_CALLBACK(onScrolled), this);
  g_signal_connect(gtk_scrolled_window_get_hadjustment(scroller), "value-changed", G_CALLBACK(onScrolled), this);
  // A new configuration (the list laid out, rows added) shows the
  // browser's scroll position again.
  g_signal_connect(gtk_scrolled_window_get_vadjustment(scroller), "changed", G_CALLBACK(onLaidOut), this);
  g_signal_connect(m_tree, "draw", G_CALLBACK(onDrawn), this);
}

// The widgets can outlive this object if something else holds a reference, so the connections that
// carry it are cut first. The base class is still intact in this body, which keeps widget()
// usable.
BrowserWidget::~BrowserWidget() {
  GtkScrolledWindow* scroller = GTK_SCROLLED_WINDOW(widget());
  g_signal_handlers_disconnect_by_data(gtk_scrolled_window_get_vadjustment(scroller), this);
  g_signal_handlers_disconnect_by_data(gtk_scrolled_window_get_hadjustment(scroller), this);
  g_signal_handlers_disconnect_by_data(m_tree, this);
  removeColumns();
}

void BrowserWidget::removeColumns() {
  // The columns' procedures and header handlers must not outlive their slots.
  for (ColumnSlot* slot : m_slots)
    if (GtkTreeViewColumn* c = gtk_tree_view_get_column(m_tree, int(slot->index)))
      g_signal_handlers_disconnect_by_data(gtk_tree_view_column_get_button(c), slot);
  while (GtkTreeViewColumn* c = gtk_tree_view_get_column(m_tree, 0)) gtk_tree_view_remove_column(m_tree, c);
  // Freed last: until the loop above has removed the columns, their cell procedures still hold
  // these pointers.
  for (ColumnSlot* slot : m_slots) delete slot;
  m_slots.clear();
}

// Looked up on each use instead of being stored; callers have to expect null.
DataBrowser* BrowserWidget::browser() const { return DataBrowser::of(view()); }

uint32_t BrowserWidget::itemOf(GtkTreeModel* model, GtkTreeIter* iter) const {
  guint id = 0;
  gtk_tree_model_get(model, iter, 0, &id, -1);
  return id;
}

// The order of the steps counts: the selection is set by row index and so needs the rows in place,
// and the scroll position comes after both.
void BrowserWidget::show() {
  DataBrowser* b = browser();
  if (!b) return;
  bool horizontal = false, vertical = false;
  b->scrollBars(&horizontal, &vertical);
  // Without a bar the list still scrolls (by the program, the wheel).
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(widget()), horizontal ? GTK_POLICY_ALWAYS : GTK_POLICY_EXTERNAL,
                                 vertical ? GTK_POLICY_ALWAYS : GTK_POLICY_EXTERNAL);
  showColumns(b);
  showRows(b);
  showSelection(b);
  showScroll(b);
  gtk_widget_queue_draw(GTK_WIDGET(m_tree));  // the cells' texts may have changed
}

void BrowserWidget::showColumns(DataBrowser* b) {
  const auto& columns = b->columns();
  // A text describing the columns, compared with the last one: a custom column with property 5 and
  // title "Name" adds "5*Name" and a line end. Widths and sorting are left out, so changing them
  // does not rebuild the columns.
  std::string keys;
  for (const DataBrowser::Column& c : columns)
    keys += std::to_string(c.property) + (c.custom ? "*" : "") + c.title + '\n';
  // The header height counts too, because it is built into the title labels below.
  if (keys != m_columnKeys || m_headerHeight != b->headerHeight()) {
    removeColumns();
    for (size_t i = 0; i < columns.size(); ++i) {
      GtkTreeViewColumn* column = gtk_tree_view_column_new();
      GtkCellRenderer* cell = columns[i].custom ? gtk_cell_renderer_pixbuf_new() : gtk_cell_renderer_text_new();
      // An owner-drawn cell gets its whole area; text keeps 4 pixels on either side.
      gtk_cell_renderer_set_padding(cell, columns[i].custom ? 0 : 4, 0);
      if (columns[i].custom) gtk_cell_renderer_set_alignment(cell, 0, 0);
      else g_object_set(cell, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
      gtk_tree_view_column_pack_start(column, cell, TRUE);
      // GTK's callbacks do not tell the column's number, so the slot carries it. m_slots owns the
      // slot, and the null destroy notify below leaves its deletion to removeColumns().
      auto* slot = new ColumnSlot{this, i};
      m_slots.push_back(slot);
      gtk_tree_view_column_set_cell_data_func(column, cell, cellData, slot, nullptr);
      gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
      GtkWidget* title = gtk_label_new(columns[i].title.c_str());
      gtk_label_set_xalign(GTK_LABEL(title), 0);
      gtk_widget_set_size_request(title, -1, std::max<int>(1, b->headerHeight()));
      gtk_widget_show(title);
      gtk_tree_view_column_set_widget(column, title);
      gtk_tree_view_column_set_clickable(column, TRUE);
      gtk_tree_view_append_column(m_tree, column);
      GtkWidget* header = gtk_tree_view_column_get_button(column);
      Style(header);
      g_signal_connect(header, "button-press-event", G_CALLBACK(onHeaderButton), slot);
      g_signal_connect(header, "button-release-event", G_CALLBACK(onHeaderButton), slot);
    }
    m_columnKeys = keys;
    m_headerHeight = b->headerHeight();
    gtk_tree_view_set_headers_visible(m_tree, m_headerHeight > 0);
  }
  // Runs on each call, also when nothing was rebuilt, because widths and sorting are not part of
  // the key.
  for (size_t i = 0; i < columns.size(); ++i) {
    GtkTreeViewColumn* column = gtk_tree_view_get_column(m_tree, int(i));
    const bool last = i + 1 == columns.size();
    // The last column reaches the right edge.
    gtk_tree_view_column_set_expand(column, last);
    gtk_tree_view_column_set_fixed_width(column, std::max<int>(1, columns[i].width));
    // Property 0 stands for no sorting, so a column with that property gets no indicator.
    const bool sorted = b->sortProperty() != 0 && columns[i].property == b->sortProperty();
    gtk_tree_view_column_set_sort_indicator(column, sorted);
    if (sorted)
      gtk_tree_view_column_set_sort_order(
          column, b->sortOrder() == DataBrowser::kSortAscending ? GTK_SORT_ASCENDING : GTK_SORT_DESCENDING);
  }
}

// m_rows and m_heights mirror the store row by row, so a change to one has to reach the others.
// Going from items 1, 2, 3 to 1, 3 first drops the last row, leaving 1, 2, and then rewrites the
// second row to 3.
void BrowserWidget::showRows(DataBrowser* b) {
  const uint32_t count = b->itemCount();
  GtkTreeModel* model = GTK_TREE_MODEL(m_store.get());
  while (m_rows.size() > count) {
    GtkTreeIter iter;
    if (gtk_tree_model_iter_nth_child(model, &iter, nullptr, int(m_rows.size() - 1))) gtk_list_store_remove(m_store, &iter);
    m_rows.pop_back();
    m_heights.pop_back();
  }
  GtkTreeIter iter;
  bool valid = gtk_tree_model_get_iter_first(model, &iter);
  for (uint32_t row = 0; row < count; ++row) {
    // Preset in case itemAtRow() fills nothing in: row 0 then counts as item 1. The height below
    // is preset to the common row height for the same reason.
    uint32_t id = row + 1;
    b->itemAtRow(row, &id);
    uint16_t height = b->rowHeight();
    b->itemRowHeight(id, &height);
    if (row >= m_rows.size()) {
      gtk_list_store_insert_with_values(m_store, &iter, -1, 0, guint(id), -1);
      m_rows.push_back(id);
      m_heights.push_back(height);
      // Once one row has been appended, the rest of the loop appends as well, so the iterator need
      // not walk on.
      valid = false;
      continue;
    }
    if (m_rows[row] != id) {
      // Setting the value makes the store announce the changed row, so the list measures it again
      // without the explicit call needed below.
      gtk_list_store_set(m_store, &iter, 0, guint(id), -1);
      m_rows[row] = id;
      m_heights[row] = height;
    } else if (m_heights[row] != height) {
      // The same item at a new height: the list measures the row again.
      GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
      m_heights[row] = height;
      gtk_tree_model_row_changed(model, path, &iter);
      gtk_tree_path_free(path);
    }
    if (valid) valid = gtk_tree_model_iter_next(model, &iter);
  }
}

// Compares the two selections as sets of item ids, so the order in which items were chosen plays
// no part and an unchanged selection is left alone.
void BrowserWidget::showSelection(DataBrowser* b) {
  std::vector<uint32_t> chosen = b->selectedItems();
  std::set<uint32_t> wanted(chosen.begin(), chosen.end());
  GtkTreeSelection* selection = gtk_tree_view_get_selection(m_tree);
  std::set<uint32_t> shown;
  GtkTreeModel* model = nullptr;
  GList* rows = gtk_tree_selection_get_selected_rows(selection, &model);
  for (GList* r = rows; r; r = r->next) {
    const gint row = gtk_tree_path_get_indices(static_cast<GtkTreePath*>(r->data))[0];
    // m_rows turns the list's row back into an item id, so it must already match the store.
    if (row >= 0 && size_t(row) < m_rows.size()) shown.insert(m_rows[size_t(row)]);
  }
  g_list_free_full(rows, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
  if (shown == wanted) return;
  // Selecting a path adds to what is selected in this mode, so the old selection has to go first.
  gtk_tree_selection_unselect_all(selection);
  for (uint32_t id : wanted) {
    uint32_t row = 0;
    // A chosen item that has no row at present cannot be shown as selected and is passed over.
    if (b->itemRow(id, &row) != DataBrowser::kNoErr) continue;
    GtkTreePath* path = gtk_tree_path_new_from_indices(gint(row), -1);
    gtk_tree_selection_select_path(selection, path);
    gtk_tree_path_free(path);
  }
}

void BrowserWidget::showScroll(DataBrowser* b) {
  uint32_t top = 0, left = 0;
  b->scrollPosition(&top, &left);
  GtkScrolledWindow* scroller = GTK_SCROLLED_WINDOW(widget());
  auto place = [](GtkAdjustment* a, double value) {
    if (gtk_adjustment_get_value(a) == value) return;
    // Before the list is laid out its range may be too short yet.
    if (gtk_adjustment_get_upper(a) - gtk_adjustment_get_page_size(a) < value)
      gtk_adjustment_set_upper(a, value + gtk_adjustment_get_page_size(a));
    // GTK limits the value to the upper bound less the page size. For value 300, page 200 and
    // upper 100, the bound was first raised to 500, so that 300 is reachable.
    gtk_adjustment_set_value(a, value);
  };
  GtkAdjustment* vertical = gtk_scrolled_window_get_vadjustment(scroller);
  // Notes that a position was set before the list had a real height. Layout may still move the
  // list, and onScrolled() must then restore the browser's position instead of adopting the
  // list's; onDrawn() clears the mark.
  if (gtk_adjustment_get_value(vertical) != top &&
      (!gtk_widget_get_mapped(GTK_WIDGET(m_tree)) || gtk_widget_get_allocated_height(GTK_WIDGET(m_tree)) <= 1))
    m_placedBeforeLayout = true;
  place(vertical, top);
  place(gtk_scrolled_window_get_hadjustment(scroller), left);
}

// GTK calls this when it measures a cell as well as when it paints one, so it can run many times
// per row.
void BrowserWidget::cellData(GtkTreeViewColumn* column, GtkCellRenderer* cell, GtkTreeModel* model, GtkTreeIter* iter,
                             gpointer data) {
  auto* slot = static_cast<ColumnSlot*>(data);
  BrowserWidget* self = slot->owner;
  DataBrowser* b = self->browser();
  // The browser may have lost columns since the last show(), which leaves slots with an index past
  // the end.
  if (!b || slot->index >= b->columns().size()) return;
  const DataBrowser::Column& col = b->columns()[slot->index];
  const uint32_t id = self->itemOf(model, iter);
  uint16_t height = b->rowHeight();
  b->itemRowHeight(id, &height);
  // Text and custom cells both take the browser's row height, which keeps GTK's rows in line with
  // rowTop().
  gtk_cell_renderer_set_fixed_size(cell, -1, std::max<int>(1, height));
  // The program's procedures run here under a GTK callback, and no exception may unwind through
  // GTK's C frames.
  EventLoop::guarded([&] {
    if (!col.custom) {
      std::string text;
      // One renderer serves the column's rows, so an empty text is set on failure too; otherwise
      // the text of the row drawn before would show again.
      if (!b->itemDataProc() || b->itemDataProc()(self->view(), id, col.property, &text) != DataBrowser::kNoErr)
        text.clear();
      g_object_set(cell, "text", text.c_str(), nullptr);
      return;
    }
    // The owner draws the cell: into a picture of the cell, the context's
    // origin at the browser's top left as on the browser itself.
    const int width = std::max(1, gtk_tree_view_column_get_width(column));
    // A new, fully transparent picture for each call. It is set even without a draw procedure, so
    // the picture of another row does not linger in the renderer.
    ToolkitRef<cairo_surface_t> surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, std::max<int>(1, height)));
    if (b->drawItemProc()) {
      uint32_t row = 0, top = 0, left = 0;
      b->itemRow(id, &row);
      b->scrollPosition(&top, &left);
      // The cell's place in the browser. Scrolled 30 to the right, behind columns of 100 and 80, x
      // is -30 + 180 = 150; with header 20, row top 54 and scroll top 18, y is 56.
      double x = -double(left);
      for (size_t c = 0; c < slot->index; ++c) x += b->columns()[c].width;
      const double y = double(b->headerHeight()) + double(b->rowTop(row)) - double(top);
      ToolkitRef<cairo_t> cr(cairo_create(surface));
      // Maps the cell's place to the picture's corner: what the procedure draws at (150, 56) lands
      // on pixel (0, 0).
      cairo_translate(cr, -x, -y);
      if (GraphicsContext* gc = GraphicsContext::Wrap(cr.get())) {
        b->drawItemProc()(self->view(), id, col.property, b->isItemSelected(id) ? 1 : 0,
                          makeRect(x, y, width, height), gc);
        // Released while cr, which it draws into, is still alive.
        gc->release();
      }
    }
    // The renderer takes its own reference, so the local one may go at the end of the block.
    g_object_set(cell, "surface", surface.get(), nullptr);
  });
}

// Changes a copy, so GTK's event keeps its own coordinates. A click handler may dispose the view,
// so v is fetched beforehand and no member is used after the call. The true result lets the signal
// handlers stop GTK's own processing.
bool BrowserWidget::forwardButton(GdkEventButton* ev, double viewX, double viewY) {
  GdkEvent* copy = gdk_event_copy(reinterpret_cast<GdkEvent*>(ev));
  copy->button.x = viewX;
  copy->button.y = viewY;
  View* v = view();
  EventLoop::guarded([&] { WindowGlue::onButton(GTK_WIDGET(v->nativeWidget()), &copy->button, v); });
  gdk_event_free(copy);
  return true;
}

gboolean BrowserWidget::onRowsButton(GtkWidget*, GdkEventButton* ev, gpointer data) {
  auto* self = static_cast<BrowserWidget*>(data);
  DataBrowser* b = self->browser();
  // The tree has further windows, such as the header's; only events in the window that holds the
  // rows belong here.
  if (!b || ev->window != gtk_tree_view_get_bin_window(self->m_tree)) return FALSE;
  if (ev->type != GDK_BUTTON_PRESS && ev->type != GDK_BUTTON_RELEASE) return TRUE;  // the view counts clicks
  gint wx = 0, wy = 0;
  // The event's coordinates move with the scrolled rows; they are converted to the tree widget's
  // and then to the view's.
  gtk_tree_view_convert_bin_window_to_widget_coords(self->m_tree, int(ev->x), int(ev->y), &wx, &wy);
  gint vx = wx, vy = wy;
  gtk_widget_translate_coordinates(GTK_WIDGET(self->m_tree), GTK_WIDGET(self->view()->nativeWidget()), wx, wy, &vx, &vy);
  // Over a row: the browser's own place of that row, so that the press
  // lands on the row the user sees.
  GtkTreePath* path = nullptr;
  gint cellX = 0, cellY = 0;
  // Below the last row there is no path: the converted coordinates stand, and the press still
  // reaches the view as one on empty space.
  if (gtk_tree_view_get_path_at_pos(self->m_tree, int(ev->x), int(ev->y), &path, nullptr, &cellX, &cellY) && path) {
    const gint row = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    uint32_t top = 0, left = 0;
    b->scrollPosition(&top, &left);
    // With header 20, row top 54, scroll top 18 and a press 5 pixels into the cell, vy is 20 + 54
    // - 18 + 5 = 61.
    vy = gint(b->headerHeight()) + gint(b->rowTop(uint32_t(row))) - gint(top) + cellY;
  }
  return self->forwardButton(ev, vx, vy);
}

gboolean BrowserWidget::onHeaderButton(GtkWidget*, GdkEventButton* ev, gpointer data) {
  auto* slot = static_cast<ColumnSlot*>(data);
  BrowserWidget* self = slot->owner;
  DataBrowser* b = self->browser();
  // Besides hiding the header, a height of 0 would give the clamp below an upper limit under its
  // lower one.
  if (!b || b->headerHeight() == 0 || slot->index >= b->columns().size()) return FALSE;
  if (ev->type != GDK_BUTTON_PRESS && ev->type != GDK_BUTTON_RELEASE) return TRUE;
  uint32_t top = 0, left = 0;
  b->scrollPosition(&top, &left);
  // The column's left edge in view coordinates, found as in cellData().
  double x = -double(left);
  for (size_t c = 0; c < slot->index; ++c) x += b->columns()[c].width;
  // Keeps the press inside the header: a height of 20 allows 0 to 19, since 20 would already be
  // the first row.
  const double y = std::clamp(ev->y, 0.0, double(b->headerHeight()) - 1);
  return self->forwardButton(ev, x + std::max(0.0, ev->x), y);
}

void BrowserWidget::onScrolled(GtkAdjustment*, gpointer data) {
  auto* self = static_cast<BrowserWidget*>(data);
  DataBrowser* b = self->browser();
  if (self->isUpdating() || !b) return;
  GtkScrolledWindow* scroller = GTK_SCROLLED_WINDOW(self->widget());
  // The list moved before its first drawing, so this was layout and not the user: the browser's
  // position is shown again.
  if (self->m_placedBeforeLayout) {
    EventLoop::guarded([&] { self->update(); });
    return;
  }
  EventLoop::guarded([&] {
    const double top = gtk_adjustment_get_value(gtk_scrolled_window_get_vadjustment(scroller));
    const double left = gtk_adjustment_get_value(gtk_scrolled_window_get_hadjustment(scroller));
    // Negative values are cut off first, because converting a negative double to an unsigned type
    // is undefined.
    b->setScrollPosition(uint32_t(std::max(0.0, top)), uint32_t(std::max(0.0, left)));
  });
}

// Once drawn, the list is laid out, and later value changes count as scrolling. FALSE lets the
// tree go on to paint itself.
gboolean BrowserWidget::onDrawn(GtkWidget*, cairo_t*, gpointer data) {
  static_cast<BrowserWidget*>(data)->m_placedBeforeLayout = false;
  return FALSE;
}

// showScroll() may raise an adjustment's upper bound, which emits this signal again; the
// isUpdating() test ends that circle.
void BrowserWidget::onLaidOut(GtkAdjustment*, gpointer data) {
  auto* self = static_cast<BrowserWidget*>(data);
  if (self->isUpdating() || !self->browser()) return;
  EventLoop::guarded([&] { self->update(); });
}

}  // namespace plat
