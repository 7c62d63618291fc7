// IPropertiesOwner: the typed settings of an owner (the application object,
// each score document), addressed by numeric identifiers in two sets: the
// normal set, shown in the owner's preferences dialog, and the hidden set.
//
// Every other module reads and changes settings through these accessors.
// An owner whose set is not built answers false, 0, 0.0, the empty text, an
// all-zero font record and 0, and ignores setters; a built set answers as
// CPropertiesManager does for identifiers it lacks (false, -1, -1.0,
// "error", an all-zero font, "error", 0).
#pragma once

#include "framework/foundation/CRect.h"
#include "framework/foundation/CString.h"
#include "framework/foundation/WinFont.h"
#include "framework/foundation/WinTypes.h"

class CPMGenerator;
class CPropertiesGroup;
class CPropertiesManager;
class CPropertiesPage;
class CPropertyItem;
class CWnd;
class CQVFLoader;
class CQVFSaver;

class IPropertiesOwner {
 public:
  IPropertiesOwner();
  virtual ~IPropertiesOwner();

  IPropertiesOwner(const IPropertiesOwner&) = delete;
  IPropertiesOwner& operator=(const IPropertiesOwner&) = delete;

  // Replace the normal (hidden) set by a new empty one and bind the builder
  // to it; the owner's set-up code then creates pages, groups and items.
  void InitializeProperties(bool writeThrough);
  void InitializeHiddenProperties(bool writeThrough);

  // Normal set.
  bool GetPropertyValue_bool(UINT id);
  int GetPropertyValue_int(UINT id) const;
  double GetPropertyValue_double(UINT id);
  CString GetPropertyValue_string(UINT id);
  tagLOGFONTA GetPropertyValue_font(UINT id);
  CString GetPropertyValue_filepath(UINT id);
  DWORD GetPropertyValue_dword(UINT id);
  void SetPropertyValue_bool(UINT id, bool value);
  void SetPropertyValue_int(UINT id, int value);
  void SetPropertyValue_double(UINT id, double value);
  void SetPropertyValue_string(UINT id, CString value);
  void SetPropertyValue_font(UINT id, tagLOGFONTA value);
  void SetPropertyValue_filepath(UINT id, CString value);
  void SetPropertyValue_dword(UINT id, DWORD value);
  void SwitchPropertyValue_bool(UINT id);

  // Hidden set.
  bool GetHiddenPropertyValue_bool(UINT id);
  int GetHiddenPropertyValue_int(UINT id);
  double GetHiddenPropertyValue_double(UINT id);
  CString GetHiddenPropertyValue_string(UINT id);
  tagLOGFONTA GetHiddenPropertyValue_font(UINT id);
  DWORD GetHiddenPropertyValue_dword(UINT id);
  void SetHiddenPropertyValue_bool(UINT id, bool value);
  void SetHiddenPropertyValue_int(UINT id, int value);
  void SetHiddenPropertyValue_double(UINT id, double value);
  void SetHiddenPropertyValue_string(UINT id, CString value);
  void SetHiddenPropertyValue_font(UINT id, tagLOGFONTA value);
  void SetHiddenPropertyValue_dword(UINT id, DWORD value);
  void SwitchHiddenPropertyValue_bool(UINT id);

  // Builders, forwarded to the generator.
  CPropertiesPage* CreatePage(UINT nameId);
  CPropertiesPage* CreatePage(CString name);
  CPropertiesGroup* CreateGroup(UINT nameId, CRect rect);
  CPropertiesGroup* CreateGroup(CString name, CRect rect);
  CPropertyItem* CreateItem_bool(UINT id, bool fromRegistry, bool defaultValue);
  CPropertyItem* CreateItem_int(UINT id, bool fromRegistry, int defaultValue);
  CPropertyItem* CreateItem_double(UINT id, bool fromRegistry, double defaultValue);
  CPropertyItem* CreateItem_string(UINT id, bool fromRegistry, CString defaultValue,
                                   bool emptyMeansDefault);
  CPropertyItem* CreateItem_font(UINT id, bool fromRegistry, tagLOGFONTA defaultValue);
  CPropertyItem* CreateItem_filepath(UINT id, bool fromRegistry, CString defaultValue);
  CPropertyItem* CreateItem_dword(UINT id, bool fromRegistry, DWORD defaultValue);
  CPropertyItem* CreateItem_command(UINT id, UINT commandId);
  // Writes the item created last to the profile.
  void Register();
  // The title of the normal set's dialog.
  void SetPropertiesDialogCaption(CString caption);

  // The normal set's preferences dialog (CPropertiesManager::DialogDoModal);
  // IDCANCEL when the set is not built.
  INT_PTR UserPropertiesDialog(CWnd* commandTarget, bool revertToProfile, int pageNameId);

  // Every value of the normal set, then of the hidden set, becomes its
  // default (RestoreDefaultProperties) or its profile entry, where there is
  // none its default (RestoreRegistryProperties).
  void RestoreDefaultProperties();
  void RestoreRegistryProperties();

  // The document properties block: the normal set, then the hidden set,
  // each ended by a zero identifier. A set that is not built is written
  // empty and read over, so that the block has the same shape whatever the
  // owner keeps.
  void SaveProperties(CQVFSaver& saver);
  void LoadProperties(CQVFLoader& loader);
  // Reads only the sets this owner has built (the block of files whose
  // writer left a set out when its document kept none).
  void LoadBuiltProperties(CQVFLoader& loader);

  CPropertiesManager* GetPropertiesManager() const { return m_pPM; }
  CPropertiesManager* GetHiddenPropertiesManager() const { return m_pHiddenPM; }
  CPMGenerator* GetGenerator() const { return m_pGenerator; }

 private:
  CPropertiesManager* m_pPM;        // normal set, owned, null until built
  CPropertiesManager* m_pHiddenPM;  // hidden set, owned, null until built
  CPMGenerator* m_pGenerator;       // owned
};
