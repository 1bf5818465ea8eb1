#version 330 core
// Sky gradient: the horizon colour rising to the zenith colour (below the horizon: the horizon colour,
// matching the renderer's clear).
in vec3 vDirection;
uniform vec3 uZenith;
uniform vec3 uHorizon;
out vec4 fragColor;
void main() {
    float y = normalize(vDirection).y;
    vec3 c = mix(uHorizon, uZenith, pow(max(y, 0.0), 0.7));
    fragColor = vec4(c, 1.0);
}
