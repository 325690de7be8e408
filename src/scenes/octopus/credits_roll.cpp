#include "scenes/octopus/credits_roll.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cmath>

#include "resources/texture_manager.h"
#include "scenes/music_level.h"
#include "scenes/octopus/octopus_scene.h"
#include "scenes/scene_gl.h"

CreditsState creditsState;
CreditsState creditsDrawn;
FixedSteps creditsSteps;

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

void ResetCreditsRoll() {
  creditsState = CreditsState();
  creditsDrawn = CreditsState();
  creditsSteps = FixedSteps();
}

float CreditsWobble(const CreditsState& state, uint32_t time, const float* spectrum) {
  if (state.pause != 0.05f) return 0.0f;
  const float level = SpectrumLevel(spectrum, MusicBands::kCreditsWobble);
  return std::sin(float(double(time) * 0.05)) * level;
}

int AdvanceCreditsRoll(uint32_t time) {
  const int steps = creditsSteps.Advance(time);
  for (int n = 0; n < steps; ++n) creditsState.Step();
  return steps;
}

void UpdateCreditsRoll(uint32_t time, const float* spectrum) {
  creditsDrawn = creditsState;
  creditsState.wobble = CreditsWobble(creditsState, time, spectrum);
  AdvanceCreditsRoll(time);
}

// --- Drawing ---

namespace {

void DrawRollSquare(const OctopusScene& scene, const CreditsState& s) {

  // 1..2. added onto the picture. The legacy clamp blends towards the black border outside the
  //       texture window, so the square has no visible edge. Without the picture the square
  //       still runs its course as a faint panel.
  SetDrawState(kBlendAdd | (scene.found.credits ? kTextured : 0));
  if (scene.found.credits) {
    glColor4f(s.brightness, s.brightness, s.brightness, 1.0f);
    TextureManager::Bind("creditos.jpg", 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  } else {
    const float faint = 0.12f * s.brightness;
    glColor4f(faint, faint, faint, 1.0f);
  }

  // 3. the camera, rolled by its up vector
  Camera camera = scene.camera;
  LoadPerspective(camera, 65.0f);
  gluLookAt(0, 0, 1, 0, 0, -1, s.upX, s.upY, 0);

  // 4..5. the square, its texture window squeezed by the wobble
  glTranslatef(s.slideX - 0.5f, s.slideY, 0.0f);
  glRotatef(s.angle, 0.0f, 0.0f, 1.0f);
  glScalef(3.0f, 3.0f, 3.0f);
  const float w = s.wobble, v = s.scrollV;
  glBegin(GL_QUADS);
  glTexCoord2f(w + 0.14f, v + 0.38f + w);
  glVertex3f(-0.6f, -0.6f, 0.0f);
  glTexCoord2f(1.14f - w, v + 0.38f + w);
  glVertex3f(0.6f, -0.6f, 0.0f);
  glTexCoord2f(1.14f - w, v + 1.38f - w);
  glVertex3f(0.6f, 0.6f, 0.0f);
  glTexCoord2f(w + 0.14f, v + 1.38f - w);
  glVertex3f(-0.6f, 0.6f, 0.0f);
  glEnd();
}

}  // namespace

void DrawCreditsRoll(const OctopusScene& scene) {
  // 1..6. Faded out (stage 10) the square would add black: the picture is the same without it.
  // 7..8. (the next frame's wobble and the steps) are the frame's update: UpdateCreditsRoll
  if (creditsDrawn.brightness > 0.0f) DrawRollSquare(scene, creditsDrawn);
}
