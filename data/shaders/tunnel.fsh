// Clouds in motion: two layers of the cloud image drift against each other, slowly, so the night
// sky moves without drawing the eye. "time" is in seconds.
uniform sampler2D tex0;
uniform float time;
varying vec2 uv;
varying vec4 colour;

void main() {
  vec2 near = uv * vec2(1.0, 1.0) + vec2(time * 0.012, time * 0.003);
  vec2 far = uv * vec2(1.6, 1.3) + vec2(-time * 0.007, time * 0.005);
  vec3 clouds = texture2D(tex0, near).rgb * 0.65 + texture2D(tex0, far).rgb * 0.45;
  // night blue, with only a breath of the current (glyph) colour in it
  vec3 tint = mix(vec3(0.35, 0.5, 0.8), colour.rgb, 0.15);
  fragColour = vec4(clouds * tint, 1.0);
}
