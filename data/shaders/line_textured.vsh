// Lines as the software renderer draws smoothed ones ("line" in its colour, "line_textured" with
// the texture too): the layer has already made each line a quad around it in window space and
// handed its corners over in clip space; where each corner lies in its quad goes to the pixels
// for the coverage.
attribute vec4 lineCoverage;  // across the quad (+-half width), the half width, along it (+-half length), the half length
varying vec4 colour;
varying vec2 uv;
varying vec4 coverage;

void main() {
  colour = clamp(vertexColour, 0.0, 1.0);  // as the fixed pipeline clamps colours
  uv = vertexTexCoord.st;
  coverage = lineCoverage;
  gl_Position = vertexPosition;
}
