// The notation stages of one page, run once its staves, systems, measures
// and barlines are known. The recognition localizers, which sit above this
// module, implement it with the page model; a recogniser made before they
// install their maker recognises the page structure only.
#pragma once

#include "recognition/driver/PageRecords.h"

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
};

// Makes the page notation of a new recogniser.
typedef IPageNotation* (*PageNotationMaker)(CRecogRoutines& owner);
