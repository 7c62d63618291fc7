/*
 * Turns font names into installed families and faces, and reads a face's metrics from its font
 * tables. FindFontFace asks a per-thread cache, then tries the name as a family and after that as
 * a family plus style. Family names go through ResolveFontFamily, which looks in the catalogue of
 * installed fonts first and in the alias table second. The catalogue is built once, on the first
 * lookup, and registers the application's fonts before it lists anything. A folder of one's own
 * must therefore be passed to RegisterApplicationFonts before the first lookup, and fonts
 * installed later are not seen.
 */
#include "platform/text/Fonts.h"

#include <fontconfig/fontconfig.h>
#include <hb.h>
#include <pango/pango.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/files/Bundle.h"
#include "platform/internal/ToolkitRef.h"
#include "platform/text/internal/TextInternal.h"

namespace plat {

namespace {

// Names the drawing code uses for fonts of its original platform, each with
// the installed families that stand in for it, best first. Liberation fonts
// share the metrics of the fonts they replace; DejaVu Sans is the close
// relative of the wide screen sans-serif faces.
struct Alias {
  const char* name;
  // A null ends a shorter list; a full list of three has none and ends with the array.
  const char* families[3];
};

const Alias kAliases[] = {
    {"Geneva", {"DejaVu Sans", "Liberation Sans", nullptr}},
    {"Lucida Grande", {"DejaVu Sans", "Liberation Sans", nullptr}},
    {"Verdana", {"DejaVu Sans", "Liberation Sans", nullptr}},
    {"Tahoma", {"DejaVu Sans", "Liberation Sans", nullptr}},
    {"Helvetica", {"Liberation Sans", "DejaVu Sans", nullptr}},
    {"Helvetica Neue", {"Liberation Sans", "DejaVu Sans", nullptr}},
    {"Arial", {"Liberation Sans", "DejaVu Sans", nullptr}},
    {"MS Sans Serif", {"Liberation Sans", "DejaVu Sans", nullptr}},
    {"Arial Narrow", {"Liberation Sans Narrow", "Liberation Sans", "DejaVu Sans"}},
    {"Helvetica Narrow", {"Liberation Sans Narrow", "Liberation Sans", "DejaVu Sans"}},
    {"Times", {"Liberation Serif", "DejaVu Serif", nullptr}},
    {"Times New Roman", {"Liberation Serif", "DejaVu Serif", nullptr}},
    {"Times Roman", {"Liberation Serif", "DejaVu Serif", nullptr}},
    {"New York", {"Liberation Serif", "DejaVu Serif", nullptr}},
    {"Georgia", {"DejaVu Serif", "Liberation Serif", nullptr}},
    {"Palatino", {"DejaVu Serif", "Liberation Serif", nullptr}},
    {"Courier", {"Liberation Mono", "DejaVu Sans Mono", nullptr}},
    {"Courier New", {"Liberation Mono", "DejaVu Sans Mono", nullptr}},
    {"Monaco", {"DejaVu Sans Mono", "Liberation Mono", nullptr}},
    {"Andale Mono", {"DejaVu Sans Mono", "Liberation Mono", nullptr}},
};

// Used for both the catalogue's keys and the names looked up, so the two agree. The unsigned char
// parameter matters: std::tolower is undefined for the negative values that bytes above 127 can
// have as plain char.
std::string lower(const std::string& s) {
  std::string out = s;
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

struct FaceStyle {
  bool bold;
  bool italic;
  bool normalWidth;
};

// The name keeps the spelling fontconfig gave first, which is what callers get back whatever case
// they asked in.
struct Family {
  std::string name;
  std::vector<FaceStyle> faces;
};

// The installed fonts, read once: every family name of every face (a face
// may carry several), keyed by its lower-case form.
struct Catalogue {
  std::map<std::string, Family> families;
  std::vector<std::string> primaryNames;  // the first family name of each face
};

// Built on first use; the language makes other threads wait for it. The object is not freed, so
// pointers into it stay valid until the process ends, and nothing may change it after this.
const Catalogue& catalogue() {
  static Catalogue* c = [] {
    // Has to come before FcFontList, or the application's own fonts would be missing from the
    // catalogue for good.
    RegisterApplicationFonts();
    auto* cat = new Catalogue;
    FcInit();
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SLANT, FC_WIDTH, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
      FcPattern* font = fonts->fonts[i];
      // These values stand when a pattern lacks the property: such a face counts as regular,
      // upright and of normal width.
      int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, width = FC_WIDTH_NORMAL;
      FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
      FcPatternGetInteger(font, FC_SLANT, 0, &slant);
      FcPatternGetInteger(font, FC_WIDTH, 0, &width);
      // Demi-bold and heavier count as bold, medium does not. Italic and oblique are one style
      // here, which is why both words find the same faces.
      FaceStyle style{weight >= FC_WEIGHT_DEMIBOLD, slant != FC_SLANT_ROMAN,
                      width == FC_WIDTH_NORMAL};
      FcChar8* name = nullptr;
      for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &name) == FcResultMatch; ++n) {
        // Copied, because the string belongs to the font set destroyed below.
        std::string family = reinterpret_cast<const char*>(name);
        Family& entry = cat->families[lower(family)];
        if (entry.name.empty()) {
          entry.name = family;
        }
        entry.faces.push_back(style);
        if (n == 0) {
          cat->primaryNames.push_back(family);
        }
      }
    }
    if (fonts) {
      FcFontSetDestroy(fonts);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    // std::unique removes neighbouring duplicates, so the names must be sorted first. A family
    // with four faces was added four times and remains once.
    std::sort(cat->primaryNames.begin(), cat->primaryNames.end());
    cat->primaryNames.erase(std::unique(cat->primaryNames.begin(), cat->primaryNames.end()),
                            cat->primaryNames.end());
    return cat;
  }();
  return *c;
}

const Family* installedFamily(const std::string& name) {
  const auto& families = catalogue().families;
  auto it = families.find(lower(name));
  return it == families.end() ? nullptr : &it->second;
}

// Narrow or wide faces count only in a family that has no face of normal width. With a normal
// regular face and a condensed bold one, bold is refused; in a family whose faces are all
// condensed, the condensed bold is accepted.
bool hasFace(const Family& family, bool bold, bool italic) {
  bool anyNormalWidth = std::any_of(family.faces.begin(), family.faces.end(),
                                    [](const FaceStyle& f) { return f.normalWidth; });
  return std::any_of(family.faces.begin(), family.faces.end(), [&](const FaceStyle& f) {
    return f.bold == bold && f.italic == italic && (f.normalWidth || !anyNormalWidth);
  });
}

bool endsWith(const std::string& s, const std::string& suffix) {
  // Strictly longer, so that a name such as " Bold" alone does not pass as a style of an empty
  // family name.
  return s.size() > suffix.size() &&
         lower(s.substr(s.size() - suffix.size())) == lower(suffix);
}

// Reads a big-endian number as font tables store them. Past the end it gives 0 without touching
// data, so an absent table reads as zeros. Callers cast to int16_t for signed fields: bytes FF 38
// give 65336, which becomes -200.
uint16_t readU16(const char* data, unsigned length, unsigned offset) {
  if (offset + 2 > length) {
    return 0;
  }
  return uint16_t((uint8_t(data[offset]) << 8) | uint8_t(data[offset + 1]));
}

std::string& registeredFolder() {
  static std::string folder;
  return folder;
}

}  // namespace

void RegisterApplicationFonts(const char* folder) {
  static std::once_flag once;
  // The first call uses up the flag even if the folder does not exist. Nothing in this block may
  // look up a font: the catalogue calls this function again, and entering the same flag from
  // within would deadlock.
  std::call_once(once, [folder] {
    std::string path = folder != nullptr ? std::string(folder) : BundleResourcesFolder() + "/fonts";
    FcInit();
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      return;
    }
    if (FcConfigAppFontAddDir(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(path.c_str()))) {
      registeredFolder() = path;
      // A font map made before (by the toolkit) learns of the new fonts.
      PangoFontMap* map = pango_cairo_font_map_get_default();
      // The default map need not be a fontconfig one on every platform, so its type is checked
      // before the cast.
      if (PANGO_IS_FC_FONT_MAP(map)) {
        pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
      }
    }
  });
}

std::string ApplicationFontsFolder() { return registeredFolder(); }

// A non-empty result is a name from the catalogue, so installedFamily finds it again; findFontFace
// relies on that.
std::string ResolveFontFamily(const std::string& name) {
  if (name.empty()) {
    return {};
  }
  if (const Family* family = installedFamily(name)) {
    return family->name;
  }
  std::string key = lower(name);
  for (const Alias& alias : kAliases) {
    if (lower(alias.name) != key) {
      continue;
    }
    for (const char* candidate : alias.families) {
      if (!candidate) {
        break;
      }
      if (const Family* family = installedFamily(candidate)) {
        return family->name;
      }
    }
  }
  return {};
}

std::string DefaultFontFamily() {
  std::string family = ResolveFontFamily("Helvetica");
  if (family.empty() && !catalogue().primaryNames.empty()) {
    family = catalogue().primaryNames.front();
  }
  return family.empty() ? std::string("Sans") : family;
}

namespace {

std::optional<FontFace> findFontFace(const std::string& name) {
  // The whole name is tried as a family first, so a family whose own name ends in " Bold" is not
  // taken apart.
  std::string family = ResolveFontFamily(name);
  if (!family.empty()) {
    return FontFace{family, false, false};
  }
  // The two-word styles must come before " Italic" and " Oblique": otherwise "Times Bold Italic"
  // would be cut to "Times Bold", which is not a family name in the alias table.
  static const struct {
    const char* suffix;
    bool bold;
    bool italic;
  } kStyles[] = {
      {" Bold Italic", true, true}, {" Bold Oblique", true, true}, {" Italic", false, true},
      {" Oblique", false, true},    {" Bold", true, false},
  };
  for (const auto& style : kStyles) {
    if (!endsWith(name, style.suffix)) {
      continue;
    }
    family = ResolveFontFamily(name.substr(0, name.size() - std::string(style.suffix).size()));
    if (family.empty()) {
      // The first suffix that fits decides; shorter ones are not tried after it.
      return std::nullopt;
    }
    if (hasFace(*installedFamily(family), style.bold, style.italic)) {
      return FontFace{family, style.bold, style.italic};
    }
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::optional<FontFace> FindFontFace(const std::string& name) {
  // The fonts are read once: a name finds the same face every time. Text
  // is drawn and measured through its face name, again at every paint, so
  // each thread keeps the answers it found (a few names in all).
  thread_local std::unordered_map<std::string, std::optional<FontFace>> found;
  // Failed lookups are kept as well, as empty values, so an unknown name is not searched for
  // again.
  if (auto known = found.find(name); known != found.end()) {
    return known->second;
  }
  std::optional<FontFace> face = findFontFace(name);
  // Bounds the memory of each thread's cache. Names beyond the limit still resolve, but are
  // searched for at each call.
  if (found.size() < 1024) {
    found.emplace(name, face);
  }
  return face;
}

std::vector<std::string> InstalledFontFamilies() { return catalogue().primaryNames; }

bool GetFontMetrics(const FontFace& face, FontMetrics* metrics) {
  // Checked because the toolkit may load a substitute for an unknown family, whose metrics would
  // then pass for this one's. The family must be an installed name; aliases are not resolved here.
  if (!metrics || !installedFamily(face.family)) {
    return false;
  }
  // The size of 100 does not affect the result: the values come from the font's tables in design
  // units.
  ToolkitRef<PangoFont> font(LoadFont(MeasuringContext(), face.family, face.bold, face.italic, 100));
  if (!font) {
    return false;
  }
  // The HarfBuzz font and face are borrowed from the Pango font, so they are not released here and
  // last only as long as it does.
  hb_font_t* hbFont = pango_font_get_hb_font(font);
  hb_face_t* hbFace = hbFont ? hb_font_get_face(hbFont) : nullptr;
  unsigned upem = hbFace ? hb_face_get_upem(hbFace) : 0;
  bool ok = false;
  if (upem > 0) {
    hb_blob_t* hhea = hb_face_reference_table(hbFace, HB_TAG('h', 'h', 'e', 'a'));
    hb_blob_t* os2 = hb_face_reference_table(hbFace, HB_TAG('O', 'S', '/', '2'));
    unsigned hheaLength = 0, os2Length = 0;
    const char* h = hb_blob_get_data(hhea, &hheaLength);
    const char* o = hb_blob_get_data(os2, &os2Length);
    // Twelve bytes cover the fields read at offsets 4 to 10. With a shorter table the metrics are
    // left untouched and the call fails.
    if (hheaLength >= 12) {
      // Scales design units to a font size of 1: with 2048 units per em, an ascent of 1854 becomes
      // about 0.905.
      double unit = 1.0 / upem;
      metrics->ascent = int16_t(readU16(h, hheaLength, 4)) * unit;
      metrics->descent = int16_t(readU16(h, hheaLength, 6)) * unit;
      metrics->leading = int16_t(readU16(h, hheaLength, 8)) * unit;
      metrics->maximumAdvance = readU16(h, hheaLength, 10) * unit;
      // A missing OS/2 table gives an average of 0 and still counts as success.
      metrics->averageAdvance = int16_t(readU16(o, os2Length, 2)) * unit;
      ok = true;
    }
    hb_blob_destroy(hhea);
    hb_blob_destroy(os2);
  }
  return ok;
}

}  // namespace plat
