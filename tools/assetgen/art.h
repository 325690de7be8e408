// The recipes of every picture the demo loads and of the launch dialog's art: each one a pure
// function from its size (and fonts) to a Canvas. How a picture is blended in its scene decides
// its colour convention: additive sprites fade their colour to black with their alpha,
// alpha-blended sprites keep a constant colour and carry the shape in alpha only.
#pragma once

#include <string>
#include <vector>

#include "canvas.h"
#include "text.h"

struct Fonts {
  std::unique_ptr<Font> light;
  std::unique_ptr<Font> regular;
  std::unique_ptr<Font> medium;
  std::unique_ptr<Font> semibold;
};

struct ImageRecipe {
  const char* name;  // file name in data/images/, extension chooses the format
  int width;
  int height;
  int channels;       // 3 = no alpha channel in the file
  float dither;       // in 8-bit steps, against banding in dark gradients
  Canvas (*make)(int width, int height, const Fonts& fonts);
};

const std::vector<ImageRecipe>& ImageRecipes();

// Positions in the 16:9 picture band, in band heights: x in [0, 16/9], y in [0, 1] from the
// top. Pictures stretched over the whole band use these so that circles stay round on screen.
constexpr float kBandAspect = 16.0f / 9.0f;

// --- recipes, by family ---
Canvas MakeBallSprite(int w, int h, const Fonts&);
Canvas MakeSquareSprite(int w, int h, const Fonts&);
Canvas MakeRoundSprite(int w, int h, const Fonts&);
Canvas MakeRoundBokehSprite(int w, int h, const Fonts&);
Canvas MakeHexSprite(int w, int h, const Fonts&);
Canvas MakeHexBokehSprite(int w, int h, const Fonts&);
Canvas MakeLilacFlare(int w, int h, const Fonts&);
Canvas MakeSmoke1(int w, int h, const Fonts&);
Canvas MakeSmoke2(int w, int h, const Fonts&);
Canvas MakeSmoke3(int w, int h, const Fonts&);
Canvas MakeSmoke4(int w, int h, const Fonts&);

Canvas MakeHoneycomb(int w, int h, const Fonts&);
Canvas MakeHoneycombNormals(int w, int h, const Fonts&);
Canvas MakeTetraSurface(int w, int h, const Fonts&);
Canvas MakeVeins(int w, int h, const Fonts&);
Canvas MakeStreak(int w, int h, const Fonts&);

Canvas MakeClouds(int w, int h, const Fonts&);
Canvas MakeGoldenFlare(int w, int h, const Fonts&);
Canvas MakeSpace(int w, int h, const Fonts&);

Canvas MakeGlyphAtlas(int w, int h, const Fonts&);
Canvas MakeOverlayFont(int w, int h, const Fonts&);  // the maker's overlay, not a scene's picture
Canvas MakeProductionLogo(int w, int h, const Fonts&);
Canvas MakeGroupLogo(int w, int h, const Fonts&);
Canvas MakeCredits(int w, int h, const Fonts&);

Canvas MakeDialogPicture(int w, int h, const Fonts&);
Canvas MakeDialogIcon(int w, int h, const Fonts&);

// Shared by the text pictures and the contact sheet.
const std::vector<std::string>& GlyphAtlasCharacters();
