// The recognisers above the page model that the leftover-object scan runs
// over the rectangles no other stage claimed: the page-wide whole-note search
// (around the leftovers and along the ledger lines), the trill sign and the
// single digits. The scan opens one run per page and asks it per rectangle.
#pragma once

#include <memory>
#include <vector>

#include "varnok/Rect.h"
#include "varnok/SymbolData.h"

class CEmfWholeNote;
class CLocPage;
class CLocStaveParams;
struct RECOGNIZED_PAGE_INFO;

class ILeftoverRecognizers {
 public:
  // What the recognisers need for one page; made by Start, used by one
  // worker, destroyed at the end of the scan.
  class Run {
   public:
    virtual ~Run() = default;
    // The whole notes around the leftover rectangles (clipped to the page)
    // and along the ledger lines; each chord goes to the collector when one
    // is given. notes receives the rectangles of the whole notes found.
    virtual void RecognizeWholeNotes(const std::vector<varnok::Rect>& leftovers, CEmfWholeNote* collector,
                                     std::vector<varnok::Rect>& notes) = 0;
    // The trill sign grown from the rectangle (clipped to the page): its
    // rectangle with the trill network's type, all zero when there is none.
    virtual varnok::SymbolData RecognizeTrill(const varnok::Rect& rect) = 0;
    // The single digit 1 to 5 in the rectangle beside the stave, 0 for none.
    virtual int RecognizeSingleDigit(const varnok::Rect& rect, int stave, CLocStaveParams& params) = 0;
  };

  virtual ~ILeftoverRecognizers() = default;
  virtual std::unique_ptr<Run> Start(CLocPage& page, const RECOGNIZED_PAGE_INFO& info) const = 0;
};

// The recognisers every page's leftover scan uses from now on (null: none).
// Installed once before recognition starts; read by every worker.
void InstallLeftoverRecognizers(const ILeftoverRecognizers* recognizers);
const ILeftoverRecognizers* GetInstalledLeftoverRecognizers();
