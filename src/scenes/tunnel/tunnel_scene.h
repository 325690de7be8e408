// The flight through a winding tunnel of spinning, lit tetrahedra with speed streaks, a glow, a
// white flash on a cue and, at the end, a tunnel that stops refilling and drains.
// It does NOT seed the shared generator: its Init draws on from wherever the sequence stands.
#pragma once

#include <cstdint>
#include <vector>

#include "core/camera.h"
#include "core/fixed_steps.h"
#include "core/scene.h"
#include "geometry/float3.h"
#include "geometry/placement.h"
#include "gl/vertex_stream.h"

struct ShaderProgram;

struct TunnelTetra {
  Float3 position;  // current centre
  Float3 home;      // centre at creation; respawn offsets are added to its x and y
  float spin;       // degrees added to angle every step, 0.1 .. 0.6
  float scale;
  float angle;      // degrees about (1, 1, 1)

  // Moves 0.3 towards the camera; past it, comes back at the far end displaced along a slow
  // Lissajous path, unless the tunnel is draining. `now` is the clock in ms.
  void Step(float now, bool respawnAllowed);
  // Translated to its position, turned by its angle about (1, 1, 1), scaled.
  Placement Place() const;
};

struct Streak {
  Float3 position;
};

class TunnelScene : public Scene {
 public:
  static constexpr int kRingSize = 40;
  static constexpr int kStreakCount = 400;

  int Init() override;
  void Update() override;
  void Render() override;
  void Reset() override;
  void DescribeState(StateDump* out) const override;

  // --- Simulation state, readable by tests ---
  std::vector<TunnelTetra> tetras;  // ring by ring
  std::vector<Streak> streaks;
  Camera camera;
  ShaderProgram* tunnel2Program = nullptr;
  ShaderProgram* tvProgram = nullptr;
  float light1[4] = {-8.0f, 0.0f, -8.0f, 0.0f};
  float light2[4] = {5.0f, 0.0f, -15.0f, 0.0f};
  uint32_t lastStepTime = 0;
  GatedSteps simulationSteps;  // the tetrahedra and the streaks
  Event* flashEvent = nullptr;  // "TunnelFlash"
  Event* endEvent = nullptr;    // "TunnelEnd"

  // Process-wide: the lights sway by a step of 0.01 at 60 steps a second of clock, and the first
  // respawn of the run fixes the time the tunnel's winding path is measured from.
  static float lightPhase;
  static FixedSteps lightSteps;
  static bool respawnBaseTimeSet;
  static float respawnBaseTime;
  static void ResetProcessState();  // as at program start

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
