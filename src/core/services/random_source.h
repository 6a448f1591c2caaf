#pragma once

#include <QRandomGenerator>

// Random whole numbers that a test can pin: the retry rule's added jitter.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A number from 0 to bound − 1 (0 when bound is not above 0).
    virtual int nextInt(int bound) = 0;
};

class SystemRandomSource : public RandomSource {
public:
    int nextInt(int bound) override { return bound > 0 ? QRandomGenerator::global()->bounded(bound) : 0; }
};
