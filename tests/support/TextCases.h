#pragma once

// Generators of the exhaustive text cases that compare a fast road with its slow twin.

#include <cstddef>
#include <string>
#include <vector>

namespace qor
{
namespace testsupport
{

// Calls p_visit(word) for every word of 0 to p_maxLength letters of the alphabet.
template <typename Visit>
void forEveryWord(const std::string& p_alphabet, std::size_t p_maxLength, Visit p_visit)
{
    std::string word;
    for (std::size_t length = 0; length <= p_maxLength; ++length) {
        std::vector<std::size_t> digits(length, 0);
        for (;;) {
            word.assign(length, ' ');
            for (std::size_t i = 0; i < length; ++i)
                word[i] = p_alphabet[digits[i]];
            p_visit(word);
            std::size_t i = 0;
            while (i < length && ++digits[i] == p_alphabet.size())
                digits[i++] = 0;
            if (i == length)
                break;
        }
    }
}

// Calls p_visit(line, at) for each shape cut or padded with "x" to every length from 1 to
// p_maxLength, with each special inserted at every place from 0 to that length.
template <typename Visit>
void forEverySpecialInEveryShape(const std::vector<std::string>& p_shapes,
                                 const std::vector<std::string>& p_specials,
                                 std::size_t p_maxLength, Visit p_visit)
{
    for (const std::string& shape : p_shapes)
        for (std::size_t length = 1; length <= p_maxLength; ++length)
            for (std::size_t at = 0; at <= length; ++at)
                for (const std::string& special : p_specials) {
                    std::string line = shape;
                    line.resize(length, 'x');
                    line.insert(at, special);
                    p_visit(line, at);
                }
}

} // namespace testsupport
} // namespace qor
