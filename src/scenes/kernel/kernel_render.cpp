// The kernel's frame: colour image, white silhouette of the rings, its outline blurred into a
// glow, the two combined, then the fish-eye lens with the glow added, copied into the band.
#include <GL/glew.h>
#include <GL/glu.h>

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
#include "gl/fixed_pipeline.h"
#include "gl/pass_helpers.h"

namespace {

constexpr int kBoxVertices = 24;
constexpr int kBoxFloats = 8;  // T2F_N3F_V3F
// The batch sends each quad as the two triangles (0, 1, 2) and (0, 2, 3). The top and bottom
// faces are trapezoids, whose texture mapping depends on the diagonal: this is the one the
// software GL takes for the box-by-box quads. A quad it has to clip is split its own way, so the
// few boxes that reach past the edges of the view leave the batch and are drawn one by one.
constexpr int kQuadSplit[6] = {0, 1, 2, 0, 2, 3};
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

// --- Matrices for the batched boxes, column-major as the GL keeps them ---

// Three coordinates of `m` times (v, w): w = 0 for a direction, 1 for a point.
void Transform(const Matrix4& m, const float* v, float w, float* out) {
  const Float3 in{v[0], v[1], v[2]};
  const Float3 r = w == 0.0f ? m.TransformVector(in) : m.TransformPoint(in);
  out[0] = r.x;
  out[1] = r.y;
  out[2] = r.z;
}

void DisableClientArrays() {
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
}

// The lens quad in a 0..1 square, y down: the central 80 % of the source, upright.
void DrawLensQuad() {
  glBegin(GL_QUADS);
  glTexCoord2f(0.1f, 0.9f);
  glVertex2f(0.0f, 0.0f);
  glTexCoord2f(0.9f, 0.9f);
  glVertex2f(1.0f, 0.0f);
  glTexCoord2f(0.9f, 0.1f);
  glVertex2f(1.0f, 1.0f);
  glTexCoord2f(0.1f, 0.1f);
  glVertex2f(0.0f, 1.0f);
  glEnd();
}

}  // namespace

// --- Rings ---

void Ring::Draw(const Ring& ring, float time) {
  FixedApplyPlacement(ring.Tumble(time));
  for (int a = 0; a < 360; a += 24) {
    glPushMatrix();
    FixedApplyPlacement(ring.Box(a));
    glDrawArrays(GL_QUADS, 0, kBoxVertices);
    glPopMatrix();
  }
}

// The box at `angle` of a ring grown by `scale`: what the ring pass's matrix stack makes of the
// swell, the ring's tumble and the box's place on the ring.
Placement PlaceBox(const Ring& ring, int angle, float scale, float time) {
  return Placement().Scale(scale).Then(ring.Tumble(time)).Then(ring.Box(angle));
}

// The ring camera looks down -z from z = 28 with a 70 degree field of view: true when the point,
// in world space, lies outside the view or in front of the near plane, so the GL clips there.
bool OutsideRingView(const float* p, const Camera& camera) {
  const float depth = 28.0f - p[2];  // in front of the eye
  if (depth <= camera.nearPlane) return true;
  const float halfHeight = depth * float(std::tan(35.0 * kPi / 180.0));
  return std::fabs(p[1]) > halfHeight || std::fabs(p[0]) > halfHeight * camera.aspect;
}

void KernelScene::BuildBoxBatch() {
  const float time = float(currentTime);
  const float scale = musicLevel + 1.0f;
  boxBatch_.resize(size_t(kRingCount) * kBoxesPerRing * kBoxTriangleVertices * kBoxFloats);
  nearBoxes_.clear();
  float* out = boxBatch_.data();
  for (int r = 0; r < int(rings.size()); ++r) {
    const Ring& ring = rings[size_t(r)];
    for (int a = 0; a < 360; a += 24) {
      // the normals take the turns alone
      const Placement placement = PlaceBox(ring, a, scale, time);
      const Matrix4 place = placement.Matrix();
      const Matrix4 turn = placement.Turn();
      float box[kBoxVertices * kBoxFloats];
      bool clipped = false;
      for (int v = 0; v < kBoxVertices; ++v) {
        const float* in = kBox + v * kBoxFloats;
        float* o = box + v * kBoxFloats;
        o[0] = in[0];
        o[1] = in[1];
        Transform(turn, in + 2, 0.0f, o + 2);  // the shader normalises: scale needs no undoing
        Transform(place, in + 5, 1.0f, o + 5);
        clipped = clipped || OutsideRingView(o + 5, camera);
      }
      if (clipped) {
        nearBoxes_.push_back({r, a});
        continue;
      }
      for (int q = 0; q < 6; ++q) {
        for (int k : kQuadSplit) {
          const float* o = box + (q * 4 + k) * kBoxFloats;
          for (int f = 0; f < kBoxFloats; ++f) *out++ = o[f];
        }
      }
    }
  }
  boxBatch_.resize(size_t(out - boxBatch_.data()));
}

void KernelScene::DrawRings(bool silhouette) {
  // 2. camera
  FixedLoadPerspective(camera, 70.0f);
  gluLookAt(0, 0, 28, 0, 0, -1, 0, 1, 0);

  // 3..6. solid boxes, nothing blended: plain white for the silhouette, lit and veined otherwise.
  //       The ring pass lights the rings from its own place: the swing of `light` never reaches
  //       them.
  SetDrawState(kCullFace | kDepthTest | (silhouette ? 0 : kTextured));
  TextureManager::Bind("veins3.png", 0);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  if (!silhouette) {
    ShaderManager::Use(kernelProgram);
    ShaderManager::SetSamplers(kernelProgram);
    ShaderManager::SetUniform4f(kernelProgram, "light", kRingLight[0], kRingLight[1], kRingLight[2], kRingLight[3]);
    ShaderManager::SetUniform3f(kernelProgram, "color", 0.0f, 0.0f, 1.0f);
    ShaderManager::SetUniform1f(kernelProgram, "time", float(currentTime * 0.0001));
  }

  // 7..8. the boxes, every ring grown by the music
  if (renderOptions.reference) {
    glInterleavedArrays(GL_T2F_N3F_V3F, 0, kBox);
    const float scale = musicLevel + 1.0f;
    for (const Ring& ring : rings) {
      glPushMatrix();
      glScalef(scale, scale, scale);
      Ring::Draw(ring, float(currentTime));
      glPopMatrix();
    }
  } else {
    glInterleavedArrays(GL_T2F_N3F_V3F, 0, boxBatch_.data());
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(boxBatch_.size() / kBoxFloats));
    glInterleavedArrays(GL_T2F_N3F_V3F, 0, kBox);
    const float scale = musicLevel + 1.0f;
    for (const NearBox& box : nearBoxes_) {
      glPushMatrix();
      FixedApplyPlacement(PlaceBox(rings[size_t(box.ring)], box.angle, scale, float(currentTime)));
      glDrawArrays(GL_QUADS, 0, kBoxVertices);
      glPopMatrix();
    }
  }
  DisableClientArrays();  // the arrays point into this scene's memory

  // 9.
  ShaderManager::Use(nullptr);
}

// --- Colour image ---

void KernelScene::DrawFlares() {
  SetDrawState(kBlendAdd | kTextured);
  if (renderOptions.reference) {
    for (const Spark& spark : sparks) {
      TextureManager::Bind("flare_lila.png", 0);
      glPushMatrix();
      glColor3f(spark.life, spark.life, spark.life);
      FixedApplyPlacement(spark.PlaceFlare());
      FixedDrawUnitQuad();
      glPopMatrix();
    }
    return;
  }

  // one batch: the unit quad's corners where each spark's flare goes
  static const float kCorners[4][4] = {  // s, t, x, y
      {0, 0, -0.5f, -0.5f}, {1, 0, 0.5f, -0.5f}, {1, 1, 0.5f, 0.5f}, {0, 1, -0.5f, 0.5f}};
  flareBatch_.resize(sparks.size() * 4 * 8);
  float* out = flareBatch_.data();
  for (const Spark& spark : sparks) {
    const Matrix4 place = spark.PlaceFlare().Matrix();
    for (const auto& corner : kCorners) {
      const Float3 p = place.TransformPoint(Float3{corner[2], corner[3], 0.0f});
      const float v[8] = {corner[0], corner[1], spark.life, spark.life, spark.life, p.x, p.y, p.z};
      for (float f : v) *out++ = f;
    }
  }
  TextureManager::Bind("flare_lila.png", 0);
  glInterleavedArrays(GL_T2F_C3F_V3F, 0, flareBatch_.data());
  glDrawArrays(GL_QUADS, 0, GLsizei(sparks.size() * 4));
  DisableClientArrays();
}

void KernelScene::DrawColourPass() {
  // 1. camera
  FixedLoadPerspective(camera, 70.0f);
  gluLookAt(0, 0, 25, 0, 0, -1, 0, 1, 0);

  // 2. everything up to the rings adds light and leaves the depth buffer alone
  glLineWidth(1.0f);
  SetDrawState(kBlendAdd | kTextured);
  glColor3f(0.0f, 0.38f, 1.0f);

  // 3. smoke, swaying slowly around the centre in the colour above
  const double t = currentTime * 0.1;
  for (const Smoke& smoke : smokes) {
    TextureManager::Bind(smoke.textureName, 0);
    glPushMatrix();
    glTranslatef(2.0f * std::sin(float(t * smoke.freqX)), 2.0f * std::sin(float(t * smoke.freqY)), 0.0f);
    glScalef(5.0f, 5.0f, 5.0f);
    FixedDrawUnitQuad();
    glPopMatrix();
  }

  // 4. spark lines, black at the spark and blue at the tip
  SetDrawState(kBlendAdd);
  glBegin(GL_LINES);
  for (const Spark& spark : sparks) {
    const Float3 tip = spark.position + spark.direction * 14.0f;
    glColor3f(0.0f, 0.0f, 0.0f);
    glVertex3f(spark.position.x, spark.position.y, spark.position.z);
    glColor3f(0.3f * spark.life, 0.4f * spark.life, 1.0f * spark.life);
    glVertex3f(tip.x, tip.y, tip.z);
  }
  glEnd();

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

  // 4. outline of the silhouette. Without its program the pass copies the silhouette, whose
  //    glow then stands in for the outline's.
  BindTarget(Targets::kFullScreen2);
  ClearTarget();
  SetDrawState(kTextured);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  FixedBindTexture(Targets::kFullScreen3, 0);
  ShaderManager::Use(edgeProgram);
  ShaderManager::SetUniform1f(edgeProgram, "intensity", 1.0f);
  FixedDrawScreenQuad(false, true, 0.0f, 0.0f);
  ShaderManager::Use(nullptr);
  UnbindTarget();

  // 5. the outline's glow
  const int passes = ConfigManager::GetInt("BlurPasses");
  const RenderTarget glow = PostProcess::Blur(Targets::kFullScreen2, passes, 0.003f, 0.003f, 0.95f);

  // 6. colour image with its sharp outline, over what the target held. Without the program: the
  //    colour image alone.
  BindTarget(Targets::kFullScreen3);
  SetDrawState(kTextured);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  ShaderManager::Use(combine2Program);
  ShaderManager::SetSamplers(combine2Program);
  FixedBindTexture(Targets::kFullScreen, 0);
  FixedBindTexture(Targets::kFullScreen2, 1);
  FixedDrawScreenQuad(false, true, 0.0f, 0.0f);
  ShaderManager::Use(nullptr);
  UnbindTarget();

  // 7. the lens: the central 80 % enlarged through the fish-eye, then the glow added at 0.7
  BindTarget(Targets::kFullScreen2);
  SetDrawState(kTextured);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  FixedBindTexture(Targets::kFullScreen3, 0);
  ShaderManager::Use(feyeProgram);
  FixedSetOrtho2D(1.0f, 1.0f);
  DrawLensQuad();
  SetDrawState(kBlendAdd | kTextured);
  ShaderManager::Use(feyeProgram);
  glColor3f(0.7f, 0.7f, 0.7f);
  FixedBindTexture(glow, 0);
  DrawLensQuad();
  ShaderManager::Use(nullptr);
  UnbindTarget();

  // 8. back buffer, letterbox band
  BeginBand();

  // 9. the picture through the tv filter; its uniforms are set while it is in use
  DrawThroughTv(tvProgram, Targets::kFullScreen2, float(System::time), 1.0f);
}
