// Point sprites: every vertex a square pointSize pixels wide, in the vertex colour.
uniform float pointSize;
varying vec4 colour;

void main() {
  colour = clamp(vertexColour, 0.0, 1.0);  // as the fixed pipeline clamps colours
  gl_PointSize = pointSize;
  gl_Position = modelViewProjectionMatrix * vertexPosition;
}
