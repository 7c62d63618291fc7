// The score view's message-map entries of its structure, image and library
// commands (COrkenna4ViewStructure.cpp), written inside COrkenna4View's map.
#pragma once

// The handler names are unqualified, so the macro works only between the begin and end of
// COrkenna4View's message map. The handlers for inserting a staff and for the system manager are
// in COrkenna4ViewSystemDlg.cpp, the others in COrkenna4ViewStructure.cpp. Five commands have an
// update entry that greys them out. In an MFC message map a command with just a handler stays
// enabled, so such a handler has to cope with a missing context or score itself. Every line but
// the last must end in a backslash, and a line comment inside would swallow the entries after it.
#define ORKENNA4VIEW_STRUCTURE_COMMANDS()                                              \
  ON_COMMAND(COrkenna4View::ID_SYSTEM_INSERT_BELOW, OnSystemInsertBelow)               \
  ON_COMMAND(COrkenna4View::ID_SYSTEM_INSERT_ABOVE, OnSystemInsertAbove)               \
  ON_COMMAND(COrkenna4View::ID_SYSTEM_REMOVE, OnSystemRemove)                          \
  ON_COMMAND(COrkenna4View::ID_STAFF_REMOVE, OnStaffRemove)                            \
  ON_UPDATE_COMMAND_UI(COrkenna4View::ID_STAFF_REMOVE, OnUpdateStaffRemove)            \
  ON_COMMAND(COrkenna4View::ID_STAFF_INSERT, OnStaffInsert)                            \
  ON_UPDATE_COMMAND_UI(COrkenna4View::ID_STAFF_INSERT, OnUpdateStaffInsert)            \
  ON_COMMAND(COrkenna4View::ID_SYSTEM_MANAGER, OnSystemManager)                        \
  ON_COMMAND(COrkenna4View::ID_PART_DELETE, OnPartDelete)                              \
  ON_UPDATE_COMMAND_UI(COrkenna4View::ID_PART_DELETE, OnUpdatePartDelete)              \
  ON_COMMAND(COrkenna4View::ID_OSSIA_INSERT_ABOVE, OnOssiaInsertAbove)                 \
  ON_COMMAND(COrkenna4View::ID_OSSIA_INSERT_BELOW, OnOssiaInsertBelow)                 \
  ON_COMMAND(COrkenna4View::ID_OSSIA_REMOVE, OnOssiaRemove)                            \
  ON_UPDATE_COMMAND_UI(COrkenna4View::ID_OSSIA_REMOVE, OnUpdateOssiaRemove)            \
  ON_COMMAND(COrkenna4View::ID_BRACKET, OnBracket)                                     \
  ON_COMMAND(COrkenna4View::ID_SPACING, OnSpacing)                                     \
  ON_COMMAND(COrkenna4View::ID_RELINK, OnRelink)                                       \
  ON_COMMAND(COrkenna4View::ID_MASTER_PERCUSSION_MAP, OnMasterPercussionMap)           \
  ON_UPDATE_COMMAND_UI(COrkenna4View::ID_MASTER_PERCUSSION_MAP, OnUpdateMasterPercussionMap) \
  ON_COMMAND(COrkenna4View::ID_AUTOMATIC_DRUM_TRACK, OnAutomaticDrumTrack)             \
  ON_COMMAND(COrkenna4View::ID_ADD_EMPTY_PAGES, OnAddEmptyPages)                       \
  ON_COMMAND(COrkenna4View::ID_EDIT_GUCH_LIBRARY, OnEditGuchLibrary)                   \
  ON_COMMAND(COrkenna4View::ID_IMAGE_ASSOCIATE, OnImageAssociate)                     \
  ON_COMMAND(COrkenna4View::ID_SCORE_HEADER, OnScoreHeader)                           \
  ON_COMMAND(COrkenna4View::ID_TEXT_STYLES, OnTextStyles)                              \
  ON_COMMAND(COrkenna4View::ID_STAFF_PROPERTIES, OnStaffProperties)                   \
  ON_COMMAND(COrkenna4View::ID_STAFF_PROPERTIES_TAB, OnStaffPropertiesTAB)
