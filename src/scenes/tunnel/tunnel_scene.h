// The flight through a winding tunnel of spinning, lit tetrahedra with speed streaks, a glow, a
// white flash on a cue and, at the end, a tunnel that stops refilling and drains.
// It does NOT seed the shared generator: its Init draws on from wherever the sequence stands.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/camera.h"
#include "core/fixed_steps.h"
#include "core/listed_fields.h"
#include "core/scene.h"
#include "geometry/float3.h"
#include "geometry/placement.h"
#include "gl/vertex_stream.h"
#include "scenes/scene_state.h"

struct ShaderProgram;

#define TUNNEL_TETRA_FIELDS(X)                                                        \
  X(Float3, position, {})  /* current centre */                                         \
  X(Float3, home, {})      /* centre at creation; respawn offsets are added to its x and y */ \
  X(float, spin, 0.0f)     /* degrees added to angle every step, 0.1 .. 0.6 */          \
  X(float, scale, 0.0f)                                                                 \
  X(float, angle, 0.0f)    /* degrees about (1, 1, 1) */

struct TunnelTetra {
  DEMO_LISTED_FIELDS(TUNNEL_TETRA_FIELDS)

  // Moves 0.3 towards the camera; past it, comes back at the far end displaced along a slow
  // Lissajous path, unless the tunnel is draining. `now` is the clock in ms.
  void Step(float now, bool respawnAllowed);
  // Translated to its position, turned by its angle about (1, 1, 1), scaled.
  Placement Place() const;
};

#define STREAK_FIELDS(X) X(Float3, position, {})

struct Streak {
  DEMO_LISTED_FIELDS(STREAK_FIELDS)
};

using TunnelLight = std::array<float, 4>;

// What a frame advances; what Init loads stays in the scene. The lights' sway and the respawns'
// base time are process-wide (scenes/process_state.h).
#define TUNNEL_STATE_FIELDS(X)                                               \
  X(std::vector<TunnelTetra>, tetras, {}) /* ring by ring */                  \
  X(std::vector<Streak>, streaks, {})                                         \
  X(TunnelLight, light1, {-8.0f, 0.0f, -8.0f, 0.0f})                          \
  X(TunnelLight, light2, {5.0f, 0.0f, -15.0f, 0.0f})                          \
  X(uint32_t, lastStepTime, 0)                                                \
  X(GatedSteps, simulationSteps, {}) /* the tetrahedra and the streaks */

struct TunnelState {
  DEMO_LISTED_FIELDS(TUNNEL_STATE_FIELDS)
};

class TunnelScene : public SceneWithState<TunnelState> {
 public:
  static constexpr int kRingSize = 40;
  static constexpr int kStreakCount = 400;

  int Init() override;
  void Update() override;
  void Render() override;
  void Reset() override;

  // --- What Init loads ---
  Camera camera;
  ShaderProgram* tunnel2Program = nullptr;
  ShaderProgram* tvProgram = nullptr;
  Event* flashEvent = nullptr;  // "TunnelFlash"
  Event* endEvent = nullptr;    // "TunnelEnd"

  // Every tetrahedron placed on the CPU as its matrix would place it: 12 vertices each, in list
  // order, with the mesh's texture coordinates. The normals come out as the normal matrix of the
  // tetrahedron's own transform would turn them.
  void BuildTetraVertices(VertexStream* out) const;

 private:
  void DrawTetras(const ShaderProgram* program) const;  // one by one, each with its own matrix
  void DrawTetraStream(const ShaderProgram* program);  // all tetrahedra in one call
  void DrawStreaksReference() const;  // tunnel_reference_immediate.cpp
  void DrawStreakLines();
  void DrawPass();

  // --- Vertices, rebuilt every frame ---
  VertexStream tetraVertices;
  LineStream streakLines;
};
