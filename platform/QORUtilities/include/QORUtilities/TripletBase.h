#pragma once

#include <cstddef>

namespace qor
{

// Three values of one type: a point, a vector or a box corner. Zero at construction.
template <typename T> class TripletBase
{
public:
    TripletBase() : m_values{T(), T(), T()} {}
    TripletBase(T p_x, T p_y, T p_z) : m_values{p_x, p_y, p_z} {}

    T x() const { return m_values[0]; }
    T y() const { return m_values[1]; }
    T z() const { return m_values[2]; }
    // p_index 0, 1 or 2.
    T& operator[](std::size_t p_index) { return m_values[p_index]; }
    const T& operator[](std::size_t p_index) const { return m_values[p_index]; }

    bool operator==(const TripletBase& p_other) const
    {
        return m_values[0] == p_other.m_values[0] && m_values[1] == p_other.m_values[1] &&
               m_values[2] == p_other.m_values[2];
    }
    bool operator!=(const TripletBase& p_other) const { return !(*this == p_other); }

private:
    T m_values[3];
};

} // namespace qor
