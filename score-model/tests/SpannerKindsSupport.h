// What the tests of the spanner kinds and pedals share: the hidden settings
// that new spanners read (their shipped defaults) and a score of three bars
// in a document with an undo history.
#pragma once

#include "score-model/tests/NotationTestSupport.h"
#include "services/CGProperties.h"
#include "services/IPropertiesOwner.h"

// Installs the velocities of hairpins and written crescendos (1023 to
// 1029), the trill speed (1030) and the tempo-change values (1047 to 1052)
// while it lives.
class SpannerSettings {
 public:
  SpannerSettings() {
    m_Owner.InitializeHiddenProperties(false);
    const int values[] = {40, 90, 40, 110, 25, 40, 110, 8};
    for (unsigned int i = 0; i < 8; ++i) m_Owner.CreateItem_int(1023 + i, false, values[i]);
    const int tempo[] = {100, 150, 100, 35, 100, 50};
    for (unsigned int i = 0; i < 6; ++i) m_Owner.CreateItem_int(1047 + i, false, tempo[i]);
    g_Properties.SetOwner(&m_Owner);
  }
  ~SpannerSettings() { g_Properties.SetOwner(nullptr); }
  SpannerSettings(const SpannerSettings&) = delete;
  SpannerSettings& operator=(const SpannerSettings&) = delete;

  IPropertiesOwner m_Owner;
};

// The settings first, so that every spanner made in the bench reads them.
struct SpannerBench {
  SpannerSettings settings;
  NotationBench n;
};
