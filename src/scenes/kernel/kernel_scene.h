// The kernel: four rings of tapered, veined boxes that tumble, spin and swell with the music
// inside a cloud of sparks and drifting smoke, finished with an outline glow and a fish-eye lens.
// It does NOT seed any generator: its draws continue the shared sequence, and the smoke images
// are picked from the C runtime's sequence (RuntimeRand).
#pragma once

#include <array>
#include <cstdint>
#include <string>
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

// A draw of the shared generator, or of a stand-in in the tests: a float in [0, 1].
using RandomDraw = float (*)();

// One ring of fifteen boxes.
#define RING_FIELDS(X)                                                                        \
  X(float, radius, 0.0f)      /* distance of the boxes from the spin axis, world units */     \
  X(float, axisX, 0.0f)       /* tumble axis (axisX, 0, axisZ), each in [0, 1] */              \
  X(float, axisZ, 0.0f)                                                                       \
  X(float, baseTilt, 0.0f)    /* tumble angle offset, degrees */                              \
  X(float, phase, 0.0f)       /* spin angle of the boxes around the ring, degrees */          \
  X(float, tiltRate, 0.0f)    /* tumble speed, degrees per 100 ms of clock */                 \
  X(float, spinSpeed, 0.0f)   /* degrees added to phase every step */                         \
  X(float, burstTimer, 0.0f)  /* what is left of the calm or burst period; 0.001 goes every step */ \
  X(float, bursting, 0.0f)    /* 0 calm, 1 bursting */

struct Ring {
  DEMO_LISTED_FIELDS(RING_FIELDS)

  // One simulation step: spin on, and at the end of a period toggle between calm and burst
  // (a burst spins five times and tumbles three times as fast), drawing the new period's length.
  void Step(RandomDraw draw);
  // Tumble angle at `time` ms, degrees.
  float TiltAt(float time) const;
  // The whole ring tumbling about its axis at `time` ms.
  Placement Tumble(float time) const;
  // The box at `angle` degrees of the ring, turned about (0.1, 1, 0) and out to the radius.
  Placement Box(int angle) const;
};

#define SMOKE_FIELDS(X)                                                         \
  X(float, freqX, 0.0f)  /* angular speeds of the sway, in [-0.1, 0.1] */          \
  X(float, freqY, 0.0f)                                                           \
  X(std::string, textureName, {})  /* "smoke1.png" .. "smoke4.png" */

struct Smoke {
  DEMO_LISTED_FIELDS(SMOKE_FIELDS)
};

#define SPARK_FIELDS(X)                                                                  \
  X(Float3, direction, {})  /* each component in [-1, 1], not normalised */             \
  X(Float3, position, {})   /* starts at the centre */                                  \
  X(float, life, 0.0f)      /* starts in [0, 2], 0.01 less every step; also its brightness */

struct Spark {
  DEMO_LISTED_FIELDS(SPARK_FIELDS)

  void Step(RandomDraw draw);  // flies on; below 0 life it is reborn at the centre
  // Its flare: a unit quad at the tip of its line, 14 times its direction out, scaled by 3.
  Placement PlaceFlare() const;
};

using KernelLight = std::array<float, 4>;

// What a frame advances; what Init loads stays in the scene. The light's swing is process-wide
// (scenes/process_state.h).
#define KERNEL_STATE_FIELDS(X)                                                                 \
  X(KernelLight, light, {2.0f, 0.0f, 1.0f, 1.0f}) /* swings; the ring pass lights from its own place */ \
  X(uint32_t, lastStepTime, 0)        /* ms */                                                  \
  X(GatedSteps, simulationSteps, {})  /* the rings and the sparks */                            \
  X(std::vector<Ring>, rings, {})                                                               \
  X(std::vector<Smoke>, smokes, {})                                                             \
  X(std::vector<Spark>, sparks, {})                                                             \
  X(float, musicLevel, 0.0f)          /* of the current frame; both ring passes draw with it */ \
  X(FixedSteps, lightSteps, {})       /* the light's swing, from the scene's first frame */

struct KernelState {
  DEMO_LISTED_FIELDS(KERNEL_STATE_FIELDS)
};

class KernelScene : public SceneWithState<KernelState> {
 public:
  static constexpr int kRingCount = 4;
  static constexpr int kSmokeCount = 10;
  static constexpr int kSparkCount = 200;
  static constexpr int kBoxesPerRing = 15;

  int Init() override;
  void Update() override;
  void Render() override;
  void Reset() override;

  // One simulation step of rings and sparks; Update runs the steps owed, 30 a second.
  void Step(RandomDraw draw);

  // --- What Init loads ---
  Camera camera;
  ShaderProgram* edgeProgram = nullptr;
  ShaderProgram* kernelProgram = nullptr;
  ShaderProgram* combine2Program = nullptr;
  ShaderProgram* feyeProgram = nullptr;
  ShaderProgram* tvProgram = nullptr;

  // Mean of bins 0..510 of a 512-value spectrum, times 50: the rings grow by this much.
  static float MusicLevel(const float* spectrum);

 private:
  void DrawColourPass();
  void DrawRings(bool silhouette);
  void BuildBoxBatch();  // every box of the four rings at the frame's scale and time
  void DrawFlares();

  VertexStream boxes_;       // triangles of every box of every ring, placed, once a frame
  VertexStream flares_;      // four corners per spark
  LineStream sparkLines_;
};
