#version 110
// Honeycomb floor: tiled texture coordinates, the eye-space position for the fade with distance
// and the clip-space position, from which the pixel finds itself in the lowered-octopus picture.
varying vec4 projected;
varying vec3 eyePosition;

void main() {
  gl_TexCoord[0] = gl_MultiTexCoord0;
  gl_FrontColor = gl_Color;
  eyePosition = (gl_ModelViewMatrix * gl_Vertex).xyz;
  gl_Position = ftransform();
  projected = gl_Position;
}
