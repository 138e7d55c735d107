#version 440

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    // The taps' unit along the pass's direction, in texture coordinates: a texel, or less for a
    // blur narrower than three texels.
    vec2 texelStep;
};

layout(binding = 1) uniform sampler2D source;

// One pass of a Gaussian of deviation 3 texels, cut at 10: the centre tap, then each pair of
// neighbouring taps read as one linearly filtered fetch between them, with their summed weight.
vec4 pair(float offset, float weight)
{
    vec2 delta = texelStep * offset;
    return (texture(source, qt_TexCoord0 + delta) + texture(source, qt_TexCoord0 - delta)) * weight;
}

void main()
{
    vec4 sum = texture(source, qt_TexCoord0) * 0.13303901;
    sum += pair(1.458430, 0.23237882);
    sum += pair(3.403985, 0.13538621);
    sum += pair(5.351806, 0.05117844);
    sum += pair(7.302941, 0.01254478);
    sum += pair(9.258160, 0.00199225);
    fragColor = sum * qt_Opacity;
}
