#include "scenes/medusas/medusas_scene.h"

#include "core/gl_api.h"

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
#include "geometry/matrix4.h"
#include "gl/matrices.h"
#include "gl/pass_helpers.h"
#include "gl/programs.h"
#include "gl/screen_quad.h"
#include "gl/texture_bind.h"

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
  GLfloat range[2] = {1.0f, 1.0f};
  glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, range);
  flareSize = std::max(1.0f, std::min(range[1], kMaxFlareSize));


  fadeEvent = System::GetEvent("MedusasFade");
  combineProgram = ShaderManager::Get("combine3");
  tvProgram = ShaderManager::Get("tv");
  Reset();
  return 1;
}

void MedusasScene::Reset() {
  state() = MedusasState();
  SetRandomState(kRandomSeed);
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

  for (int i = 0; i < kRoundParticles; ++i) roundParticles.push_back(MakeParticle(false));
  for (int i = 0; i < kHexParticles; ++i) hexParticles.push_back(MakeParticle(true));

  ResetRise(startTime);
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

const std::vector<OverlayParticle>& MedusasScene::Particles(int kind) const {
  return kind == 0 ? roundParticles : hexParticles;
}

const char* MedusasScene::ParticleImage(int kind, const OverlayParticle& p) {
  const bool first = p.variant == 0.0f;  // never drawn by the seeded sequence
  if (kind == 0) return first ? "round.png" : "round2.png";
  return first ? "hexa.png" : "hexa2.png";
}

void MedusasScene::DrawOverlayParticles(int kind) {
  SetOrtho2D(16.0f, 9.0f);  // y grows downwards
  SetDrawState(kBlendAlpha);
  // in order, one draw for each run of sprites that show the same image
  const std::vector<OverlayParticle>& list = Particles(kind);
  for (size_t i = 0; i < list.size();) {
    const char* image = ParticleImage(kind, list[i]);
    particleQuads_.Clear();
    for (; i < list.size() && ParticleImage(kind, list[i]) == image; ++i) {
      const OverlayParticle& p = list[i];
      const float x = p.position.x, y = p.position.y, s = p.size;
      const float colour[4] = {0.32f, 0.56f, 1.0f, p.alpha};
      particleQuads_.Add(x - s, y - s, 0.0f, 0.0f, 0.0f);
      particleQuads_.Add(x + s, y - s, 0.0f, 1.0f, 0.0f);
      particleQuads_.Add(x + s, y + s, 0.0f, 1.0f, 1.0f);
      particleQuads_.Add(x - s, y + s, 0.0f, 0.0f, 1.0f);
      for (int k = 0; k < 4; ++k) particleQuads_.colours.insert(particleQuads_.colours.end(), colour, colour + 4);
    }
    BindImage(0, image);
    DrawQuads(TexturedProgram(), particleQuads_);
  }
}

void MedusasScene::BuildShell(const Mesh& body) {
  const std::vector<Float3> corners = TriangleCorners(body);
  shellFill_.Clear();
  shellWire_.Clear();
  for (size_t i = 0; i + 2 < corners.size(); i += 3) {
    const Float3* t = &corners[i];
    for (int k = 0; k < 3; ++k) shellFill_.Add(t[k].x, t[k].y, t[k].z);
    // every triangle's own outline, as a line-mode polygon draws it: an edge two triangles
    // share is drawn twice, so it adds up twice
    shellWire_.Add(t[2], t[0]);
    shellWire_.Add(t[0], t[1]);
    shellWire_.Add(t[1], t[2]);
  }
}

void MedusasScene::DrawMedusa(const Medusa& medusa, int pass) {
  if (renderOptions.reference) {
    DrawMedusaReference(medusa, pass);
    return;
  }
  if (pass == 1) {
    // the shell: faint fill, then its wire two pixels wide, both added as light without depth
    BuildShell(*medusa.mesh);
    SetDrawState(kBlendAlphaAdd);
    SetColour(0.6f, 0.6f, 0.6f, 0.3f);
    DrawTriangles(FlatProgram(), shellFill_);
    SetColour(1.0f, 1.0f, 1.0f, 0.2f);
    DrawLines(LineProgram(), shellWire_, 2.0f);

    // the tentacles, three pixels wide, added as light and hiding each other: 20 segments each,
    // the parameter summed in single precision so the last segment ends marginally past 1, on
    // the tip
    SetDrawState(kBlendAlphaAdd | kDepthTest);
    SetColour(0.3f, 0.6f, 0.9f, 0.8f);
    tentacleLines_.Clear();
    for (const Tentacle& t : medusa.tentacles) {
      float u = 0.0f;
      for (int k = 0; k < kTentacleSegments; ++k) {
        const float next = u + 0.05f;
        tentacleLines_.Add(t.path.Evaluate(u), t.path.Evaluate(next));
        u = next;
      }
    }
    DrawLines(LineProgram(), tentacleLines_, 3.0f);
    return;
  }

  // the flares: lilac sprites on the swaying tips, added as light
  SetDrawState(kBlendAdd);
  SetColour(1.0f, 1.0f, 1.0f, 1.0f);
  BindImage(0, "flare_lila.png");
  tips_.Clear();
  for (const Tentacle& t : medusa.tentacles) {
    if (t.path.count < 2) continue;
    const Float3& tip = t.path.points[1];
    tips_.Add(tip.x, tip.y, tip.z);
  }
  DrawPoints(SpriteProgram(), tips_, flareSize);
}

void MedusasScene::DrawMedusas(int pass, float rise) {
  LoadPerspective(camera, 65.0f);
  Matrix4 view = Matrix4::Identity();
  view.LookAt({0.0f, 0.0f, 7.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f});
  for (const Medusa& medusa : medusas) {
    Matrix4 place = view;
    place.Translate(rise * medusa.driftX, medusa.driftY * rise, 1.0f);
    place.Translate(medusa.position.x, medusa.position.y, medusa.position.z);
    place.Rotate(float(currentTime) * 0.02f, 0.0f, 1.0f, 0.0f);
    SetModelView(place);
    DrawMedusa(medusa, pass);
  }
}

// --- Frame ---

void MedusasScene::Render() {
  // 1. the music level (1 - 5 kHz) and the rise: read and advanced by Update

  // 2. whole window
  ClearWholeWindow();

  // 3. background: the starfield with the sprites drifting over it
  BindTarget(Targets::kFullScreen);
  ClearTarget();
  SetDrawState(0);
  SetColour(1.0f, 1.0f, 1.0f, 1.0f);
  BindImage(0, "space.jpg");
  DrawScreenQuad(TexturedProgram(), false, true);
  if (renderOptions.reference) {
    DrawOverlayParticlesReference(0);
    DrawOverlayParticlesReference(1);
  } else {
    DrawOverlayParticles(0);
    DrawOverlayParticles(1);
  }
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
  DrawTargetQuad(backGlow, 0);
  UnbindTarget();

  // 7. the jellyfish glow
  const RenderTarget glow = PostProcess::Blur(Targets::kFullScreen2, passes, 0.01f, 0.01f, 0.88f);

  // 8. the four pictures combined with the music over what the target held, then the tip flares
  //    added on top
  //    (the blurred pictures are magnified: they fade at their edges as a black border would fade
  //    them)
  BindTarget(Targets::kFullScreen3);
  SetDrawState(0);
  BindTexture(0, Targets::kFullScreen2, Filter::kMipmapNearest, Wrap::kBorder);  // sharp jellyfish
  BindTexture(1, Targets::kFullScreen, Filter::kMipmapNearest, Wrap::kBorder);   // sharp background
  BindTexture(2, glow, Filter::kMipmapNearest, Wrap::kBorder);                   // blurred jellyfish
  BindTexture(3, Targets::k256_3, Filter::kMipmapNearest, Wrap::kBorder);        // blurred background
  if (ShaderManager::Usable(combineProgram)) {
    ShaderManager::Use(combineProgram);
    ShaderManager::SetSamplers(combineProgram);
    ShaderManager::SetUniform1f(combineProgram, "power", power);
    DrawScreenQuad(combineProgram, false, true);
  } else {
    // without the program: the sharp jellyfish alone
    SetColour(1.0f, 1.0f, 1.0f, 1.0f);
    DrawScreenQuad(TexturedProgram(), false, true);
  }
  DrawMedusas(0, float(double(medusaRise) + 0.001));
  UnbindTarget();

  // 9. into the band as a plain textured copy: the scanlines of the tv look would bead the thin
  //    tentacles, so this window keeps its picture clean
  BeginBand();
  DrawTargetQuad(Targets::kFullScreen3, 0);

  // 10. fade in from black over "MedusasFade"; fully transparent it changes no pixel
  const float cover = 1.0f - EventProgress(fadeEvent, int32_t(currentTime));
  if (cover > 0.0f || !renderOptions.trimOverlays) DrawFade(cover);
}
