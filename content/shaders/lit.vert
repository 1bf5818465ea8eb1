#version 330 core
// Surfaces and their outline hulls. SKINNED blends up to four bone matrices per vertex; OUTLINE pushes
// each vertex out along its outline normal (RIGID: one bone per vertex, as the procedural models are) and takes the outline colour. The meshes are flat-shaded
// low-poly shapes, so lighting is worked out per vertex and the fragment stage stays cheap on software
// GL (fog is per pixel: arena faces are large). Variants are separate programs because a software rasterizer runs both sides of a branch.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aBoneIndices;
layout(location = 4) in vec4 aBoneWeights;
layout(location = 5) in vec3 aOutlineNormal;

uniform mat4 uViewProjection;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uBones[48];
uniform float uOutlineWidth;   // metres; 0 for the surface pass
uniform float uOutlinePixels;  // the outline is at least this many pixels wide at any distance
uniform float uPixelAngle;     // tan(half the vertical field of view) * 2 / viewport height

uniform vec4 uBaseColor;
uniform float uEmission;
uniform vec4 uOutlineColor;
uniform vec3 uLightDirection;  // the way the light travels
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPosition;

out vec4 vShaded;   // lit colour and alpha before fog
out vec3 vWorldPos;
out vec3 vObjectPos;

void main() {
#if defined(SKINNED) && defined(RIGID)
    mat4 model = uBones[int(aBoneIndices.x)];  // every vertex follows exactly one bone
    mat3 normalMatrix = mat3(model);
#elif defined(SKINNED)
    mat4 model = uBones[int(aBoneIndices.x)] * aBoneWeights.x + uBones[int(aBoneIndices.y)] * aBoneWeights.y +
                 uBones[int(aBoneIndices.z)] * aBoneWeights.z + uBones[int(aBoneIndices.w)] * aBoneWeights.w;
    mat3 normalMatrix = mat3(model);
#else
    mat4 model = uModel;
    mat3 normalMatrix = uNormalMatrix;
#endif
    vec4 world = model * vec4(aPosition, 1.0);
    float distanceToEye = length(world.xyz - uCameraPosition);
#ifdef OUTLINE
    float width = max(uOutlineWidth, distanceToEye * uPixelAngle * uOutlinePixels);
    world.xyz += normalize(normalMatrix * aOutlineNormal) * width;
    vShaded = uOutlineColor;
#else
    vec4 albedo = aColor * uBaseColor;
    vec3 normal = normalize(normalMatrix * aNormal);
    float diffuse = max(dot(normal, -uLightDirection), 0.0);
    vec3 ambient = mix(uAmbientGround, uAmbientSky, normal.y * 0.5 + 0.5);
    vec3 lit = albedo.rgb * (ambient + uLightColor * diffuse);
    vShaded = vec4(mix(lit, albedo.rgb, clamp(uEmission, 0.0, 1.0)), albedo.a);
#endif
    vWorldPos = world.xyz;
    vObjectPos = aPosition;
    gl_Position = uViewProjection * world;
}
