// Octopus balls: lit spheres in the creature's colour, each in a faint halo. The sprite holds a
// grey shade premultiplied by its alpha; the sphere is where its alpha is high, the halo where it
// is low. The balls go through a blend that keeps a pixel's alpha near one half where many
// overlap and lets each ball replace only its alpha's share of what lies below; colour written
// with no alpha adds up instead. So the sphere's colour goes out at several times its alpha (the
// dense middle of a tube reaches full colour, not a quarter of it) and the halo's with none: it
// gathers light around the tubes for the glow without covering what lies behind them.
uniform sampler2D tex0;  // ball sprite: grey shade x alpha, alpha
varying vec2 uv;
varying vec4 creature;  // the creature's colour

void main() {
  vec4 sprite = texture2D(tex0, uv);
  float shade = sprite.r / max(sprite.a, 0.004);
  float sphere = smoothstep(0.22, 0.5, sprite.a);
  vec3 body = creature.rgb * (1.3 * shade);
  vec3 hot = mix(creature.rgb, vec3(1.0), 0.5);
  vec3 lit = mix(body, hot, smoothstep(0.65, 1.0, shade));
  vec3 halo = creature.rgb * 1.2;
  vec3 colour = mix(halo, lit * 0.6, sphere) * sprite.a;
  fragColour = vec4(colour, creature.a * 0.4 * sprite.a * sphere);
}
