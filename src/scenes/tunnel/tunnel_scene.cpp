#include "scenes/tunnel/tunnel_scene.h"

#include <cmath>
#include <string>

#include "core/demo_clock.h"
#include "core/launch_settings.h"
#include "geometry/matrix4.h"
#include "geometry/random.h"
#include "geometry/tetrahedron.h"
#include "gl/matrices.h"
#include "gl/pass_helpers.h"
#include "gl/programs.h"
#include "gl/texture_bind.h"
#include "postprocess/postprocess.h"
#include "resources/config_manager.h"
#include "resources/shader_manager.h"
#include "resources/texture_manager.h"
#include "scenes/process_state.h"
#include "scenes/tetra_stream.h"

// --- Simulation ---

void TunnelTetra::Step(float now, bool respawnAllowed) {
  angle += spin;
  position.z = float(position.z + 0.3);
  if (position.z > 0.0f && respawnAllowed) {
    if (!processState.tunnelRespawnBaseTimeSet) {
      processState.tunnelRespawnBaseTimeSet = true;
      processState.tunnelRespawnBaseTime = now;
    }
    position.z = -40.0f;
    const float elapsed = now - processState.tunnelRespawnBaseTime;
    position.x = 4.0f * std::sin(float(elapsed * 0.001)) + home.x;
    position.y = 3.0f * std::sin(float(elapsed * 0.0005)) + home.y;
  }
}

int TunnelScene::Init() {
  camera.fov = 60.0f;
  camera.aspect = aspectRatio;
  camera.nearPlane = 0.1f;
  camera.farPlane = 100.0f;
  tunnel2Program = ShaderManager::Get("tunnel2");
  tvProgram = ShaderManager::Get("tv");
  flashEvent = System::GetEvent("TunnelFlash");
  endEvent = System::GetEvent("TunnelEnd");
  Reset();
  return 1;
}

void TunnelScene::Reset() {
  state() = TunnelState();

  // Rings of 40 around an ellipse, 0.8 apart. The spacing accumulates in single precision,
  // which gives 51 rings, the last just short of 40 units deep.
  for (float d = 0.0f; d < 40.0f; d = float(d + 0.8)) {
    const float z = -d - 30.0f;
    float theta = 0.0f;
    for (int i = 0; i < kRingSize; ++i) {
      const float x = 5.0f * float(std::cos(double(theta)));
      const float y = 3.0f * float(std::sin(double(theta)));
      TunnelTetra tetra;
      tetra.position = tetra.home = Float3{x, y, z};
      const float r1 = RandomFloat();
      const float r2 = RandomFloat();
      tetra.angle = 359.0f * r1;
      tetra.scale = 0.5f;
      tetra.spin = 0.5f * r2 + 0.1f;
      tetras.push_back(tetra);
      theta = float(theta + kPi / 20.0);
    }
  }
  lastStepTime = startTime;
  simulationSteps.Reset(lastStepTime);

  for (int i = 0; i < kStreakCount; ++i) {
    const float r1 = RandomFloat();
    const float r2 = RandomFloat();
    const float r3 = RandomFloat();
    streaks.push_back(Streak{Float3{3.0f * (2.0f * r1 - 1.0f), 2.0f * (2.0f * r2 - 1.0f), -40.0f * r3}});
  }
}

void TunnelScene::Update() {
  // the lights sway by one step a frame of a 60 fps play: the steps the clock owes, whatever the
  // frame rate
  float& phase = processState.tunnelLightPhase;
  for (int steps = processState.tunnelLightSteps.Advance(currentTime); steps > 0; --steps) {
    phase = float(phase + 0.01);
  }
  light2[0] = 5.0f * std::sin(float(0.9 * phase));
  light1[0] = 3.0f * std::sin(float(-3.5 * phase));

  // the steps of a 60 fps play that lets a frame step only 17 ms after the last: 30 a second
  const uint32_t t = currentTime;
  for (int steps = simulationSteps.Advance(t); steps > 0; --steps) {
    for (TunnelTetra& tetra : tetras) {
      const bool respawnAllowed = EventProgress(endEvent, int32_t(t)) == 0.0f;
      tetra.Step(float(t), respawnAllowed);
    }
    for (Streak& streak : streaks) {
      streak.position.z = float(streak.position.z + 0.4);
      if (streak.position.z > 0.0f) streak.position.z = -40.0f;
    }
  }
  lastStepTime = simulationSteps.LastStep();
}

// --- Drawing ---

Placement TunnelTetra::Place() const {
  return Placement().Translate(position).Rotate(angle, 1.0f, 1.0f, 1.0f).Scale(scale);
}

void TunnelScene::BuildTetraVertices(VertexStream* out) const {
  out->Clear();
  out->positions.reserve(tetras.size() * kTetraVertexCount * 3);
  out->normals.reserve(tetras.size() * kTetraVertexCount * 3);
  out->texCoords.reserve(tetras.size() * kTetraVertexCount * 2);
  for (const TunnelTetra& tetra : tetras) {
    const Placement placement = tetra.Place();
    const Matrix4 place = placement.Matrix();
    // the normal matrix of rotation times uniform scale is the rotation over the scale
    const Matrix4 turn = placement.Turn();
    const float unscale = 1.0f / tetra.scale;
    for (int i = 0; i < kTetraVertexCount; ++i) {
      const float* mesh = &kTetraVertices[i * kTetraVertexFloats];
      const Float3 n = turn.TransformVector(Float3{mesh[2], mesh[3], mesh[4]});
      const Float3 p = place.TransformPoint(Float3{mesh[5], mesh[6], mesh[7]});
      out->texCoords.insert(out->texCoords.end(), {mesh[0], mesh[1]});
      out->normals.insert(out->normals.end(), {n.x * unscale, n.y * unscale, n.z * unscale});
      out->positions.insert(out->positions.end(), {p.x, p.y, p.z});
    }
  }
}

void TunnelScene::DrawTetraStream(const ShaderProgram* program) {
  BuildTetraVertices(&tetraVertices);
  DrawTriangles(program, tetraVertices);
}

void TunnelScene::DrawTetras(const ShaderProgram* program) const {
  const Matrix4 view = ModelView();
  for (const TunnelTetra& tetra : tetras) {
    SetModelView(view);
    ApplyPlacement(tetra.Place());
    DrawTriangles(program, TetraMesh());
  }
  SetModelView(view);
}

void TunnelScene::DrawStreakLines() {
  streakLines.Clear();
  for (const Streak& streak : streaks) {
    const Float3& p = streak.position;
    const float g = 1.0f + p.z / 40.0f;  // white at the camera, black at the far end
    const float colour[4] = {g, g, g, 1.0f};
    streakLines.Add(p, Float3{p.x, p.y, p.z + 1.0f}, 0.0f, 1.0f, colour);
  }
  DrawLines(TexturedLineProgram(), streakLines, 2.0f);
}

void TunnelScene::DrawPass() {
  // the camera bobs 1.5 units with a period of about 3.1 s
  const float bob = 1.5f * std::sin(float(currentTime / 500.0));

  // 1..2. cleared
  ClearTarget();

  // 3..7. the tetrahedra, lit by the two swaying lights, hiding each other. Without their program:
  //       their surface pattern, unlit.
  LoadPerspective(camera, 75.0f);
  Matrix4 view = Matrix4::Identity();
  view.LookAt({0, -bob, 0}, {0, -bob, -1}, {0, 1, 0});
  SetModelView(view);
  SetDrawState(kDepthTest);
  SetColour(1.0f, 1.0f, 1.0f, 1.0f);
  BindImage(0, "tetra.tga");
  const ShaderProgram* program = ShaderManager::Usable(tunnel2Program) ? tunnel2Program : TexturedProgram();
  ShaderManager::Use(program);
  ShaderManager::SetSamplers(program);
  ShaderManager::SetUniform4f(program, "light1", light1[0], light1[1], light1[2], light1[3]);
  ShaderManager::SetUniform4f(program, "light2", light2[0], light2[1], light2[2], light2[3]);
  if (renderOptions.reference) {
    DrawTetras(program);
  } else {
    DrawTetraStream(program);
  }

  // 8..11. streaks added as light, two pixels wide and smoothed: they do not bob, and the
  //        tetrahedra hide those behind them
  view = Matrix4::Identity();
  view.LookAt({0, 0, 0}, {0, 0, -1}, {0, 1, 0});
  SetModelView(view);
  SetDrawState(kBlendAdd | kDepthTest);
  BindImage(0, "rayo.jpg");
  if (renderOptions.reference) {
    DrawStreaksReference();
  } else {
    DrawStreakLines();
  }
}

// --- Frame ---

void TunnelScene::Render() {
  // 1. whole window
  ClearWholeWindow();

  // 2. the tunnel
  BindTarget(Targets::kFullScreen);
  DrawPass();
  UnbindTarget();

  // 3. glow
  const int passes = ConfigManager::GetInt("BlurPasses");
  const float power = ConfigManager::GetFloat("BlurPower");
  const RenderTarget glow = PostProcess::Blur(Targets::kFullScreen, passes, 0.015f, 0.015f, power);

  // 4..6. picture plus glow: a plain copy, then the glow added on top
  BindTarget(Targets::kFullScreen2);
  ClearTarget();
  DrawTargetQuad(Targets::kFullScreen, 0);
  AddGlow(glow, 1.0f);
  UnbindTarget();

  // 7..8. back buffer, letterbox band
  BeginBand();

  // 9. through the tv filter
  DrawThroughTv(tvProgram, Targets::kFullScreen2, float(currentTime), 0.0f);

  // 10. the whole band turns white while the flash runs
  const float flash = EventProgress(flashEvent, int32_t(currentTime));
  if (flash > 0.0f && flash < 1.0f) DrawFlash(1.0f);
}
