#pragma once

// The unit's five global parameters: IDs, names and the values a new instance starts with.
#include "au/sdk/AUComponent.h"

inline constexpr char kParameterAName[] = "Tempo";
inline constexpr char kParameterBName[] = "Count";
inline constexpr char kParameterCName[] = "Tuple";
inline constexpr char kParameterDName[] = "Triplet";
inline constexpr char kParameterEName[] = "Flavor";

enum : AudioUnitParameterID {
    kParamTempo = 0,
    kParamCount = 1,
    kParamTuple = 2,
    kParamTriplet = 3,
    kParamFlavor = 4,
    kNumberOfParameters = 5,
};

inline constexpr AudioUnitParameterValue kDefaultTempo = 120.0f;
inline constexpr AudioUnitParameterValue kDefaultCount = 4.0f;
inline constexpr AudioUnitParameterValue kDefaultTuple = 4.0f;
inline constexpr AudioUnitParameterValue kDefaultTriplet = 0.0f;
inline constexpr AudioUnitParameterValue kDefaultFlavor = 0.5f;
