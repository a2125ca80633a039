#include "platform/vindecoder/VinCheck.h"

#include <array>
#include <cstring>

namespace kyx::vin
{
namespace
{

// Transliteration values, one per character of ValidVINChars.
constexpr std::array<int, 33> CharValues = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, // 0-9
                                            1, 2, 3, 4, 5, 6, 7, 8,       // A-H
                                            1, 2, 3, 4, 5, 7, 9,          // J-N, P, R
                                            2, 3, 4, 5, 6, 7, 8, 9};      // S-Z
// Weights of positions 1 to 17; the check character itself (position 9) weighs 0.
constexpr std::array<int, 17> PosWeights = {8, 7, 6, 5, 4, 3, 2, 10, 0, 9, 8, 7, 6, 5, 4, 3, 2};

int valueOf(QChar c)
{
    if (c.unicode() == 0 || c.unicode() > 0x7f)
        return -1;
    const char* found = std::strchr(ValidVINChars, static_cast<char>(c.unicode()));
    return found ? CharValues[static_cast<size_t>(found - ValidVINChars)] : -1;
}

} // namespace

char checkCharacter(const QString& vin)
{
    if (vin.size() != 17)
        return '\0';
    int sum = 0;
    for (int i = 0; i < 17; ++i) {
        const int value = valueOf(vin.at(i));
        if (value < 0)
            return '\0';
        sum += value * PosWeights[static_cast<size_t>(i)];
    }
    const int remainder = sum % 11;
    return remainder == 10 ? 'X' : static_cast<char>('0' + remainder);
}

} // namespace kyx::vin
