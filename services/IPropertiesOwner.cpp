/*
 * Gives an owner typed access to two separately held setting sets, the normal and the hidden one,
 * each a CPropertiesManager that may be absent. Accessors pass straight through to their set and
 * fall back to a neutral answer when it is null. Set-up runs in a fixed order: an Initialize call
 * makes an empty set and points the shared generator at it, then the Create calls fill that set.
 * Saving, loading and restoring treat the normal set first and the hidden set second, and the file
 * format depends on that order.
 */
#include "services/IPropertiesOwner.h"

#include <cstring>

#include "framework/foundation/Win32Resources.h"
#include "services/CPMGenerator.h"
#include "services/CPropertiesManager.h"

namespace {

// Clears the whole record, face name included, so that callers without a set never receive
// uninitialised bytes.
tagLOGFONTA ZeroFont() {
  tagLOGFONTA font;
  std::memset(&font, 0, sizeof font);
  return font;
}

}  // namespace

// The generator is made here and not with the sets, because both Initialize methods and all
// builders use it without a null test.
IPropertiesOwner::IPropertiesOwner()
    : m_pPM(nullptr), m_pHiddenPM(nullptr), m_pGenerator(new CPMGenerator) {}

// Deleting a null pointer does nothing, so an owner that never built one of its sets needs no test
// here.
IPropertiesOwner::~IPropertiesOwner() {
  delete m_pPM;
  delete m_pHiddenPM;
  delete m_pGenerator;
}

// Any earlier normal set is destroyed with its contents, so pointers got from GetPropertiesManager
// before this call must not be used after it.
void IPropertiesOwner::InitializeProperties(bool writeThrough) {
  // Unbinds the generator before its set is deleted, so that it never holds a dangling pointer. If
  // it is bound to the hidden set, it keeps that binding until the new set is ready.
  if (m_pGenerator->GetPM() == m_pPM) m_pGenerator->SetPM(nullptr);
  delete m_pPM;
  m_pPM = new CPropertiesManager(writeThrough);
  // From here the Create calls go to this set. Finish the normal set before calling
  // InitializeHiddenProperties, which redirects the same generator.
  m_pGenerator->SetPM(m_pPM);
}

// Mirrors InitializeProperties for the hidden set. Afterwards the builders fill the hidden set,
// and going back to the normal one through these methods means replacing it with an empty one.
void IPropertiesOwner::InitializeHiddenProperties(bool writeThrough) {
  if (m_pGenerator->GetPM() == m_pHiddenPM) m_pGenerator->SetPM(nullptr);
  delete m_pHiddenPM;
  m_pHiddenPM = new CPropertiesManager(writeThrough);
  m_pGenerator->SetPM(m_pHiddenPM);
}

// --- normal set

bool IPropertiesOwner::GetPropertyValue_bool(UINT id) {
  return m_pPM ? m_pPM->GetPropertyValue_bool(id) : false;
}
int IPropertiesOwner::GetPropertyValue_int(UINT id) const {
  return m_pPM ? m_pPM->GetPropertyValue_int(id) : 0;
}
double IPropertiesOwner::GetPropertyValue_double(UINT id) {
  return m_pPM ? m_pPM->GetPropertyValue_double(id) : 0.0;
}
CString IPropertiesOwner::GetPropertyValue_string(UINT id) {
  return m_pPM ? m_pPM->GetPropertyValue_string(id) : CString();
}
tagLOGFONTA IPropertiesOwner::GetPropertyValue_font(UINT id) {
  return m_pPM ? m_pPM->GetPropertyValue_font(id) : ZeroFont();
}
CString IPropertiesOwner::GetPropertyValue_filepath(UINT id) {
  return m_pPM ? m_pPM->GetPropertyValue_filepath(id) : CString();
}
DWORD IPropertiesOwner::GetPropertyValue_dword(UINT id) {
  return m_pPM ? m_pPM->GetPropertyValue_dword(id) : 0;
}
void IPropertiesOwner::SetPropertyValue_bool(UINT id, bool value) {
  if (m_pPM) m_pPM->SetPropertyValue_bool(id, value);
}
void IPropertiesOwner::SetPropertyValue_int(UINT id, int value) {
  if (m_pPM) m_pPM->SetPropertyValue_int(id, value);
}
void IPropertiesOwner::SetPropertyValue_double(UINT id, double value) {
  if (m_pPM) m_pPM->SetPropertyValue_double(id, value);
}
void IPropertiesOwner::SetPropertyValue_string(UINT id, CString value) {
  if (m_pPM) m_pPM->SetPropertyValue_string(id, value);
}
void IPropertiesOwner::SetPropertyValue_font(UINT id, tagLOGFONTA value) {
  if (m_pPM) m_pPM->SetPropertyValue_font(id, value);
}
void IPropertiesOwner::SetPropertyValue_filepath(UINT id, CString value) {
  if (m_pPM) m_pPM->SetPropertyValue_filepath(id, value);
}
void IPropertiesOwner::SetPropertyValue_dword(UINT id, DWORD value) {
  if (m_pPM) m_pPM->SetPropertyValue_dword(id, value);
}
void IPropertiesOwner::SwitchPropertyValue_bool(UINT id) {
  if (m_pPM) m_pPM->SwitchPropertyValue_bool(id);
}

// --- hidden set

bool IPropertiesOwner::GetHiddenPropertyValue_bool(UINT id) {
  // The hidden accessors call the same manager methods as the normal ones, on the other object.
  // One identifier can therefore hold a different value in each set, and a caller has to pick the
  // right family of accessors.
  return m_pHiddenPM ? m_pHiddenPM->GetPropertyValue_bool(id) : false;
}
int IPropertiesOwner::GetHiddenPropertyValue_int(UINT id) {
  return m_pHiddenPM ? m_pHiddenPM->GetPropertyValue_int(id) : 0;
}
double IPropertiesOwner::GetHiddenPropertyValue_double(UINT id) {
  return m_pHiddenPM ? m_pHiddenPM->GetPropertyValue_double(id) : 0.0;
}
CString IPropertiesOwner::GetHiddenPropertyValue_string(UINT id) {
  return m_pHiddenPM ? m_pHiddenPM->GetPropertyValue_string(id) : CString();
}
tagLOGFONTA IPropertiesOwner::GetHiddenPropertyValue_font(UINT id) {
  return m_pHiddenPM ? m_pHiddenPM->GetPropertyValue_font(id) : ZeroFont();
}
DWORD IPropertiesOwner::GetHiddenPropertyValue_dword(UINT id) {
  return m_pHiddenPM ? m_pHiddenPM->GetPropertyValue_dword(id) : 0;
}
void IPropertiesOwner::SetHiddenPropertyValue_bool(UINT id, bool value) {
  if (m_pHiddenPM) m_pHiddenPM->SetPropertyValue_bool(id, value);
}
void IPropertiesOwner::SetHiddenPropertyValue_int(UINT id, int value) {
  if (m_pHiddenPM) m_pHiddenPM->SetPropertyValue_int(id, value);
}
void IPropertiesOwner::SetHiddenPropertyValue_double(UINT id, double value) {
  if (m_pHiddenPM) m_pHiddenPM->SetPropertyValue_double(id, value);
}
void IPropertiesOwner::SetHiddenPropertyValue_string(UINT id, CString value) {
  if (m_pHiddenPM) m_pHiddenPM->SetPropertyValue_string(id, value);
}
void IPropertiesOwner::SetHiddenPropertyValue_font(UINT id, tagLOGFONTA value) {
  if (m_pHiddenPM) m_pHiddenPM->SetPropertyValue_font(id, value);
}
void IPropertiesOwner::SetHiddenPropertyValue_dword(UINT id, DWORD value) {
  if (m_pHiddenPM) m_pHiddenPM->SetPropertyValue_dword(id, value);
}
void IPropertiesOwner::SwitchHiddenPropertyValue_bool(UINT id) {
  if (m_pHiddenPM) m_pHiddenPM->SwitchPropertyValue_bool(id);
}

// --- builders

CPropertiesPage* IPropertiesOwner::CreatePage(UINT nameId) { return m_pGenerator->CreatePage(nameId); }
CPropertiesPage* IPropertiesOwner::CreatePage(CString name) { return m_pGenerator->CreatePage(name); }
CPropertiesGroup* IPropertiesOwner::CreateGroup(UINT nameId, CRect rect) {
  return m_pGenerator->CreateGroup(nameId, rect);
}
CPropertiesGroup* IPropertiesOwner::CreateGroup(CString name, CRect rect) {
  return m_pGenerator->CreateGroup(name, rect);
}
// The builders name no set: the item lands in whichever one the generator was bound to by the
// latest Initialize call.
CPropertyItem* IPropertiesOwner::CreateItem_bool(UINT id, bool fromRegistry, bool defaultValue) {
  return m_pGenerator->CreateItem_bool(id, fromRegistry, defaultValue);
}
CPropertyItem* IPropertiesOwner::CreateItem_int(UINT id, bool fromRegistry, int defaultValue) {
  return m_pGenerator->CreateItem_int(id, fromRegistry, defaultValue);
}
CPropertyItem* IPropertiesOwner::CreateItem_double(UINT id, bool fromRegistry, double defaultValue) {
  return m_pGenerator->CreateItem_double(id, fromRegistry, defaultValue);
}
CPropertyItem* IPropertiesOwner::CreateItem_string(UINT id, bool fromRegistry, CString defaultValue,
                                                   bool emptyMeansDefault) {
  return m_pGenerator->CreateItem_string(id, fromRegistry, defaultValue, emptyMeansDefault);
}
CPropertyItem* IPropertiesOwner::CreateItem_font(UINT id, bool fromRegistry, tagLOGFONTA defaultValue) {
  return m_pGenerator->CreateItem_font(id, fromRegistry, defaultValue);
}
CPropertyItem* IPropertiesOwner::CreateItem_filepath(UINT id, bool fromRegistry, CString defaultValue) {
  return m_pGenerator->CreateItem_filepath(id, fromRegistry, defaultValue);
}
CPropertyItem* IPropertiesOwner::CreateItem_dword(UINT id, bool fromRegistry, DWORD defaultValue) {
  return m_pGenerator->CreateItem_dword(id, fromRegistry, defaultValue);
}
CPropertyItem* IPropertiesOwner::CreateItem_command(UINT id, UINT commandId) {
  return m_pGenerator->CreateItem_command(id, commandId);
}
// Takes no identifier, so it has to follow directly after the CreateItem call it is meant for;
// another CreateItem in between would change which item is written.
void IPropertiesOwner::Register() { m_pGenerator->PutItemToRegistry(); }

// The caption is kept by the set and not by the owner. Call this after InitializeProperties, since
// an earlier call is dropped or lost with the replaced set.
void IPropertiesOwner::SetPropertiesDialogCaption(CString caption) {
  if (m_pPM) m_pPM->SetDialogCaption(caption);
}

// --- whole sets

void IPropertiesOwner::RestoreDefaultProperties() {
  for (CPropertiesManager* pm : {m_pPM, m_pHiddenPM}) {
    // Each set can be missing on its own, so a null normal set must not stop the hidden one from
    // being restored.
    if (!pm) continue;
    pm->RestoreDefault();
    pm->UpdateValues(true);
  }
}

void IPropertiesOwner::RestoreRegistryProperties() {
  for (CPropertiesManager* pm : {m_pPM, m_pHiddenPM}) {
    if (!pm) continue;
    // Same two steps as in RestoreDefaultProperties: the values are replaced first, then
    // UpdateValues runs on the same set.
    pm->RestoreFromRegistry(true);
    pm->UpdateValues(true);
  }
}

void IPropertiesOwner::SaveProperties(CQVFSaver& saver) {
  // Stands in for a missing set. An owner with only a normal set writes its entries and their end
  // mark, then a bare end mark for the hidden set.
  CPropertiesManager none(false);
  (m_pPM != nullptr ? m_pPM : &none)->Save(saver);
  (m_pHiddenPM != nullptr ? m_pHiddenPM : &none)->Save(saver);
}

// Must read in the order SaveProperties writes. Skipping a missing set instead of reading it over
// would leave its entries in the stream, and the next reader would take them for its own data.
void IPropertiesOwner::LoadProperties(CQVFLoader& loader) {
  // An empty set reads every entry over and keeps nothing.
  CPropertiesManager none(false);
  (m_pPM != nullptr ? m_pPM : &none)->Load(loader);
  (m_pHiddenPM != nullptr ? m_pHiddenPM : &none)->Load(loader);
}

// A missing set consumes nothing from the loader here. This fits only blocks that hold no part for
// that set; on a block from SaveProperties even the bare end mark would stay unread.
void IPropertiesOwner::LoadBuiltProperties(CQVFLoader& loader) {
  if (m_pPM != nullptr) m_pPM->Load(loader);
  if (m_pHiddenPM != nullptr) m_pHiddenPM->Load(loader);
}

// Only the normal set is ever handed to the dialog, so hidden values have to be changed through
// their setters.
INT_PTR IPropertiesOwner::UserPropertiesDialog(CWnd* commandTarget, bool revertToProfile, int pageNameId) {
  if (!m_pPM) return IDCANCEL;
  return m_pPM->DialogDoModal(commandTarget, revertToProfile, pageNameId);
}
