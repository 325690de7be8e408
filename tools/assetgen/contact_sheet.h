// The review sheet: every generated picture in a grid with its name, each shown the way its
// scene shows it (band pictures at 16:9, sprites over black or a checkerboard), plus frames of
// the credits roll and a sketch of the jellyfish built from the mesh. For people, not the demo.
#pragma once

#include <string>
#include <vector>

#include "canvas.h"
#include "jellyfish_mesh.h"
#include "text.h"

enum class Backdrop {
  kNone,     // opaque picture
  kChecker,  // alpha-blended: over a checkerboard
  kBlack,    // added with (one, one): colour over black
};

struct SheetTile {
  std::string label;
  Canvas picture;
  Backdrop backdrop = Backdrop::kNone;
  float displayAspect = 0;  // width / height on screen; 0 keeps the picture's own
};

Canvas ComposeContactSheet(const std::vector<SheetTile>& tiles, const Font& labelFont);

// The tree's glyph stream as its scene types it: cells of the atlas drawn 0.3 x 0.2 in a
// 16 x 9 text space, 0.15 apart, added in the stream's orange; glyphs picked by a fixed hash.
// Shows a third of the band's width, enlarged.
Canvas SketchGlyphStream(const Canvas& atlas, int width, int height);

// A jellyfish as its scene builds it from the mesh (scaled by 0.6, one tentacle per vertex along
// its normal), at rest, seen from the scene's camera distance. Control-point jitter is drawn
// from a fixed hash here, not from the demo's generator, so the curls differ from the demo's.
Canvas SketchJellyfish(const BodyMesh& mesh, int width, int height);
