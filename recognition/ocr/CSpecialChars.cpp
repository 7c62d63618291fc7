/*
 * Tests whether a character's features fit the limit box of the special character it is taken for.
 * The installed table is shared by the process, and a default-made object picks it up at
 * construction, so the table has to be installed before the objects meant to use it.
 */
#include "recognition/ocr/CSpecialChars.h"

#include "recognition/ocr/COCRTableFile.h"

const char CSpecialChars::ssymbol[CSpecialChars::kSlots] = {'(', ')', '?', '!', '/', '=', ':',
                                                             ';', '#', '$', '&', '\0', '\0'};
const char CSpecialChars::kFileName[] = "ocr-special.tab";
const char CSpecialChars::kTableName[] = "special";

namespace {

COCRInstalledTable<CSpecialChars::Table>& Installed() {
  static COCRInstalledTable<CSpecialChars::Table> table;
  return table;
}

}  // namespace

CSpecialChars::CSpecialChars() : m_limits(Installed().Get()) {}

CSpecialChars::CSpecialChars(std::shared_ptr<const Table> limits) : m_limits(std::move(limits)) {
  // CheckSC indexes without a bounds check, so a table of any size but 4758 is dropped and the
  // object then passes no character.
  if (m_limits && m_limits->size() != static_cast<size_t>(kCount)) m_limits.reset();
}

std::shared_ptr<const CSpecialChars::Table> CSpecialChars::ReadTable(const char* path, std::string& error) {
  std::vector<double> values;
  if (!COCRTableFile::Read(path, kTableName, kCount, true, values, error)) return nullptr;
  return std::make_shared<const Table>(values.begin(), values.end());
}

bool CSpecialChars::LoadTable(const char* path, std::string& error) {
  auto table = ReadTable(path, error);
  if (!table) return false;
  InstallTable(table);
  return true;
}

void CSpecialChars::InstallTable(std::shared_ptr<const Table> limits) {
  // A table of the wrong size leaves the installed one in place; null gets past this check.
  if (limits && limits->size() != static_cast<size_t>(kCount)) return;
  Installed().Set(std::move(limits));
}

int CSpecialChars::CheckSC(int, CVector& f, char c) const {
  int slot = -1;
  for (int s = 0; s < kSlots && slot < 0; ++s)
    if (ssymbol[s] == c) slot = s;
  if (slot < 0 || !m_limits) return -1;
  // Each slot takes 366 limits: for ':' (slot 6) the lower ones start at 2196 and the upper ones
  // at 2379, and a fit returns 59.
  const int* lower = m_limits->data() + slot * 2 * kFeatures;
  const int* upper = lower + kFeatures;
  for (int i = 0; i < kFeatures; ++i) {
    double v = f.GetA(i);
    if (v < lower[i] || v > upper[i]) return -1;
  }
  return slot + kFirstClass;
}
