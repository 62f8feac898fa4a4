#version 300 es
precision mediump float;

uniform vec4 _OutlineColor;

out vec4 fragColor;

void main() { fragColor = _OutlineColor; }
