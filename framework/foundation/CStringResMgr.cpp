/*
 * Reads the whole resource into memory once, in the constructor, and indexes it by walking the
 * entries front to back; later lookups consult only that index. The index holds offsets, to which
 * GetString adds the block's address, so a returned text lives only as long as the manager.
 */
#include "framework/foundation/CStringResMgr.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/files/Bundle.h"

CStringResMgr* CStringResMgr::sm_object = nullptr;

namespace {
// The classic resource 'STRC' 1 as a file of the resources folder.
const char kResourceFile[] = "STRC-1";
}  // namespace

CStringResMgr::CStringResMgr() : m_pBlock(nullptr), m_nSize(0) {
  sm_object = this;
  LoadResource();
}

CStringResMgr::~CStringResMgr() {
  // A manager constructed later takes over the pointer, and destroying the older one must not
  // clear it.
  if (sm_object == this) sm_object = nullptr;
  delete[] m_pBlock;
}

void CStringResMgr::LoadResource() {
  std::ifstream file(plat::BundleResourcePath(kResourceFile), std::ios::binary);
  if (!file) return;
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (bytes.empty()) return;
  delete[] m_pBlock;
  m_pBlock = new char[bytes.size()];
  std::memcpy(m_pBlock, bytes.data(), bytes.size());
  m_nSize = bytes.size();
  CreateOffsets();
}

void CStringResMgr::CreateOffsets() {
  m_offsets.clear();
  if (m_pBlock == nullptr || m_nSize < 2) return;
  uint16_t count;
  std::memcpy(&count, m_pBlock, 2);
  size_t at = 2;
  for (unsigned i = 0; i < count; ++i) {
    // at never passes m_nSize, so this unsigned subtraction cannot wrap.
    if (m_nSize - at < 2) return;
    uint16_t id;
    // Copied bytewise because an entry may start at an odd offset: a two-letter text in the entry
    // at 2 puts the next entry at 2 + 2 + 3 = 7.
    std::memcpy(&id, m_pBlock + at, 2);
    at += 2;
    const void* end = std::memchr(m_pBlock + at, 0, m_nSize - at);
    if (end == nullptr) return;  // a text without its terminator
    m_offsets.emplace(id, at);   // the first entry of an identifier wins
    at = static_cast<size_t>(static_cast<const char*>(end) - m_pBlock) + 1;
  }
}

const char* CStringResMgr::GetString(unsigned short id) const {
  auto found = m_offsets.find(id);
  return found == m_offsets.end() ? nullptr : m_pBlock + found->second;
}
