#pragma once

#include <QtGlobal>

namespace vxdb {

// A small seeded generator (SplitMix64) whose sequence is the same on every platform and
// standard library, unlike the distributions of <random>.
class Rng
{
public:
    explicit Rng(quint64 seed) : m_state(seed) {}

    quint64 next()
    {
        quint64 z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    // A whole number from lo to hi, both included.
    qint64 range(qint64 lo, qint64 hi)
    {
        if (hi <= lo)
            return lo;
        return lo + qint64(next() % quint64(hi - lo + 1));
    }

    // True with the given probability.
    bool chance(double probability) { return double(next() >> 11) * 0x1.0p-53 < probability; }

    template <typename List>
    auto pick(const List &list) { return list.at(range(0, list.size() - 1)); }

private:
    quint64 m_state;
};

} // namespace vxdb
