// The notation stages of one page, run once its staves, systems, measures
// and barlines are known. The recognition localizers, which sit above this
// module, implement it with the page model; a recogniser made before they
// install their maker recognises the page structure only.
#pragma once

#include "recognition/driver/PageRecords.h"

class CGuitarChunkData;
class CProgressInterface;
class CRecogRoutines;
struct RECOGNIZED_PAGE_INFO;

class IPageNotation {
 public:
  virtual ~IPageNotation() = default;
  // 1 when every stage ran; 0 for a page without staves, lack of memory or
  // a cancelled run.
  virtual int RecognizePageNotation(PageDescr* page, BarlineRow* staveBars, RECOGNIZED_PAGE_INFO* info,
                                    CProgressInterface* progress) = 0;
  // Records a barline of the page in the page model: its x relative to
  // the staff in the rectangle's left, and its barline type.
  virtual void AddBarline(int stave, QZRECT* rect, bool flag, int type) = 0;
  // Records a clef of the stave in the page model (kind + 128 for a clef
  // change inside a measure).
  virtual void AddClef(int stave, const QZRECT& rect, int kind) = 0;
  // Records a key signature of the stave: flats 1 for flats, 0 for
  // sharps; count 0 for a key cancelled by naturals; rect the first
  // accidental's box (or the naturals').
  virtual void AddKeySign(int /*stave*/, int /*flats*/, int /*count*/, const QZRECT& /*rect*/) {}
  // Records a time signature of the stave (first: the system's first
  // stave); 0/2 is cut time and 0/4 common time.
  virtual void AddTimeSign(int /*first*/, int /*stave*/, const QZRECT& /*rect*/, int /*numerator*/,
                           int /*denominator*/) {}
  // Records ink of the stave that a symbol explained and later stages
  // must leave alone (the naturals of a cancelled key).
  virtual void AddTrash(int /*stave*/, const QZRECT& /*rect*/) {}
  // Records a chord diagram read above the stave: its grid and its chord
  // record (strings, frets and fingering).
  virtual void AddGuitarChord(int /*stave*/, const QZRECT& /*frame*/, const CGuitarChunkData& /*chord*/) {}
  // Records a chord diagram's area that the trace searches leave out.
  virtual void AddGuitarFrame(const QZRECT& /*rect*/) {}
  // Pedal marks and dynamics of the page, found among its leftover ink.
  virtual void LocalizePedalsAndDynamic(RECOGNIZED_PAGE_INFO* /*info*/, PageDescr* /*descr*/,
                                        CProgressInterface* /*progress*/) {}
  // The ossia search above one measure of the stave staves[1] (staves[0]
  // and [2] its neighbours): a short stave found in rect enters the page
  // description at position, its right edge goes to right. False when
  // there is none (or no page model to search with).
  virtual bool FindOssias(StaveDescr** (*/*staves*/)[3], int16_t* (*/*traces*/)[11], QZRECT /*rect*/,
                          int /*position*/, int* /*right*/, PageDescr* /*page*/) {
    return false;
  }
  // A stave entered the page description at position: the records the page
  // model holds for that stave and the ones after it move down by one.
  virtual void StaveInsertedAt(int /*position*/) {}
  // Lets go of the page's text recogniser (its readers), if any.
  virtual void ReleaseTextRecognizer() {}
  // True when the rectangle (a candidate barline piece) holds an arpeggio
  // line; the barline finding drops such a piece.
  virtual bool IsArpeggioTrace(const QZRECT& /*rect*/) { return false; }
};

// Makes the page notation of a new recogniser.
typedef IPageNotation* (*PageNotationMaker)(CRecogRoutines& owner);
