// assetgen: draws every picture the demo loads, the jellyfish mesh, the launch dialog's
// picture and icon (as PNG files and as C++ arrays to build into the program), and a contact
// sheet for review. Same bytes on every run.
#include <IL/il.h>
#include <malloc.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "art.h"
#include "contact_sheet.h"
#include "credits_roll.h"
#include "jellyfish_mesh.h"

namespace {

// Prints the usage text to stdout. main calls it whenever parsing fails, including for --help, and
// ASSETGEN_FONT_DIR is spliced in by string-literal concatenation, so it must be defined as a
// string literal.
void PrintHelp() {
  std::puts(
      "usage: assetgen --data <dir> [--dialog <dir>] [--sheet <file.png>]\n"
      "\n"
      "--data    writes <dir>/images/ (the 23 pictures the scenes bind), <dir>/ico.q3d\n"
      "          (the jellyfish body mesh) and <dir>/maker/overlay_font.png (the maker's\n"
      "          overlay font)\n"
      "--dialog  writes dialog_picture.png (182 x 175), dialog_icon.png (32 x 32) and\n"
      "          dialog_art.cpp, which holds both as PNG bytes for the launch dialog\n"
      "--sheet   writes a contact sheet of everything above for review\n"
      "\n"
      "Fonts come from " ASSETGEN_FONT_DIR " (Debian package fonts-jura).");
}

// An empty string means the output was not asked for; only dataDir is required.
struct Options {
  std::string dataDir, dialogDir, sheetPath;
};

// Every option takes a value. The function returns false for --help or -h, for an unknown flag,
// for a flag with nothing after it, or when --data is missing. A repeated flag keeps its last
// value. For example, "assetgen --data out --sheet" stops at i = 3 because no value follows.
bool ParseArguments(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") return false;
    // This check comes before argv[++i], so the value is never read past the end of argv.
    if (i + 1 >= argc) return false;
    if (arg == "--data") options->dataDir = argv[++i];
    else if (arg == "--dialog") options->dialogDir = argv[++i];
    else if (arg == "--sheet") options->sheetPath = argv[++i];
    else return false;
  }
  return !options->dataDir.empty();
}

// All four weights must open. If any fails, the ones that did open stay in fonts, but main exits
// with 1 anyway.
bool OpenFonts(Fonts* fonts) {
  const std::string dir = ASSETGEN_FONT_DIR;
  fonts->light = Font::Open(dir + "/Jura-Light.otf");
  fonts->regular = Font::Open(dir + "/Jura-Regular.otf");
  fonts->medium = Font::Open(dir + "/Jura-Medium.otf");
  fonts->semibold = Font::Open(dir + "/Jura-SemiBold.otf");
  if (fonts->light && fonts->regular && fonts->medium && fonts->semibold) return true;
  std::fprintf(stderr, "assetgen: cannot open the Jura fonts in %s (install fonts-jura)\n", dir.c_str());
  return false;
}

// Opening with trunc replaces any older, longer file. The stream state covers both the open and
// the write, so either failing gives false.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

// Reads the whole file. A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Emits a C++ array definition, 16 bytes per line, each byte as 0x.. followed by a comma. For
// example, 20 bytes give one line of 16 and one of 4.
void AppendArray(std::string* out, const char* name, const std::vector<uint8_t>& bytes) {
  *out += "const unsigned char ";
  *out += name;
  *out += "[] = {";
  for (size_t i = 0; i < bytes.size(); ++i) {
    char hex[16];
    // The longest piece is the newline, four spaces and "0xff,", which is 10 characters plus the
    // terminator, well inside 16.
    std::snprintf(hex, sizeof hex, "%s0x%02x,", i % 16 == 0 ? "\n    " : " ", bytes[i]);
    *out += hex;
  }
  *out += "\n};\n";
}

// The generated accessors return the array and its sizeof, so the byte count stays right however
// large the PNGs are. Both arrays stay private to that file's anonymous namespace.
bool WriteDialogSource(const std::string& path, const std::vector<uint8_t>& picture, const std::vector<uint8_t>& icon) {
  std::string source =
      "// Written by tools/assetgen: the launch dialog's picture and icon as PNG bytes.\n"
      "#include \"core/dialog_art.h\"\n\nnamespace {\n";
  AppendArray(&source, "kPicture", picture);
  AppendArray(&source, "kIcon", icon);
  source +=
      "}  // namespace\n\n"
      "EmbeddedImage DialogPictureImage() { return {kPicture, sizeof kPicture}; }\n"
      "EmbeddedImage DialogIconImage() { return {kIcon, sizeof kIcon}; }\n";
  return WriteBytes(path, std::vector<uint8_t>(source.begin(), source.end()));
}

// How each picture is composited in its scene, for the contact sheet. The octopus ball carries
// premultiplied colour: over black it shows what it adds to an empty target.
Backdrop BackdropFor(const std::string& name) {
  // These are drawn additively in their scenes, so black shows exactly what they add.
  for (const char* additive : {"square.png", "flare_lila.png", "smoke1.png", "smoke2.png", "smoke3.png", "smoke4.png",
                               "ball_e.png"}) {
    if (name == additive) return Backdrop::kBlack;
  }
  // These are alpha-blended, so a checker shows where they are transparent.
  for (const char* blended : {"hexa.png", "hexa2.png", "round.png", "round2.png", "letras2.png",
                              "logo.png", "vesperine.png"}) {
    if (name == blended) return Backdrop::kChecker;
  }
  // Any other name is tiled as it is.
  return Backdrop::kNone;
}

// Band pictures drawn over the whole 16:9 band; space.jpg with row 0 at the bottom.
float DisplayAspectFor(const std::string& name) {
  // These fill the 16:9 band, so the sheet stretches them to the band's aspect as the scene does.
  // Any other name gets 0, the same value main gives the tiles it adds itself.
  for (const char* band : {"logo.png", "vesperine.png", "flare.jpg", "space.jpg", "clouds.jpg"}) {
    if (name == band) return kBandAspect;
  }
  return 0;
}

// The frame is taken by value and returned, so the caller's canvas is left unchanged. The logo is
// sampled at pixel centres in 0..1 coordinates, so it stretches to fit any frame size. Its alpha
// weights a mix towards its colour at alpha 1.
Canvas OverlayLogo(Canvas frame, const Canvas& logo) {
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const Rgba l = logo.Sample((x + 0.5f) / frame.width, (y + 0.5f) / frame.height);
      frame.at(x, y) = Mix(frame.at(x, y), Rgba{l.r, l.g, l.b, 1}, l.a);
    }
  }
  return frame;
}

}  // namespace

// Steps run in a fixed order: options, fonts, recipe pictures, overlay font, mesh, dialog art,
// contact sheet. The sheet needs tiles from every earlier step. Any failure returns 1 at once.
int main(int argc, char** argv) {
  Options options;
  if (!ParseArguments(argc, argv, &options)) {
    PrintHelp();
    // Exits with 0 only when the first argument asks for help, and 2 otherwise. For example,
    // "--data out --help" prints the help but returns 2.
    return argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) ? 0 : 2;
  }
  const auto start = std::chrono::steady_clock::now();
  // The pictures are large float buffers made and dropped one after another: keeping freed
  // memory in the heap for the next one spares the page faults of fresh mappings, which
  // otherwise cost as much as the drawing.
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  // With both thresholds at 1 GiB, smaller blocks come from the heap rather than fresh mappings,
  // and freed memory is not handed back until 1 GiB sits free at the top.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  // DevIL must be initialised before any SaveCanvas or LoadCanvas call.
  ilInit();
  Fonts fonts;
  if (!OpenFonts(&fonts)) return 1;

  // --- Pictures ---
  const std::string imageDir = options.dataDir + "/images";
  // This overload throws if the directory cannot be made.
  std::filesystem::create_directories(imageDir);
  std::vector<SheetTile> tiles;
  const std::vector<ImageRecipe>& recipes = ImageRecipes();
  for (size_t i = 0; i < recipes.size(); ++i) {
    const ImageRecipe& recipe = recipes[i];
    const std::clock_t began = std::clock();
    const Canvas canvas = recipe.make(recipe.width, recipe.height, fonts);
    SaveOptions save;
    save.channels = recipe.channels;
    save.ditherAmount = recipe.dither;
    const std::string path = imageDir + "/" + recipe.name;
    Canvas loaded;
    // The picture is written and then read back, so the tile shows the quantised or compressed
    // pixels the demo will load. A failure in either step is reported as a write failure.
    if (!SaveCanvas(canvas, path, save) || !LoadCanvas(path, &loaded)) {
      std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("assetgen: [%2zu/%zu] %-16s %4d x %-4d %.2f s cpu\n", i + 1, recipes.size(), recipe.name,
                recipe.width, recipe.height, double(std::clock() - began) / CLOCKS_PER_SEC);
    std::fflush(stdout);
    // the sheet shows what the demo will load, oriented as its scene shows it
    const std::string name = recipe.name;
    // Only space.jpg is flipped, because it is stored with row 0 at the bottom.
    tiles.push_back({name, name == "space.jpg" ? loaded.FlippedRows() : loaded, BackdropFor(name), DisplayAspectFor(name)});
  }

  // --- The maker's overlay font: beside the images folder, which holds only what scenes bind ---
  {
    // 256 x 256 gives the 16 x 32 cells of the 16 x 8 grid. This tile shows the in-memory canvas,
    // not a reloaded one.
    const Canvas font = MakeOverlayFont(256, 256, fonts);
    const std::string path = options.dataDir + "/maker/overlay_font.png";
    std::filesystem::create_directories(options.dataDir + "/maker");
    if (!SaveCanvas(font, path, SaveOptions{})) {
      std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
      return 1;
    }
    tiles.push_back({"maker/overlay_font.png", font, Backdrop::kChecker, 0});
    std::printf("assetgen: maker/overlay_font.png\n");
  }

  // --- Mesh ---
  const BodyMesh body = BuildJellyfishBody();
  // The check runs before writing, so a mesh with an inward-facing triangle never reaches disk.
  if (!FacesOutward(body)) {
    std::fprintf(stderr, "assetgen: the jellyfish body has a triangle facing inwards\n");
    return 1;
  }
  const std::string meshPath = options.dataDir + "/ico.q3d";
  if (!WriteBytes(meshPath, EncodeQ3d(body))) {
    std::fprintf(stderr, "assetgen: cannot write %s\n", meshPath.c_str());
    return 1;
  }
  std::printf("assetgen: ico.q3d, %zu vertices (tentacles per jellyfish), %zu triangles\n", body.vertices.size(),
              body.triangles.size());

  // --- Launch dialog ---
  if (!options.dialogDir.empty()) {
    std::filesystem::create_directories(options.dialogDir);
    const std::string picturePath = options.dialogDir + "/dialog_picture.png";
    const std::string iconPath = options.dialogDir + "/dialog_icon.png";
    const Canvas picture = MakeDialogPicture(182, 175, fonts);
    const Canvas icon = MakeDialogIcon(32, 32, fonts);
    SaveOptions rgb;
    rgb.channels = 3;
    // Short-circuit order matters here: the source is written only after both PNGs are saved,
    // because it reads their bytes back from disk and so embeds exactly those files. The picture
    // is saved with three channels; the icon keeps the default options.
    if (!SaveCanvas(picture, picturePath, rgb) || !SaveCanvas(icon, iconPath, SaveOptions{}) ||
        !WriteDialogSource(options.dialogDir + "/dialog_art.cpp", ReadBytes(picturePath), ReadBytes(iconPath))) {
      std::fprintf(stderr, "assetgen: cannot write the dialog art in %s\n", options.dialogDir.c_str());
      return 1;
    }
    tiles.push_back({"dialog picture", picture, Backdrop::kNone, 0});
    tiles.push_back({"dialog icon", icon, Backdrop::kChecker, 0});
    std::printf("assetgen: dialog picture and icon\n");
  }

  // --- Contact sheet ---
  if (!options.sheetPath.empty()) {
    // These pointers go into tiles, so they are all used before the first push_back below can
    // reallocate the vector. They are dereferenced without a check, so ImageRecipes is expected to
    // produce all three names.
    const Canvas* credits = nullptr;
    const Canvas* groupLogo = nullptr;
    const Canvas* glyphs = nullptr;
    for (const SheetTile& tile : tiles) {
      if (tile.label == "creditos.jpg") credits = &tile.picture;
      if (tile.label == "vesperine.png") groupLogo = &tile.picture;
      if (tile.label == "letras2.png") glyphs = &tile.picture;
    }
    const Canvas stream = SketchGlyphStream(*glyphs, 960, 540);
    // The two poses differ only in their last field, giving the frames before the scroll and at
    // its end.
    const Canvas rollStart = OverlayLogo(RenderRollFrame(*credits, RollPose{0, 0, 90, 0}, 640, 360), *groupLogo);
    const Canvas rollEnd = OverlayLogo(RenderRollFrame(*credits, RollPose{0, 0, 90, -0.6f}, 640, 360), *groupLogo);
    tiles.push_back({"glyph stream, 1/3 band (sketch)", stream, Backdrop::kNone, 0});
    tiles.push_back({"roll: before the scroll", rollStart, Backdrop::kNone, 0});
    tiles.push_back({"roll: end of the scroll", rollEnd, Backdrop::kNone, 0});
    tiles.push_back({"ico.q3d (sketch)", SketchJellyfish(body, 400, 400), Backdrop::kNone, 0});
    std::filesystem::path sheet(options.sheetPath);
    // A bare file name has no parent, and the sheet is written to the current directory.
    if (sheet.has_parent_path()) std::filesystem::create_directories(sheet.parent_path());
    SaveOptions rgb;
    rgb.channels = 3;
    if (!SaveCanvas(ComposeContactSheet(tiles, *fonts.regular), options.sheetPath, rgb)) {
      std::fprintf(stderr, "assetgen: cannot write %s\n", options.sheetPath.c_str());
      return 1;
    }
    std::printf("assetgen: contact sheet %s\n", options.sheetPath.c_str());
  }

  // Wall time runs from the steady clock. The CPU figure is std::clock, the process's total CPU
  // time.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("assetgen: %zu pictures and the mesh in %.1f s (%.1f s cpu)\n", recipes.size(), seconds,
              double(std::clock()) / CLOCKS_PER_SEC);
  return 0;
}
