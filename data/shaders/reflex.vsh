// Honeycomb floor: tiled texture coordinates, the eye-space position for the fade with distance
// and the clip-space position, from which the pixel finds itself in the lowered-octopus picture.
varying vec4 projected;
varying vec3 eyePosition;
varying vec2 uv;
varying vec4 tint;

void main() {
  uv = vertexTexCoord.st;
  tint = vertexColour;
  eyePosition = (modelViewMatrix * vertexPosition).xyz;
  gl_Position = modelViewProjectionMatrix * vertexPosition;
  projected = gl_Position;
}
