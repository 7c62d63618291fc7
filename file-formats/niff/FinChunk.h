// The chunk tree of a big-endian RIFF ("RIFX") file, built whole in memory
// and written in one depth-first pass. Every size in the tree is kept exact
// while the tree grows (attaching a chunk or tag adds its full length, pad
// byte included, to every ancestor), so writing needs no seeking back.
//
// chunk: an id and a data size (without the 8-byte header and the pad
// byte); finlist: a "LIST" (or the "RIFX" root) with a type and children;
// finchunk<ID, N>: a fixed part of N bytes followed by tags; fintag<ID, N>:
// a one-byte id, a one-byte size and N value bytes. Field setters store
// values big-endian, so writing copies bytes as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CFile;

// A four-character code as a number whose big-endian bytes are the
// characters in reading order.
constexpr unsigned long FourCC(const char (&code)[5]) {
  return (static_cast<unsigned long>(static_cast<unsigned char>(code[0])) << 24) |
         (static_cast<unsigned long>(static_cast<unsigned char>(code[1])) << 16) |
         (static_cast<unsigned long>(static_cast<unsigned char>(code[2])) << 8) |
         static_cast<unsigned long>(static_cast<unsigned char>(code[3]));
}

// Stores the low `width` bytes of value big-endian at out.
inline void StoreBigEndian(unsigned char* out, unsigned long value, int width) {
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<unsigned char>(value & 0xFF);
    value >>= 8;
  }
}

// A counted reference: the object and a shared counter that starts at 1.
// Copies share the counter; del() drops this reference and deletes the
// object through its virtual destructor when the last one goes.
template <class T>
class ref {
 public:
  ref() = default;
  explicit ref(T* object) : m_pObject(object), m_pCount(object != nullptr ? new int(1) : nullptr) {}
  ref(const ref& other) : m_pObject(other.m_pObject), m_pCount(other.m_pCount) {
    if (m_pCount != nullptr) ++*m_pCount;
  }
  ref& operator=(const ref& other) {
    if (this != &other) {
      del();
      m_pObject = other.m_pObject;
      m_pCount = other.m_pCount;
      if (m_pCount != nullptr) ++*m_pCount;
    }
    return *this;
  }
  ~ref() { del(); }
  void del() {
    if (m_pCount != nullptr && --*m_pCount < 1) {
      delete m_pObject;
      delete m_pCount;
    }
    m_pObject = nullptr;
    m_pCount = nullptr;
  }
  T* get() const { return m_pObject; }
  T* operator->() const { return m_pObject; }

 private:
  T* m_pObject = nullptr;
  int* m_pCount = nullptr;
};

class tag {
 public:
  tag(unsigned char id, unsigned char size) : m_nId(id), m_nSize(size) {}
  virtual ~tag() = default;
  tag(const tag&) = delete;
  tag& operator=(const tag&) = delete;
  // The id byte and the size byte.
  virtual void write(CFile& file) const;
  void writepadbyte(CFile& file) const;
  // size + 2, plus 1 when size is odd, as an 8-bit number.
  unsigned char evensize() const {
    return static_cast<unsigned char>(m_nSize + 2 + (m_nSize & 1));
  }
  unsigned char id() const { return m_nId; }
  unsigned char size() const { return m_nSize; }

 protected:
  unsigned char m_nId;
  unsigned char m_nSize;
};

class chunk {
 public:
  chunk(unsigned long id, unsigned long size) : m_nId(id), m_nSize(size) {}
  virtual ~chunk() = default;
  chunk(const chunk&) = delete;
  chunk& operator=(const chunk&) = delete;
  // The header: id, then size, both big-endian.
  virtual void write(CFile& file) const;
  // Only fixed-part chunks carry tags; the others ignore them (the tag is
  // deleted, so that nothing leaks).
  virtual void push_back(tag* t);
  // Whether push_back keeps tags (fixed-part chunks only).
  virtual bool carries_tags() const { return false; }
  void writepadbyte(CFile& file) const;
  // The chunk's full length in its parent: size + 8 + pad.
  unsigned long evensize() const { return m_nSize + 8 + (m_nSize & 1); }
  // Add or subtract n to this chunk's size and every ancestor's.
  void increase_size(unsigned long n);
  void decrease_size(unsigned long n);

  unsigned long id() const { return m_nId; }
  unsigned long size() const { return m_nSize; }
  chunk* parent() const { return m_pParent; }
  void set_parent(chunk* parent) { m_pParent = parent; }

 protected:
  unsigned long m_nId;
  unsigned long m_nSize;
  chunk* m_pParent = nullptr;
};

class finlist : public chunk {
 public:
  finlist(unsigned long type, unsigned long id) : chunk(id, 4), m_nType(type) {}
  ~finlist() override;
  void write(CFile& file) const override;
  // Attaches the child at the end; this list and its ancestors grow by the
  // child's evensize.
  void push_back(chunk* child);
  using chunk::push_back;
  unsigned long type() const { return m_nType; }
  size_t count() const { return m_Children.size(); }
  chunk* child(size_t i) const { return m_Children[i].get(); }

 private:
  unsigned long m_nType;
  std::vector<ref<chunk>> m_Children;
};

// A chunk with a fixed part of N bytes, then tags.
template <unsigned long ID, size_t N>
class finchunk : public chunk {
 public:
  finchunk() : chunk(ID, N) {}
  ~finchunk() override {
    for (ref<tag>& t : m_Tags) t.del();
  }
  void write(CFile& file) const override;
  bool carries_tags() const override { return true; }
  void push_back(tag* t) override {
    if (t == nullptr) return;
    m_Tags.push_back(ref<tag>(t));
    increase_size(t->evensize());
  }
  size_t tag_count() const { return m_Tags.size(); }
  tag* tag_at(size_t i) const { return m_Tags[i].get(); }
  const unsigned char* fixed() const { return m_Fixed; }

 protected:
  void store(size_t at, unsigned long value, int width) { StoreBigEndian(m_Fixed + at, value, width); }
  unsigned char m_Fixed[N > 0 ? N : 1] = {};

 private:
  std::vector<ref<tag>> m_Tags;
};

// Writes header, fixed part, tags and pad byte (defined with the writer).
void WriteFinChunk(const chunk& c, CFile& file, const unsigned char* fixed, size_t n, const std::vector<tag*>& tags);

template <unsigned long ID, size_t N>
void finchunk<ID, N>::write(CFile& file) const {
  std::vector<tag*> tags;
  tags.reserve(m_Tags.size());
  for (const ref<tag>& t : m_Tags) tags.push_back(t.get());
  WriteFinChunk(*this, file, m_Fixed, N, tags);
}

// A tag with a value of N bytes.
template <unsigned char ID, size_t N>
class fintag : public tag {
 public:
  fintag() : tag(ID, static_cast<unsigned char>(N)) {}
  void write(CFile& file) const override;
  const unsigned char* value() const { return m_Value; }

 protected:
  void store(size_t at, unsigned long value, int width) { StoreBigEndian(m_Value + at, value, width); }
  unsigned char m_Value[N > 0 ? N : 1] = {};
};

void WriteFinTag(const tag& t, CFile& file, const unsigned char* value, size_t n);

template <unsigned char ID, size_t N>
void fintag<ID, N>::write(CFile& file) const {
  WriteFinTag(*this, file, m_Value, N);
}
