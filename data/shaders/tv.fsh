// The final look: a gentle TV. Slight colour fringes towards the sides, faint scanlines, a soft
// vignette and a fine grain that changes every frame; flash brightens the whole picture. Every
// effect multiplies the picture, so black stays black: some scenes add this pass onto a
// background.
uniform sampler2D tex0;
uniform float time;   // ms
uniform float flash;  // 0 plain, 1 brightened
uniform vec3 tex0Border;  // the fringes reach past the sides, where the picture fades to black
varying vec2 uv;

// A small arithmetic hash (no sine), steady for window coordinates in the thousands.
float Hash(vec2 p) {
  vec3 p3 = fract(vec3(p.xyx) * 0.1031);
  p3 += dot(p3, p3.yzx + 33.33);
  return fract((p3.x + p3.y) * p3.z);
}

void main() {
  // red and blue drift apart towards the left and right edges, by at most about 0.2 %
  vec2 fringe = vec2(0.0005 + 0.003 * abs(uv.x - 0.5), 0.0);
  vec4 centre = texture2D(tex0, uv);
  vec3 color = vec3(texture2D(tex0, uv + fringe).r * BorderWeight(uv + fringe, tex0Border), centre.g,
                    texture2D(tex0, uv - fringe).b * BorderWeight(uv - fringe, tex0Border));

  // every other row of the window 10 % darker
  float scanline = 1.0 - 0.1 * step(0.5, fract(gl_FragCoord.y * 0.5));

  // corners about 22 % darker, the centre untouched
  vec2 d = uv - 0.5;
  float vignette = 1.0 - 0.45 * dot(d, d);

  // grain of +-4 %, a new pattern every 40 ms
  float frame = floor(mod(time / 40.0, 251.0));
  float grain = 1.0 + 0.08 * (Hash(gl_FragCoord.xy + frame * vec2(13.0, 7.0)) - 0.5);

  color *= scanline * vignette * grain * (1.0 + 0.2 * flash);
  fragColour = vec4(color, centre.a);
}
