// The jellyfish window's reference drawing of its bodies and sprites, as first written: each
// sprite one immediate-mode quad, the shell's wire a line-mode polygon, the tentacles smoothed
// lines of the GL and the flares its point sprites. Desktop OpenGL only: it is what the layer's
// drawing (medusas_scene.cpp) is compared against, on the same driver.
#include <GL/glew.h>

#include <vector>

#include "gl/draw_state.h"
#include "gl/fixed_pipeline.h"
#include "gl/matrices.h"
#include "resources/texture_manager.h"
#include "scenes/medusas/medusas_scene.h"

namespace {

constexpr int kTentacleSegments = 20;

void DrawCorners(const std::vector<Float3>& corners) {
  glBegin(GL_TRIANGLES);
  for (const Float3& c : corners) glVertex3f(c.x, c.y, c.z);
  glEnd();
}

}  // namespace

void MedusasScene::DrawOverlayParticlesReference(int kind) const {
  FixedSetOrtho2D(16.0f, 9.0f);  // y grows downwards
  SetDrawState(kBlendAlpha);
  SetFixedTexturing(true);
  for (const OverlayParticle& p : Particles(kind)) {
    glColor4f(0.32f, 0.56f, 1.0f, p.alpha);
    TextureManager::Bind(ParticleImage(kind, p), 0);
    const float x = p.position.x, y = p.position.y, s = p.size;
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(x - s, y - s);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(x + s, y - s);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(x + s, y + s);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(x - s, y + s);
    glEnd();
  }
  SetFixedTexturing(false);
}

void MedusasScene::DrawMedusaReference(const Medusa& medusa, int pass) const {
  FixedLoadMatrices(Projection(), ModelView());
  EnableFixedLineSmoothing();
  if (pass == 1) {
    SetDrawState(kBlendAlphaAdd);
    glLineWidth(2.0f);
    const std::vector<Float3> corners = TriangleCorners(*medusa.mesh);
    glColor4f(0.6f, 0.6f, 0.6f, 0.3f);
    DrawCorners(corners);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glColor4f(1.0f, 1.0f, 1.0f, 0.2f);
    DrawCorners(corners);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

    SetDrawState(kBlendAlphaAdd | kDepthTest);
    glColor4f(0.3f, 0.6f, 0.9f, 0.8f);
    glLineWidth(3.0f);
    glBegin(GL_LINES);
    for (const Tentacle& t : medusa.tentacles) {
      float u = 0.0f;
      for (int k = 0; k < kTentacleSegments; ++k) {
        const float next = u + 0.05f;
        const Float3 a = t.path.Evaluate(u), b = t.path.Evaluate(next);
        glVertex3f(a.x, a.y, a.z);
        glVertex3f(b.x, b.y, b.z);
        u = next;
      }
    }
    glEnd();
    glLineWidth(1.0f);
    return;
  }

  SetDrawState(kBlendAdd);
  SetFixedTexturing(true);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  TextureManager::Bind("flare_lila.png", 0);
  glPointSize(flareSize);
  glPointParameterf(GL_POINT_SIZE_MIN, flareSize);
  glPointParameterf(GL_POINT_SIZE_MAX, flareSize);
  glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, GL_TRUE);
  glEnable(GL_POINT_SPRITE);
  glBegin(GL_POINTS);
  for (const Tentacle& t : medusa.tentacles) {
    if (t.path.count < 2) continue;
    const Float3& tip = t.path.points[1];
    glVertex3f(tip.x, tip.y, tip.z);
  }
  glEnd();
  glDisable(GL_POINT_SPRITE);
  SetFixedTexturing(false);
}
