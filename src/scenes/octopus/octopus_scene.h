// A bluish octopus of glowing ball chains swimming in place above a honeycomb floor that mirrors
// it, with faint squares that drift sideways and swell with the music, a glow as bright as the
// music is loud, the tv filter and the group logo. Registered twice: the second object closes
// the demo and lays the credits roll over its picture.
// Its Init reseeds the shared generator, so both objects hold the same octopus and squares.
// It does NOT own the credits roll's state, which is process-wide (credits_roll.h).
#pragma once

#include <cstdint>
#include <vector>

#include "core/camera.h"
#include "core/fixed_steps.h"
#include "core/listed_fields.h"
#include "core/scene.h"
#include "geometry/float3.h"
#include "geometry/placement.h"
#include "geometry/tentacle.h"
#include "gl/vertex_stream.h"
#include "scenes/scene_state.h"
#include "scenes/scene_windows.h"

struct ShaderProgram;

// The corners of a square of side 1 at z = 0, as its quad lists them.
inline constexpr float kSquareCorners[4][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}};

#define FLOATING_SQUARE_FIELDS(X)                                              \
  X(Float3, position, {})  /* x in (-20, 20), y in (0, 8), z in (-30, -10) */  \
  X(float, spin, 0.0f)     /* degrees about (1, 1, 1) */                        \
  X(float, pulse, 0.0f)    /* 0..1: how much the music swells it */

struct FloatingSquare {
  DEMO_LISTED_FIELDS(FLOATING_SQUARE_FIELDS)

  // One step sideways, wrapping at +-20; `turned` runs it the other way.
  void Step(bool turned);
  // Translated to its position, turned by its spin about (1, 1, 1), swollen by the music.
  Placement Place(float power) const;
};

#define OCTOPUS_FIELDS(X) X(std::vector<Tentacle>, tentacles, {}) /* 12 */

struct Octopus {
  DEMO_LISTED_FIELDS(OCTOPUS_FIELDS)
};

// What a frame advances; what Init loads stays in the scene. The credits roll is process-wide
// (scenes/process_state.h).
#define OCTOPUS_STATE_FIELDS(X)                                                                    \
  X(Octopus, creature, {})                                                                         \
  X(float, turnPhase, 0.0f)            /* kTurnedPhase for good once the turn event began */       \
  X(float, lastStepTime, 0.0f)         /* ms, last step of the squares */                          \
  X(GatedSteps, simulationSteps, {})   /* the squares' steps */                                    \
  X(float, power, 0.0f)                /* the music level of the current frame */                  \
  X(std::vector<FloatingSquare>, squares, {})

struct OctopusState {
  DEMO_LISTED_FIELDS(OCTOPUS_STATE_FIELDS)
};

class OctopusScene : public SceneWithState<OctopusState> {
 public:
  static constexpr uint32_t kSeed = 2537077822u;  // the creature's shape
  static constexpr int kTentacles = 12;
  static constexpr int kSquares = 100;
  static constexpr int kBallsPerTentacle = 97;
  static constexpr float kTurnedPhase = 3.14159f;
  static constexpr uint32_t kCreditsStart = kCreditsWindow.start;  // the roll is drawn after this clock

  int Init() override;
  void Update() override;
  void Render() override;
  void Reset() override;

  // 50000 during the lit half of the strobe's ~63 ms square wave, strictly inside its event;
  // 0 otherwise.
  float Strobe() const;
  // The music level the glow and the squares follow: the mean of spectrum values 0..510, x 100.
  static float MusicPower(const float* spectrum);

  // --- What Init loads ---
  ShaderProgram* floorProgram = nullptr;  // "reflex"
  ShaderProgram* tvProgram = nullptr;     // "tv"
  Event* turnEvent = nullptr;             // "OctopusCh"
  Event* strobeEvent = nullptr;           // "OctopusDel"
  Event* logoEvent = nullptr;             // "OctopusLogo"
  Camera camera;

  // What Init found: a missing image or target was logged once there, and the pass that needs
  // it draws a plainer picture instead.
  struct Found {
    bool ball = false, square = false, honeycomb = false, normals = false, logo = false;
    bool credits = false;  // "creditos.jpg"
    bool targets = false;  // every render target the frame draws through
  };
  Found found;

  // The tentacles' program, shared by both objects.
  static ShaderProgram* tentacleProgram;  // "octopus"

 private:
  // additive: the balls added as light instead of composited front to back in alpha; `state`:
  // further bits for SetDrawState (kAlphaOnly for the mask the floor reflects)
  void DrawOctopus(float level, float strobe, bool additive = false, unsigned state = 0);
  void DrawTentacleBalls(bool additive, unsigned state) const;
  void DrawSquares(float power);
  void DrawSquaresReference(float power) const;  // octopus_reference_immediate.cpp
  void DrawFloor(float strobe);
  void BuildBalls();
  void RenderWithoutTargets(float strobe, float power);
  void FindLogoBox();
  void DrawLogo();

  VertexStream balls_;    // the balls of this frame, four corners each
  VertexStream squares_;  // the squares, the same way
  LineStream outlines_;   // the squares' outlines, when their picture is missing
  VertexStream quad_;     // the floor and the logo
  struct {
    float s0 = 0, t0 = 0, s1 = 1, t1 = 1;
  } logoBox_;  // where the logo picture has alpha, texture coordinates
};
