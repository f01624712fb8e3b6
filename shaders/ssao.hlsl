// Ambient occlusion: 32 directions of the upper hemisphere around each pixel's normal are
// projected back onto the screen; where the stored camera distance there is nearer than
// this pixel's (beyond a bias), the direction counts as occluded.
cbuffer globals
{
    float2 v2TargetSize;  // set for the draw
    float4x4 matViewProjection;  // the camera's view then projection, multiplied once per frame
    float fSSAOSampleSize;
    float fSSAOStrength;
    float fSSAOBias;
    float fReducedSamples;  // 1: every second direction only (a lower step of the player's quality)
};

Texture2D texPositionDepth;
Texture2D texDepth;  // the camera distance alone (the w of texPositionDepth)
Texture2D texNormal;
Texture2D texInput;
SamplerState smp;
RWTexture2D<float4> gOutputBuffer;

static const float2 poisson[32] =
{
    float2(0.765049, -0.298278),
    float2(0.3703752, -0.5510928),
    float2(0.7397233, 0.1963606),
    float2(0.9631703, 0.0597415),
    float2(0.3058292, -0.1531571),
    float2(0.5449132, -0.06493016),
    float2(0.7374964, -0.5524386),
    float2(0.3969666, 0.3991965),
    float2(0.1005934, 0.1149167),
    float2(0.6613356, 0.6880853),
    float2(0.8474696, 0.4420295),
    float2(0.2120757, 0.6764852),
    float2(0.07824071, 0.4066002),
    float2(-0.3758405, 0.3607154),
    float2(-0.02451896, 0.8124223),
    float2(-0.1715173, 0.1293031),
    float2(-0.6590942, 0.1762535),
    float2(-0.3230772, -0.1070815),
    float2(-0.523091, 0.7081024),
    float2(-0.6366614, 0.4648632),
    float2(-0.2580664, 0.688525),
    float2(0.3490851, 0.9124466),
    float2(-0.3321458, 0.9335627),
    float2(-0.1182792, -0.2795437),
    float2(0.1650501, -0.4074251),
    float2(0.4539726, -0.8407056),
    float2(0.117203, -0.932584),
    float2(-0.1193839, -0.5295609),
    float2(-0.6119307, -0.1087354),
    float2(-0.6372787, -0.3819547),
    float2(0.4984271, -0.3271379),
    float2(-0.9345228, 0.1344223)
};

// One texel of the output (`size` texels), where a dispatch thread or a drawn pixel is.
float4 occlusionTexel(uint2 id, uint2 size)
{
    float2 uv = float2(id) / float2(size - 1);

    float4 centre = texPositionDepth.SampleLevel(smp, uv, 0);
    float3 P = centre.xyz;
    float depth = centre.w;
    float3 N = texNormal.SampleLevel(smp, uv, 0).rgb;

    float3 T = abs(dot(N, float3(0, 1, 0))) > 0.75 ? cross(N, float3(1, 0, 0)) : cross(N, float3(0, 1, 0));
    float3 B = cross(N, T);

    // A sample point is P + fSSAOSampleSize * normalize(N + x T + y B). N, T and B are
    // orthogonal, so the squared length is |N|^2 + x^2 |T|^2 + y^2 |B|^2, and the projection is
    // linear: the clip position is that of P plus the scaled sum of the projected N, T and B.
    // Only clip x, y and z are used (the screen position is x and y over z).
    float3 clipP = mul(matViewProjection, float4(P, 1)).xyz;
    float3 clipN = mul(matViewProjection, float4(N, 0)).xyz;
    float3 clipT = mul(matViewProjection, float4(T, 0)).xyz;
    float3 clipB = mul(matViewProjection, float4(B, 0)).xyz;
    float nn = dot(N, N);
    float tt = dot(T, T);
    float bb = dot(B, B);
    float nearer = saturate(1 - fSSAOStrength);
    float threshold = depth + fSSAOBias;

    // Sky pixels keep their colour and take no samples. Pixels run side by side go through the
    // loop until none of them needs another sample, so on a software renderer a stretch of sky
    // costs about one sample instead of 32 (an unrolled loop would take all 32 there, at a
    // little less per sample elsewhere).
    bool sky = depth > 999;
    uint samples = sky ? 0 : 32;
    uint stride = fReducedSamples > 0.5 ? 2 : 1;
    float occlusion = 0;
    [loop]
    for (uint i = 0; i < samples; i += stride)
    {
        float2 d = poisson[i];
        float scale = fSSAOSampleSize * rsqrt(nn + d.x * d.x * tt + d.y * d.y * bb);
        float3 q = clipP + scale * (clipN + d.x * clipT + d.y * clipB);
        float2 sampleUV = q.xy / q.z * 0.5 + 0.5;
        sampleUV.y = 1 - sampleUV.y;
        float sampleDepth = texDepth.SampleLevel(smp, sampleUV, 0).r;
        occlusion += sampleDepth >= threshold ? 1.0 : nearer;
    }
    // 33 weights: one per sample and one for the pixel itself, which adds no light (an open
    // pixel keeps 32/33 of its colour).
    float factor = sky ? 1 : occlusion / (samples / stride + 1);
    return texInput.SampleLevel(smp, uv, 0) * saturate(factor);
}

// As a compute pass, one thread per texel.
[numthreads(32, 16, 1)]
void main(uint3 id : SV_DispatchThreadID)
{
    uint width, height;
    gOutputBuffer.GetDimensions(width, height);
    gOutputBuffer[id.xy] = occlusionTexel(id.xy, uint2(width, height));
}

// As a full-screen draw into a target of v2TargetSize (which llvmpipe spreads over more of
// its threads than a dispatch): the same texels.
struct PostPixel
{
    float4 position : SV_Position;
};

PostPixel vs_main(float3 position : POSITION0)
{
    PostPixel output;
    output.position = float4(position, 1);
    return output;
}

float4 ps_main(PostPixel input) : SV_Target0
{
    return occlusionTexel(uint2(input.position.xy), uint2(v2TargetSize));
}
