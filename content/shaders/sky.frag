#version 330 core
// Sky gradient: ground colour below the horizon, horizon colour rising to the zenith colour.
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
out vec4 fragColor;
void main() {
    vec4 nearPoint = uInverseViewProjection * vec4(vNdc, -1.0, 1.0);
    vec4 farPoint = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w);
    vec3 c = dir.y >= 0.0 ? mix(uHorizon, uZenith, pow(clamp(dir.y, 0.0, 1.0), 0.6))
                          : mix(uHorizon, uGround, clamp(-dir.y * 4.0, 0.0, 1.0));
    fragColor = vec4(c, 1.0);
}
