#pragma once

#include <QString>

// Short random texts for keys that only have to differ, not to be secret.
struct RandomCodeGenerator {
    // Ten characters, each drawn with equal chance from letters and digits.
    static QString getRandomString();
};
