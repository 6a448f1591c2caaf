#pragma once

// Rounding of computed money and counts.
//
// Sums like 0.1 + 2.7 + 0.2 or products like 100 * 1.1 land a hair above the whole
// number they stand for (3.0000000000000004, 110.00000000000001); a plain ceil would
// then add a whole unit. Every rounding here first snaps such noise away: a value
// within half a billionth of a unit (or a few ulps, for very large values) of a whole
// number of units is taken as that number; only then is it rounded.
struct Rounding {
    // The value with floating-point noise around whole multiples of 10^-decimals removed.
    static double snap(double value, int decimals = 0);

    // Smallest multiple of 10^-decimals that is not below the (snapped) value.
    static double ceilTo(double value, int decimals);
    // Largest multiple of 10^-decimals that is not above the (snapped) value.
    static double floorTo(double value, int decimals);
    // Nearest multiple of 10^-decimals, halves away from zero.
    static double roundTo(double value, int decimals);

    static double ceilWhole(double value) { return ceilTo(value, 0); }
    static double floorWhole(double value) { return floorTo(value, 0); }
    static double roundWhole(double value) { return roundTo(value, 0); }

    // Money in kopecks (cents): two decimals.
    static double ceilKopecks(double value) { return ceilTo(value, 2); }
    static double floorKopecks(double value) { return floorTo(value, 2); }
    static double roundKopecks(double value) { return roundTo(value, 2); }
};
