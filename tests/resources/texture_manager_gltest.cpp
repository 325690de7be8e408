#include "resources/texture_manager.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/messages.h"
#include "support/crafted_images.h"
#include "support/gl_harness.h"

namespace {

class TextureManagerTest : public gltest::GlTest {};
using gltest::Pixel;
using testutil::LogLines;

const Pixel kRed{255, 0, 0, 255};
const Pixel kBlue{0, 0, 255, 255};

std::string Line(const char* context, const std::string& subject) {
  return std::string(context) + " - " + subject;
}

GLuint BoundTexture(int unit) {
  GLint active = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  glActiveTexture(GLenum(GL_TEXTURE0 + unit));
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glActiveTexture(GLenum(active));
  return GLuint(bound);
}

GLenum ActiveUnit() {
  GLint active = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  return GLenum(active);
}

void WriteSolid(const std::string& path, int width, int height, Pixel colour) {
  gltest::WritePng(path, width, height, [colour](int, int) { return colour; });
}

TEST_F(TextureManagerTest, ImagesAreStoredUnderTheirFileNamesWithDistinctIds) {
  WriteSolid("data/images/b.png", 8, 8, kBlue);
  WriteSolid("data/images/a.png", 4, 4, kRed);
  std::filesystem::create_directories("data/images/folder.png");  // a folder is not an image: it is named

  EXPECT_TRUE(TextureManager::Load());
  EXPECT_EQ(LogLines(),
            std::vector<std::string>{"Error loading file:  - data/images/folder.png (a folder, not a plain file)"});
  Texture* a = TextureManager::GetTexure("a.png");
  Texture* b = TextureManager::GetTexure("b.png");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a->id, b->id);
  EXPECT_TRUE(glIsTexture(a->id));
  EXPECT_EQ(a->width, 4);
  EXPECT_EQ(b->height, 8);
  EXPECT_EQ(a->pixels, nullptr);  // the upload copy is gone
  EXPECT_EQ(gltest::ReadTexture(a->id).At(1, 1).r, 255);
  EXPECT_EQ(gltest::ReadTexture(b->id).At(1, 1).b, 255);

  // the render targets made afterwards get names of their own
  ASSERT_TRUE(TextureManager::CreateTexture("FBO256", 256, 144));
  const std::set<GLuint> ids{a->id, b->id, TextureManager::GetTexure("FBO256")->id};
  EXPECT_EQ(ids.size(), 3u);

  // names are exact: no folder, case-sensitive
  EXPECT_EQ(TextureManager::GetTexure("A.png"), nullptr);
  EXPECT_EQ(TextureManager::GetTexure("data/images/a.png"), nullptr);
  EXPECT_EQ(TextureManager::GetTexure("folder.png"), nullptr);
}

TEST_F(TextureManagerTest, ImageKeepsItsSizeAndRowOrder) {
  // 300 x 200 is no power of two: the mipmaps are built from a rescaled copy, the record keeps
  // the file's size. The top row of the file is red, the rest blue.
  gltest::WritePng("data/images/odd.png", 300, 200,
                   [](int, int y) { return y == 0 ? kRed : kBlue; });
  TextureManager::Load();
  const Texture* texture = TextureManager::GetTexure("odd.png");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->width, 300);
  EXPECT_EQ(texture->height, 200);

  // DevIL hands the rows over as the file stores them, top row first: t = 0 is the top row
  const gltest::Image level0 = gltest::ReadTexture(texture->id);
  ASSERT_GT(level0.height, 2);
  EXPECT_GT(level0.At(level0.width / 2, 0).r, 100);
  EXPECT_EQ(level0.At(level0.width / 2, level0.height - 1).r, 0);
  EXPECT_EQ(level0.At(level0.width / 2, level0.height - 1).b, 255);
}

// Every level of an image's mipmap chain as gluBuild2DMipmaps builds it from the same picture,
// byte for byte: square, wide and tall pictures down to 1 x 1, a side that is not a power of two,
// and pictures with alpha. The kernel and the octopus sample these levels.
TEST_F(TextureManagerTest, MipmapChainsAreGlusToTheByte) {
  struct Case {
    const char* name;
    int width, height;
  };
  const Case cases[] = {{"square.png", 64, 64}, {"wide.png", 256, 32}, {"tall.png", 2, 16}, {"odd.png", 48, 20},
                        {"dot.png", 1, 1}};
  // noise, so that every rounding of every level shows
  auto noise = [](const Case& c, int x, int y) {
    const unsigned h = unsigned(x * 7919 + y * 104729 + c.width) * 2654435761u;
    return Pixel{uint8_t(h >> 24), uint8_t(h >> 16), uint8_t(h >> 8), uint8_t(h | 1)};
  };
  for (const Case& c : cases) {
    gltest::WritePng("data/images/" + std::string(c.name), c.width, c.height,
                     [&](int x, int y) { return noise(c, x, y); });
  }
  ASSERT_TRUE(TextureManager::Load());
  EXPECT_TRUE(LogLines().empty());

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Texture* texture = TextureManager::GetTexure(c.name);
    ASSERT_NE(texture, nullptr);
    // the same picture through GLU, rows in the file's order as DevIL hands them over
    std::vector<uint8_t> picture;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const Pixel p = noise(c, x, y);
        picture.insert(picture.end(), {p.r, p.g, p.b, p.a});
      }
    }
    GLuint glu = 0;
    glGenTextures(1, &glu);
    glBindTexture(GL_TEXTURE_2D, glu);
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, c.width, c.height, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
    int levels = 0;
    for (int level = 0;; ++level) {
      GLint width = 0, height = 0, expectedWidth = 0, expectedHeight = 0;
      glBindTexture(GL_TEXTURE_2D, glu);
      glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &expectedWidth);
      glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &expectedHeight);
      glBindTexture(GL_TEXTURE_2D, texture->id);
      glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
      glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
      EXPECT_EQ(width, expectedWidth) << "level " << level;
      EXPECT_EQ(height, expectedHeight) << "level " << level;
      if (expectedWidth == 0 || width != expectedWidth || height != expectedHeight) break;
      std::vector<uint8_t> ours(size_t(width) * size_t(height) * 4), theirs(ours.size());
      glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, ours.data());
      glBindTexture(GL_TEXTURE_2D, glu);
      glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, theirs.data());
      EXPECT_TRUE(ours == theirs) << "level " << level << " (" << width << " x " << height << ")";
      ++levels;
    }
    EXPECT_GE(levels, 1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &glu);
  }
}

TEST_F(TextureManagerTest, UnreadableFilesAreLoggedAndLeftOut) {
  WriteSolid("data/images/good.png", 4, 4, kRed);
  testutil::WriteText("data/images/notes.txt", "not an image\n");
  testutil::WriteText("data/images/broken.png", "\x89PNG but nothing after");

  EXPECT_TRUE(TextureManager::Load());
  EXPECT_EQ(LogLines(), (std::vector<std::string>{
                            Line(Messages::kLogImageLoad, "data/images/broken.png"),
                            Line(Messages::kLogImageLoad, "data/images/notes.txt")}));
  EXPECT_NE(TextureManager::GetTexure("good.png"), nullptr);
  EXPECT_EQ(TextureManager::GetTexure("notes.txt"), nullptr);
}

// A header stating a size no texture can hold is refused before the decoder runs (a 65536 x 21846
// PNG overruns the decoder's heap): one line naming the file and its size, and the name then
// takes the missing-texture fallback. The loader's limit is the GL's own.
TEST_F(TextureManagerTest, ImagesTooLargeForATextureAreRefusedUndecoded) {
  GLint maxSide = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
  ASSERT_GT(maxSide, 0);
  WriteSolid("data/images/good.png", 4, 4, kRed);
  testutil::WriteBytes("data/images/bomb.png", testutil::CraftedPng(65536, 21846, 8000000));
  testutil::WriteBytes("data/images/square.png", testutil::CraftedPng(65535, 65535, 100000));
  testutil::WriteBytes("data/images/wide.png", testutil::CraftedPng(uint32_t(maxSide) + 1, 1, 1000));

  EXPECT_TRUE(TextureManager::Load());
  const std::string limit = "; a texture here takes at most " + std::to_string(maxSide) + " a side)";
  EXPECT_EQ(LogLines(), (std::vector<std::string>{
                            Line(Messages::kLogImageTooLarge, "data/images/bomb.png (65536 x 21846" + limit),
                            Line(Messages::kLogImageTooLarge, "data/images/square.png (65535 x 65535" + limit),
                            Line(Messages::kLogImageTooLarge,
                                 "data/images/wide.png (" + std::to_string(maxSide + 1) + " x 1" + limit)}));
  EXPECT_NE(TextureManager::GetTexure("good.png"), nullptr);
  for (const char* name : {"bomb.png", "square.png", "wide.png"}) {
    EXPECT_FALSE(TextureManager::Bind(name, 0)) << name;
  }
}

TEST_F(TextureManagerTest, MissingImagesFolderLoadsNothing) {
  EXPECT_TRUE(TextureManager::Load());
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(TextureManagerTest, BindChoosesTheUnitAndReturnsToUnitZero) {
  WriteSolid("data/images/a.png", 4, 4, kRed);
  WriteSolid("data/images/b.png", 4, 4, kBlue);
  TextureManager::Load();
  const GLuint a = TextureManager::GetTexure("a.png")->id;
  const GLuint b = TextureManager::GetTexure("b.png")->id;

  struct Case {
    int unit;
    int boundUnit;  // where the texture must land
  };
  const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {7, 0}, {-1, 0}, {4, 0}};
  for (const Case& c : cases) {
    for (int unit = 0; unit < 4; ++unit) {  // every unit holds b
      glActiveTexture(GLenum(GL_TEXTURE0 + unit));
      glBindTexture(GL_TEXTURE_2D, b);
    }
    glActiveTexture(GL_TEXTURE2);  // Bind must leave unit 0 active whatever was active before
    EXPECT_TRUE(TextureManager::Bind("a.png", c.unit));
    EXPECT_EQ(ActiveUnit(), GLenum(GL_TEXTURE0)) << "unit " << c.unit;
    for (int unit = 0; unit < 4; ++unit) {
      EXPECT_EQ(BoundTexture(unit), unit == c.boundUnit ? a : b) << "Bind(a, " << c.unit << ")";
    }
  }
}

// A missing texture must not leave the one bound before in its place (a pass would draw that
// picture instead): the unit gets a transparent black texel. Every call is counted; the line is
// written once.
TEST_F(TextureManagerTest, UnknownNamesLogOnceAndBindTransparentBlack) {
  WriteSolid("data/images/a.png", 4, 4, kRed);
  WriteSolid("data/images/b.png", 4, 4, kBlue);
  TextureManager::Load();
  TextureManager::Bind("a.png", 0);
  TextureManager::Bind("b.png", 1);
  TextureManager::Bind("b.png", 2);
  const GLuint a = TextureManager::GetTexure("a.png")->id;
  const GLuint b = TextureManager::GetTexure("b.png")->id;
  ASSERT_TRUE(LogLines().empty());

  glActiveTexture(GL_TEXTURE2);
  EXPECT_FALSE(TextureManager::Bind("missing.png", 0));
  EXPECT_FALSE(TextureManager::Bind("missing.png", 1));
  EXPECT_EQ(ActiveUnit(), GLenum(GL_TEXTURE0));
  const GLuint fallback = BoundTexture(0);
  EXPECT_NE(fallback, a);
  EXPECT_NE(fallback, b);
  EXPECT_EQ(BoundTexture(1), fallback);
  EXPECT_EQ(BoundTexture(2), b);  // other units keep theirs
  const gltest::Image texel = gltest::ReadTexture(fallback);
  ASSERT_EQ(texel.width * texel.height, 1);
  for (int channel = 0; channel < 4; ++channel) EXPECT_EQ(texel.Mean(channel), 0.0) << channel;

  EXPECT_EQ(TextureManager::GetTexure("missing.png"), nullptr);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{Line(Messages::kLogNoBind, "missing.png"),
                                                  Line(Messages::kLogNoTexture, "missing.png")}));
  EXPECT_EQ(LogTimesSeen(Messages::kLogNoBind, "missing.png"), 2);
  EXPECT_EQ(LogTimesSeen(Messages::kLogNoTexture, "missing.png"), 1);
}

TEST_F(TextureManagerTest, CreateTextureMakesAnEmptyTargetOnce) {
  ASSERT_TRUE(TextureManager::CreateTexture("target", 64, 32));
  const Texture* first = TextureManager::GetTexure("target");
  ASSERT_NE(first, nullptr);
  const GLuint id = first->id;
  EXPECT_FALSE(TextureManager::CreateTexture("target", 16, 16));
  const Texture* again = TextureManager::GetTexure("target");
  EXPECT_EQ(again, first);
  EXPECT_EQ(again->id, id);
  EXPECT_EQ(again->width, 64);
  EXPECT_EQ(again->height, 32);

  glBindTexture(GL_TEXTURE_2D, id);
  GLint width = 0, height = 0, format = 0, minFilter = 0, wrap = 0, mipmaps = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, &mipmaps);
  glBindTexture(GL_TEXTURE_2D, 0);
  EXPECT_EQ(width, 64);
  EXPECT_EQ(height, 32);
  EXPECT_EQ(format, GL_RGBA8);
  EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_NEAREST);
  EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);  // every read sets its own at the bind
  EXPECT_EQ(mipmaps, GL_TRUE);
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(TextureManagerTest, ReleaseEmptiesTheTableButKeepsRecords) {
  WriteSolid("data/images/a.png", 4, 4, kRed);
  TextureManager::Load();
  Texture* kept = TextureManager::GetTexure("a.png");
  ASSERT_NE(kept, nullptr);
  TextureManager::Release();
  EXPECT_EQ(TextureManager::GetTexure("a.png"), nullptr);
  EXPECT_EQ(kept->width, 4);  // a pointer handed out before stays readable
  EXPECT_TRUE(glIsTexture(kept->id));
}

}  // namespace
