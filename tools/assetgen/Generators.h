// The groups of files the generator writes; each group is independent of the others and may run on
// its own thread.
#pragma once

#include "Output.h"

namespace assetgen {

void writeCardFaces(const Output& out);       // face atlases and the face samples of the theme dialog
void writeCardBacks(const Output& out);       // preset backs, the empty slot, the frame, selection marks
void writeBackgrounds(const Output& out);     // table backgrounds and their thumbnails
void writeIcons(const Output& out);           // menu, bar and dialog icons
void writeDialogs(const Output& out);         // panels, check boxes, slider, divider, stock area
void writeClearArt(const Output& out);        // clear logo, crown, the picture without clock
void writeParticles(const Output& out);       // particle textures, definitions and effect samples
void writeSounds(const Output& out);          // sound effects
void writeAppIcon(const Output& out);         // icon/tavolin8.png

}  // namespace assetgen
