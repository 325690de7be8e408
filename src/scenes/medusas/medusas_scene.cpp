#include "scenes/medusas/medusas_scene.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/demo_clock.h"
#include "core/launch_settings.h"
#include "geometry/random.h"
#include "music/music_system.h"
#include "postprocess/postprocess.h"
#include "resources/config_manager.h"
#include "gl/render_target.h"
#include "resources/shader_manager.h"
#include "resources/texture_manager.h"
#include "scenes/music_level.h"
#include "gl/fixed_pipeline.h"
#include "gl/pass_helpers.h"
#include "scenes/state_dump.h"

namespace {

// Where each jellyfish floats and how fast the shared rise carries it.
struct Placement {
  Float3 position;
  float driftX, driftY;
};
const Placement kPlacements[4] = {
    {{0.0f, 2.0f, 0.0f}, 0.0f, 5.0f},
    {{-4.0f, 0.0f, 0.0f}, 0.0f, 3.0f},
    {{1.0f, 1.0f, 0.0f}, 0.0f, 4.0f},
    {{2.0f, 0.0f, 0.0f}, 0.0f, 6.0f},
};

constexpr float kMaxFlareSize = 60.0f;  // pixels
constexpr int kTentacleSegments = 20;

OverlayParticle MakeParticle(bool hexagon) {
  const float r1 = RandomFloat(), r2 = RandomFloat(), r3 = RandomFloat(), r4 = RandomFloat();
  const float r5 = RandomFloat(), r6 = RandomFloat(), r7 = RandomFloat();
  OverlayParticle p;
  p.position = Float3(16.0f * r2, 13.0f * r1 - 2.0f, 0.0f);
  p.origin = p.position;
  p.size = hexagon ? 0.4f * r3 + 0.4f : 0.1f * r3 + 0.1f;
  p.alpha = hexagon ? 0.3f * r4 : 0.5f * r4 + 0.5f;
  p.swayRate = r5;
  p.riseSpeed = 0.01f * r6;
  p.variant = r7;
  return p;
}

// One step of the rise as the body and flare passes each add it.
void RaiseOnce(float& rise) { rise = float(double(rise) + 0.001); }

}  // namespace

// --- The rise ---

void MedusasScene::ResetRise(uint32_t windowStart) {
  medusaRise = -2.0f;
  riseSteps = FixedSteps();
  riseSteps.Start(windowStart);
}

void MedusasScene::AdvanceRise(uint32_t time) {
  // the height follows the clock: after a stall or a jump every owed step is taken at once
  // (each is two additions), so the jellyfish never lag behind where the music is
  const bool first = riseSteps.Taken() == 0;
  int steps = 0;
  for (int n = riseSteps.Advance(time); n > 0; n = riseSteps.Advance(time)) steps += n;
  if (first && steps > 0) --steps;  // the window's first step draws at the starting height
  for (; steps > 0; --steps) {
    RaiseOnce(medusaRise);  // after the body pass
    RaiseOnce(medusaRise);  // after the flare pass
  }
}

float MedusasScene::PowerOf(const float* spectrum) { return SpectrumLevel(spectrum, MusicBands::kMedusasGlow); }

// --- Start-up ---

int MedusasScene::Init() {
  camera = Camera();

  // the body: loaded, shrunk, then its normals; a damaged file leaves it empty and the
  // jellyfish grow no tentacles
  mesh = Mesh();
  LoadMesh(mesh);
  for (MeshVertex& v : mesh.vertices) v.position = v.position * 0.6f;
  ComputeVertexNormals(mesh);

  // every tip flare is the same number of pixels wide: as large as points go, at most 60
  GLfloat largest = 0.0f;
  glGetFloatv(GL_POINT_SIZE_MAX, &largest);
  flareSize = std::max(1.0f, std::min(largest, kMaxFlareSize));

  glEnable(GL_LINE_SMOOTH);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);

  fadeEvent = System::GetEvent("MedusasFade");
  combineProgram = ShaderManager::Get("combine3");
  tvProgram = ShaderManager::Get("tv");
  Reset();
  return 1;
}

void MedusasScene::Reset() {
  SetRandomState(kRandomSeed);
  medusas.clear();
  for (int j = 0; j < 4; ++j) {
    Medusa medusa;
    medusa.mesh = &mesh;
    // creature-level draws kept for their place in the sequence: two single draws, a triple, a
    // pair and one more
    for (int k = 0; k < 8; ++k) RandomFloat();
    for (const MeshVertex& v : mesh.vertices) {
      medusa.tentacles.push_back(BuildJellyfishTentacle(v.position, v.normal));
    }
    medusas.push_back(std::move(medusa));
  }
  for (int j = 0; j < 4; ++j) {
    medusas[size_t(j)].position = kPlacements[j].position;
    medusas[size_t(j)].driftX = kPlacements[j].driftX;
    medusas[size_t(j)].driftY = kPlacements[j].driftY;
  }

  roundParticles.clear();
  hexParticles.clear();
  for (int i = 0; i < kRoundParticles; ++i) roundParticles.push_back(MakeParticle(false));
  for (int i = 0; i < kHexParticles; ++i) hexParticles.push_back(MakeParticle(true));

  lastUpdateTime = 0;
  simulationSteps.Reset(0);
  power = 0.0f;
  ResetRise(startTime);
}

void MedusasScene::DescribeState(StateDump* out) const {
  for (size_t j = 0; j < medusas.size(); ++j) {
    const Medusa& medusa = medusas[j];
    const std::string name = "medusas[" + std::to_string(j) + "]";
    out->Add(name + ".position", medusa.position);
    out->Add(name + ".driftX", medusa.driftX);
    out->Add(name + ".driftY", medusa.driftY);
    for (size_t i = 0; i < medusa.tentacles.size(); ++i) {
      const BezierPath& path = medusa.tentacles[i].path;
      for (int p = 0; p < path.count; ++p) {
        const std::string at = name + ".tentacles[" + std::to_string(i) + "][" + std::to_string(p) + "]";
        out->Add(at + ".point", path.points[size_t(p)]);
        out->Add(at + ".control", path.controls[size_t(p)]);
      }
    }
  }
  const struct {
    const char* name;
    const std::vector<OverlayParticle>* list;
  } lists[] = {{"round", &roundParticles}, {"hex", &hexParticles}};
  for (const auto& list : lists) {
    for (size_t i = 0; i < list.list->size(); ++i) {
      const OverlayParticle& p = (*list.list)[i];
      const std::string name = std::string(list.name) + "[" + std::to_string(i) + "]";
      out->Add(name + ".position", p.position);
      out->Add(name + ".origin", p.origin);
      out->Add(name + ".size", p.size);
      out->Add(name + ".alpha", p.alpha);
      out->Add(name + ".swayRate", p.swayRate);
      out->Add(name + ".riseSpeed", p.riseSpeed);
      out->Add(name + ".variant", p.variant);
    }
  }
  out->Add("lastUpdateTime", lastUpdateTime);
  out->Add("simulationSteps", simulationSteps);
  out->Add("power", power);
  out->Add("medusaRise", medusaRise);
  out->Add("riseSteps", riseSteps);
}

// --- Simulation ---

void MedusasScene::Update() {
  // the steps of a 60 fps play that lets a frame step only 17 ms after the last: 30 a second
  const int steps = simulationSteps.Advance(currentTime);
  if (steps > 0) {
    // the sway follows the clock, on the frames that step
    for (Medusa& medusa : medusas) AnimateTentacles(medusa.tentacles, int32_t(currentTime));
    for (int n = 0; n < steps; ++n) {
      for (std::vector<OverlayParticle>* list : {&roundParticles, &hexParticles}) {
        for (OverlayParticle& p : *list) {
          p.position.y -= p.riseSpeed;
          if (p.position.y < -2.0f) p.position.y = 11.0f;  // past the top: back in below the bottom
          p.position.x = p.origin.x + std::sin(p.swayRate * p.position.y);
        }
      }
    }
    lastUpdateTime = simulationSteps.LastStep();
  }

  // the music level of the 1 - 5 kHz band, and the rise on its grid of the clock
  float spectrum[MusicSystem::kSpectrumSize];
  ReadSpectrum(currentTime, spectrum);
  power = PowerOf(spectrum);
  AdvanceRise(currentTime);
}

// --- Drawing ---

void MedusasScene::DrawOverlayParticles(int kind) const {
  FixedSetOrtho2D(16.0f, 9.0f);  // y grows downwards
  SetDrawState(kBlendAlpha | kTextured);

  const std::vector<OverlayParticle>& list = kind == 0 ? roundParticles : hexParticles;
  for (const OverlayParticle& p : list) {
    glColor4f(0.32f, 0.56f, 1.0f, p.alpha);
    const bool first = p.variant == 0.0f;  // never drawn by the seeded sequence
    if (kind == 0) {
      TextureManager::Bind(first ? "round.png" : "round2.png", 0);
    } else {
      TextureManager::Bind(first ? "hexa.png" : "hexa2.png", 0);
    }
    const float x = p.position.x, y = p.position.y, s = p.size;
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(x - s, y - s);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(x + s, y - s);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(x + s, y + s);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(x - s, y + s);
    glEnd();
  }
}

void MedusasScene::DrawMedusa(const Medusa& medusa, int pass) const {
  if (pass == 1) {
    // the shell: faint fill, then its wire, both added as light without depth
    SetDrawState(kBlendAlphaAdd);
    glLineWidth(2.0f);
    glColor4f(0.6f, 0.6f, 0.6f, 0.3f);
    DrawMesh(*medusa.mesh);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glColor4f(1.0f, 1.0f, 1.0f, 0.2f);
    DrawMesh(*medusa.mesh);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

    // the tentacles, added as light and hiding each other: 20 segments each, the parameter summed
    // in single precision so the last segment ends marginally past 1, on the tip
    SetDrawState(kBlendAlphaAdd | kDepthTest);
    glColor4f(0.3f, 0.6f, 0.9f, 0.8f);
    glLineWidth(3.0f);
    glBegin(GL_LINES);
    for (const Tentacle& t : medusa.tentacles) {
      float u = 0.0f;
      for (int k = 0; k < kTentacleSegments; ++k) {
        const float next = u + 0.05f;
        const Float3 a = t.path.Evaluate(u), b = t.path.Evaluate(next);
        glVertex3f(a.x, a.y, a.z);
        glVertex3f(b.x, b.y, b.z);
        u = next;
      }
    }
    glEnd();
    return;
  }

  // the flares: lilac sprites on the swaying tips, added as light; the size is set here
  // because another scene's Init may have changed the point size since ours
  SetDrawState(kBlendAdd | kTextured);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  TextureManager::Bind("flare_lila.png", 0);
  glPointSize(flareSize);
  glPointParameterf(GL_POINT_SIZE_MIN, flareSize);
  glPointParameterf(GL_POINT_SIZE_MAX, flareSize);
  glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, GL_TRUE);
  glEnable(GL_POINT_SPRITE);
  glBegin(GL_POINTS);
  for (const Tentacle& t : medusa.tentacles) {
    if (t.path.count < 2) continue;
    const Float3& tip = t.path.points[1];
    glVertex3f(tip.x, tip.y, tip.z);
  }
  glEnd();
  glDisable(GL_POINT_SPRITE);
}

void MedusasScene::DrawMedusas(int pass, float rise) {
  FixedLoadPerspective(camera, 65.0f);
  gluLookAt(0.0, 0.0, 7.0, 0.0, 0.0, -1.0, 0.0, 1.0, 0.0);

  glPushMatrix();
  for (const Medusa& medusa : medusas) {
    glPushMatrix();
    glTranslatef(rise * medusa.driftX, medusa.driftY * rise, 1.0f);
    glTranslatef(medusa.position.x, medusa.position.y, medusa.position.z);
    glRotatef(float(currentTime) * 0.02f, 0.0f, 1.0f, 0.0f);
    DrawMedusa(medusa, pass);
    glPopMatrix();
  }
  glPopMatrix();
}

// --- Frame ---

void MedusasScene::Render() {
  // 1. the music level (1 - 5 kHz) and the rise: read and advanced by Update

  // 2. whole window
  ClearWholeWindow();

  // 3. background: the starfield with the sprites drifting over it
  BindTarget(Targets::kFullScreen);
  ClearTarget();
  SetDrawState(kTextured);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  TextureManager::Bind("space.jpg", 0);
  FixedDrawScreenQuad(false, true, 0.0f, 0.0f);
  DrawOverlayParticles(0);
  DrawOverlayParticles(1);
  UnbindTarget();

  // 4. the jellyfish bodies and tentacles on transparent black
  BindTarget(Targets::kFullScreen2);
  ClearTarget(0.0f);
  DrawMedusas(1, medusaRise);
  UnbindTarget();

  // 5..6. the blurred background, kept in "FBO256_3"
  const int passes = ConfigManager::GetInt("BlurPasses");
  const RenderTarget backGlow = PostProcess::Blur(Targets::kFullScreen, passes, 0.01f, 0.015f, 0.92f);
  BindTarget(Targets::k256_3);
  DrawTargetQuad(backGlow, kTextured);
  UnbindTarget();

  // 7. the jellyfish glow
  const RenderTarget glow = PostProcess::Blur(Targets::kFullScreen2, passes, 0.01f, 0.01f, 0.88f);

  // 8. the four pictures combined with the music over what the target held, then the tip flares
  //    added on top
  BindTarget(Targets::kFullScreen3);
  SetDrawState(kTextured);
  ShaderManager::Use(combineProgram);
  ShaderManager::SetSamplers(combineProgram);
  ShaderManager::SetUniform1f(combineProgram, "power", power);
  FixedBindTexture(Targets::kFullScreen2, 0);  // sharp jellyfish
  FixedBindTexture(Targets::kFullScreen, 1);   // sharp background
  FixedBindTexture(glow, 2);                   // blurred jellyfish
  FixedBindTexture(Targets::k256_3, 3);        // blurred background
  FixedDrawScreenQuad(false, true, 0.0f, 0.0f);
  ShaderManager::Use(nullptr);
  DrawMedusas(0, float(double(medusaRise) + 0.001));
  UnbindTarget();

  // 9. into the band as a plain textured copy: the scanlines of the tv look would bead the thin
  //    tentacles, so this window keeps its picture clean
  BeginBand();
  DrawTargetQuad(Targets::kFullScreen3, kTextured);

  // 10. fade in from black over "MedusasFade"; fully transparent it changes no pixel
  const float cover = 1.0f - EventProgress(fadeEvent, int32_t(System::time));
  if (cover > 0.0f || !renderOptions.trimOverlays) DrawFade(cover);
}
