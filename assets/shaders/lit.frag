// The sun, a sky-and-ground ambient, soft shadows and distance fog.
precision highp float;
precision highp sampler2DShadow;

in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
in vec3 vWorld;
in vec4 vShadow;

uniform sampler2D uMainTex;
uniform vec2 uTexScale;
uniform sampler2DShadow uShadowMap;
uniform int uMode;  // 0 lit, 1 unlit
uniform int uShadows;
uniform float uShadowStrength;
uniform vec2 uShadowTexel;
uniform vec3 uLightDir;  // where the light travels
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform vec2 uFog;  // start, end (metres)
uniform vec3 uCameraPos;

out vec4 fragColor;

float Shadow(vec3 n)
{
    if (uShadows == 0) return 1.0;
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // A slope-scaled bias keeps lit faces free of self-shadow stripes.
    float bias = 0.0015 + 0.003 * (1.0 - max(dot(n, -uLightDir), 0.0));
    float z = p.z - bias;
    float lit = 0.0;
    lit += texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * uShadowTexel, z));
    lit += texture(uShadowMap, vec3(p.xy + vec2(0.5, -0.5) * uShadowTexel, z));
    lit += texture(uShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * uShadowTexel, z));
    lit += texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * uShadowTexel, z));
    return mix(1.0 - uShadowStrength, 1.0, lit * 0.25);
}

void main()
{
    vec4 base = vColor * texture(uMainTex, vUv * uTexScale);
    vec3 color = base.rgb;
    if (uMode == 0) {
        vec3 n = normalize(vNormal);
        float sun = max(dot(n, -uLightDir), 0.0) * Shadow(n);
        // Light from the sky above, less from the ground below.
        float sky = 0.65 + 0.35 * n.y;
        color = base.rgb * (uAmbient * sky + uLightColor * sun);
    }
    float fog = clamp((distance(vWorld, uCameraPos) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    fragColor = vec4(mix(color, uFogColor, fog * fog), base.a);
}
