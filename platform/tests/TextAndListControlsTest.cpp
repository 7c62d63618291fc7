// The toolkit widgets behind edit fields, combo fields, popup buttons,
// scroll bars and data browsers: they show what the views' class halves
// keep, and what the user does in them (typing, choosing, scrolling,
// pressing a row) comes back with the same events as the program's own
// input. Skips without a display.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/events/Event.h"
#include "platform/events/EventLoop.h"
#include "platform/events/EventTarget.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/menus/Menu.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Application.h"
#include "platform/windows/DataBrowser.h"
#include "platform/windows/DialogNib.h"
#include "platform/windows/Keys.h"
#include "platform/windows/PopupButton.h"
#include "platform/windows/ScrollBar.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/TextField.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace {
namespace ORKENNA_TEST_FILE {

using namespace plat;

namespace {

const char* kLayout = R"(<layout><window name="1" title="Fields" width="460" height="260">
  <control kind="Edit" id="1" frame="10 10 160 28" text="hello"/>
  <control kind="ComE" id="2" frame="10 48 160 30"><item text="one"/><item text="two"/></control>
  <control kind="Comb" id="3" frame="10 90 160 30" value="1"><item text="first"/><item text="second"/></control>
  <control kind="Scrl" id="4" frame="180 10 16 180" min="0" max="100" value="10"/>
  <control kind="Edit" id="6" frame="10 128 160 80" multiline="1" text="first line"/>
  <control kind="Comb" id="7" frame="10 218 160 34" value="1"><item text="thin"/></control>
  <control kind="LBox" id="5" frame="210 10 240 180" header="24" rowheight="22" vscroll="1">
    <column property="name" width="110" title="Name"/>
    <column property="rank" width="130" title="Section"/>
  </control>
</window></layout>)";

const char* const kNames[] = {"Violin", "Viola", "Cello", "Flute", "Oboe", "Horn", "Trumpet", "Harp", "Timpani", "Piano"};

int32_t cellText(View*, uint32_t item, FourCC property, std::string* text) {
  if (item < 1 || item > 10) return DataBrowser::kItemNotFoundErr;
  *text = property == fourCC("name") ? kNames[item - 1] : "Section " + std::to_string(item);
  return DataBrowser::kNoErr;
}

// What reaches a view's target: the text field's, combo box's, command and
// value reports.
struct Log {
  std::vector<std::string> entries;
  bool refuse = false;  // takes (and so refuses) every offered change
};

int32_t logHandler(EventHandlerCallRef, Event* e, void* data) {
  auto* log = static_cast<Log*>(data);
  if (e->eventClass() == kEventClassTextField && e->kind() == kEventTextShouldChangeInRange) {
    TextRange range;
    const std::string* text = nullptr;
    e->get(kEventParamTextSelection, typeCFRange, range);
    e->get(kEventParamCandidateText, typePointer, text);
    log->entries.push_back("offer " + std::to_string(range.location) + "+" + std::to_string(range.length) + " '" +
                           (text ? *text : "?") + "'");
    return log->refuse ? kNoErr : kEventNotHandledErr;
  }
  if (e->eventClass() == kEventClassTextField)
    log->entries.push_back(e->kind() == kEventTextDidChange ? "changed" : "accepted");
  if (e->eventClass() == kEventClassComboBox) {
    int64_t index = -1;
    e->get(kEventParamComboBoxListSelectedItemIndex, typeCFIndex, index);
    log->entries.push_back("item " + std::to_string(index));
  }
  if (e->eventClass() == kEventClassCommand) {
    HICommand c;
    e->get(kEventParamDirectObject, typeHICommand, c);
    log->entries.push_back("cmd " + std::to_string(c.commandID));
  }
  return kEventNotHandledErr;
}

// The owner of a drawn popup item: 24 pixels high, a thick line across.
int32_t drawThickLine(EventHandlerCallRef, Event* e, void*) {
  if (e->kind() == kEventMenuMeasureItemHeight) {
    e->set(Menu::kParamItemHeight, Menu::kTypeShort, int16_t(24));
    return kNoErr;
  }
  GraphicsContext* gc = nullptr;
  Rect r;
  if (!e->get(kEventParamDrawingContext, typeDrawingContext, gc) || !gc || !e->get(Menu::kParamItemBounds, typeHIRect, r))
    return kEventNotHandledErr;
  gc->setFillColor(Color{0, 0, 0, 1});
  gc->fillRect(makeRect(r.origin.x + 4, r.origin.y + r.size.height / 2 - 3, r.size.width - 8, 6));
  return kNoErr;
}

void addDrawnItem(View* popup) {
  Menu* menu = PopupButton::of(popup)->menu();
  static const EventTypeSpec kinds[] = {{kEventClassMenu, kEventMenuMeasureItemHeight},
                                        {kEventClassMenu, kEventMenuDrawItemContent}};
  menu->target()->installHandler(drawThickLine, kinds, 2, nullptr);
  menu->appendItem("", 0, Menu::kItemCustomDraw);
  popup->setMaximum(2);
  popup->setValue(2);
}

std::vector<std::string> g_parts;
void recordPart(View* v, int16_t part) { g_parts.push_back(std::to_string(part) + "@" + std::to_string(v->value())); }

using test_support::pumpUntil;

class TextAndListControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!openDisplay()) GTEST_SKIP() << "no display";
    nib = DialogNib::fromText(kLayout);
    ASSERT_TRUE(nib);
    window = nib->createWindow("1");
    ASSERT_NE(window, nullptr);
    static const EventTypeSpec kinds[] = {{kEventClassTextField, kEventTextShouldChangeInRange},
                                          {kEventClassTextField, kEventTextDidChange},
                                          {kEventClassTextField, kEventTextAccepted},
                                          {kEventClassComboBox, kEventComboBoxListItemSelected},
                                          {kEventClassCommand, kEventCommandProcess}};
    window->target()->installHandler(logHandler, kinds, 5, &log);
    list = DataBrowser::of(view("LBox", 5));
    ASSERT_NE(list, nullptr);
    list->setItemDataProc(cellText);
    g_parts.clear();
  }
  void TearDown() override {
    if (window) window->dispose();
  }
  View* view(const char* kind, int id) {
    return window->contentView()->findByID(
        ViewID{FourCC(uint8_t(kind[0])) << 24 | FourCC(uint8_t(kind[1])) << 16 | FourCC(uint8_t(kind[2])) << 8 |
                   FourCC(uint8_t(kind[3])),
               id});
  }
  // The control's widget: the first child of the view's container.
  GtkWidget* widget(const char* kind, int id) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(view(kind, id)->nativeWidget()));
    GtkWidget* w = children ? GTK_WIDGET(children->data) : nullptr;
    g_list_free(children);
    return w;
  }
  GtkTreeView* tree() { return GTK_TREE_VIEW(gtk_bin_get_child(GTK_BIN(widget("LBox", 5)))); }
  // Shows the window and waits until the list, its last control, is on
  // screen with its size.
  void showWindow() {
    window->show();
    GtkWidget* t = GTK_WIDGET(tree());
    ASSERT_TRUE(pumpUntil([&] { return gtk_widget_get_mapped(t) && gtk_widget_get_allocated_height(t) > 1; }))
        << "the window never showed its list";
  }
  void type(int code, uint32_t modifiers = 0) {
    synthesizeKey(window, code, true, modifiers);
    synthesizeKey(window, code, false, modifiers);
  }

  std::unique_ptr<DialogNib> nib;
  Window* window = nullptr;
  DataBrowser* list = nullptr;
  Log log;
};

TEST_F(TextAndListControlsTest, EachViewShowsItsToolkitWidget) {
  ASSERT_TRUE(GTK_IS_ENTRY(widget("Edit", 1)));
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(widget("Edit", 1))), "hello");
  ASSERT_TRUE(GTK_IS_COMBO_BOX(widget("ComE", 2)));
  EXPECT_TRUE(gtk_combo_box_get_has_entry(GTK_COMBO_BOX(widget("ComE", 2))));
  EXPECT_EQ(gtk_tree_model_iter_n_children(gtk_combo_box_get_model(GTK_COMBO_BOX(widget("ComE", 2))), nullptr), 2);
  ASSERT_TRUE(GTK_IS_COMBO_BOX(widget("Comb", 3)));
  EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(widget("Comb", 3))), 0);
  ASSERT_TRUE(GTK_IS_SCROLLBAR(widget("Scrl", 4)));
  ASSERT_TRUE(GTK_IS_TREE_VIEW(tree()));

  // The program's changes reach the widgets and report nothing.
  view("Edit", 1)->setText("bye");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(widget("Edit", 1))), "bye");
  TextField::of(view("ComE", 2))->insertItem(2, "three");
  EXPECT_EQ(gtk_tree_model_iter_n_children(gtk_combo_box_get_model(GTK_COMBO_BOX(widget("ComE", 2))), nullptr), 3);
  PopupButton::of(view("Comb", 3))->menu()->appendItem("third", 0);
  view("Comb", 3)->setMaximum(3);
  view("Comb", 3)->setValue(3);
  EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(widget("Comb", 3))), 2);
  ScrollBar::of(view("Scrl", 4))->setViewSize(20);
  view("Scrl", 4)->setValue(40);
  GtkAdjustment* a = gtk_range_get_adjustment(GTK_RANGE(widget("Scrl", 4)));
  EXPECT_DOUBLE_EQ(gtk_adjustment_get_value(a), 40);
  EXPECT_DOUBLE_EQ(gtk_adjustment_get_upper(a), 120);  // the range and one view size
  EXPECT_DOUBLE_EQ(gtk_adjustment_get_page_size(a), 20);
  EXPECT_TRUE(log.entries.empty());
}

TEST_F(TextAndListControlsTest, TypingIntoTheEntryIsOfferedThenReported) {
  showWindow();
  View* edit = view("Edit", 1);
  TextField* field = TextField::of(edit);
  window->setKeyboardFocus(edit, 1);
  EXPECT_TRUE(gtk_widget_is_focus(widget("Edit", 1)));
  field->setSelection(5, 5);
  EXPECT_EQ(gtk_editable_get_position(GTK_EDITABLE(widget("Edit", 1))), 5);
  type(kKeyS);
  pumpUntil([&] { return edit->text() == "hellos"; });
  EXPECT_EQ(edit->text(), "hellos");
  int32_t start = 0, end = 0;
  field->selection(&start, &end);
  EXPECT_EQ(start, 6);
  EXPECT_EQ(end, 6);
  type(kKeyBackspace);
  pumpUntil([&] { return edit->text() == "hello"; });
  EXPECT_EQ(edit->text(), "hello");
  type(kKeyReturn);
  pumpUntil([&] { return log.entries.size() >= 5; });
  EXPECT_EQ((std::vector<std::string>{"offer 5+0 's'", "changed", "offer 5+1 ''", "changed", "accepted"}),
            log.entries);

  // A handler that takes the offer refuses the change: the entry keeps its text.
  log.entries.clear();
  log.refuse = true;
  type(kKeyA);
  pumpUntil([&] { return !log.entries.empty(); });
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(widget("Edit", 1))), "hello");
  EXPECT_EQ(edit->text(), "hello");
  EXPECT_EQ((std::vector<std::string>{"offer 5+0 'a'"}), log.entries);

  // A selection the user makes in the entry is the field's selection.
  gtk_editable_select_region(GTK_EDITABLE(widget("Edit", 1)), 1, 3);
  field->selection(&start, &end);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(end, 3);
}

// A multi-line field shows a text view: typing is offered and reported as
// in the entry, Return starts a line instead of accepting, and a field
// that turns single-line shows an entry again.
TEST_F(TextAndListControlsTest, AMultiLineFieldTypesIntoATextView) {
  View* edit = view("Edit", 6);
  TextField* field = TextField::of(edit);
  ASSERT_TRUE(GTK_IS_SCROLLED_WINDOW(widget("Edit", 6)));
  GtkTextView* text = GTK_TEXT_VIEW(gtk_bin_get_child(GTK_BIN(widget("Edit", 6))));
  ASSERT_TRUE(GTK_IS_TEXT_VIEW(text));
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(text);
  auto shown = [&] {
    GtkTextIter a, b;
    gtk_text_buffer_get_bounds(buffer, &a, &b);
    gchar* t = gtk_text_buffer_get_text(buffer, &a, &b, TRUE);
    std::string out(t);
    g_free(t);
    return out;
  };
  EXPECT_EQ(shown(), "first line");
  edit->setText("one\r\ntwo");  // the program's line ends are kept as they are
  EXPECT_EQ(shown(), "one\r\ntwo");
  EXPECT_TRUE(log.entries.empty());

  showWindow();
  window->setKeyboardFocus(edit, 1);
  EXPECT_TRUE(gtk_widget_is_focus(GTK_WIDGET(text)));
  field->setSelection(8, 8);
  type(kKeyS);
  type(kKeyReturn);
  type(kKeyA);
  pumpUntil([&] { return edit->text() == "one\r\ntwos\na"; });
  EXPECT_EQ(edit->text(), "one\r\ntwos\na");
  int32_t start = 0, end = 0;
  field->selection(&start, &end);
  EXPECT_EQ(start, 11);
  EXPECT_EQ(end, 11);
  type(kKeyBackspace);
  pumpUntil([&] { return edit->text() == "one\r\ntwos\n"; });
  EXPECT_EQ(edit->text(), "one\r\ntwos\n");
  EXPECT_EQ((std::vector<std::string>{"offer 8+0 's'", "changed", "offer 9+0 '\n'", "changed", "offer 10+0 'a'",
                                      "changed", "offer 10+1 ''", "changed"}),
            log.entries);

  // A refused change leaves the view as the field is.
  log.entries.clear();
  log.refuse = true;
  type(kKeyA);
  pumpUntil([&] { return !log.entries.empty(); });
  EXPECT_EQ(shown(), "one\r\ntwos\n");
  EXPECT_EQ((std::vector<std::string>{"offer 10+0 'a'"}), log.entries);

  // A selection made in the view is the field's.
  GtkTextIter a, b;
  gtk_text_buffer_get_iter_at_offset(buffer, &a, 1);
  gtk_text_buffer_get_iter_at_offset(buffer, &b, 3);
  gtk_text_buffer_select_range(buffer, &a, &b);
  field->selection(&start, &end);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(end, 3);

  field->setSingleLine(true);
  ASSERT_TRUE(GTK_IS_ENTRY(widget("Edit", 6)));
  EXPECT_TRUE(gtk_widget_is_focus(widget("Edit", 6)));
  field->selection(&start, &end);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(end, 3);
}

// A selection past the first 32,767 characters of a long text is kept as
// it was made, through the field and through its tagged data, and typing
// there goes where the caret is.
TEST_F(TextAndListControlsTest, ASelectionInALongTextIsKeptWhole) {
  View* edit = view("Edit", 1);
  TextField* field = TextField::of(edit);
  edit->setText(std::string(100000, 'a'));
  struct {
    int32_t start, end;
  } cases[] = {{40000, 70000}, {99990, 100000}, {0, 100000}, {65535, 65536}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    field->setSelection(c.start, c.end);
    int32_t start = -1, end = -1;
    field->selection(&start, &end);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
    int32_t tagged[2] = {-1, -1};
    ASSERT_EQ(getViewData(edit, fourCC("sele"), sizeof tagged, tagged, nullptr), 0);
    EXPECT_EQ(tagged[0], c.start);
    EXPECT_EQ(tagged[1], c.end);
  }
  const int32_t back[2] = {70000, 70000};
  ASSERT_EQ(setViewData(edit, fourCC("sele"), sizeof back, back), 0);
  ASSERT_TRUE(field->typeText("b"));
  EXPECT_EQ(edit->text().find('b'), 70000u);
  int32_t start = -1, end = -1;
  field->selection(&start, &end);
  EXPECT_EQ(start, 70001);
  EXPECT_EQ(end, 70001);
}

// A field holding a megabyte of text is typed into by key: at its
// beginning, where the entry shows it, and past what the entry can hold;
// each key changes the whole text where the caret is, and the field then
// draws.
TEST_F(TextAndListControlsTest, AMegabyteTextIsTypedIntoByKey) {
  showWindow();
  View* edit = view("Edit", 1);
  TextField* field = TextField::of(edit);
  std::string text(size_t(1) << 20, 'x');
  for (size_t i = 0; i < text.size(); i += 7) text[i] = ' ';
  edit->setText(text);
  window->setKeyboardFocus(edit, 1);
  ASSERT_TRUE(gtk_widget_is_focus(widget("Edit", 1)));
  std::vector<uint8_t> pixels(size_t(160) * 28 * 4, 0);
  GraphicsContext* gc = GraphicsContext::CreateBitmap(pixels.data(), 160, 28, size_t(160) * 4);
  ASSERT_NE(gc, nullptr);
  struct Release {
    GraphicsContext* gc;
    ~Release() { gc->release(); }
  } release{gc};
  const struct {
    int32_t caret;
    int key;
    char typed;
  } keys[] = {{0, kKeyS, 's'}, {1, kKeyA, 'a'}, {700000, kKeyS, 's'}, {int32_t((1 << 20) + 3), kKeyA, 'a'}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.caret);
    field->setSelection(k.caret, k.caret);
    text.insert(size_t(k.caret), 1, k.typed);
    type(k.key);
    int32_t start = -1, end = -1;
    ASSERT_TRUE(pumpUntil([&] {
      field->selection(&start, &end);
      return edit->text().size() == text.size() && start == k.caret + 1;
    })) << "the key never reached the text: " << edit->text().size() << " characters, caret " << start;
    EXPECT_TRUE(edit->text() == text);
    EXPECT_EQ(start, k.caret + 1);
    EXPECT_EQ(end, k.caret + 1);
    field->draw(gc);
  }
  // The beginning of the text is drawn: ink inside the field.
  size_t dark = 0;
  for (size_t i = 0; i + 3 < pixels.size(); i += 4)
    if (pixels[i] < 128 && pixels[i + 1] < 128 && pixels[i + 2] < 128) ++dark;
  EXPECT_GT(dark, 40u);
}

TEST_F(TextAndListControlsTest, ChoosingFromTheListsReportsAsTheProgramsChoiceDoes) {
  View* combo = view("ComE", 2);
  EXPECT_TRUE(chooseControlValue(combo, 1));
  EXPECT_EQ(combo->text(), "two");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(widget("ComE", 2))))), "two");
  EXPECT_FALSE(chooseControlValue(combo, 5));

  View* popup = view("Comb", 3);
  popup->setCommandID(77);
  EXPECT_TRUE(chooseControlValue(popup, 2));
  EXPECT_EQ(popup->value(), 2);
  EXPECT_FALSE(chooseControlValue(popup, 3));
  EXPECT_EQ((std::vector<std::string>{"item 1", "cmd 77"}), log.entries);

  // The popup's menu opens on screen and closes again.
  showWindow();
  // On a busy machine the menu can take a while: look again until it has
  // changed.
  gboolean shown = FALSE;
  auto waitForShown = [&](gboolean wanted) {
    pumpUntil([&] {
      g_object_get(widget("Comb", 3), "popup-shown", &shown, nullptr);
      return shown == wanted;
    });
  };
  gtk_combo_box_popup(GTK_COMBO_BOX(widget("Comb", 3)));
  waitForShown(TRUE);
  EXPECT_TRUE(shown);
  gtk_combo_box_popdown(GTK_COMBO_BOX(widget("Comb", 3)));
  waitForShown(FALSE);
  EXPECT_FALSE(shown);
}

TEST_F(TextAndListControlsTest, TheScrollBarsPartsReachTheActionProcedure) {
  View* bar = view("Scrl", 4);
  ScrollBar::of(bar)->setViewSize(20);
  bar->setActionProc(recordPart);
  GtkWidget* w = widget("Scrl", 4);
  gboolean handled = FALSE;
  EXPECT_TRUE(pressControlArrow(bar, false));
  EXPECT_TRUE(pressControlArrow(bar, true));
  g_signal_emit_by_name(w, "change-value", GTK_SCROLL_PAGE_FORWARD, 0.0, &handled);
  g_signal_emit_by_name(w, "change-value", GTK_SCROLL_PAGE_BACKWARD, 0.0, &handled);
  EXPECT_TRUE(chooseControlValue(bar, 64));
  EXPECT_TRUE(chooseControlValue(bar, 500));  // the thumb stops at the maximum
  EXPECT_EQ((std::vector<std::string>{"21@11", "20@10", "23@30", "22@10", "129@64", "129@100"}), g_parts);
  EXPECT_DOUBLE_EQ(gtk_adjustment_get_value(gtk_range_get_adjustment(GTK_RANGE(w))), 100);
  bar->setEnabled(false);
  EXPECT_FALSE(pressControlArrow(bar, true));
}

TEST_F(TextAndListControlsTest, TheListShowsColumnsRowsSelectionAndScrollPosition) {
  list->addItems(10);
  list->setSelectedItems({2, 3}, DataBrowser::kItemsAssign);
  showWindow();
  GtkTreeView* t = tree();
  ASSERT_EQ(gtk_tree_view_get_n_columns(t), 2u);
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(gtk_tree_view_column_get_widget(gtk_tree_view_get_column(t, 1)))),
               "Section");
  EXPECT_EQ(gtk_tree_model_iter_n_children(gtk_tree_view_get_model(t), nullptr), 10);
  EXPECT_EQ(gtk_tree_selection_count_selected_rows(gtk_tree_view_get_selection(t)), 2);

  // The rows lie where the browser keeps them: below the header, 22 high.
  GdkRectangle row{};
  GtkTreePath* third = gtk_tree_path_new_from_indices(2, -1);
  gtk_tree_view_get_background_area(t, third, nullptr, &row);
  gtk_tree_path_free(third);
  int wx = 0, wy = 0, vx = 0, vy = 0;
  gtk_tree_view_convert_bin_window_to_widget_coords(t, row.x, row.y, &wx, &wy);
  gtk_widget_translate_coordinates(GTK_WIDGET(t), GTK_WIDGET(view("LBox", 5)->nativeWidget()), wx, wy, &vx, &vy);
  EXPECT_EQ(row.height, 22);
  EXPECT_EQ(vy, 24 + 2 * 22) << "the header and two rows above it";

  // The browser's scroll position scrolls the list, and the list's scroll
  // moves the browser's.
  GtkAdjustment* vadj = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(t));
  list->setScrollPosition(30, 0);
  EXPECT_DOUBLE_EQ(gtk_adjustment_get_value(vadj), 30);
  gtk_adjustment_set_value(vadj, 44);
  uint32_t top = 0;
  list->scrollPosition(&top, nullptr);
  EXPECT_EQ(top, 44u);

  // A press on a row the user sees selects that row's item through the
  // browser (row 5, item 6, at the top of the scrolled list).
  list->setScrollPosition(0, 0);
  auto rowAt = [&](int y) {
    GtkTreePath* path = nullptr;
    if (!gtk_tree_view_get_path_at_pos(t, 20, y, &path, nullptr, nullptr, nullptr)) return -1;
    int index = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    return index;
  };
  ASSERT_TRUE(pumpUntil([&] { return rowAt(5 * 22 + 5) == 5; })) << "the list never scrolled back to its top";
  GdkWindow* bin = gtk_tree_view_get_bin_window(t);
  GdkEvent* press = gdk_event_new(GDK_BUTTON_PRESS);
  press->button.window = GDK_WINDOW(g_object_ref(bin));
  press->button.x = 20;
  press->button.y = 5 * 22 + 5;
  press->button.button = 1;
  press->button.time = 5000;
  gdk_event_set_device(press, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
  GdkEvent* release = gdk_event_copy(press);
  release->type = GDK_BUTTON_RELEASE;
  gtk_main_do_event(press);
  gtk_main_do_event(release);
  gdk_event_free(press);
  gdk_event_free(release);
  EXPECT_EQ(list->selectedItems(), (std::vector<uint32_t>{6}));
  GtkTreePath* sixth = gtk_tree_path_new_from_indices(5, -1);
  EXPECT_EQ(gtk_tree_selection_count_selected_rows(gtk_tree_view_get_selection(t)), 1);
  EXPECT_TRUE(gtk_tree_selection_path_is_selected(gtk_tree_view_get_selection(t), sixth));
  gtk_tree_path_free(sixth);

  // A press on a column's header sorts by that column through the browser,
  // and the list shows the rows in the new order.
  list->setItemCompareProc([](View*, uint32_t a, uint32_t b, FourCC) {
    return std::string(kNames[a - 1]) < std::string(kNames[b - 1]);
  });
  GtkButton* header = GTK_BUTTON(gtk_tree_view_column_get_button(gtk_tree_view_get_column(t, 0)));
  GdkEvent* click = gdk_event_new(GDK_BUTTON_PRESS);
  click->button.window = GDK_WINDOW(g_object_ref(gtk_button_get_event_window(header)));
  click->button.x = 10;
  click->button.y = 5;
  click->button.button = 1;
  click->button.time = 6000;
  gdk_event_set_device(click, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_main_do_event(click);
  gdk_event_free(click);
  EXPECT_EQ(list->sortProperty(), fourCC("name"));
  EXPECT_TRUE(gtk_tree_view_column_get_sort_indicator(gtk_tree_view_get_column(t, 0)));
  GtkTreeIter first;
  ASSERT_TRUE(gtk_tree_model_get_iter_first(gtk_tree_view_get_model(t), &first));
  guint item = 0;
  gtk_tree_model_get(gtk_tree_view_get_model(t), &first, 0, &item, -1);
  EXPECT_STREQ(kNames[item - 1], "Cello");
}

// A popup item its owner draws shows in the toolkit's list as the owner's
// picture, as high as the owner measures it; a plain item keeps its text.
TEST_F(TextAndListControlsTest, AnOwnerDrawnPopupItemShowsWhatItsOwnerDraws) {
  addDrawnItem(view("Comb", 7));
  GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(widget("Comb", 7)));
  ASSERT_EQ(gtk_tree_model_iter_n_children(model, nullptr), 2);
  GtkTreeIter row;
  gchar* text = nullptr;
  GdkPixbuf* picture = nullptr;
  ASSERT_TRUE(gtk_tree_model_iter_nth_child(model, &row, nullptr, 0));
  gtk_tree_model_get(model, &row, 0, &text, 1, &picture, -1);
  EXPECT_STREQ(text, "thin");
  EXPECT_EQ(picture, nullptr);
  g_free(text);
  ASSERT_TRUE(gtk_tree_model_iter_nth_child(model, &row, nullptr, 1));
  gtk_tree_model_get(model, &row, 1, &picture, -1);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_height(picture), 24);
  EXPECT_EQ(gdk_pixbuf_get_width(picture), 120);  // the button less its arrow
  const guchar* px = gdk_pixbuf_read_pixels(picture);
  const int stride = gdk_pixbuf_get_rowstride(picture);
  EXPECT_EQ(px[12 * stride + 60 * 4 + 3], 255);  // the line, opaque
  EXPECT_EQ(px[2 * stride + 60 * 4 + 3], 0);     // above it, nothing
  g_object_unref(picture);
  EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(widget("Comb", 7))), 1);
}

// The fields and the list as the user sees them, for review: fields.png in
// the build folder.
TEST_F(TextAndListControlsTest, PictureOfTheFieldsAndTheList) {
  list->addItems(10);
  list->setSelectedItems({3}, DataBrowser::kItemsAssign);
  list->setSortProperty(0);
  addDrawnItem(view("Comb", 7));
  view("Edit", 6)->setText("A field of\r\nseveral lines, wrapped where a line is longer than the field");
  showWindow();
  window->setKeyboardFocus(view("Edit", 1), 1);
  TextField::of(view("Edit", 1))->setSelection(5, 5);
  for (int code : {kKeySpace, kKeyA, kKeyS}) type(code);
  pumpUntil([&] { return view("Edit", 1)->text() == "hello as"; });
  EXPECT_EQ(view("Edit", 1)->text(), "hello as");
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(window->contentView()->capture(&px, &w, &h));
  EXPECT_TRUE(WritePng(std::string(ORKENNA_BINARY_DIR) + "/fields.png", px.data(), w, h, size_t(w) * 4));
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
