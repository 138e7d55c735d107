#version 440

layout(location = 0) in vec4 qt_Vertex;
layout(location = 1) in vec2 fadeWeight;
layout(location = 0) out float weight;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec4 base;
    vec4 delta;
};

void main()
{
    weight = fadeWeight.x;
    gl_Position = qt_Matrix * qt_Vertex;
}
