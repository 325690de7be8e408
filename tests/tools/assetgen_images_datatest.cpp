// The generated pictures, read from the release folder the way the demo reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include "offline/frame_image.h"

namespace {


const std::string kImages = std::string(DEMO_RELEASE_DIR) + "/data/images/";

// How a picture is composited where it is used, which decides what its pixels must satisfy.
enum class Use {
  kOpaque,          // a surface or backdrop
  kAdditive,        // added with (one, one): colour must fade to black with the shape
  kPremultiplied,   // the octopus balls: colour already scaled by alpha
  kStraight,        // alpha-blended: shape in alpha, colour stays bright under it
};

struct Expected {
  const char* name;
  int width, height, bytesPerPixel;
  Use use;
};

// Sizes and channels are the design's choice; every side is a power of two so the mipmap
// upload does not resample.
const Expected kExpected[] = {
    {"ball_e.png", 128, 128, 4, Use::kPremultiplied}, {"clouds.jpg", 512, 512, 3, Use::kOpaque},
    {"creditos.jpg", 2048, 2048, 3, Use::kOpaque},    {"flare.jpg", 1024, 512, 3, Use::kOpaque},
    {"flare_lila.png", 128, 128, 4, Use::kAdditive},  {"hexa.png", 128, 128, 4, Use::kStraight},
    {"hexa2.png", 128, 128, 4, Use::kStraight},       {"letras2.png", 512, 512, 4, Use::kStraight},
    {"logo.png", 2048, 1024, 4, Use::kStraight},      {"vesperine.png", 2048, 1024, 4, Use::kStraight},
    {"panal.png", 512, 512, 3, Use::kOpaque},         {"panalnormal.png", 512, 512, 3, Use::kOpaque},
    {"rayo.jpg", 256, 32, 3, Use::kOpaque},           {"round.png", 128, 128, 4, Use::kStraight},
    {"round2.png", 128, 128, 4, Use::kStraight},      {"smoke1.png", 256, 256, 4, Use::kAdditive},
    {"smoke2.png", 256, 256, 4, Use::kAdditive},      {"smoke3.png", 256, 256, 4, Use::kAdditive},
    {"smoke4.png", 256, 256, 4, Use::kAdditive},      {"space.jpg", 1024, 512, 3, Use::kOpaque},
    {"square.png", 128, 128, 4, Use::kAdditive},      {"tetra.tga", 256, 256, 3, Use::kOpaque},
    {"veins3.png", 512, 512, 3, Use::kOpaque},
};

bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

TEST(GeneratedImages, FolderHoldsExactlyTheNamesTheScenesBind) {
  std::set<std::string> expected, found;
  for (const Expected& e : kExpected) expected.insert(e.name);
  for (const auto& entry : std::filesystem::directory_iterator(kImages)) found.insert(entry.path().filename().string());
  EXPECT_EQ(expected.size(), 23u);
  // any other file would be loaded too (and logged if it is not a picture)
  EXPECT_EQ(found, expected);
}

TEST(GeneratedImages, EachLoadsWithItsSizeAndChannels) {
  for (const Expected& e : kExpected) {
    SCOPED_TRACE(e.name);
    int bytesPerPixel = 0;
    const Image image = LoadImageFile(kImages + e.name, &bytesPerPixel);
    ASSERT_GT(image.width, 0);
    EXPECT_EQ(image.width, e.width);
    EXPECT_EQ(image.height, e.height);
    EXPECT_EQ(bytesPerPixel, e.bytesPerPixel);
    EXPECT_TRUE(IsPowerOfTwo(image.width) && IsPowerOfTwo(image.height));
  }
}

// Sprites are drawn on quads whose edges must not show: the whole border is transparent, and
// the colour follows the blend each one is drawn with.
TEST(GeneratedImages, SpritesHaveClearBordersAndTheColourTheirBlendNeeds) {
  for (const Expected& e : kExpected) {
    if (e.use == Use::kOpaque) continue;
    SCOPED_TRACE(e.name);
    const Image image = LoadImageFile(kImages + e.name);
    ASSERT_GT(image.width, 0);
    int borderAlpha = 0, worstFade = 0, darkestUnderAlpha = 255;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const int a = image.At(x, y).a, c = image.At(x, y).Brightest();
        if (x == 0 || y == 0 || x == image.width - 1 || y == image.height - 1) borderAlpha = std::max(borderAlpha, a);
        worstFade = std::max(worstFade, c - a);
        if (a > 0) darkestUnderAlpha = std::min(darkestUnderAlpha, c);
      }
    }
    EXPECT_EQ(borderAlpha, 0);
    if (e.use == Use::kAdditive || e.use == Use::kPremultiplied) {
      EXPECT_LE(worstFade, 1) << "colour brighter than alpha would add a visible square";
    } else {
      EXPECT_GE(darkestUnderAlpha, 128) << "a dark colour under alpha shows as a dark fringe";
    }
  }
}

// The glyph stream draws one 1/8 x 1/8 cell per glyph over a quad 0.3 wide, stepping 0.15: a
// glyph must stay inside the middle half of its cell's width, and clear of the cell's edges so
// filtering does not pull in a neighbour.
TEST(GeneratedImages, GlyphAtlasHasOneGlyphPerCellKeptInsideIt) {
  const Image atlas = LoadImageFile(kImages + "letras2.png");
  ASSERT_GT(atlas.width, 0);
  const int cell = atlas.width / 8;
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 8; ++column) {
      SCOPED_TRACE("cell " + std::to_string(column) + "," + std::to_string(row));
      int left = cell, right = -1, marginAlpha = 0;
      for (int y = 0; y < cell; ++y) {
        for (int x = 0; x < cell; ++x) {
          const int a = atlas.At(column * cell + x, row * cell + y).a;
          if (x < 2 || y < 2 || x >= cell - 2 || y >= cell - 2) marginAlpha = std::max(marginAlpha, a);
          if (a > 32) {
            left = std::min(left, x);
            right = std::max(right, x);
          }
        }
      }
      EXPECT_EQ(marginAlpha, 0);
      ASSERT_GE(right, left) << "empty cell";
      EXPECT_LE(right - left + 1, cell / 2);
    }
  }
}

// Mean absolute difference between two columns (or rows) of one channel.
double ColumnDifference(const Image& image, int x0, int x1) {
  double sum = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int c = 0; c < 3; ++c) sum += std::abs(image.At(x0, y)[c] - image.At(x1, y)[c]);
  }
  return sum / (image.height * 3);
}

double RowDifference(const Image& image, int y0, int y1) {
  double sum = 0;
  for (int x = 0; x < image.width; ++x) {
    for (int c = 0; c < 3; ++c) sum += std::abs(image.At(x, y0)[c] - image.At(x, y1)[c]);
  }
  return sum / (image.width * 3);
}

// A picture repeats seamlessly when its last column continues into its first as smoothly as
// neighbouring columns continue into each other (same for rows).
::testing::AssertionResult Tiles(const Image& image) {
  double columns = 0, rows = 0;
  for (int x = 0; x + 1 < image.width; ++x) columns += ColumnDifference(image, x, x + 1);
  for (int y = 0; y + 1 < image.height; ++y) rows += RowDifference(image, y, y + 1);
  columns /= image.width - 1;
  rows /= image.height - 1;
  const double seamX = ColumnDifference(image, image.width - 1, 0);
  const double seamY = RowDifference(image, image.height - 1, 0);
  if (seamX > columns * 1.5 + 1 || seamY > rows * 1.5 + 1) {
    return ::testing::AssertionFailure() << "seams " << seamX << ", " << seamY << " against neighbours "
                                         << columns << ", " << rows;
  }
  return ::testing::AssertionSuccess();
}

TEST(GeneratedImages, RepeatingPicturesTileSeamlessly) {
  // the honeycomb floor repeats 8 times each way; clouds and veins may be scrolled by shaders
  for (const char* name : {"panal.png", "panalnormal.png", "clouds.jpg", "veins3.png"}) {
    SCOPED_TRACE(name);
    const Image image = LoadImageFile(kImages + name);
    ASSERT_GT(image.width, 0);
    EXPECT_TRUE(Tiles(image));
  }
  // the check itself notices a seam: a horizontal ramp does not repeat
  Image ramp(64, 64, Pixel{255, 255, 255, 255});
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) ramp.rgba[(size_t(y) * 64 + x) * 4] = uint8_t(x * 4);
  }
  EXPECT_FALSE(Tiles(ramp));
}

TEST(GeneratedImages, HoneycombNormalsAreUnitLengthAndTiltAtTheWalls) {
  const Image normals = LoadImageFile(kImages + "panalnormal.png");
  ASSERT_GT(normals.width, 0);
  double worst = 0, tilt = 0;
  int facingDown = 0;
  for (int y = 0; y < normals.height; ++y) {
    for (int x = 0; x < normals.width; ++x) {
      const Pixel p = normals.At(x, y);
      const double nx = p[0] / 127.5 - 1, ny = p[1] / 127.5 - 1, nz = p[2] / 127.5 - 1;
      worst = std::max(worst, std::fabs(std::sqrt(nx * nx + ny * ny + nz * nz) - 1));
      if (nz <= 0) ++facingDown;
      tilt += std::sqrt(nx * nx + ny * ny);
    }
  }
  EXPECT_LT(worst, 0.02);  // 8-bit components are within 1/255 each
  EXPECT_EQ(facingDown, 0);
  EXPECT_GT(tilt / (normals.width * normals.height), 0.05) << "a flat normal map shows no relief";
}

// The streaks read row t = 0 along s, dark at the far end (s = 0) to bright at the camera.
TEST(GeneratedImages, StreakGradientRunsDarkToBrightAlongEveryRow) {
  const Image streak = LoadImageFile(kImages + "rayo.jpg");
  ASSERT_GT(streak.width, 0);
  for (int y : {0, streak.height - 1}) {  // repeat wrapping mixes the first and last rows at t = 0
    EXPECT_LT(streak.At(0, y).Brightest(), 16);
    EXPECT_GT(streak.At(streak.width - 1, y).Brightest(), 230);
    EXPECT_LT(streak.At(streak.width / 4, y).Brightest(), streak.At(3 * streak.width / 4, y).Brightest());
  }
}

// Scrolled by up to 0.4 with clamping to a black border: bright in the middle, black at every edge.
TEST(GeneratedImages, FlareIsBrightInTheMiddleAndBlackAtTheEdges) {
  const Image flare = LoadImageFile(kImages + "flare.jpg");
  ASSERT_GT(flare.width, 0);
  EXPECT_GT(flare.At(flare.width / 2, flare.height / 2).Brightest(), 240);
  int edge = 0;
  for (int x = 0; x < flare.width; ++x) edge = std::max({edge, flare.At(x, 0).Brightest(), flare.At(x, flare.height - 1).Brightest()});
  for (int y = 0; y < flare.height; ++y) edge = std::max({edge, flare.At(0, y).Brightest(), flare.At(flare.width - 1, y).Brightest()});
  EXPECT_LE(edge, 8);
}

// Each tetrahedron face maps texture corners (0, 1), (0, 0), (1, 0): its edges are the lines
// s = 0, t = 0 and s + t = 1, which the texture marks brighter than the face's inside. Read in
// the GL's row order this also pins down the Targa rows: flipped, the diagonal would be s = t.
TEST(GeneratedImages, TetraTextureOutlinesTheFaceTriangle) {
  const Image tetra = LoadImageFile(kImages + "tetra.tga");
  ASSERT_GT(tetra.width, 0);
  const int n = tetra.width;
  auto mean = [&](auto&& texel) {
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += texel(i);
    return sum / n;
  };
  const double inside = mean([&](int i) { return tetra.At(n / 4 + i / 8, n / 4 + (i % 8)).Brightest(); });
  const double bottomEdge = mean([&](int i) { return tetra.At(i, 0).Brightest(); });
  const double leftEdge = mean([&](int i) { return tetra.At(0, i).Brightest(); });
  const double antiDiagonal = mean([&](int i) { return tetra.At(i, n - 1 - i).Brightest(); });
  const double diagonal = mean([&](int i) { return tetra.At(i, i).Brightest(); });
  EXPECT_GT(bottomEdge, inside + 40);
  EXPECT_GT(leftEdge, inside + 40);
  EXPECT_GT(antiDiagonal, inside + 40);
  EXPECT_GT(antiDiagonal, diagonal + 40);
}

// --- The credits roll ---
// The roll looks from 1 unit at a square of side 3.6 turned by 90 degrees about the view axis
// and moved 0.5 to the left, through a 65-degree field of view at aspect 1.77; the square's
// texture window starts at s = 0.14 and t = 0.38 + scroll (scroll 0 to -0.6). At 90 degrees a
// view point (X, Y) shows s = 0.14 + (Y + 1.8) / 3.6 and t = 0.38 + scroll + (1.3 - X) / 3.6.
struct RollView {
  double halfHeight = std::tan(32.5 * 3.14159265358979 / 180);
  double halfWidth = halfHeight * 1.77;
  double SAt(double y) const { return 0.14 + (y + 1.8) / 3.6; }          // y from -halfHeight up
  double TAt(double x, double scroll) const { return 0.38 + scroll + (1.3 - x) / 3.6; }
};

TEST(GeneratedImages, CreditsTextLiesWhereTheRollShowsItAndClearOfTheGroupLogo) {
  const Image credits = LoadImageFile(kImages + "creditos.jpg");
  const Image logo = LoadImageFile(kImages + "vesperine.png");
  ASSERT_TRUE(credits.width > 0 && logo.width > 0);
  const RollView view;
  const int n = credits.width;

  // band rows that the group logo covers (it stays on screen through the roll, row 0 at the top)
  int logoTop = logo.height, logoBottom = -1;
  for (int y = 0; y < logo.height; ++y) {
    for (int x = 0; x < logo.width; ++x) {
      if (logo.At(x, y).a > 8) {
        logoTop = std::min(logoTop, y);
        logoBottom = std::max(logoBottom, y);
        break;
      }
    }
  }
  ASSERT_GE(logoBottom, logoTop);
  // a band row fraction f from the top is view y = halfHeight (1 - 2f)
  auto sOfBandRow = [&](double f) { return view.SAt(view.halfHeight * (1 - 2 * f)); };
  const double logoSHigh = sOfBandRow(double(logoTop) / logo.height);
  const double logoSLow = sOfBandRow(double(logoBottom + 1) / logo.height);

  const double sTop = view.SAt(view.halfHeight), sBottom = view.SAt(-view.halfHeight);
  const double firstScreenT0 = view.TAt(view.halfWidth, 0), firstScreenT1 = view.TAt(-view.halfWidth, 0);
  int outside = 0, underLogo = 0, onFirstScreen = 0, text = 0;
  for (int row = 0; row < n; ++row) {
    const double t = (row + 0.5) / n;
    for (int col = 0; col < n; ++col) {
      if (credits.At(col, row).Brightest() < 96) continue;
      ++text;
      const double s = (col + 0.5) / n;
      if (s < sBottom || s > sTop) ++outside;
      if (s > logoSLow && s < logoSHigh) ++underLogo;
      if (s >= sBottom && s <= sTop && t >= firstScreenT0 && t <= firstScreenT1) ++onFirstScreen;
    }
  }
  EXPECT_GT(text, 10000);
  EXPECT_EQ(outside, 0) << "text the roll never shows";
  EXPECT_EQ(underLogo, 0) << "text passing under the group logo";
  EXPECT_GT(onFirstScreen, text / 10) << "the still frame before the scroll should show the title";
  // black around the text: the border texels blend with the clamp's black border anyway
  double border = 0;
  for (int i = 0; i < n; ++i) border += credits.At(i, 0).Brightest() + credits.At(0, i).Brightest() + credits.At(i, n - 1).Brightest() + credits.At(n - 1, i).Brightest();
  EXPECT_LT(border / (4 * n), 2);
}

TEST(GeneratedImages, DialogPictureAndIconHaveTheirSizes) {
  const std::string dir = std::string(DEMO_BINARY_DIR) + "/generated/";
  const Image picture = LoadImageFile(dir + "dialog_picture.png");
  const Image icon = LoadImageFile(dir + "dialog_icon.png");
  ASSERT_TRUE(picture.width > 0 && icon.width > 0);
  EXPECT_EQ(picture.width, 182);
  EXPECT_EQ(picture.height, 175);
  EXPECT_EQ(icon.width, 32);
  EXPECT_EQ(icon.height, 32);
  EXPECT_EQ(icon.At(0, 0).a + icon.At(31, 0).a + icon.At(0, 31).a + icon.At(31, 31).a, 0);  // rounded corners
}

}  // namespace
