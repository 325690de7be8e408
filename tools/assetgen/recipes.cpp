// The pictures the demo binds by name, their sizes and formats. Pictures stretched over the
// whole band are 2:1 or square powers of two (the demo's mipmap upload would otherwise resample
// them); their content is laid out for the 16:9 band.
#include "art.h"

const std::vector<ImageRecipe>& ImageRecipes() {
  static const std::vector<ImageRecipe> recipes = {
      {"ball_e.png", 128, 128, 4, 0, MakeBallSprite},
      {"clouds.jpg", 512, 512, 3, 1.5f, MakeClouds},
      {"creditos.jpg", 2048, 2048, 3, 0, MakeCredits},
      {"flare.jpg", 1024, 512, 3, 1.0f, MakeGoldenFlare},
      {"flare_lila.png", 128, 128, 4, 0, MakeLilacFlare},
      {"hexa.png", 128, 128, 4, 0, MakeHexSprite},
      {"hexa2.png", 128, 128, 4, 0, MakeHexBokehSprite},
      {"letras2.png", 512, 512, 4, 0, MakeGlyphAtlas},
      {"logo.png", 2048, 1024, 4, 0, MakeProductionLogo},
      {"vesperine.png", 2048, 1024, 4, 0, MakeGroupLogo},
      {"panal.png", 512, 512, 3, 0.5f, MakeHoneycomb},
      {"panalnormal.png", 512, 512, 3, 0, MakeHoneycombNormals},
      {"rayo.jpg", 256, 32, 3, 0.5f, MakeStreak},
      {"round.png", 128, 128, 4, 0, MakeRoundSprite},
      {"round2.png", 128, 128, 4, 0, MakeRoundBokehSprite},
      {"smoke1.png", 256, 256, 4, 0, MakeSmoke1},
      {"smoke2.png", 256, 256, 4, 0, MakeSmoke2},
      {"smoke3.png", 256, 256, 4, 0, MakeSmoke3},
      {"smoke4.png", 256, 256, 4, 0, MakeSmoke4},
      {"space.jpg", 1024, 512, 3, 1.5f, MakeSpace},
      {"square.png", 128, 128, 4, 0, MakeSquareSprite},
      {"tetra.tga", 256, 256, 3, 0, MakeTetraSurface},
      {"veins3.png", 512, 512, 3, 0, MakeVeins},
  };
  return recipes;
}
