/*
 * Writes the chunk tree and keeps its sizes. A list writes its header and type, then calls the
 * virtual write of its children in order, so one call on the root emits the whole tree. Headers
 * use the stored sizes as they are, so growth must already have climbed the parent pointers.
 */
#include "file-formats/niff/FinChunk.h"

#include "framework/foundation/CFile.h"

namespace {

void WriteBigEndian(CFile& file, unsigned long value, int width) {
  unsigned char bytes[4];
  StoreBigEndian(bytes, value, width);
  file.Write(bytes, static_cast<UINT>(width));
}

}  // namespace

void tag::write(CFile& file) const {
  const unsigned char header[2] = {m_nId, m_nSize};
  file.Write(header, 2);
}

void tag::writepadbyte(CFile& file) const {
  if (m_nSize & 1) {
    const unsigned char zero = 0;
    file.Write(&zero, 1);
  }
}

void chunk::write(CFile& file) const {
  WriteBigEndian(file, m_nId, 4);
  WriteBigEndian(file, m_nSize, 4);
}

void chunk::push_back(tag* t) { delete t; }

void chunk::writepadbyte(CFile& file) const {
  if (m_nSize & 1) {
    const unsigned char zero = 0;
    file.Write(&zero, 1);
  }
}

void chunk::increase_size(unsigned long n) {
  // The mask keeps sizes at 32 bits where unsigned long is wider.
  for (chunk* c = this; c != nullptr; c = c->m_pParent) c->m_nSize = (c->m_nSize + n) & 0xFFFFFFFFul;
}

void chunk::decrease_size(unsigned long n) {
  for (chunk* c = this; c != nullptr; c = c->m_pParent) c->m_nSize = (c->m_nSize - n) & 0xFFFFFFFFul;
}

finlist::~finlist() {
  for (ref<chunk>& c : m_Children) c.del();
}

void finlist::push_back(chunk* child) {
  if (child == nullptr) return;
  child->set_parent(this);
  m_Children.push_back(ref<chunk>(child));
  // The child's present content is counted here; its later growth arrives through the parent
  // pointer set above.
  increase_size(child->evensize());
}

void finlist::write(CFile& file) const {
  chunk::write(file);
  WriteBigEndian(file, m_nType, 4);
  for (const ref<chunk>& c : m_Children) c->write(file);
  writepadbyte(file);
}

void WriteFinChunk(const chunk& c, CFile& file, const unsigned char* fixed, size_t n, const std::vector<tag*>& tags) {
  // The qualified call writes only the header; a virtual call would come back here without end.
  c.chunk::write(file);
  if (n > 0) file.Write(fixed, static_cast<UINT>(n));
  for (const tag* t : tags) t->write(file);
  c.writepadbyte(file);
}

void WriteFinTag(const tag& t, CFile& file, const unsigned char* value, size_t n) {
  t.tag::write(file);
  if (n > 0) file.Write(value, static_cast<UINT>(n));
  t.writepadbyte(file);
}
