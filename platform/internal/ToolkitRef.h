// Inside the platform layer only: ToolkitRef<T> holds one reference to a
// toolkit object (a GObject such as a Pango layout, context or font, a cairo
// context or surface, a Pango description, attribute list, metrics or glyph
// string, a string the toolkit allocated) and releases it with the toolkit's own call when it goes out of
// scope, so that no early return leaks one. It takes the reference it is
// given (one from a create, new or load call); it never adds one. It
// converts to T* for the toolkit's calls.
#pragma once

#include <cairo.h>
#include <glib-object.h>
#include <pango/pango.h>

#include <utility>

namespace plat {

// How a reference of each kind is released: GObjects unless named below.
template <typename T>
struct ToolkitRelease {
  static void release(T* p) { g_object_unref(p); }
};
// A string the toolkit allocated for the caller (g_strdup, a file name).
template <>
struct ToolkitRelease<char> {
  static void release(char* p) { g_free(p); }
};
template <>
struct ToolkitRelease<GMainLoop> {
  static void release(GMainLoop* p) { g_main_loop_unref(p); }
};
template <>
struct ToolkitRelease<cairo_t> {
  static void release(cairo_t* p) { cairo_destroy(p); }
};
template <>
struct ToolkitRelease<cairo_surface_t> {
  static void release(cairo_surface_t* p) { cairo_surface_destroy(p); }
};
template <>
struct ToolkitRelease<cairo_font_options_t> {
  static void release(cairo_font_options_t* p) { cairo_font_options_destroy(p); }
};
template <>
struct ToolkitRelease<PangoFontDescription> {
  static void release(PangoFontDescription* p) { pango_font_description_free(p); }
};
template <>
struct ToolkitRelease<PangoAttrList> {
  static void release(PangoAttrList* p) { pango_attr_list_unref(p); }
};
template <>
struct ToolkitRelease<PangoFontMetrics> {
  static void release(PangoFontMetrics* p) { pango_font_metrics_unref(p); }
};
template <>
struct ToolkitRelease<PangoGlyphString> {
  static void release(PangoGlyphString* p) { pango_glyph_string_free(p); }
};

template <typename T>
class ToolkitRef {
 public:
  ToolkitRef() = default;
  explicit ToolkitRef(T* p) : p_(p) {}
  ~ToolkitRef() { reset(); }
  ToolkitRef(ToolkitRef&& other) noexcept : p_(other.release()) {}
  ToolkitRef& operator=(ToolkitRef&& other) noexcept {
    reset(other.release());
    return *this;
  }
  ToolkitRef(const ToolkitRef&) = delete;
  ToolkitRef& operator=(const ToolkitRef&) = delete;

  T* get() const { return p_; }
  operator T*() const { return p_; }
  T* operator->() const { return p_; }

  // Hands the reference to the caller, who then releases it.
  T* release() { return std::exchange(p_, nullptr); }
  // Releases the reference held and takes p's.
  void reset(T* p = nullptr) {
    if (T* old = std::exchange(p_, p)) ToolkitRelease<T>::release(old);
  }

 private:
  T* p_ = nullptr;
};

}  // namespace plat
