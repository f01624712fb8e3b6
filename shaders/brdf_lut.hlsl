// BRDF lookup table: the environment-BRDF integral of the split-sum approximation with GGX
// importance sampling. x is the roughness, y the cosine between normal and view; the two
// channels are the scale A and the bias B applied to F0.
cbuffer globals
{
};

RWTexture2D<float2> gOutputBuffer;

static const float PI = acos(-1.0);
static const uint SampleCount = 1024;

// Van der Corput radical inverse: the 32 bits of i in reverse order, as a fraction.
float radicalInverse(uint bits)
{
    bits = (bits << 16u) | (bits >> 16u);
    bits = ((bits & 0x00FF00FFu) << 8u) | ((bits & 0xFF00FF00u) >> 8u);
    bits = ((bits & 0x0F0F0F0Fu) << 4u) | ((bits & 0xF0F0F0F0u) >> 4u);
    bits = ((bits & 0x33333333u) << 2u) | ((bits & 0xCCCCCCCCu) >> 2u);
    bits = ((bits & 0x55555555u) << 1u) | ((bits & 0xAAAAAAAAu) >> 1u);
    return float(bits) * 2.3283064365386963e-10;
}

float3 importanceSampleGGX(float2 Xi, float roughness, float3 N)
{
    float a = roughness * roughness;
    float phi = 2 * PI * Xi.x;
    float cosTheta = sqrt((1 - Xi.y) / (1 + (a * a - 1) * Xi.y));
    float sinTheta = sqrt(1 - cosTheta * cosTheta);
    float3 h = float3(sinTheta * cos(phi), sinTheta * sin(phi), cosTheta);
    float3 up = abs(N.z) < 0.999 ? float3(0, 0, 1) : float3(1, 0, 0);
    float3 tangentX = normalize(cross(up, N));
    float3 tangentY = cross(N, tangentX);
    return tangentX * h.x + tangentY * h.y + N * h.z;
}

float geometrySchlick(float d, float k)
{
    d = saturate(d);
    return d / (d * (1 - k) + k);
}

float2 IntegrateBRDF(float roughness, float NoV)
{
    float3 N = float3(0, 0, 1);
    float3 V = float3(sqrt(1 - NoV * NoV), 0, NoV);
    float k = roughness * roughness;
    float A = 0;
    float B = 0;
    for (uint i = 0; i < SampleCount; ++i)
    {
        float2 Xi = float2(float(i) / SampleCount, radicalInverse(i));
        float3 H = importanceSampleGGX(Xi, roughness, N);
        float3 L = 2 * dot(V, H) * H - V;
        float NoL = saturate(L.z);
        float NoH = saturate(H.z);
        float VoH = saturate(dot(V, H));
        // At NoV 0 the sample's weight is 0 / 0: such samples add nothing.
        if (NoL > 0 && NoH * NoV > 0)
        {
            float G = geometrySchlick(dot(N, V), k) * geometrySchlick(dot(N, L), k);
            float G_Vis = G * VoH / (NoH * NoV);
            float Fc = pow(1 - VoH, 5);
            A += (1 - Fc) * G_Vis;
            B += Fc * G_Vis;
        }
    }
    return float2(A, B) / SampleCount;
}

[numthreads(32, 32, 1)]
void main(uint3 id : SV_DispatchThreadID)
{
    uint width, height;
    gOutputBuffer.GetDimensions(width, height);
    float2 uv = float2(id.xy) / float2(width - 1, height - 1);
    gOutputBuffer[id.xy] = IntegrateBRDF(uv.x, uv.y);
}
