/*
 * Checks the thermistor conversion from raw count to ohms to degrees Celsius, with the correction
 * for series and parallel resistance. The tests set the type and the correction values directly on
 * the object before calling. Counts and types out of range have defined results rather than
 * errors.
 */
#include <gtest/gtest.h>

#include "model/Thermistor.h"

TEST(Thermistor, Construction_GivesTheDefaults)
{
    const CThermistor t;
    EXPECT_EQ(t.m_nType, 0);
    EXPECT_FLOAT_EQ(t.m_fSeriesOffset, 1.5f);
    EXPECT_FLOAT_EQ(t.m_fParallelR, 1937320.0f);
    EXPECT_FLOAT_EQ(t.m_fMultiplier, 1.0f);
}

TEST(Thermistor, CountsToOhmsAndCelsius_Table)
{
    struct Case {
        const char* name;
        int count;
        double ohms, ohmsTol, celsius, celsiusTol;
    };
    // With ln taken as 0 only the first coefficient is left: 1 / 0.0014005 - 273.15 is about
    // 440.88 degrees C. The full-scale tolerance is wide because, 100 kOhm below the parallel
    // value, one ohm of input moves the result by about 375 ohms.
    const Case cases[] = {
        {"count 0: 0 ohms, ln taken as 0", 0, 0.0, 0.0, 1.0 / 0.0014005 - 273.15, 1e-9},
        {"mid-scale count", 16384, 6007.44, 0.01, 9.88, 0.01},
        // 35.6 MOhm through the 3k NTC's Steinhart-Hart coefficients: about -107.78 degrees C.
        {"full scale is limited 100 kOhm below the parallel resistance", 32767, 1837320.0 * 1937320.0 / 100000.0, 1e3,
         -107.7829, 0.001},
        {"above full scale reads 0 ohms", 40000, 0.0, 0.0, 1.0 / 0.0014005 - 273.15, 1e-9},
    };
    CThermistor t;
    for (const Case& c : cases) {
        EXPECT_NEAR(t.CountsToOhms(c.count), c.ohms, c.ohmsTol) << c.name;
        EXPECT_NEAR(t.CountsToCelsius(c.count), c.celsius, c.celsiusTol) << c.name;
    }
}

TEST(Thermistor, CorrectResistance_SwitchesOffParallelAndScaling)
{
    CThermistor t;
    t.m_fParallelR = -1.0f;
    // A negative parallel resistance turns that correction off, leaving 5990.37 - 1.5 = 5988.87.
    EXPECT_FLOAT_EQ(t.CorrectResistance(5990.37f), 5988.87f);
    t.m_fMultiplier = 2.0f;
    // The offset comes off before the scaling: (101.5 - 1.5) * 2 = 200.
    EXPECT_FLOAT_EQ(t.CorrectResistance(101.5f), 200.0f);
    EXPECT_FLOAT_EQ(t.CorrectResistance(1.0f), 0.0f); // below the short-circuit resistance
}

TEST(Thermistor, OhmsToCelsius_TypesAndFallback)
{
    CThermistor t;
    const double r = 3000.0;
    t.m_nType = 0;
    const double type0 = t.OhmsToCelsius(r);
    EXPECT_NEAR(type0, 25.0, 0.1); // a 3k NTC reads 3 kOhm at about 25 degrees C
    // Types 7 and -1 fall back to type 0, so the result is identical and not just close.
    t.m_nType = 7;
    EXPECT_DOUBLE_EQ(t.OhmsToCelsius(r), type0);
    t.m_nType = -1;
    EXPECT_DOUBLE_EQ(t.OhmsToCelsius(r), type0);
    t.m_nType = 2;
    EXPECT_NEAR(t.OhmsToCelsius(2000.0), 20.01, 0.01);
    t.m_nType = 4;
    EXPECT_NEAR(t.OhmsToCelsius(10000.0), 25.0, 0.1);
    t.m_nType = 1;
    EXPECT_NEAR(t.OhmsToCelsius(2252.0), 25.0, 0.1);
}
