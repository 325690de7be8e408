#include "scenes/octopus/credits_roll.h"

#include <cmath>

#include "gl/draw_state.h"
#include "gl/matrices.h"
#include "gl/programs.h"
#include "gl/texture_bind.h"
#include "gl/vertex_stream.h"
#include "resources/texture_manager.h"
#include "scenes/music_level.h"
#include "scenes/octopus/credits_geometry.h"
#include "scenes/octopus/octopus_scene.h"
#include "scenes/process_state.h"

// --- Stage machine ---

void CreditsState::Step() {
  // each test is made on the single-precision value just stored
  switch (stage) {
    case 0:  // slide up into view
      slideY = slideY + 0.008f;
      if (slideY > 0.0f) stage = 1;
      break;
    case 1:  // turn until it reads
      angle = angle + 1.2f;
      if (angle > 90.0f) stage = 2;
      break;
    case 2:  // hold the title
      pause = pause - 0.0008f;
      if (pause <= 0.0f) {
        pause = 0.05f;
        stage = 3;
      }
      break;
    case 3:  // scroll through the roles and libraries
      scrollV = scrollV - 0.003f;
      if (scrollV < -0.6f) stage = 4;
      break;
    case 4:  // turn back, past upright
      angle = angle - 1.2f;
      if (angle < -26.5f) stage = 5;
      break;
    case 5:
      pause = pause - 0.0008f;
      if (pause <= 0.0f) {
        pause = 0.05f;
        stage = 6;
      }
      break;
    case 6:  // slide away to the right
      slideX = slideX + 0.008f;
      if (slideX > 1.8f) stage = 7;
      break;
    case 7:  // the camera rolls
      upX = upX + 0.008f;
      upY = upY - 0.005f;
      if (upY < 0.0f) stage = 8;
      break;
    case 8:  // from here on the wobble stays off: pause never returns to 0.05
      pause = pause - 0.0008f;
      if (pause <= 0.0f) {
        pause = 0.04f;
        stage = 9;
      }
      break;
    case 9:  // fade out
      brightness = brightness - 0.015f;
      if (brightness <= 0.0f) stage = 10;
      break;
    default:
      break;
  }
}

float CreditsWobble(const CreditsState& state, uint32_t time, const float* spectrum) {
  if (state.pause != 0.05f) return 0.0f;
  const float level = SpectrumLevel(spectrum, MusicBands::kCreditsWobble);
  return std::sin(float(double(time) * 0.05)) * level;
}

int AdvanceCreditsRoll(uint32_t time) {
  const int steps = processState.creditsSteps.Advance(time);
  for (int n = 0; n < steps; ++n) processState.credits.Step();
  return steps;
}

void UpdateCreditsRoll(uint32_t time, const float* spectrum) {
  processState.creditsDrawn = processState.credits;
  processState.credits.wobble = CreditsWobble(processState.credits, time, spectrum);
  AdvanceCreditsRoll(time);
}

// --- Drawing ---

namespace {

void DrawRollSquare(const OctopusScene& scene, const CreditsState& s) {
  // 1..2. added onto the picture. The picture is read as clamped to a black border: outside the
  //       texture window it fades to black, so the square has no visible edge. Without the
  //       picture the square still runs its course as a faint panel.
  SetDrawState(kBlendAdd);
  const ShaderProgram* program = FlatProgram();
  if (scene.found.credits) {
    SetColour(s.brightness, s.brightness, s.brightness, 1.0f);
    BindImage(0, "creditos.jpg", Filter::kLinear, Wrap::kBorder);
    program = TexturedProgram();
  } else {
    const float faint = 0.12f * s.brightness;
    SetColour(faint, faint, faint, 1.0f);
  }

  // 3. the camera, rolled by its up vector
  Camera camera = scene.camera;
  using namespace CreditsGeometry;
  LoadPerspective(camera, kFovDegrees);
  Matrix4 view = Matrix4::Identity();
  view.LookAt({0, 0, kCameraDistance}, {0, 0, -1}, {s.upX, s.upY, 0});

  // 4..5. the square, its texture window squeezed by the wobble
  view.Translate(s.slideX - 0.5f, s.slideY, 0.0f);
  view.Rotate(s.angle, 0.0f, 0.0f, 1.0f);
  view.Scale(kScale, kScale, kScale);
  SetModelView(view);
  const float w = s.wobble, v = s.scrollV, h = kHalfSide;
  const float left = w + kWindowS, right = (kWindowS + 1.0f) - w;
  const float bottom = v + kWindowT + w, top = v + (kWindowT + 1.0f) - w;
  static VertexStream square;
  square.Clear();
  square.Add(-h, -h, 0.0f, left, bottom);
  square.Add(h, -h, 0.0f, right, bottom);
  square.Add(h, h, 0.0f, right, top);
  square.Add(-h, h, 0.0f, left, top);
  DrawQuads(program, square);
}

}  // namespace

void DrawCreditsRoll(const OctopusScene& scene) {
  // 1..6. Faded out (stage 10) the square would add black: the picture is the same without it.
  // 7..8. (the next frame's wobble and the steps) are the frame's update: UpdateCreditsRoll
  if (processState.creditsDrawn.brightness > 0.0f) DrawRollSquare(scene, processState.creditsDrawn);
}
