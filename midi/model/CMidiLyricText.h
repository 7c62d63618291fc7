// CMidiLyricText: a lyric meta event (type 0x05), one syllable followed by
// one connector character: a space where the word ends, a hyphen where it
// goes on. Its score twin is the note position (vertical event) that sings
// it; a linked lyric changes that position's syllable of verse 0.
#pragma once

#include "midi/model/CMidiMetaText.h"
#include "midi/model/CMidiSyllabe.h"

class CVerticalEventChunk;

class CMidiLyricText : public CMidiMetaText {
 public:
  explicit CMidiLyricText(unsigned int id);

  CVerticalEventChunk* GetCorrespondingVE() const;
  void SetCorrespondingVE(CVerticalEventChunk* event);

  // "_" for an empty text; the text without its connector from 2
  // characters on; a single character as it is.
  CString GetClearText() const;
  // ' ' for an empty text or one ending with a space, '-' otherwise.
  char GetConnectorChar() const;
  // The syllable with its played time in the measure: linked, the note
  // position's verse 0 for the duration of its longest voice; unlinked, the
  // clear text and connector for no duration.
  CMidiSyllabe GetSyllabe() const;

  // Linked: the note position's verse 0 becomes the text ("_" for none),
  // joined by ' ' after a trailing space and '-' otherwise. Unlinked: as a
  // plain text event.
  void OpChangeText(CScoreOperator* op, const CString& text) override;
  // A lyric sung at a score note position does not offer its time.
  CMidiParam* GetParam(int index) override;
  // A new lyric event in the MIDI measure, as one undo group.
  static CMidiLyricText* OpInsert(CScoreOperator* op, CMidiMeasure* measure, long time, const CString& text);
  // In a measure with a score measure: the syllable goes to the note
  // position nearest the time and the answer is that position's lyric
  // event; otherwise OpInsert.
  static CMidiLyricText* OpInsertToNearestVE(CScoreOperator* op, CMidiMeasure* measure, long time,
                                             const CString& text);
  CMidiTrackEvent* OpInsertCopy(CScoreOperator* op, CMidiMeasure* measure, long time) override;

 protected:
  CMidiMetaText* NewOfClass() const override;
};
