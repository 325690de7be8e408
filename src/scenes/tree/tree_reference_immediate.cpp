// The tree's reference drawing, as first written: the walk drawn segment by segment in immediate
// mode, the model-view matrix as the turtle, every cube filled and then outlined in the fixed
// pipeline's line mode, with the GL's own smoothed lines. Desktop OpenGL only: it is what the
// layer's drawing of the tree (tree_scene.cpp) is compared against, on the same driver.
#include <GL/glew.h>

#include "gl/fixed_pipeline.h"
#include "gl/matrices.h"
#include "scenes/tree/lsystem.h"
#include "scenes/tree/tree_scene.h"

// Draws the walk with the model-view matrix as the turtle.
class TreeTurtle : public Turtle {
 public:
  explicit TreeTurtle(TreeScene* scene) : scene_(scene) {}
  void Scale(float factor) override { glScalef(factor, factor, factor); }
  void Segment() override {
    scene_->DrawSegment();
    glTranslatef(0.0f, 2.0f, 0.0f);
  }
  void Turn(float x, float y, float z) override { glRotatef(scene_->branchAngle, x, y, z); }
  void Push() override { glPushMatrix(); }
  void Pop() override { glPopMatrix(); }

 private:
  TreeScene* scene_;
};

void TreeScene::DrawBranch(int rule, int depth) {
  TreeTurtle turtle(this);
  WalkBranch(rules, rule, depth, &turtle);
}

void TreeScene::DrawSegment() {
  glBegin(GL_LINES);
  glVertex3f(0.0f, 0.0f, 0.0f);
  glVertex3f(0.0f, 2.0f, 0.0f);
  glEnd();

  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, kTreeCube);
  glDrawArrays(GL_QUADS, 0, 24);
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  glDrawArrays(GL_QUADS, 0, 24);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glDisableClientState(GL_VERTEX_ARRAY);
}

// The layer's camera and state as the fixed pipeline takes them: the matrices into its stacks,
// the colour as its current colour, no texture, one-pixel lines.
void TreeScene::DrawTreeReference() {
  FixedLoadMatrices(Projection(), ModelView());
  EnableFixedLineSmoothing();
  SetFixedTexturing(false);
  glColor4fv(kTreeColour);
  glLineWidth(1.0f);
  glPushMatrix();
  DrawBranch(2, 0);
  glPopMatrix();
}
