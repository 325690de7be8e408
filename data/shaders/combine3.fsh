// The jellyfish window's four pictures in one: the sharp jellyfish (tex0) and background (tex1)
// and their blurred quarter-size copies (tex2, tex3), all covering the same screen. The
// background goes a little out of focus so the jellyfish stand in front of it; their glow breathes
// with power, the music's 1 - 5 kHz level (0 in silence, about 0.3 to 1 in this part).
uniform sampler2D tex0;
uniform sampler2D tex1;
uniform sampler2D tex2;
uniform sampler2D tex3;
uniform float power;
// the blurred copies are magnified: they fade at their edges as a black border would fade them
uniform vec3 tex2Border;
uniform vec3 tex3Border;
varying vec2 uv;  // every input covers the screen: unit 0's coordinates

void main() {
  vec3 jelly = texture2D(tex0, uv).rgb;
  vec3 back = texture2D(tex1, uv).rgb;
  vec3 glow = texture2D(tex2, uv).rgb * BorderWeight(uv, tex2Border);
  vec3 backBlur = texture2D(tex3, uv).rgb * BorderWeight(uv, tex3Border);

  // the blurred copies come back darker (every blur pass scales them down): lifted again
  vec3 background = mix(back, backBlur * 1.9, 0.3);

  // the glow swells with every bell: the band rests around 0.3 between them
  float swell = clamp(power - 0.3, 0.0, 1.5);

  // the jellyfish's light, eased towards white instead of clipped, so shells stay translucent
  // where tentacles crowd
  vec3 light = 1.0 - exp(-1.3 * (0.9 * jelly + (0.6 + 3.0 * swell) * glow));

  // light lifts what lies under it like a screen
  vec3 color = 1.0 - (1.0 - background) * (1.0 - light);
  fragColour = vec4(color, 1.0);
}
