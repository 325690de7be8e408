#include "scenes/triangle/triangle_scene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/demo_clock.h"
#include "core/launch_settings.h"
#include "geometry/matrix4.h"
#include "geometry/random.h"
#include "postprocess/postprocess.h"
#include "resources/config_manager.h"
#include "gl/render_target.h"
#include "resources/shader_manager.h"
#include "resources/texture_manager.h"
#include "scenes/music_level.h"
#include "gl/matrices.h"
#include "gl/pass_helpers.h"
#include "gl/programs.h"
#include "gl/screen_quad.h"
#include "gl/texture_bind.h"
#include "scenes/process_state.h"
#include "scenes/tetra_stream.h"

namespace {

// Light shafts: 100 samples reaching 84 % of the way to the flare; 100 x 2.65 x 0.005 = 1.3, so
// a pixel whose whole way is bright comes out a little over full brightness.
constexpr int kShaftSamples = 100;
constexpr float kShaftExposure = 0.005f;
constexpr float kShaftDecay = 1.0f;
constexpr float kShaftDensity = 0.84f;
constexpr float kShaftWeight = 2.65f;

// The lit pass without its program or surface image: flat amber shapes, still lit by the glow.
constexpr float kFallbackTetraColour[4] = {0.36f, 0.26f, 0.12f, 1.0f};

}  // namespace

// --- Simulation ---

void Tetra::Spawn() {
  const float r1 = RandomFloat();
  const float r2 = RandomFloat();
  const float r3 = RandomFloat();
  home = Float3{24.0f * r3 - 12.0f, 20.0f * r2 - 10.0f, 5.0f * r1 - 15.0f};
  position = home;
  angle = 359.0f * RandomFloat();
  size = RandomFloat();
  speed = 3.0f * RandomFloat() + 0.2f;
  pulse = RandomFloat();
}

void Tetra::Step() {
  angle += speed;
  position.y = home.y + speed * 1.8f;  // a fixed lift above home: y does not accumulate
  position.z += 0.01f;                 // creeps towards the viewer
  if (position.y > 11.0f) {
    // back to the bottom from the next step on; x and z keep drawing where they were until the
    // second flash copies the new home into position
    const float r1 = RandomFloat();
    const float r2 = RandomFloat();
    home = Float3{24.0f * r2 - 12.0f, -11.0f, 5.0f * r1 - 15.0f};
  }
}

int TriangleScene::Init() {
  camera = Camera();
  camera.viewportWidth = launchSettings.width;
  camera.viewportHeight = launchSettings.height;
  tetraProgram = ShaderManager::Get("tetra");
  tvProgram = ShaderManager::Get("tv");
  // looked up once, so that a missing image logs one line and not one a frame
  flareFound_ = TextureManager::GetTexure("flare.jpg") != nullptr;
  surfaceFound_ = TextureManager::GetTexure("tetra.tga") != nullptr;
  Reset();
  fadeEvent = System::GetEvent("TetrasFade");
  return 1;
}

void TriangleScene::Reset() {
  state() = TriangleState();
  for (int i = 0; i < kTetraCount; ++i) {
    Tetra tetra;
    tetra.Spawn();
    tetras.push_back(tetra);
  }
}

void TriangleScene::Update() {
  // 1. the second flash, once per run: everything snaps home
  if (currentTime > kSecondFlashTime && processState.tetrasFlashArmed) {
    flashLevel = 1.0f;
    processState.tetrasFlashArmed = false;
    processState.tetrasTimeOffset += 3000.0f;
    for (Tetra& tetra : tetras) tetra.position = tetra.home;
  }

  // 2. scene time, pushed ahead by the second flash
  const float t = float(currentTime - startTime) + processState.tetrasTimeOffset;

  // 3..7. the steps of a 60 fps play that lets a frame step only 17 ms after the last: 30 a second
  for (int steps = simulationSteps.Advance(currentTime); steps > 0; --steps) {
    for (Tetra& tetra : tetras) tetra.Step();
    wobbleX = 0.4f * std::sin(t / 1200.0f);
    wobbleY = 0.4f * std::sin(t / 2200.0f);
    light1[0] = (std::sin(t / 500.0f) + 1.0f) * 4.0f - 8.0f;  // -8 .. 0
    if (flashLevel > 0.0f) flashLevel -= 0.1f;
  }
  lastStepTime = float(simulationSteps.LastStep());

  // the music level, once a frame: lit shapes and their silhouettes swell alike
  float spectrum[MusicSystem::kSpectrumSize];
  ReadSpectrum(currentTime, spectrum);
  musicLevel = TetraMusicLevel(spectrum);
}

// --- Drawing ---

float TetraMusicLevel(const float* spectrum) { return SpectrumLevel(spectrum, MusicBands::kTetrasSize); }

Placement Tetra::Place(float musicLevel) const {
  return Placement()
      .Translate(position)
      .Rotate(angle, 1.0f, 1.0f, 1.0f)
      .Scale(pulse * musicLevel + 0.8f)
      .Scale(size);
}

void BuildTetraBatch(const std::vector<Tetra>& tetras, float musicLevel, std::vector<float>* out) {
  out->resize(tetras.size() * kTetraVertexCount * kTetraVertexFloats);
  float* v = out->data();
  for (const Tetra& tetra : tetras) {
    const Placement placement = tetra.Place(musicLevel);
    const Matrix4 place = placement.Matrix();
    const Matrix4 turn = placement.Turn();
    for (int i = 0; i < kTetraVertexCount; ++i) {
      const float* in = kTetraVertices + i * kTetraVertexFloats;
      const Float3 normal = turn.TransformVector(Float3{in[2], in[3], in[4]});
      const Float3 position = place.TransformPoint(Float3{in[5], in[6], in[7]});
      const float out[kTetraVertexFloats] = {in[0],    in[1],      normal.x,   normal.y,
                                             normal.z, position.x, position.y, position.z};
      v = std::copy(out, out + kTetraVertexFloats, v);
    }
  }
}

void TriangleScene::DrawTetras(const ShaderProgram* program) {
  if (renderOptions.reference) {
    // one small draw per tetrahedron, each placed by the model-view, from the one shared mesh
    const Matrix4 view = ModelView();
    for (const Tetra& tetra : tetras) {
      SetModelView(view);
      ApplyPlacement(tetra.Place(musicLevel));
      DrawTriangles(program, TetraMesh());
    }
    SetModelView(view);
    return;
  }
  // the frame's batch, built once for both passes
  if (tetraStream_.Count() * kTetraVertexFloats != int(batch_.size())) {
    tetraStream_.Clear();
    AddTetraVertices(&tetraStream_, batch_.data(), int(batch_.size()) / kTetraVertexFloats);
  }
  DrawTriangles(program, tetraStream_);
}

// The flare without its image: a warm disc of light fading to black, centred where the image's
// core would be.
void TriangleScene::DrawFallbackFlare() {
  SetDrawState(0);
  SetOrtho2D(1.0f, 1.0f);
  const float cx = 0.5f - wobbleX, cy = 0.5f - wobbleY;  // y down, as the image is shown
  static const float kCentre[4] = {1.0f, 0.85f, 0.55f, 1.0f}, kRim[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  VertexStream& disc = flareDisc_;
  disc.Clear();
  float lastX = 0.0f, lastY = 0.0f;
  for (int i = 0; i <= 32; ++i) {
    const float a = float(i * 2.0 * kPi / 32.0);
    const float x = cx + 0.3f * std::cos(a), y = cy + 0.3f * aspectRatio * std::sin(a);
    if (i > 0) {
      // the fan's triangle from the centre over this step of the rim
      disc.Add(cx, cy, 0.0f);
      disc.Add(lastX, lastY, 0.0f);
      disc.Add(x, y, 0.0f);
      disc.colours.insert(disc.colours.end(), kCentre, kCentre + 4);
      disc.colours.insert(disc.colours.end(), kRim, kRim + 4);
      disc.colours.insert(disc.colours.end(), kRim, kRim + 4);
    }
    lastX = x;
    lastY = y;
  }
  DrawTriangles(FlatProgram(), disc);
}

void TriangleScene::DrawPass(bool silhouette) {
  // 1. cleared to opaque black
  ClearTarget();

  // 2..3. the flare, scrolled by the wobble, behind the silhouettes, clamped to a black border.
  //       The lit pass draws no background of its own (the flare it once drew there took the
  //       colour an earlier frame left, black, and came out black), so the lit picture keeps a
  //       black background and the flare reaches the frame through the shafts.
  if (silhouette) {
    if (flareFound_) {
      SetDrawState(kBlendAlpha);
      SetColour(1.0f, 1.0f, 1.0f, 1.0f);
      BindImage(0, "flare.jpg", Filter::kLinear, Wrap::kBorder);
      DrawScreenQuad(TexturedProgram(), false, false, wobbleX, wobbleY);
    } else {
      DrawFallbackFlare();
    }
  }

  // 4. camera
  LoadPerspective(camera, 60.0f);
  Matrix4 view = Matrix4::Identity();
  view.LookAt({0.0f, 0.0f, 3.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f});
  SetModelView(view);

  // 5..6. the tetrahedra hide each other and blend by their alpha: black silhouettes, or lit by
  //       the two lights on their surface (flat amber shapes without the program or the image)
  const ShaderProgram* program = FlatProgram();
  if (silhouette) {
    SetDrawState(kBlendAlpha | kDepthTest);
    SetColour(0.0f, 0.0f, 0.0f, 1.0f);
  } else if (ShaderManager::Usable(tetraProgram) && surfaceFound_) {
    SetDrawState(kBlendAlpha | kDepthTest);
    SetColour(1.0f, 1.0f, 1.0f, 1.0f);
    BindImage(0, "tetra.tga");
    program = tetraProgram;
    ShaderManager::Use(tetraProgram);
    ShaderManager::SetUniform4f(tetraProgram, "light1", light1[0], light1[1], light1[2], light1[3]);
    ShaderManager::SetUniform4f(tetraProgram, "light2", light2[0], light2[1], light2[2], light2[3]);
    ShaderManager::SetSamplers(tetraProgram);
  } else {
    SetDrawState(kBlendAlpha | kDepthTest);
    SetColour(kFallbackTetraColour[0], kFallbackTetraColour[1], kFallbackTetraColour[2], kFallbackTetraColour[3]);
    if (surfaceFound_) {
      BindImage(0, "tetra.tga");
      program = TexturedProgram();
    }
  }

  // 7. the field
  DrawTetras(program);
}

// --- Frame ---

void TriangleScene::Render() {
  // the field at the frame's music level, shared by both passes
  if (!renderOptions.reference) {
    BuildTetraBatch(tetras, musicLevel, &batch_);
    tetraStream_.Clear();  // filled from the batch by the first pass
  }

  // 1. whole window
  ClearWholeWindow();

  // 2. lit image
  BindTarget(Targets::kFullScreen);
  DrawPass(false);
  UnbindTarget();

  // 3. occluders: black silhouettes over the flare
  BindTarget(Targets::kFullScreen2);
  DrawPass(true);
  UnbindTarget();

  // 4. glow
  const float power = ConfigManager::GetFloat("BlurPower");
  const int passes = ConfigManager::GetInt("BlurPasses");
  const RenderTarget glow = PostProcess::Blur(Targets::kFullScreen, passes, 0.015f, 0.015f, power);

  // 5. light shafts from the flare's centre, which moves with the scrolled image
  const RenderTarget shafts = PostProcess::RadialBlur(Targets::kFullScreen2, kShaftSamples, kShaftExposure,
                                                      kShaftDecay, kShaftDensity, kShaftWeight, 0.5f - wobbleX,
                                                      0.5f + wobbleY);

  // 6. picture plus glow, the shafts added on top
  BindTarget(Targets::kFullScreen2);
  ClearTarget();
  PostProcess::Combine(Targets::kFullScreen, glow, 0.5f);
  AddGlow(shafts, 1.0f);
  UnbindTarget();

  // 7. back buffer, letterbox band
  BeginBand();

  // 8. through the tv filter
  DrawThroughTv(tvProgram, Targets::kFullScreen2, float(currentTime), 0.0f);

  // 9. flash: the picture replaced by a uniform grey
  if (flashLevel > 0.0f) DrawFlash(flashLevel);

  // 10. fade to black; fully transparent it would change no pixel, so it is not drawn then
  const float fade = EventProgress(fadeEvent, int32_t(currentTime));
  if (fade > 0.0f || !renderOptions.trimOverlays) DrawFade(fade);
}
