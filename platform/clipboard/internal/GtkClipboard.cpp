/*
 * Offers the process's text and picture on the GTK CLIPBOARD selection and reads what other
 * clients put there. Each claim of the selection hands GTK a heap Offer as user data: OnGet
 * answers requests from it, and OnClear gives it back to be freed. A non-null current_ marks
 * ownership and turns the foreign reads off. Publishing needs a standing offer, so clear must
 * claim the selection first; publish then replaces that empty offer with a filled one.
 */
#include "platform/clipboard/internal/GtkClipboard.h"

#include <gtk/gtk.h>

#include "platform/clipboard/Pasteboard.h"
#include "platform/internal/ToolkitRef.h"

namespace plat {

// The targets the clipboard hands out are one block of memory.
template <>
struct ToolkitRelease<GdkAtom> {
  // GTK allocates the target array with GLib, so it goes back through g_free.
  static void release(GdkAtom* p) { g_free(p); }
};

namespace {

// Registered with each target in offer and passed back to OnGet as info. OnGet has no branch for
// kInfoNothing, so such a request gets no data.
enum { kInfoText = 1, kInfoTiff = 2, kInfoNothing = 3 };

const char* const kTiffTarget = "image/tiff";
// Offered while the process holds an emptied clipboard: answers nothing.
const char* const kEmptyTarget = "application/x-orkenna-empty";

GtkClipboard* Selection() { return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD); }

void OnGet(GtkClipboard*, GtkSelectionData* data, guint info, gpointer user) {
  auto* offer = static_cast<GtkClipboardBackend::Offer*>(user);
  if (info == kInfoText && offer->hasText) {
    gtk_selection_data_set_text(data, reinterpret_cast<const gchar*>(offer->text.data()),
                                gint(offer->text.size()));
  } else if (info == kInfoTiff && offer->hasTiff) {
    // The 8 is the number of bits in a unit, which makes the length a count of bytes.
    gtk_selection_data_set(data, gdk_atom_intern_static_string(kTiffTarget), 8, offer->tiff.data(),
                           gint(offer->tiff.size()));
  }
}

void OnClear(GtkClipboard*, gpointer user) {
  auto* offer = static_cast<GtkClipboardBackend::Offer*>(user);
  offer->owner->lost(offer);
}

}  // namespace

// Losing the selection counts as a change only for the standing offer. A replaced offer is no
// longer current_ when its notice comes, so it is just freed.
void GtkClipboardBackend::lost(Offer* offer) {
  if (offer == current_) {
    current_ = nullptr;
    ++changes_;
  }
  delete offer;
}

// Takes ownership of next: GTK holds it until OnClear, or it is deleted here when the claim fails.
// Callers must not use it afterwards.
bool GtkClipboardBackend::offer(Offer* next) {
  GtkTargetList* list = gtk_target_list_new(nullptr, 0);
  if (next->hasText) gtk_target_list_add_text_targets(list, kInfoText);
  if (next->hasTiff) gtk_target_list_add(list, gdk_atom_intern_static_string(kTiffTarget), 0, kInfoTiff);
  // Keeps the target list from being empty, so that an emptied clipboard can still be claimed.
  if (!next->hasText && !next->hasTiff)
    gtk_target_list_add(list, gdk_atom_intern_static_string(kEmptyTarget), 0, kInfoNothing);
  gint n = 0;
  GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &n);
  gtk_target_list_unref(list);
  Offer* previous = current_;
  current_ = next;  // the previous offer's "cleared" notice is not a loss
  bool ok = gtk_clipboard_set_with_data(Selection(), targets, guint(n), OnGet, OnClear, next);
  gtk_target_table_free(targets, n);
  if (!ok) {
    current_ = previous == nullptr ? nullptr : previous;
    delete next;
    return false;
  }
  return true;
}

bool GtkClipboardBackend::clear() {
  auto* next = new Offer{this, {}, {}};
  return offer(next);
}

// The first text and the first TIFF found across all items win; later ones and other flavors are
// skipped.
bool GtkClipboardBackend::publish(const std::vector<ClipboardItem>& items) {
  if (!current_) return false;
  auto* next = new Offer{this, {}, {}};
  for (const ClipboardItem& item : items)
    for (const auto& f : item.flavors) {
      if (f.first == kFlavorUtf8PlainText && !next->hasText) {
        next->text = f.second;
        next->hasText = true;
      } else if (f.first == kFlavorTiff && !next->hasTiff) {
        next->tiff = f.second;
        next->hasTiff = true;
      }
    }
  return offer(next);
}

// Two calls without ownership answer, say, 5 and 6; while the process owns the selection the
// number stands still.
uint64_t GtkClipboardBackend::foreignChanges() {
  // Another client's changes are not announced without the loop running:
  // while the process does not own the selection, every look may find news.
  if (!current_) ++changes_;
  return changes_;
}

std::vector<std::string> GtkClipboardBackend::foreignFlavors() {
  std::vector<std::string> flavors;
  if (current_) return flavors;
  GdkAtom* offered = nullptr;
  gint n = 0;
  if (!gtk_clipboard_wait_for_targets(Selection(), &offered, &n)) return flavors;
  // Frees the array on return; targets below only borrows it.
  ToolkitRef<GdkAtom> held(offered);
  GdkAtom* targets = held;
  if (gtk_targets_include_text(targets, n)) flavors.push_back(kFlavorUtf8PlainText);
  GdkAtom tiff = gdk_atom_intern_static_string(kTiffTarget);
  for (gint i = 0; i < n; ++i)
    if (targets[i] == tiff) {
      flavors.push_back(kFlavorTiff);
      break;
    }
  return flavors;
}

// Empty text succeeds with empty data, while a picture of no bytes fails.
bool GtkClipboardBackend::copyForeign(const std::string& flavor, std::vector<uint8_t>& data) {
  if (current_) return false;
  if (flavor == kFlavorUtf8PlainText) {
    ToolkitRef<char> text(gtk_clipboard_wait_for_text(Selection()));
    if (!text) return false;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.get());
    data.assign(bytes, bytes + strlen(text));
    return true;
  }
  if (flavor == kFlavorTiff) {
    GtkSelectionData* sel = gtk_clipboard_wait_for_contents(Selection(), gdk_atom_intern_static_string(kTiffTarget));
    if (!sel) return false;
    gint n = 0;
    // The bytes belong to sel, so they are copied before it is freed.
    const guchar* bytes = gtk_selection_data_get_data_with_length(sel, &n);
    bool ok = bytes && n > 0;
    if (ok) data.assign(bytes, bytes + n);
    gtk_selection_data_free(sel);
    return ok;
  }
  return false;
}

}  // namespace plat
