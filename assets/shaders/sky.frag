// The sky: a gradient from the horizon to the zenith and the sun's disc.
precision highp float;

in vec3 vRay;

uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uLightDir;
uniform vec3 uLightColor;

out vec4 fragColor;

void main()
{
    vec3 ray = normalize(vRay);
    // Below the horizon the fog colour holds, so the world fades into it.
    vec3 color = mix(uSkyHorizon, uSkyTop, pow(max(ray.y, 0.0), 0.6));
    float toSun = max(dot(ray, -uLightDir), 0.0);
    float halo = toSun * toSun;
    halo *= halo;
    halo *= halo;
    halo *= halo;
    halo *= halo;
    halo *= halo;  // toSun to the 64th
    color += uLightColor * (smoothstep(0.9990, 0.9996, toSun) * 0.8 + halo * 0.25);
    fragColor = vec4(color, 1.0);
}
