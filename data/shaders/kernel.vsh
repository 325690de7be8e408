// Ring boxes: eye-space position and normal for per-pixel lighting by one point light given in
// eye space, and the veins' texture coordinates.
varying vec3 eyePosition;
varying vec3 eyeNormal;
varying vec2 uv;

void main() {
  eyePosition = (modelViewMatrix * vertexPosition).xyz;
  eyeNormal = normalMatrix * vertexNormal;
  uv = vertexTexCoord.xy;
  gl_Position = modelViewProjectionMatrix * vertexPosition;
}
