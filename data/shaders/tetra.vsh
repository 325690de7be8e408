// Tetrahedra of the golden field: eye-space position and normal for per-pixel lighting by two
// point lights given in eye space.
varying vec3 eyePosition;
varying vec3 eyeNormal;
varying vec2 uv;

void main() {
  eyePosition = (modelViewMatrix * vertexPosition).xyz;
  eyeNormal = normalMatrix * vertexNormal;
  uv = vertexTexCoord.xy;
  gl_Position = modelViewProjectionMatrix * vertexPosition;
}
