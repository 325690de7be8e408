#include "scenes/tree/tree_scene.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/demo_clock.h"
#include "core/launch_settings.h"
#include "geometry/random.h"
#include "postprocess/postprocess.h"
#include "postprocess/screen_quad.h"
#include "resources/config_manager.h"
#include "resources/render_targets.h"
#include "resources/shader_manager.h"
#include "resources/texture_manager.h"
#include "scenes/scene_gl.h"
#include "scenes/state_dump.h"
#include "scenes/tree/lsystem.h"

namespace {

constexpr float kTreeColour[4] = {0.03f, 0.07f, 0.15f, 0.4f};
constexpr float kGlyphColour[4] = {0.86f, 0.36f, 0.1f, 1.0f};

// The two distortion hits of the music, held for about 100 ms each.
bool OnDistortionHit(uint32_t t) { return (t >= 14520 && t < 14626) || (t >= 21374 && t < 21474); }

}  // namespace

// --- Start-up ---

int TreeScene::Init() {
  camera.fov = 60.0f;
  camera.aspect = aspectRatio;
  camera.nearPlane = 0.1f;
  camera.farPlane = 100.0f;
  glEnable(GL_LINE_SMOOTH);  // stays on for the rest of the run

  rules[0] = "FF[-2]3[+3]";
  rules[1] = "FF++F-F-F[FFF3][+3]-F-F3";
  rules[2] = "FF-F+F+F[2][-2]+F+F2";

  tvProgram = ShaderManager::Get("tv");
  tunnelProgram = ShaderManager::Get("tunnel");
  distProgram = ShaderManager::Get("dist");
  cueEvent = System::GetEvent("Font1");
  fadeInEvent = System::GetEvent("TreeIFade");
  logoEvent = System::GetEvent("TreeFFade");
  Reset();
  return 1;
}

void TreeScene::Reset() {
  branchAngle = 0.0f;
  sway = 0.0f;
  lastStepTime = System::time;
  simulationSteps.Reset(lastStepTime);
  cameraTurned = 0;
  cueRan = 0;
  glyphCount = 0;
  cursorColumn = 0;
  cursorRow = 0;
  cursorSteps = FixedSteps();
  glyphTimer = 0;
  // no glyph typed yet: the cells of an earlier play are gone too
  for (int i = 0; i < kGlyphSlots; ++i) glyphColumn[i] = glyphRow[i] = glyphLineBreak[i] = 0;
  textOriginX = 4.0f;
  textOriginY = 4.0f;
  distortion = 0.0f;
}

void TreeScene::DescribeState(StateDump* out) const {
  out->Add("branchAngle", branchAngle);
  out->Add("lastStepTime", lastStepTime);
  out->Add("sway", sway);
  out->Add("cameraTurned", cameraTurned);
  out->Add("cueRan", cueRan);
  for (int i = 0; i < kGlyphSlots; ++i) {
    const std::string glyph = "glyph[" + std::to_string(i) + "]";
    out->Add(glyph + ".column", glyphColumn[i]);
    out->Add(glyph + ".row", glyphRow[i]);
    out->Add(glyph + ".lineBreak", glyphLineBreak[i]);
  }
  out->Add("glyphCount", glyphCount);
  out->Add("cursorColumn", cursorColumn);
  out->Add("cursorRow", cursorRow);
  out->Add("cursorSteps", cursorSteps);
  out->Add("simulationSteps", simulationSteps);
  out->Add("glyphTimer", glyphTimer);
  out->Add("textOriginX", textOriginX);
  out->Add("textOriginY", textOriginY);
  out->Add("distortion", distortion);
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
  const float cue = EventProgress(cueEvent, int32_t(System::time));
  if (cue > 0.0f && cue < 1.0f) cueRan = 1;
}

// --- Drawing ---

// Draws the walk with the model-view matrix as the turtle.
class TreeTurtle : public Turtle {
 public:
  explicit TreeTurtle(TreeScene* scene) : scene_(scene) {}
  void Scale(float factor) override { glScalef(factor, factor, factor); }
  void Segment() override {
    scene_->DrawSegment();
    glTranslatef(0.0f, 2.0f, 0.0f);
  }
  void Turn(float x, float y, float z) override { glRotatef(scene_->branchAngle, x, y, z); }
  void Push() override { glPushMatrix(); }
  void Pop() override { glPopMatrix(); }

 private:
  TreeScene* scene_;
};

void TreeScene::DrawBranch(int rule, int depth) {
  TreeTurtle turtle(this);
  WalkBranch(rules, rule, depth, &turtle);
}

void TreeScene::DrawSegment() {
  glBegin(GL_LINES);
  glVertex3f(0.0f, 0.0f, 0.0f);
  glVertex3f(0.0f, 2.0f, 0.0f);
  glEnd();

  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, kTreeCube);
  glDrawArrays(GL_QUADS, 0, 24);
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  glDrawArrays(GL_QUADS, 0, 24);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glDisableClientState(GL_VERTEX_ARRAY);
}

// Additive blending with (one, one) adds the same amount whatever the order, even where it
// saturates, so all faces, then all outlines, then all lines give the picture of the walk that
// draws them segment by segment.
void TreeScene::DrawTreeArrays() {
  BuildTreeGeometry(rules, 2, branchAngle, &treeGeometry);
  const int segments = treeGeometry.segments;
  if (segments == 0) return;
  if (treeIndexBuffer == 0 || indexedSegments != segments) {
    std::vector<uint32_t> quads, lines;
    BuildTreeIndices(segments, &quads, &lines);
    quadIndexCount = int(quads.size());
    lineIndexCount = int(lines.size());
    quads.insert(quads.end(), lines.begin(), lines.end());
    FillStaticBuffer(&treeIndexBuffer, GL_ELEMENT_ARRAY_BUFFER, quads.data(), quads.size() * sizeof(uint32_t));
    indexedSegments = segments;
  }
  const GLuint lastPoint = GLuint(segments * TreeGeometry::kPointsPerSegment - 1);
  const GLvoid* lineIndices = reinterpret_cast<const GLvoid*>(size_t(quadIndexCount) * sizeof(uint32_t));

  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, treeGeometry.points.data());
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, treeIndexBuffer);
  glDrawRangeElements(GL_QUADS, 0, lastPoint, quadIndexCount, GL_UNSIGNED_INT, nullptr);
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  glDrawRangeElements(GL_QUADS, 0, lastPoint, quadIndexCount, GL_UNSIGNED_INT, nullptr);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glDrawRangeElements(GL_LINES, 0, lastPoint, lineIndexCount, GL_UNSIGNED_INT, lineIndices);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glDisableClientState(GL_VERTEX_ARRAY);
}

void TreeScene::DrawTree() {
  ClearTarget();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();

  LoadPerspective(camera, 60.0f);
  if (cameraTurned == 0) {
    gluLookAt(2, 3, 18, 2, 3, 0, 0, 1, 0);
  } else {
    gluLookAt(2, 3, 0, 2, 3, 1, 0, 1, 0);
  }

  // overlapping segments add up: the dense parts of the tree glow brighter
  SetDrawState(kBlendAdd);
  glColor4fv(kTreeColour);
  glLineWidth(1.0f);
  if (renderOptions.reference) {
    DrawBranch(2, 0);
  } else {
    DrawTreeArrays();
  }

  glPopMatrix();
}

void TreeScene::DrawLetters() {
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  SetOrtho2D(16.0f, 9.0f);

  SetDrawState(kBlendAlphaAdd | kTextured | kNoDepthWrite);
  glColor4fv(kGlyphColour);
  TextureManager::Bind("letras2.png", 0);

  GlyphPlace places[kGlyphSlots];
  const int count = LayOutGlyphs(places);
  glBegin(GL_QUADS);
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
    glTexCoord2f(s, u);
    glVertex2f(x, y);
    glTexCoord2f(s + 0.125f, u);
    glVertex2f(x + 0.3f, y);
    glTexCoord2f(s + 0.125f, u + 0.125f);
    glVertex2f(x + 0.3f, y + 0.2f);
    glTexCoord2f(s, u + 0.125f);
    glVertex2f(x, y + 0.2f);
  }
  glEnd();

  glPopMatrix();
  glDepthMask(GL_TRUE);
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
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  SetOrtho2D(16.0f, 9.0f);
  TextureManager::Bind("clouds.jpg", 0);

  ShaderManager::Use(tunnelProgram);
  ShaderManager::SetUniform1f(tunnelProgram, "time", currentTime * 0.001f);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0); glVertex3f(0, 0, 0);
  glTexCoord2f(1, 0); glVertex3f(16, 0, 0);
  glTexCoord2f(1, 1); glVertex3f(16, 9, 0);
  glTexCoord2f(0, 1); glVertex3f(0, 9, 0);
  glEnd();
  ShaderManager::Use(nullptr);

  glPopMatrix();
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
  SetDrawState(kBlendAdd | kTextured);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  ShaderManager::Use(distProgram);
  ShaderManager::SetUniform1f(distProgram, "time", distortion);
  ShaderManager::SetUniform2f(distProgram, "resolution", float(launchSettings.width), float(launchSettings.letterboxHeight));
  BindTexture(Targets::kFullScreen, 0);
  DrawScreenQuad(false, true, 0.0f, 0.0f);
  ShaderManager::Use(nullptr);
  UnbindTarget();

  // 4. glow
  const int passes = ConfigManager::GetInt("BlurPasses");
  const float power = ConfigManager::GetFloat("BlurPower");
  const RenderTarget glow = PostProcess::Blur(Targets::kFullScreen3.name, passes, 0.015f, 0.015f, power);

  // 5. tree plus glow
  BindTarget(Targets::kFullScreen2);
  ClearTarget();
  PostProcess::Combine(Targets::kFullScreen3.name, glow.name, 0.5f);

  // 6. the camera cue is taken by Update: it turns the camera from the next frame on

  // 7. the glyph stream over the tree (DrawLetters sets its state)
  DrawLetters();
  UnbindTarget();

  // 8..9. back buffer, letterbox band
  BeginBand();

  // 10..11. the clouds, added, in the colour of the glyphs
  SetDrawState(kBlendAdd | kTextured);
  glColor4fv(kGlyphColour);
  DrawClouds();

  // 12. the picture through the tv filter, added onto the clouds
  DrawThroughTv(tvProgram, Targets::kFullScreen2, float(System::time), 1.0f, kBlendAdd | kTextured);

  // 13. fade in from black. A cover of 0 leaves every pixel as it is, so once the fade is over it
  //     is not drawn (unless overlays are drawn whole).
  const float cover = 1.0f - EventProgress(fadeInEvent, int32_t(System::time));
  if (cover > 0.0f || !renderOptions.trimOverlays) DrawFade(cover);

  // 14. the logo, as opaque as its event has run
  const float logo = EventProgress(logoEvent, int32_t(System::time));
  if (logo > 0.0f || !renderOptions.trimOverlays) {
    SetDrawState(kBlendAlpha | kTextured);
    glColor4f(1.0f, 1.0f, 1.0f, logo);
    TextureManager::Bind("logo.png", 0);
    DrawScreenQuad(false, false, 0.0f, 0.0f);
  }
}
