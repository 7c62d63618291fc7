// What several of the MIDI model's sources share: the status bytes and meta
// event types of the events they read and write, the undo texts of the
// event edits, and the texts of the string table. Included by the model's
// own sources only.
#pragma once

#include "framework/foundation/CString.h"

// Status bytes (channel 0) and meta event types.
inline constexpr int STATUS_NOTE_END = 0x80;
inline constexpr int STATUS_NOTE = 0x90;
inline constexpr int STATUS_CONTROL = 0xB0;
inline constexpr int STATUS_PROGRAM = 0xC0;
inline constexpr int STATUS_SYSEX = 0xF0;
inline constexpr int STATUS_META = 0xFF;
inline constexpr int META_LYRIC = 0x05;
inline constexpr int META_END_OF_TRACK = 0x2F;
inline constexpr int META_TEMPO = 0x51;
inline constexpr int META_TIME_SIGNATURE = 0x58;

// Undo texts of the string table.
inline constexpr unsigned int IDS_UNDO_CORRECT_INSTRUMENTS = 44140;
inline constexpr unsigned int IDS_UNDO_CHANGE_CONTROLLER = 44147;
inline constexpr unsigned int IDS_UNDO_CHANGE_DATA = 44149;
inline constexpr unsigned int IDS_OP_INSERT_EVENT = 44181;
inline constexpr unsigned int IDS_OP_REMOVE_EVENT = 44182;

// The hidden preference that holds the time display's format.
inline constexpr unsigned int HIDDEN_TIME_FORMAT = 1282;

// The text of a string-table identifier, empty when the table has none.
inline CString LoadText(unsigned int id) {
  CString text;
  text.LoadString(id);
  return text;
}
