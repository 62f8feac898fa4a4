#version 300 es
// A circular wipe: the picture shows inside a circle around (_Center_X,
// _Center_Y) in 0..1 screen units; _Radius 1 reaches the farthest corner, 0
// closes the screen to black. _Sharp sets how hard the edge is.
precision mediump float;
in vec2 vUV;
uniform sampler2D _MainTex;
uniform vec2 uScreen;
uniform float _Center_X;
uniform float _Center_Y;
uniform float _Radius;
uniform float _Sharp;
out vec4 fragColor;
void main() {
  vec2 c = vec2(_Center_X, _Center_Y);
  vec2 aspect = vec2(uScreen.x / max(uScreen.y, 1.0), 1.0);
  float far = 0.0;
  far = max(far, length((vec2(0.0, 0.0) - c) * aspect));
  far = max(far, length((vec2(1.0, 0.0) - c) * aspect));
  far = max(far, length((vec2(0.0, 1.0) - c) * aspect));
  far = max(far, length((vec2(1.0, 1.0) - c) * aspect));
  float d = length((vUV - c) * aspect) / max(far, 1e-4);
  float inside = clamp((_Radius - d) * max(_Sharp, 0.0) + 0.5, 0.0, 1.0);
  if (_Radius >= 1.0) inside = 1.0;
  if (_Radius <= 0.0) inside = 0.0;
  fragColor = vec4(texture(_MainTex, vUV).rgb * inside, 1.0);
}
