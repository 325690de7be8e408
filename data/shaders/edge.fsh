// The outline of a white-on-black silhouette: the brightness gradient from four diagonal
// neighbours two pixels away, a soft line about four pixels wide, in a cold violet. Flat areas,
// inside and outside, stay black. Four taps: this pass runs over the whole band every frame.
uniform sampler2D tex0;   // silhouette
uniform float intensity;  // 1 is a full outline
uniform vec3 tex0Border;  // past the edges lies black
varying vec2 uv;

float At(vec2 at) { return dot(texture2D(tex0, at).rgb, vec3(0.333)) * BorderWeight(at, tex0Border); }

void main() {
  vec2 px = 2.0 * vec2(abs(dFdx(uv.s)), abs(dFdy(uv.t)));  // two pixels of the target, whatever its size
  float tl = At(uv + vec2(-px.x, px.y)), tr = At(uv + px);
  float bl = At(uv - px), br = At(uv + vec2(px.x, -px.y));
  float gx = (tr + br) - (tl + bl);
  float gy = (tl + tr) - (bl + br);
  float edge = clamp(length(vec2(gx, gy)) * 0.6, 0.0, 1.0) * intensity;
  fragColour = vec4(vec3(0.6, 0.55, 1.0) * edge, edge);
}
