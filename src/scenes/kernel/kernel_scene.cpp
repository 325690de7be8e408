// The kernel's start-up and simulation: no GL here, so the tests run it without a window.
#include "scenes/kernel/kernel_scene.h"

#include <cmath>
#include <string>

#include "core/launch_settings.h"
#include "geometry/random.h"
#include "resources/shader_manager.h"
#include "scenes/music_level.h"
#include "scenes/process_state.h"

namespace {

// A value in [-1, 1] from one draw.
float Signed(float r) { return 2.0f * r - 1.0f; }

// Three draws fill a direction, the first going to z and the last to x.
Float3 DrawDirection(RandomDraw draw) {
  const float r1 = draw();
  const float r2 = draw();
  const float r3 = draw();
  return Float3{Signed(r3), Signed(r2), Signed(r1)};
}

}  // namespace

// --- Records ---

void Ring::Step(RandomDraw draw) {
  phase += spinSpeed;
  burstTimer -= 0.001f;
  if (burstTimer <= 0.0f) {
    const float r = draw();
    if (bursting == 0.0f) {
      tiltRate *= 3.0f;
      spinSpeed *= 5.0f;
      burstTimer = 0.5f * r;  // a burst lasts up to 500 steps
      bursting = 1.0f;
    } else {
      tiltRate /= 3.0f;
      spinSpeed /= 5.0f;
      burstTimer = r;  // a calm period up to 1000
      bursting = 0.0f;
    }
  }
}

float Ring::TiltAt(float time) const {
  // proportional to the clock: a burst turns the ring to a new attitude at once
  return float(time * 0.01) * tiltRate + baseTilt;
}

Placement Ring::Tumble(float time) const { return Placement().Rotate(TiltAt(time), axisX, 0.0f, axisZ); }

Placement Ring::Box(int angle) const {
  return Placement().Rotate(float(angle) + phase, 0.1f, 1.0f, 0.0f).Translate(radius, 0.0f, 0.0f);
}

Placement Spark::PlaceFlare() const { return Placement().Translate(position + direction * 14.0f).Scale(3.0f); }

void Spark::Step(RandomDraw draw) {
  position += direction * 0.5f;
  life -= 0.01f;
  if (life < 0.0f) {
    position = Float3{0.0f, 0.0f, 0.0f};
    direction = DrawDirection(draw);
    life = 2.0f * draw();
  }
}

// --- Start-up ---

int KernelScene::Init() {
  camera = Camera();
  camera.viewportWidth = launchSettings.width;
  camera.viewportHeight = launchSettings.height;
  kernelProgram = ShaderManager::Get("kernel");
  edgeProgram = ShaderManager::Get("edge");
  ShaderManager::Get("edge2");  // kept in the set of programs; no pass uses it
  combine2Program = ShaderManager::Get("combine2");
  feyeProgram = ShaderManager::Get("feye");
  tvProgram = ShaderManager::Get("tv");
  Reset();
  return 1;
}

void KernelScene::Reset() {
  struct RingShape {
    float radius, baseTilt, spinSpeed;
  };
  const RingShape shapes[kRingCount] = {{13, 0, 1.0f}, {9, 45, -2.0f}, {11, -60, 1.8f}, {16, -45, -1.8f}};
  state() = KernelState();
  for (const RingShape& shape : shapes) {
    Ring ring;
    ring.phase = 360.0f * RandomFloat();
    ring.axisX = RandomFloat();
    ring.axisZ = RandomFloat();
    ring.burstTimer = RandomFloat();
    ring.bursting = 0.0f;
    ring.tiltRate = 5.0f;
    ring.radius = shape.radius;
    ring.baseTilt = shape.baseTilt;
    ring.spinSpeed = shape.spinSpeed;
    rings.push_back(ring);
  }

  for (int i = 0; i < kSmokeCount; ++i) {
    Smoke smoke;
    const float r1 = RandomFloat();
    const float r2 = RandomFloat();
    smoke.freqX = Signed(r1) * 0.1f;
    smoke.freqY = Signed(r2) * 0.1f;
    smoke.textureName = "smoke" + std::to_string(RuntimeRand() % 4 + 1) + ".png";
    smokes.push_back(smoke);
  }

  for (int i = 0; i < kSparkCount; ++i) {
    Spark spark;
    spark.direction = DrawDirection(RandomFloat);
    RandomFloat();  // drawn and not used
    spark.life = 2.0f * RandomFloat();
    spark.position = Float3{0.0f, 0.0f, 0.0f};
    sparks.push_back(spark);
  }

  lastStepTime = startTime;  // the first step comes more than 17 ms into the window
  simulationSteps.Reset(lastStepTime);
}

// --- Simulation ---

void KernelScene::Update() {
  // the light's swing runs on a fixed grid of the clock from the scene's first frame
  for (int n = lightSteps.Advance(currentTime); n > 0; --n) {
    processState.kernelLightAngle += 0.02f;
    light[0] = 4.0f * std::sin(processState.kernelLightAngle) + 2.0f;
  }

  // the steps of a 60 fps play that lets a frame step only 17 ms after the last: 30 a second
  for (int n = simulationSteps.Advance(currentTime); n > 0; --n) Step(RandomFloat);
  lastStepTime = simulationSteps.LastStep();

  // the music level, once a frame: the lit rings and their silhouette grow alike
  float spectrum[MusicSystem::kSpectrumSize];
  ReadSpectrum(currentTime, spectrum);
  musicLevel = MusicLevel(spectrum);
}

void KernelScene::Step(RandomDraw draw) {
  for (Ring& ring : rings) ring.Step(draw);
  for (Spark& spark : sparks) spark.Step(draw);
}

float KernelScene::MusicLevel(const float* spectrum) {
  return SpectrumLevel(spectrum, MusicBands::kKernelSize);
}
