#version 120
// The outline of a white-on-black silhouette: the Sobel gradient of its brightness, one and a
// half pixels wide, in a cold violet. Flat areas, inside and outside, stay black.
uniform sampler2D tex0;   // silhouette
uniform float intensity;  // 1 is a full outline

float At(vec2 uv) { return dot(texture2D(tex0, uv).rgb, vec3(0.333)); }

void main() {
  vec2 uv = gl_TexCoord[0].st;
  // one step is one and a half pixels of the target, whatever its size
  vec2 px = 1.5 * vec2(abs(dFdx(uv.s)), abs(dFdy(uv.t)));
  float tl = At(uv + vec2(-px.x, px.y)), t = At(uv + vec2(0.0, px.y)), tr = At(uv + px);
  float l = At(uv - vec2(px.x, 0.0)), r = At(uv + vec2(px.x, 0.0));
  float bl = At(uv - px), b = At(uv - vec2(0.0, px.y)), br = At(uv + vec2(px.x, -px.y));
  float gx = (tr + 2.0 * r + br) - (tl + 2.0 * l + bl);
  float gy = (tl + 2.0 * t + tr) - (bl + 2.0 * b + br);
  float edge = clamp(length(vec2(gx, gy)) * 0.5, 0.0, 1.0) * intensity;
  gl_FragColor = vec4(vec3(0.6, 0.55, 1.0) * edge, edge);
}
