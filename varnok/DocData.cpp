/*
 * Reads, writes and combines page documents. load takes the whole stream into memory and walks it
 * with a Scanner, trying the version, page and symbol records in turn at each position; the
 * converted pages are appended to m_pages, and symbols go to the page read last. save writes the
 * same three record forms, so its output can be loaded again. The merging and subtracting
 * operators of DocData pair pages by number through getPage and leave the work to Page, which
 * refuses pairs whose rotation angles differ.
 */
#include "varnok/DocData.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <typeinfo>

#include <boost/lexical_cast.hpp>

namespace docdata {

namespace {

// Values 27 to 52 repeat the names of 1 to 26, and 57 to 60 those of 53 to 56.
const char* const kNames[] = {
    "unknown", "letter_a", "letter_b", "letter_c", "letter_d", "letter_e", "letter_f", "letter_g", "letter_h",
    "letter_i", "letter_j", "letter_k", "letter_l", "letter_m", "letter_n", "letter_o", "letter_p", "letter_q",
    "letter_r", "letter_s", "letter_t", "letter_u", "letter_v", "letter_w", "letter_x", "letter_y", "letter_z",
    "letter_a", "letter_b", "letter_c", "letter_d", "letter_e", "letter_f", "letter_g", "letter_h", "letter_i",
    "letter_j", "letter_k", "letter_l", "letter_m", "letter_n", "letter_o", "letter_p", "letter_q", "letter_r",
    "letter_s", "letter_t", "letter_u", "letter_v", "letter_w", "letter_x", "letter_y", "letter_z",
    "letter_german_a", "letter_german_b", "letter_german_o", "letter_german_u", "letter_german_a",
    "letter_german_b", "letter_german_o", "letter_german_u", "digit_0", "digit_1", "digit_2", "digit_3", "digit_4",
    "digit_5", "digit_6", "digit_7", "digit_8", "digit_9", "note_0", "note_1", "note_2_up", "note_2_down",
    "note_4_up", "note_4_down", "note_8_up", "note_8_down", "note_16_up", "note_16_down", "note_32_up",
    "note_32_down", "note_64_up", "note_64_down", "note_128_up", "note_128_down", "rest_1", "rest_2", "rest_4",
    "rest_8", "rest_16", "rest_32", "rest_64", "rest_128", "acc_sharp", "acc_flat", "acc_natural",
    "acc_double_flat", "acc_double_sharp", "time_signature_common", "time_signature_cut", "time_signature_22",
    "time_signature_24", "time_signature_34", "time_signature_44", "time_signature_38", "time_signature_68",
    "dynamic_cresc", "dynamic_decresc", "dynamic_f", "dynamic_ff", "dynamic_fff", "dynamic_ffff", "dynamic_fp",
    "dynamic_mf", "dynamic_mp", "dynamic_p", "dynamic_pp", "dynamic_ppp", "dynamic_pppp", "dynamic_sf",
    "dynamic_sfz", "clef_treble", "clef_bass", "clef_alto", "clef_neutral", "note_grace", "artic_marcato",
    "artic_martellato", "artic_mordent", "artic_mordent_lower", "artic_tenuto", "artic_trill", "artic_turn",
    "barline_coda", "other_dot", "time_signature_12", "time_signature_58", "time_signature_78",
    "time_signature_98", "time_signature_128", "clef_bass_segment", "other_pedal_down", "other_pedal_up",
    "time_signature_54", "time_signature_64", "time_signature_74", "tempo_accel", "tempo_decel", "tempo_rit",
    "tempo_a_tempo", "tempo_lento", "tempo_largo", "tempo_adagio", "tempo_andante", "tempo_allegro",
    "tempo_allegretto", "tempo_presto", "tempo_prestissimo", "dynamic_dim", "time_signature_21",
    "time_signature_41", "segno", "note_beam", "note_multihead_up", "note_multihead_down", "rest_multimeasure",
    "tuplet_1", "tuplet_2", "tuplet_3", "tuplet_4", "note_dot", "note_double_dot", "artic_down_bow",
    "artic_up_bow", "artic_fermata_down", "artic_fermata_up", "artic_staccato_down", "artic_staccato_up",
    "artic_tenuto_down", "artic_tenuto_up", "other_arpeggio", "barline_double", "barline_double_repeat",
    "barline_ending", "barline_left_repeat", "barline_right_repeat", "barline_single", "other_breath",
    "barline_repeat_measure", "other_guitar_chord", "tremolo_", "tremolo_2_down", "tremolo_2_up",
    "tremolo_4_down", "tremolo_4_up", "tremolo_8_down", "tremolo_8_up", "tremolo_16_down", "tremolo_16_up",
    "tremolo_beam_2_down", "tremolo_beam_2_up", "tremolo_beam_3_down", "tremolo_beam_3_up", "note_grace_down",
    "other_slur", "time_signature_32", "note_multihead_whole", "other_arpeggio_up", "tremolo_2_2_up",
    "tremolo_2_2_down", "tremolo_4_2_up", "tremolo_4_2_down", "tremolo_4_1_up", "tremolo_4_1_down",
    "artic_staccato_stem_up", "artic_staccato_stem_down", "artic_tenuto_stem_up", "artic_tenuto_stem_down",
    "tremolo_beam_4_down", "tremolo_beam_4_up", "other_slur_down", "dynamic_crescendo_hairpin",
    "dynamic_decrescendo_hairpin", "rest_1_dot", "rest_2_dot", "rest_4_dot", "rest_8_dot", "rest_16_dot",
    "rest_32_dot", "rest_64_dot", "rest_128_dot", "rest_1_double_dot", "rest_2_double_dot", "rest_4_double_dot",
    "rest_8_double_dot", "rest_16_double_dot", "rest_32_double_dot", "rest_64_double_dot",
    "rest_128_double_dot", "time_signature_42", "other_exclamation_mark", "other_quotation_marks",
    "other_number_sign", "other_dollar", "other_percent", "other_ampersant", "other_comma",
    "other_left_parethesis", "other_right_parenthesis", "other_asterisk", "other_plus", "other_minus",
    "other_slash", "other_colon", "other_semicolon", "other_less", "other_equality", "other_greater",
    "other_question_mark", "other_at_sign", "other_left_bracket", "other_backslash", "other_right_bracket",
    "other_caret", "other_underscore", "other_stray", "other_curly_bracket_left", "other_vertical_bar",
    "other_curly_bracket_right", "other_tilde", "other_trash", "notehead_whole_note", "notehead_half_note",
    "notehead_solid_note", "time_sign_number_1", "time_sign_number_2", "time_sign_number_3",
    "time_sign_number_4", "time_sign_number_5", "time_sign_number_6", "time_sign_number_7",
    "time_sign_number_8", "time_sign_number_9", "time_sign_number_10", "time_sign_number_11",
    "time_sign_number_12", "time_sign_number_13", "time_sign_number_14", "time_sign_number_15",
    "other_stem_middle", "rest_1_and_2", "rest_8_reversed", "rest_4_different", "rest_4_upper_part",
    "rest_4_lower_part", "rest_8_upper_part", "rest_8_lower_part", "flag_1", "flag_2", "flag_3", "flag_4",
    "flag_5"};
// The table is indexed directly by the type value, so a new kind needs its name here at the same
// position and a larger LastType; the assertion checks only the count, 303 + 1 = 304 entries.
static_assert(std::size(kNames) == Symbol::LastType + 1);

// The angles are compared exactly, without tolerance: 0.5 and 0.500001 count as different. Callers
// run this first, so a refused page is left unchanged.
void checkSameAngle(const Page& a, const Page& b) {
  if (a.rotationAngle != b.rotationAngle) throw std::runtime_error("Pages has different rotation angles");
}

// The record scanner: each matcher reads from p and, on success, moves p
// past what it matched.
class Scanner {
 public:
  Scanner(const char* begin, const char* end) : m_end(end), m_begin(begin) {}

  bool literal(const char*& p, const char* text) const {
    const char* q = p;
    for (; *text; ++text, ++q)
      if (q == m_end || *q != *text) return false;
    p = q;
    return true;
  }
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }
  // An optional sign, then one or more digits.
  bool integer(const char*& p, std::string& out) const {
    const char* q = p;
    if (q != m_end && (*q == '+' || *q == '-')) ++q;
    const char* digits = q;
    while (q != m_end && isDigit(*q)) ++q;
    if (q == digits) return false;
    out.assign(p, q);
    p = q;
    return true;
  }
  // An optional sign, digits with an optional full stop before the last
  // ones, and an optional exponent (the form a stream writes 1e-05 in).
  bool number(const char*& p, std::string& out) const {
    const char* q = p;
    if (q != m_end && (*q == '+' || *q == '-')) ++q;
    const char* intStart = q;
    while (q != m_end && isDigit(*q)) ++q;
    const char* intEnd = q;
    // The full stop is taken only when a digit follows it: from 5. just the 5 is matched, while .5
    // is matched whole because digits before the stop are optional.
    if (q != m_end && *q == '.') {
      const char* frac = q + 1;
      const char* f = frac;
      while (f != m_end && isDigit(*f)) ++f;
      if (f != frac) q = f;
    }
    if (q == intStart || (q == intEnd && intEnd == intStart)) return false;
    // An exponent without digits is left unread and the number ends before it: 1e-05 is taken
    // whole, but 2e gives 2.
    if (q != m_end && (*q == 'e' || *q == 'E')) {
      const char* e = q + 1;
      if (e != m_end && (*e == '+' || *e == '-')) ++e;
      const char* expDigits = e;
      while (e != m_end && isDigit(*e)) ++e;
      if (e != expDigits) q = e;
    }
    out.assign(p, q);
    p = q;
    return true;
  }
  // Takes a whole run of CR and LF characters, so LF alone ends a record and empty lines after it
  // go too. The end of the text is no line end: a last record without one is not matched.
  bool lineEnds(const char*& p) const {
    const char* q = p;
    while (q != m_end && (*q == '\r' || *q == '\n')) ++q;
    if (q == p) return false;
    p = q;
    return true;
  }

  const char* const m_end;
  const char* const m_begin;
};

template <class T>
T toInteger(const std::string& text) {
  // Going through long long keeps the sign visible for unsigned targets: -1 as a page number stays
  // -1 here and fails the lower bound, and 4294967296 fails the upper one where unsigned has 32
  // bits. Text too large even for long long is refused by lexical_cast itself.
  const long long v = boost::lexical_cast<long long>(text);
  if (v < static_cast<long long>(std::numeric_limits<T>::min()) ||
      v > static_cast<long long>(std::numeric_limits<T>::max()))
    throw boost::bad_lexical_cast(typeid(std::string), typeid(T));
  return static_cast<T>(v);
}

}  // namespace

std::string Symbol::getName(int value) {
  if (value < 0 || value > LastType) return "unknown index";
  return kNames[value];
}

Page& Page::operator+=(const Page& other) {
  checkSameAngle(*this, other);
  // Copying first means that a failed allocation leaves the page as it was, as splice only relinks
  // the nodes. It also lets a page be added to itself: the copy is complete before the list grows.
  std::list<Symbol> copies(other.symbols);
  symbols.splice(symbols.end(), copies);
  return *this;
}

Page& Page::operator-=(const Page& other) {
  checkSameAngle(*this, other);
  // remove takes out all equal symbols, so duplicates do not cancel one for one: three equal
  // symbols here minus one in other leave none.
  for (const Symbol& s : other.symbols) symbols.remove(Symbol(s));
  return *this;
}

// With ignoreType false the result is that of -=; with true, a symbol here also goes when only its
// kind differs from the one in other at that rectangle.
void Page::difference(const Page& other, bool ignoreType) {
  checkSameAngle(*this, other);
  for (const Symbol& s : other.symbols) removeSymbol(s, ignoreType);
}

void Page::removeSymbol(const Symbol& s, bool ignoreType) {
  // s may refer to an element of this very list, which remove_if may destroy while later elements
  // are still to be compared, so the key is a copy.
  const Symbol key(s);
  symbols.remove_if([&](const Symbol& t) { return t.rect == key.rect && (ignoreType || t.type == key.type); });
}

const Page* DocData::getPage(unsigned number) const {
  for (const Page& p : m_pages)
    if (p.number == number) return &p;
  return nullptr;
}

Page& DocData::getPage(unsigned number) {
  for (Page& p : m_pages)
    if (p.number == number) return p;
  m_pages.emplace_back(number, 0.0);
  return m_pages.back();
}

DocData& DocData::operator+=(const DocData& other) {
  // A number not held here first gains an empty page at angle 0.0, and that page then goes through
  // the same angle check as the others.
  for (const Page& p : other.m_pages) getPage(p.number) += p;
  return *this;
}

DocData& DocData::operator-=(const DocData& other) {
  for (const Page& p : other.m_pages) getPage(p.number) -= p;
  return *this;
}

void DocData::difference(const DocData& other, bool ignoreType) {
  for (const Page& p : other.m_pages) getPage(p.number).difference(p, ignoreType);
}

void DocData::save(const char* path) const {
  std::ofstream out(path, std::ios::out | std::ios::binary | std::ios::trunc);
  if (!out.is_open()) throw std::runtime_error(std::string("Cannot write ") + path);
  save(out);
}

void DocData::save(std::ostream& out) const {
  out << "version=" << 4 << "\r\n";
  // The angle takes the stream's own number format: 0.00001 goes out as 1e-05 by default, a form
  // that Scanner::number reads back.
  for (const Page& p : m_pages) {
    out << "page=" << p.number << " rotationPoint=(" << p.rotationX << " " << p.rotationY
        << ") rotationAngle=" << p.rotationAngle << "\r\n";
    for (const Symbol& s : p.symbols)
      out << s.rect.x << " " << s.rect.y << " " << s.rect.width << " " << s.rect.height << " "
          << static_cast<int>(s.type) << "\r\n";
  }
}

void DocData::load(const char* path) {
  std::ifstream in(path, std::ios::in | std::ios::binary);
  if (!in.is_open()) throw std::runtime_error(std::string("Cannot read ") + path);
  load(in);
}

void DocData::load(std::istream& in) {
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  std::string text;
  if (size > 0) {
    text.resize(static_cast<size_t>(size));
    in.read(text.data(), size);
    text.resize(static_cast<size_t>(in.gcount()));
  }
  const Scanner scan(text.data(), text.data() + text.size());
  // Both start afresh in each call: a document that already holds pages still needs a version line
  // in the new text, and symbols never go to a page from an earlier load.
  bool versionRead = false;
  Page* current = nullptr;
  const char* p = text.data();
  const char* const end = text.data() + text.size();
  std::string f[5];
  while (p < end) {
    const char* q = p;
    if (scan.literal(q, "version=") && scan.integer(q, f[0]) && scan.lineEnds(q)) {
      if (versionRead) throw std::runtime_error("wrong file format: version specifiedtwice");
      (void)toInteger<int>(f[0]);  // any version is accepted
      versionRead = true;
      p = q;
      continue;
    }
    q = p;
    if (scan.literal(q, "page=") && scan.integer(q, f[0]) && scan.literal(q, " rotationPoint=(") &&
        scan.integer(q, f[1]) && scan.literal(q, " ") && scan.integer(q, f[2]) &&
        scan.literal(q, ") rotationAngle=") && scan.number(q, f[3]) && scan.lineEnds(q)) {
      if (!versionRead) throw std::runtime_error("wrong file format: version not specified");
      // The numbers are converted before push_back, so one out of range throws without leaving a
      // half-filled page in the list.
      Page page(toInteger<unsigned>(f[0]), boost::lexical_cast<double>(f[3]));
      page.rotationX = toInteger<int>(f[1]);
      page.rotationY = toInteger<int>(f[2]);
      m_pages.push_back(std::move(page));
      current = &m_pages.back();
      p = q;
      continue;
    }
    q = p;
    if (scan.integer(q, f[0]) && scan.literal(q, " ") && scan.integer(q, f[1]) && scan.literal(q, " ") &&
        scan.integer(q, f[2]) && scan.literal(q, " ") && scan.integer(q, f[3]) && scan.literal(q, " ") &&
        scan.integer(q, f[4]) && scan.lineEnds(q)) {
      if (!current) throw std::runtime_error("wrong file format");
      const Rect r(toInteger<int>(f[0]), toInteger<int>(f[1]), toInteger<int>(f[2]), toInteger<int>(f[3]));
      // Type has int as its fixed underlying type, so a number above 303 or below 0 is still a
      // valid value: it is kept as read, and getName answers "unknown index" for it.
      current->symbols.emplace_back(static_cast<Symbol::Type>(toInteger<int>(f[4])), r);
      p = q;
      continue;
    }
    // No record starts here, so the scan moves on by one character, not one line. A line "1 2 3 4
    // 5 6" therefore fails at the 1, because no line end follows the 5, but matches at the 2 as
    // the rectangle 2 3 4 5 of kind 6.
    ++p;
  }
}

std::string DocData::toMultiByte(const std::wstring& text) {
  // With a null target wcstombs only counts the bytes, without the closing NUL, and returns -1 for
  // a character the locale cannot express.
  const size_t n = std::wcstombs(nullptr, text.c_str(), 0);
  if (n == static_cast<size_t>(-1)) throw std::runtime_error("wide to multi byte string conversion failed");
  std::string out(n, '\0');
  // The n + 1 lets the closing NUL be written too; it lands on the string's own terminator, which
  // lies just after the n characters.
  std::wcstombs(out.data(), text.c_str(), n + 1);
  return out;
}

}  // namespace docdata
