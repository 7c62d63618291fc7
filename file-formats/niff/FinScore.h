// finscore: the root of one NIFF or FFIN file ("RIFX" of form "NIFF" or
// "FFIN") with its setup list "setp" and data list "data", and the index of
// the data section: pages, each with its systems, each with the "staf"
// lists of its staves. It creates every list, chunk and tag of the file
// (one add_ member per catalogue class) and keeps the current page, system
// and staff that staff-level chunks go to.
//
// An allocation that fails leaves the add member's result null and sets
// the error flag, which stays set; later adds go on working.
#pragma once

#include <vector>

#include "file-formats/niff/FinCatalogue.h"
#include "file-formats/niff/FinCatalogueList.h"

class finscore : public finlist {
 public:
  explicit finscore(unsigned long form);
  ~finscore() override = default;

  finlist* setup() const { return m_pSetup; }
  finlist* data() const { return m_pData; }
  int error() const { return m_nError; }

  // ---- Lists
  finlist* add_list(finlist* parent, unsigned long type);
  finlist* add_list_Parts() { return add_list(m_pSetup, FourCC("prts")); }
  finlist* add_list_FontDescs() { return add_list(m_pSetup, FourCC("fnts")); }
  finlist* add_list_RiffInfo() { return add_list(m_pSetup, FourCC("INFO")); }
  finlist* add_list_StaffGrps(finlist* parent) { return add_list(parent, FourCC("grup")); }
  // A "page" at the end of the data list; it becomes current (no system
  // and staff current).
  finlist* add_page();
  // A "syst" at the end of the page (-1: current); it becomes current.
  finlist* add_system(int page = -1);
  // A "staf" at the end of the system (-1: current) of the page (-1:
  // current); it becomes current.
  finlist* add_staff(int system = -1, int page = -1);
  // The "staf" list of the current page, system and staff; null when any
  // of them is not selected.
  finlist* current_staff_list() const;
  finlist* page_list(int page) const;
  finlist* system_list(int system, int page) const;

  // ---- Chunks and tags of the catalogue. A null list means the current
  // staff's list (null result when there is none).
#define FIN_DECLARE_ADD_CHUNK(name) chk_##name* add_chk_##name(finlist* list);
  FIN_CHUNK_CLASSES(FIN_DECLARE_ADD_CHUNK)
#undef FIN_DECLARE_ADD_CHUNK
  chk_FFINInfo* add_chk_FFINInfo();
  chk_StringTbl* add_chk_StringTbl();
  chk_LengthTbl* add_chk_LengthTbl();
  chk_lLengthTbl* add_chk_lLengthTbl();
  template <class T>
  T* add_chk_RiffInfo(finlist* list) {
    T* out = nullptr;
    _add_chunk(list, out);
    return out;
  }
#define FIN_DECLARE_ADD_TAG(name) tag_##name* add_tag_##name(chunk* c);
  FIN_TAG_CLASSES(FIN_DECLARE_ADD_TAG)
#undef FIN_DECLARE_ADD_TAG

  // ---- Navigation
  int get_num_of_pages() const { return static_cast<int>(m_Pages.size()); }
  int get_num_of_systems(int page = -1) const;
  int get_num_of_staves(int system = -1, int page = -1) const;
  int current_page() const { return m_nPage; }
  int current_system() const { return m_nSystem; }
  int current_staff() const { return m_nStaff; }
  void set_current_page(int page);
  void set_current_system(int system);
  void set_current_staff(int staff);
  void reset_page() { m_nPage = m_nSystem = m_nStaff = -1; }
  void reset_system() { m_nSystem = m_nStaff = -1; }
  void reset_staff() { m_nStaff = -1; }
  bool set_next_page();
  bool set_next_system();
  bool set_next_staff();

  // Creation of one chunk of class T at the end of list (null: the current
  // staff's list); out is null on failure.
  template <class T>
  void _add_chunk(finlist* list, T*& out);
  // Creation of one tag of class T on chunk c; out is null on failure or
  // when c carries no tags.
  template <class T>
  void _add_tag(chunk* c, T*& out);

 private:
  struct System {
    finlist* list = nullptr;
    std::vector<finlist*> staves;
  };
  struct Page {
    finlist* list = nullptr;
    std::vector<System> systems;
  };
  int resolve_page(int page) const { return page == -1 ? m_nPage : page; }

  finlist* m_pSetup = nullptr;
  finlist* m_pData = nullptr;
  std::vector<Page> m_Pages;
  int m_nPage = -1;
  int m_nSystem = -1;
  int m_nStaff = -1;
  int m_nError = 0;
};

template <class T>
void finscore::_add_chunk(finlist* list, T*& out) {
  out = nullptr;
  if (list == nullptr) list = current_staff_list();
  if (list == nullptr) return;
  try {
    out = new T();
  } catch (...) {
    out = nullptr;
    m_nError = 1;
    return;
  }
  try {
    list->push_back(out);
  } catch (...) {
    // The list's reference has given the chunk back already.
    out = nullptr;
    m_nError = 1;
  }
}

template <class T>
void finscore::_add_tag(chunk* c, T*& out) {
  out = nullptr;
  if (c == nullptr || !c->carries_tags()) return;
  try {
    out = new T();
  } catch (...) {
    out = nullptr;
    m_nError = 1;
    return;
  }
  try {
    c->push_back(out);
  } catch (...) {
    out = nullptr;
    m_nError = 1;
  }
}
