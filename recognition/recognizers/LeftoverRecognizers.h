// The recognisers that the page's leftover-object scan runs from above the
// page model: the page-wide whole-note search, the trill sign and the
// single digits. Stateless: each page scan opens its own run.
#pragma once

#include "recognition/localizers/ILeftoverRecognizers.h"

class LeftoverRecognizers : public ILeftoverRecognizers {
 public:
  std::unique_ptr<Run> Start(CLocPage& page, const RECOGNIZED_PAGE_INFO& info) const override;
};
