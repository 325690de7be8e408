#include "scenes/tree/tree_scene.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/demo_clock.h"
#include "core/launch_settings.h"
#include "geometry/random.h"
#include "gl/draw_state.h"
#include "gl/matrices.h"
#include "gl/pass_helpers.h"
#include "gl/programs.h"
#include "gl/render_target.h"
#include "gl/screen_quad.h"
#include "gl/texture_bind.h"
#include "gl/vertex_stream.h"
#include "postprocess/postprocess.h"
#include "resources/config_manager.h"
#include "resources/shader_manager.h"
#include "resources/texture_manager.h"
#include "scenes/scene_windows.h"
#include "scenes/state_dump.h"
#include "scenes/tree/lsystem.h"

namespace {

constexpr float kGlyphColour[4] = {0.86f, 0.36f, 0.1f, 1.0f};

// The two distortion hits of the music, held for about 100 ms each.
bool OnDistortionHit(uint32_t t) {
  return Within(SceneHits::kTreeDistortion1, t) || Within(SceneHits::kTreeDistortion2, t);
}

}  // namespace

// --- Start-up ---

int TreeScene::Init() {
  camera.fov = 60.0f;
  camera.aspect = aspectRatio;
  camera.nearPlane = 0.1f;
  camera.farPlane = 100.0f;

  rules[0] = "FF[-2]3[+3]";
  rules[1] = "FF++F-F-F[FFF3][+3]-F-F3";
  rules[2] = "FF-F+F+F[2][-2]+F+F2";

  tvProgram = ShaderManager::Get("tv");
  tunnelProgram = ShaderManager::Get("tunnel");
  distProgram = ShaderManager::Get("dist");
  cueEvent = System::GetEvent("Font1");
  fadeInEvent = System::GetEvent("TreeIFade");
  logoEvent = System::GetEvent("TreeFFade");
  // the GL objects the frames draw with, made here so that a frame makes none
  cubeIndices.Make();
  const int width = TargetWidth(TargetSize::kFull), height = TargetHeight(TargetSize::kFull);
  if (levelProbe.id == 0 || levelProbe.width != width || levelProbe.height != height) {
    levelProbe = MakeLevelProbe(width, height);
  }
  Reset();
  return 1;
}

void TreeScene::Reset() {
  // no glyph typed yet: the cells of an earlier play are gone too; the first step comes more
  // than 17 ms after the clock's start
  state() = TreeState();
}

// --- Simulation ---

void TreeScene::Update() {
  const uint32_t t = currentTime;
  // the steps of a 60 fps play that lets a frame step only 17 ms after the last: 30 a second
  for (int steps = simulationSteps.Advance(t); steps > 0; --steps) {
    sway = std::sin(float((double(t) + 3000.0) * 0.0005));

    // a glyph is committed every second step
    glyphTimer += 50;
    if (glyphTimer >= 100) {
      glyphTimer = 0;
      glyphColumn[glyphCount] = RuntimeRand() % 8;
      glyphRow[glyphCount] = RuntimeRand() % 8;
      if (RuntimeRand() % 12 == 1) glyphLineBreak[glyphCount] = 1;
      glyphCount += 1;
      if (glyphCount > kGlyphSlots - 1) {
        // the text starts over somewhere else, with no line breaks
        glyphCount = 0;
        for (int& flag : glyphLineBreak) flag = 0;
        const float r1 = RandomFloat();
        const float r2 = RandomFloat();
        textOriginX = 10.0f * r1;
        textOriginY = 6.0f * r2;
      }
    }
    distortion -= 0.5f;
  }
  lastStepTime = simulationSteps.LastStep();

  if (OnDistortionHit(t)) distortion = 30.0f;
  if (distortion < 0.0f) distortion = 0.0f;
  branchAngle = sway * 7.5f + 22.5f;

  // the cursor glyph flickers: a new cell for every frame of a 60 fps play, at any frame rate
  for (int steps = cursorSteps.Advance(t); steps > 0; --steps) {
    cursorColumn = RuntimeRand() % 8;
    cursorRow = RuntimeRand() % 8;
  }

  // the camera cue: the frame after the first one it runs in sees the tree from the second
  // camera place, and every frame after that
  if (cueRan) cameraTurned = 1;
  const float cue = EventProgress(cueEvent, int32_t(t));
  if (cue > 0.0f && cue < 1.0f) cueRan = 1;
}

// --- Drawing ---

namespace {

// What a framebuffer of 8 bits a channel adds for `c` under (one, one) blending, twice: the
// colour rounded to the nearest eighth-bit level, doubled. Drawn once, it adds exactly what `c`
// drawn twice adds, saturation included.
Colour Twice(const float c[4]) {
  auto twice = [](float v) { return 2.0f * std::round(v * 255.0f) / 255.0f; };
  return {twice(c[0]), twice(c[1]), twice(c[2]), twice(c[3])};
}

}  // namespace

// Additive blending with (one, one) adds the same amount whatever the order, even where it
// saturates, so all faces, then all outlines and lines give the picture of the walk that draws
// them segment by segment. The first-written drawing adds every cube's light twice over: each
// pixel of a cube lies on a face towards the eye and on one away from it, and each edge is
// outlined by both faces it bounds. So a cube wholly in front of the near plane draws only its
// faces towards the eye, and every edge draws once, in the colour that adds twice the light; a
// cube the near plane cuts open draws all its faces in the tree's colour.
void TreeScene::DrawTreeStreams() {
  BuildTreeGeometry(rules, 2, branchAngle, &treeGeometry);
  const int segments = treeGeometry.segments;
  if (segments == 0) return;
  const float* points = treeGeometry.points.data();
  const Matrix4 mvp = Projection() * ModelView();

  // the cubes: closed ones (every corner in front of the near plane) and cut ones, as stretches of
  // the faces of every segment in order
  if (segments > cubeSegments) {
    std::vector<uint32_t> faces;
    for (int s = 0; s < segments; ++s) AppendTreeCubeTriangles(s, &faces);
    cubeIndices.Fill(faces);
    cubeSegments = segments;
  }
  const int perCube = cubeIndices.Count() / cubeSegments;
  closedCubes.clear();
  cutCubes.clear();
  bool lastClosed = false;
  for (int s = 0; s < segments; ++s) {
    const float* corner = points + size_t(s) * TreeGeometry::kPointsPerSegment * 3;
    bool closed = true;
    for (int k = 0; k < 8 && closed; ++k) {
      const float* p = corner + k * 3;
      const float z = mvp.m[2] * p[0] + mvp.m[6] * p[1] + mvp.m[10] * p[2] + mvp.m[14];
      const float w = mvp.m[3] * p[0] + mvp.m[7] * p[1] + mvp.m[11] * p[2] + mvp.m[15];
      closed = z + w > 0.0f;
    }
    std::vector<IndexRange>& ranges = closed ? closedCubes : cutCubes;
    if (s > 0 && closed == lastClosed) {
      ranges.back().count += perCube;
    } else {
      ranges.push_back({s * perCube, perCube});
    }
    lastClosed = closed;
  }
  treeCorners.positions = treeGeometry.points;
  SetDrawState(kBlendAdd | kCullFace);
  const Colour twice = Twice(kTreeColour);
  SetColour(twice.r, twice.g, twice.b, twice.a);
  DrawTriangles(FlatProgram(), treeCorners, cubeIndices, closedCubes);
  if (!cutCubes.empty()) {
    SetDrawState(kBlendAdd);
    SetColour(kTreeColour[0], kTreeColour[1], kTreeColour[2], kTreeColour[3]);
    DrawTriangles(FlatProgram(), treeCorners, cubeIndices, cutCubes);
  }

  // the cubes' edges once in the doubled colour, then the segments' lines: one pixel wide, smoothed
  edgeLines.Clear();
  segmentLines.Clear();
  for (int s = 0; s < segments; ++s) {
    const float* segment = points + size_t(s) * TreeGeometry::kPointsPerSegment * 3;
    for (int line = 0; line <= kTreeEdges; ++line) {
      const float* a = segment + kTreeLineEnds[line][0] * 3;
      const float* b = segment + kTreeLineEnds[line][1] * 3;
      (line < kTreeEdges ? edgeLines : segmentLines).Add(Float3{a[0], a[1], a[2]}, Float3{b[0], b[1], b[2]});
    }
  }
  SetDrawState(kBlendAdd);
  SetColour(twice.r, twice.g, twice.b, twice.a);
  DrawLines(LineProgram(), edgeLines, 1.0f);
  SetColour(kTreeColour[0], kTreeColour[1], kTreeColour[2], kTreeColour[3]);
  DrawLines(LineProgram(), segmentLines, 1.0f);
}

void TreeScene::DrawTree() {
  ClearTarget();
  LoadPerspective(camera, 60.0f);
  Matrix4 view = Matrix4::Identity();
  if (cameraTurned == 0) {
    view.LookAt({2, 3, 18}, {2, 3, 0}, {0, 1, 0});
  } else {
    view.LookAt({2, 3, 0}, {2, 3, 1}, {0, 1, 0});
  }
  SetModelView(view);

  // overlapping segments add up: the dense parts of the tree glow brighter
  SetDrawState(kBlendAdd);
  SetColour(kTreeColour[0], kTreeColour[1], kTreeColour[2], kTreeColour[3]);
  if (renderOptions.reference) {
    DrawTreeReference();
  } else {
    DrawTreeStreams();
  }
}

void TreeScene::DrawLetters() {
  SetOrtho2D(16.0f, 9.0f);
  SetDrawState(kBlendAlphaAdd | kNoDepthWrite);
  SetColour(kGlyphColour[0], kGlyphColour[1], kGlyphColour[2], kGlyphColour[3]);
  BindImage(0, "letras2.png");

  GlyphPlace places[kGlyphSlots];
  const int count = LayOutGlyphs(places);
  glyphs.Clear();
  for (int i = 0; i < count; ++i) {
    const float x = places[i].x;
    const float y = places[i].y;
    int column, row;
    if (i < glyphCount) {
      column = glyphColumn[i];
      row = glyphRow[i];
    } else {
      column = cursorColumn;
      row = cursorRow;
    }
    const float s = column * 0.125f;
    const float u = row * 0.125f;
    glyphs.Add(x, y, 0.0f, s, u);
    glyphs.Add(x + 0.3f, y, 0.0f, s + 0.125f, u);
    glyphs.Add(x + 0.3f, y + 0.2f, 0.0f, s + 0.125f, u + 0.125f);
    glyphs.Add(x, y + 0.2f, 0.0f, s, u + 0.125f);
  }
  DrawQuads(TexturedProgram(), glyphs);
}

int TreeScene::LayOutGlyphs(GlyphPlace places[kGlyphSlots]) const {
  float x = textOriginX;
  float y = textOriginY;
  for (int i = 0; i <= glyphCount; ++i) {
    if (glyphLineBreak[i]) {
      y += 0.2f;
      x = textOriginX;
    }
    places[i] = {x, y};
    x += 0.15f;  // glyphs are 0.3 wide and overlap by half
  }
  return glyphCount + 1;
}

void TreeScene::DrawClouds() {
  SetOrtho2D(16.0f, 9.0f);
  BindImage(0, "clouds.jpg");
  // without its program, the cloud image in the current colour
  const ShaderProgram* program = ShaderManager::Usable(tunnelProgram) ? tunnelProgram : TexturedProgram();
  ShaderManager::Use(program);
  ShaderManager::SetUniform1f(program, "time", currentTime * 0.001f);
  if (clouds.Count() == 0) {
    clouds.Add(0, 0, 0, 0, 0);
    clouds.Add(16, 0, 0, 1, 0);
    clouds.Add(16, 9, 0, 1, 1);
    clouds.Add(0, 9, 0, 0, 1);
  }
  DrawQuads(program, clouds);
}

// --- Frame ---

void TreeScene::Render() {
  // 1. whole window
  ClearWholeWindow();

  // 2. the tree, added up as light (DrawTree sets its state)
  BindTarget(Targets::kFullScreen);
  DrawTree();
  UnbindTarget();

  // 3. the distortion pulse into a cleared target, in the tree's additive blending (onto black it
  //    is a copy). Without its program the pass is a plain textured copy, in white so the tree
  //    keeps its light.
  BindTarget(Targets::kFullScreen3);
  ClearTarget();
  SetDrawState(kBlendAdd);
  SetColour(1.0f, 1.0f, 1.0f, 1.0f);
  const ShaderProgram* distortion = ShaderManager::Usable(distProgram) ? distProgram : TexturedProgram();
  ShaderManager::Use(distortion);
  ShaderManager::SetUniform1f(distortion, "time", this->distortion);
  ShaderManager::SetUniform2f(distortion, "resolution", float(launchSettings.width),
                              float(launchSettings.letterboxHeight));
  // the tears reach past the picture's edges, where it fades as into a black border; where the
  // ripple squeezes the picture, the GL's reading would fall to its never drawn smaller levels,
  // and the probe on unit 1 says where (black rings and seams)
  BindTexture(0, Targets::kFullScreen, Filter::kLinear, Wrap::kBorder);
  BindTexture(1, &levelProbe, Filter::kMipmapNearest, Wrap::kEdge);
  ShaderManager::SetSamplers(distortion);
  DrawScreenQuad(distortion, false, true);
  UnbindTarget();

  // 4. glow
  const int passes = ConfigManager::GetInt("BlurPasses");
  const float power = ConfigManager::GetFloat("BlurPower");
  const RenderTarget glow = PostProcess::Blur(Targets::kFullScreen3, passes, 0.015f, 0.015f, power);

  // 5. tree plus glow
  BindTarget(Targets::kFullScreen2);
  ClearTarget();
  PostProcess::Combine(Targets::kFullScreen3, glow, 0.5f);

  // 6. the camera cue is taken by Update: it turns the camera from the next frame on

  // 7. the glyph stream over the tree (DrawLetters sets its state)
  DrawLetters();
  UnbindTarget();

  // 8..9. back buffer, letterbox band
  BeginBand();

  // 10..11. the clouds, added, in the colour of the glyphs
  SetDrawState(kBlendAdd);
  SetColour(kGlyphColour[0], kGlyphColour[1], kGlyphColour[2], kGlyphColour[3]);
  DrawClouds();

  // 12. the picture through the tv filter, added onto the clouds
  DrawThroughTv(tvProgram, Targets::kFullScreen2, float(currentTime), 1.0f, kBlendAdd);

  // 13. fade in from black. A cover of 0 leaves every pixel as it is, so once the fade is over it
  //     is not drawn (unless overlays are drawn whole).
  const float cover = 1.0f - EventProgress(fadeInEvent, int32_t(currentTime));
  if (cover > 0.0f || !renderOptions.trimOverlays) DrawFade(cover);

  // 14. the logo, as opaque as its event has run
  const float logo = EventProgress(logoEvent, int32_t(currentTime));
  if (logo > 0.0f || !renderOptions.trimOverlays) {
    SetDrawState(kBlendAlpha);
    SetColour(1.0f, 1.0f, 1.0f, logo);
    BindImage(0, "logo.png");
    DrawScreenQuad(TexturedProgram(), false, false);
  }
}
