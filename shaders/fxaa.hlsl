// Anti-aliasing: FXAA 3.11, quality variant. Luma is the green channel;
// the end-of-edge search takes up to five steps of 1, 1.5, 2, 4 and 12 texels.
cbuffer globals
{
    float2 v2TargetSize;  // set for the draw
};
Texture2D gInputBuffer;
Texture2D texDepth;  // the camera distance, passed on in the picture's alpha for depth of field
SamplerState smp;
RWTexture2D<float4> gOutputBuffer;

static const float fxaaQualitySubpix = 0.75;
static const float fxaaQualityEdgeThreshold = 0.166;
static const float fxaaQualityEdgeThresholdMin = 0.02;
static const float searchSteps[5] = { 1.0, 1.5, 2.0, 4.0, 12.0 };

float lumaAt(float2 position)
{
    return gInputBuffer.SampleLevel(smp, position, 0).g;
}

float4 fxaaPixel(float2 posM, float2 rcpFrame)
{
    float4 rgbyM = gInputBuffer.SampleLevel(smp, posM, 0);
    float lumaM = rgbyM.g;
    float lumaS = gInputBuffer.SampleLevel(smp, posM, 0, int2(0, 1)).g;
    float lumaE = gInputBuffer.SampleLevel(smp, posM, 0, int2(1, 0)).g;
    float lumaN = gInputBuffer.SampleLevel(smp, posM, 0, int2(0, -1)).g;
    float lumaW = gInputBuffer.SampleLevel(smp, posM, 0, int2(-1, 0)).g;

    float maxSM = max(lumaS, lumaM);
    float minSM = min(lumaS, lumaM);
    float maxESM = max(lumaE, maxSM);
    float minESM = min(lumaE, minSM);
    float maxWN = max(lumaN, lumaW);
    float minWN = min(lumaN, lumaW);
    float rangeMax = max(maxWN, maxESM);
    float rangeMin = min(minWN, minESM);
    float rangeMaxScaled = rangeMax * fxaaQualityEdgeThreshold;
    float range = rangeMax - rangeMin;
    float rangeMaxClamped = max(fxaaQualityEdgeThresholdMin, rangeMaxScaled);
    if (range < rangeMaxClamped)
        return rgbyM;

    float lumaNW = gInputBuffer.SampleLevel(smp, posM, 0, int2(-1, -1)).g;
    float lumaSE = gInputBuffer.SampleLevel(smp, posM, 0, int2(1, 1)).g;
    float lumaNE = gInputBuffer.SampleLevel(smp, posM, 0, int2(1, -1)).g;
    float lumaSW = gInputBuffer.SampleLevel(smp, posM, 0, int2(-1, 1)).g;

    float lumaNS = lumaN + lumaS;
    float lumaWE = lumaW + lumaE;
    float subpixRcpRange = 1.0 / range;
    float subpixNSWE = lumaNS + lumaWE;
    float edgeHorz1 = (-2.0 * lumaM) + lumaNS;
    float edgeVert1 = (-2.0 * lumaM) + lumaWE;
    float lumaNESE = lumaNE + lumaSE;
    float lumaNWNE = lumaNW + lumaNE;
    float edgeHorz2 = (-2.0 * lumaE) + lumaNESE;
    float edgeVert2 = (-2.0 * lumaN) + lumaNWNE;
    float lumaNWSW = lumaNW + lumaSW;
    float lumaSWSE = lumaSW + lumaSE;
    float edgeHorz4 = (abs(edgeHorz1) * 2.0) + abs(edgeHorz2);
    float edgeVert4 = (abs(edgeVert1) * 2.0) + abs(edgeVert2);
    float edgeHorz3 = (-2.0 * lumaW) + lumaNWSW;
    float edgeVert3 = (-2.0 * lumaS) + lumaSWSE;
    float edgeHorz = abs(edgeHorz3) + edgeHorz4;
    float edgeVert = abs(edgeVert3) + edgeVert4;

    float subpixNWSWNESE = lumaNWSW + lumaNESE;
    float lengthSign = rcpFrame.x;
    bool horzSpan = edgeHorz >= edgeVert;
    float subpixA = subpixNSWE * 2.0 + subpixNWSWNESE;
    if (!horzSpan)
    {
        lumaN = lumaW;
        lumaS = lumaE;
    }
    else
    {
        lengthSign = rcpFrame.y;
    }
    float subpixB = (subpixA * (1.0 / 12.0)) - lumaM;

    float gradientN = lumaN - lumaM;
    float gradientS = lumaS - lumaM;
    float lumaNN = lumaN + lumaM;
    float lumaSS = lumaS + lumaM;
    bool pairN = abs(gradientN) >= abs(gradientS);
    float gradient = max(abs(gradientN), abs(gradientS));
    if (pairN)
        lengthSign = -lengthSign;
    float subpixC = saturate(abs(subpixB) * subpixRcpRange);

    float2 posB = posM;
    float2 offNP;
    offNP.x = (!horzSpan) ? 0.0 : rcpFrame.x;
    offNP.y = (horzSpan) ? 0.0 : rcpFrame.y;
    if (!horzSpan)
        posB.x += lengthSign * 0.5;
    else
        posB.y += lengthSign * 0.5;

    float2 posN = posB - offNP * searchSteps[0];
    float2 posP = posB + offNP * searchSteps[0];
    float subpixD = ((-2.0) * subpixC) + 3.0;
    float lumaEndN = lumaAt(posN);
    float subpixE = subpixC * subpixC;
    float lumaEndP = lumaAt(posP);

    if (!pairN)
        lumaNN = lumaSS;
    float gradientScaled = gradient * 1.0 / 4.0;
    float lumaMM = lumaM - lumaNN * 0.5;
    float subpixF = subpixD * subpixE;
    bool lumaMLTZero = lumaMM < 0.0;

    lumaEndN -= lumaNN * 0.5;
    lumaEndP -= lumaNN * 0.5;
    bool doneN = abs(lumaEndN) >= gradientScaled;
    bool doneP = abs(lumaEndP) >= gradientScaled;
    if (!doneN)
        posN -= offNP * searchSteps[1];
    if (!doneP)
        posP += offNP * searchSteps[1];

    // Each further step reads the ends that are not done yet and moves them on.
    [unroll]
    for (int searchStep = 2; searchStep < 5; ++searchStep)
    {
        if (!doneN || !doneP)
        {
            if (!doneN)
                lumaEndN = lumaAt(posN) - lumaNN * 0.5;
            if (!doneP)
                lumaEndP = lumaAt(posP) - lumaNN * 0.5;
            doneN = abs(lumaEndN) >= gradientScaled;
            doneP = abs(lumaEndP) >= gradientScaled;
            if (!doneN)
                posN -= offNP * searchSteps[searchStep];
            if (!doneP)
                posP += offNP * searchSteps[searchStep];
        }
    }

    float dstN = posM.x - posN.x;
    float dstP = posP.x - posM.x;
    if (!horzSpan)
    {
        dstN = posM.y - posN.y;
        dstP = posP.y - posM.y;
    }
    bool goodSpanN = (lumaEndN < 0.0) != lumaMLTZero;
    float spanLength = (dstP + dstN);
    bool goodSpanP = (lumaEndP < 0.0) != lumaMLTZero;
    float spanLengthRcp = 1.0 / spanLength;

    bool directionN = dstN < dstP;
    float dst = min(dstN, dstP);
    bool goodSpan = directionN ? goodSpanN : goodSpanP;
    float subpixG = subpixF * subpixF;
    float pixelOffset = (dst * (-spanLengthRcp)) + 0.5;
    float subpixH = subpixG * fxaaQualitySubpix;

    float pixelOffsetGood = goodSpan ? pixelOffset : 0.0;
    float pixelOffsetSubpix = max(pixelOffsetGood, subpixH);
    if (!horzSpan)
        posM.x += pixelOffsetSubpix * lengthSign;
    else
        posM.y += pixelOffsetSubpix * lengthSign;
    return float4(gInputBuffer.SampleLevel(smp, posM, 0).rgb, lumaM);
}

// One texel of the output (`size` texels), where a dispatch thread or a drawn pixel is.
float4 antialiasedTexel(uint2 id, uint2 size)
{
    float2 rcpFrame = 1.0 / float2(size - 1);
    float2 position = float2(id) * rcpFrame;
    float4 colour = fxaaPixel(position, rcpFrame);
    return float4(max(colour.rgb, 0), texDepth.Load(int3(id, 0)).r);
}

// As a compute pass, one thread per texel.
[numthreads(32, 16, 1)]
void main(uint3 id : SV_DispatchThreadID)
{
    uint width, height;
    gOutputBuffer.GetDimensions(width, height);
    gOutputBuffer[id.xy] = antialiasedTexel(id.xy, uint2(width, height));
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
    return antialiasedTexel(uint2(input.position.xy), uint2(v2TargetSize));
}
