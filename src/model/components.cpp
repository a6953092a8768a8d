// Built-in data of the ten components. Every value is the nearest single-precision
// number to the decimal written; all arithmetic with them is done in double.
#include "model/components.h"

namespace batchrect {

// log10 P = ANTA - ANTB / (T + ANTC), T in K, P in units of the column pressure.
const float ANTA[10] = {5.15853f, 4.3256f,  5.2473f, 4.9017f,    5.04272f,
                        4.73561f, 4.9708347f, 5.08354f, 4.68206f, 5.18932f};
const float ANTB[10] = {1581.34f,  1245.702f, 1600.3f, 1357.427f, 1441.869f,
                        1236.991f, 1351.555f, 1665.0f, 1642.54f,  1559.43f};
const float ANTC[10] = {-33.5f,    -55.189f, -46.424f, -75.814f, -74.299f,
                        -101.528f, -93.34f,  -45.622f, -39.764f, -67.465f};

// Mass percent of each component in its pseudo-component; 100 = carried pure.
const float AZPC[10] = {100.0f, 91.8f, 95.6f, 88.0f, 71.7f, 85.0f, 55.5f, 100.0f, 100.0f, 50.4f};

// Density in kg/l of a liquid by its whole mass percent of component 3 (0..99).
// The irregular steps (36 -> 37, 72 -> 74) belong to the data.
const float DENS[100] = {
    0.99824f, 0.99639f, 0.99453f, 0.99278f, 0.99102f, 0.98939f, 0.98776f, 0.98623f, 0.9847f,  0.98328f,
    0.98185f, 0.98049f, 0.97913f, 0.97782f, 0.97651f, 0.97522f, 0.97393f, 0.97264f, 0.97134f, 0.97002f,
    0.9687f,  0.96735f, 0.96599f, 0.96458f, 0.96317f, 0.96169f, 0.96021f, 0.95866f, 0.95711f, 0.95548f,
    0.95385f, 0.95214f, 0.95042f, 0.94863f, 0.94684f, 0.94498f, 0.94311f, 0.93618f, 0.93588f, 0.93566f,
    0.93524f, 0.93319f, 0.93113f, 0.92943f, 0.92693f, 0.92479f, 0.92264f, 0.92046f, 0.91828f, 0.91607f,
    0.91386f, 0.91163f, 0.9094f,  0.90714f, 0.90488f, 0.90261f, 0.90034f, 0.89805f, 0.89576f, 0.89346f,
    0.89115f, 0.88883f, 0.88651f, 0.88418f, 0.88185f, 0.87951f, 0.87716f, 0.8748f,  0.87244f, 0.87007f,
    0.86892f, 0.86831f, 0.8677f,  0.86352f, 0.85818f, 0.8557f,  0.85328f, 0.85084f, 0.8484f,  0.84595f,
    0.84349f, 0.84101f, 0.83852f, 0.83601f, 0.8335f,  0.83096f, 0.82842f, 0.82583f, 0.82323f, 0.82059f,
    0.81793f, 0.81525f, 0.81255f, 0.80978f, 0.807f,   0.80415f, 0.80129f, 0.79815f, 0.79485f, 0.79011f,
};

}  // namespace batchrect
