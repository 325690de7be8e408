/*
 * Sets the GL's fixed state from a bitmask. It unbinds any program, then takes the blend mode from
 * the bits under kBlendMask, with blending off for any other value. It then sets the depth test,
 * depth writes, back-face culling and the colour mask. SetViewport keeps the rectangle it gave
 * glViewport, so CurrentViewport returns it without asking the GL.
 */
#include "gl/draw_state.h"

#include "core/gl_api.h"

void SetDrawState(unsigned bits) {
  glUseProgram(0);
  switch (bits & kBlendMask) {
    case kBlendAdd:
      glEnable(GL_BLEND);
      glBlendFunc(GL_ONE, GL_ONE);
      break;
    case kBlendAlpha:
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case kBlendAlphaAdd:
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      break;
    // Draws under what is already there: the new colour shows only as far as the destination's
    // alpha leaves room.
    case kBlendUnder:
      glEnable(GL_BLEND);
      glBlendFunc(GL_ONE_MINUS_DST_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      break;
    default:
      glDisable(GL_BLEND);
      break;
  }
  if (bits & kDepthTest) {
    glEnable(GL_DEPTH_TEST);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  glDepthMask((bits & kNoDepthWrite) ? GL_FALSE : GL_TRUE);
  if (bits & kCullFace) {
    glEnable(GL_CULL_FACE);  // the faces turned away: wound clockwise on the screen
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
  } else {
    glDisable(GL_CULL_FACE);
  }
  // Alpha is always written; kAlphaOnly masks only red, green and blue.
  const GLboolean colour = (bits & kAlphaOnly) ? GL_FALSE : GL_TRUE;
  glColorMask(colour, colour, colour, GL_TRUE);
}

namespace {
// Reads 0, 0, 1, 1 until the first SetViewport.
ViewportRect viewport{0, 0, 1, 1};
}  // namespace

void SetViewport(int x, int y, int width, int height) {
  viewport = {x, y, width, height};
  glViewport(x, y, width, height);
}

const ViewportRect& CurrentViewport() { return viewport; }
