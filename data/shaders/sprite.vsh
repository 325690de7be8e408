// Point sprites: every vertex a square pointSize pixels wide, in the vertex colour.
uniform float pointSize;
varying vec4 colour;

void main() {
  colour = vertexColour;
  gl_PointSize = pointSize;
  gl_Position = modelViewProjectionMatrix * vertexPosition;
}
