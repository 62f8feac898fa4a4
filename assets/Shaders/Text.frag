#version 300 es
precision mediump float;

in vec2 vUV;
in vec4 vColor;

uniform sampler2D uAtlas;
uniform vec4 uOutlineColor;

out vec4 fragColor;

void main() {
  // The plate behind the text: its own colour.
  if (vUV.x < 0.0) {
    fragColor = vColor;
    return;
  }
  float d = texture(uAtlas, vUV).a;
  float w = max(fwidth(d), 1e-4) * 0.7;
  float fill = smoothstep(0.5 - w, 0.5 + w, d);
  // An outline of about a sixth of the font size: two pixels and more on a
  // label a dozen pixels tall, enough to set it apart from any ground.
  float edge = smoothstep(0.15 - w, 0.15 + w, d) * uOutlineColor.a;
  vec4 c = mix(vec4(uOutlineColor.rgb, edge), vColor, fill);
  c.a = max(fill * vColor.a, edge);
  if (c.a < 0.01) discard;
  fragColor = c;
}
