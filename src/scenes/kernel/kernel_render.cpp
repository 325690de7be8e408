// The kernel's frame: colour image, white silhouette of the rings, its outline blurred into a
// glow, the two combined, then the fish-eye lens with the glow added, copied into the band.
#include <cmath>

#include "core/demo_clock.h"
#include "geometry/matrix4.h"
#include "music/music_system.h"
#include "postprocess/postprocess.h"
#include "resources/config_manager.h"
#include "gl/render_target.h"
#include "resources/shader_manager.h"
#include "resources/texture_manager.h"
#include "scenes/kernel/kernel_scene.h"
#include "gl/matrices.h"
#include "gl/pass_helpers.h"
#include "gl/programs.h"
#include "gl/screen_quad.h"
#include "gl/texture_bind.h"
#include "gl/vertex_stream.h"

namespace {

constexpr int kBoxVertices = 24;
constexpr int kBoxFloats = 8;  // T2F_N3F_V3F
// Each quad goes as two triangles. The top and bottom faces are trapezoids, whose texture mapping
// depends on the diagonal: these are the ones the software GL took for the fixed pipeline's
// box-by-box quads, (0, 1, 2) and (0, 2, 3) for a box wholly in view, (0, 1, 3) and (1, 2, 3)
// for one it had to clip.
constexpr int kQuadSplit[6] = {0, 1, 2, 0, 2, 3};
constexpr int kClippedQuadSplit[6] = {0, 1, 3, 1, 2, 3};
constexpr int kBoxTriangleVertices = 6 * 6;

// Where the ring pass lights the rings from, eye space.
constexpr float kRingLight[4] = {-12.0f, 0.0f, -15.0f, 0.0f};

// The box: x from -1.5 to 1, y from -1 to 1, half-depth 1 at x = 1 tapering to 0.8 at x = -1.5;
// six quads, texture (s, t), normal, position per vertex.
const float kBox[kBoxVertices * kBoxFloats] = {
    0, 0, 0, 0, 1,   -1.5f, -1, 0.8f,
    1, 0, 0, 0, 1,   1, -1, 1,
    1, 1, 0, 0, 1,   1, 1, 1,
    0, 1, 0, 0, 1,   -1.5f, 1, 0.8f,
    1, 0, 0, 0, -1,  -1.5f, -1, -0.8f,
    1, 1, 0, 0, -1,  -1.5f, 1, -0.8f,
    0, 1, 0, 0, -1,  1, 1, -1,
    0, 0, 0, 0, -1,  1, -1, -1,
    0, 1, 0, 1, 0,   -1.5f, 1, -0.8f,
    0, 0, 0, 1, 0,   -1.5f, 1, 0.8f,
    1, 0, 0, 1, 0,   1, 1, 1,
    1, 1, 0, 1, 0,   1, 1, -1,
    1, 1, 0, -1, 0,  -1.5f, -1, -0.8f,
    0, 1, 0, -1, 0,  1, -1, -1,
    0, 0, 0, -1, 0,  1, -1, 1,
    1, 0, 0, -1, 0,  -1.5f, -1, 0.8f,
    1, 0, 1, 0, 0,   1, -1, -1,
    1, 1, 1, 0, 0,   1, 1, -1,
    0, 1, 1, 0, 0,   1, 1, 1,
    0, 0, 1, 0, 0,   1, -1, 1,
    0, 0, -1, 0, 0,  -1.5f, -1, -0.8f,
    1, 0, -1, 0, 0,  -1.5f, -1, 0.8f,
    1, 1, -1, 0, 0,  -1.5f, 1, 0.8f,
    0, 1, -1, 0, 0,  -1.5f, 1, -0.8f,
};

// The lens quad in a 0..1 square, y down: the central 80 % of the source, upright.
void DrawLensQuad(const ShaderProgram* program) {
  static VertexStream quad;
  if (quad.Count() == 0) {
    quad.Add(0.0f, 0.0f, 0.0f, 0.1f, 0.9f);
    quad.Add(1.0f, 0.0f, 0.0f, 0.9f, 0.9f);
    quad.Add(1.0f, 1.0f, 0.0f, 0.9f, 0.1f);
    quad.Add(0.0f, 1.0f, 0.0f, 0.1f, 0.1f);
  }
  DrawQuads(program, quad);
}

// One box as triangles, in its own coordinates: what the reference drawing places box by box.
const VertexStream& BoxTriangles(bool clipped) {
  static VertexStream boxes[2];
  VertexStream& box = boxes[clipped ? 1 : 0];
  if (box.Count() == 0) {
    for (int q = 0; q < 6; ++q) {
      for (int k : clipped ? kClippedQuadSplit : kQuadSplit) {
        const float* v = kBox + (q * 4 + k) * kBoxFloats;
        box.Add(v[5], v[6], v[7], v[0], v[1]);
        box.normals.insert(box.normals.end(), {v[2], v[3], v[4]});
      }
    }
  }
  return box;
}

// The ring camera looks down -z from z = 28 with a 70 degree field of view: true when the point,
// in world space, lies outside the view or in front of the near plane, so the GL clips there.
bool OutsideRingView(const Float3& p, const Camera& camera) {
  const float depth = 28.0f - p.z;  // in front of the eye
  if (depth <= camera.nearPlane) return true;
  const float halfHeight = depth * float(std::tan(35.0 * kPi / 180.0));
  return std::fabs(p.y) > halfHeight || std::fabs(p.x) > halfHeight * camera.aspect;
}

// Whether the view cuts the box the placement puts in the world.
bool BoxClipped(const Matrix4& place, const Camera& camera) {
  for (int v = 0; v < kBoxVertices; ++v) {
    const float* in = kBox + v * kBoxFloats;
    if (OutsideRingView(place.TransformPoint(Float3{in[5], in[6], in[7]}), camera)) return true;
  }
  return false;
}

}  // namespace

// --- Rings ---

// The box at `angle` of a ring grown by `scale`: what the ring pass's matrices make of the swell,
// the ring's tumble and the box's place on the ring.
Placement PlaceBox(const Ring& ring, int angle, float scale, float time) {
  return Placement().Scale(scale).Then(ring.Tumble(time)).Then(ring.Box(angle));
}

void KernelScene::BuildBoxBatch() {
  const float time = float(currentTime);
  const float scale = musicLevel + 1.0f;
  boxes_.Clear();
  const size_t vertices = size_t(kRingCount) * kBoxesPerRing * kBoxTriangleVertices;
  boxes_.positions.reserve(vertices * 3);
  boxes_.normals.reserve(vertices * 3);
  boxes_.texCoords.reserve(vertices * 2);
  for (const Ring& ring : rings) {
    for (int a = 0; a < 360; a += 24) {
      // the normals take the turns alone
      const Placement placement = PlaceBox(ring, a, scale, time);
      const Matrix4 place = placement.Matrix();
      const Matrix4 turn = placement.Turn();
      const bool clipped = BoxClipped(place, camera);
      for (int q = 0; q < 6; ++q) {
        for (int k : clipped ? kClippedQuadSplit : kQuadSplit) {
          const float* in = kBox + (q * 4 + k) * kBoxFloats;
          const Float3 n = turn.TransformVector(Float3{in[2], in[3], in[4]});  // the shader normalises
          const Float3 p = place.TransformPoint(Float3{in[5], in[6], in[7]});
          boxes_.Add(p.x, p.y, p.z, in[0], in[1]);
          boxes_.normals.insert(boxes_.normals.end(), {n.x, n.y, n.z});
        }
      }
    }
  }
}

void KernelScene::DrawRings(bool silhouette) {
  // 2. camera
  LoadPerspective(camera, 70.0f);
  Matrix4 view = Matrix4::Identity();
  view.LookAt({0.0f, 0.0f, 28.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f});
  SetModelView(view);

  // 3..6. solid boxes, nothing blended: plain white for the silhouette, lit and veined otherwise
  //       (veined and unlit without the program). The ring pass lights the rings from its own
  //       place: the swing of `light` never reaches them.
  SetDrawState(kCullFace | kDepthTest);
  SetColour(1.0f, 1.0f, 1.0f, 1.0f);
  const ShaderProgram* program = FlatProgram();
  if (!silhouette) {
    BindImage(0, "veins3.png");
    program = TexturedProgram();
    if (ShaderManager::Usable(kernelProgram)) {
      program = kernelProgram;
      ShaderManager::Use(kernelProgram);
      ShaderManager::SetSamplers(kernelProgram);
      ShaderManager::SetUniform4f(kernelProgram, "light", kRingLight[0], kRingLight[1], kRingLight[2], kRingLight[3]);
      ShaderManager::SetUniform3f(kernelProgram, "color", 0.0f, 0.0f, 1.0f);
      ShaderManager::SetUniform1f(kernelProgram, "time", float(currentTime * 0.0001));
    }
  }

  // 7..8. the boxes, every ring grown by the music
  if (renderOptions.reference) {
    // box by box, each placed by the model-view
    const float scale = musicLevel + 1.0f;
    for (const Ring& ring : rings) {
      for (int a = 0; a < 360; a += 24) {
        const Placement placement = PlaceBox(ring, a, scale, float(currentTime));
        SetModelView(view);
        ApplyPlacement(placement);
        DrawTriangles(program, BoxTriangles(BoxClipped(placement.Matrix(), camera)));
      }
    }
    SetModelView(view);
  } else {
    DrawTriangles(program, boxes_);
  }
}

// --- Colour image ---

void KernelScene::DrawFlares() {
  SetDrawState(kBlendAdd);
  BindImage(0, "flare_lila.png");
  if (renderOptions.reference) {
    const Matrix4 view = ModelView();
    for (const Spark& spark : sparks) {
      SetModelView(view);
      ApplyPlacement(spark.PlaceFlare());
      SetColour(spark.life, spark.life, spark.life, 1.0f);
      DrawUnitQuad(TexturedProgram());
    }
    SetModelView(view);
    return;
  }

  // one batch: the unit quad's corners where each spark's flare goes
  static const float kCorners[4][4] = {  // s, t, x, y
      {0, 0, -0.5f, -0.5f}, {1, 0, 0.5f, -0.5f}, {1, 1, 0.5f, 0.5f}, {0, 1, -0.5f, 0.5f}};
  flares_.Clear();
  for (const Spark& spark : sparks) {
    const Matrix4 place = spark.PlaceFlare().Matrix();
    for (const auto& corner : kCorners) {
      const Float3 p = place.TransformPoint(Float3{corner[2], corner[3], 0.0f});
      flares_.Add(p.x, p.y, p.z, corner[0], corner[1]);
      flares_.colours.insert(flares_.colours.end(), {spark.life, spark.life, spark.life, 1.0f});
    }
  }
  DrawQuads(TexturedProgram(), flares_);
}

void KernelScene::DrawColourPass() {
  // 1. camera
  LoadPerspective(camera, 70.0f);
  Matrix4 view = Matrix4::Identity();
  view.LookAt({0.0f, 0.0f, 25.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f});

  // 2. everything up to the rings adds light and leaves the depth buffer alone
  SetDrawState(kBlendAdd);

  // 3. smoke, swaying slowly around the centre, in blue
  SetColour(0.0f, 0.38f, 1.0f, 1.0f);
  const double t = currentTime * 0.1;
  for (const Smoke& smoke : smokes) {
    BindImage(0, smoke.textureName);
    Matrix4 place = view;
    place.Translate(2.0f * std::sin(float(t * smoke.freqX)), 2.0f * std::sin(float(t * smoke.freqY)), 0.0f);
    place.Scale(5.0f, 5.0f, 5.0f);
    SetModelView(place);
    DrawUnitQuad(TexturedProgram());
  }
  SetModelView(view);

  // 4. spark lines a pixel wide, black at the spark and blue at the tip
  sparkLines_.Clear();
  for (const Spark& spark : sparks) {
    const Float3 tip = spark.position + spark.direction * 14.0f;
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float blue[4] = {0.3f * spark.life, 0.4f * spark.life, 1.0f * spark.life, 1.0f};
    sparkLines_.Add(spark.position, tip, black, blue);
  }
  DrawLines(LineProgram(), sparkLines_, 1.0f);

  // 5. a flare on every tip
  DrawFlares();

  // 6. the rings cover all of it
  DrawRings(false);
}

// --- Frame ---

void KernelScene::Render() {
  // every box at the frame's music level, shared by both ring passes
  if (!renderOptions.reference) BuildBoxBatch();

  // 1. whole window
  ClearWholeWindow();

  // 2. colour image
  BindTarget(Targets::kFullScreen);
  ClearTarget();
  DrawColourPass();
  UnbindTarget();

  // 3. silhouette: the rings alone, white on black
  BindTarget(Targets::kFullScreen3);
  ClearTarget();
  DrawRings(true);
  UnbindTarget();

  // 4. outline of the silhouette, which reads past its edges into black. Without its program
  //    the pass copies the silhouette, whose glow then stands in for the outline's.
  BindTarget(Targets::kFullScreen2);
  ClearTarget();
  SetDrawState(0);
  SetColour(1.0f, 1.0f, 1.0f, 1.0f);
  BindTexture(0, Targets::kFullScreen3, Filter::kMipmapNearest, Wrap::kBorder);
  if (ShaderManager::Usable(edgeProgram)) {
    ShaderManager::Use(edgeProgram);
    ShaderManager::SetUniform1f(edgeProgram, "intensity", 1.0f);
    DrawScreenQuad(edgeProgram, false, true);
  } else {
    DrawScreenQuad(TexturedProgram(), false, true);
  }
  UnbindTarget();

  // 5. the outline's glow
  const int passes = ConfigManager::GetInt("BlurPasses");
  const RenderTarget glow = PostProcess::Blur(Targets::kFullScreen2, passes, 0.003f, 0.003f, 0.95f);

  // 6. colour image with its sharp outline, over what the target held. Without the program: the
  //    colour image alone.
  BindTarget(Targets::kFullScreen3);
  SetDrawState(0);
  SetColour(1.0f, 1.0f, 1.0f, 1.0f);
  BindTexture(0, Targets::kFullScreen, Filter::kMipmapNearest, Wrap::kBorder);
  BindTexture(1, Targets::kFullScreen2, Filter::kMipmapNearest, Wrap::kBorder);
  if (ShaderManager::Usable(combine2Program)) {
    ShaderManager::Use(combine2Program);
    ShaderManager::SetSamplers(combine2Program);
    DrawScreenQuad(combine2Program, false, true);
  } else {
    DrawScreenQuad(TexturedProgram(), false, true);
  }
  UnbindTarget();

  // 7. the lens: the central 80 % enlarged through the fish-eye, then the glow added at 0.7
  //    (without the program: the central part enlarged plainly)
  BindTarget(Targets::kFullScreen2);
  const ShaderProgram* lens = ShaderManager::Usable(feyeProgram) ? feyeProgram : TexturedProgram();
  SetOrtho2D(1.0f, 1.0f);
  SetDrawState(0);
  SetColour(1.0f, 1.0f, 1.0f, 1.0f);
  BindTexture(0, Targets::kFullScreen3, Filter::kMipmapNearest, Wrap::kBorder);
  ShaderManager::Use(lens);
  ShaderManager::SetSamplers(lens);
  DrawLensQuad(lens);
  SetDrawState(kBlendAdd);
  SetColour(0.7f, 0.7f, 0.7f, 1.0f);
  BindTexture(0, glow, Filter::kMipmapNearest, Wrap::kBorder);
  DrawLensQuad(lens);
  UnbindTarget();

  // 8. back buffer, letterbox band
  BeginBand();

  // 9. the picture through the tv filter; its uniforms are set while it is in use
  DrawThroughTv(tvProgram, Targets::kFullScreen2, float(currentTime), 1.0f);
}
