#version 110
// Tetrahedra of the golden field: eye-space position and normal for per-pixel lighting by two
// point lights given in eye space.
varying vec3 eyePosition;
varying vec3 eyeNormal;
varying vec2 uv;

void main() {
  eyePosition = (gl_ModelViewMatrix * gl_Vertex).xyz;
  eyeNormal = gl_NormalMatrix * gl_Normal;
  uv = gl_MultiTexCoord0.xy;
  gl_Position = ftransform();
}
