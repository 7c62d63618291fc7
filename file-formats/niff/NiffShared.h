// What several of the NIFF reader's and the FIN writer's sources share: the
// tags of the NIFF chunks they read, and the resolution of the FIN pages.
// Included by the module's own sources only.
#pragma once

// Tags of NIFF chunks.
inline constexpr int kTagAnchor = 0x03;
inline constexpr int kTagHeight = 0x11;
inline constexpr int kTagId = 0x12;
inline constexpr int kTagLogPlace = 0x16;
inline constexpr int kTagNodes = 0x1C;
inline constexpr int kTagWidth = 0x30;

// The FIN pages' resolution, in dots per inch.
inline constexpr int kDpi = 300;
