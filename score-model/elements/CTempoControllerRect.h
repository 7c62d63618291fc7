// CTempoControllerRect: a pooled corner of the tempo curve that a laid-out
// staff draws over its line: the tempo mark, tempo word or accelerando end
// it stands for, at its x and its tempo's height (see CControllerRect).
#pragma once

#include "score-model/elements/CControllerRect.h"

class CTempoControllerRect : public CControllerRect<CTempoControllerRect> {};
