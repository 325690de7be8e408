// A lighter outline: the largest brightness step to the four neighbours one pixel away, times
// intensity. The kernel keeps it with its programs; its frame draws with "edge".
uniform sampler2D tex0;
uniform float intensity;
varying vec2 uv;

void main() {
  vec2 px = vec2(abs(dFdx(uv.s)), abs(dFdy(uv.t)));
  float c = texture2D(tex0, uv).r;
  float l = abs(texture2D(tex0, uv - vec2(px.x, 0.0)).r - c);
  float r = abs(texture2D(tex0, uv + vec2(px.x, 0.0)).r - c);
  float b = abs(texture2D(tex0, uv - vec2(0.0, px.y)).r - c);
  float t = abs(texture2D(tex0, uv + vec2(0.0, px.y)).r - c);
  float step4 = max(max(l, r), max(b, t));
  fragColour = vec4(vec3(step4 * intensity), 1.0);
}
