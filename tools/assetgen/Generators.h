// The groups of files the generator writes; each group is independent of the others and may run on
// its own thread, one job per scale (and per face style) where the group's art comes at every scale.
#pragma once

#include "Output.h"

namespace assetgen {

void writeCardFaces(const Output& out, int style, int scale);  // one style's atlas and its theme-dialog sample
void writeCardBacks(const Output& out, int scale);    // preset backs, the empty slot, the frame, selection marks
void writeBackgrounds(const Output& out);             // tables (1x) and their thumbnails at every scale
void writeIcons(const Output& out, int scale);        // menu, bar and dialog icons
void writeDialogs(const Output& out, int scale);      // panels, check boxes, slider, divider, stock area
void writeClearArt(const Output& out, int scale);     // clear logo, crown, the picture without clock
void writeParticles(const Output& out);               // particle textures and definitions (1x), samples at every scale
void writeSounds(const Output& out);                  // sound effects
void writeAppIcon(const Output& out);                 // icon/tavolin8.png

}  // namespace assetgen
