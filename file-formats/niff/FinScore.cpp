/*
 * Builds the page, system and staff lists of a score and an index that finds them again. The tree
 * owns the lists, while m_Pages holds plain pointers to them. Adding a page, system or staff also
 * makes it current, and a chunk added without a list goes to the current staff, so these three
 * must be added or selected first. The string and length tables at the end write their own
 * contents, and the string table also corrects its ancestors' sizes as it grows.
 */
#include "file-formats/niff/FinScore.h"

#include <cstring>

#include "framework/foundation/CFile.h"

finscore::finscore(unsigned long form) : finlist(form, FourCC("RIFX")) {
  // The order of these two calls is the order of the lists in the file. Each empty list adds 12
  // bytes (header 8, type 4), so the root's size starts at 4 + 12 + 12 = 28.
  m_pSetup = add_list(this, FourCC("setp"));
  m_pData = add_list(this, FourCC("data"));
}

finlist* finscore::add_list(finlist* parent, unsigned long type) {
  if (parent == nullptr) return nullptr;
  finlist* list = nullptr;
  try {
    list = new finlist(type, FourCC("LIST"));
  } catch (...) {
    m_nError = 1;
    return nullptr;
  }
  try {
    parent->push_back(list);
  } catch (...) {
    m_nError = 1;
    // If the vector could not grow, the temporary reference inside push_back has already deleted
    // the list, so deleting it here would free it twice.
    return nullptr;
  }
  return list;
}

finlist* finscore::add_page() {
  finlist* list = add_list(m_pData, FourCC("page"));
  if (list == nullptr) return nullptr;
  Page page;
  page.list = list;
  m_Pages.push_back(page);
  m_nPage = static_cast<int>(m_Pages.size()) - 1;
  // Indexes of the previous page mean nothing on the new one, so system and staff are deselected.
  m_nSystem = m_nStaff = -1;
  return list;
}

finlist* finscore::add_system(int page) {
  page = resolve_page(page);
  if (page < 0 || page >= get_num_of_pages()) return nullptr;
  // The reference stays valid across add_list, which changes the tree but not m_Pages.
  Page& p = m_Pages[static_cast<size_t>(page)];
  finlist* list = add_list(p.list, FourCC("syst"));
  if (list == nullptr) return nullptr;
  System system;
  system.list = list;
  p.systems.push_back(system);
  m_nPage = page;
  m_nSystem = static_cast<int>(p.systems.size()) - 1;
  m_nStaff = -1;
  return list;
}

finlist* finscore::add_staff(int system, int page) {
  page = resolve_page(page);
  if (page < 0 || page >= get_num_of_pages()) return nullptr;
  Page& p = m_Pages[static_cast<size_t>(page)];
  // For a system, -1 means the current one only if the page is current too. With page 1 current,
  // add_staff(-1, 0) keeps -1 and returns null instead of using page 1's system number on page 0.
  if (system == -1) system = page == m_nPage ? m_nSystem : -1;
  if (system < 0 || system >= static_cast<int>(p.systems.size())) return nullptr;
  System& s = p.systems[static_cast<size_t>(system)];
  finlist* list = add_list(s.list, FourCC("staf"));
  if (list == nullptr) return nullptr;
  s.staves.push_back(list);
  // The position moves only after the list exists, so a failed add leaves the old selection in
  // place.
  m_nPage = page;
  m_nSystem = system;
  m_nStaff = static_cast<int>(s.staves.size()) - 1;
  return list;
}

finlist* finscore::page_list(int page) const {
  page = resolve_page(page);
  if (page < 0 || page >= get_num_of_pages()) return nullptr;
  return m_Pages[static_cast<size_t>(page)].list;
}

finlist* finscore::system_list(int system, int page) const {
  page = resolve_page(page);
  if (page < 0 || page >= get_num_of_pages()) return nullptr;
  if (system == -1) system = page == m_nPage ? m_nSystem : -1;
  const Page& p = m_Pages[static_cast<size_t>(page)];
  if (system < 0 || system >= static_cast<int>(p.systems.size())) return nullptr;
  return p.systems[static_cast<size_t>(system)].list;
}

// The setters store indexes unchecked, so each level is tested here before it is used. A stale or
// negative index gives null, and a chunk meant for the current staff is then not created.
finlist* finscore::current_staff_list() const {
  if (m_nPage < 0 || m_nPage >= get_num_of_pages()) return nullptr;
  const Page& p = m_Pages[static_cast<size_t>(m_nPage)];
  if (m_nSystem < 0 || m_nSystem >= static_cast<int>(p.systems.size())) return nullptr;
  const System& s = p.systems[static_cast<size_t>(m_nSystem)];
  if (m_nStaff < 0 || m_nStaff >= static_cast<int>(s.staves.size())) return nullptr;
  return s.staves[static_cast<size_t>(m_nStaff)];
}

// The type of out selects the class that _add_chunk creates, and out stays null on failure.
#define FIN_DEFINE_ADD_CHUNK(name)                 \
  chk_##name* finscore::add_chk_##name(finlist* list) { \
    chk_##name* out = nullptr;                     \
    _add_chunk(list, out);                         \
    return out;                                    \
  }
FIN_CHUNK_CLASSES(FIN_DEFINE_ADD_CHUNK)
#undef FIN_DEFINE_ADD_CHUNK

chk_FFINInfo* finscore::add_chk_FFINInfo() {
  chk_FFINInfo* out = nullptr;
  _add_chunk(m_pSetup, out);
  return out;
}

chk_StringTbl* finscore::add_chk_StringTbl() {
  chk_StringTbl* out = nullptr;
  _add_chunk(m_pSetup, out);
  return out;
}

chk_LengthTbl* finscore::add_chk_LengthTbl() {
  chk_LengthTbl* out = nullptr;
  _add_chunk(m_pSetup, out);
  return out;
}

chk_lLengthTbl* finscore::add_chk_lLengthTbl() {
  chk_lLengthTbl* out = nullptr;
  _add_chunk(m_pSetup, out);
  return out;
}

#define FIN_DEFINE_ADD_TAG(name)                 \
  tag_##name* finscore::add_tag_##name(chunk* c) { \
    tag_##name* out = nullptr;                   \
    _add_tag(c, out);                            \
    return out;                                  \
  }
FIN_TAG_CLASSES(FIN_DEFINE_ADD_TAG)
#undef FIN_DEFINE_ADD_TAG

int finscore::get_num_of_systems(int page) const {
  page = resolve_page(page);
  if (page < 0 || page >= get_num_of_pages()) return 0;
  return static_cast<int>(m_Pages[static_cast<size_t>(page)].systems.size());
}

int finscore::get_num_of_staves(int system, int page) const {
  page = resolve_page(page);
  if (page < 0 || page >= get_num_of_pages()) return 0;
  if (system == -1) system = page == m_nPage ? m_nSystem : -1;
  const Page& p = m_Pages[static_cast<size_t>(page)];
  if (system < 0 || system >= static_cast<int>(p.systems.size())) return 0;
  return static_cast<int>(p.systems[static_cast<size_t>(system)].staves.size());
}

// The index is not checked here; lookups reject one that is out of range.
void finscore::set_current_page(int page) {
  m_nPage = page;
  m_nSystem = m_nStaff = -1;
}

void finscore::set_current_system(int system) {
  m_nSystem = system;
  m_nStaff = -1;
}

void finscore::set_current_staff(int staff) { m_nStaff = staff; }

bool finscore::set_next_page() {
  // With nothing selected m_nPage is -1, so the first call selects page 0. With no pages the test
  // is -1 >= -1, and the position stays.
  if (m_nPage >= get_num_of_pages() - 1) return false;
  ++m_nPage;
  m_nSystem = m_nStaff = -1;
  return true;
}

bool finscore::set_next_system() {
  // Without a current page the count is 0, so this returns false.
  if (m_nSystem >= get_num_of_systems(-1) - 1) return false;
  ++m_nSystem;
  m_nStaff = -1;
  return true;
}

bool finscore::set_next_staff() {
  if (m_nStaff >= get_num_of_staves(-1, -1) - 1) return false;
  ++m_nStaff;
  return true;
}

// ---------------------------------------------------------------------------
// The variable chunks of the catalogue

void WriteTextChunk(const chunk& c, CFile& file, const std::string& text) {
  c.chunk::write(file);
  // The extra byte is the terminating zero that c_str() supplies; it is part of the chunk's size.
  file.Write(text.c_str(), static_cast<UINT>(text.size() + 1));
  c.writepadbyte(file);
}

// Offsets are summed from the text lengths plus one zero each: after "a" and "bc" they are 0 and
// 2, and the next text starts at 5. Only whole texts match.
long chk_StringTbl::find_string(const char* text) const {
  long offset = 0;
  for (const std::string& s : m_Strings) {
    if (s == text) return offset;
    offset += static_cast<long>(s.size()) + 1;
  }
  return -1;
}

long chk_StringTbl::add_string(const char* text, bool longRefs) {
  if (text == nullptr) text = "";
  const long found = find_string(text);
  if (found >= 0) {
    if (longRefs) return found;
    if (static_cast<short>(found) >= 0) return found;
  }
  // The size before growth is the offset of the new text, so it must be read before increase_size.
  const long offset = static_cast<long>(m_nSize);
  // Stored before the sizes change, so if this throws, the sizes still match the contents.
  m_Strings.emplace_back(text);
  increase_size(static_cast<unsigned long>(std::strlen(text)) + 1);
  // increase_size passes up only the text's bytes, but the ancestors must count the pad byte too.
  // Adding "bc" after "a" takes the table from 2 to 5, so the parent gets one more byte. "d" makes
  // 7 and changes nothing further; an empty text makes 8, and the byte is taken back.
  const bool odd = (m_nSize & 1) != 0;
  if (odd && !m_bPadCounted) {
    if (m_pParent != nullptr) m_pParent->increase_size(1);
    m_bPadCounted = true;
  } else if (!odd && m_bPadCounted) {
    if (m_pParent != nullptr) m_pParent->decrease_size(1);
    m_bPadCounted = false;
  }
  return offset;
}

void chk_StringTbl::write(CFile& file) const {
  chunk::write(file);
  for (const std::string& s : m_Strings) file.Write(s.c_str(), static_cast<UINT>(s.size() + 1));
  writepadbyte(file);
}

namespace {

struct LengthEntry {
  // Four characters and the terminating zero, the array size that FourCC accepts.
  const char id[5];
  unsigned long shortLength;
  unsigned long longLength;
};

// Stands in the table for the chunks that have no fixed length.
const unsigned long kVariable = 0xFFFFFFFFul;

// Lengths cover the fixed part only, without header or tags. The two columns must follow the chunk
// classes: "part", for instance, has 10 bytes in the short form and 14 in the long one.
const LengthEntry kLengths[chk_LengthTbl::kEntries] = {
    {"acdl", 1, 1}, {"altg", 3, 5},  {"arpg", 1, 1},  {"artc", 2, 2},   {"augd", 0, 0},   {"barl", 4, 4},
    {"beam", 2, 2}, {"chrd", 2, 4},  {"clef", 3, 3},  {"clt ", kVariable, kVariable}, {"dynm", 1, 1},
    {"fing", 1, 1}, {"fntd", 9, 11}, {"glis", 0, 0},  {"gtgr", 4, 6},   {"hrpn", 1, 1},   {"keys", 1, 1},
    {"lyrc", 3, 5}, {"nnfo", 14, 14}, {"note", 6, 6}, {"octv", 5, 7},   {"ornm", 2, 2},   {"part", 10, 14},
    {"pghd", 0, 0}, {"pren", 1, 1},  {"pdlp", 1, 1},  {"rept", 3, 3},   {"rest", 6, 6},   {"slur", 0, 0},
    {"stbl", kVariable, kVariable},  {"stem", 0, 0},  {"sthd", 0, 0},   {"stfg", 5, 5},   {"syhd", 0, 0},
    {"text", 2, 4}, {"tie ", 0, 0},  {"time", 2, 2},  {"tmlo", 2, 2},   {"tmpo", 8, 10},  {"tmsl", 5, 5},
    {"tupl", 0, 0}};

}  // namespace

// Each entry takes 8 bytes, the id and the length chosen by m_bLong. The data is therefore always
// even and needs no pad byte.
void chk_LengthTbl::write(CFile& file) const {
  chunk::write(file);
  for (const LengthEntry& e : kLengths) {
    unsigned char bytes[8];
    StoreBigEndian(bytes, FourCC(e.id), 4);
    StoreBigEndian(bytes + 4, m_bLong ? e.longLength : e.shortLength, 4);
    file.Write(bytes, 8);
  }
}
