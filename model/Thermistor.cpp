#include "model/Thermistor.h"

#include <cmath>

namespace {

struct SteinhartHart {
    double a, b, c;
};

// Coefficient sets by type; type 2 (the RTD) has its own polynomial.
constexpr SteinhartHart kCoefficients[] = {
    {0.0014005, 0.00023773, 9.76e-8},    // 0: 3k NTC
    {0.0014676, 0.00023833, 1.013e-7},   // 1: 2252 NTC
    {0.0, 0.0, 0.0},                     // 2: 2k RTD (unused)
    {0.00128463, 0.00023625, 9.2697e-8}, // 3: 5k NTC
    {0.001130977, 0.000233839, 8.9e-8},  // 4: 10k NTC
};

constexpr int kFullScale = 32767;
constexpr double kReferenceOhms = 5990.0;

} // namespace

double CThermistor::CountsToOhms(int count) const
{
    const double product = count * kReferenceOhms;
    // The full-scale count would divide by zero; the divider takes it as one below.
    const int divisorCount = (count == kFullScale) ? kFullScale - 1 : count;
    const double measured = product / static_cast<double>(kFullScale - divisorCount);
    return static_cast<double>(CorrectResistance(static_cast<float>(measured)));
}

float CThermistor::CorrectResistance(float ohms) const
{
    float r = ohms;
    if (r < m_fSeriesOffset) {
        r = 0.0f;
    } else {
        r = r - m_fSeriesOffset;
    }
    const float rp = m_fParallelR;
    if (!(rp < 0.0f)) {
        // The corrected value never comes closer than 100 kOhm to the parallel resistance.
        if (r >= rp - 100000.0f) {
            r = rp - 100000.0f;
        }
        r = r * rp / (rp - r);
    }
    if (m_fMultiplier != 1.0f) {
        r = m_fMultiplier * r;
    }
    return r;
}

double CThermistor::OhmsToCelsius(double ohms) const
{
    const double l = (ohms > 0.0) ? std::log(ohms) : 0.0;
    const double l3 = l * l * l;
    if (m_nType == 2) {
        const double x = ohms / 1000.0;
        return -421.3583 + 364.8538 * x - 108.1006 * x * x + 21.825895 * x * x * x - 1.95683 * x * x * x * x +
               0.0238495 * x * x * x * x * x;
    }
    const int type = (m_nType < 0 || m_nType > 4) ? 0 : m_nType;
    const SteinhartHart& k = kCoefficients[type];
    const double s = k.a + k.b * l + k.c * l3;
    if (s == 0.0) {
        return 0.0;
    }
    return 1.0 / s - 273.15;
}

double CThermistor::CountsToCelsius(int count) const
{
    return OhmsToCelsius(CountsToOhms(count));
}
