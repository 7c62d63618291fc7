/*
 * Moves typed settings between the item object, the application's profile and a native score
 * stream. Shared helpers handle profile access and number widths, so each kind supplies only its
 * own conversion: doubles travel as hundredths, bools as 0 or 1, and fonts as a binary record in
 * the profile but field by field in current streams. For kinds with a value, Save writes a kind
 * byte and then the value, and Load consumes the same sequence, choosing older layouts by the
 * stream's version. A profile read fills either the value or the dialog's working copy;
 * UpdateValue carries data between those two.
 */
#include "services/CPropertyItem.h"

#include "services/SWndDescr.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "framework/foundation/AfxState.h"
#include "framework/windows/CWinApp.h"

namespace {

// Texts of the file form are UTF-8 string records (encoding code 3).
const CEncodingConversion::Encoding kFileTextEncoding = static_cast<CEncodingConversion::Encoding>(3);

// The application's profile; before the application object exists every read
// gives its fallback and every write is dropped.
int ProfileInt(UINT id, int fallback) {
  CWinApp* app = AfxGetApp();
  if (!app) return fallback;
  // The profile call yields an unsigned number; casting it back to int lets a stored -5 return as
  // -5.
  return static_cast<int>(app->GetProfileInt(PROPERTY_PROFILE_SECTION, CPropertyItem::ProfileEntryName(id), fallback));
}

void WriteItemInt(UINT id, int value) {
  if (CWinApp* app = AfxGetApp()) app->WriteProfileInt(PROPERTY_PROFILE_SECTION, CPropertyItem::ProfileEntryName(id), value);
}

CString ProfileString(UINT id, const CString& fallback) {
  CWinApp* app = AfxGetApp();
  if (!app) return fallback;
  return app->GetProfileString(PROPERTY_PROFILE_SECTION, CPropertyItem::ProfileEntryName(id), fallback);
}

void WriteItemString(UINT id, const CString& value) {
  if (CWinApp* app = AfxGetApp())
    app->WriteProfileString(PROPERTY_PROFILE_SECTION, CPropertyItem::ProfileEntryName(id), value);
}

// Numbers of the file form: big-endian through the stream.
uint32_t ReadNumber(CQVFLoader& loader, int width) {
  // Any width other than 1 means four bytes. A one-byte number is read into its own unsigned byte
  // and widened, so 0xFF gives 255 and not -1.
  uint32_t value = 0;
  if (width == 1) {
    uint8_t b = 0;
    loader.GetNumber(reinterpret_cast<char*>(&b), 1);
    return b;
  }
  loader.GetNumber(reinterpret_cast<char*>(&value), 4);
  return value;
}

// With width 1 only the low byte is kept: 300 would be written as 44. Callers pass width 1 only
// for values that are bytes already or are masked or reduced to 0 or 1 first.
void WriteNumber(CQVFSaver& saver, uint32_t value, int width) {
  if (width == 1) {
    uint8_t b = static_cast<uint8_t>(value);
    saver.AddNumber(reinterpret_cast<const char*>(&b), 1);
    return;
  }
  saver.AddNumber(reinterpret_cast<const char*>(&value), 4);
}

void WriteKind(CQVFSaver& saver, UINT kind) { WriteNumber(saver, kind & 0xFF, 1); }

// The kind byte is read but not compared with the item's own kind.
void ReadKind(CQVFLoader& loader) { ReadNumber(loader, 1); }

// Streams of version 527 and older keep integers and doubles in one byte.
const unsigned short kLastShortNumberVersion = 527;
// Streams of version 525 and older keep a font as its in-memory record.
const unsigned short kLastRawFontVersion = 525;

}  // namespace

// ---------------------------------------------------------------------------
// Base

CPropertyItem::CPropertyItem(CPropertiesGroup* group, UINT id)
    : m_group(group), m_id(id), m_type(kUnknown) {}

// Controls are destroyed before the descriptions they were made from. Both lists belong to the
// item, so a description added to it must not be deleted elsewhere.
CPropertyItem::~CPropertyItem() {
  DestroyDialogItem();
  for (SWndDescr* d : m_descriptions) delete d;
}

// The empty base forms serve kinds without a value: a command item inherits both, so not even a
// kind byte passes through the stream for it.
void CPropertyItem::Load(CQVFLoader&) {}

void CPropertyItem::Save(CQVFSaver&) {}

CString CPropertyItem::ProfileEntryName(UINT id) {
  CString name;
  // Lower-case hexadecimal without prefix or padding: identifier 255 becomes "ff" and 4096 becomes
  // "1000". Changing the format would orphan the entries already stored under these names.
  name.Format("%x", id);
  return name;
}

// ---------------------------------------------------------------------------
// bool

CPropertyItem_bool::CPropertyItem_bool(CPropertiesGroup* group, UINT id)
    : CValuedPropertyItem(group, id) {
  // The base constructor has set kUnknown; each derived constructor replaces it with its own code,
  // which Save later writes as the kind byte.
  m_type = kBool;
}

void CPropertyItem_bool::PutValueToRegistry() { WriteItemInt(m_id, m_value ? 1 : 0); }

// Replaces the template's plain cast because the working value is an int and the value a byte. Any
// nonzero working value becomes 1, whereas a cast would turn 256 into 0.
void CPropertyItem_bool::UpdateValue(bool toValue) {
  if (toValue)
    m_value = m_workingValue != 0 ? 1 : 0;
  else
    m_workingValue = m_value;
}

// The item's own default serves as the fallback here; SetValueFromRegistry lets a caller supply a
// different one. The other kinds follow the same split.
void CPropertyItem_bool::RestoreFromRegistry(bool toWorking) {
  SetValueFromRegistry(m_default != 0, toWorking);
}

void CPropertyItem_bool::SetValueFromRegistry(bool defaultValue, bool toWorking) {
  BYTE value = ProfileInt(m_id, defaultValue ? 1 : 0) != 0 ? 1 : 0;
  if (toWorking)
    m_workingValue = value;
  else
    m_value = value;
}

void CPropertyItem_bool::Load(CQVFLoader& loader) {
  ReadKind(loader);
  // Any nonzero byte counts as true, so the value held is 0 or 1 whatever the stream contains.
  m_value = ReadNumber(loader, 1) != 0 ? 1 : 0;
}

void CPropertyItem_bool::Save(CQVFSaver& saver) {
  WriteKind(saver, m_type);
  WriteNumber(saver, m_value ? 1 : 0, 1);
}

// ---------------------------------------------------------------------------
// int

CPropertyItem_int::CPropertyItem_int(CPropertiesGroup* group, UINT id)
    : CValuedPropertyItem(group, id) {
  m_type = kInt;
}

void CPropertyItem_int::PutValueToRegistry() { WriteItemInt(m_id, m_value); }

void CPropertyItem_int::RestoreFromRegistry(bool toWorking) {
  SetValueFromRegistry(m_default, toWorking);
}

void CPropertyItem_int::SetValueFromRegistry(int defaultValue, bool toWorking) {
  int value = ProfileInt(m_id, defaultValue);
  if (toWorking)
    m_workingValue = value;
  else
    m_value = value;
}

void CPropertyItem_int::Load(CQVFLoader& loader) {
  // The kind byte must be consumed even though it is ignored, or the value would be read one byte
  // too early.
  ReadKind(loader);
  if (loader.GetVersion() > kLastShortNumberVersion)
    m_value = static_cast<int32_t>(ReadNumber(loader, 4));
  else
    m_value = static_cast<int>(ReadNumber(loader, 1));
  // Applied to both widths. With a range of 1 to 16, a stored 200 becomes 16 and a stored 0
  // becomes 1. std::clamp requires m_low not to exceed m_high, so SetRange must be given ordered
  // bounds.
  m_value = std::clamp(m_value, m_low, m_high);
}

void CPropertyItem_int::Save(CQVFSaver& saver) {
  WriteKind(saver, m_type);
  WriteNumber(saver, static_cast<uint32_t>(m_value), 4);
}

// ---------------------------------------------------------------------------
// double

CPropertyItem_double::CPropertyItem_double(CPropertiesGroup* group, UINT id)
    : CValuedPropertyItem(group, id) {
  m_type = kDouble;
}

int CPropertyItem_double::ToHundredths(double value) {
  // Rounded, not truncated: 0.29 x 100 is just below 29 in binary.
  double scaled = std::round(value * 100.0);
  // NaN is caught first because it fails both comparisons below, and converting it to int is
  // undefined.
  if (std::isnan(scaled)) return 0;
  // Converting an out-of-range double to int is undefined too, so large numbers stop at the
  // limits: 1e9 scales to 1e11 and is stored as INT32_MAX.
  if (scaled >= 2147483647.0) return INT32_MAX;
  if (scaled <= -2147483648.0) return INT32_MIN;
  return static_cast<int>(scaled);
}

void CPropertyItem_double::PutValueToRegistry() { WriteItemInt(m_id, ToHundredths(m_value)); }

void CPropertyItem_double::RestoreFromRegistry(bool toWorking) {
  SetValueFromRegistry(m_default, toWorking);
}

// The default also passes through hundredths, so it comes back rounded to two decimals even when
// no entry exists: 0.125 scales to 12.5, rounds to 13 and yields 0.13.
void CPropertyItem_double::SetValueFromRegistry(double defaultValue, bool toWorking) {
  // The stored number is read as unsigned: doubles are never negative.
  uint32_t hundredths = static_cast<uint32_t>(ProfileInt(m_id, ToHundredths(defaultValue)));
  double value = hundredths / 100.0;
  if (toWorking)
    m_workingValue = value;
  else
    m_value = value;
}

void CPropertyItem_double::Load(CQVFLoader& loader) {
  ReadKind(loader);
  // Old streams hold the hundredths in a single byte, so the largest number they can give is 2.55.
  int width = loader.GetVersion() > kLastShortNumberVersion ? 4 : 1;
  m_value = ReadNumber(loader, width) / 100.0;
}

void CPropertyItem_double::Save(CQVFSaver& saver) {
  WriteKind(saver, m_type);
  WriteNumber(saver, static_cast<uint32_t>(ToHundredths(m_value)), 4);
}

// ---------------------------------------------------------------------------
// string and file path

CPropertyItem_string::CPropertyItem_string(CPropertiesGroup* group, UINT id)
    : CValuedPropertyItem(group, id) {
  m_type = kString;
}

void CPropertyItem_string::PutValueToRegistry() { WriteItemString(m_id, m_value); }

void CPropertyItem_string::RestoreFromRegistry(bool toWorking) {
  // Passing false keeps an entry stored as empty text empty; the default applies only when the
  // entry is absent.
  SetValueFromRegistry(m_default, toWorking, false);
}

void CPropertyItem_string::SetValueFromRegistry(CString defaultValue, bool toWorking,
                                                bool emptyMeansDefault) {
  CString value = ProfileString(m_id, defaultValue);
  // Needed because the profile lookup uses its fallback only for a missing entry, not for one that
  // exists but is empty.
  if (emptyMeansDefault && value.IsEmpty()) value = defaultValue;
  if (toWorking)
    m_workingValue = value;
  else
    m_value = value;
}

void CPropertyItem_string::Load(CQVFLoader& loader) {
  ReadKind(loader);
  m_value = loader.GetStringMFC(kFileTextEncoding);
}

void CPropertyItem_string::Save(CQVFSaver& saver) {
  WriteKind(saver, m_type);
  saver.AddStringMFC(m_value, kFileTextEncoding);
}

CPropertyItem_filepath::CPropertyItem_filepath(CPropertiesGroup* group, UINT id)
    : CPropertyItem_string(group, id) {
  // Runs after the string constructor has set kString. Only the kind code differs: profile and
  // stream handling are inherited, and Save writes this code because it reads m_type.
  m_type = kFilepath;
}

// ---------------------------------------------------------------------------
// font

CPropertyItem_font::CPropertyItem_font(CPropertiesGroup* group, UINT id)
    : CValuedPropertyItem(group, id) {
  m_type = kFont;
}

// Stores the whole in-memory record as one binary entry, so its layout and size are part of the
// stored format.
void CPropertyItem_font::PutValueToRegistry() {
  if (CWinApp* app = AfxGetApp())
    app->WriteProfileBinary(PROPERTY_PROFILE_SECTION, ProfileEntryName(m_id),
                            reinterpret_cast<LPBYTE>(&m_value), sizeof m_value);
}

void CPropertyItem_font::RestoreFromRegistry(bool toWorking) {
  SetValueFromRegistry(m_default, toWorking);
}

void CPropertyItem_font::SetValueFromRegistry(const tagLOGFONTA& defaultValue, bool toWorking) {
  // The target is written in place, so a short record leaves the remaining bytes as they were, not
  // as in the default. A 28-byte record, for example, replaces the numeric fields and keeps the
  // previous face name.
  tagLOGFONTA& target = toWorking ? m_workingValue : m_value;
  tagLOGFONTA fallback = defaultValue;  // may alias target
  LPBYTE data = nullptr;
  UINT size = 0;
  CWinApp* app = AfxGetApp();
  if (app && app->GetProfileBinary(PROPERTY_PROFILE_SECTION, ProfileEntryName(m_id), &data, &size)) {
    // A longer record is cut; a shorter one only overwrites its own bytes.
    std::memcpy(&target, data, size < sizeof target ? size : sizeof target);
    // A stored record may fill the face name to its last byte; forcing a zero there keeps it a
    // terminated string.
    target.lfFaceName[LF_FACESIZE - 1] = 0;
    // The profile call hands over an array it allocated, which must be released here after
    // copying.
    delete[] data;
  } else {
    // data starts as null, so this delete does nothing when no buffer was allocated.
    delete[] data;
    target = fallback;
  }
}

void CPropertyItem_font::Load(CQVFLoader& loader) {
  ReadKind(loader);
  tagLOGFONTA& f = m_value;
  // The order and widths must match Save exactly: five four-byte numbers, eight single bytes, then
  // the face name. The integers take four bytes here even in versions 526 and 527, where int and
  // double items still use one.
  if (loader.GetVersion() > kLastRawFontVersion) {
    f.lfHeight = static_cast<int32_t>(ReadNumber(loader, 4));
    f.lfWidth = static_cast<int32_t>(ReadNumber(loader, 4));
    f.lfEscapement = static_cast<int32_t>(ReadNumber(loader, 4));
    f.lfOrientation = static_cast<int32_t>(ReadNumber(loader, 4));
    f.lfWeight = static_cast<int32_t>(ReadNumber(loader, 4));
    f.lfItalic = static_cast<BYTE>(ReadNumber(loader, 1));
    f.lfUnderline = static_cast<BYTE>(ReadNumber(loader, 1));
    f.lfStrikeOut = static_cast<BYTE>(ReadNumber(loader, 1));
    f.lfCharSet = static_cast<BYTE>(ReadNumber(loader, 1));
    f.lfOutPrecision = static_cast<BYTE>(ReadNumber(loader, 1));
    f.lfClipPrecision = static_cast<BYTE>(ReadNumber(loader, 1));
    f.lfQuality = static_cast<BYTE>(ReadNumber(loader, 1));
    f.lfPitchAndFamily = static_cast<BYTE>(ReadNumber(loader, 1));
    CString face = loader.GetStringMFC(kFileTextEncoding);
    size_t n = static_cast<size_t>(face.GetLength());
    // At most 31 bytes of the name are copied. Clearing the array first supplies the terminator
    // and removes the rest of a longer previous name.
    if (n > LF_FACESIZE - 1) n = LF_FACESIZE - 1;
    std::memset(f.lfFaceName, 0, sizeof f.lfFaceName);
    std::memcpy(f.lfFaceName, face.GetString(), n);
  } else {
    // The record as it lay in memory (little-endian integers), behind a
    // 16-bit length; bytes beyond the record are skipped.
    loader.GetBuffer(&f, static_cast<int>(sizeof f));
    f.lfFaceName[LF_FACESIZE - 1] = 0;
  }
}

void CPropertyItem_font::Save(CQVFSaver& saver) {
  WriteKind(saver, m_type);
  const tagLOGFONTA& f = m_value;
  WriteNumber(saver, static_cast<uint32_t>(f.lfHeight), 4);
  WriteNumber(saver, static_cast<uint32_t>(f.lfWidth), 4);
  WriteNumber(saver, static_cast<uint32_t>(f.lfEscapement), 4);
  WriteNumber(saver, static_cast<uint32_t>(f.lfOrientation), 4);
  WriteNumber(saver, static_cast<uint32_t>(f.lfWeight), 4);
  WriteNumber(saver, f.lfItalic, 1);
  WriteNumber(saver, f.lfUnderline, 1);
  WriteNumber(saver, f.lfStrikeOut, 1);
  WriteNumber(saver, f.lfCharSet, 1);
  WriteNumber(saver, f.lfOutPrecision, 1);
  WriteNumber(saver, f.lfClipPrecision, 1);
  WriteNumber(saver, f.lfQuality, 1);
  WriteNumber(saver, f.lfPitchAndFamily, 1);
  // The length is bounded by the array because SetValue and direct assignment accept a record
  // whose face name has no terminator.
  size_t n = strnlen(f.lfFaceName, sizeof f.lfFaceName);
  saver.AddStringMFC(CString(f.lfFaceName, static_cast<int>(n)), kFileTextEncoding);
}

// ---------------------------------------------------------------------------
// dword

CPropertyItem_dword::CPropertyItem_dword(CPropertiesGroup* group, UINT id)
    : CValuedPropertyItem(group, id) {
  m_type = kDword;
}

void CPropertyItem_dword::PutValueToRegistry() {
  // The profile holds signed integers, so the bits are reinterpreted: 0xFFFFFFFF is written as -1,
  // and the cast in SetValueFromRegistry turns it back.
  WriteItemInt(m_id, static_cast<int>(m_value));
}

void CPropertyItem_dword::RestoreFromRegistry(bool toWorking) {
  SetValueFromRegistry(m_default, toWorking);
}

void CPropertyItem_dword::SetValueFromRegistry(DWORD defaultValue, bool toWorking) {
  DWORD value = static_cast<DWORD>(ProfileInt(m_id, static_cast<int>(defaultValue)));
  if (toWorking)
    m_workingValue = value;
  else
    m_value = value;
}

void CPropertyItem_dword::Load(CQVFLoader& loader) {
  ReadKind(loader);
  // Four bytes in every stream version; unlike int and double, this kind has no one-byte form to
  // check for.
  m_value = ReadNumber(loader, 4);
}

void CPropertyItem_dword::Save(CQVFSaver& saver) {
  WriteKind(saver, m_type);
  WriteNumber(saver, m_value, 4);
}

// ---------------------------------------------------------------------------
// command

CPropertyItem_command::CPropertyItem_command(CPropertiesGroup* group, UINT id)
    : CPropertyItem(group, id), m_commandId(0) {
  // The command identifier stays 0 until whoever sets up the item assigns m_commandId.
  m_type = kCommand;
}
