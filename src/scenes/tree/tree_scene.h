// The opening scene: a glowing L-system tree whose branches sway, pulsed by a distortion on two
// musical hits, with a stream of typed glyphs over drifting clouds, a fade-in and the logo.
// It does NOT seed any generator: glyphs come from the C runtime's sequence (RuntimeRand) and new
// text places from RandomFloat.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/camera.h"
#include "core/fixed_steps.h"
#include "core/listed_fields.h"
#include "core/scene.h"
#include "gl/vertex_stream.h"
#include "resources/texture_manager.h"
#include "scenes/scene_state.h"
#include "scenes/tree/tree_geometry.h"

struct ShaderProgram;

inline constexpr float kTreeColour[4] = {0.03f, 0.07f, 0.15f, 0.4f};  // the tree's light, added up

struct GlyphPlace {
  float x, y;  // top-left corner in the 16 x 9 text space, y down
};

using GlyphCells = std::array<int, 160>;

// What a frame advances; what Init loads stays in the scene.
#define TREE_STATE_FIELDS(X)                                                                     \
  X(float, branchAngle, 0.0f)    /* degrees, between 15 and 30 */                               \
  X(uint32_t, lastStepTime, 0)   /* ms */                                                       \
  X(float, sway, 0.0f)                                                                          \
  X(int, cameraTurned, 0)        /* 1 for good from the frame after the first one "Font1" runs in */ \
  X(int, cueRan, 0)              /* "Font1" ran in a frame already: the next one turns the camera */ \
  X(GlyphCells, glyphColumn, {})                                                                \
  X(GlyphCells, glyphRow, {})                                                                   \
  X(GlyphCells, glyphLineBreak, {})                                                             \
  X(int, glyphCount, 0)          /* committed glyphs; the one at this index is the cursor */    \
  X(int, cursorColumn, 0)        /* the cursor's atlas cell, drawn anew 60 times a second */    \
  X(int, cursorRow, 0)                                                                          \
  X(FixedSteps, cursorSteps, {}) /* from the scene's first frame */                             \
  X(GatedSteps, simulationSteps, {}) /* the sway, the glyph stream and the distortion's decay */ \
  X(int, glyphTimer, 0)                                                                         \
  X(float, textOriginX, 4.0f)    /* top-left of the text in the 16 x 9 text space */            \
  X(float, textOriginY, 4.0f)                                                                   \
  X(float, distortion, 0.0f)     /* strength of the distortion pass, >= 0 */

struct TreeState {
  static constexpr int kGlyphSlots = std::tuple_size<GlyphCells>::value;
  DEMO_LISTED_FIELDS(TREE_STATE_FIELDS)
};

class TreeScene : public SceneWithState<TreeState> {
 public:
  int Init() override;
  void Update() override;
  void Render() override;
  void Reset() override;

  // --- What Init loads ---
  std::string rules[3];
  ShaderProgram* tvProgram = nullptr;
  ShaderProgram* tunnelProgram = nullptr;
  ShaderProgram* distProgram = nullptr;
  Event* cueEvent = nullptr;     // "Font1"
  Event* fadeInEvent = nullptr;  // "TreeIFade"
  Event* logoEvent = nullptr;    // "TreeFFade"
  Camera camera;

  // Where glyphs 0 .. glyphCount (the last being the cursor) are drawn: each advances by half
  // a glyph's width; a line break returns to the origin's x, one line (0.2) lower. Returns the
  // number of places written, glyphCount + 1.
  int LayOutGlyphs(GlyphPlace places[kGlyphSlots]) const;

 private:
  friend class TreeTurtle;
  // The reference drawing (tree_reference_immediate.cpp): the walk drawn segment by segment.
  void DrawBranch(int rule, int depth);
  void DrawSegment();
  void DrawTreeReference();
  void DrawTreeStreams();  // the same walk, placed on the CPU and drawn in two calls
  void DrawTree();
  void DrawLetters();
  void DrawClouds();

  // --- Vertices of the tree, rebuilt every frame: the angle sways ---
  TreeGeometry treeGeometry;
  VertexStream treeCorners;             // every segment's points, for the cubes' faces
  // Every segment's cube faces in segment order, sent to the GL once (again only should the tree
  // ever have more segments), and the stretches of it to draw: cubes wholly in front of the near
  // plane, and those it cuts.
  IndexBuffer cubeIndices;
  int cubeSegments = 0;
  std::vector<IndexRange> closedCubes;
  std::vector<IndexRange> cutCubes;
  LineStream edgeLines;                 // every cube's twelve edges
  LineStream segmentLines;              // every segment's own line
  VertexStream glyphs;          // the glyph stream's quads
  Texture levelProbe = {0, 0, nullptr, 0};  // where the distortion's reading leaves level 0
  VertexStream clouds;
};
