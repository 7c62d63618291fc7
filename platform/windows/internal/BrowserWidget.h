// Internal to the window layer: the toolkit list that shows a data browser
// (DataBrowser.h). A tree view over a list store of item IDs in a scrolled
// window: one toolkit column per browser column (the cell texts come from
// the browser's item-data procedure, custom cells are drawn by its draw-item
// procedure), the header at the browser's header height, every row at the
// browser's height for its item, the selection, the sort column and the
// scroll position as the browser keeps them. The browser stays the keeper
// of all state: the user's presses on the rows and the header go to the
// view as its own mouse presses at the matching place (so that handlers
// and the browser's tracking see them as they see any press), and a scroll
// of the list moves the browser's scroll position. Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/events/FourCC.h"
#include "platform/internal/ToolkitRef.h"
#include "platform/windows/internal/ControlWidget.h"

namespace plat {

class DataBrowser;

class BrowserWidget : public ControlWidget {
 public:
  static constexpr FourCC kKind = fourCC("datb");
  explicit BrowserWidget(View* view);
  ~BrowserWidget() override;

  GtkTreeView* treeView() const { return m_tree; }

 protected:
  void show() override;

 private:
  struct ColumnSlot {
    BrowserWidget* owner;
    size_t index;
  };
  DataBrowser* browser() const;
  void showColumns(DataBrowser* b);
  void showRows(DataBrowser* b);
  void showSelection(DataBrowser* b);
  void showScroll(DataBrowser* b);
  // The browser's item at a store row.
  uint32_t itemOf(GtkTreeModel* model, GtkTreeIter* iter) const;
  // A press or release over the rows or a column's header, passed to the
  // view at the browser's own place for it.
  bool forwardButton(GdkEventButton* ev, double viewX, double viewY);
  static gboolean onRowsButton(GtkWidget*, GdkEventButton* ev, gpointer self);
  static gboolean onHeaderButton(GtkWidget*, GdkEventButton* ev, gpointer slot);
  // The user scrolled the list: the browser's scroll position follows.
  static void onScrolled(GtkAdjustment*, gpointer self);
  // The list was laid out again (rows added, the window shown): it shows
  // the browser's scroll position again.
  static void onLaidOut(GtkAdjustment*, gpointer self);
  // The list's first drawing after a scroll position placed before it had
  // its size: until then the list's own changes of its place (it goes back
  // to the top when it is first laid out) give way to the browser's.
  static gboolean onDrawn(GtkWidget*, cairo_t*, gpointer self);
  void removeColumns();
  static void cellData(GtkTreeViewColumn*, GtkCellRenderer* cell, GtkTreeModel* model, GtkTreeIter* iter,
                       gpointer slot);

  GtkTreeView* m_tree;
  ToolkitRef<GtkListStore> m_store;
  std::vector<ColumnSlot*> m_slots;
  // What the widget shows now, to change only what the browser changed.
  std::string m_columnKeys;  // properties, titles and custom marks
  std::vector<uint32_t> m_rows;
  std::vector<uint16_t> m_heights;
  std::set<uint32_t> m_selection;
  uint16_t m_headerHeight = 0xFFFF;
  bool m_placedBeforeLayout = false;
};

}  // namespace plat
