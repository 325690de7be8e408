// The field of tetrahedra in golden light: a thousand small textured tetrahedra spin and creep
// towards the viewer in front of a flare, swelling with the music, with light shafts streaming
// from the flare through the gaps; a white flash at the cut and a second one that snaps every
// tetrahedron home, then a fade to black.
// It does NOT seed the shared generator: its Init draws on from wherever the sequence stands.
#pragma once

#include <array>
#include <vector>

#include "core/camera.h"
#include "core/fixed_steps.h"
#include "core/listed_fields.h"
#include "core/scene.h"
#include "geometry/float3.h"
#include "geometry/placement.h"
#include "geometry/tetrahedron.h"
#include "gl/vertex_stream.h"
#include "scenes/scene_state.h"
#include "scenes/scene_windows.h"

struct ShaderProgram;

#define TETRA_FIELDS(X)                                                                          \
  X(Float3, position, {})  /* where it is drawn, world units */                                  \
  X(Float3, home, {})      /* where it started; position returns here at the second flash */     \
  X(float, speed, 0.0f)    /* degrees added to angle per step; lifts position 1.8 x speed above home */ \
  X(float, size, 0.0f)     /* uniform scale, 0 .. 1 */                                            \
  X(float, angle, 0.0f)    /* degrees about (1, 1, 1) */                                          \
  X(float, pulse, 0.0f)    /* how strongly the music enlarges it, 0 .. 1 */

struct Tetra {
  DEMO_LISTED_FIELDS(TETRA_FIELDS)

  void Spawn();  // seven draws of the shared generator
  void Step();   // two more draws when it moves back to the bottom
  // Translated to its position, turned by its angle about (1, 1, 1), swollen by the music, scaled
  // by its size.
  Placement Place(float musicLevel) const;
};

// Music level of the 1 - 5 kHz band: the mean of spectrum bins 23 .. 115 times 50.
float TetraMusicLevel(const float* spectrum);

// Every tetrahedron's triangles in world space, in list order and the layout of kTetraVertices,
// where Tetra::Place puts them. Normals are turned, not scaled.
void BuildTetraBatch(const std::vector<Tetra>& tetras, float musicLevel, std::vector<float>* out);

using TetrasLight = std::array<float, 4>;

// What a frame advances; what Init loads stays in the scene. The second flash is process-wide
// (scenes/process_state.h): once a run, it pushes the wobble and light phases 3000 ms ahead.
#define TRIANGLE_STATE_FIELDS(X)                                                                 \
  X(std::vector<Tetra>, tetras, {})  /* in creation order */                                    \
  X(TetrasLight, light1, {-8.0f, 0.0f, -15.0f, 0.0f})  /* eye space; x sways between -8 and 0 */ \
  X(TetrasLight, light2, {5.0f, 0.0f, -15.0f, 0.0f})                                            \
  X(float, wobbleX, 0.0f)  /* scroll of the flare and the light-shaft centre, texture units */  \
  X(float, wobbleY, 0.0f)                                                                       \
  X(float, flashLevel, 1.0f)    /* the flash overlay's grey, drawn while > 0: the window opens on one */ \
  X(float, lastStepTime, 0.0f)  /* ms */                                                        \
  X(GatedSteps, simulationSteps, {})  /* the field, the wobble, the light and the flash */      \
  X(float, musicLevel, 0.0f)    /* of the current frame, the same for both passes */

struct TriangleState {
  DEMO_LISTED_FIELDS(TRIANGLE_STATE_FIELDS)
};

class TriangleScene : public SceneWithState<TriangleState> {
 public:
  static constexpr int kTetraCount = 1000;
  static constexpr uint32_t kSecondFlashTime = SceneHits::kTetrasSecondFlash.start;

  int Init() override;
  void Update() override;
  void Render() override;
  void Reset() override;

  // --- What Init loads ---
  Camera camera;
  ShaderProgram* tetraProgram = nullptr;
  ShaderProgram* tvProgram = nullptr;
  Event* fadeEvent = nullptr;  // "TetrasFade"

 private:
  // The field with the program given and the layer's matrices: the frame's batch in one draw, or
  // for the reference drawing one tetrahedron at a time, each placed by the model-view.
  void DrawTetras(const ShaderProgram* program);
  void DrawPass(bool silhouette);
  void DrawFallbackFlare();

  bool flareFound_ = false;    // "flare.jpg", looked up once: a missing image logs once
  bool surfaceFound_ = false;  // "tetra.tga"
  std::vector<float> batch_;   // this frame's tetrahedra, shared by both passes
  VertexStream tetraStream_;   // the batch as the layer draws it
  VertexStream flareDisc_;
};
