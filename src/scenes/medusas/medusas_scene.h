// The jellyfish window: four translucent jellyfish rise through deep space, each a faint shell
// with its wireframe, a swaying tentacle from every body vertex and a lilac flare at every tip,
// in front of a starfield with drifting round and hexagonal sprites; the glow pulses with the
// music's 1 - 5 kHz band and the window fades in from black.
// It reseeds the shared generator in its Init, so creatures and sprites are the same on every
// run. It does NOT own the body mesh's file format (geometry/mesh.h) or the tentacles' sway.
#pragma once

#include <cstdint>
#include <vector>

#include "core/camera.h"
#include "core/fixed_steps.h"
#include "core/listed_fields.h"
#include "core/scene.h"
#include "geometry/float3.h"
#include "geometry/mesh.h"
#include "geometry/tentacle.h"
#include "gl/vertex_stream.h"
#include "scenes/scene_state.h"

struct ShaderProgram;

#define MEDUSA_FIELDS(X)                                                          \
  X(Float3, position, {})                                                         \
  X(float, driftX, 0.0f)  /* how fast the shared rise moves it, per axis */       \
  X(float, driftY, 0.0f)                                                          \
  X(std::vector<Tentacle>, tentacles, {})  /* one per body vertex, in vertex order */

struct Medusa {
  DEMO_LISTED_FIELDS(MEDUSA_FIELDS)
  // What it draws with, loaded by the scene's Init: the scene's body, shared by all four. Not
  // state, so not in the list.
  const Mesh* mesh = nullptr;
};

// A sprite in a 16 x 9 overlay space, x to the right, y downwards.
#define OVERLAY_PARTICLE_FIELDS(X)                                                \
  X(Float3, position, {})    /* z stays 0 */                                      \
  X(Float3, origin, {})      /* where it was made; its x is the centre of the sway */ \
  X(float, size, 0.0f)       /* half the side of its square */                    \
  X(float, alpha, 0.0f)                                                           \
  X(float, swayRate, 0.0f)                                                        \
  X(float, riseSpeed, 0.0f)  /* overlay units per step */                         \
  X(float, variant, 0.0f)    /* in [0, 1]: which of the two images of its kind */

struct OverlayParticle {
  DEMO_LISTED_FIELDS(OVERLAY_PARTICLE_FIELDS)
};

// What a frame advances; what Init loads stays in the scene.
// The jellyfish rise: `medusaRise` is the offset the body pass of the current frame draws with
// (times each jellyfish's drift). It starts at -2 and gains 0.002 per step, on a fixed grid of 60
// steps a second of demo clock from the window's start; the flare pass of a frame draws 0.001
// higher. So the height is a function of the clock alone, whatever the frame rate.
#define MEDUSAS_STATE_FIELDS(X)                                                              \
  X(uint32_t, lastUpdateTime, 0)      /* ms of the last simulation step */                   \
  X(GatedSteps, simulationSteps, {})  /* the sway and the drifting sprites */                \
  X(std::vector<Medusa>, medusas, {})                                                        \
  X(std::vector<OverlayParticle>, roundParticles, {})                                        \
  X(std::vector<OverlayParticle>, hexParticles, {})                                          \
  X(float, power, 0.0f)               /* the music level of the current frame */             \
  X(float, medusaRise, -2.0f)                                                                \
  X(FixedSteps, riseSteps, {})

struct MedusasState {
  DEMO_LISTED_FIELDS(MEDUSAS_STATE_FIELDS)
};

class MedusasScene : public SceneWithState<MedusasState> {
 public:
  static constexpr uint32_t kRandomSeed = 0x7C46A602u;
  static constexpr int kRoundParticles = 100;
  static constexpr int kHexParticles = 50;

  int Init() override;    // always 1: a damaged mesh leaves the jellyfish out, nothing more
  void Update() override;
  void Render() override;
  void Reset() override;

  // --- What Init loads ---
  Event* fadeEvent = nullptr;  // "MedusasFade"
  Camera camera;
  Mesh mesh;
  ShaderProgram* combineProgram = nullptr;  // "combine3"
  ShaderProgram* tvProgram = nullptr;       // "tv": looked up; the final copy runs without it
  float flareSize = 1.0f;                   // pixels across one tip flare

  // The rise (medusaRise, riseSteps) from -2 on its grid of the clock from `windowStart`.
  void ResetRise(uint32_t windowStart);
  // Takes every step owed by the frame at `time`; the step due at the window's start draws at -2.
  void AdvanceRise(uint32_t time);
  // The music level from a spectrum of MusicSystem::kSpectrumSize values.
  static float PowerOf(const float* spectrum);

 private:
  const std::vector<OverlayParticle>& Particles(int kind) const;  // 0 round, 1 hexagonal
  static const char* ParticleImage(int kind, const OverlayParticle& p);
  void BuildShell(const Mesh& body);  // the body's fill and outline
  void DrawMedusas(int pass, float rise);
  void DrawMedusa(const Medusa& medusa, int pass);  // pass 1 the body, 0 the tip flares
  void DrawOverlayParticles(int kind);
  // The body and the sprites as first written, one at a time in immediate mode
  // (medusas_reference_immediate.cpp, desktop OpenGL only).
  void DrawMedusaReference(const Medusa& medusa, int pass) const;
  void DrawOverlayParticlesReference(int kind) const;

  VertexStream shellFill_;  // the body's triangles, three corners each
  LineStream shellWire_;    // their outlines, three edges each
  LineStream tentacleLines_;
  VertexStream tips_;
  VertexStream particleQuads_;
};
