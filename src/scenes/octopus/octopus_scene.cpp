#include "scenes/octopus/octopus_scene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/events.h"
#include "geometry/matrix4.h"
#include "geometry/random.h"
#include "music/music_system.h"
#include "gl/matrices.h"
#include "gl/pass_helpers.h"
#include "gl/programs.h"
#include "gl/render_target.h"
#include "gl/screen_quad.h"
#include "gl/texture_bind.h"
#include "postprocess/postprocess.h"
#include "resources/config_manager.h"
#include "resources/shader_manager.h"
#include "resources/texture_manager.h"
#include "scenes/music_level.h"
#include "scenes/octopus/credits_roll.h"

ShaderProgram* OctopusScene::tentacleProgram = nullptr;

namespace {

// Every target the frame draws through, the blur's included.
const char* const kTargets[] = {"FBOFullScreen", "FBOFullScreen_2", "FBOFullScreen_3",
                                "FBO512",        "FBO256",          "FBO256_2"};

}  // namespace

// --- Simulation ---

Placement FloatingSquare::Place(float power) const {
  return Placement().Translate(position).Rotate(spin, 1.0f, 1.0f, 1.0f).Scale(pulse * power + 1.0f);
}

void FloatingSquare::Step(bool turned) {
  if (!turned) {
    position.x += 0.1f;
    if (position.x > 20.0f) position.x = -20.0f;
    spin += 1.0f;
  } else {
    position.x -= 0.1f;
    if (position.x < -20.0f) position.x = 20.0f;
    spin -= 1.0f;
  }
}

int OctopusScene::Init() {
  // 1. camera
  camera = Camera();

  // 2..5. the octopus and the squares
  Reset();

  // 6. (the point size of the fixed pipeline's days: the scene draws no points)

  // 7. programs and events; a missing one was logged by its lookup
  floorProgram = ShaderManager::Get("reflex");
  tentacleProgram = ShaderManager::Get("octopus");
  tvProgram = ShaderManager::Get("tv");
  turnEvent = System::GetEvent("OctopusCh");
  strobeEvent = System::GetEvent("OctopusDel");
  logoEvent = System::GetEvent("OctopusLogo");

  // Images and targets are looked up once here, so that a missing one logs one line rather than
  // one a frame; its pass draws a plainer picture instead.
  found.ball = TextureManager::GetTexure("ball_e.png") != nullptr;
  found.square = TextureManager::GetTexure("square.png") != nullptr;
  found.honeycomb = TextureManager::GetTexure("panal.png") != nullptr;
  found.normals = TextureManager::GetTexure("panalnormal.png") != nullptr;
  found.logo = TextureManager::GetTexure("vesperine.png") != nullptr;
  found.credits = TextureManager::GetTexure("creditos.jpg") != nullptr;
  found.targets = true;
  for (const char* target : kTargets) {
    if (!TextureManager::GetTexure(target)) found.targets = false;
  }

  if (found.logo) FindLogoBox();
  return 1;
}

void OctopusScene::Reset() {
  // the octopus: the same shape in both objects and on every run
  state() = OctopusState();
  SetRandomState(kSeed);
  for (int i = 0; i < 6; ++i) RandomFloat();  // two triples that only advance the generator
  for (int i = 0; i < kTentacles; ++i) creature.tentacles.push_back(BuildOctopusTentacle());

  // squares in a slab behind the octopus
  for (int i = 0; i < kSquares; ++i) {
    const float r1 = RandomFloat();
    const float r2 = RandomFloat();
    const float r3 = RandomFloat();
    const float r4 = RandomFloat();
    RandomFloat();  // drawn and not used
    const float r6 = RandomFloat();
    FloatingSquare square;
    square.position = Float3(20.0f * (2.0f * r3 - 1.0f), 8.0f * r2, -20.0f * r1 - 10.0f);
    square.spin = 360.0f * r4;
    square.pulse = r6;
    squares.push_back(square);
  }
}

void OctopusScene::Update() {
  // the sway follows the clock on every frame
  AnimateTentacles(creature.tentacles, int32_t(currentTime));

  // once the turn has begun the squares show, run the other way and the swim changes side
  if (EventProgress(turnEvent, int32_t(currentTime)) > 0.0f) turnPhase = kTurnedPhase;

  // the squares: the steps of a 60 fps play that lets a frame step only 17 ms after the last,
  // 30 a second
  for (int steps = simulationSteps.Advance(currentTime); steps > 0; --steps) {
    for (FloatingSquare& square : squares) square.Step(turnPhase != 0.0f);
  }
  lastStepTime = float(simulationSteps.LastStep());

  // the music level: the glow and the squares swell with it
  float spectrum[MusicSystem::kSpectrumSize];
  ReadSpectrum(currentTime, spectrum);
  power = MusicPower(spectrum);

  // the closing object's credits: the frame draws the roll as it stands, then it moves on
  if (currentTime > kCreditsStart) UpdateCreditsRoll(currentTime, spectrum);
}

float OctopusScene::Strobe() const {
  const float p = EventProgress(strobeEvent, int32_t(currentTime));
  if (p > 0.0f && p < 1.0f && std::sin(float(double(currentTime) * 0.1)) > 0.0f) return 50000.0f;
  return 0.0f;
}

float OctopusScene::MusicPower(const float* spectrum) {
  return SpectrumLevel(spectrum, MusicBands::kOctopusGlow);
}

// --- Drawing ---

// The balls of every tentacle at this frame's sway: 97 squares of side 0.2 facing the camera
// along each curve, in tentacle order. Both copies of the octopus draw the same stream.
void OctopusScene::BuildBalls() {
  balls_.Clear();
  balls_.positions.reserve(size_t(kTentacles) * kBallsPerTentacle * 4 * 3);
  balls_.texCoords.reserve(size_t(kTentacles) * kBallsPerTentacle * 4 * 2);
  for (const Tentacle& tentacle : creature.tentacles) {
    float u = 0.0f;
    for (int k = 0; k < kBallsPerTentacle; ++k) {
      const Float3 p = tentacle.path.Evaluate(u);
      balls_.Add(p.x - 0.1f, p.y - 0.1f, p.z, 0, 0);
      balls_.Add(p.x + 0.1f, p.y - 0.1f, p.z, 1, 0);
      balls_.Add(p.x + 0.1f, p.y + 0.1f, p.z, 1, 1);
      balls_.Add(p.x - 0.1f, p.y + 0.1f, p.z, 0, 1);
      u = float(u + 0.01);  // accumulated: the last ball sits at 0.96
    }
  }
}

// Front to back over a target cleared to alpha 0: the first ball on a pixel shows in full, the
// later ones only through what it left. The sprite's colour is premultiplied, so the program
// takes it as it is. Without the sprite: flat squares along the curves; without the program,
// the sprite times the colour.
void OctopusScene::DrawTentacleBalls(bool additive, unsigned state) const {
  SetDrawState((additive ? kBlendAdd : kBlendUnder) | state);
  const ShaderProgram* program = FlatProgram();
  if (found.ball) {
    BindImage(0, "ball_e.png");
    program = ShaderManager::Usable(tentacleProgram) ? tentacleProgram : TexturedProgram();
    ShaderManager::Use(program);
    ShaderManager::SetSamplers(program);
  }
  DrawQuads(program, balls_);
}

// level 2 is the octopus itself, -2 the copy 2 units lower that the floor reflects.
void OctopusScene::DrawOctopus(float level, float strobe, bool additive, unsigned state) {
  // a strobe flash throws the swim 10 radians ahead
  const float phase = turnPhase + (float(currentTime) + strobe) * 0.0002f;
  LoadPerspective(camera, 65.0f);
  Matrix4 view = Matrix4::Identity();
  view.LookAt({0, 0, 4}, {0, 0, -1}, {0, 1, 0});
  if (strobe == 0.0f) {
    SetColour(0.2f, 0.3f, 1.0f, 0.8f);
  } else {
    SetColour(1.0f, 0.3f, 0.2f, 0.8f);  // flashes red
  }
  if (level == -2.0f) view.Translate(0.0f, -2.0f, 0.0f);
  view.Translate(2.0f * std::sin(3.0f * phase), 0.0f, std::sin(6.0f * phase) + 1.0f);
  SetModelView(view);
  DrawTentacleBalls(additive, state);
}

void OctopusScene::DrawSquares(float power) {
  LoadPerspective(camera, 65.0f);
  Matrix4 view = Matrix4::Identity();
  view.LookAt({0, 0, 0}, {0, 0, -1}, {0, 1, 0});
  SetModelView(view);
  // added as light; without the sprite, outlines
  SetDrawState(kBlendAdd);
  SetColour(0.2f, 0.43f, 0.8f, 0.84f);
  if (renderOptions.reference) {
    DrawSquaresReference(power);
    return;
  }

  // the quads placed on the CPU, all in one stream
  const float texture[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  if (found.square) {
    BindImage(0, "square.png");
    squares_.Clear();
    for (const FloatingSquare& square : squares) {
      const Matrix4 place = square.Place(power).Matrix();
      for (int i = 0; i < 4; ++i) {
        const Float3 corner = place.TransformPoint(Float3(kSquareCorners[i][0], kSquareCorners[i][1], 0.0f));
        squares_.Add(corner.x, corner.y, corner.z, texture[i][0], texture[i][1]);
      }
    }
    DrawQuads(TexturedProgram(), squares_);
  } else {
    outlines_.Clear();
    for (const FloatingSquare& square : squares) {
      const Matrix4 place = square.Place(power).Matrix();
      Float3 corners[4];
      for (int i = 0; i < 4; ++i) {
        corners[i] = place.TransformPoint(Float3(kSquareCorners[i][0], kSquareCorners[i][1], 0.0f));
      }
      for (int i = 0; i < 4; ++i) outlines_.Add(corners[i], corners[(i + 1) % 4]);
    }
    DrawLines(LineProgram(), outlines_, 1.0f);
  }
}

// The honeycomb in the plane y = 0, turning slowly under a camera that sways back and forth;
// "reflex" mirrors the lowered octopus of "FBOFullScreen_2" in it.
void OctopusScene::DrawFloor(float strobe) {
  ClearTarget();
  float f = (float(currentTime) + strobe) * 0.0009f;
  if (strobe != 0.0f) f = -f;
  LoadPerspective(camera, 65.0f);
  Matrix4 view = Matrix4::Identity();
  view.LookAt({0, 1, 4 + std::sin(f)}, {0, 1, -1}, {0, 1, 0});

  // nothing blended; without the honeycomb a plain dark floor
  SetDrawState(0);
  const ShaderProgram* program = ShaderManager::Usable(floorProgram) ? floorProgram : TexturedProgram();
  if (found.honeycomb) {
    BindImage(0, "panal.png");
    SetColour(1.0f, 1.0f, 1.0f, 1.0f);
  } else {
    SetColour(0.08f, 0.12f, 0.25f, 1.0f);
    program = FlatProgram();
  }
  // the mask is read at this pixel's place on the screen, nudged: past the picture's edges it
  // reads a black border
  BindTexture(1, Targets::kFullScreen2, Filter::kLinear, Wrap::kBorder);
  if (found.normals) {
    BindImage(2, "panalnormal.png");
  } else if (program == floorProgram) {
    program = TexturedProgram();  // without its normals the mirror would read a stray unit
  }

  view.Rotate(20.0f * f, 0.0f, 1.0f, 0.0f);
  SetModelView(view);
  ShaderManager::Use(program);
  ShaderManager::SetSamplers(program);
  quad_.Clear();  // the honeycomb repeats 8 times each way
  quad_.Add(-5.0f, 0.0f, 5.0f, 0, 0);
  quad_.Add(5.0f, 0.0f, 5.0f, 8, 0);
  quad_.Add(5.0f, 0.0f, -5.0f, 8, 8);
  quad_.Add(-5.0f, 0.0f, -5.0f, 0, 8);
  DrawQuads(program, quad_);
}

// Where the logo picture has any alpha, in texture coordinates, widened by 16 texels: the band
// quad changes no pixel outside it, and its filtering reaches no further. Read back once: the
// picture never changes.
void OctopusScene::FindLogoBox() {
  const Texture* logo = TextureManager::GetTexure("vesperine.png");
  std::vector<unsigned char> rgba;
  if (!ReadTexturePixels(*logo, &rgba)) {
    logoBox_ = {0, 0, 1, 1};  // the whole band, as untrimmed
    return;
  }
  int x0 = logo->width, y0 = logo->height, x1 = -1, y1 = -1;
  for (int y = 0; y < logo->height; ++y) {
    for (int x = 0; x < logo->width; ++x) {
      if (rgba[(size_t(y) * size_t(logo->width) + size_t(x)) * 4 + 3] == 0) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
  }
  if (x1 < 0) {
    logoBox_ = {0, 0, 0, 0};  // nothing to draw
    return;
  }
  constexpr int kMargin = 16;
  logoBox_.s0 = std::max(0.0f, float(x0 - kMargin) / float(logo->width));
  logoBox_.t0 = std::max(0.0f, float(y0 - kMargin) / float(logo->height));
  logoBox_.s1 = std::min(1.0f, float(x1 + 1 + kMargin) / float(logo->width));
  logoBox_.t1 = std::min(1.0f, float(y1 + 1 + kMargin) / float(logo->height));
}

// The group logo over the whole band, unflipped, as opaque as its event has run. Trimmed, only
// the part of the band quad where the picture has alpha is drawn, and nothing while it is fully
// transparent.
void OctopusScene::DrawLogo() {
  const float a = EventProgress(logoEvent, int32_t(currentTime));
  if (!found.logo || a <= 0.0f) return;
  SetDrawState(kBlendAlpha);
  BindImage(0, "vesperine.png");
  SetColour(1.0f, 1.0f, 1.0f, a);
  if (!renderOptions.trimOverlays) {
    DrawScreenQuad(TexturedProgram(), false, false);
    return;
  }
  if (logoBox_.s1 <= logoBox_.s0 || logoBox_.t1 <= logoBox_.t0) return;
  // the screen quad's corner (x, y) samples (x, y): y runs down the band from t = 0
  SetOrtho2D(1.0f, 1.0f);
  quad_.Clear();
  quad_.Add(logoBox_.s0, logoBox_.t0, 0.0f, logoBox_.s0, logoBox_.t0);
  quad_.Add(logoBox_.s1, logoBox_.t0, 0.0f, logoBox_.s1, logoBox_.t0);
  quad_.Add(logoBox_.s1, logoBox_.t1, 0.0f, logoBox_.s1, logoBox_.t1);
  quad_.Add(logoBox_.s0, logoBox_.t1, 0.0f, logoBox_.s0, logoBox_.t1);
  DrawQuads(TexturedProgram(), quad_);
}

// Without its render targets the scene draws straight onto the band: squares and the octopus
// added on, no floor, glow or filter; the roll and the logo as usual.
void OctopusScene::RenderWithoutTargets(float strobe, float power) {
  SetLetterbox();
  if (turnPhase != 0.0f) DrawSquares(power);
  DrawOctopus(2.0f, strobe, true);  // the window has no alpha channel to composite the balls with
  if (currentTime > kCreditsStart) DrawCreditsRoll(*this);
  DrawLogo();
}

// --- Frame ---

void OctopusScene::Render() {
  // 1. strobe
  const float strobe = Strobe();

  // 2. music power: read by Update; the glow and the squares swell with it
  BuildBalls();

  // 3. whole window
  ClearWholeWindow();
  if (!found.targets) {
    RenderWithoutTargets(strobe, power);
    return;
  }

  // 4. the octopus and, once turned, the squares, over transparent black
  BindTarget(Targets::kFullScreen);
  ClearTarget(0.0f);
  if (turnPhase != 0.0f) DrawSquares(power);
  DrawOctopus(2.0f, strobe);
  UnbindTarget();

  // 5. the copy the floor reflects: 2 units lower, over opaque black, so the balls only lower
  //    the alpha and the picture carries the octopus as a mask (alpha = 1 - coverage). The mask
  //    is all the floor reads, so only alpha is written and the colour stays black.
  BindTarget(Targets::kFullScreen2);
  ClearTarget();
  DrawOctopus(-2.0f, strobe, false, kAlphaOnly);
  UnbindTarget();

  // 6. glow
  const RenderTarget glow =
      PostProcess::Blur(Targets::kFullScreen, ConfigManager::GetInt("BlurPasses"), 0.02f, 0.025f, 0.89f);

  // 7. floor (which clears the target first), the sharp octopus over it, the glow as bright as
  //    the music is loud
  BindTarget(Targets::kFullScreen3);
  DrawFloor(strobe);
  DrawTargetQuad(Targets::kFullScreen, kBlendAlpha);
  AddGlow(glow, power);
  UnbindTarget();

  // 8. letterbox band; nothing has drawn on the window since step 3 cleared it
  SetLetterbox();

  // 9. through the tv filter
  DrawThroughTv(tvProgram, Targets::kFullScreen3, float(currentTime), 1.0f);

  // 10. the closing object's credits (added; DrawCreditsRoll sets its state)
  if (currentTime > kCreditsStart) DrawCreditsRoll(*this);

  // 11. the group logo
  DrawLogo();
}
