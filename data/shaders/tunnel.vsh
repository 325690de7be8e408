// Cloud background of the opening: a textured quad, coordinates and colour passed through.
varying vec2 uv;
varying vec4 colour;

void main() {
  uv = vertexTexCoord.st;
  colour = vertexColour;
  gl_Position = modelViewProjectionMatrix * vertexPosition;
}
