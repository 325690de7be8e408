// The kernel: four rings of tapered, veined boxes that tumble, spin and swell with the music
// inside a cloud of sparks and drifting smoke, finished with an outline glow and a fish-eye lens.
// It does NOT seed any generator: its draws continue the shared sequence, and the smoke images
// are picked from the C runtime's sequence (RuntimeRand).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/camera.h"
#include "core/fixed_steps.h"
#include "core/scene.h"
#include "geometry/float3.h"
#include "geometry/placement.h"
#include "gl/vertex_stream.h"

struct ShaderProgram;

// A draw of the shared generator, or of a stand-in in the tests: a float in [0, 1].
using RandomDraw = float (*)();

// One ring of fifteen boxes.
struct Ring {
  float radius;      // distance of the boxes from the spin axis, world units
  float axisX;       // tumble axis (axisX, 0, axisZ), each in [0, 1]
  float axisZ;
  float baseTilt;    // tumble angle offset, degrees
  float phase;       // spin angle of the boxes around the ring, degrees
  float tiltRate;    // tumble speed, degrees per 100 ms of clock
  float spinSpeed;   // degrees added to phase every step
  float burstTimer;  // what is left of the calm or burst period; 0.001 goes every step
  float bursting;    // 0 calm, 1 bursting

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

struct Smoke {
  float freqX, freqY;       // angular speeds of the sway, in [-0.1, 0.1]
  std::string textureName;  // "smoke1.png" .. "smoke4.png"
};

struct Spark {
  Float3 direction;  // each component in [-1, 1], not normalised
  Float3 position;   // starts at the centre
  float life;        // starts in [0, 2], 0.01 less every step; also its brightness

  void Step(RandomDraw draw);  // flies on; below 0 life it is reborn at the centre
  // Its flare: a unit quad at the tip of its line, 14 times its direction out, scaled by 3.
  Placement PlaceFlare() const;
};

class KernelScene : public Scene {
 public:
  static constexpr int kRingCount = 4;
  static constexpr int kSmokeCount = 10;
  static constexpr int kSparkCount = 200;
  static constexpr int kBoxesPerRing = 15;

  int Init() override;
  void Update() override;
  void Render() override;
  void Reset() override;
  void DescribeState(StateDump* out) const override;

  // One simulation step of rings and sparks; Update runs the steps owed, 30 a second.
  void Step(RandomDraw draw);

  // --- Simulation state, readable by tests ---
  Camera camera;
  float light[4] = {2.0f, 0.0f, 1.0f, 1.0f};  // swings; the ring pass lights from its own place
  uint32_t lastStepTime = 0;  // ms
  GatedSteps simulationSteps;  // the rings and the sparks
  std::vector<Ring> rings;
  std::vector<Smoke> smokes;
  std::vector<Spark> sparks;
  ShaderProgram* edgeProgram = nullptr;
  ShaderProgram* kernelProgram = nullptr;
  ShaderProgram* combine2Program = nullptr;
  ShaderProgram* feyeProgram = nullptr;
  ShaderProgram* tvProgram = nullptr;
  float musicLevel = 0.0f;  // of the current frame; both ring passes draw with it

  // Process-wide swing of the light's x, 0.02 rad at 60 steps a second of clock. The ring pass
  // sets its own light, so the swing never reaches the picture.
  static float lightAngle;
  static void ResetProcessState();  // the swing as at program start

  // Mean of bins 0..510 of a 512-value spectrum, times 50: the rings grow by this much.
  static float MusicLevel(const float* spectrum);

 private:
  void DrawColourPass();
  void DrawRings(bool silhouette);
  void BuildBoxBatch();  // every box of the four rings at the frame's scale and time
  void DrawFlares();

  FixedSteps lightSteps_;  // from the scene's first frame
  VertexStream boxes_;       // triangles of every box of every ring, placed, once a frame
  VertexStream flares_;      // four corners per spark
  LineStream sparkLines_;
};
