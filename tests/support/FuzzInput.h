#pragma once
// Inputs for the readers' fuzz loops: every prefix of a well-formed sample (a file cut short), and random
// byte strings drawn from the characters that steer a text reader (separators, quotes, brackets, line ends)
// mixed with control and high bytes. A fixed seed and a bounded count keep each run the same and short.
#include <QByteArray>
#include <random>
#include <vector>

namespace kyxtest
{

inline std::vector<QByteArray> FuzzInputs(const QByteArray& sample, unsigned seed = 20261212, int randomCount = 300,
                                          int maxLength = 300)
{
    std::vector<QByteArray> inputs;
    for (qsizetype n = 0; n <= sample.size(); ++n)
        inputs.push_back(sample.left(n));
    static const char steering[] = {',', '"', ' ', '\n', '\r', '[', ']', '=', ';', '#', '*', '\t', 'a', 'Z', '0', '_'};
    static const char odd[] = {'\0', '\x01', '\x1a', '\x1b', '\x7f', '\x80', '\xe9', '\xff'};
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> length(0, maxLength);
    std::uniform_int_distribution<int> pick(0, 99);
    for (int i = 0; i < randomCount; ++i) {
        QByteArray bytes;
        const int n = length(random);
        for (int k = 0; k < n; ++k) {
            const int p = pick(random);
            if (p < 8)
                bytes += odd[p];
            else if (p < 80)
                bytes += steering[p % sizeof(steering)];
            else
                bytes += sample.isEmpty() ? 'x' : sample.at(p % sample.size());
        }
        inputs.push_back(bytes);
    }
    return inputs;
}

} // namespace kyxtest
