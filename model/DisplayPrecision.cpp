#include "model/DisplayPrecision.h"

#include <cmath>

signed char CDisplayPrecision::DecimalsByUnit(DWORD family, DWORD unit) const
{
    switch (family) {
    case 0: { // Pressure, output order: kPa, psi, atm, bar, in H2O, ft H2O, mm H2O, m H2O, MPa
        static const signed char kPressure[] = {1, 2, 4, 3, 3, 0, 0, 2, 0};
        return unit < 9 ? kPressure[unit] : 1;
    }
    case 1: { // Distance: mm, cm, m, in, ft
        static const signed char kDistance[] = {0, 1, 3, 2, 3};
        return unit < 5 ? kDistance[unit] : 1;
    }
    case 2: { // Force: kips, kN, ton US, ton Metric (MN and beyond: 1)
        static const signed char kForce[] = {2, 2, 1, 1};
        return unit < 4 ? kForce[unit] : 1;
    }
    case 5: // Incline
        return 5;
    default: // Strain, Temp, Custom and unknown families
        return 1;
    }
}

signed char CDisplayPrecision::DecimalsForValue(double value) const
{
    if (std::isnan(value)) {
        return 5;
    }
    if (std::isinf(value)) {
        // Dividing an infinite magnitude by ten never brings it below ten.
        return 0;
    }
    int count = 5;
    double magnitude = std::fabs(value);
    if (magnitude >= 1.0) {
        while (magnitude >= 10.0) {
            --count;
            magnitude /= 10.0;
        }
    } else if (magnitude != 0.0) {
        while (magnitude < 1.0 && count < 127) {
            ++count;
            magnitude *= 10.0;
        }
    }
    if (count < 0) {
        return 0;
    }
    return static_cast<signed char>(count);
}

signed char CDisplayPrecision::DecimalsByMagnitude(float value, signed char base) const
{
    const double v = value;
    int result;
    if (v >= 100.0) {
        result = base - 3;
    } else if (v >= 10.0) {
        result = base - 2;
    } else if (v >= 1.0) {
        result = base - 1;
    } else if (v >= 0.1) {
        result = base;
    } else if (v >= 0.01) {
        result = base + 1;
    } else if (v >= 0.001) {
        result = base + 2;
    } else {
        result = base + 3;
    }
    return static_cast<signed char>(result);
}
