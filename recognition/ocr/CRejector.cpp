/*
 * Holds the limits table as a shared, read-only vector. LoadTable reads and installs one, a
 * default-made CRejector takes the installed table at construction, and GetLims copies it out.
 */
#include "recognition/ocr/CRejector.h"

#include <algorithm>

#include "recognition/ocr/COCRTableFile.h"

const char CRejector::kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABDEFGHIJKLMNQRTY";
const char CRejector::kFileName[] = "ocr-rejector.tab";
const char CRejector::kTableName[] = "rejector";

// sizeof counts the terminating zero too, hence the - 1.
static_assert(sizeof(CRejector::kAlphabet) - 1 == CRejector::kClasses, "one class per alphabet character");

namespace {

COCRInstalledTable<CRejector::Table>& Installed() {
  static COCRInstalledTable<CRejector::Table> table;
  return table;
}

}  // namespace

CRejector::CRejector() : m_limits(Installed().Get()) {}

CRejector::CRejector(std::shared_ptr<const Table> limits) : m_limits(std::move(limits)) {
  // A table of the wrong size is dropped here, so GetLims can copy without checking and writes
  // exactly kCount values.
  if (m_limits && m_limits->size() != static_cast<size_t>(kCount)) m_limits.reset();
}

std::shared_ptr<const CRejector::Table> CRejector::ReadTable(const char* path, std::string& error) {
  std::vector<double> values;
  if (!COCRTableFile::Read(path, kTableName, kCount, true, values, error)) return nullptr;
  return std::make_shared<const Table>(values.begin(), values.end());
}

bool CRejector::LoadTable(const char* path, std::string& error) {
  auto table = ReadTable(path, error);
  if (!table) return false;
  InstallTable(table);
  return true;
}

void CRejector::InstallTable(std::shared_ptr<const Table> limits) {
  if (limits && limits->size() != static_cast<size_t>(kCount)) return;
  // A CRejector made earlier holds its own shared pointer and goes on with the table it was made
  // with.
  Installed().Set(std::move(limits));
}

void CRejector::GetLims(int* out) const {
  if (!out) return;
  if (m_limits)
    std::copy(m_limits->begin(), m_limits->end(), out);
  else
    std::fill(out, out + kCount, 0);
}
